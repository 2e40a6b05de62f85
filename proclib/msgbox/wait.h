#pragma once
// Feedback for work that holds the GUI thread for a while.
//
// The wait window: TUR opens a small application-modal window with a title and three text
// lines (a STRUMOD), JELPOROG turns a one-character spinner in one of its lines each time
// the caller reports progress, NTUR closes it. A caller brackets its work with them.
//
// The status-bar progress: PROGRESSBE starts and PROGRESSKI stops the self-running progress
// item "ProgressBar" of the application window's status bar; both do nothing when there is
// no status bar or no such item.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/value.h"

namespace kerno {

class STRUMOD;

// TUR(title, top, middle, bottom, owner, font): title "Türelem, dolgozom..." and empty lines
// unless given; centred over the owner (the active dialog unless given); the lines in the
// font given, else in pub_vastag (no change when that is NIL). Resets the spinner.
std::shared_ptr<STRUMOD> TUR(const std::optional<std::string>& title = std::nullopt,
                             const std::optional<std::string>& top = std::nullopt,
                             const std::optional<std::string>& middle = std::nullopt,
                             const std::optional<std::string>& bottom = std::nullopt,
                             const platform::ObjectPtr& owner = nullptr,
                             const std::optional<std::string>& font = std::nullopt);

// JELPOROG(window, line, value, step): counts the call; every step-th call (each call
// without a step) advances the spinner "-" "\" "|" "/" and shows it alone in the line (NIL
// the middle one, 1 top, 3 bottom, another number none). Returns value unchanged.
platform::Value JELPOROG(const std::shared_ptr<STRUMOD>& window, const platform::Value& line = {},
                         const platform::Value& value = {}, const platform::Value& step = {});

// NTUR(window): modeless again, then the window is removed. Returns the window.
std::shared_ptr<STRUMOD> NTUR(const std::shared_ptr<STRUMOD>& window);

// The status bar's progress item "ProgressBar" starts / stops.
void PROGRESSBE();
void PROGRESSKI();

// The status bar's progress item runs for a stretch of work: started when the guard is made,
// stopped by stop() where the work says so, and on every other way out of it (an early
// return, an error) when the guard goes. Stopping an item that a callee has already stopped
// does nothing.
class Progress {
 public:
  Progress() { PROGRESSBE(); }
  ~Progress() { stop(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void stop() {
    if (running_) {
      running_ = false;
      PROGRESSKI();
    }
  }

 private:
  bool running_ = true;
};

}  // namespace kerno
