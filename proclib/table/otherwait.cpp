#include "proclib/table/otherwait.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <QtCore/QCoreApplication>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/waithundredths.h"
#include "platform/core/value.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/holders.h"
#include "platform/db/ofdlock.h"
#include "platform/db/workspace.h"
#include "platform/gui/desktop.h"
#include "platform/gui/events.h"
#include "platform/gui/threads.h"
#include "platform/gui/window.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/myconfirmbox.h"
#include "proclib/table/progend.h"

namespace kerno {

namespace {

std::mutex& noteMutex() {
  static std::mutex m;
  return m;
}
GiveUpNote& noteSlot() {
  static GiveUpNote n;
  return n;
}

std::string giveUpNote() {
  GiveUpNote note;
  {
    std::lock_guard lock(noteMutex());
    note = noteSlot();
  }
  return note ? note() : std::string();
}

// Hundredths of a second on the clock the waits run on (the tests' virtual one while it is on).
long long nowHundredths() {
  if (platform::virtualTime()) return platform::virtualNow();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 10;
}

std::vector<std::function<void()>>& giveUpProcedures() {
  static std::vector<std::function<void()>> v;
  return v;
}
GiveUpEnd& giveUpEndSlot() {
  static GiveUpEnd e;
  return e;
}
std::atomic<bool> g_givingUp{false};
std::atomic<int> g_giveUpCode{1};

[[noreturn]] void leaveProcess(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace

void addGiveUpProcedure(std::function<void()> proc) {
  std::lock_guard lock(noteMutex());
  giveUpProcedures().push_back(std::move(proc));
}

GiveUpEnd setGiveUpEnd(GiveUpEnd end) {
  std::lock_guard lock(noteMutex());
  std::swap(giveUpEndSlot(), end);
  return end;
}

void giveUpProgram(const std::string& reason, int code) {
  GiveUpEnd standIn;
  std::vector<std::function<void()>> procs;
  {
    std::lock_guard lock(noteMutex());
    standIn = giveUpEndSlot();
    procs = giveUpProcedures();
  }
  if (standIn) {
    standIn(reason, code);
    throw ProgramEnd(reason, code);  // a stand-in that came back: the end all the same
  }
  // A second give-up (a wait inside the procedures) ends at once.
  if (g_givingUp.exchange(true)) leaveProcess(g_giveUpCode);
  g_giveUpCode = code;
  for (auto it = procs.rbegin(); it != procs.rend(); ++it) {
    try {
      (*it)();
    } catch (...) {
    }
  }
  std::fprintf(stderr, "%s\n", reason.c_str());
  leaveProcess(code);
}

GiveUpNote setGiveUpNote(GiveUpNote note) {
  std::lock_guard lock(noteMutex());
  std::swap(noteSlot(), note);
  return note;
}

namespace {

namespace db = platform::db;
namespace gui = platform::gui;

// A file's name without its extension, in capitals: a table as the clerk knows it.
std::string upperStem(const std::string& file) {
  std::string name = platform::path::fileName(file);
  if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return platform::UPPER(name);
}

// What this workstation keeps locked while a wait's box stands, as the box says it: a
// record change holds its record's lock until its commit is through, and the commit may be
// the very thing that waits (for the index's lock). Another workstation that wants such a
// record meanwhile waits too, behind this box.
std::string keptLocked() {
  std::vector<std::string> parts;
  auto& ws = db::Workspace::current();
  for (int n : ws.usedAreas()) {
    const db::WorkArea* a = ws.area(n);
    if (!a || !a->shared()) continue;
    if (a->fileLocked()) {
      parts.push_back("a(z) " + detail::tableName(*a) + " táblát");
      continue;
    }
    const std::vector<long> records = a->lockList();
    if (records.empty()) continue;
    std::string list;
    constexpr std::size_t kNamed = 5;
    if (records.size() > kNamed) {
      list = std::to_string(records.size()) + " rekordját";
    } else {
      for (std::size_t i = 0; i < records.size(); ++i)
        list += (i ? ", " : "") + std::to_string(records[i]) + ".";
      list += " rekordját";
    }
    parts.push_back("a(z) " + detail::tableName(*a) + " tábla " + list);
  }
  if (parts.empty()) return {};
  std::string held;
  for (std::size_t i = 0; i < parts.size(); ++i)
    held += (i == 0 ? "" : i + 1 == parts.size() ? " és " : ", ") + parts[i];
  return " Amíg vár, ez a munkaállomás zárolva tartja " + held +
         ": más munkaállomás addig nem módosíthatja, és aki próbálja, szintén várni fog.";
}

}  // namespace

namespace detail {

// The windows of the program while a wait that has shown its box goes on: the wait takes no
// input (what is typed or clicked meanwhile is dropped when the next box opens), so no window
// may look as if it took any, the main window's menu included. They are disabled as a modal
// box disables them, and given back, with the focus where it was, when the wait ends.
struct OtherWorkstationWait::WindowsPaused {
  std::vector<std::weak_ptr<gui::Window>> disabled;
  std::weak_ptr<gui::Window> focus;
  // focusBefore: where the focus was before the first box took it.
  explicit WindowsPaused(std::weak_ptr<gui::Window> focusBefore) : focus(std::move(focusBefore)) {
    for (const auto& w : gui::AppDesktop()->childList()) {
      if (!w || w->Status() != 1 || !w->widget() || !w->isEnabled()) continue;
      w->disable();
      disabled.push_back(w);
    }
  }
  ~WindowsPaused() {
    for (const auto& weak : disabled)
      if (auto w = weak.lock(); w && w->Status() == 1) w->enable();
    if (auto f = focus.lock(); f && f->Status() == 1) gui::SetAppFocus(f);
  }
  WindowsPaused(const WindowsPaused&) = delete;
  WindowsPaused& operator=(const WindowsPaused&) = delete;
};

std::string tableName(const db::WorkArea& area) {
  const std::string name = upperStem(area.path());
  return name.empty() ? area.alias() : name;
}

std::string soleHolder(const std::string& tablePath) {
  const std::vector<db::Holder> holders = db::holdersOf(tablePath, db::Holding::Open);
  return holders.size() == 1 ? db::describeHolders(holders) : std::string();
}

OtherWorkstationWait::OtherWorkstationWait(std::string what, std::function<bool()> probe)
    : what_(std::move(what)), probe_(std::move(probe)) {}

OtherWorkstationWait::OtherWorkstationWait(OtherWorkstationWait&& other) noexcept
    : what_(std::move(other.what_)), probe_(std::move(other.probe_)), subjectNow_(std::move(other.subjectNow_)), waited_(other.waited_),
      nextBox_(other.nextBox_), told_(std::exchange(other.told_, false)), paused_(std::move(other.paused_)) {}

OtherWorkstationWait::~OtherWorkstationWait() {
  // The wait is over (had, or given up): the line no longer says the file is busy.
  if (told_) vexa2::SETSTATUSMESSAGE(std::string());
}

void OtherWorkstationWait::tell(const std::string& status, const platform::Value& shownFor) {
  told_ = true;
  vexa2::SETSTATUSMESSAGE(status, std::nullopt, shownFor);
}

AreaAttempt::AreaAttempt(std::function<bool()> attempt, std::function<bool()> hopeless)
    : attempt_(std::move(attempt)), hopeless_(std::move(hopeless)), area_(db::SELECT()) {}

bool AreaAttempt::operator()() { return had_ || (had_ = attempt_()); }

std::function<bool()> AreaAttempt::probe() {
  return [this] {
    const int before = db::DBSELECTAREA(area_);
    const bool got = (*this)();
    db::DBSELECTAREA(before);
    return got || (hopeless_ && hopeless_());
  };
}

// The session ends (a log-out, a shutdown): nobody answers the box any more, and the other
// workstation may hold on for as long as it likes, while the desktop waits for this program
// and then kills it, wherever it stands. The wait gives up as its "Kilépés" does, so that
// the program ends in order and the work in hand is left for the next start to undo. A wait
// of a helper thread is left to the GUI thread's end.
void OtherWorkstationWait::endsWithTheSession() const {
  if (!sessionEnding()) return;
  if (QCoreApplication::instance() && !gui::isGuiThread()) return;
  giveUpProgram(what_ + ": a munkamenet véget ért, a program nem várt tovább.");
}

void OtherWorkstationWait::waited(int hundredths) {
  // The program is ending after a give-up: this wait (the event log's, say) is not awaited.
  if (g_givingUp) leaveProcess(g_giveUpCode);
  endsWithTheSession();
  waited_ += hundredths;
  if (waited_ < (nextBox_ == 0 ? kFirstWaitBox : nextBox_)) return;
  std::string subject = subjectNow_ ? subjectNow_() : std::string();
  if (subject.empty()) subject = what_;
  const std::string kept = keptLocked(), note = giveUpNote();
  const auto textAfter = [&](long seconds) {
    return subject + ", a program vár, amíg felszabadul (eddig " + std::to_string(seconds) + " másodperce)." + kept +
           "\r\rHa a másik munkaállomáson befejezik vele a munkát, a program magától folytatja. Ha nem akar tovább "
           "várni, a Kilépés a programot befejezi" + note + ".";
  };
  const platform::Value buttons = platform::Value::array({platform::Value("&Tovább várok"), platform::Value("&Kilépés")});
  const long long shown = nowHundredths();
  // The wait goes on while the box is on the screen, and so does the box's count.
  const auto waitedNow = [&] { return waited_ + static_cast<long>(std::max(0LL, nowHundredths() - shown)); };
  long seconds = waited_ / 100;
  std::string text = textAfter(seconds);
  const std::string first = text;
  const auto textNow = [&]() -> const std::string& {
    if (const long now = waitedNow() / 100; now != seconds) text = textAfter(seconds = now);
    return text;
  };
  const bool windows = boxWindowsAvailable();
  const std::weak_ptr<gui::Window> focus = windows ? gui::SetAppFocus() : nullptr;
  int answer;
  {
    const FreshAnswerBoxes fresh;
    const BoxesEndWhen over(probe_, textNow);
    answer = VALASZ(first, buttons, std::string("Várakozás egy másik munkaállomásra"), platform::Value(1));
  }
  waited_ = waitedNow();
  nextBox_ = waited_ + kNextWaitBox;
  if (answer == 2) giveUpProgram(what_ + ": a várakozást a felhasználó feladta.");
  // The session ended while the box stood: it answered as its Esc.
  endsWithTheSession();
  // While the box stood, its modal state kept the windows from input; the wait goes on
  // without it now.
  if (!paused_ && windows) paused_ = std::make_unique<WindowsPaused>(focus);
}

}  // namespace detail

namespace {

// The table one of whose indexes is the file: an open one, or the one the selected area is
// opening it for (an index being opened is not the area's yet). Empty when none is (an index
// looked at alone, the catalogue's own before its table is open).
struct IndexTable {
  std::string name, path;
};
IndexTable tableOfIndex(const std::string& file) {
  const std::string name = platform::UPPER(platform::path::fileName(file));
  const std::string dir = platform::path::dirPart(file);
  auto& ws = db::Workspace::current();
  for (int n : ws.usedAreas()) {
    const db::WorkArea* a = ws.area(n);
    if (!a || platform::path::dirPart(a->path()) != dir) continue;
    for (int i = 1; i <= a->orderCount(); ++i)
      if (platform::UPPER(a->orderBagName(i)) == name) return {detail::tableName(*a), a->path()};
  }
  if (const db::WorkArea* a = ws.area(ws.selected()); a && a->used() && platform::path::dirPart(a->path()) == dir)
    return {detail::tableName(*a), a->path()};
  // An index looked at before its table is open (the catalogue's own, checked whole at the
  // start): the table of its own name beside it is the one it serves.
  const std::string leaf = platform::path::fileName(file);
  const std::string table = dir + leaf.substr(0, leaf.rfind('.')) + ".dbf";
  if (platform::sys::FILE(table)) return {upperStem(table), table};
  return {};
}

// What an engine wait waits for, as the box's sentence begins; who: the other workstation
// as the box names it.
std::string engineWaitSubject(db::LockKind kind, const std::string& file, const IndexTable& index,
                              const std::string& who = detail::kSomeOther) {
  const std::string name = platform::path::fileName(file);
  switch (kind) {
    case db::LockKind::Append:
      return "A(z) " + upperStem(file) + " táblához " + who + " éppen rekordot fűz";
    case db::LockKind::IndexOpen:
      if (index.name.empty()) return "A(z) " + name + " indexállományt " + who + " éppen használja";
      return "A(z) " + index.name + " tábla indexét (" + name + ") " + who + " éppen használja";
    case db::LockKind::Memo:
      return "A(z) " + upperStem(file) + " tábla megjegyzés-állományát (" + name + ") " + who + " éppen használja";
    case db::LockKind::Gate:
      return "A(z) " + name + " fájlt " + who + " éppen nyitja meg";
    case db::LockKind::Journal:
      return "A számlázási napló állományát (" + name + ") " + who + " éppen írja";
    case db::LockKind::Lease:
      return "A(z) " + name + " fájlt " + who + " éppen használja";
  }
  return "A(z) " + name + " fájlt " + who + " használja";
}

// The table whose holders may be the holder of what an engine wait waits for: the table
// appended to, the one of the index or the memo, the file being opened. None for the journal.
std::string tableWaitedFor(db::LockKind kind, const std::string& file, const IndexTable& index) {
  switch (kind) {
    case db::LockKind::Append:
    case db::LockKind::Gate:
    case db::LockKind::Lease:
      return file;
    case db::LockKind::IndexOpen:
      return index.path;
    case db::LockKind::Memo: {
      const std::string name = platform::path::fileName(file);
      const auto dot = name.rfind('.');
      return platform::path::dirPart(file) + (dot == std::string::npos ? name : name.substr(0, dot)) + ".dbf";
    }
    case db::LockKind::Journal:
      return {};
  }
  return {};
}

// Status texts are not repeated at every round of a hundredth: at the first and then once
// a second.
constexpr long kStatusEvery = 100;

}  // namespace

void installEngineLockWait() {
  db::setLockWaitHook([](db::LockKind kind, const std::string& file) -> db::LockWaitRounds {
    struct State {
      detail::OtherWorkstationWait wait;
      std::string status;
      long rounds = 0;
      State(detail::OtherWorkstationWait w, std::string s) : wait(std::move(w)), status(std::move(s)) {}
      State(const State&) = delete;
      State& operator=(const State&) = delete;
    };
    const IndexTable index = kind == db::LockKind::IndexOpen ? tableOfIndex(file) : IndexTable{};
    auto state = std::make_shared<State>(
        detail::OtherWorkstationWait(engineWaitSubject(kind, file, index), db::lockWaitProbe()),
        platform::path::fileName(file) + ": a fájl foglalt, kérem várjon!");
    // The box names the other workstation where the register knows it.
    state->wait.setSubject([kind, file, index, table = tableWaitedFor(kind, file, index)] {
      const std::string who = table.empty() ? std::string() : detail::soleHolder(table);
      return who.empty() ? std::string() : engineWaitSubject(kind, file, index, who);
    });
    return [state](int hundredths) {
      if (state->rounds++ % kStatusEvery == 0) state->wait.tell(state->status);
      vexa2::waitHundredths(hundredths);
      state->wait.waited(hundredths);
    };
  });
}

bool waitBounded(const std::string& what, const std::function<bool()>& attempt, int limit,
                 const std::string& holderOf) {
  if (attempt()) return true;
  detail::OtherWorkstationWait wait(what, attempt);
  if (!holderOf.empty())
    wait.setSubject([what, holderOf] {
      const std::vector<db::Holder> holders = db::holdersOf(platform::path::resolve(holderOf));
      return holders.empty() ? std::string() : what + " (" + db::describeHolders(holders) + ")";
    });
  constexpr int kRound = 2;
  for (int waited = 0; waited < limit; waited += kRound) {
    wait.tell(what + ", kérem várjon!");
    vexa2::waitHundredths(kRound);
    wait.waited(kRound);
    if (attempt()) return true;
  }
  return false;
}

}  // namespace kerno
