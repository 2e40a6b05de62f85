#pragma once
// The common reaction of data forms to a field that failed or passed its check (VALIDHIBA),
// the check of a list of controls (GENVALID), and three small services: the font of the
// library's dialogs (BETUMERET), the end-of-task tone (VEGEHANG) and a routine that does
// nothing (DUMMY).

#include <string>

#include "platform/core/value.h"

namespace kerno {

// VALIDHIBA(text or control, [mode], [title], [owner], [seconds], [control], [font]).
// With nothing: clears the status line. With a live edit control alone (the field passed):
// clears the status line and gives the control its ordinary frame colours. Otherwise an
// error report, unless the user is leaving the form through a cancel, close, back or exit
// button that has the focus: mode 1, true or NIL shows the text in an error box (title
// "Adatbeviteli hiba!", owner the focused object); any other mode shows it on the status
// line with a tone, for the seconds given (0: until the next clearing). The control of
// argument 6 gets the error frame colour. While one report is on screen (pub_validuzen
// false) further reports show nothing. Returns NIL.
platform::Value VALIDHIBA(const platform::Value& textOrControl = {}, const platform::Value& mode = {},
                          const platform::Value& title = {}, const platform::Value& owner = {},
                          const platform::Value& seconds = {}, const platform::Value& control = {},
                          const platform::Value& font = {});

// Whether the focus is on a button through which the user leaves the form: Mégsem, Bezár,
// Vissza, Kilép (a plain substring test of the caption without its hot-key markers). Field
// checks neither report nor hold the focus then.
bool leavingThroughButton();

// Calls validate(true) on each element that has it, in order; at the first refusal the
// element goes to failed and the answer is false. True when every one passed (an empty
// list included).
bool GENVALID(const platform::Value& controls, platform::Value& failed);

// The font compound name of the library's dialogs: "6.Arial" on a screen of more than 100
// dots per inch horizontally, else "8.Arial".
std::string BETUMERET();

// An 800 Hz tone of the tone function's default length. Returns NIL.
platform::Value VEGEHANG();

// Does nothing. Returns NIL.
platform::Value DUMMY();

}  // namespace kerno
