#include "app/journal/closingwork.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "app/journal/journalfile.h"
#include "app/journal/lineparts.h"
#include "app/shell/eventlog.h"
#include "platform/core/error.h"
#include "platform/db/dberror.h"
#include "platform/sys/checkedio.h"
#include "platform/time/dates.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/nyit.h"

namespace dorvanw::journal {

namespace db = platform::db;

namespace {

constexpr const char* kEventWork = "EVENT";
constexpr const char* kRemovalWork = "REMOVE";

// Removes the file a line names where it is still the very file of identity, its folder
// synced; a file gone, or another under the name, is no fault.
void removeNamed(const std::string& name, const std::string& identity) {
  NamedRoots roots;
  const auto at = roots.path(name);
  if (!at) return;
  struct stat st;
  if (platform::sys::io::lookAt(*at, st) != 0 || !S_ISREG(st.st_mode) || fileIdentity(st) != identity) return;
  if (const int err = platform::sys::io::removeFile(*at))
    db::fail(db::dbgen::Write, std::string("unlink failed: ") + std::strerror(err), *at, db::osCodeOf(err));
  const std::size_t slash = at->find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string("./") : at->substr(0, slash + 1);
  if (const int err = platform::sys::io::syncFolder(folder))
    db::failSync(std::string("sync failed: ") + std::strerror(err), folder, db::osCodeOf(err));
}

}  // namespace

std::string dueFields(const std::vector<std::string>& work) {
  std::string out(kDueMark);
  for (const std::string& f : work) out.append("\t").append(escape(f));
  return out;
}

std::size_t dueMarkIn(std::string_view line) {
  // A tab in a field is escaped: the mark is a field of its own. The work after it holds no
  // field of the mark's letters, what stands before it may (a workstation's name): the last.
  const std::string mark = "\t" + std::string(kDueMark) + "\t";
  const std::size_t at = line.rfind(mark);
  return at == std::string_view::npos ? at : at + 1;
}

std::vector<std::string> dueEvent(const std::string& kind, const std::string& text) {
  return {kEventWork, std::to_string(shell::eventsLogged()), platform::DTOS(platform::DATE()), platform::TIME(), kind,
          text};
}

std::vector<std::string> dueRemoval(const std::string& name, const std::string& identity) {
  return {kRemovalWork, name, identity};
}

namespace {

bool isDueEvent(const std::vector<std::string>& work) {
  return !work.empty() && work[0] == kEventWork && work.size() > 5;
}
bool isDueRemoval(const std::vector<std::string>& work) {
  return !work.empty() && work[0] == kRemovalWork && work.size() > 2;
}
// Never a closing line's: told with its task's end alone.
constexpr const char* kLeftoverWork = "LEFTOVER";
bool isLeftover(const std::vector<std::string>& work) {
  return !work.empty() && work[0] == kLeftoverWork && work.size() > 2;
}

// An owed work's failure as the describer has it: the file the error names (as the clerk
// sees it), else fallback, and the cause.
kerno::FileFailure owedFailure(const platform::ErrorObject& e, const std::string& fallback) {
  kerno::FileFailure f =
      kerno::fileFailureOf(e).value_or(kerno::fileFailure({}, e.fileName, e.osCode, {}, {}, kerno::FileFailure::Write));
  if (f.file.empty()) f.file = fallback;
  f.again = "indítsa újra a programot";
  return f;
}

}  // namespace

void OwedWork::failed(off_t at, const std::vector<std::string>& work, const platform::ErrorObject& e) {
  auto* list = isDueEvent(work) ? &events : isDueRemoval(work) ? &removals : isLeftover(work) ? &leftovers : nullptr;
  if (!list) return;
  if (std::none_of(list->begin(), list->end(), [&](const Failed& f) { return f.at == at && f.work == work; }))
    list->push_back({at, work, e});
}

namespace {

// One kind of owed work as the describer tells it: one failure with its file and cause; of
// several, the step names each by its item (how the clerk knows it, and its detail: the
// file and cause it is not named by; those that read alike once, with their number), the
// first kShown and how many more, the detail once where every one has the same.
using OwedItem = std::function<std::pair<std::string, std::string>(const OwedWork::Failed&, const kerno::FileFailure& told,
                                                                   std::size_t alike)>;
std::string owedKindText(const std::vector<OwedWork::Failed>& list, const std::string& fallback, const std::string& step,
                         const std::string& steps, const std::string& work, const OwedItem& item) {
  constexpr std::size_t kShown = 5;
  kerno::FileFailure f = owedFailure(list.front().error, fallback);
  f.work = work;
  if (list.size() == 1) {
    f.step = step;
    return kerno::failureForUser(f);
  }
  f.step = steps;
  struct Alike {
    const OwedWork::Failed* first;
    kerno::FileFailure told;
    std::pair<std::string, std::string> words;
    std::size_t count = 1;
  };
  std::vector<Alike> alike;
  for (const OwedWork::Failed& one : list) {
    kerno::FileFailure told = owedFailure(one.error, fallback);
    // What to do is the cause's own only where every one has the same.
    if (told.osCode != f.osCode) f.osCode = 0;
    auto words = item(one, told, 1);
    if (const auto at = std::find_if(alike.begin(), alike.end(), [&](const Alike& a) { return a.words == words; });
        at != alike.end())
      ++at->count;
    else
      alike.push_back({&one, std::move(told), std::move(words)});
  }
  const bool oneDetail =
      std::all_of(alike.begin(), alike.end(), [&](const Alike& a) { return a.words.second == alike[0].words.second; });
  std::string named;
  std::size_t shown = 0;
  for (std::size_t i = 0; i < alike.size() && i < kShown; ++i) {
    const auto [label, detail] = item(*alike[i].first, alike[i].told, alike[i].count);
    named += (i ? ", " : "") + label + (oneDetail ? std::string() : " (" + detail + ")");
    shown += alike[i].count;
  }
  if (shown < list.size()) named += " és még " + std::to_string(list.size() - shown);
  if (oneDetail) named += ": " + alike[0].words.second;
  f.cause = named;
  f.file.clear();
  return kerno::failureForUser(f);
}

}  // namespace

std::string owedWorkText(const OwedWork& owed) {
  std::string text;
  if (!owed.events.empty())
    text = owedKindText(
        owed.events, kerno::tableDirectory("esemeny") + "esemeny.dbf", "A visszavonás sora nem került be az eseménynaplóba",
        "A visszavonások " + std::to_string(owed.events.size()) + " sora nem került be az eseménynaplóba",
        "A visszavonás ettől érvényes: az adatok úgy állnak, ahogy a visszavonás hagyta, semmit nem kell miatta "
        "megismételni. A hiányzó sort a program beírja az eseménynaplóba, amint az ismét írható (a program "
        "indításakor, illetve a következő számlázási feladatnál).",
        [](const OwedWork::Failed& e, const kerno::FileFailure& told, std::size_t alike) {
          return std::pair("„" + e.work[5] + "”" + (alike > 1 ? " (" + std::to_string(alike) + " sor)" : std::string()),
                           told.file + ": " + kerno::failureCauseText(told));
        });
  if (!owed.removals.empty()) {
    if (!text.empty()) text += "\r\r";
    text += owedKindText(
        owed.removals, {}, "Az igények átadása előtti IGTORZS.DBF megőrzött második nevét nem tudtam törölni",
        "Az igények átadásai előtti IGTORZS.DBF " + std::to_string(owed.removals.size()) +
            " megőrzött második nevét nem tudtam törölni",
        "Az átadás ettől érvényes: a GULARD-nak szánt új IGTORZS.DBF a helyén van, semmit nem kell miatta "
        "megismételni. A fölösleges nevet a program ismét megpróbálja törölni (a program indításakor, illetve a "
        "következő számlázási feladatnál).",
        [](const OwedWork::Failed&, const kerno::FileFailure& told, std::size_t) {
          return std::pair(told.file, kerno::failureCauseText(told));
        });
  }
  if (!owed.leftovers.empty()) {
    if (!text.empty()) text += "\r\r";
    const std::string& task = owed.leftovers.front().work[1];
    text += owedKindText(
        owed.leftovers, {}, task + " munkamappáját nem tudtam eltávolítani",
        std::to_string(owed.leftovers.size()) + " feladat munkamappáját nem tudtam eltávolítani",
        (owed.leftovers.size() == 1 ? task + " ettől érvényes: minden új fájlja"
                                    : std::string("A feladatok ettől érvényesek: minden új fájljuk")) +
            " a helyén van, semmit nem kell miatta megismételni. A munkamappát, benne a korábbi fájlokkal, a "
            "program következő indítása eltávolítja.",
        [](const OwedWork::Failed& e, const kerno::FileFailure& told, std::size_t) {
          return std::pair(e.work[1] + ": " + told.file, kerno::failureCauseText(told));
        });
  }
  return text;
}

std::string leftWorkFolder(const std::string& task, const kerno::FileFailure& failure) {
  platform::ErrorObject e;
  e.genCode = db::dbgen::Write;
  e.fileName = failure.file;
  e.osCode = failure.osCode;
  OwedWork owed;
  owed.failed(-1, {kLeftoverWork, task, failure.file}, e);
  return owedWorkToTell(owed);
}

namespace {

// The owed work told in this start, each by its closing line's mark and its work (a journal
// keeps its lines where they stand while any of them owes work).
std::set<std::pair<off_t, std::vector<std::string>>>& toldThisStart() {
  static std::set<std::pair<off_t, std::vector<std::string>>> told;
  return told;
}

}  // namespace

std::string owedWorkToTell(const OwedWork& owed) {
  OwedWork untold;
  for (const auto* list : {&owed.events, &owed.removals, &owed.leftovers})
    for (const OwedWork::Failed& f : *list)
      if (toldThisStart().insert({f.at, f.work}).second) untold.failed(f.at, f.work, f.error);
  return owedWorkText(untold);
}

void newStartForOwedWork() { toldThisStart().clear(); }

std::string settleAtOnce(off_t at, const std::vector<std::string>& work) {
  DueClaims claims;
  try {
    settleDue(at, work, claims);
    return {};
  } catch (const platform::RuntimeError& e) {
    // Due still: the next undo does it, and the next start tells it again until then.
    OwedWork owed;
    owed.failed(at, work, e.error());
    return owedWorkToTell(owed);
  }
}

void settleDue(off_t at, const std::vector<std::string>& work, DueClaims& claims) {
  if (isDueEvent(work))
    shell::eventOnce(platform::STOD(work[2]), work[3], work[4], work[5], {}, std::atol(work[1].c_str()), &claims);
  else if (isDueRemoval(work))
    removeNamed(work[1], work[2]);
  // Work of a later build's that this one does not know is left to it no more than an
  // older build would: the mark is turned all the same, so that the journal may be emptied.
  // A mark that could not be turned (or that another's undo turned meanwhile) costs the next
  // undo only the work done again, which changes nothing.
  (void)turnKind(at, kDueMark, kMetMark);
}

OwedWork settleAllDue(const std::map<long, Unit>& units, DueClaims& claims) {
  std::map<off_t, const Unit*> owing;
  for (const auto& [id, u] : units)
    if (u.closed && u.dueAt >= 0) owing[u.dueAt] = &u;
  OwedWork failed;
  for (const auto& [at, u] : owing) {
    try {
      settleDue(at, u->due, claims);
    } catch (const platform::RuntimeError& e) {
      // Due still: the next undo does it.
      failed.failed(at, u->due, e.error());
    }
  }
  return failed;
}

}  // namespace dorvanw::journal
