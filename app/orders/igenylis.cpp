/*
 * Folds a person's order lines into month-and-menu rows, lays the calendar's day marks over them
 * and shows the result in a modal browse. The menu entry opens the tables, then for each chosen
 * person collects the rows and hands them to the form, which copies them into the array that both
 * the browse and the colour callback read. The steps share the database's selected area, so what a
 * field read returns depends on which table was selected last.
 */
#include "app/orders/igenylis.h"

#include <algorithm>

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/persons/ember_val.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/wait.h"
#include "proclib/table/nyit.h"

namespace dorvanw::orders {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
constexpr long kGrey = 8, kBlack = 1, kWhite = 0;

}  // namespace

std::vector<HistoryRow> orderHistory(const std::string& person) {
  std::vector<HistoryRow> rows;
  db::DBSELECTAREA("INKA");
  // Relies on the INKA key starting with the person code: the seek lands on the person's first
  // line and the scan ends at another person's line or at the end of the table. A person without
  // lines gives an empty result.
  for (shell::seekKey(Value(person)); !db::DBEOF() && text("IG_KOD") == person; db::DBSKIP()) {
    // A cancelled line of a finalised day stays in INKA with fee 0 and this mark, so it no longer
    // counts as an order.
    if (text("UTALT") == "L") continue;
    const platform::Date day = db::fieldGetByName("DATUM").date();
    const std::string month = platform::LEFT(platform::DTOS(day), 6);
    const std::string menu = text("MENU_K");
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const HistoryRow& r) { return r.month == month && r.menu == menu; });
    // Lines of 3 and 5 March 2024 for one menu share the row 202403: characters 2 and 4 become X
    // and portions reaches 2. The iterator is taken anew from insert because growing the vector
    // invalidates the old one.
    if (row == rows.end()) row = rows.insert(rows.end(), HistoryRow{month, menu, std::string(31, '.'), 0});
    row->days[size_t(day.day() - 1)] = 'X';
    ++row->portions;
  }
  // The calendar's marks; the month shows on the first row of each month only.
  std::string previous(6, ' ');
  db::DBSELECTAREA("BNAP");
  for (HistoryRow& r : rows) {
    if (shell::seekKey(Value(r.month))) {
      // Padding makes all 31 positions readable when the stored text is shorter. A padded blank is
      // not a dot, so it becomes Q, as day 31 does for a 30-character text.
      const std::string letters = platform::PADR(text("STNAP"), 31);
      for (size_t j = 0; j < 31; ++j) {
        const char c = letters[j];
        // A calendar mark replaces an X, while portions still counts that order.
        if (c == 'S' || c == 'V' || c == 'F') r.days[j] = c;
        else if (c != '.') r.days[j] = 'Q';
      }
    } else {
      kerno::HIBAUZ("Balhé a naptárban!");
    }
    // Blanked only after the seek above, which needs the full month. Rows of 202403, 202403,
    // 202404 end up as 202403, blanks, 202404; this works only while a month's rows are adjacent.
    if (r.month == previous) r.month = std::string(6, ' ');
    else previous = r.month;
  }
  return rows;
}

// ---------------------------------------------------------------- layout

_IGENYLIS::_IGENYLIS(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                     std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{274, 79}),
                      size.value_or(gui::Size{839, 531}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("igenylis");
  Static1 = label({172, 480}, {40, 20}, "Név:", kRight);
  s_nev = label({216, 480}, {240, 20}, "Text", kLeft, "10.System Bold");
  broz = std::make_shared<kerno::ABR>(nullptr, nullptr, gui::Point{4, 36}, gui::Size{824, 432}, Value(), false);
  broz->clipSiblings = true;
  broz->type = 2;
  g_meg = button({648, 4}, {100, 24}, "~Mégsem");
  pbHelp = helpButton({764, 4});
}

gui::Window& _IGENYLIS::create() {
  // Status 1 means the window exists already, so a repeated call adds no second set of controls.
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {Static1, s_nev, broz, g_meg, pbHelp});
  return *this;
}

// ---------------------------------------------------------------- logic

IGENYLIS::IGENYLIS(const std::vector<HistoryRow>& rows, gui::WindowPtr parent, gui::WindowPtr owner)
    : _IGENYLIS(std::move(parent), std::move(owner)) {
  setTitle("A személy eddigi igényei");
  on.close = [this](const Args&) {
    EndDialog(Value(false));
    return Value();
  };
  tmb = Value::array();
  for (const HistoryRow& r : rows) {
    // Each row becomes 34 cells: month, menu, days 1 to 31 in cells 3 to 33, then portions. The
    // column numbers below and szinek depend on this layout.
    Value row = Value::array({Value(r.month), Value(r.menu)});
    for (char c : r.days) row.items().push_back(Value(std::string(1, c)));
    row.items().push_back(Value(r.portions));
    tmb.items().push_back(row);
  }
  broz->connectarray(tmb);
  broz->enableorder(false);
  broz->enablesearch(false);
  broz->cursorMode = 2;
  broz->addcolumna(Value::array({1, "Időszak", "C", 4, 0}));
  broz->addcolumna(Value::array({2, "Menu", "C", 3, 0}));
  for (int d = 1; d <= 31; ++d) broz->addcolumna(Value::array({d + 2, platform::STR(d, 2), "C", 1, 0}));
  broz->addcolumna(Value::array({34, "adag", "N", 4, 0}));
  // Displays 202403 as 2024-03 without changing the data.
  if (auto c = broz->getcolumn(1)) c->picture = "@R 9999-99";
  if (auto c = broz->getcolumn(34))
    c->colorBlock = Value::block([](const Args&) { return Value::array({Value(), Value(kWhite)}); });
  // n is captured by value so that each block keeps its own column number.
  for (int n = 3; n <= 33; ++n)
    if (auto c = broz->getcolumn(n))
      c->colorBlock = Value::block([this, n](const Args&) { return szinek(n); });
  s_nev->setCaption(platform::TRIM(text("NEV")));
  g_meg->Activate(Value::block([this](const Args&) {
    EndDialog(Value(false));
    return Value();
  }));
  pbHelp->mutat = "igenyolis";
}

Value IGENYLIS::szinek(int column) const {
  const int row = broz->recno();
  std::string cell;
  // Both recno and column count from 1, so column 3 reads item 2, the first day. A row number
  // outside the array leaves the cell empty and gives the default colours, as X and the dot do.
  if (row >= 1 && size_t(row) <= tmb.items().size()) cell = tmb.items()[size_t(row - 1)].items()[size_t(column - 1)].textOr();
  if (cell == "S" || cell == "V" || cell == "F") return Value::array({Value(), Value(kGrey)});
  if (cell == "Q") return Value::array({Value(), Value(kBlack)});
  return Value::array({Value(), Value()});
}

void IGENY_LIS() {
  if (shell::MENUTILT()) return;
  // Runs while the tables open; the person chooser stops it.
  kerno::Progress progress;
  kerno::NYIT(Value(0), "bnap", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "inka", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "atorzs", std::nullopt, std::nullopt, true);
  std::string person;
  while (persons::EMBER_VAL(2, person) != 0) {
    db::DBSELECTAREA("ATORZS");
    const std::string code = text("KOD");
    const auto rows = orderHistory(code);
    if (rows.empty()) {
      kerno::HIBAUZ("Nincs rögzitett igénye!");
      continue;
    }
    // orderHistory leaves BNAP selected, and the form's constructor reads the person's name from
    // the selected area.
    db::DBSELECTAREA("ATORZS");
    auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
    auto form = std::make_shared<IGENYLIS>(rows, gui::AppDesktop(), app);
    form->SetModal();
    form->create();
    kerno::MYCENTER(Value(vexa2::GETAPP()), form);
    form->ShowModal();
    if (form->Status() == 1) form->destroy();
  }
  db::DBCLOSEALL();
  shell::MENUIR();
}

const platform::ClassInfo& _IGENYLIS::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_IGENYLIS", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& IGENYLIS::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("IGENYLIS", {&_IGENYLIS::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::orders
