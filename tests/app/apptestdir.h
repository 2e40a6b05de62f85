#pragma once
// A fresh directory for the program's tests, removed with everything in it.

#include "platform/sys/testdir.h"

namespace apptest {

using TempDir = testutil::TempDir;

}  // namespace apptest

#include "classlib/appsvc/waithundredths.h"
#include "platform/gui/threads.h"

namespace apptest {

// The table layer pauses 0.2 s between attempts to open a table another workstation keeps
// busy; while this lives those pauses are skipped. Every other pause (the lock rounds, the
// bounded waits) is the program's own, on the clock the test runs (the virtual one while it
// is on: a wait of seconds for another workstation then takes none).
class FastOpens {
 public:
  FastOpens()
      : previous_(vexa2::setWaitHook([](int n) {
          if (n != 20) platform::sleepHundredths(n);
        })) {}
  ~FastOpens() { vexa2::setWaitHook(previous_); }
  FastOpens(const FastOpens&) = delete;
  FastOpens& operator=(const FastOpens&) = delete;

 private:
  vexa2::WaitHook previous_;
};

}  // namespace apptest

#include <map>
#include <string>

#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/install.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace apptest {

// The text without its trailing blanks (a character field as stored).
inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The rows of an event log file as "kind|text" (read-only, without indexes); the selected
// work area is the same afterwards.
inline std::vector<std::string> eventRows(const std::string& file) {
  namespace db = platform::db;
  std::vector<std::string> out;
  const int previous = db::SELECT();
  db::DBSELECTAREA(0);
  if (!db::DBUSEAREA(false, std::nullopt, file, "PEEK", true, true)) return {"cannot open " + file};
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP())
    out.push_back(rtrim(db::fieldGetByName("EKIT").text()) + "|" + rtrim(db::fieldGetByName("ESZOV").text()));
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
  return out;
}

// Answers every message box of the procedures library with its first button and keeps
// what it showed.
struct BoxRecorder : kerno::MessageBoxPresenter {
  std::vector<kerno::MessageBoxRequest> shown;
  int show(const kerno::MessageBoxRequest& box) override {
    shown.push_back(box);
    return 1;
  }
};

// The library started on a bare directory: every directory setting names it, an empty
// index catalogue, an empty event log and a one-field table "other".
inline void eventLogDirectory(const TempDir& t) {
  namespace db = platform::db;
  kerno::INSTALL("MENUFILE", "NTX", "DOCUMENT", "GRAFTAR");
  for (const char* dir : {"pub_ut", "pub_ntxut", "pub_menuut", "pub_listaut"})
    platform::setPub(dir, platform::Value(t.path()));
  db::DbfFile::create(t.path() + "ntx.dbf", {{"DBF", 'C', 8, 0}, {"NTX", 'C', 8, 0}, {"KULCS", 'C', 250, 0}});
  db::DbfFile::create(t.path() + "esemeny.dbf",
                      {{"EDATUM", 'D', 8, 0}, {"EORA", 'C', 8, 0}, {"EKIT", 'C', 5, 0}, {"ESZOV", 'C', 40, 0}});
  db::DbfFile::create(t.path() + "other.dbf", {{"X", 'C', 1, 0}});
}

// Appends one record to a table of the started data directory (pub_ut and the index
// catalogue in force), through the table layer so that its indexes follow; every other
// field stays empty. The selected work area is the same afterwards.
inline void addRecord(const std::string& table, const std::map<std::string, platform::Value>& fields) {
  namespace db = platform::db;
  const int previous = db::SELECT();
  kerno::NYIT(platform::Value(0), table);
  kerno::ADD_REC();
  for (const auto& [name, value] : fields) db::fieldPutByName(name, value);
  db::DBUNLOCK();
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
}

}  // namespace apptest
