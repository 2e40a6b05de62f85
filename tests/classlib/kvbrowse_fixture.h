#pragma once
// The classic browse over real data: the meal rows of the drawn grid's tests (NAME C20,
// AMOUNT N8.2, PAID L, DAY D), with an index on NAME, in a work area or a data server, or an
// array; a shown form to put browses in; keys pressed through the event queue.

#include <memory>
#include <string>

#include "classlib/browse/browse_util.h"
#include "classlib/browse/kvbrowse.h"
#include "classlib/browse/kvcelledit.h"
#include "classlib/browse/kvcolproperty.h"
#include "classlib/browse/kvsearchwin.h"
#include "classlib/dbserver/dbserver.h"
#include "classlib/sle/kvsle.h"
#include "platform/gui/keys.h"
#include "platform/text/strings.h"
#include "xbrowse_fixture.h"

namespace kvbrowsetest {

using platform::Args;
using platform::Value;
using vexa2::kvBrowse;
using vexa2::kvColProperty;
using vexa2::kvColumn;
namespace db = platform::db;
namespace gui = platform::gui;
namespace key = platform::gui::key;

class ClassicBrowse : public xbrowsetest::XBrowse {
 protected:
  void SetUp() override {
    XBrowse::SetUp();
    openMeals();
    ASSERT_TRUE(db::DBCREATEINDEX(dir / "meals.ntx", "NAME"));
    db::DBCLOSEAREA();
  }
  // meals.dbf with its NAME index in a new work area (selected); its number.
  int area() {
    const int a = openMeals();
    EXPECT_TRUE(db::ORDLISTADD(dir / "meals.ntx"));
    db::DBGOTOP();
    return a;
  }
  std::shared_ptr<vexa2::kvDbServer> server() {
    Value v = vexa2::OPENDBSERVER(Value(dir / "meals"));
    auto s = v.isObject() ? std::dynamic_pointer_cast<vexa2::kvDbServer>(v.object()) : nullptr;
    if (s) {
      s->ordListAdd(Value(dir / "meals.ntx"));
      s->GoTop();
    }
    return s;
  }
  std::shared_ptr<kvBrowse> browse(gui::Point pos = {10, 20}, gui::Size size = {400, 250}, Value pp = {}) {
    return std::make_shared<kvBrowse>(form->drawingArea(), nullptr, pos, size, pp);
  }
  // Created, shown and focused, with the name and amount columns over the source.
  std::shared_ptr<kvBrowse> shown(const Value& source, bool search = false) {
    auto b = browse();
    b->EnableSearch(Value(search));
    if (source.isArray()) {
      b->ConnectArray(source);
      b->AddColumnA(Value::array({Value::array({1, "Name", "C", 10, 0}), Value::array({2, "No", "N", 5, 0})}));
    } else {
      b->ConnectDB(source);
      b->AddColumnDB(Value::array({"NAME", "AMOUNT"}));
    }
    return show(b);
  }
  static std::shared_ptr<kvBrowse> show(const std::shared_ptr<kvBrowse>& b) {
    b->Create();
    b->Show();
    gui::SetAppFocus(b);
    gui::harness::runUntilIdle();
    return b;
  }
  static void press(const std::shared_ptr<gui::Window>& w, int k) {
    gui::PostAppEvent(gui::ev::Keyboard, Value(k), Value(), w);
    gui::harness::runUntilIdle();
  }
  static void type(const std::shared_ptr<gui::Window>& w, const std::string& text) {
    for (unsigned char c : text) press(w, c);
  }
  static std::string name() { return platform::TRIM(db::fieldGetByName("NAME").textOr()); }
  static std::string cell(const kvBrowse& b, int row, int col) { return platform::TRIM(b.cellText(row, col)); }
  // Rows {text, number} for array browses.
  static Value rows(int n) {
    Value a = Value::array();
    for (int i = 1; i <= n; ++i) a.items().push_back(Value::array({Value("Row " + std::to_string(i)), Value(i)}));
    return a;
  }
};

}  // namespace kvbrowsetest
