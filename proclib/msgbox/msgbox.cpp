#include "proclib/msgbox/msgbox.h"

#include <cstdio>
#include <mutex>

#include "platform/core/memvar.h"

namespace kerno {
namespace {

// Without windows: the box's text on stderr, the default button as the answer.
class StderrBoxes : public MessageBoxPresenter {
 public:
  int show(const MessageBoxRequest& box) override {
    std::string text = box.text;
    for (char& c : text)
      if (c == '\r') c = '\n';
    std::fprintf(stderr, "[%s] %s\n", box.title.c_str(), text.c_str());
    return box.defaultButton;
  }
};

std::mutex& slotMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<MessageBoxPresenter>& slot() {
  static std::shared_ptr<MessageBoxPresenter> p = std::make_shared<StderrBoxes>();
  return p;
}

std::string fontSetting() {
  auto v = platform::memvarGet("pub_vastag");
  return v && v->isText() ? v->text() : std::string();
}

}  // namespace

std::shared_ptr<MessageBoxPresenter> setMessageBoxPresenter(std::shared_ptr<MessageBoxPresenter> p) {
  std::lock_guard lock(slotMutex());
  if (!p) p = std::make_shared<StderrBoxes>();
  std::swap(slot(), p);
  return p;
}

std::shared_ptr<MessageBoxPresenter> messageBoxPresenter() {
  std::lock_guard lock(slotMutex());
  return slot();
}

platform::Value HIBAUZ(const std::string& text, const std::optional<std::string>& title,
                       const platform::Value& owner, const std::optional<std::string>& font) {
  MessageBoxRequest box;
  box.routine = "HIBAUZ";
  box.text = text;
  box.title = title.value_or("Hiba!");
  box.style = icon::Error;
  box.owner = owner;
  box.font = font ? *font : fontSetting();
  messageBoxPresenter()->show(box);
  return {};
}

platform::Value MYMSGBOX(const std::string& text, const std::optional<std::string>& title,
                         const platform::Value& owner, const std::optional<std::string>& font,
                         std::optional<int> style) {
  MessageBoxRequest box;
  box.routine = "MYMSGBOX";
  box.text = text;
  box.title = title.value_or("Figyelem!");
  int s = style.value_or(icon::Warning);
  switch (s) {
    case 64: s = icon::Information; break;
    case 32: s = icon::Question; break;
    case 16: s = icon::Error; break;
    case 48: s = icon::Warning; break;
    default: break;
  }
  box.style = s;
  box.owner = owner;
  box.font = font.value_or(std::string());
  messageBoxPresenter()->show(box);
  return {};
}

}  // namespace kerno
