#pragma once
// The runtime's own boxes as the system services show them (the error handler's questions,
// the error log's notice, the menu's and the mail's notices): a confirmation box with a
// button-set code and a plain box with one OK button. They go through the library's message
// box presenter (routine "ConfirmBox" / "MsgBox"), so a run without windows and the tests
// answer them like every other box.

#include <string>

namespace kerno {

// Button set 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No,
// 5 Retry/Cancel; style = icon code plus flags. defaultButton is 1-based within the set.
// Returns the chosen button's code (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No).
int confirmBox(const std::string& text, const std::string& title, int buttonSet, int style, int defaultButton = 1);
// The plain box: the text and OK, the default title.
void plainBox(const std::string& text);

}  // namespace kerno
