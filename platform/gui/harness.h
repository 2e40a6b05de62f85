#pragma once
// The headless harness: drives windows in the runtime's terms without a screen
// (QT_QPA_PLATFORM=offscreen unless a platform is set) and reads their state back.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/window.h"

namespace platform::gui::harness {

// Starts the application object once per process (offscreen, 96 dpi, Liberation Sans).
void ensureApplication();
// Processes Qt's events and dispatches the queued events until both stay empty (or maxMs of its CPU time).
void runUntilIdle(int maxMs = 500);
// Shows a top-level window and makes it the active one, as a user's click would.
void showAndActivate(Window& w);

// Input in the runtime's terms: a key code posted to the focused window through the queue,
// and a Qt key sent to the focus widget through the translation layer.
void postKey(int code);
void sendQtKey(int qtKey, int qtModifiers = 0, const std::string& text = {});
// Mouse input at a position in the window's own coordinates (lower-left, y up); button 1
// left, 2 right. Sent through the translation layer like real input.
void click(Window& w, Point pos, int button = 1);
void doubleClick(Window& w, Point pos);
// A click as the window system hands it to Qt, the press at the moment `ms` of the window
// system's event clock and the release a tenth of a second later, the program's events
// run in between as while a user holds the button: Qt's own rules (two presses of a button
// close together are a double click) apply as to a user's clicks. The window must be
// shown; the position is in its own coordinates, as for click.
void systemClick(Window& w, Point pos, int button, unsigned long ms);
void motion(Window& w, Point pos);
void wheel(Window& w, Point pos, int rotation);

// Modal answers: the next modal box whose title (or class name) matches gets its answer
// from action (for message boxes the button code 1-7) as soon as it shows.
void onNextModal(const std::string& titleOrClass, std::function<int()> action);
// File and font dialogs: answered with a path or compound name; nothing means cancelled.
void onNextFileDialog(const std::string& titleOrClass, std::optional<std::string> answer);

// Inspection.
std::vector<WindowPtr> findWindows(const std::function<bool(const Window&)>& match,
                                   const WindowPtr& root = AppDesktop());
WindowPtr findByCaption(const std::string& caption, const WindowPtr& root = AppDesktop());
std::vector<int> pendingCodes();
// Saves a picture of the window as PNG; false when it cannot.
bool saveGrab(const Window& w, const std::string& path);

}  // namespace platform::gui::harness
