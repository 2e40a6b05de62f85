#pragma once
// The settings of the two window-envelope letters: the reminder letter and the balance
// letter. Their texts are shared by every workstation in the table szov, four records per
// letter (1 to 4 the reminder, 5 to 8 the balance letter: opening text, closing text,
// signer's name, signer's position); the position of the address block belongs to the
// installation and lives in the program's INI file (inifi), section "Level" or "Egyen",
// keys xpos and ypos, in 0.1 mm (x from the left margin, y upward from the page's bottom).

#include <string>
#include <vector>

#include "platform/core/value.h"

namespace dorvanw::letters {

enum class LetterKind { Reminder, Balance };

// "Level" for the reminder letter, "Egyen" for the balance letter (matched without regard
// to case, so the upgrade steps' "LEVEL" and "EGYEN" are the same sections).
std::string letterSection(LetterKind kind);
// The first of the letter's four szov records: 1 or 5.
int firstTextRecord(LetterKind kind);

struct LetterSettings {
  std::string opening;   // the memo printed after the greeting, its line ends CR LF
  std::string closing;   // the memo printed below the items
  std::string signer;    // the signer's name, trimmed
  std::string position;  // the signer's position, trimmed
  double xpos = 0;       // the address block's left edge
  double ypos = 0;       // the line position the address block starts below
};

// The letter's texts (records missing from szov read as empty; szov is opened for the
// call when no work area holds it) and its address position (a missing key reads as 0).
LetterSettings readLetterSettings(LetterKind kind);

// The address position alone, from the INI file named by inifi.
void readLetterPosition(LetterKind kind, double& xpos, double& ypos);

// The signer every letter kind has until the clerk sets its own (each kind has its own).
inline constexpr const char* kStandInSigner = "Aláíró Neve";
inline constexpr const char* kStandInPosition = "vezető programozó";

// Before a run of letters of the kind: when its signer is still the stand-in, asks whether
// to print them so, naming where the signer is set (No is the default). True: print.
bool signerSetOrAccepted(LetterKind kind, const platform::Value& owner = {});

// The lines of a balance-letter text: split at CR LF, an empty piece kept as an empty
// line, and a rest after the last CR LF taken only when it is not blank.
std::vector<std::string> balanceTextLines(const std::string& memo);

}  // namespace dorvanw::letters
