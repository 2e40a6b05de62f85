#pragma once
// The reminder letters FELSZOLITO: one letter per person of the unpaid-invoice list's work
// table, each on a page of its own, for a window envelope: the sender, the address at the
// window position of the settings file, the opening text, the person's unpaid invoices with
// their total, the closing text and the signature. The letter texts are the first four
// records of szov (opening and closing memo, signer and position); the window position is
// [Level] xpos and ypos of the program's INI file (0 when missing).

#include <string>
#include <vector>

namespace kerno {
class CSIKBOX;
}

namespace dorvanw::accounts {

// Draws the letters from the open work table (kUnpaidWorkAlias, in listing order) and
// shows them in the preview; the progress window is closed, the work table closed and
// erased.
void FELSZOLITO(kerno::CSIKBOX& doboz);

// A letter memo cut into lines at every CR LF: an empty piece between two line ends is an
// empty line, the piece after the last line end only counts when it is not empty.
std::vector<std::string> letterLines(const std::string& memo);

}  // namespace dorvanw::accounts
