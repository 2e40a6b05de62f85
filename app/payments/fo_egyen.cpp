/*
 * Shows a browse over the person table with a panel that follows the current record. EGYENLEG
 * opens and positions the table, then runs the form modally; the form keeps the work area selected
 * when it is constructed, so the table has to be open by then. After that the browse drives the
 * panel: its stable callback calls stabil, which reads the record, lets balanceOf split the
 * difference into amount, side and colour, and fills the controls.
 */
#include "app/payments/fo_egyen.h"

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/groups/groupparts.h"
#include "app/shell/eventlog.h"
#include "app/shell/menutask.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/table/nyit.h"

namespace dorvanw::payments {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

// A static inside the frame.
std::shared_ptr<vexa2::kvStatic> inFrame(const std::shared_ptr<vexa2::kvStatic>& frame, gui::Point pos, gui::Size size,
                                         const std::string& caption, int options, Value params = Value::array()) {
  auto s = std::make_shared<vexa2::kvStatic>(frame, nullptr, pos, size, std::move(params));
  s->setCaption(caption);
  s->clipSiblings = true;
  s->options = options;
  return s;
}

// The field cannot be edited but stays a tab stop, so the focus can still enter it.
std::shared_ptr<vexa2::kvSLE> amount(const std::shared_ptr<vexa2::kvStatic>& frame, gui::Point pos) {
  auto e = std::make_shared<vexa2::kvSLE>(
      frame, nullptr, pos, gui::Size{112, 20},
      pp({{gui::pp::Bg, Value(kEntryBackground)}, {gui::pp::Font, Value("10.System Bold")}}));
  e->editAble = false;
  e->tabStop = true;
  return e;
}

}  // namespace

// ---------------------------------------------------------------- layout

_FO_EGYEN::_FO_EGYEN(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                     std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{441, 46}),
                      size.value_or(gui::Size{701, 367}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("fo_egyen");
  broz = tableBrowse({12, 52}, {392, 276});
  g_meg = button({544, 16}, {100, 24}, "~Kilépés");
  pbHelp = helpButton({660, 16});
  // The frame is made without a parent and is handed to createOnDrawingArea in create. The
  // controls below name it as their parent, so their points count from its lower left corner:
  // Egyenleg at y 16 stands under Befizetés at 56 and Elszámolt at 84, with the line at 44
  // between.
  rr = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, gui::Point{420, 180}, gui::Size{260, 136});
  rr->setCaption(" Partner egyenleg ");
  rr->clipSiblings = true;
  rr->type = 2;
  s_tk = inFrame(rr, {204, 16}, {44, 20}, "", kLeft);
  Static11 = inFrame(rr, {4, 84}, {80, 20}, "Elszámolt:", kRight);
  Static2 = inFrame(rr, {4, 56}, {80, 20}, "Befizetés:", kRight);
  Static3 = inFrame(rr, {4, 16}, {80, 20}, "Egyenleg:", kRight);
  Static4 = inFrame(rr, {4, 108}, {20, 8}, "", kRight);
  Static5 = inFrame(rr, {236, 4}, {20, 8}, "", kRight);
  Static6 = inFrame(rr, {88, 44}, {112, 4}, "", kRight, pp({{gui::pp::Bg, Value(1)}, {gui::pp::Fg, Value(1)}}));
  Static6->type = 13;
  s_elsz = inFrame(rr, {204, 84}, {40, 20}, "Text", 5);
  s_bef = inFrame(rr, {204, 56}, {40, 20}, "Text", 5);
  elsz = amount(rr, {88, 84});
  bef = amount(rr, {88, 56});
  egyen = amount(rr, {88, 16});
}

gui::Window& _FO_EGYEN::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {broz, g_meg, pbHelp, rr});
  // These have rr as their parent, so they are created after the call above has dealt with the
  // frame.
  for (const gui::WindowPtr& c : std::vector<gui::WindowPtr>{s_tk, Static11, Static2, Static3, Static4, Static5,
                                                             Static6, s_elsz, s_bef, elsz, bef, egyen})
    c->create();
  return *this;
}

const platform::ClassInfo& _FO_EGYEN::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_FO_EGYEN", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

Balance balanceOf(double invoiced, double paid) {
  // The sign of the difference picks the side: 12000 invoiced and 15000 paid give b = -3000, shown
  // as 3000 with "követel" in colour 3; 15000 against 12000 shows 3000 with "tartozik". Equal sums
  // show 0 and an empty side word.
  const double b = invoiced - paid;
  if (b < 0) return {-b, "követel", 3};
  if (b > 0) return {b, "tartozik", 1};
  return {0, "", 1};
}

// Remembers the currently selected area in area_ for both the browse and stabil, so the caller
// must have the person table selected at this moment.
FO_EGYEN::FO_EGYEN(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : _FO_EGYEN(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), area_(db::SELECT()) {
  const auto qfej = platform::memvarGet("qfej");
  setTitle(qfej && qfej->isText() ? qfej->text() : "Személyek egyenlege");
  on.close = [this](const Args&) {
    EndDialog();
    return Value();
  };
  g_meg->Activate(action([this] { EndDialog(); }));
  broz->ConnectDb(area_);
  broz->EnableSearch(Value(true));
  broz->EnableOrder(Value(true));
  broz->type = 12;
  broz->hScroll = false;
  const Value none;
  broz->AddColumnDB(Value::array({Value::array({Value("Azonositó"), Value("kod"), none, Value(5), none, Value(3)}),
                                  Value::array({Value("Név"), Value("nev"), none, Value(29), none, Value(1)})}));
  // Ties the panel to the browse: without this block it would keep the first record's figures
  // while the user scrolls.
  broz->stableBlock = Value::block([this](const Args&) {
    stabil();
    return Value();
  });
  for (const auto& f : {elsz, bef, egyen}) f->Picture(Value("@R 9 999 999 999"));
  pbHelp->mutat = "foegyen";
}

gui::Window& FO_EGYEN::create() {
  if (Status() == 1) return *this;
  _FO_EGYEN::create();
  if (Status() != 1) return *this;
  // Fills the panel for the starting record; it comes after the base create because it writes into
  // the controls.
  stabil();
  return *this;
}

void FO_EGYEN::stabil() {
  // Another area may be selected when the callback comes, so the form's own is selected for the
  // reads and the former one put back at the end.
  const int previous = db::DBSELECTAREA(area_);
  const double invoiced = db::fieldGetByName("PASZKI").numOr(0), paid = db::fieldGetByName("PASZBE").numOr(0);
  const Balance b = balanceOf(invoiced, paid);
  elsz->SetData(Value(invoiced));
  bef->SetData(Value(paid));
  egyen->setPresParam(gui::pp::Fg, Value(b.colour));
  egyen->SetData(Value(b.shown));
  s_tk->setCaption(b.side);
  // Right-aligned in four characters: a count of 7 becomes three blanks and the digit.
  s_elsz->setCaption(platform::STR(db::fieldGetByName("PADBKI").numOr(0), 4));
  s_bef->setCaption(platform::STR(db::fieldGetByName("PADBBE").numOr(0), 4));
  db::DBSELECTAREA(previous);
}

const platform::ClassInfo& FO_EGYEN::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("FO_EGYEN", {&_FO_EGYEN::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

void EGYENLEG() {
  platform::PrivateFrame frame;
  // Declared before the form is made, because its constructor reads qfej for the title.
  frame.declare("qfej", Value("Személyek egyenlege"));
  if (shell::MENUTILT()) return;
  kerno::NYIT(Value(0), "atorzs", std::nullopt, std::nullopt, true);
  db::DBSETORDER(1);
  const auto dolg = platform::memvarGet("pub_dolg");
  // pub_dolg is used as a record number, not a person code; when it is missing or 0 the browse
  // starts on the first record in order 1.
  const long chosen = dolg ? static_cast<long>(dolg->numOr(0)) : 0;
  if (chosen == 0) db::DBGOTOP();
  else db::DBGOTO(chosen);
  auto form = std::make_shared<FO_EGYEN>(gui::AppDesktop(), groups::appWindow());
  form->SetModal();
  form->create();
  kerno::MYCENTER(Value(vexa2::GETAPP()), form);
  form->ShowModal();
  shell::EESEMIR("A", "Személyek egyenlege");
  db::DBCLOSEALL();
  shell::MENUIR();
}

}  // namespace dorvanw::payments
