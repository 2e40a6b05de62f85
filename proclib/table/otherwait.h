#pragma once
// Inside the table layer: a wait for another workstation (an exclusive open while others
// have the table open, a record or the table locked elsewhere, an append refused by a
// lock, and every lock the table engine and the journal take for a moment: an append, an
// index, a memo, a file's share check, the journal). The status line tells that the file
// is busy; a wait that has gone on for a few seconds is told in a box as well, which names
// what it waits for and lets the user give up: the program then ends (the callers of the
// waits without a bound take the lock for granted, so the task cannot simply go on
// without it), and the box says what of the work in hand the next start undoes. Waiting
// on, the box comes again after a longer while. A run without windows takes the box's
// default: it waits on.

#include <functional>
#include <string>

namespace kerno::detail {

class OtherWorkstationWait {
 public:
  // what: the subject of the box's sentence, as "A(z) LK tábla 2. rekordját egy másik
  // munkaállomás zárolta".
  explicit OtherWorkstationWait(std::string what) : what_(std::move(what)) {}
  // One round waited (hundredths of a second, as vexa2::waitHundredths took them): the box
  // when it is due. The time the box stays on screen counts as waited too. Throws
  // ProgramEnd when the user gives up.
  void waited(int hundredths);

 private:
  std::string what_;
  long waited_ = 0;    // hundredths so far
  long nextBox_ = 0;   // 0: the first box not shown yet
};

// The hundredths a wait goes on before its first box (300) and between two boxes (3000).
inline constexpr long kFirstWaitBox = 300;
inline constexpr long kNextWaitBox = 3000;

}  // namespace kerno::detail

namespace kerno {

// What giving up a wait undoes of the work in hand, as the wait box says it right after "a
// Kilépés a programot befejezi" (as " (a félbemaradt ... lépéseit a következő indítás
// visszavonja ...)"), or "" when nothing is in hand. The program installs it (its
// journal knows its open units); returns the previous one.
using GiveUpNote = std::function<std::string()>;
GiveUpNote setGiveUpNote(GiveUpNote note);

// Installs the table engine's wait hook (platform/db/ofdlock.h): every lock of the engine
// and of the journal waits as a record lock does, with the same box (INSTALL calls it).
void installEngineLockWait();

}  // namespace kerno
