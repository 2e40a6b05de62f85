#pragma once
// The charging run's own lines in the billing journal (app/journal/): around its units its
// period and figures, in them what it listed, so that a run that was killed is finished by
// the next one, with the whole run on its list.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "platform/time/date.h"

namespace dorvanw::charging {

// Where a charging run was broken off (over a period that meets from..to, when given): its
// period, who started it when, who undid its broken-off step, and that "Terhelés
// véglegesítése" finishes it; "" when no such run is unfinished.
std::string unfinishedRunText(std::optional<platform::Date> from = std::nullopt,
                              std::optional<platform::Date> to = std::nullopt);

class RunJournal {
 public:
  // What an unfinished run left: its period, the year of its marks, the invoice numbers
  // it took (the open unit's included), the figures it had reached after the last closed
  // unit (its person counters among them) and what its closed units listed, in order.
  struct Pending {
    platform::Date kezd, veg;
    std::string year;
    std::vector<double> invoices;
    int wot2 = 0;
    bool volt = false;
    platform::Date wtvzar;
    std::vector<int> counters;
    std::vector<std::vector<std::string>> listed;
    // When and where the run was started ("yyyymmdd hh:mm", the workstation), and when and
    // where its last broken-off step was undone.
    std::string when, who, undoneWhen, undoneBy;
  };

  RunJournal() = default;
  // The run the journal describes, when one was broken off.
  std::optional<Pending> unfinished() const;
  // Undoes the units left open by dead processes (the run's own among them).
  void undoOpenUnit();

  void start(platform::Date kezd, platform::Date veg, const std::string& year);
  void begin();
  void before(bool whole = false) { unit_.before(whole); }
  void after(bool deleting = false) { unit_.after(deleting); }
  void adding(bool now = true) { unit_.adding(now); }
  void appended(bool withImage = false) { unit_.appended(withImage); }
  void sum(const std::string& field, double delta) { unit_.sum(field, delta); }
  double takeNumber(bool sync, bool keptBack = false) { return unit_.takeNumber(sync, keptBack); }
  void event(const std::string& kind, const std::string& text, bool openLog = false, bool kept = false) {
    unit_.event(kind, text, openLog, kept);
  }
  // What the open unit puts on the run's list, kept for a run finished after a break.
  void listed(const std::vector<std::string>& fields) { unit_.note("LIST", fields); }
  void listed(const std::function<void(journal::NoteFields&)>& fill) { unit_.note("LIST", fill); }
  // The gathered lines go out before the table write they cover.
  void flush() { unit_.flush(); }
  void done(int wot2, bool volt, platform::Date wtvzar, const std::vector<int>& counters = {});
  // The open unit is the run's closing one: once it is done the run is over.
  void closingUnit() { unit_.note("FINAL", std::vector<std::string>{}); }
  // Gives the open unit up after a failed write (journal::JournalUnit::abandon).
  void abandon() { unit_.abandon(); }
  // The run is complete once its closing unit's line is on the disk: a sync of it that
  // fails is raised as a failed write, the run's own, and the next run finishes it. The
  // failed write, when the line could not be withdrawn either (the run is over, but its
  // closing line may not be on the disk).
  std::optional<journal::FailedWrite> finish();
  // Ends an unfinished run that kept nothing (its units all undone), so that the next
  // run is a new one; left as it is when its end finds no room.
  static void dropEmptyRun();

  static std::function<void()>& onWrite() { return journal::JournalUnit::onWrite(); }

 private:
  journal::JournalUnit unit_;
  // The journal's size and this process's bytes written when the run started with nothing
  // open in the journal.
  struct Since {
    off_t size = 0;
    std::uint64_t own = 0;
  };
  std::optional<Since> since_;
  // From the run's start to its end: what giving up a wait leaves of it.
  std::optional<journal::TaskInHand> inHand_;
};

}  // namespace dorvanw::charging
