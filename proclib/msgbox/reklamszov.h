#pragma once
// REKLAMSZOV animates one line of text in a static control of the caller's: in scroll mode
// the text enters at the right edge and runs out at the left, one character per step, and
// starts again; in blink mode the whole text is shown and hidden by turns. The animation
// runs on a thread of its own; the captions go to the control on the GUI thread.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/gui/threads.h"

namespace platform::gui {
class VygStatic;
}

namespace kerno {

class REKLAMSZOV : public platform::Thread {
 public:
  REKLAMSZOV() = default;
  ~REKLAMSZOV() override;

  // Set by the caller before indul; unset ones get their defaults there.
  std::shared_ptr<platform::gui::VygStatic> kiiro;  // required: the control that shows the line
  std::optional<std::string> szoveg;                 // required: the text
  std::optional<bool> villog;                        // blink mode (false)
  std::optional<int> szeles;                         // character positions (from the control's width)
  std::optional<int> kesleltet;                      // pause per scroll step, hundredths (12)
  std::optional<int> vankes;                         // blink: shown, hundredths (25)
  std::optional<int> nincskes;                       // blink: hidden, hundredths (25)
  std::optional<long> eloter;                        // text colour (the control's own)
  std::optional<long> hatter;                        // background colour (the control's own)
  std::optional<std::string> betutip;                // font ("12.Courier New Bold")

  // Fills the defaults, sets up the control and starts the animation from the text's first
  // character. On a running object the running thread takes up the new text and position.
  REKLAMSZOV& indul();
  // Asks the animation to stop and returns at once; the thread empties the caption and ends
  // at the start of its next step.
  REKLAMSZOV& leall();
  // A new text: the line restarts with it from its first character.
  REKLAMSZOV& szovcsere(const std::string& text);

  // The caption of a scroll step: with the line n wide and pad leading blanks still to go,
  // at position tart of the text.
  static std::string scrollCaption(const std::string& text, int n, int pad, int tart);
  // The step after it: moves tart and pad on.
  static void scrollAdvance(const std::string& text, int n, int& pad, int& tart);

 protected:
  platform::Value execute(const platform::Args& args) override;

 private:
  void show(const std::string& caption);
  void runScroll();
  void runBlink();
  // True (and the run marked as ending) when a stop was asked.
  bool stopping();

  std::mutex m_;
  std::atomic<bool> kilep{false};
  int tart = 1;
  bool ending_ = false;
};

}  // namespace kerno
