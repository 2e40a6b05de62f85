/*
 * Turns the four short message forms into calls of the box engine MYCONFIRMBOX and keeps the
 * presenter that shows boxes. Each short form fills in its own title, icon and buttons, resolves
 * the font through boxFont and passes its own name along. The presenter sits in one process-wide
 * slot, read and replaced under a mutex; until another is installed, DefaultBoxes fills it.
 */
#include "proclib/msgbox/msgbox.h"

#include <cstdio>
#include <mutex>

#include "classlib/appsvc/textsplit.h"
#include "platform/core/memvar.h"
#include "proclib/msgbox/myconfirmbox.h"

namespace kerno {
namespace {

// The box window on the GUI thread of a run with windows. Elsewhere the box's text goes to
// stderr and the default button answers.
class DefaultBoxes : public MessageBoxPresenter {
 public:
  int show(const MessageBoxRequest& box) override {
    if (boxWindowsAvailable()) return runConfirmBox(box);
    std::string text = box.text;
    // The breaks are looked up in box.text while the copy is changed, so a break already replaced
    // cannot alter the test of a later position.
    for (std::size_t i = 0; i < text.size(); ++i)
      if (vexa2::isBoxLineBreak(box.text, i)) text[i] = '\n';
    std::fprintf(stderr, "[%s] %s\n", box.title.c_str(), text.c_str());
    return box.defaultButton;
  }
};

std::mutex& slotMutex() {
  static std::mutex m;
  return m;
}
// Call with slotMutex held: the reference gives direct access to a pointer that threads share.
std::shared_ptr<MessageBoxPresenter>& slot() {
  static std::shared_ptr<MessageBoxPresenter> p = std::make_shared<DefaultBoxes>();
  return p;
}

// The font of the short forms: the one given, else pub_vastag (NIL: the engine's own).
platform::Value boxFont(const std::optional<std::string>& font) {
  if (font) return platform::Value(*font);
  auto v = platform::memvarGet("pub_vastag");
  return v && v->isText() ? *v : platform::Value();
}

}  // namespace

std::shared_ptr<MessageBoxPresenter> setMessageBoxPresenter(std::shared_ptr<MessageBoxPresenter> p) {
  std::lock_guard lock(slotMutex());
  if (!p) p = std::make_shared<DefaultBoxes>();
  // After the swap p holds the former presenter, which the caller can install again later. The
  // slot never becomes null, as a null argument has been replaced above.
  std::swap(slot(), p);
  return p;
}

// Hands out a copy of the shared pointer, so a presenter in use stays alive when another thread
// replaces it.
std::shared_ptr<MessageBoxPresenter> messageBoxPresenter() {
  std::lock_guard lock(slotMutex());
  return slot();
}

platform::Value HIBAUZ(const std::string& text, const std::optional<std::string>& title,
                       const platform::Value& owner, const std::optional<std::string>& font) {
  MYCONFIRMBOX(owner, platform::Value(text), platform::Value(title.value_or("Hiba!")), platform::Value(0),
               platform::Value(icon::Error), {}, boxFont(font), {}, {}, {}, "HIBAUZ");
  return {};
}

platform::Value MYMSGBOX(const std::string& text, const std::optional<std::string>& title,
                         const platform::Value& owner, const std::optional<std::string>& font,
                         std::optional<int> style) {
  MYCONFIRMBOX(owner, platform::Value(text), platform::Value(title.value_or("Figyelem!")), platform::Value(0),
               platform::Value(style.value_or(icon::Warning)), {}, boxFont(font), {}, {}, {}, "MYMSGBOX");
  return {};
}

bool DONTES(const std::string& text, const std::optional<std::string>& title, std::optional<bool> yesIsDefault,
            const platform::Value& owner, const std::optional<std::string>& font) {
  const int defaultFlag = yesIsDefault.value_or(true) ? 0 : 256;
  return MYCONFIRMBOX(owner, platform::Value(text), platform::Value(title.value_or("Kérem döntsön!")),
                      platform::Value(4), platform::Value(32), platform::Value(defaultFlag), boxFont(font), {}, {},
                      {}, "DONTES") == 6;
}

int VALASZ(const std::string& text, const platform::Value& captions, const std::optional<std::string>& title,
           const platform::Value& defaultButton, const platform::Value& owner,
           const std::optional<std::string>& font) {
  // Exactly one caption takes style 14; an empty array, several captions or a value that is not an
  // array take 12.
  const bool one = captions.isArray() && captions.items().size() == 1;
  return MYCONFIRMBOX(owner, platform::Value(text), platform::Value(title.value_or("Figyelem!")), captions,
                      platform::Value(one ? 14 : 12), defaultButton, boxFont(font), {}, {}, platform::Value(true),
                      "VALASZ");
}

}  // namespace kerno
