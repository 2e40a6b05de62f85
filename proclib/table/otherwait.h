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
// default: it waits on. The box takes its answer only from what is pressed while it is on
// the screen: it comes up unasked, and the clerk may be typing on.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace kerno::detail {

// The other workstation as a wait box names it when nobody can be named.
inline constexpr const char* kSomeOther = "egy másik munkaállomás";

// The table of an open area as a wait box names it: its file's name ("ATORZS"), not the alias
// it was opened under (szamla opened as PART, the catalogue as GIRCAT by a check).
std::string tableName(const platform::db::WorkArea& area);
// The other workstation that has the table at path open, as a wait box names it ("a(z) GEP2
// munkaállomás (…)"), when it is the only one: what this one waits for on that table is then
// its own. "" when none or several have it open (a lock of an open file description has no
// owner to ask).
std::string soleHolder(const std::string& tablePath);

class OtherWorkstationWait {
 public:
  // what: the subject of the box's sentence, as "A(z) LK tábla 2. rekordját egy másik
  // munkaállomás zárolta".
  // probe: a try of what is waited for (true: had); while the box stands it is tried, and
  // the box goes by itself once the other lets go. Empty: the box stays until answered.
  explicit OtherWorkstationWait(std::string what, std::function<bool()> probe = {});
  // The subject as it stands when a box is due (the other workstation named, once it can
  // be known); "" from it: the subject given at the start.
  void setSubject(std::function<std::string()> now) { subjectNow_ = std::move(now); }
  // One round waited (hundredths of a second, as vexa2::waitHundredths took them): the box
  // when it is due. The time the box stays on screen counts as waited too. When the user
  // gives up, the program ends where the wait stands (giveUpProgram).
  void waited(int hundredths);
  // The status line's text while the wait goes on (for five seconds, or shownFor as the
  // status line takes it); the line is cleared when the wait ends.
  void tell(const std::string& status, const platform::Value& shownFor = platform::Value(500));

  OtherWorkstationWait(OtherWorkstationWait&& other) noexcept;
  OtherWorkstationWait(const OtherWorkstationWait&) = delete;
  OtherWorkstationWait& operator=(const OtherWorkstationWait&) = delete;
  OtherWorkstationWait& operator=(OtherWorkstationWait&&) = delete;
  ~OtherWorkstationWait();

 private:
  void endsWithTheSession() const;

  std::string what_;
  std::function<bool()> probe_;
  std::function<std::string()> subjectNow_;
  long waited_ = 0;    // hundredths so far
  long nextBox_ = 0;   // 0: the first box not shown yet
  bool told_ = false;  // the status line says the file is busy
  // From the first box on, till the wait ends: the program's windows drawn as they are,
  // taking no input.
  struct WindowsPaused;
  std::unique_ptr<WindowsPaused> paused_;
};

// The attempt of a wait whose work is on the selected area (a record or table lock, an
// append, an open), which the wait's box tries as well while it stands, in that area
// whatever the box's window work selected meanwhile: once either had it, it is had, and
// the wait's next attempt takes it without trying again. `hopeless`: a refusal that no
// waiting ends, which ends the box too.
class AreaAttempt {
 public:
  explicit AreaAttempt(std::function<bool()> attempt, std::function<bool()> hopeless = {});
  bool operator()();
  bool had() const { return had_; }
  // For the box: the attempt in the wait's area.
  std::function<bool()> probe();

 private:
  std::function<bool()> attempt_;
  std::function<bool()> hopeless_;
  int area_;
  bool had_ = false;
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

// Giving up a wait ends the program where the wait stands, without unwinding: the wait may
// stand inside a destructor (a table closed at a task's end writing its last record waits
// for the index), where an exception would abort the program or be swallowed by the close,
// and every caller takes its lock for granted. The procedures added here run first, the
// last added first (the program's: "KILÉPÉS" in the event log, its single-copy marker let
// go); then the process ends with the code. What the work in hand left stays for the next
// start's journal to undo, as after a kill; a wait that comes up while the procedures run
// ends the program at once, without a box.
void addGiveUpProcedure(std::function<void()> proc);
[[noreturn]] void giveUpProgram(const std::string& reason, int code = 1);
// How giving up ends the program (empty: as giveUpProgram says); tests that give up where
// no destructor stands between install a stand-in that throws ProgramEnd. Returns the
// previous one.
using GiveUpEnd = std::function<void(const std::string& reason, int code)>;
GiveUpEnd setGiveUpEnd(GiveUpEnd end);

// A wait for another workstation outside the table engine's own (a backup's read locks of a
// table's files, the hold of the billing journal), bounded: attempt() is tried, then again
// every 0.02 s while the status line says what is waited for, each pause a round of the wait
// box's over what (which names the holders of holderOf, a table's path, once the register
// knows them), until it succeeds (true) or limit hundredths have been waited (false). The box
// tries it too while it stands, and goes once it succeeds. Never a blind pause.
bool waitBounded(const std::string& what, const std::function<bool()>& attempt, int limit,
                 const std::string& holderOf = {});

// Installs the table engine's wait hook (platform/db/ofdlock.h): every lock of the engine
// and of the journal waits as a record lock does, with the same box (INSTALL calls it).
void installEngineLockWait();

}  // namespace kerno
