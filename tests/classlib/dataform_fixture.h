#pragma once
// Fixtures of the data-form tests: a customer table in a temp directory, a small derived
// data dialog and data edit dialog with three entry fields bound to it, another process
// that changes or holds records, and the answer to the library's box engine.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

#include "box_answers.h"
#include "classlib/appsvc/app.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/dataform/kvdatadialog.h"
#include "classlib/dbserver/dbserver.h"
#include "classlib/dialog/layoutcontrols.h"
#include "classlib/sle/kvsle.h"
#include "otherprocess.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/threads.h"
#include "platform/sys/testdir.h"
#include "platform/text/strings.h"

namespace dftest {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Value;

// The entry fields of the test forms, on NAME, AGE and CITY.
template <class Base>
class CustForm : public Base {
 public:
  CustForm() : Base(gui::AppDesktop(), nullptr, {60, 60}, {420, 200}) {
    name = field({10, 110});
    age = field({10, 80});
    city = field({10, 50});
  }
  platform::gui::Window& create() override {
    if (this->Status() == 1) return *this;
    Base::create();
    vexa2::createOnDrawingArea(*this, {name, age, city});
    return *this;
  }
  // Links the fields to the fields of an area (or of a server).
  void link(int area) {
    name->dataLink = db::FIELDWBLOCK("NAME", area);
    age->dataLink = db::FIELDWBLOCK("AGE", area);
    city->dataLink = db::FIELDWBLOCK("CITY", area);
  }
  void link(vexa2::kvDbServer& server) {
    name->dataLink = server.FieldWBlock("NAME");
    age->dataLink = server.FieldWBlock("AGE");
    city->dataLink = server.FieldWBlock("CITY");
  }
  // Inserts the text at the start of a field, as typed keys.
  static void type(vexa2::kvSLE& f, const std::string& text) {
    for (char c : text) f.Keyboard(c);
  }
  static std::string shown(vexa2::kvSLE& f) { return platform::TRIM(f.editBuffer()); }
  std::shared_ptr<vexa2::kvSLE> name, age, city;

 private:
  static std::shared_ptr<vexa2::kvSLE> field(gui::Point pos) {
    return std::make_shared<vexa2::kvSLE>(nullptr, nullptr, pos, gui::Size{150, 22});
  }
};

class CustDialog : public CustForm<vexa2::kvDataDialog> {
  PLATFORM_CLASS();
};
class CustEditDialog : public CustForm<vexa2::kvDataEditDialog> {
  PLATFORM_CLASS();
};

class DataFormTest : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    language = vexa2::currentLanguageColumn();
    vexa2::setCurrentLanguageColumn(8);  // the program's texts: Hungarian
    insertMode = vexa2::SETINSERTMODE(true);
    previousStatus = vexa2::setStatusHandler(
        [this](const std::string& text, std::optional<long>, const Value&, const Value&) { status.push_back(text); });
    makeTable();
  }
  void TearDown() override {
    holders.clear();
    if (platform::virtualTime()) platform::setVirtualTime(false);
    Gui::TearDown();
    db::DBCLOSEALL();
    vexa2::setStatusHandler(previousStatus);
    vexa2::setCurrentLanguageColumn(language);
    vexa2::SETINSERTMODE(insertMode);
  }

  // cust.dbf: Anna 30 Pécs, Bela 40 Győr, Cecil 20 Eger.
  void makeTable() {
    ASSERT_TRUE(db::DBCREATE(file(), Value::array({Value::array({"NAME", "C", 10, 0}),
                                                   Value::array({"AGE", "N", 3, 0}),
                                                   Value::array({"CITY", "C", 10, 0})})));
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, file(), "SETUP", false));
    for (auto [n, a, c] : {std::tuple{"Anna", 30, "Pécs"}, {"Bela", 40, "Győr"}, {"Cecil", 20, "Eger"}}) {
      db::DBAPPEND();
      db::fieldPutByName("NAME", Value(n));
      db::fieldPutByName("AGE", Value(a));
      db::fieldPutByName("CITY", Value(c));
    }
    db::DBCLOSEAREA();
  }
  std::string file() const { return dir / "cust.dbf"; }

  // The table opened shared in a new area under the alias; its number.
  int openCust(const std::string& alias = "CUST") {
    EXPECT_TRUE(db::DBUSEAREA(true, std::nullopt, file(), alias, true));
    return db::SELECT();
  }

  template <class D>
  std::shared_ptr<D> form(int area) {
    auto d = std::make_shared<D>();
    d->link(area);
    d->Connect(Value(area));
    d->create();
    return d;
  }

  // Runs fn in another process that has the table open in an area of its own.
  void inOtherProcess(const std::function<bool()>& fn) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Only the child's own area is closed: the inherited ones share the parent's locks.
      bool ok = db::DBUSEAREA(true, std::nullopt, file(), "OTHER", true) && fn();
      db::DBCLOSEAREA();
      ::_exit(ok ? 0 : 1);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  // Another process writes a field of record n.
  void otherWrites(long n, const std::string& field, const Value& v) {
    inOtherProcess([&] {
      db::DBGOTO(n);
      if (!db::DBRLOCK(n)) return false;
      db::fieldPutByName(field, v);
      db::DBCOMMIT();
      db::DBRUNLOCK(n);
      return true;
    });
  }
  // Whether another process could lock record n now.
  bool otherCanLock(long n) {
    pid_t pid = ::fork();
    if (pid == 0) {
      const bool ok = db::DBUSEAREA(true, std::nullopt, file(), "PROBE", true) && db::DBRLOCK(n);
      ::_exit(ok ? 0 : 1);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
  }
  // Another process holds record n locked until the test ends.
  void otherHolds(long n) {
    holders.emplace_back([&] {
      if (!db::DBUSEAREA(true, std::nullopt, file(), "HOLDER", true) || !db::DBRLOCK(n))
        throw std::runtime_error("record not locked");
    });
    ASSERT_TRUE(holders.back().ready());
  }

  // Answers the next box of the library's box engine (with Enter) once it shows, keeping
  // its title.
  void answerNextBox() {
    boxTitle.clear();
    auto tries = std::make_shared<int>(0);
    auto look = std::make_shared<std::function<void()>>();
    // The look posts itself again: it holds itself only weakly, or it would never be freed.
    *look = [this, tries, again = std::weak_ptr<std::function<void()>>(look)] {
      for (const auto& w : gui::harness::findWindows([](const gui::Window& w) {
             auto* d = dynamic_cast<const gui::VygDialog*>(&w);
             return d && w.isVisible() && !dynamic_cast<const vexa2::kvDialog*>(&w);
           })) {
        boxTitle = std::dynamic_pointer_cast<gui::VygDialog>(w)->getTitle();
        gui::PostAppEvent(gui::ev::Keyboard, Value(13), {}, nullptr);
        return;
      }
      if (++*tries < 2000)
        if (auto next = again.lock()) gui::postToGui([next] { (*next)(); });
    };
    gui::postToGui([look] { (*look)(); });
  }

  static std::string trimmed(const Value& v) { return platform::TRIM(v.textOr()); }
  // A field of record n as stored (read through an area of its own).
  Value stored(long n, const std::string& field) {
    const int previous = db::SELECT();
    db::DBUSEAREA(true, std::nullopt, file(), "PEEK", true);
    db::DBGOTO(n);
    Value v = db::fieldGetByName(field);
    db::DBCLOSEAREA();
    db::DBSELECTAREA(previous);
    return v;
  }

  testutil::TempDir dir;
  testbox::Boxes boxes;
  std::vector<std::string> status;
  std::string boxTitle;
  std::list<testproc::OtherWorkstation> holders;
  vexa2::StatusHandler previousStatus;
  int language = 1;
  bool insertMode = true;
};

}  // namespace dftest
