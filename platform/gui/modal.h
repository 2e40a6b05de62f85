#pragma once
// Message boxes: our own (not the desktop's) dialogs, so that the harness can answer them.

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/window.h"

namespace platform::gui {

namespace mb {
// Button sets.
inline constexpr int Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
// Icons (added to the style).
inline constexpr int IconError = 16, IconQuestion = 32, IconWarning = 48, IconInformation = 64;
// Default button.
inline constexpr int Default1 = 0, Default2 = 256, Default3 = 512;
// Results.
inline constexpr int IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7;
}  // namespace mb

// The button codes of a button set, in display order.
std::vector<int> confirmButtons(int buttons);

// A modal box with the text (CR or CR LF break lines), title, button set and style (icon +
// flags; other flag bits are accepted and ignored). The chosen button's code, 0 when it was
// closed without a choice (Esc and the close box choose Cancel when the box has one).
int ConfirmBox(const WindowPtr& owner, const std::string& text, const std::string& title = {},
               int buttons = mb::Ok, int style = 0, int defaultButton = -1);
// A plain box with OK.
void MsgBox(const std::string& text, const std::string& title = {});
// A box with the given choices; the 1-based choice, 0 when closed without one.
int ALERT(const std::string& text, const std::vector<std::string>& choices);

// Harness support: the next modal box whose title or class name matches gets the answer
// the action returns (a button code for ConfirmBox/MsgBox, a 1-based choice for ALERT).
void scriptModalAnswer(const std::string& titleOrClass, std::function<int()> action);
// Called by a modal box when it shows: the scripted answer, or -1 when none matches.
int takeScriptedAnswer(const std::string& title, const std::string& className);

}  // namespace platform::gui
