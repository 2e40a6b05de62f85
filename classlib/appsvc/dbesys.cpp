/*
 * Collects the engines a program asks for, sets them up in one pass through a replaceable driver,
 * and keeps the list of those that are ready. USEDBE records table positions, KVDBESYS turns them
 * into ready names, and ADDDBE and REMOVEDBE take effect only after that. The default changes its
 * meaning on the way, from a position in the table to a place in the ready list. One State holds
 * all this under its mutex, which KVDBESYS releases around driver calls and error boxes.
 */
#include "classlib/appsvc/dbesys.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "classlib/appsvc/language.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appwin/aboutbox.h"
#include "platform/core/settings.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace vexa2 {

namespace {

struct Engine {
  const char* name;
  const char* data;
  bool build;
  const char* order;
};
// State::use and the initial default refer to rows by 1-based position, so moving a row changes
// which engine they mean.
constexpr std::array<Engine, 8> kEngines{{
    {"DBFNTX", "DBFDBE", true, "NTXDBE"},
    {"FOXCDX", "FOXDBE", true, "CDXDBE"},
    {"DBFCDX", "DBFDBE", true, "CDXDBE"},
    {"FOXNTX", "FOXDBE", true, "NTXDBE"},
    {"ODBCDBE", "ODBCDBE", false, ""},
    {"ADSDBE", "ADSDBE", false, ""},
    {"DELDBE", "DELDBE", false, ""},
    {"SDFDBE", "SDFDBE", false, ""},
}};

DbeDriver builtinDriver() {
  DbeDriver d;
  d.load = [](const std::string& name, bool) {
    return name == "DBFDBE" || name == "NTXDBE" || name == "SDFDBE" || name == "DELDBE";
  };
  d.build = [](const std::string& name, const std::string&, const std::string&) { return name == "DBFNTX"; };
  d.setDefault = [](const std::string&) {};
  return d;
}

struct State {
  std::mutex mutex;
  std::vector<int> use;  // positions in kEngines, 1-based
  std::vector<std::string> ready;
  int defaultNo = 1;
  bool defaultIsPlace = false;  // false: a table position; true: a place in the ready list
  bool started = false;
  DbeDriver driver = builtinDriver();
};
State& state() {
  static State s;
  return s;
}

// Expects an upper-case name; 0 can mean unknown because positions start at 1.
int positionOf(const std::string& upper) {
  for (std::size_t i = 0; i < kEngines.size(); ++i)
    if (upper == kEngines[i].name) return int(i) + 1;
  return 0;
}

}  // namespace

bool USEDBE(const std::optional<std::string>& dbe, std::optional<bool> makeDefault) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!dbe) {
    for (int i = 1; i <= int(kEngines.size()); ++i) s.use.push_back(i);
    return true;
  }
  const int pos = positionOf(platform::UPPER(*dbe));
  if (pos == 0) return false;
  // Start-up follows the order of naming, and an engine named again keeps its first place.
  if (std::find(s.use.begin(), s.use.end(), pos) == s.use.end()) s.use.push_back(pos);
  if (makeDefault.value_or(false)) {
    s.defaultNo = pos;
    s.defaultIsPlace = false;
  }
  return true;
}

std::vector<std::string> GETDBELIST() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.ready;
}

void ADDDBE(const std::string& dbe) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.started) return;
  const std::string name = platform::UPPER(dbe);
  if (std::find(s.ready.begin(), s.ready.end(), name) == s.ready.end()) s.ready.push_back(name);
}

void REMOVEDBE(const std::string& dbe) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.started) return;
  const std::string name = platform::UPPER(dbe);
  std::erase(s.ready, name);
}

std::string DEFAULTDBE(const std::optional<std::string>& dbe) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.started || !s.defaultIsPlace) {
    std::string before = kEngines[std::size_t(s.defaultNo - 1)].name;
    if (dbe)
      if (const int pos = positionOf(platform::UPPER(*dbe)); pos > 0) s.defaultNo = pos;
    return before;
  }
  // An empty ready list has no default: the answer is "" and nothing changes.
  if (s.ready.empty()) return {};
  // The list may have shrunk since the place was set: with default 3 and two names left, the first
  // name becomes the default.
  if (s.defaultNo > int(s.ready.size()) || s.defaultNo < 1) s.defaultNo = 1;
  std::string before = s.ready[std::size_t(s.defaultNo - 1)];
  if (dbe) {
    const std::string name = platform::UPPER(*dbe);
    if (auto it = std::find(s.ready.begin(), s.ready.end(), name); it != s.ready.end())
      s.defaultNo = int(it - s.ready.begin()) + 1;
  }
  return before;
}

bool KVDBESYS() {
  const std::string notLoaded = sysMsgItem(msg::ErrorDbe, 1);
  const std::string notBuilt = sysMsgItem(msg::ErrorDbe, 2);
  // The languages without an engine setting of their own read dates day first.
  if (GETLANGUAGE() > 7) {
    const bool century = platform::settings().get(platform::set::Century).logicalOr(true);
    platform::setDateFormat(century ? "dd.mm.yyyy" : "dd.mm.yy");
  }
  auto& s = state();
  std::vector<int> use;
  DbeDriver driver;
  {
    std::lock_guard lock(s.mutex);
    // Working on copies lets the driver and the error box run unlocked; an engine named meanwhile
    // is not part of this pass.
    use = s.use;
    driver = s.driver;
  }
  bool result = true;
  std::vector<std::string> loaded;
  for (const int pos : use) {
    const Engine& e = kEngines[std::size_t(pos - 1)];
    bool build = false;
    std::string named;
    bool ok = true;
    try {
      // Components are shared and loaded once: after DBFNTX, DBFCDX finds DBFDBE in the list and
      // asks only for CDXDBE. A failed component is not remembered, so the next engine that needs
      // it tries again and reports it again.
      if (std::find(loaded.begin(), loaded.end(), e.data) == loaded.end()) {
        named = e.data;
        ok = driver.load(e.data, e.build);
        if (ok) loaded.push_back(e.data);
      }
      if (ok && *e.order && std::find(loaded.begin(), loaded.end(), e.order) == loaded.end()) {
        named = e.order;
        ok = driver.load(e.order, true);
        if (ok) loaded.push_back(e.order);
      }
      if (ok && e.build) {
        // Set before the call, so that a build that throws is also reported as not built, under
        // the engine's own name.
        build = true;
        named = e.name;
        ok = driver.build(e.name, e.data, e.order);
      }
    } catch (const std::exception&) {
      ok = false;
    }
    if (!ok) {
      result = false;
      ERRORBOX((build ? notBuilt : notLoaded) + ";DBE: " + named);
      continue;
    }
    {
      std::lock_guard lock(s.mutex);
      s.ready.push_back(e.name);
      // Table position becomes ready place once. With FOXCDX and then DBFNTX set up and default
      // position 1, DBFNTX lands in place 2, so defaultNo goes from 1 to 2; the flag keeps later
      // table positions from being compared with that place.
      if (!s.defaultIsPlace && s.defaultNo == pos) {
        s.defaultNo = int(s.ready.size());
        s.defaultIsPlace = true;
      }
    }
    driver.setDefault(e.name);
  }
  std::string finalDefault;
  {
    std::lock_guard lock(s.mutex);
    // When the wanted default failed or was not named, the first ready engine takes over.
    if (!s.defaultIsPlace || s.defaultNo < 1 || s.defaultNo > int(s.ready.size())) {
      s.defaultNo = 1;
      s.defaultIsPlace = true;
    }
    if (!s.ready.empty()) finalDefault = s.ready[std::size_t(s.defaultNo - 1)];
    s.started = true;
  }
  // The loop made each successful engine the driver's default in turn, so the chosen one has to be
  // set again last.
  if (!finalDefault.empty()) driver.setDefault(finalDefault);
  return result;
}

std::string KVVERSION() { return "2.3.0"; }

void KVVERSIONINFO() {
  KVABOUTBOX("Vexa++ Version Information", "Vexa++", "Version " + KVVERSION(), "DorvanW developers\r(c) 2026",
             "Application classes\rfor the DorvanW runtime on Linux\rWindows 95/98 and Windows NT", 2409, "Vexa2.dll");
}

DbeDriver setDbeDriver(DbeDriver driver) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  std::swap(s.driver, driver);
  return driver;
}

void resetDbeState() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // The installed driver stays; setDbeDriver returns the previous one to a caller that wants to
  // put it back.
  s.use.clear();
  s.ready.clear();
  s.defaultNo = 1;
  s.defaultIsPlace = false;
  s.started = false;
}

}  // namespace vexa2
