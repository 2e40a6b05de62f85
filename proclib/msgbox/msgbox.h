#pragma once
// The makers' message boxes as far as the table layer uses them: HIBAUZ (error box) and
// MYMSGBOX (box with one OK button), and the status bar's progress item (PROGRESSBE,
// PROGRESSKI). The boxes go through a presenter: the GUI layer installs the real dialogs;
// a run without windows writes the text to stderr and takes the box's default answer;
// tests install a recording presenter.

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
  std::string routine;  // "HIBAUZ", "MYMSGBOX"
  std::string text;     // lines separated by carriage returns
  std::string title;
  int style = icon::Warning;
  std::vector<std::string> buttons{"OK"};
  int defaultButton = 1;  // 1-based
  platform::Value owner;  // NIL: the active dialog
  std::string font;
};

class MessageBoxPresenter {
 public:
  virtual ~MessageBoxPresenter() = default;
  // Shows the box modally; returns the number of the button chosen (1-based).
  virtual int show(const MessageBoxRequest& box) = 0;
  // The status bar's progress item "ProgressBar" starts / stops.
  virtual void progressItem(bool running) { (void)running; }
};

// Installs a presenter (nullptr: the headless default); returns the previous one.
std::shared_ptr<MessageBoxPresenter> setMessageBoxPresenter(std::shared_ptr<MessageBoxPresenter> p);
std::shared_ptr<MessageBoxPresenter> messageBoxPresenter();

// HIBAUZ(text, [title], [owner], [font]): error box, title "Hiba!" unless given, font the
// public pub_vastag unless given. Returns NIL after OK.
platform::Value HIBAUZ(const std::string& text, const std::optional<std::string>& title = std::nullopt,
                       const platform::Value& owner = {}, const std::optional<std::string>& font = std::nullopt);

// MYMSGBOX(text, [title], [owner], [font], [style]): one OK button, title "Figyelem!",
// style 14; 64, 32, 16 and 48 are taken as 11, 12, 13 and 14. Returns NIL after OK.
platform::Value MYMSGBOX(const std::string& text, const std::optional<std::string>& title = std::nullopt,
                         const platform::Value& owner = {}, const std::optional<std::string>& font = std::nullopt,
                         std::optional<int> style = std::nullopt);

}  // namespace kerno
