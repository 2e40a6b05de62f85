/*
 * Edits a table of portion counts, one row per menu and one column per day, in a modal-style
 * browse with a single entry field beneath it. Moving the cursor runs mozog, which records the row
 * and column and shows that day's five meal totals. Selecting an orderable cell runs javit, which
 * locks the browse and opens the entry; kisOK passes the number to setCount and, if it is
 * accepted, refills the browse and locks the entry again. rows_ holds the counts, while data_ is
 * just the copy the browse displays, so fillArray must follow a change of rows_.
 */
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/orders/igcsmeg.h"
#include "app/shell/lookups.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"

namespace dorvanw::orders {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

const std::string kBold = "10.System Bold";
constexpr long kGrey = 8;
constexpr int kEsc = 27;
// Counted from 1: elements 1 to 4 of a browse row are code, name, rev and total, so the cell of
// day index i is element 5 + i. fillArray, the column definitions, mozog and kisOK all depend on
// this layout.
constexpr int kFirstDay = 5;  // the element of a row's first day cell

std::shared_ptr<vexa2::kvSLE> totalField(gui::Point pos) {
  auto e = std::make_shared<vexa2::kvSLE>(nullptr, nullptr, pos, gui::Size{56, 20}, pp({{gui::pp::Font, Value(kBold)}}));
  e->tabStop = true;
  return e;
}

std::string rowCaption(const CountRow& r) { return r.name + "(" + r.rev + ")"; }

}  // namespace

_IGCSUJ2::_IGCSUJ2(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{329, 49}),
                      size.value_or(gui::Size{805, 531}), withFormFont(std::move(presParam)), visible) {
  // The controls are made here without a parent; create attaches them once the dialog itself
  // exists.
  taskList = true;
  setTitle("igcsuj2");
  s_idoszak = label({68, 452}, {208, 20}, "Text", kLeft, kBold);
  Static2 = label({12, 424}, {52, 20}, "Csoport:", kRight);
  s_csop = label({68, 424}, {208, 20}, "Text", kLeft, kBold);
  Static21 = label({12, 396}, {52, 20}, "Létszám:", kRight);
  s_fo = label({68, 396}, {208, 20}, "Text", kLeft, kBold);
  broz = std::make_shared<kerno::ABR>(nullptr, nullptr, gui::Point{4, 132}, gui::Size{788, 212}, Value(), false);
  broz->clipSiblings = true;
  broz->type = 2;
  s_nap = label({28, 100}, {180, 20}, "Text", kRight);
  sjav = label({16, 72}, {136, 20}, "Adag:", kRight);
  jav = entry({156, 72}, {52, 20});
  g_nren = button({232, 96}, {160, 24}, "~Napi Rendben");
  g_hatra = button({232, 64}, {160, 24}, "~Hátralevő napokra is Remdben");
  g_ren = button({520, 4}, {100, 24}, "~Rendben");
  g_ren->tabStop = false;
  g_meg = button({648, 4}, {100, 24}, "~Mégsem");
  pbHelp = helpButton({764, 4});
  Static1 = label({20, 36}, {48, 20}, "reggeli", kRight);
  Static22 = label({80, 36}, {48, 20}, "tízórai", kRight);
  Static3 = label({144, 36}, {48, 20}, "ebéd", kRight);
  Static4 = label({212, 36}, {52, 20}, "uzsonna", kRight);
  Static5 = label({276, 36}, {48, 20}, "vacsora", kRight);
  rr = totalField({12, 8});
  tt = totalField({76, 8});
  ee = totalField({140, 8});
  uu = totalField({204, 8});
  vv = totalField({268, 8});
}

gui::Window& _IGCSUJ2::create() {
  // Status 1 means already created, so a second call must not attach the controls again. The same
  // test after the base call skips them when the dialog did not come up.
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {s_idoszak, Static2, s_csop, Static21, s_fo, broz, s_nap, sjav, jav, g_nren,
                                     g_hatra, g_ren, g_meg, pbHelp, Static1, Static22, Static3, Static4, Static5, rr,
                                     tt, ee, uu, vv});
  return *this;
}

IGCSUJ2::IGCSUJ2(std::vector<CountRow>& rows, const GroupTask& task, gui::WindowPtr parent, gui::WindowPtr owner)
    : _IGCSUJ2(std::move(parent), std::move(owner)), rows_(rows), task_(task) {
  setTitle(kGroupTitle);
  on.close = [this](const Args&) {
    EndDialog(Value(false));
    return Value();
  };
  // data_ has to be an array and be filled before connectarray, since later refreshes change this
  // same array instead of connecting a new one.
  data_ = Value::array();
  fillArray();
  broz->setPresParam(gui::pp::Font, Value("7.Times New Roman"));
  broz->connectarray(data_);
  broz->enablesearch(false);
  broz->enableorder(false);
  broz->cursorMode = 2;
  broz->addcolumna(Value::array({2, "Menü", "C", 7, 0, 17}));
  broz->addcolumna(Value::array({3, " ", "C", 4, 0}));
  broz->addcolumna(Value::array({4, "Össz", "N", 5, 0}));
  const auto& days = task_.period.tnapok;
  // The first number of a column is the element it shows, so day index 0 goes to element 5. The
  // heading joins the two-digit day and its initial: day 3 with initial H gives "03 H".
  for (size_t i = 0; i < days.size(); ++i) {
    auto c = broz->addcolumna(Value::array(
        {int(kFirstDay + i), platform::STRZERO(days[i].date.day(), 2) + " " + days[i].initial, "C", 3, 0}));
    // Days marked N are greyed over the whole column; mozog decides from the cell itself whether
    // it can be edited.
    if (c && days[i].mark == "N") c->colorBlock = Value::block([](const Args&) { return Value::array({Value(), Value(kGrey)}); });
  }
  broz->on.itemMarked = [this](const Args& a) {
    const Value& pos = a[0];
    // The browse hands over a position array whose second element is the column. Without one the
    // column counts as 0, which mozog treats as no day cell.
    const int col = pos.isArray() && pos.items().size() > 1 ? static_cast<int>(pos.items()[1].numOr(0)) : 0;
    mozog(broz->recno(), col);
    return Value();
  };
  for (const auto& f : {jav, rr, tt, ee, uu, vv}) {
    f->SetData(Value(0));
    f->Picture(Value("@K 999"));
  }
  g_meg->Activate(Value::block([this](const Args&) {
    EndDialog(Value(false));
    return Value();
  }));
  g_ren->Activate(Value::block([this](const Args&) {
    // Ending with true tells the caller to take the counts; both g_meg and closing the window end
    // with false.
    EndDialog(Value(true));
    return Value();
  }));
  g_nren->Activate(Value::block([this](const Args&) {
    // Mode 1 stands for the marked day, mode 2 for the button that includes the remaining days.
    kisOK(1);
    return Value();
  }));
  g_hatra->Activate(Value::block([this](const Args&) {
    kisOK(2);
    return Value();
  }));
  pbHelp->mutat = "igcsuj2";
}

gui::Window& IGCSUJ2::create() {
  // The captions are set after the base has created the controls. The group name comes from NEV in
  // the work area selected at this moment, so the caller must have the group's record current.
  _IGCSUJ2::create();
  s_idoszak->setCaption(platform::DTOC(task_.period.kezd) + " - " + platform::DTOC(task_.period.veg));
  s_fo->setCaption(task_.fodb);
  s_csop->setCaption(platform::TRIM(db::fieldGetByName("NEV").textOr()));
  s_nap->setCaption(" ");
  // The dialog opens in browsing state: the entry and its two buttons stay disabled until javit is
  // reached from a day cell.
  jav->disable();
  g_nren->disable();
  g_hatra->disable();
  if (!rows_.empty()) sjav->setCaption(rowCaption(rows_[0]));
  return *this;
}

// Mirrors the rows into the array the browse shows, in place, so that the browse keeps it.
void IGCSUJ2::fillArray() {
  auto& items = data_.items();
  // Rows are matched by position, so row i of the browse is always rows_[i]; mozog relies on this
  // when it turns recno into an index.
  items.resize(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    const CountRow& r = rows_[i];
    Value row = Value::array({Value(r.code), Value(r.name), Value(r.rev), Value(r.total)});
    for (const auto& c : r.cells) row.items().push_back(Value(c));
    // An existing row keeps its array object and gets new contents; only a position that holds no
    // array yet receives a new one.
    if (items[i].isArray())
      items[i].items() = row.items();
    else
      items[i] = row;
  }
}

void IGCSUJ2::keyboard(int key) {
  // Esc is swallowed here and does not reach the base dialog's key handling.
  if (key == kEsc) return;
  _IGCSUJ2::keyboard(key);
}

// Takes the browse's record number and column, both counted from 1, and brings the caption, entry,
// totals and selection handler in line with that cell.
void IGCSUJ2::mozog(int row, int col) {
  sor = row;
  // Browse column 1 shows element 2, hence the + 1. Column 4 gives element 5 and so day 0; kisOK
  // passes osz - 1 to undo the shift.
  osz = col + 1;
  if (sor < 1 || size_t(sor) > rows_.size()) return;
  const CountRow& r = rows_[size_t(sor - 1)];
  sjav->setCaption(rowCaption(r));
  std::array<int, 5> totals{};
  const size_t day = size_t(osz - kFirstDay);
  // For a column before the days the subtraction wraps to a huge index, so osz is tested first and
  // the cell is read only when the index is within the row.
  if (osz < kFirstDay || day >= r.cells.size() || r.cells[day] == "N") {
    s_nap->setCaption(" ");
    jav->SetData(Value(0));
    // Replacing the handler with an empty one keeps javit from opening on a cell that takes no
    // count.
    broz->on.itemSelected = [](const Args&) { return Value(); };
  } else {
    const platform::Date d = task_.period.tnapok[day].date;
    s_nap->setCaption(platform::DTOC(d) + "  " + shell::MAGYARNAP(d));
    jav->SetData(Value(cellCount(r.cells[day])));
    totals = mealTotals(rows_, day);
    broz->on.itemSelected = [this](const Args&) {
      javit();
      return Value();
    };
  }
  const std::shared_ptr<vexa2::kvSLE> fields[5] = {rr, tt, ee, uu, vv};
  for (size_t m = 0; m < 5; ++m) fields[m]->SetData(Value(totals[m]));
}

// Browse, g_meg and g_ren are disabled together, so the cell in sor and osz cannot change under
// the entry and neither button can end the dialog before kisOK succeeds.
void IGCSUJ2::javit() {
  broz->disable();
  g_meg->disable();
  g_ren->disable();
  jav->enable();
  g_nren->enable();
  g_hatra->enable();
  SetFocus(Value(jav));
}

void IGCSUJ2::kisOK(int mode) {
  if (sor < 1 || osz < kFirstDay) return;
  const int value = static_cast<int>(jav->GetData().numOr(0));
  // setCount answers with an empty string on success, otherwise with the message to show. The
  // browse's 1-based row and element become 0-based indexes: row 2, element 7 are passed as 1 and
  // 2.
  const std::string refused =
      setCount(rows_, size_t(sor - 1), size_t(osz - kFirstDay), value, mode == 1 ? 1 : 2, task_.db, task_.period.tnapok);
  if (!refused.empty()) {
    kerno::HIBAUZ(refused, std::nullopt, Value(std::dynamic_pointer_cast<gui::Window>(shared_from_this())));
    // After a refusal the entry state stays in force, so the number can be corrected at once.
    SetFocus(Value(jav));
    return;
  }
  fillArray();
  broz->enable();
  g_meg->enable();
  g_ren->enable();
  jav->disable();
  g_nren->disable();
  g_hatra->disable();
  // The cursor has not moved, but the totals and the entry still show the counts from before the
  // change, so the same cell is worked out anew.
  mozog(sor, osz - 1);
  SetFocus(Value(broz));
  broz->refreshall();
}

const platform::ClassInfo& _IGCSUJ2::staticClassInfo() {
  // The static reference registers the class once, on the first call; asking for the parent's info
  // in the argument registers the parent first.
  static const platform::ClassInfo& info = platform::ClassDef("_IGCSUJ2", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}
const platform::ClassInfo& IGCSUJ2::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("IGCSUJ2", {&_IGCSUJ2::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::orders
