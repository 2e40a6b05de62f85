#pragma once
// The makers' message boxes: the short forms HIBAUZ (error box), MYMSGBOX (warning box
// with one OK button), DONTES (yes/no question) and VALASZ (the caller's buttons), all drawn
// by the box engine MYCONFIRMBOX (myconfirmbox.h). Every box goes through a presenter: by default the engine's box
// window on the GUI thread of a run with windows, while a run without windows (or a worker
// thread) writes the text to stderr and takes the box's default answer, so it never blocks;
// tests may install a recording presenter.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace kerno {

// Icon styles of the boxes.
namespace icon {
inline constexpr int Information = 11;
inline constexpr int Question = 12;
inline constexpr int Error = 13;
inline constexpr int Warning = 14;
}  // namespace icon

struct MessageBoxRequest {
  std::string routine;  // "HIBAUZ", "MYMSGBOX", "DONTES", "VALASZ", "MYCONFIRMBOX", ...
  std::string text;     // lines separated by ";" or carriage returns
  std::string title;
  int style = icon::Warning;  // icon code; 0: no icon
  std::vector<std::string> buttons{"OK"};  // captions, "&" or "~" before the hot letter
  int defaultButton = 1;  // 1-based
  platform::Value owner;  // NIL: the active dialog
  std::string font;
  // Per button: the bitmap resource shown on it (0 none) and whether it can be chosen;
  // missing entries mean no bitmap and enabled.
  std::vector<int> bitmaps;
  std::vector<bool> enabled;
  // The lines as the engine prepared them (unset: the text split at ";" and CR).
  std::optional<std::vector<std::string>> lines;
  long colour = 1;          // text colour
  bool focusFrame = false;  // the buttons show the edit focus frame
  bool sameWidth = true;    // every button as wide as the longest caption
  // The box comes up unasked: only what is pressed while it is on the screen answers it.
  // Keys typed and clicks made before it appeared (a clerk typing on into a form that a wait
  // holds up) are dropped as it opens, so is what is pressed in its first half second and a
  // key held down from before, and no single letter answers it (Alt with the letter, or a
  // click, does).
  bool freshAnswer = false;
  // Polled while the box is on the screen: true ends it as its default button would (the
  // wait for another workstation that the other let go of meanwhile). Empty: never. The
  // window behind a box that went so takes no input for half a second.
  std::function<bool()> over;
  // Polled with `over` while the box is on the screen: the text as it stands now (a wait's
  // count of seconds); the box shows it, laid out anew, when it differs from what it shows.
  // Empty: the text stays as given.
  std::function<std::string()> textNow;
};

// While one lives on this thread, the boxes shown end by themselves once `over` answers
// true (MessageBoxRequest::over), and show the text `textNow` gives while they stand
// (MessageBoxRequest::textNow; empty: the text given to the box).
class BoxesEndWhen {
 public:
  explicit BoxesEndWhen(std::function<bool()> over, std::function<std::string()> textNow = {});
  ~BoxesEndWhen();
  BoxesEndWhen(const BoxesEndWhen&) = delete;
  BoxesEndWhen& operator=(const BoxesEndWhen&) = delete;
  static std::function<bool()> current();
  static std::function<std::string()> currentText();

 private:
  std::function<bool()> previous_;
  std::function<std::string()> previousText_;
};

// While one lives on this thread, the boxes shown take their answer only from what is
// pressed while they are on the screen (MessageBoxRequest::freshAnswer): the wait for
// another workstation and the start's owed print come up unasked in the middle of typing.
class FreshAnswerBoxes {
 public:
  FreshAnswerBoxes();
  ~FreshAnswerBoxes();
  FreshAnswerBoxes(const FreshAnswerBoxes&) = delete;
  FreshAnswerBoxes& operator=(const FreshAnswerBoxes&) = delete;
  static bool active();
};

class MessageBoxPresenter {
 public:
  virtual ~MessageBoxPresenter() = default;
  // Shows the box modally; returns the number of the button chosen (1-based), 0 when the
  // box was closed without a choice.
  virtual int show(const MessageBoxRequest& box) = 0;
};

// Installs a presenter (nullptr: the headless default); returns the previous one.
std::shared_ptr<MessageBoxPresenter> setMessageBoxPresenter(std::shared_ptr<MessageBoxPresenter> p);
std::shared_ptr<MessageBoxPresenter> messageBoxPresenter();

// HIBAUZ(text, [title], [owner], [font]): error box with one "&Rendben" button, title
// "Hiba!" unless given, font the public pub_vastag unless given (NIL there: the engine's
// "8.Helvetica"). Returns NIL.
platform::Value HIBAUZ(const std::string& text, const std::optional<std::string>& title = std::nullopt,
                       const platform::Value& owner = {}, const std::optional<std::string>& font = std::nullopt);

// MYMSGBOX(text, [title], [owner], [font], [style]): one "&Rendben" button, title
// "Figyelem!", style 14 (the warning icon); 64, 32, 16 and 48 are taken as 11, 12, 13 and
// 14. Returns NIL.
platform::Value MYMSGBOX(const std::string& text, const std::optional<std::string>& title = std::nullopt,
                         const platform::Value& owner = {}, const std::optional<std::string>& font = std::nullopt,
                         std::optional<int> style = std::nullopt);

// DONTES(text, [title], [yes is default], [owner], [font]): a question with "&Igen" and
// "&Nem", title "Kérem döntsön!", the focus on "&Igen" unless yes-is-default is false.
// True exactly when the answer is yes (No, Esc and the close box give false).
bool DONTES(const std::string& text, const std::optional<std::string>& title = std::nullopt,
            std::optional<bool> yesIsDefault = std::nullopt, const platform::Value& owner = {},
            const std::optional<std::string>& font = std::nullopt);

// VALASZ(text, captions, [title], [default], [owner], [font]): a box with the caller's
// buttons (entries as MYCONFIRMBOX takes them), title "Figyelem!", the warning icon for one
// button and the question icon for more, all buttons as wide as the longest. The number of
// the button chosen, 0 when the box was closed.
int VALASZ(const std::string& text, const platform::Value& captions,
           const std::optional<std::string>& title = std::nullopt, const platform::Value& defaultButton = {},
           const platform::Value& owner = {}, const std::optional<std::string>& font = std::nullopt);

}  // namespace kerno
