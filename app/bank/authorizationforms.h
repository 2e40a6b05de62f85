#pragma once
// The direct-debit authorization form that a payer signs for his bank: two identical pages
// per person, pre-filled with the organisation as payee, the person's name and his consumer
// identifier, everything else as empty boxes and lines to be filled in by hand; optionally
// followed by the filling instructions. The parts that never change are laid out once per
// run into fragment tables and copied onto every page.

#include <memory>
#include <string>

namespace kerno {
class MyPreview;
}

namespace dorvanw::bank {

inline constexpr const char* kAuthorizationTitle = "OTP szerződés";
inline constexpr const char* kAuthorizationEvent = "OTP szerződés nyomtatás";
inline constexpr const char* kInstructionsQuestion = "Kéri a kitöltési útmutató nyomtatása?";

// The state of one run of OTPSZER, shared by the routines that draw its pages.
struct AuthorizationRun {
  bool utmutato = false;                  // the instructions page follows each person's second copy
  std::shared_ptr<kerno::MyPreview> ops;  // the list being drawn
  bool elso_utm = true;                   // the instructions are not recorded yet
  bool elso = true;                       // the fixed parts of the form are not recorded yet
  std::string filutm, fila, filb;         // the fragment tables (instructions, upper and lower part)
  double y_emlek = 0;                     // where the person's section begins
  // The five fonts, obtained at the start of every list in this order, so that the font
  // numbers a fragment recorded in an earlier list refers to name the same faces.
  int fm = 0, fmb = 0, fs = 0, fts = 0, ftsb = 0;
  // The font in force at the end of each fragment, set again after the fragment is placed.
  int upperEndFont = 0, lowerEndFont = 0, instructionsEndFont = 0;
  // The organisation's payee data, read once.
  std::string payeeName, payeeId, orgCode;
  bool murva = false;  // the edition whose consumer identifier is "E" + code + "-" + person
};

// The consumer identifier of a person at the payee, from the organisation's code and the
// person's code as stored (neither trimmed).
std::string consumerId(const std::string& orgCode, const std::string& personCode, bool murva);

// KOCKAK(x, y, count): a row of character boxes, 35 wide and 45 high, hanging from y, 45
// apart; returns the x at which a following box would begin.
double KOCKAK(kerno::MyPreview& ops, double x, double y, int count);

// A paragraph word-wrapped to the width in the font, every line at x: the rest after a break
// is trimmed, so no line begins with a blank; every line but the last is justified.
void printWrapped(kerno::MyPreview& ops, const std::string& text, double x, double width, int font);

// Starts recording a fragment; its first font change is recorded whatever the font in force,
// so that the fragment draws in its own fonts on any page.
void startFragment(AuthorizationRun& run, const std::string& file);
// Places a recorded fragment on the current page and makes the font it ends with the
// current one, as it was when the fragment was recorded.
void placeFragment(AuthorizationRun& run, const std::string& file, int endFont);

// OTPSZER1(copy): one form page for the current person of atorzs (copy 1 or 2 look the
// same); after copy 2 the instructions page when they were asked for.
void OTPSZER1(AuthorizationRun& run, int copy);

// OTPSZER(mode): the menu task. Mode 1: a list of its own for every person chosen, one after
// the other; any other mode: one list with the forms of every person.
void OTPSZER(int mode);

// Registers OTPSZER for the menu's call texts.
void registerAuthorizationForms();

}  // namespace dorvanw::bank
