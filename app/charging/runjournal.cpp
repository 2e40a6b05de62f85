#include "app/charging/runjournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <set>

#include "app/common/menuhint.h"
#include "app/journal/journalfile.h"
#include "app/journal/lineparts.h"
#include "app/journal/undo.h"
#include "app/upkeep/vedo.h"
#include "platform/db/dberror.h"
#include "platform/sys/checkedio.h"
#include "platform/time/dates.h"

namespace dorvanw::charging {

using namespace journal;

std::string unfinishedRunText(std::optional<platform::Date> from, std::optional<platform::Date> to) {
  const auto pending = RunJournal().unfinished();
  if (!pending || (from && pending->veg < *from) || (to && pending->kezd > *to)) return {};
  // A run whose workstation still holds the protected-task lock it runs under (its list
  // open, or still charging) has not broken off.
  if (upkeep::protectedTaskElsewhere()) return {};
  std::string text = "A terhelés véglegesítése (" + platform::DTOC(pending->kezd) + " - " + platform::DTOC(pending->veg) +
                     ") félbeszakadt";
  if (!pending->when.empty()) text += "; indította: " + pending->who + ", " + shownWhen(pending->when);
  text += ".";
  if (!pending->undoneWhen.empty())
    text += "\rFélbemaradt lépését visszavonta: " + pending->undoneBy + ", " + shownWhen(pending->undoneWhen) + ".";
  text += std::string("\r\rA már lezárt lépései megmaradtak. A futást a \"") + kMenuCharging + "\" menüpont fejezi be.";
  return text;
}

// ---------------------------------------------------------------- the charging run

std::optional<RunJournal::Pending> RunJournal::unfinished() const {
  const int fd = openJournalToRead();
  if (fd < 0) return std::nullopt;
  std::vector<Line> lines;
  {
    ScopeCloser closer{fd};
    // Only what stands since the last run's start or end counts: a journal that has not
    // been emptied for long is not read whole. One that cannot be read is raised, never
    // taken for no run.
    lines = linesSinceLast(fd, {"RUN", "END"}, [](const std::vector<std::string>& f) {
      return f[0] == "END" || (f[0] == "RUN" && f.size() >= 4);
    });
  }
  std::size_t run = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].f[0] == "RUN" && lines[i].f.size() >= 4) run = i;
    if (lines[i].f[0] == "END") run = lines.size();
  }
  if (run == lines.size()) return std::nullopt;
  Pending p;
  p.kezd = platform::STOD(lines[run].f[1]);
  p.veg = platform::STOD(lines[run].f[2]);
  p.year = lines[run].f[3];
  if (lines[run].f.size() >= 6) {
    p.when = lines[run].f[4];
    p.who = lines[run].f[5];
  }
  std::set<long> own, closing;
  std::map<long, std::vector<std::vector<std::string>>> listing;
  for (std::size_t i = run + 1; i < lines.size(); ++i) {
    const auto& f = lines[i].f;
    if (f[0] == "UNIT") {
      if (f.size() > 1 && f[1] == "terheles") own.insert(static_cast<long>(lines[i].at));
      continue;
    }
    if (f.size() < 2) continue;
    const long id = std::atol(f[1].c_str());
    if (!own.count(id)) continue;
    if (f[0] == "NUM" && f.size() > 2) p.invoices.push_back(std::strtod(f[2].c_str(), nullptr));
    if (f[0] == "LIST") listing[id].emplace_back(f.begin() + 2, f.end());
    if (f[0] == "FINAL") closing.insert(id);
    // The run's closing unit done: the run is over, its end line lost on a full disk.
    if (f[0] == "DONE" && closing.count(id)) return std::nullopt;
    if (f[0] == "DROP" && f.size() > 3) {
      p.undoneWhen = f[2];
      p.undoneBy = f[3];
    }
    if (f[0] == "DONE" && f.size() > 4) {
      p.wot2 = std::atoi(f[2].c_str());
      p.volt = f[3] == "T";
      p.wtvzar = platform::STOD(f[4]);
      p.counters.clear();
      for (std::size_t k = 5; k < f.size(); ++k) p.counters.push_back(std::atoi(f[k].c_str()));
      // What a unit listed counts once the unit is done; an undone unit listed nothing.
      for (auto& l : listing[id]) p.listed.push_back(std::move(l));
      listing.erase(id);
    }
  }
  return p;
}

void RunJournal::undoOpenUnit() { undoBrokenUnits(); }

void RunJournal::dropEmptyRun() {
  const int fd = openJournalToRead();
  if (fd < 0) return;
  ScopeCloser closer{fd};
  try {
    appendLine(fd, "END", false);
  } catch (const platform::RuntimeError&) {
    return;
  }
  compact(fd);
}

void RunJournal::start(platform::Date kezd, platform::Date veg, const std::string& year) {
  // A wait given up during the run ends the program: the steps closed stay, the open one is
  // undone, and the next run finishes it, as a kill leaves it.
  if (!inHand_)
    inHand_.emplace(std::string("a terhelés véglegesítésének már lezárt lépései megmaradnak, a félbemaradt lépését "
                                "a következő indítás visszavonja; a futást a \"") +
                    kMenuCharging + "\" menüpont fejezi be");
  if (unfinished()) return;
  const std::string path = journalFile();
  const int fd = openJournal(true);
  if (fd < 0) journalFailed("open", errno);
  // Where the journal stood, and whether anything was open in it: if nobody else writes to
  // it during the run, the run's end knows its state without reading it.
  off_t size = 0;
  bool clean = false;
  std::uint64_t own = 0;
  try {
    lockByte(fd, F_WRLCK, kAppendGuard, true);
    struct Unlock {
      int fd;
      ~Unlock() { lockByte(fd, F_UNLCK, kAppendGuard, false); }
    } unlock{fd};
    size = fileSize(fd);
    clean = size >= 0 && !anythingOpen(fd);
    own = ownBytes();
    headerIfEmpty(fd, path);
    writeText(fd, framed("RUN\t" + platform::DTOS(kezd) + "\t" + platform::DTOS(veg) + "\t" + escape(year) + "\t" + nowAndHere()),
              path);
  } catch (...) {
    ::close(fd);  // what failed is raised
    throw;
  }
  // The run's line reaches the disk with its first unit's lines: a close that tells a late
  // write error of it stops the run before anything is charged.
  if (const int err = platform::sys::io::closeChecked(fd, path)) journalFailed("close", err);
  if (clean) since_ = Since{size, own};
}

void RunJournal::begin() {
  unit_.gather();
  unit_.letSyncedLinesGo();
  unit_.resumable();
  unit_.begin("terheles");
}

void RunJournal::done(int wot2, bool volt, platform::Date wtvzar, const std::vector<int>& counters) {
  std::string extra = std::to_string(wot2) + "\t" + (volt ? "T" : "F") + "\t" + platform::DTOS(wtvzar);
  for (int n : counters) extra.append(1, '\t').append(std::to_string(n));
  unit_.done(extra);
}

std::optional<FailedWrite> RunJournal::finish() {
  // The closing unit's line on the disk ends the run. Its sync failing is the run's
  // failure, raised as a failed write: the line is withdrawn, so that the closing unit is
  // undone and the next run finishes the run; it is never synced again and called done.
  // Where even the withdrawal cannot be written, the line stands, and the run is over for
  // every reader: its end may not be on the disk, which the caller tells.
  try {
    unit_.close();
  } catch (const platform::RuntimeError& e) {
    const auto unsure = failedWrite(e);
    if (!unsure || !unit_.closingStands()) throw;
    return unsure;
  }
  inHand_.reset();  // the run is over
  const int fd = openJournal(true);
  if (fd < 0) return std::nullopt;
  ScopeCloser closer{fd};
  try {
    appendLine(fd, "END", false);
  } catch (const platform::RuntimeError&) {
    return std::nullopt;  // a run whose end line finds no room is over all the same
  }
  // Every unit of the run is closed now, and the run's own lines end with its end.
  compact(fd, since_ && ownOpenUnits() == 0 ? since_->size + static_cast<off_t>(ownBytes() - since_->own) : -1);
  since_.reset();
  return std::nullopt;
}

}  // namespace dorvanw::charging
