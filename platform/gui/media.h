#pragma once
// Sounds and animations. A Linux desktop offers no tone generator and no video playback in
// the allowed packages: a tone is the system beep, and the animation of a video file is the
// animated GIF of the same name beside it, when there is one.

#include <optional>
#include <string>

#include "platform/gui/window.h"

namespace platform::gui {

// Message beeps on or off; answers the state after the call. The class library's switch.
bool messageBeeps(std::optional<bool> on = std::nullopt);
// The system beep, from any thread (nothing without a GUI).
void beep();
// A tone of a frequency in Hz for a number of clock ticks (about 1/18 s): the system beep
// while message beeps are on, nothing otherwise; frequency and length are not reproduced.
void TONE(double frequency, double ticks = 1);

// Plays the animation of a video file (".avi") in a window: the animated GIF of the same
// base name in the same folder (found without regard to case) runs in a loop, centred in
// the window, until stopped. false, and nothing shown, when there is no such GIF or the
// window does not exist; another animation in the same window is replaced.
bool playAnimation(const WindowPtr& host, const std::string& videoFile);
// Stops and removes the animation of a window; false when it has none.
bool stopAnimation(const WindowPtr& host);
bool isAnimating(const WindowPtr& host);
// The picture file an animation of a video file would play ("" none).
std::string animationFile(const std::string& videoFile);

}  // namespace platform::gui
