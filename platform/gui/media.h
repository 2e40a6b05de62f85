#pragma once
// Sounds and animations. A Linux desktop offers no tone generator and no video playback in
// the allowed packages: a tone is the system beep, and the animation of a video file is the
// animated GIF of the same name beside it, when there is one.

#include <optional>
#include <string>
#include <vector>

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

// The media device's command interface, answering the text commands the library sends:
//   open "file" parent <window handle> style child alias <name>
//   set <name> time format milliseconds
//   play <name> [repeat] | stop <name> | close <name>
// An open video file plays in the window of that handle through the animation above (its
// GIF stand-in). One device per alias: an alias already open is refused. The answer text
// goes to answer; the result is 0 for success, else an error code that mciErrorString
// explains. Commands from another thread are carried out on the GUI thread.
namespace mci {
inline constexpr int UnrecognizedKeyword = 259;
inline constexpr int UnrecognizedCommand = 261;
inline constexpr int InvalidDeviceName = 263;
inline constexpr int CannotPlay = 266;
inline constexpr int MissingParameter = 273;
inline constexpr int FileNotFound = 275;
inline constexpr int DuplicateAlias = 289;
inline constexpr int NoWindow = 346;
}  // namespace mci
int mciSendString(const std::string& command, std::string& answer);
// The message of an error code; "" for a code the device does not know.
std::string mciErrorString(int code);
// The aliases open now (for tests and diagnostics).
std::vector<std::string> mciOpenAliases();

}  // namespace platform::gui
