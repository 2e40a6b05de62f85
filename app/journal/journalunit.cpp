#include "app/journal/journalunit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/common/counters.h"
#include "app/journal/closingwork.h"
#include "app/journal/deadunits.h"
#include "app/journal/journalfile.h"
#include "app/journal/lineparts.h"
#include "app/shell/eventlog.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/dberror.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/sys/stepcode.h"
#include "platform/sys/winapi.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/otherwait.h"
#include "proclib/table/reclock.h"

namespace dorvanw::journal {

namespace db = platform::db;
using platform::Value;

std::string workstation() {
  std::string who = platform::sys::win::GetComputerNameA() + " " + platform::sys::currentDirectory();
  const auto user = platform::memvarGet("pub_userid");
  if (user && user->isText() && !platform::ALLTRIM(user->text()).empty())
    who += " (" + platform::ALLTRIM(user->text()) + ")";
  return who;
}

namespace {

// The selected area's open table (nullptr when none), as SELECT() and the workspace give it.
inline db::WorkArea* selectedArea() {
  db::Workspace& ws = db::Workspace::current();
  return ws.area(ws.selected());
}

// The lower-case table name of the selected area's file (named again only for another
// opened table: the run asks for every record it appends).
std::string tableOfArea() {
  const auto* area = selectedArea();
  if (!area) return db::ALIAS();
  static std::uint64_t stamp = 0;
  static std::string name;
  if (stamp != area->stamp() || stamp == 0) {
    name = platform::LOWER(std::filesystem::path(area->path()).stem().string());
    stamp = area->stamp();
  }
  return name;
}


std::string& currentKind() {
  static std::string kind;
  return kind;
}

}  // namespace

std::string exactNumber(double v) {
  char buf[40];
  return std::string(exactNumberText(buf, v));
}

// ---------------------------------------------------------------- one unit

inline JournalUnit::TableNames& JournalUnit::namesOf(const db::WorkArea& area) {
  if (last_ < tables_.size() && tables_[last_].stamp == area.stamp()) {
    tables_[last_].changedIn = id_;
    return tables_[last_];
  }
  return findNames(area);
}

namespace {

// onWrite's hook, looked at by every step of every unit.
std::function<void()> writeHook;

std::size_t aheadStepBytes = 256 * 1024;

}  // namespace

std::function<void()>& JournalUnit::onWrite() { return writeHook; }

std::size_t& JournalUnit::aheadStep() { return aheadStepBytes; }

const std::string& JournalUnit::writeKind() { return currentKind(); }

namespace {

// The gathering units of this process: a table open alone keeps their changes in the
// process or writes them to its file without a sync of its own, and syncs their lines
// first (beforeOwnWriteHook), so that such a table costs no sync per record.
std::vector<JournalUnit*>& gatheringUnits() {
  static std::vector<JournalUnit*> units;
  return units;
}

void syncGatheringUnits(const db::WorkArea& area) {
  for (JournalUnit* u : gatheringUnits()) u->flushBefore(area);
}

// The unit's lines written without a sync of their own reach the disk before a table writes
// what they cover.
void syncBeforeOwnWrites(JournalUnit* unit) {
  auto& units = gatheringUnits();
  if (std::find(units.begin(), units.end(), unit) == units.end()) units.push_back(unit);
  db::beforeOwnWriteHook = syncGatheringUnits;
}

// The units watching a record they appended for its fills (JournalUnit::appendedFilled):
// the table engine asks them before each record's change goes toward its file, only while
// one watches.
std::vector<JournalUnit*>& fillingUnits() {
  static std::vector<JournalUnit*> units;
  return units;
}

void appendedFilledInUnits(const db::WorkArea& area) {
  for (JournalUnit* u : fillingUnits()) u->appendedFilled(area);
}

void stopGathering(JournalUnit* unit) {
  auto& units = gatheringUnits();
  units.erase(std::remove(units.begin(), units.end(), unit), units.end());
  if (units.empty()) db::beforeOwnWriteHook = nullptr;
}

// Whether the area's change, once stored, waits in this process or reaches the file only
// after the gathered lines are synced: a table under a kept file lock, or one open alone.
bool writtenAfterLines(const db::WorkArea* area, bool gather) {
  return area && area->used() && (area->fileLockKept() || (gather && !area->shared()));
}

}  // namespace

namespace {

// The units open in this process, with what the wait box says giving up leaves undone.
std::map<const JournalUnit*, std::string>& inHand() {
  static std::map<const JournalUnit*, std::string> units;
  return units;
}

std::vector<const TaskInHand*>& tasksInHand() {
  static std::vector<const TaskInHand*> tasks;
  return tasks;
}

// What giving up a wait for another workstation leaves for the next start to undo: the units
// open here, named as the undo will name them; a long task in hand says what it leaves of
// itself instead (its closed units stay).
std::string giveUpUndoes() {
  if (!tasksInHand().empty()) return " (" + tasksInHand().back()->leaves() + ")";
  if (inHand().empty()) return {};
  std::string what;
  for (const auto& [unit, text] : inHand()) what += (what.empty() ? "" : "; ") + text;
  return " (a félbemaradt " + what +
         " lépéseit a következő indítás visszavonja, addig a többi munkaállomás a félkész állapotot látja)";
}

void tellGiveUpNote() {
  static const bool told = (kerno::setGiveUpNote(giveUpUndoes), true);
  (void)told;
}

}  // namespace

TaskInHand::TaskInHand(std::string leaves) : leaves_(std::move(leaves)) {
  tellGiveUpNote();
  tasksInHand().push_back(this);
}

TaskInHand::~TaskInHand() { std::erase(tasksInHand(), this); }

namespace {

// The memo's text put, journalled by every unit whose change it is part of; the hook is
// set only while such a change is begun somewhere in this process.
void memoPutInUnits(const db::WorkArea& area, int pos, const Value& v) {
  bool any = false;
  for (const auto& [unit, text] : inHand()) {
    const_cast<JournalUnit*>(unit)->memoPut(area, pos, v);
    any = any || unit->memoChangeBegun();
  }
  if (!any) db::beforeMemoPutHook = nullptr;
}

}  // namespace

void JournalUnit::memoPut(const db::WorkArea& area, int pos, const Value& v) {
  // Whatever memo it is, its text may go in place of the old one's blocks: old values held
  // back go to the disk ahead of it, with this put's line or on their own.
  const auto notJournalled = [&] {
    if (beforeHeld_) flush();
  };
  if (!memoBegun_ || !open_ || fd_ < 0 || !v.isText() || area.stamp() != begunStamp_ || area.recNo() != begunRec_)
    return notJournalled();
  step("memo");
  const std::string table = namesOf(area).table;
  std::string* out = startLine("MEMOPUT");
  if (!out) return notJournalled();
  out->append("\t").append(table).append("\t").append(std::to_string(area.recNo()));
  escapeInto(out->append("\t"), area.fieldName(pos));
  // The text as the memo file gives it back (a character outside its code page as "?").
  escapeInto(out->append("\tC"), platform::cp852::decode(platform::cp852::encodeLossy(v.text())));
  endLine();
  // A unit of its own writes has written and synced it; a gathering one's lines go now.
  if (gather_) flush();
}

void JournalUnit::dropBegunChange() {
  if (begunRec_ == 0) return;
  for (int n : db::Workspace::current().usedAreas()) {
    db::WorkArea& area = db::Workspace::current().areaAt(n);
    if (area.stamp() == begunStamp_ && area.recNo() == begunRec_) area.forgetKept();
  }
  begunRec_ = 0;
  memoBegun_ = false;
}

void JournalUnit::dropDueAppend() {
  for (const auto& [stamp, rec] : std::exchange(imagesDue_, {})) {
    for (int n : db::Workspace::current().usedAreas()) {
      db::WorkArea& area = db::Workspace::current().areaAt(n);
      if (area.stamp() != stamp || rec > area.lastRec()) continue;
      // Left at its place, or gone on to another record meanwhile (kept back then).
      const long at = area.recNo();
      try {
        if (at != rec) area.goTo(rec);
        area.deleteRecord();
        if (at != rec) area.goTo(at);
      } catch (...) {
      }
    }
  }
}

void JournalUnit::dropKeptUnjournalled() {
  // Changes whose lines never reached the file are dropped where this process keeps them
  // back (the areas of the tables the unit journalled), so that the close that follows
  // writes none of them; the lines that did reach it undo what reached the tables.
  if (!lost_ && !ahead_ && pending_.empty()) return;
  for (int n : db::Workspace::current().usedAreas()) {
    db::WorkArea& area = db::Workspace::current().areaAt(n);
    for (const auto& t : tables_)
      if (t.stamp == area.stamp()) {
        area.forgetKept();
        break;
      }
  }
}

JournalUnit::~JournalUnit() {
  // A unit left without done() stays open, and unlocked once its file closes: the next
  // billing task undoes it. Lines still gathered cover no write yet, and what they cover
  // is kept back by this process: it goes with them, as at abandon().
  if (open_) dropBegunChange();
  if (open_) dropUnjournalledFill();
  if (open_) dropDueAppend();
  if (open_) dropKeptUnjournalled();
  // A closing line written but not yet on the disk (a gathering unit's, left without close())
  // goes there before what its unit wrote is let go: once it is, another workstation may build
  // on those records, and a power cut taking the line would leave the unit to an undo over
  // that work. A sync that fails withdraws the line (the unit is then open, for the undo).
  if (fd_ >= 0 && closingHolds_ > 0) {
    try {
      flush();
    } catch (...) {
    }
  }
  unwatchAppended();
  stopGathering(this);
  inHand().erase(this);
  if (fd_ >= 0) ::close(fd_);
  endHold();
}

namespace {

// The selected area's current record stays locked to the end of the open units (what a unit
// wrote is nobody else's to build on before its closing line).
void keepForUnit() {
  auto& ws = db::Workspace::current();
  if (db::WorkArea* area = ws.area(ws.selected())) area->keepLockForUnit();
}

}  // namespace

void JournalUnit::watchAppended(const db::WorkArea& area) {
  appendedStamp_ = area.stamp();
  appendedRec_ = area.recNo();
  appendedImage_.assign(area.fieldsBytes());
  auto& units = fillingUnits();
  if (std::find(units.begin(), units.end(), this) == units.end()) units.push_back(this);
  db::beforeRecordFlushHook = appendedFilledInUnits;
}

void JournalUnit::dropUnjournalledFill() {
  if (appendedRec_ == 0) return;
  for (int n : db::Workspace::current().usedAreas()) {
    db::WorkArea& area = db::Workspace::current().areaAt(n);
    if (area.stamp() == appendedStamp_ && area.recNo() == appendedRec_ && area.fieldsBytes() != appendedImage_)
      area.forgetKept();
  }
}

void JournalUnit::unwatchAppended() {
  appendedRec_ = 0;
  auto& units = fillingUnits();
  units.erase(std::remove(units.begin(), units.end(), this), units.end());
  if (units.empty()) db::beforeRecordFlushHook = nullptr;
}

void JournalUnit::appendedFilled(const db::WorkArea& area) {
  if (appendedRec_ == 0 || area.stamp() != appendedStamp_ || area.recNo() != appendedRec_ || !open_ || fd_ < 0)
    return;
  const std::string_view image = area.fieldsBytes();
  if (image == appendedImage_) return;
  step("appended");
  // An intention of a later append goes ahead of this line: the line after it names the
  // record that intention made.
  if (addingDue_.has) putAddingOut();
  // By the bytes themselves, in a gathering unit too (a record so appended is one of few:
  // an event, a payment): they tell the undo also a write of them cut short.
  if (char* p = startRecordLine(kAppend, namesOf(area), appendedRec_, 1 + 2 * image.size())) {
    *p++ = '\t';
    endRecordLine(escapeTo(p, image));
  }
  appendedImage_.assign(image);
}

void JournalUnit::endHold() {
  endClosingHolds();
  if (!holdsLocks_) return;
  holdsLocks_ = false;
  db::unitLocksEnd();
}

void JournalUnit::endClosingHolds() {
  for (; closingHolds_ > 0; --closingHolds_) db::unitLocksEnd();
}

void JournalUnit::step(const char* kind) {
  // Only a hook asks which step it is called at: the look is inline, the call not.
  if (writeHook) [[unlikely]]
    hooked(kind);
}

void JournalUnit::hooked(const char* kind) {
  currentKind() = kind;
  writeHook();
}

namespace {

// Before an area writes old bytes back over a failed change's records: every unit open in
// this process announces it (the area's records may be any of theirs).
bool announceOldImagesOfOpenUnits(const db::WorkArea&) {
  bool announced = true;
  for (const auto& [unit, text] : inHand()) announced = unit->announceOldImages() && announced;
  return announced;
}

[[maybe_unused]] const bool kAnnounced = (db::beforeOldImagesHook = announceOldImagesOfOpenUnits, true);
// Before any lock of a shared table, the units whose process died are undone (deadunits.h).
[[maybe_unused]] const bool kDeadUnitsFirst = (db::beforeLockHook = undoDeadUnitsBeforeLock, true);

}  // namespace

bool JournalUnit::announceOldImages() const {
  if (!open_ || backAnnounced_) return open_;
  if (fd_ < 0) return false;
  try {
    appendLine(fd_, "BACK\t" + idText_, false);
    syncJournal(fd_, path_);
  } catch (const platform::RuntimeError&) {
    return false;
  }
  backAnnounced_ = true;
  return true;
}

void JournalUnit::gather() {
  gather_ = true;
  syncBeforeOwnWrites(this);
}

std::string forintText(double v) {
  return platform::ALLTRIM(platform::TRANSFORM(Value(v), "@R 999 999 999 999")) + " Ft";
}

std::string unitFor(const UnitFor& u) {
  std::vector<std::string> parts;
  const std::string name = platform::ALLTRIM(u.name), code = platform::ALLTRIM(u.code);
  if (!name.empty() || !code.empty()) parts.push_back(code.empty() ? name : name.empty() ? code : name + " (" + code + ")");
  if (u.invoice != 0)
    parts.push_back(platform::ALLTRIM(platform::STR(u.invoice, 10)) + ". számla" +
                    (u.invoiceTotal ? " (" + forintText(*u.invoiceTotal) + ")" : std::string()));
  if (u.payment) parts.push_back("befizetés " + forintText(*u.payment));
  std::string text;
  for (const auto& p : parts) text += (text.empty() ? "" : ", ") + p;
  return text;
}

UnitFor personFor(const std::string& code) {
  UnitFor u;
  u.code = code;
  // Read where the person table is open, its record left where the task had it.
  if (platform::ALLTRIM(code).empty() || db::SELECT("ATORZS") == 0) return u;
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA(std::string_view("ATORZS"));
  const long at = db::RECNO();
  u.name = shell::JIXSEEKTEXT("atorzs", Value(code), "NEV", 3);  // the order by code
  db::DBGOTO(at);
  return u;
}

namespace {

// The closing lines (by their offset in the journal) whose sync failed and whose withdrawal
// did not reach the disk for sure: the file may hold the line or its withdrawal, and the
// disk either.
struct UnsureClosing {
  off_t at = 0;
  bool ofAStep = false;  // of a resumable unit
};
std::vector<UnsureClosing>& unsureClosings() {
  static std::vector<UnsureClosing> at;
  return at;
}
// The journal whose closing lines they are.
std::string& unsureJournal() {
  static std::string path;
  return path;
}

}  // namespace

void JournalUnit::begin(const std::string& task, const std::string& forWhom) {
  // Each unit looks at the records it changes afresh.
  checkedRec_ = 0;
  // The unit before, whose closing line waits for a sync, is let go only once that line is
  // on the disk, and never with this one's: its line goes there first.
  if (closingHolds_ > 0 && fd_ >= 0) {
    flush();
    endClosingHolds();
  }
  if (fd_ < 0 || !gather_) {
    if (fd_ >= 0) ::close(fd_);
    path_ = journalFile();
    fd_ = openJournal(true);
    // Without its journal a unit's writes could not be undone: none is made.
    if (fd_ < 0) journalFailed("open", errno);
    // Held while the file is open: nobody empties the journal under an open unit.
    lockByte(fd_, F_RDLCK, kKeepGuard, true);
  }
  // When and where the task was started, for the user who finds it broken off.
  // A long task's units are all started where the task was.
  if (!gather_ || where_.empty()) where_ = escape(workstation());
  std::string line = "UNIT\t" + escape(task) + "\t" + platform::DTOS(platform::DATE()) + " " +
                     platform::LEFT(platform::TIME(), 5) + "\t" + where_;
  if (!forWhom.empty()) line.append("\t").append(escape(forWhom));
  id_ = static_cast<long>(appendLine(fd_, line, true));
  idText_ = std::to_string(id_);
  unsureClosings().clear();  // a task's failure now is told of its own unit
  open_ = true;
  if (!holdsLocks_) {
    db::unitLocksBegin();
    holdsLocks_ = true;
  }
  backAnnounced_ = false;
  changedEarlier_.clear();
  folders_.clear();
  tellGiveUpNote();
  inHand()[this] = taskCaption(task) + (forWhom.empty() ? std::string() : ": " + forWhom);
  unsynced_ = true;
  ++ownOpenUnits();
  lastUnitOpen() = true;
}

bool& lastUnitOpen() {
  static bool open = false;
  return open;
}

bool closingUnsure() { return !unsureClosings().empty(); }

bool closingUnsureOf(const std::string& file) {
  if (!closingUnsure() || file.empty()) return false;
  // Named as the clerk reads it or by its path: the journal's file name is the same.
  const auto nameOf = [](const std::string& p) { return platform::LOWER(std::filesystem::path(p).filename().string()); };
  return nameOf(file) == nameOf(unsureJournal());
}

void closingUnsureOver() { unsureClosings().clear(); }

namespace {

// The menu task run in which this process closed a unit last (0: none closed in a task).
unsigned long& unitDoneInTaskRun() {
  static unsigned long run = 0;
  return run;
}

}  // namespace

bool closingUnsureOfAStep() {
  const auto& pending = unsureClosings();
  return std::all_of(pending.begin(), pending.end(), [](const UnsureClosing& u) { return u.ofAStep; });
}

namespace {

// Every failure the one describer tells while a unit's end is unsure says so, whichever task
// tells it and whether or not the program's start set its other words up (a test's task).
const bool g_unsureTold = [] {
  kerno::unsureWork() = [](const std::string& file) {
    if (!closingUnsureOf(file)) return kerno::UnsureWork{};
    if (closingUnsureOfAStep()) return kerno::UnsureWork{kClosingUnsureStep, {}, true};
    return kerno::UnsureWork{kClosingUnsure, kClosingUnsureAgain};
  };
  // The journal is the program's own file, never opened by the clerk: named by what it is
  // and where it lies (the cause names the folder where a full disk is told).
  // Only the data folder's own: a copy of it elsewhere (a backup's, being restored) is a file
  // of that copy.
  kerno::ownFileWords() = [](const std::string& file) {
    namespace path = platform::path;
    const auto nameOf = [](const std::string& p) { return platform::LOWER(path::fileName(p)); };
    const auto folderOf = [](const std::string& p) {
      const std::string dir = path::dirPart(p);
      return dir.empty() ? std::string("./") : dir;
    };
    const bool own = nameOf(file) == nameOf(journalFile()) && path::sameFile(folderOf(file), folderOf(journalFile()));
    return own ? std::string("a program munkanaplója (az adatmappában)") : std::string();
  };
  return true;
}();

}  // namespace

std::string brokenUnitText(const std::string& file) {
  // A long task's step whose end is unsure is told beside the failure's own words.
  if (closingUnsureOf(file)) return closingUnsureOfAStep() ? std::string() : std::string(kClosingUnsure);
  // A task of several units that a failure stopped after one of them closed: that one stands.
  const unsigned long run = kerno::TaskRuns::current();
  const bool earlierStands = run != 0 && unitDoneInTaskRun() == run;
  if (!lastUnitOpen())
    return earlierStands ? "A feladat itt megállt: ami belőle a hiba előtt elkészült, megmaradt, a többi nem történt meg."
                         : std::string();
  return std::string("A megkezdett művelet nem történt meg: amit belőle a program már kiírt, azt visszavonja (legkésőbb a "
                     "program következő indításakor), ") +
         (earlierStands ? "ami a feladatból előtte elkészült, megmaradt." : "a többi adat változatlan.");
}

std::string* JournalUnit::startLine(std::string_view kind) {
  if (fd_ < 0 || !open_) return nullptr;
  if (waiting_.has) putWaitingOut();
  if (addingDue_.has) putAddingOut();
  // A gathering unit keeps its lines until a write they cover (writeLines); a unit of its
  // own writes its table at once after each line.
  if (!gather_) direct_.clear();
  text_.clear();
  (text_.append(kLineHead).append(kind) += '\t').append(idText_);
  return &text_;
}

std::span<const char* const> recordLineKinds() {
  // In the order of JournalUnit::RecordLine.
  static const char* const kKinds[] = {"RAW", "AFTERH", "ADDING", "APPEND", "SUM", "AFTER", "CHG", "APPENDH", "APPENDS"};
  return kKinds;
}

[[gnu::always_inline]] inline char* JournalUnit::startRecordLine(RecordLine kind, TableNames& t, long recno, std::size_t room,
                                                                  bool withHash) {
  if (fd_ < 0 || !open_) return nullptr;
  // The lines due ahead of this one, and the heads of a unit's first line about the table,
  // apart: most lines need neither.
  if (waiting_.has || addingDue_.has || appends_.count > 0) [[unlikely]]
    putDueOut(kind, t, recno);
  if (t.headsOf != id_) [[unlikely]]
    makeHeads(t);
  LineBuffer& out = lines();
  if (!gather_) out.clear();
  // Lines for every record the run changes: put together in the room after the lines (the
  // line's end included, and the whole words a short head is copied by).
  const std::string& head = t.heads[kind];
  constexpr std::size_t kDigits = 20;
  char* p = out.room(std::max(head.size(), TableNames::kShortHead) + 1 + kDigits + room + kLineTail.size());
  if (withHash) {
    // The image's head with its kind's last letter after "RAW" (a short head copied whole).
    constexpr std::size_t kKindEnd = kLineHead.size() + 3;
    const char* from = head.size() <= TableNames::kShortHead ? t.shortHeads[kind] : head.data();
    std::memcpy(p, from, kKindEnd);
    if (head.size() <= TableNames::kShortHead)
      std::memcpy(p + kKindEnd + 1, from + kKindEnd, TableNames::kShortHead - kKindEnd);
    else
      std::memcpy(p + kKindEnd + 1, from + kKindEnd, head.size() - kKindEnd);
    p[kKindEnd] = 'H';
    return decimalTo(p + head.size() + 1, recno);
  }
  if (head.size() <= TableNames::kShortHead) std::memcpy(p, t.shortHeads[kind], TableNames::kShortHead);
  else std::memcpy(p, head.data(), head.size());
  return decimalTo(p + head.size(), recno);
}

void JournalUnit::putDueOut(RecordLine kind, const TableNames& t, long recno) {
  // A waiting before-image goes out ahead of every line but its own record's sums, whose
  // undo is the same whichever comes first.
  if (waiting_.has && !(kind == kSum && t.stamp == waiting_.stamp && recno == waiting_.recno)) putWaitingOut();
  if (addingDue_.has) {
    // The appended record's own line, its bytes on it, stands for the intention as well.
    if ((kind == kAppendHash || kind == kAppend) && t.stamp == addingDue_.stamp) addingDue_.has = false;
    else putAddingOut();
  }
  if (appends_.count > 0) putAppendsOut();
}

void JournalUnit::makeHeads(TableNames& t) {
  const auto kKinds = recordLineKinds();
  for (int k = 0; k < kRecordLines; ++k) {
    std::string& head = t.heads[k];
    head.assign(kLineHead).append(kKinds[k]).append(1, '\t').append(idText_).append(1, '\t').append(t.table).append(1, '\t');
    std::memset(t.shortHeads[k], 0, TableNames::kShortHead);
    if (head.size() <= TableNames::kShortHead) std::memcpy(t.shortHeads[k], head.data(), head.size());
  }
  t.headsOf = id_;
}

[[gnu::always_inline]] inline void JournalUnit::endRecordLine(char* end) {
  std::memcpy(end, kLineTail.data(), kLineTail.size());
  lines().endAt(end + kLineTail.size());
  if (!gather_) writeDirect();
}

[[gnu::always_inline]] inline char* JournalUnit::hashOnLine(char* p, std::string_view bytes, const Stretches* stretches) {
  return stretches ? recordHashTo(p, bytes, *stretches) : recordHashTo(p, bytes);
}

void JournalUnit::endLine() {
  text_.append(kLineTail);
  lines().append(text_);
  if (!gather_) writeDirect();
}

void JournalUnit::writeDirect() {
  writeText(fd_, direct_.view(), path_, &landed_);
  unsynced_ = true;
  if (!holdSync_) flush();
}

void JournalUnit::add(const std::string& kind, const std::string& rest) {
  std::string* out = startLine(kind);
  if (!out) return;
  if (!rest.empty()) out->append("\t").append(rest);
  endLine();
}

void JournalUnit::writeLines() {
  // After a failed write the changes the lost lines cover must never reach a table: no
  // later sync lets the task's tables go as if the lines were out. A write ahead that
  // failed is raised here, where the lines were due, as that write's failure.
  if (lost_) {
    if (lostWhy_) std::rethrow_exception(lostWhy_);
    journalFailed("write", EIO);
  }
  if (waiting_.has) putWaitingOut();
  if (addingDue_.has) putAddingOut();
  if (appends_.count > 0) putAppendsOut();
  ahead_ = false;
  hashRoom_.at = 0;
  if (fd_ < 0 || pending_.empty()) return;
  try {
    writeText(fd_, pending_.view(), path_, &landed_);
  } catch (...) {
    lost_ = true;
    throw;
  }
  pending_.clear();
  unsynced_ = true;
}

void JournalUnit::writeAhead() {
  // The lines so far, whole, go to the file without a sync (the lines still due stay: they
  // follow in the file as they would have in one write). The file gets the same bytes in
  // the same order as from one write at the flush, while the lines are still in the
  // processor's cache, and their room is used again.
  hashRoom_.at = 0;
  if (pending_.empty()) return;
  try {
    writeText(fd_, pending_.view(), path_, nullptr);
  } catch (const platform::RuntimeError&) {
    lost_ = true;
    lostWhy_ = std::current_exception();
  }
  pending_.clear();
  ahead_ = true;
  unsynced_ = true;
}

void JournalUnit::flushBefore(const db::WorkArea& area) {
  if (!gather_ && !beforeHeld_) return;
  // Only a table the unit journalled a change of: a scratch table (a list's, say) is none
  // of its business. Whatever the table, its write follows: the lines are on the disk first.
  // A shared table that lets go of what it kept back under its file lock writes records,
  // their count and index pages that the kernel may put on the disk at once.
  for (const auto& t : tables_)
    if (t.stamp == area.stamp()) return flush();
}

void JournalUnit::flush() {
  writeLines();
  if (fd_ < 0 || !unsynced_) return;
  syncLines();
}

void JournalUnit::syncLines() {
  try {
    syncJournal(fd_, path_, letGo_);
  } catch (const platform::RuntimeError&) {
    // The kernel tells a failed sync once: nothing the unit wrote since its last sync is
    // known to be on the disk, and no later sync of it can say so. The unit writes nothing
    // more, and the closing lines the sync covered are withdrawn.
    lost_ = true;
    withdrawDone();
    throw;
  }
  unsynced_ = false;
  beforeHeld_ = false;
  doneLines_.clear();
  // The closing lines written so far are on the disk: what their units wrote is let go.
  endClosingHolds();
}

void JournalUnit::withdrawDone() {
  // A closing line is the unit's commit only on the disk. One that may not be there stands
  // in the file all the same, where every reader takes it for the unit's end: turned into
  // a line that closes nothing (a new write, which a sync of its own puts on the disk), it
  // leaves the unit open, to be undone once this process lets its line go, and the task's
  // failure, which the user reads, is what the tables hold after the next start.
  // A withdrawal written but not synced may be lost to a power cut while the closing line
  // it turned is on the disk: the unit's end is unsure then, as where it could not be
  // written at all (the line stands in the file, the unit done for every reader).
  bool withdrawn = false;
  for (const off_t at : doneLines_) {
    bool written = false;
    if (turnKind(at, "DONE", kWithdrawnKind, &written)) {
      withdrawn = true;
      continue;
    }
    if (!written) closingStands_ = true;
    // A withdrawal written whose sync failed is written and synced once more at once: a
    // sync after the failed one puts it on the disk where that one could not. Never later:
    // by then others may have built on the unit taken for done.
    if (written && turnKind(at, kWithdrawnKind, kWithdrawnKind)) {
      withdrawn = true;
      continue;
    }
    unsureClosings().push_back({at, resumable_});
    unsureJournal() = path_;
  }
  // The units withdrawn are open again: what the clerk reads is that they are undone.
  if (withdrawn) lastUnitOpen() = true;
  doneLines_.clear();
}

void JournalUnit::close() {
  if (open_) dropDueAppend();
  stopGathering(this);
  unwatchAppended();
  open_ = false;
  inHand().erase(this);
  // The unit's line goes with the file: whatever it still keeps locked goes too (a unit
  // closed without its end is undone, here or by whoever comes first).
  struct EndHold {
    JournalUnit* unit;
    ~EndHold() { unit->endHold(); }
  } endHold{this};
  if (fd_ < 0) return;
  ScopeCloser closer{fd_};
  struct Forget {
    int& fd;
    ~Forget() { fd = -1; }
  } forget{fd_};
  writeLines();
  std::vector<off_t> covered = doneLines_;
  if (unsynced_) syncLines();
  // A close that fails (a share telling a late write error there) fails what the sync
  // covered, as that sync's own failure would: its closing lines are withdrawn.
  if (const int err = closer.close(path_)) {
    lost_ = true;
    doneLines_ = std::move(covered);
    withdrawDone();
    journalFailed("close", err);
  }
}

void JournalUnit::abandon() {
  if (open_) dropBegunChange();
  if (open_) dropUnjournalledFill();
  if (open_) dropDueAppend();
  stopGathering(this);
  unwatchAppended();
  dropKeptUnjournalled();
  pending_.clear();
  hashRoom_.at = 0;
  ahead_ = false;
  lostWhy_ = nullptr;
  waiting_ = {};
  addingDue_ = {};
  appends_.count = 0;
  lost_ = false;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  unsynced_ = false;
  doneLines_.clear();
  if (open_) --ownOpenUnits();
  open_ = false;
  inHand().erase(this);
  imagesDue_.clear();
  endHold();
}

PLATFORM_CHARGE_CODE JournalUnit::TableNames& JournalUnit::findNames(const db::WorkArea& area) {
  // A task takes the before-image of every record it changes, in a few tables in turn:
  // the table's name and its field names are escaped once per opened table.
  for (last_ = 0; last_ < tables_.size(); ++last_)
    if (tables_[last_].stamp == area.stamp()) {
      tables_[last_].changedIn = id_;
      return tables_[last_];
    }
  if (tables_.size() >= 32) {
    // Tables opened and closed again. Their lines go to the disk first: flushBefore knows
    // the tables by this list. The open unit's own still reach the disk before its end.
    flush();
    for (const auto& t : tables_)
      if (t.changedIn == id_ && open_) changedEarlier_.push_back(t.stamp);
    tables_.clear();
  }
  last_ = tables_.size();
  TableNames& t = tables_.emplace_back();
  t.stamp = area.stamp();
  t.changedIn = id_;
  escapeInto(t.table, tableOfArea());
  for (const auto& f : area.structure()) {
    escapeInto(t.names.emplace_back(), f.name);
    if (f.type == 'M') t.rawImage = false;
  }
  t.stretches = apartFromSums(area);
  std::size_t at = 0;
  const std::vector<db::FieldSpec> specs = area.structure();
  for (int i = 1; i <= area.fieldCount(); ++i) {
    const std::size_t len = area.fieldBytes(i).size();
    t.fields.emplace_back(at, len);
    if (const char type = specs[static_cast<std::size_t>(i - 1)].type; type == 'N' || type == 'D' || type == 'L')
      t.values.push_back({i, at, len, type});
    at += len;
  }
  t.forms = db::ValueForms(specs);
  return t;
}

void JournalUnit::refuseCarriedGarbage(const db::WorkArea& area, const TableNames& t, std::string_view all) {
  if (!db::ValuesReliedOn::active()) return;
  for (const TableNames::ValueField& f : t.values) {
    if (f.at + f.len > all.size()) break;
    // Each value in its plainest form first; only one that is not so is read as a value,
    // which tells it as the table's damage where its field cannot hold it.
    const bool plain = db::ValueForms::plainValue(f.type, all.substr(f.at, f.len));
    if (!plain && !area.valueFault(f.pos).empty()) (void)area.fieldGet(f.pos);
  }
}

namespace {

// The selected work area when a table is open in it.
const db::WorkArea* usedSelected() {
  const auto* area = selectedArea();
  return area && area->used() ? area : nullptr;
}

}  // namespace

std::string JournalUnit::selectedTable() {
  const auto* area = selectedArea();
  return area && area->used() ? namesOf(*area).table : escape(tableOfArea());
}

PLATFORM_CHARGE_CODE void JournalUnit::before(bool whole) {
  step("before");
  // (The area, its record's number and its bytes are asked once: nothing below moves it.)
  auto* area = selectedArea();
  if (area) area->keepLockForUnit();
  if (pending_.size() >= aheadStepBytes && !lost_ && fd_ >= 0) [[unlikely]]
    writeAhead();
  if (!area) return;
  TableNames& t = namesOf(*area);
  const long recno = area->recNo();
  const std::string_view image = area->fieldsBytes();
  // A table with memos has its old values read one by one below, each told where it is none.
  if (t.rawImage && (checkedRec_ != recno || checkedStamp_ != area->stamp())) {
    // (Values in their plainest forms, most records' all, are sound whoever relies on them.
    // A record looked at already, by a sum moved on it just before, is not looked at again.)
    if (!t.forms.plain(image)) [[unlikely]]
      refuseCarriedGarbage(*area, t, image);
    checkedStamp_ = area->stamp();
    checkedRec_ = recno;
  }
  begunStamp_ = area->stamp();
  begunRec_ = recno;
  // A change of the record this unit appended is journalled by its before-image from here on.
  if (appendedRec_ == begunRec_ && appendedStamp_ == begunStamp_) unwatchAppended();
  if (!whole && t.rawImage && gather_ && !images_ && writtenAfterLines(area, true)) {
    // Kept back until the lines are out: after() journals what the change made of it.
    if (waiting_.has) putWaitingOut();
    waiting_.has = true;
    waiting_.table = last_;  // t's place, as namesOf left it
    waiting_.stamp = area->stamp();
    waiting_.recno = recno;
    waiting_.deleted = area->deleted();
    // The buffer of the last record's image, its size kept: the day lines are all alike.
    if (waiting_.image.size() == image.size()) std::memcpy(waiting_.image.data(), image.data(), image.size());
    else waiting_.image.assign(image);
    return;
  }
  if (t.rawImage && whole && gather_ && !images_) {
    // The image, with room before it for the hash of the record as changed (the flag the
    // change leaves, a tab, the hash), blank until after() fills it in.
    constexpr std::size_t kRoom = 2 + kRecordHashLen;
    if (char* p = startRecordLine(kRaw, t, recno, 4 + kRoom + 2 * image.size(), true)) {
      *p++ = '\t';
      *p++ = area->deleted() ? '1' : '0';
      *p++ = '\t';
      const auto at = static_cast<std::size_t>(p - lines().data());
      std::memset(p, '-', kRoom);
      p[1] = '\t';
      p += kRoom;
      *p++ = '\t';
      endRecordLine(escapeTo(p, image));
      hashRoom_ = {at, pending_.size(), begunStamp_, recno};
    }
    return;
  }
  if (t.rawImage) {
    // The fields' bytes as they stand, put back as they were: no text to decode and no
    // number to print. A memo field's bytes only point into the memo file, so a table
    // with memos keeps the image by values.
    if (char* p = startRecordLine(kRaw, t, recno, 3 + 2 * image.size())) {
      *p++ = '\t';
      *p++ = area->deleted() ? '1' : '0';
      *p++ = '\t';
      endRecordLine(escapeTo(p, image));
    }
    return;
  }
  // A table with memos: with the old values, in the same write, the line that says each memo
  // the change puts is journalled before its text goes to the memo file (memoPut), so that
  // the undo of a change broken off before its new values tells a text it put from another's.
  std::string* out = startLine("BEFORE");
  if (!out) return;
  out->append("\t").append(valuesLine(t, *area, area->deleted(), false)).append(kLineTail).append(kLineHead);
  out->append("MEMOPUT\t").append(idText_).append("\t").append(t.table).append("\t").append(std::to_string(begunRec_));
  memoBegun_ = true;
  db::beforeMemoPutHook = memoPutInUnits;
  if (gather_) return endLine();
  // A unit of its own syncs these lines with the first write they cover (the memo's text
  // put, journalled and synced at once, or the record's write), not on their own: the
  // table's own-write hook takes them along, as it does a gathering unit's lines.
  const bool was = holdSync_;
  holdSync_ = true;
  endLine();
  holdSync_ = was;
  if (unsynced_ && fd_ >= 0) {
    beforeHeld_ = true;
    syncBeforeOwnWrites(this);
  }
}

std::string JournalUnit::valuesLine(const TableNames& t, const db::WorkArea& area, bool deleted, bool memosOnly) {
  // The table, the record, its deletion flag, each field's name and value (of the memo fields
  // only: memosOnly), and last the record's bytes (an odd field after the pairs, which an
  // earlier build's undo passes over): they tell the undo a write of the record cut short.
  std::string line = t.table;
  line.append("\t").append(std::to_string(area.recNo())).append(deleted ? "\t1" : "\t0");
  for (std::size_t i = 0; i < t.names.size(); ++i) {
    if (memosOnly && area.structure()[i].type != 'M') continue;
    line.append("\t").append(t.names[i]).append("\t");
    const Value v = area.fieldGet(static_cast<int>(i + 1));
    if (v.isText()) escapeInto(line.append("C"), v.text());
    else line.append(encode(v));
  }
  escapeInto(line.append("\t"), area.fieldsBytes());
  return line;
}

void JournalUnit::putWaitingOut() {
  waiting_.has = false;
  TableNames* t = nullptr;
  if (waiting_.table < tables_.size() && tables_[waiting_.table].stamp == waiting_.stamp) t = &tables_[waiting_.table];
  else
    for (auto& names : tables_)
      if (names.stamp == waiting_.stamp) t = &names;
  if (!t) return;
  const std::string& image = waiting_.image;
  if (char* p = startRecordLine(kRaw, *t, waiting_.recno, 3 + 2 * image.size())) {
    *p++ = '\t';
    *p++ = waiting_.deleted ? '1' : '0';
    *p++ = '\t';
    endRecordLine(escapeTo(p, image));
  }
}

PLATFORM_CHARGE_CODE void JournalUnit::after(bool deleting) {
  step("after");
  auto* area = selectedArea();
  if (!area) return;
  TableNames& t = namesOf(*area);
  if (!t.rawImage) {
    // A table with memos: the record as changed, its bytes and its memos' texts, so that the
    // undo puts the old values back only where the record still holds what the unit wrote.
    add("AFTERV", valuesLine(t, *area, deleting || area->deleted(), true));
    begunRec_ = 0;
    memoBegun_ = false;
    return;
  }
  const std::string_view now = area->fieldsBytes();
  if (waiting_.has && waiting_.stamp == area->stamp() && waiting_.recno == area->recNo() &&
      waiting_.image.size() == now.size()) {
    // The change as the fields it made: their number, old and new bytes, and the hash of
    // the record as changed (the running sums apart), which tells the undo whether the
    // record is still as the unit left it; the old and new bytes tell it also a write cut
    // short, which it then puts back whole.
    waiting_.has = false;
    const std::string& was = waiting_.image;
    // The fields the change made: the bytes compared eight at a time, the field of each one
    // that differs taken whole.
    thread_local std::vector<std::size_t> changed;
    changed.clear();
    std::size_t room = 3 + 1 + kRecordHashLen;
    for (std::size_t i = 0, k = 0, n = now.size(); i < n;) {
      bool found = false;
#if defined(__SSE2__)
      // Sixteen at a time first (a long record's change is a few fields among hundreds of
      // bytes), the first that differs by the lowest bit of the compare's mask.
      for (; i + 16 <= n; i += 16) {
        const unsigned same = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(was.data() + i)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(now.data() + i)))));
        if (same != 0xFFFFu) {
          i += static_cast<std::size_t>(std::countr_zero(~same));
          found = true;
          break;
        }
      }
#endif
      if (!found) {
        std::uint64_t a = 0, b = 0;
        while (i + 8 <= n && (std::memcpy(&a, was.data() + i, 8), std::memcpy(&b, now.data() + i, 8), a == b)) i += 8;
        // The first byte that differs in the word that does, by its lowest set bit (the words
        // are read as the bytes lie, the first the lowest).
        if (i + 8 <= n && std::endian::native == std::endian::little) i += static_cast<std::size_t>(std::countr_zero(a ^ b)) / 8;
        else
          while (i < n && was[i] == now[i]) ++i;
      }
      if (i >= n) break;
      while (t.fields[k].first + t.fields[k].second <= i) ++k;
      changed.push_back(k);
      room += 3 + 6 + 4 * t.fields[k].second;
      i = t.fields[k].first + t.fields[k].second;
      ++k;
    }
    char* p = startRecordLine(kChange, t, area->recNo(), room);
    if (!p) return;
    *p++ = '\t';
    *p++ = waiting_.deleted ? '1' : '0';
    *p++ = deleting || area->deleted() ? '1' : '0';
    *p++ = '\t';
    p = hashOnLine(p, now, &t.stretches);
    for (const std::size_t k : changed) {
      const auto [at, len] = t.fields[k];
      char digits[24];
      const std::string_view number = numberText(digits, static_cast<std::int64_t>(k + 1));
      *p++ = '\t';
      std::memcpy(p, number.data(), number.size());
      p += number.size();
      *p++ = '\t';
      p = escapeTo(p, std::string_view(was).substr(at, len));
      *p++ = '\t';
      p = escapeTo(p, now.substr(at, len));
    }
    endRecordLine(p);
    begunRec_ = 0;
    return;
  }
  // The undo asks whether the record is still as the unit left it, or as a write of it cut
  // short left it (its first bytes new, the rest old): the record's bytes as changed
  // answer both. A gathering unit (a task of thousands of records) keeps only a hash of
  // them (the running sums apart), which answers the first, unless it keeps images.
  const bool hashed = gather_ && !images_;
  if (hashRoom_.at != 0 && hashRoom_.end == pending_.size() && hashed && hashRoom_.stamp == area->stamp() &&
      hashRoom_.recno == area->recNo()) {
    // The image's line is still the last gathered: the hash goes into the room kept on it.
    char* p = pending_.data() + hashRoom_.at;
    hashRoom_.at = 0;
    *p = deleting || area->deleted() ? '1' : '0';
    hashOnLine(p + 2, now, &t.stretches);
    begunRec_ = 0;
    return;
  }
  const std::string_view image = now;
  char* p = startRecordLine(hashed ? kAfterHash : kAfterImage, t, area->recNo(), 3 + (hashed ? kRecordHashLen : 2 * image.size()));
  if (!p) return;
  *p++ = '\t';
  *p++ = deleting || area->deleted() ? '1' : '0';
  *p++ = '\t';
  endRecordLine(hashed ? hashOnLine(p, image, &t.stretches) : escapeTo(p, image));
  begunRec_ = 0;
}

void JournalUnit::putAddingOut() {
  addingDue_.has = false;
  for (auto& names : tables_)
    if (names.stamp == addingDue_.stamp) {
      if (char* p = startRecordLine(kAdding, names, addingDue_.count, 0)) endRecordLine(p);
      return;
    }
}

PLATFORM_CHARGE_CODE void JournalUnit::adding(bool now) {
  step("adding");
  if (const auto* area = usedSelected(); area && !now && gather_) {
    // Kept back with the unit's other lines, which reach the file before the record does:
    // the record's own line (appended(), store()) usually follows at once.
    if (addingDue_.has) putAddingOut();
    TableNames& t = namesOf(*area);
    if (fd_ < 0 || !open_) return;
    addingDue_ = {true, t.stamp, static_cast<long>(area->lastRec())};
    return;
  }
  if (const auto* area = usedSelected()) {
    // The table's count before the append.
    if (char* p = startRecordLine(kAdding, namesOf(*area), area->lastRec(), 0)) endRecordLine(p);
  } else {
    const std::string table = selectedTable();
    if (std::string* out = startLine("ADDING")) {
      out->append("\t").append(table).append("\t");
      appendNumber(*out, db::LASTREC());
      endLine();
    }
  }
  if (now) flush();  // the append follows at once
}

PLATFORM_CHARGE_CODE void JournalUnit::appended(bool withImage) {
  step("appended");
  keepForUnit();
  // The number of a record appended blank needs no sync of its own in a unit of its own:
  // what the disk may hold of the record until its first fill is blank, which the undo
  // takes back by the ADDING line on the disk before the append; every fill goes on a line
  // of its own with the number, synced before the fill's write (appendedFilled), and that
  // sync takes this line along. So an appended record costs the unit's journal one sync for
  // its ADDING line and one for each fill, not one more for its number.
  const bool was = holdSync_;
  holdSync_ = !withImage && !gather_;
  shell::ScopeExit held([&] { holdSync_ = was; });
  try {
    if (const auto* area = usedSelected()) {
      const std::string_view image = withImage ? area->fieldsBytes() : std::string_view();
      // A gathering unit's record known by the hash of its bytes; one that keeps images, by
      // the bytes themselves.
      const bool hashed = withImage && gather_ && !images_;
      const RecordLine kind = hashed ? kAppendHash : kAppend;
      if (char* p = startRecordLine(kind, namesOf(*area), area->recNo(), 1 + (withImage ? std::max(2 * image.size(), kRecordHashLen) : 0))) {
        // Without its bytes the line says the record is blank as yet (an empty image): every
        // fill of it goes on a line of its own before it is written (appendedFilled). An
        // earlier build's line without the field said nothing of what the record holds.
        *p++ = '\t';
        if (withImage) p = hashed ? hashOnLine(p, image, nullptr) : escapeTo(p, image);
        endRecordLine(p);
      }
      // The fills of a record known only by its number are watched for; one journalled with
      // its bytes is filled already, and kept in this process until the lines are out.
      if (!withImage) watchAppended(*area);
    } else if (const std::string table = selectedTable(); std::string* out = startLine("APPEND")) {
      out->append("\t").append(table).append("\t");
      appendNumber(*out, db::RECNO());
      if (withImage) {
        *out += '\t';
        escapeInto(*out, recordBytes());
      }
      endLine();
    }
  } catch (...) {
    // The record stands filled in this process with only its intention in the journal:
    // marked deleted, it reaches the file as nothing anybody reads, which the undo of the
    // intention passes over.
    if (withImage) {
      try {
        db::DBDELETE();
      } catch (...) {
      }
    }
    throw;
  }
}

void JournalUnit::appendRecord() {
  const auto* area = selectedArea();
  const bool imageDue = gather_ && area && area->used() && (!area->shared() || area->fileLockKept());
  // Any other append reaches the file at once, and the record's number with it: the
  // journal has the intention on the disk before the append, and the number before the
  // caller's first fill of the record is written (a unit of its own's fill line syncs it,
  // a gathering unit syncs it here).
  adding(!imageDue);
  kerno::ADD_REC();
  if (imageDue) {
    imagesDue_.emplace_back(area->stamp(), area->recNo());
    return;
  }
  appended();
  if (gather_) flush();
}

namespace {

// Takes the record area stands on from the records whose appendRecord() line waits for their
// bytes, true where it was one of them: the record appended last (the appends of a gathering
// unit, each stored before the next), or an earlier one the caller went back to.
bool takeDueImage(std::vector<std::pair<std::uint64_t, long>>& due, const db::WorkArea& area) {
  const std::pair<std::uint64_t, long> record(area.stamp(), area.recNo());
  if (due.back() == record) {
    due.pop_back();
    return true;
  }
  const auto at = std::find(due.begin(), due.end(), record);
  if (at == due.end()) return false;
  due.erase(at);
  return true;
}

}  // namespace

void JournalUnit::store() {
  keepForUnit();
  auto* area = selectedArea();
  // Every store asks: where nothing is due, the answer costs one test.
  if (!imagesDue_.empty() && area && takeDueImage(imagesDue_, *area)) {
    appended(true);
  } else if (area && area->used()) {
    // The record this unit appended, as filled: its line goes with the flush below, ahead of
    // the write (which then finds nothing new to note).
    appendedFilled(*area);
  }
  const bool later = writtenAfterLines(area, gather_);
  if (!later) flush();
  if (gather_ && later) area->flush();
  else db::DBCOMMIT();
}

void JournalUnit::appendRecords(std::string& records) {
  auto* area = selectedArea();
  if (!area || !area->used() || records.empty()) return;
  const auto len = static_cast<std::size_t>(area->recordLen());
  const long n = static_cast<long>(records.size() / len);
  if (!gather_ || area->shared() || fd_ < 0 || !open_) {
    for (long i = 0; i < n; ++i) {
      const std::string_view record = std::string_view(records).substr(static_cast<std::size_t>(i) * len, len);
      appendRecord();
      for (int k = 1; k <= area->fieldCount(); ++k)
        area->fieldPutBytes(k, record.substr(area->fieldOffset(k), area->fieldBytes(k).size()));
      if (record[0] == '*') db::DBDELETE();
      store();
      db::DBUNLOCK();
    }
    records.clear();
    return;
  }
  step("appends");
  if (appends_.count > 0 && appends_.stamp != area->stamp()) putAppendsOut();
  namesOf(*area);
  if (appends_.count == 0) {
    appends_.stamp = area->stamp();
    appends_.first = area->lastRec() + 1;
    appends_.hash = {};
  }
  appends_.hash.add(records);
  appends_.count += n;
  area->appendPastCount(records);
}

void JournalUnit::putAppendsOut() {
  const long n = appends_.count;
  appends_.count = 0;
  TableNames* t = nullptr;
  for (auto& names : tables_)
    if (names.stamp == appends_.stamp) t = &names;
  if (!t || n == 0) return;
  // Where they went, how many they are and a hash of their bytes (flag and fields, one
  // after the other): the undo takes back only records that are these, never another
  // workstation's appended after a break where the unit's never went.
  char digits[24];
  const std::string_view counted = numberText(digits, n);
  char* p = startRecordLine(kAppends, *t, appends_.first, 2 + counted.size() + kRecordHashLen);
  if (!p) return;
  *p++ = '\t';
  std::memcpy(p, counted.data(), counted.size());
  p += counted.size();
  *p++ = '\t';
  endRecordLine(appendsHashTo(p, appends_.hash));
}

void JournalUnit::changeRecord(const std::function<void()>& write) {
  kerno::REC_LOCK();
  changeLocked(write);
  db::DBUNLOCK();
}

void saveInUnit(const std::string& task, const std::function<void()>& write, const std::string& event) {
  JournalUnit unit;
  unit.begin(task);
  unit.changeLocked(write);
  if (!event.empty()) unit.event("A", event);
  unit.done();
}

void JournalUnit::changeLocked(const std::function<void()>& write) {
  before();
  // Old values held back go to the disk with the first write they cover (beforeHeld_).
  if (!beforeHeld_ && !writtenAfterLines(selectedArea(), gather_)) flush();
  write();
  // The record as changed, before the commit writes it (a deletion is written at once, and
  // its image after it only tells the undo what it already assumes).
  after();
  store();
}

PLATFORM_CHARGE_CODE void JournalUnit::sum(const std::string& field, double delta) {
  step("sum");
  keepForUnit();
  if (const auto* area = usedSelected()) {
    // A running sum moved without a before-image (a person's totals by a payment) writes
    // back the rest of the record as read, as every change does: looked at once.
    if (checkedStamp_ != area->stamp() || checkedRec_ != area->recNo()) {
      TableNames& t = namesOf(*area);
      if (const std::string_view all = area->fieldsBytes(); !t.forms.plain(all)) refuseCarriedGarbage(*area, t, all);
      checkedStamp_ = area->stamp();
      checkedRec_ = area->recNo();
    }
    // The change and the value it was made to.
    char by[40], was[40];
    const SumField& f = sumField(field, *area);
    const std::string_view change = exactNumberText(by, delta);
    // A number field's value straight from its bytes, as reading the field gives it, without
    // a value made and dropped for each of a posting's payments.
    const double held = f.number ? db::numberFieldValue(area->fieldBytes(f.pos))
                                 : (f.pos >= 0 ? area->fieldGet(f.pos) : db::fieldGetByName(field)).numOr(0);
    const std::string_view value = exactNumberText(was, held);
    const std::string& name = f.name;
    char* p = startRecordLine(kSum, namesOf(*area), area->recNo(), 3 + name.size() + change.size() + value.size());
    if (!p) return;
    for (const std::string_view part : {std::string_view(name), change, value}) {
      *p++ = '\t';
      std::memcpy(p, part.data(), part.size());
      p += part.size();
    }
    return endRecordLine(p);
  }
  add("SUM", selectedTable() + "\t" + std::to_string(db::RECNO()) + "\t" + escape(platform::UPPER(field)) + "\t" +
                 exactNumber(delta) + "\t" + exactNumber(db::fieldGetByName(field).numOr(0)));
}

const JournalUnit::SumField& JournalUnit::sumField(const std::string& field, const db::WorkArea& area) {
  // A task changes the same few running sums again and again (a person's totals): each
  // one's name on the line, and where it stands in the table as opened, are found once.
  // They come in the same order again and again (an invoice's paid amount, then the
  // person's two totals): the look begins after the one found last.
  SumField* f = nullptr;
  const std::size_t n = sumNames_.size();
  for (std::size_t k = 1; k <= n && !f; ++k)
    if (SumField& known = sumNames_[(lastSum_ + k) % n]; known.given == field) {
      f = &known;
      lastSum_ = (lastSum_ + k) % n;
    }
  if (!f) {
    if (sumNames_.size() >= 8) sumNames_.clear();
    lastSum_ = sumNames_.size();
    f = &sumNames_.emplace_back();
    f->given = field;
    escapeInto(f->name, platform::UPPER(field));
  }
  if (f->stamp != area.stamp() || f->stamp == 0) {
    // A field of another area ("ALIAS->FIELD") is read by its name each time.
    f->pos = field.find("->") == std::string::npos ? area.fieldPos(field) : -1;
    f->number = f->pos > 0 && area.structure()[static_cast<std::size_t>(f->pos - 1)].type == 'N';
    f->stamp = area.stamp();
  }
  return *f;
}

double JournalUnit::takeNumber(bool sync, bool keptBack) {
  return SOR_ADO(2, sync, [this, keptBack](double next) {
           add("NUM", exactNumber(next));
           // In the file before the counter moves. A counter its table keeps back goes to
           // the file only after the gathered lines (flushBefore knows its table from here).
           if (!keptBack) writeLines();
           else if (const auto* area = usedSelected()) namesOf(*area);
           step("number");
         })
      .value_or(0);
}

void JournalUnit::note(const std::string& kind, const std::vector<std::string>& fields) {
  note(kind, [&fields](NoteFields& out) {
    for (const auto& f : fields) out.text(f);
  });
}

void JournalUnit::note(const std::string& kind, const std::function<void(NoteFields&)>& fill) {
  if (fd_ < 0 || !open_) return;
  if (waiting_.has) putWaitingOut();
  if (addingDue_.has) putAddingOut();
  // Written straight among the lines (a person's list line of the run, some hundred bytes).
  LineBuffer& out = lines();
  if (!gather_) out.clear();
  const std::size_t at = out.size();
  out.append(kLineHead);
  out.append(kind);
  out.append("\t");
  out.append(idText_);
  out.append("\t");
  NoteFields fields(out);
  try {
    fill(fields);
  } catch (...) {
    // Nothing of a line begun and not ended stays among the lines.
    out.drop(out.size() - at);
    throw;
  }
  if (fields.empty()) out.drop(1);  // nothing to note: the line ends at its head
  out.append(kLineTail);
  if (!gather_) writeDirect();
}

void JournalUnit::beginStep(long tag) {
  if (fd_ < 0 || !open_ || !gather_) return;
  if (waiting_.has) putWaitingOut();
  if (addingDue_.has) putAddingOut();
  // "STEP", the unit and the tag, straight among the gathered lines.
  char* p = pending_.room(kLineHead.size() + 5 + idText_.size() + 1 + 21 + kLineTail.size());
  std::memcpy(p, kLineHead.data(), kLineHead.size());
  p += kLineHead.size();
  std::memcpy(p, "STEP\t", 5);
  p += 5;
  std::memcpy(p, idText_.data(), idText_.size());
  p += idText_.size();
  *p++ = '\t';
  p = decimalTo(p, tag);
  std::memcpy(p, kLineTail.data(), kLineTail.size());
  pending_.endAt(p + kLineTail.size());
}

void NoteFields::listed(std::string_view s) { list_->emplace_back(s); }

PLATFORM_CHARGE_CODE void NoteFields::number(double v) {
  if (lines_) return lines_->endAt(exactNumberTo(startField(kExactNumberRoom), v));
  char buf[40];
  plain(exactNumberText(buf, v));
}

PLATFORM_CHARGE_CODE void NoteFields::date(platform::Date d) {
  if (lines_) {
    char* p = startField(8);
    platform::sortableDigits(d, p);
    return lines_->endAt(p + 8);
  }
  plain(platform::DTOS(d));
}

PLATFORM_CHARGE_CODE void NoteFields::whole(std::int64_t v) {
  if (lines_) return lines_->endAt(decimalTo(startField(21), v));
  char digits[24];
  plain(numberText(digits, v));
}

namespace {
// A name as a line of the unit gives it: in the data folder, or in the root folder root.
std::string lineName(const std::string& path, std::string_view root) {
  return root.empty() ? journalName(path) : journalNameIn(root, path);
}
}  // namespace

void JournalUnit::named(const std::string& from, const std::string& to, std::string_view root) {
  // The file is known by its identity, which the rename keeps: the undo takes back only
  // this very file, never an earlier one the name held, nor one put there since.
  // A work file that cannot be looked at is named by nothing: its rename fails as well.
  struct stat st;
  if (platform::sys::io::lookAt(from, st) != 0) return;
  std::string* out = startLine("NAMED");
  if (!out) return;
  escapeInto(*out += '\t', lineName(from, root));
  escapeInto(*out += '\t', lineName(to, root));
  escapeInto(*out += '\t', fileIdentity(st));
  endLine();
  flush();  // a gathering unit's too: the rename follows at once
  noteFolder(from);
  noteFolder(to);
}

void JournalUnit::noteFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
  if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) folders_.push_back(std::move(folder));
}

void JournalUnit::working(const std::string& path, std::string_view root) {
  std::string* out = startLine("WORK");
  if (!out) return;
  escapeInto(*out += '\t', lineName(path, root));
  endLine();
  flush();  // a gathering unit's too: the file is made next
  noteFolder(path);
}

std::string JournalUnit::keptAside(const std::string& kept, const std::string& target, std::string_view root) {
  struct stat st;
  if (platform::sys::io::lookAt(target, st) != 0) return {};
  std::string* out = startLine("WORK");
  if (!out) return {};
  const std::string identity = fileIdentity(st);
  escapeInto(*out += '\t', lineName(kept, root));
  escapeInto(*out += '\t', lineName(target, root));
  escapeInto(*out += '\t', identity);
  endLine();
  flush();  // the second name is made next
  noteFolder(kept);
  return identity;
}

void JournalUnit::event(const std::string& kind, const std::string& text, bool openLog, bool kept) {
  auto& watch = shell::eventAppendWatch();
  const shell::EventAppendWatch previous = watch;
  if (kept && gather_) {
    // Nothing of the record reaches the file before the unit's lines do: its intention and
    // its line with its bytes wait with them, as a held table's appends of the unit do.
    watch.adding = [this] { adding(false); };
    watch.appended = nullptr;
    watch.filled = [this] { appended(true); };
  } else {
    watch.adding = [this] { adding(); };
    // The event log writes its record itself: the record's number goes out with its bytes,
    // ahead of that write (appendedFilled, and the flush before the table's write); the
    // intention before the append covers the blank record until then.
    watch.appended = [this] { appended(); };
    watch.filled = nullptr;
  }
  shell::ScopeExit back([&] { watch = previous; });
  if (openLog) shell::ESEMIR(text, kind);
  else shell::EESEMIR(kind, text);
}

void JournalUnit::syncChanged() {
  auto& ws = db::Workspace::current();
  std::vector<db::WorkArea*> areas;
  for (int n : ws.usedAreas()) {
    db::WorkArea& a = ws.areaAt(n);
    bool changed = std::find(changedEarlier_.begin(), changedEarlier_.end(), a.stamp()) != changedEarlier_.end();
    for (const auto& t : tables_) changed = changed || (t.changedIn == id_ && t.stamp == a.stamp());
    if (changed) areas.push_back(&a);
  }
  // The syncs wait for the disk together; a file nothing was written to since its last sync
  // costs no call.
  db::commitTogether(areas);
  for (const std::string& folder : folders_)
    if (const int err = platform::sys::io::syncFolder(folder))
      db::failSync(std::string("cannot sync the folder: ") + std::strerror(err), folder, db::osCodeOf(err));
}

void JournalUnit::done(const std::string& extra) {
  if (fd_ < 0 || !open_) return;
  step("done");
  closingStands_ = false;
  // What the unit changed is on the disk before its closing line is in the file.
  syncChanged();
  // The closing line where it landed, once at least its kind reached the file. The lines
  // still due go ahead of it first (an image whose change never came, under a kept file
  // lock), so that where it begins among the gathered lines is known.
  if (waiting_.has) putWaitingOut();
  if (addingDue_.has) putAddingOut();
  const std::size_t from = gather_ ? pending_.size() : 0;
  landed_ = {};
  const auto noteDone = [&] {
    const std::size_t kindAt = from + kLineHead.size();
    if (landed_.at >= 0 && landed_.bytes >= kindAt + 4) doneLines_.push_back(landed_.at + static_cast<off_t>(kindAt));
  };
  try {
    // A unit of its own writes and syncs the line here; a gathering one writes it here, out
    // before the unit's line is let go (an unlocked unit without its end is a dead one),
    // and its next sync covers it.
    add("DONE", extra);
    writeLines();
  } catch (const platform::RuntimeError&) {
    // Not on the disk, or only in part: the unit stays open, its failure raised.
    noteDone();
    withdrawDone();
    throw;
  }
  // A closing line whose extra is due work (dueFields): where its mark landed.
  if (!gather_ && landed_.at >= 0 && extra.rfind(std::string(kDueMark) + "\t", 0) == 0)
    dueAt_ = landed_.at + static_cast<off_t>(kLineHead.size() + std::string_view("DONE\t").size() + idText_.size() + 1);
  if (gather_) {
    noteDone();
  } else if (const int err = platform::sys::io::closeChecked(std::exchange(fd_, -1), path_)) {
    // The close after the closing line's sync fails that line as a failed sync would: the
    // unit stays open (its line let go with the descriptor), for the undo.
    lost_ = true;
    noteDone();
    withdrawDone();
    endHold();
    journalFailed("close", err);
  }
  open_ = false;
  unwatchAppended();
  inHand().erase(this);
  --ownOpenUnits();
  lastUnitOpen() = false;
  unitDoneInTaskRun() = kerno::TaskRuns::current();
  if (!gather_) return endHold();
  lockByte(fd_, F_UNLCK, id_, false);
  // Its closing line reaches the disk with the unit's next sync (its flush or close, or the
  // next unit's begin): until then a power cut may take the line and leave the unit to the
  // undo, so what it wrote stays locked, as an open unit's does, and goes with that sync.
  if (holdsLocks_) {
    holdsLocks_ = false;
    ++closingHolds_;
  }
}

}  // namespace dorvanw::journal
