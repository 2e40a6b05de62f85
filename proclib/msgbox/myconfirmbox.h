#pragma once
// MYCONFIRMBOX, the one routine that draws the makers' message and question boxes. The
// arguments follow the desktop's message-box codes: button sets 0 OK, 1 OK/Cancel,
// 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel (or an array of the
// caller's own buttons), icon flags 16/32/48/64 (or an icon code), default-button flags
// 0/256/512 (or a button number); the answers 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore,
// 6 Yes, 7 No, or the button's number for the caller's own buttons.
//
// The box is described as a MessageBoxRequest and handed to the message-box presenter
// (msgbox.h): in a run with windows the presenter is the box window below, without windows
// the text goes to stderr and the default button answers, and tests may record the boxes.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/planar.h"
#include "platform/core/value.h"
#include "proclib/msgbox/msgbox.h"

namespace kerno {

// owner: the window the box belongs to (not an object: the dialog holding the focus, then
// the application window whenever that is no dialog); text: a string whose lines are
// separated by ";" or CR, or an array of lines; title; buttons: a button-set code or an array
// of entries (a caption, or {bitmap, caption, enabled}); style: icon flag or code (NIL: no
// icon); defaultButton: flag or number (too large: 1); font: compound name of the text
// ("8.Helvetica"); colour: the text's colour (1); focusFrame: the buttons show the edit
// focus frame (false); sameWidth: every button as wide as the longest caption (true).
// routine names the short form that called, as the presenter sees it.
int MYCONFIRMBOX(const platform::Value& owner = {}, const platform::Value& text = {},
                 const platform::Value& title = {}, const platform::Value& buttons = {},
                 const platform::Value& style = {}, const platform::Value& defaultButton = {},
                 const platform::Value& font = {}, const platform::Value& colour = {},
                 const platform::Value& focusFrame = {}, const platform::Value& sameWidth = {},
                 std::string_view routine = "MYCONFIRMBOX");

// The captions of a button-set code from the system message table (an unknown code: none).
std::vector<std::string> boxButtonCaptions(int buttonSet);
// The answer for button n (0: closed without a choice) of a button-set code.
int boxAnswer(int chosen, int buttonSet);
// The lines of a box text: ";" and CR separate lines of a string, an array gives its
// elements; an empty line keeps its height as a blank; any other value gives none.
std::vector<std::string> boxLines(const platform::Value& text);
// The key codes a caption answers to: {Alt + hot letter (0 without a marker), the
// lower-case hot letter (the first letter without a marker)}.
std::pair<int, int> boxHotKeys(const std::string& caption);
// {INT((reference width - width) / 2), INT((reference height - height) / 2)}.
platform::Point CENTERPOS(platform::Size size, platform::Size reference);

// Whether this thread can show windows: a run with windows, on its GUI thread. Elsewhere
// the boxes and the input dialog must not wait for a user.
bool boxWindowsAvailable();

// The box window: shows the request modally over its owner and runs its own event loop
// until a button is chosen or the box is closed. The number of the button chosen, 0 when
// closed without one. GUI thread only.
int runConfirmBox(const MessageBoxRequest& box);
// Closes the innermost box runConfirmBox shows on this thread, as its close box would (it
// answers 0); nothing when none is open. For an end that does not wait for the user (the
// session ends).
void closeInnermostBox();
// The session ends (a log-out or a shutdown): every box open on this thread closes as its
// close box would (it answers 0: the Esc answer, "later"), and every box asked from now on
// answers so at once without waiting for anyone, so that the task under way ends (done or
// undone) and the program with it. false takes it back (tests).
void sessionEnds(bool ending = true);
bool sessionEnding();

}  // namespace kerno
