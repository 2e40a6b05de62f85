/*
 * Lays out a filter dialog and carries the values of a ListFilter through it. The base class
 * places the controls in its constructor and makes their windows in create(); the derived class
 * loads the fields from the filter, hides the rows switched off and writes the entries back in
 * melo(). askListFilter runs these in order, from construction to ShowModal, and turns the result
 * into a bool. The filter is held by pointer and written only in melo(), so the other ways of
 * ending the dialog leave it as it was.
 */
#include "app/orderlists/szurok2.h"

#include <tuple>
#include <vector>

#include "app/common/codelookup.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/groups/groupparts.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/gui/presparam.h"
#include "proclib/msgbox/mycenter.h"

namespace dorvanw::orderlists {

namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

// ---------------------------------------------------------------- layout

_SZUROK2::_SZUROK2(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{305, 110}),
                      size.value_or(gui::Size{430, 346}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("szurok2");
  // A caption belongs to the entry with the same y, not to one with a similar number: 284 and 260
  // are the sites, 220 and 196 the groups, 156 and 132 the dates.
  Static2 = label({56, 260}, {104, 20}, "ig:");
  Static3 = label({56, 284}, {104, 20}, "Telep   tól:");
  Static4 = label({56, 220}, {104, 20}, "Étlezőcsoport   tól:");
  Static5 = label({84, 156}, {104, 20}, "Dátum   tól:");
  teleptol = entry({192, 284}, {32, 20});
  telepig = entry({192, 260}, {32, 20});
  csoptol = entry({192, 220}, {48, 20});
  csopig = entry({192, 196}, {48, 20});
  kezd = entry({192, 156}, {64, 20});
  veg = entry({192, 132}, {64, 20});
  rr = std::make_shared<vexa2::kvSettingGroup>(nullptr, nullptr, gui::Point{160, 52}, gui::Size{128, 68});
  rr->setCaption("Sorrend");
  auto radio = [this](gui::Point p, const std::string& caption, bool on) {
    auto r = std::make_shared<vexa2::kvRadiobutton>(rr, nullptr, p, gui::Size{120, 20});
    r->setCaption(caption);
    r->selection = Value(on);
    r->tabStop = true;
    return r;
  };
  r1 = radio({4, 28}, "Téritési díj", true);
  r2 = radio({4, 4}, "Fizetési mód", false);
  g_ren = button({88, 8}, {100, 24}, "~Rendben");
  g_meg = button({232, 8}, {100, 24}, "~Mégsem");
  Static21 = label({56, 196}, {104, 20}, "ig:");
  Static22 = label({84, 132}, {104, 20}, "ig:");
  const std::string bold = "10.System Bold";
  // The F1 hints stand in the gap between a caption, which ends at x 160, and its entry at 192.
  // The date rows have no lookup and so no hint.
  Static1 = label({168, 284}, {20, 20}, "F1", kRight, bold);
  Static23 = label({168, 260}, {20, 20}, "F1", kRight, bold);
  Static31 = label({168, 220}, {20, 20}, "F1", kRight, bold);
  Static41 = label({168, 196}, {20, 20}, "F1", kRight, bold);
  // A name label starts 4 to the right of its entry: 192 + 32 + 4 = 228 for the sites, 192 + 48 +
  // 4 = 244 for the groups. Widening an entry means moving its label.
  s_tt = label({228, 284}, {156, 20}, "", kLeft, {}, 2);
  s_ti = label({228, 260}, {156, 20}, "", kLeft, {}, 2);
  s_ct = label({244, 220}, {144, 20}, "", kLeft, {}, 2);
  s_ci = label({244, 196}, {144, 20}, "", kLeft, {}, 2);
  pbHelp = helpButton({388, 8});
}

gui::Window& _SZUROK2::create() {
  // A dialog that already has its window is left alone, so a repeated call does not create the
  // controls twice.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  // rr belongs in this first batch because its window must exist before r1 and r2 are created in
  // it.
  vexa2::createOnDrawingArea(*this, {Static2, Static3, Static4, Static5, teleptol, telepig, csoptol, csopig, kezd,
                                     veg, rr});
  // The order buttons live inside their group box.
  r1->create();
  r2->create();
  vexa2::createOnDrawingArea(*this, {g_ren, g_meg, Static21, Static22, Static1, Static23, Static31, Static41, s_tt,
                                     s_ti, s_ct, s_ci, pbHelp});
  return *this;
}

const platform::ClassInfo& _SZUROK2::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_SZUROK2", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

SZUROK2::SZUROK2(FilterRows rows, ListFilter& filter, gui::WindowPtr parent, gui::WindowPtr owner,
                 std::optional<gui::Point> pos, std::optional<gui::Size> size, Value presParam, bool visible)
    : _SZUROK2(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible),
      vez(std::move(rows)),
      filter_(&filter) {
  // The title comes from vez because rows has already been moved into it.
  setTitle("Beállítások -" + vez.title);
  on.close = [this](const Args&) {
    EndDialog(Value(false));
    return Value();
  };
  teleptol->SetData(Value(filter.ttol));
  telepig->SetData(Value(filter.tig));
  csoptol->SetData(Value(filter.cstol));
  csopig->SetData(Value(filter.csig));
  kezd->SetData(Value(filter.kezd));
  veg->SetData(Value(filter.veg));
  for (const auto& [field, table, name] : {std::tuple{teleptol, "telep", s_tt}, std::tuple{telepig, "telep", s_ti},
                                          std::tuple{csoptol, "igenylo", s_ct}, std::tuple{csopig, "igenylo", s_ci}})
    setCodeLookup(*this, field, table, name);
  for (const auto& f : {teleptol, telepig}) f->Picture(Value("@K 99"));
  for (const auto& f : {csoptol, csopig}) f->Picture(Value("@K 999"));
  for (const auto& f : {kezd, veg}) f->Picture(Value("@KD"));
  r1->SetData(Value(true));
  r2->SetData(Value(false));
  g_ren->Activate(action([this] { melo(); }));
  g_meg->Activate(action([this] { EndDialog(Value(false)); }));
  pbHelp->mutat = "szur2";
}

gui::Window& SZUROK2::create() {
  _SZUROK2::create();
  if (Status() != 1) return *this;
  // Only the entries disappear; melo() still reads all six fields, hidden or not.
  if (!vez.sites)
    for (const auto& f : {teleptol, telepig}) f->hide();
  if (!vez.groups)
    for (const auto& f : {csoptol, csopig}) f->hide();
  if (!vez.dates)
    for (const auto& f : {kezd, veg}) f->hide();
  if (!vez.order) rr->hide();
  return *this;
}

void SZUROK2::melo() {
  ListFilter& f = *filter_;
  f.ttol = teleptol->GetData().textOr();
  f.tig = telepig->GetData().textOr();
  f.cstol = csoptol->GetData().textOr();
  f.csig = csopig->GetData().textOr();
  const Value from = kezd->GetData(), to = veg->GetData();
  // date() is asked only of a value that is a date; anything else in the field is stored as a
  // default Date.
  f.kezd = from.isDate() ? from.date() : platform::Date();
  f.veg = to.isDate() ? to.date() : platform::Date();
  f.rend = r1->GetData() ? 1 : 2;
  // Ending comes last, so the filter is complete by the time ShowModal hands control back to
  // askListFilter.
  EndDialog(Value(true));
}

const platform::ClassInfo& SZUROK2::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("SZUROK2", {&_SZUROK2::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- use

bool askListFilter(ListFilter& filter, const std::string& title, const FilterRows& rows) {
  FilterRows r = rows;
  r.title = title;
  // visible stays at its default of false, which lets create() and MYCENTER do their work before
  // ShowModal puts the dialog on the screen.
  auto dlg = std::make_shared<SZUROK2>(r, filter, gui::AppDesktop(), groups::appWindow());
  dlg->SetModal();
  dlg->create();
  kerno::MYCENTER(Value(vexa2::GETAPP()), dlg);
  const Value result = dlg->ShowModal();
  // A result that is not a logical value counts as cancelled.
  return result.isLogical() && result.logical();
}

}  // namespace dorvanw::orderlists
