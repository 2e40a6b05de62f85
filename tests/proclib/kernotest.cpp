/*
 * Starts the library for a test, redirects its boxes, status texts, waits and process end into the
 * fixture, and undoes those hooks afterwards. Tests reach the recorded output through the
 * fixture's members, and build tables in its scratch directory through makeTable, which
 * makeCatalogue also uses. The handlers are process-wide, so SetUp and TearDown must stay in step.
 * The closing part registers the scripted GUI test class and picks the screenshot folder.
 */
#include "kernotest.h"

#include <filesystem>

#include "proclib/table/otherwait.h"
#include "proclib/table/progend.h"

namespace kernotest {

namespace db = platform::db;

void KernoTest::SetUp() {
  kerno::INSTALL();
  kerno::setMessageBoxPresenter(boxes);
  // Giving up a wait ends the process where it stands; here it is seen as ProgramEnd.
  kerno::setGiveUpEnd([](const std::string& reason, int code) { throw kerno::ProgramEnd(reason, code); });
  // The handler holds its own shared pointer to the recorder. The handler it replaces is kept for
  // TearDown.
  previousStatus = vexa2::setStatusHandler(
      [st = status](const std::string& t, std::optional<long>, const platform::Value& time, const platform::Value&) {
        st->showMessage(t, time);
      });
  // This captures the fixture itself, so TearDown must remove it before the fixture is destroyed.
  vexa2::setWaitHook([this](int n) {
    waits.push_back(n);
    if (waitHook) waitHook(n);
  });
  std::filesystem::create_directory(catDir());
  previousCwd_ = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  platform::setPub("pub_ut", dir.path());
  platform::setPub("pub_ntxut", catDir());
  platform::setPub("pub_menuut", dir.path());
  platform::setPub("pub_listaut", dir.path());
}

void KernoTest::TearDown() {
  // Tables are closed and the working directory is left before the scratch directory member is
  // destroyed.
  db::DBCLOSEALL();
  std::error_code ec;
  // The error_code form does not throw on a failed change, so the handlers below are still
  // restored.
  std::filesystem::current_path(previousCwd_, ec);
  kerno::setMessageBoxPresenter(nullptr);
  kerno::setGiveUpEnd(nullptr);
  vexa2::setStatusHandler(previousStatus);
  vexa2::setWaitHook(nullptr);
}

void KernoTest::makeTable(const std::string& path, const std::vector<db::FieldSpec>& fields,
                          const std::vector<std::vector<platform::Value>>& records) {
  ASSERT_TRUE(db::DBCREATE(path, fields));
  // Remembers the selected work area, so that building a table leaves the caller's selection as it
  // was.
  int prev = db::SELECT();
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, path, "MAKETABLE", false, false));
  for (const auto& r : records) {
    ASSERT_TRUE(db::DBAPPEND());
    // Field numbers start at 1, hence the added one. A row shorter than the field list leaves its
    // last fields unset.
    for (std::size_t i = 0; i < r.size(); ++i) db::FIELDPUT(static_cast<int>(i) + 1, r[i]);
  }
  db::DBCLOSEAREA();
  db::DBSELECTAREA(prev);
}

std::vector<db::FieldSpec> catalogueFields() {
  return {{"DBF", 'C', 8, 0}, {"NTX", 'C', 8, 0}, {"KULCS", 'C', 250, 0}};
}

void KernoTest::makeCatalogue(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::vector<platform::Value>> recs;
  // Each row must have at least three cells, as they are indexed unchecked.
  for (const auto& r : rows) recs.push_back({platform::Value(r[0]), platform::Value(r[1]), platform::Value(r[2])});
  makeTable(catDir() + "ntx", catalogueFields(), recs);
}

}  // namespace kernotest

#include <cstdlib>

#include "guiscript.h"

namespace kernotest {

const platform::ClassInfo& GuiScript::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestGuiScript")
          .method("handleEvent", platform::MessageFn([](platform::Object& o, const platform::Args&) {
                    // The reference cast throws std::bad_cast if the object is not a GuiScript.
                    dynamic_cast<GuiScript&>(o).run();
                    return platform::Value();
                  }))
          .done();
  return info;
}

std::string shotsDir() {
  const char* dir = std::getenv("DORVAN_SHOTS");
  // Unset and empty both give an empty result; otherwise the folder is created and "/tmp/s"
  // becomes "/tmp/s/".
  if (!dir || !*dir) return {};
  std::filesystem::create_directories(dir);
  return std::string(dir) + "/";
}

}  // namespace kernotest
