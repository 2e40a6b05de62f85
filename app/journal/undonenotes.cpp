#include "app/journal/undonenotes.h"

#include "platform/sys/oscause.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "app/journal/journalfile.h"
#include "app/journal/journalunit.h"
#include "app/journal/lineparts.h"
#include "platform/core/errorsys.h"
#include "platform/db/dberror.h"
#include "platform/db/ofdlock.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "proclib/syssvc/error_sys.h"

namespace dorvanw::journal {

// The notes for the workstations whose task another one undid, in the journal's folder: a
// line for each (the workstation it is for, the task, when it was started, who undid it
// when, the numbers missing since), told and taken out at that workstation's next start.
std::string undoneNotesPath() { return journalFolder() + "visszavont.txt"; }

// The lines of the notes file, read and rewritten under its lock by change (which gets the
// lines and keeps those to stay). A note that cannot be written loses only the note.
int withUndoneNotes(const std::function<void(std::vector<std::string>&)>& change) {
  const std::string path = undoneNotesPath();
  int fd;
  if (const int err = platform::sys::openOrCreate(path, O_RDWR, fd)) return err;
  ScopeCloser closer{fd};
  // The whole file, waited for as every lock of the program is.
  if (!platform::db::ofdLockPolled(fd, 0, 0, true, platform::db::LockKind::Journal, path)) return errno;
  // Notes that cannot be read are left as they stand: what is rewritten below is what was read.
  std::string text;
  if (const int err = platform::sys::io::readWhole(fd, text, path, platform::sys::io::kSmallFileLimit)) return err;
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) break;  // a line a killed write cut off
    lines.push_back(text.substr(at, end - at));
  }
  const std::size_t before = lines.size();
  const std::vector<std::string> was = lines;
  change(lines);
  // Nothing taken out or added (every start looks for its notes): nothing to write or to
  // wait for.
  if (lines == was) return 0;
  std::string out;
  for (const auto& l : lines) out.append(l).append("\n");
  if (lines.size() >= before && std::equal(was.begin(), was.end(), lines.begin())) {
    // Only added: appended after what stands there, which stays whole whatever happens.
    const std::size_t kept = [&] {
      std::size_t n = 0;
      for (std::size_t i = 0; i < before; ++i) n += lines[i].size() + 1;
      return n;
    }();
    if (platform::sys::io::truncateTo(fd, static_cast<off_t>(kept), path) == 0)
      (void)platform::sys::io::pwriteAll(fd, out.data() + kept, out.size() - kept, static_cast<off_t>(kept), path);
  } else if (platform::sys::io::pwriteAll(fd, out.data(), out.size(), 0, path) == 0) {
    (void)platform::sys::io::truncateTo(fd, static_cast<off_t>(out.size()), path);
  }
  (void)platform::sys::io::syncData(fd, path);
  return 0;
}
namespace {

// A note's unit as the journal names it: its opening line's offset, task, start and workstation.
std::string unitOfNote(const std::vector<std::string>& f) {
  if (f.size() < 6 || f.back().rfind(kNoteUnit, 0) != 0) return {};
  return f.back().substr(std::string_view(kNoteUnit).size()) + "\t" + f[1] + "\t" + f[2] + "\t" + f[0];
}

// The units open in the journal, named as unitOfNote names them.
std::set<std::string> openUnits() {
  std::set<std::string> open;
  const int fd = openJournalToRead();
  if (fd < 0) return open;
  ScopeCloser closer{fd};
  for (const auto& [id, u] : scanUnits(fd).units)
    if (!u.closed) open.insert(std::to_string(id) + "\t" + u.task + "\t" + u.when + "\t" + u.who);
  return open;
}

}  // namespace

// Appended, so that the notes standing there stay whole whatever happens to the write; of a
// unit's notes the last is the one told.
void putUndoneNote(const std::string& line) {
  (void)withUndoneNotes([&](std::vector<std::string>& lines) { lines.push_back(line); });
}

// A unit's earlier notes go with the one told.
void forgetUndoneNotes(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::set<std::string> units;
  for (const auto& l : lines)
    if (std::string unit = unitOfNote(split(l)); !unit.empty()) units.insert(std::move(unit));
  (void)withUndoneNotes([&](std::vector<std::string>& now) {
    std::erase_if(now, [&](const std::string& l) {
      return std::find(lines.begin(), lines.end(), l) != lines.end() || (!units.empty() && units.count(unitOfNote(split(l))));
    });
  });
}

std::vector<UndoneNote> undoneNotesHere(int& err) {
  std::vector<UndoneNote> mine;
  const std::string here = workstation();
  err = withUndoneNotes([&](std::vector<std::string>& lines) {
    for (const auto& l : lines)
      if (auto f = split(l); f.size() >= 5 && f[0] == here) mine.push_back({l, std::move(f)});
  });
  // Something planted under the notes' name (a link, a FIFO) is not followed, and the start
  // tells it rather than going on without the notes.
  if (err == platform::sys::io::kNotRegular)
    platform::db::fail(platform::db::dbgen::Write, "not a regular file", undoneNotesPath(), platform::db::osCodeOf(err));
  if (err != 0 || mine.empty()) return mine;
  // Of a unit noted more than once (its undo done again after one broken off), the last note.
  {
    std::set<std::string> seen;
    for (auto n = mine.rbegin(); n != mine.rend(); ++n)
      if (const std::string unit = unitOfNote(n->f); !unit.empty() && !seen.insert(unit).second) n->line.clear();
    std::erase_if(mine, [](const UndoneNote& n) { return n.line.empty(); });
  }
  // A note of a unit still open is of an undo that has not closed it (yet): told once it has.
  if (std::any_of(mine.begin(), mine.end(), [](const UndoneNote& n) { return !unitOfNote(n.f).empty(); })) {
    const std::set<std::string> open = openUnits();
    std::erase_if(mine, [&](const UndoneNote& n) { return open.count(unitOfNote(n.f)) > 0; });
  }
  return mine;
}

std::string unreadNotesText(int err) {
  // Notes that cannot be read stay as they stand, to be told once they can: the user learns
  // now that there may be some, not only at a later start.
  return kerno::failureForUser(kerno::fileFailure(
      "A másik munkahelyek által visszavont műveletekről szóló értesítések nem olvashatók", undoneNotesPath(),
      platform::osCodeFromErrno(err),
      "Ha egy másik munkahely visszavonta egy itt indított, félbeszakadt művelet lépéseit, az most nem látszik; a "
      "fájl érintetlen marad, és a program a következő indításkor újra felolvassa.",
      std::string("indítsa újra a programot, és nézze meg az eseménynaplót (\"") + kMenuEventLog + "\" menüpont)",
      kerno::FileFailure::Read));
}

std::string undoneElsewhereText() {
  int err = 0;
  const auto notes = undoneNotesHere(err);
  if (err != 0) return unreadNotesText(err);
  std::vector<std::vector<std::string>> mine;
  std::vector<std::string> lines;
  for (const auto& n : notes) {
    mine.push_back(n.f);
    lines.push_back(n.line);
  }
  std::string text = undoneElsewhereTextOf(mine);
  forgetUndoneNotes(lines);
  return text;
}

std::string undoneElsewhereTextOf(const std::vector<std::vector<std::string>>& mine) {
  if (mine.empty()) return {};
  // Each note's unit by its menu item, when and where it was started, who undid or left it when.
  const auto head = [](std::string& text, const std::vector<std::string>& f, const char* by) {
    text.append("\r").append(taskCaption(f[1]));
    if (!f[2].empty()) text.append(", indította: ").append(f[0]).append(", ").append(shownWhen(f[2]));
    text.append(by).append(f[4]).append(", ").append(shownWhen(f[3]));
  };
  const auto isLeft = [](const std::vector<std::string>& f) {
    return f.size() > 5 && f[5].rfind(kNoteLeft, 0) == 0;
  };
  std::string text;
  bool anyKept = false, posting = false, reading = false, other = false;
  if (std::any_of(mine.begin(), mine.end(), [&](const auto& f) { return !isLeft(f); })) {
    text = "Ezen a munkahelyen indított, félbeszakadt művelet lépéseit egy másik munkahely visszavonta:\r";
    for (const auto& f : mine) {
      if (isLeft(f)) continue;
      head(text, f, "; visszavonta: ");
      (f[1] == "bank" ? posting : f[1] == "regiterh" ? reading : other) = true;
      // The numbers missing since, then (notes of older versions have none) what it was doing.
      std::vector<std::string> missed;
      std::string what, kept;
      for (std::size_t i = 5; i < f.size(); ++i)
        if (f[i].rfind(kNoteWhat, 0) == 0) what = f[i].substr(std::string_view(kNoteWhat).size());
        else if (f[i].rfind(kNoteKept, 0) == 0) kept = f[i].substr(std::string_view(kNoteKept).size());
        else if (f[i].rfind(kNoteUnit, 0) != 0) missed.push_back(f[i]);
      for (std::size_t i = 0; i < missed.size(); ++i)
        text.append(i == 0 ? (missed.size() > 1 ? "; kimaradt számlaszámok: " : "; kimaradt számlaszám: ") : ", ")
            .append(missed[i]);
      if (!what.empty()) text.append("; ismételni: ").append(what);
      if (!kept.empty()) {
        anyKept = true;
        text.append("; nem vonta vissza, mert a megszakadás után egy másik munkahelyen megváltozott: ").append(kept);
      }
    }
    // What stands of each, and what to do: the tasks nobody repeats by hand are told as the
    // undo's own box tells them.
    if (posting) text.append("\r\r").append(kPostingBatchesStand);
    if (reading) text.append("\r\r").append(kReadingDoneAgain);
    if (other) text += "\r\rA félbeszakadt műveletet kérem ismételje meg!";
    if (anyKept)
      text += std::string(other ? " " : "\r\r") +
              "A vissza nem vont lépések úgy maradtak, ahogy a megszakadás és a másik munkahely változtatása hagyta: "
              "azokat ne ismételje meg, csak ellenőrizze a megnevezett tételeket.";
  }
  if (std::any_of(mine.begin(), mine.end(), isLeft)) {
    if (!text.empty()) text += "\r\r";
    text += "Ezen a munkahelyen indított, félbeszakadt művelet lépéseit egy másik munkahely nem vonta vissza:\r";
    for (const auto& f : mine) {
      if (!isLeft(f)) continue;
      head(text, f, "; meghagyta: ");
      text.append(": ")
          .append(f[5].substr(std::string_view(kNoteLeft).size()))
          .append(" a megszakadás után egy másik munkahelyen megváltozott");
    }
    text.append("\r\r").append(kLeftAsItStands);
  }
  text += std::string("\r\rA visszavonás az eseménynaplóban is olvasható (\"") + kMenuEventLog + "\" menüpont).";
  return text;
}

}  // namespace dorvanw::journal
