#pragma once
// SETSTATUSMESSAGE: a text in the message area of the application window's status bar.
// The status bar itself belongs to the GUI layer; until it installs its presenter, a run
// without windows writes each new text to stderr.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/value.h"

namespace vexa2 {

// What shows the status-bar message. The GUI layer installs one bound to the application
// window's status bar; tests install one that records.
class StatusMessagePresenter {
 public:
  virtual ~StatusMessagePresenter() = default;
  // displayTime in hundredths of a second: 0 makes the text the standing message, a
  // positive time shows it for that long and then brings the standing message back.
  // colour: a colour for this one message, or none.
  virtual void showMessage(const std::string& text, std::optional<int> colour, int displayTime, bool tone) = 0;
};

// Installs a presenter (nullptr: the headless default); returns the previous one.
std::shared_ptr<StatusMessagePresenter> setStatusMessagePresenter(std::shared_ptr<StatusMessagePresenter> p);

// SETSTATUSMESSAGE(text, [colour], [display time], [tone]): a display time left out (NIL)
// means 1000 hundredths. Returns NIL.
platform::Value SETSTATUSMESSAGE(const std::string& text, const platform::Value& colour = {},
                                 const platform::Value& displayTime = {}, bool tone = false);

}  // namespace vexa2
