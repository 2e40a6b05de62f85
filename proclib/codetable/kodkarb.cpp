#include "proclib/codetable/kodkarb.h"

#include <algorithm>
#include <cmath>

#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/strings.h"
#include "proclib/codetable/kodfunc.h"
#include "proclib/codetable/kodhelp.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/syssvc/formparts.h"
#include "proclib/table/nyit.h"
#include "proclib/table/rectrans.h"

namespace kerno {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;

namespace {

constexpr long kFormBg = 15;

Value action(std::function<void()> f) {
  return Value::block([f = std::move(f)](const Args&) {
    f();
    return Value();
  });
}

Value formParams(Value pp) {
  if (!pp.isArray()) pp = Value::array();
  pp.items().push_back(Value::array({Value(gui::pp::Bg), Value(kFormBg)}));
  pp.items().push_back(Value::array({Value(gui::pp::Font), Value("8.Arial")}));
  return pp;
}

}  // namespace

// ---------------------------------------------------------------- entry

std::vector<std::string> KODKARBHIV(const Value& torlelott, const Value& torlutan, bool help) {
  KodContext ctx;
  ctx.jixhelp = help;
  loadCaptions(ctx);
  const int caller = db::SELECT();
  const bool opened = db::SELECT("kodtar") == 0;
  if (opened) NYIT(Value(0), "kodtar");
  ctx.lAvult = VANMEZO("kodtar", "ELAVULT");
  {
    auto form = std::make_shared<KODKARB>(ctx, gui::AppDesktop(), gui::AppDesktop());
    form->SetModal();
    form->setTitle("Kódtár karbantartás");
    form->taskList = true;
    form->EnableKelparKeys(true);
    form->torlelott = torlelott;
    form->torlutan = torlutan;
    form->Create();
    MYCENTER(Value(vexa2::GETAPP()), form);
    form->ShowModal();
    form->destroy();
  }
  if (opened) {
    db::DBSELECTAREA("kodtar");
    db::DBCLOSEAREA();
  }
  db::DBSELECTAREA(caller);
  return ctx.esemir;
}

void registerCodeTableProcedures() {
  registerCodeAccessFunctions();
  registerCodeLookups();
  platform::registerFunction("KODKARBHIV", 0, 3, 'A', false, [](const Args& a) {
    Value out = Value::array();
    for (const std::string& text : KODKARBHIV(a[0], a[1], a[2].logicalOr(false))) out.items().push_back(Value(text));
    return out;
  });
}

// ---------------------------------------------------------------- layout

_KODKARB::_KODKARB(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{358, 52}),
               size.value_or(gui::Size{579, 370}), formParams(std::move(presParam)), visible.value_or(false)) {
  editControls = Value::array();
  taskList = true;
  setTitle("kodkarb");
  obrowse = std::make_shared<ABR>(nullptr, nullptr, gui::Point{16, 48}, gui::Size{524, 288});
  obrowse->clipSiblings = true;
  karbgomb = form::button({16, 12}, {100, 24}, "Ka~rbantartás");
  listagomb = form::button({124, 12}, {100, 24}, "~Listázás");
  kilepgomb = form::button({232, 12}, {100, 24}, "~Kilépés");
  pbHelp = std::make_shared<JIXHELP>(nullptr, nullptr, gui::Point{516, 12}, gui::Size{24, 24});
  pbHelp->setCaption("x");
  pbHelp->tabStop = true;
}

gui::Window& _KODKARB::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  drawingArea()->setColorBG(kFormBg);
  vexa2::createOnDrawingArea(*this, {obrowse, karbgomb, listagomb, kilepgomb, pbHelp});
  return *this;
}

// ---------------------------------------------------------------- the window

KODKARB::KODKARB(KodContext& ctx, gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : _KODKARB(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), ctx_(ctx) {
  karbgomb->Activate(action([this] { kodtet(); }));
  kilepgomb->Activate(action([this] { bezar(); }));
  taskList = true;
  loadCategories(ctx_);
  obrowse->enableorder(false);
  obrowse->enablesearch(true);
  obrowse->hScroll = false;
  obrowse->connectarray(ctx_.valkodtomb);
  obrowse->addcolumna(Value::array({kat::Code, "Kategória", "C", 6, 0}));
  obrowse->addcolumna(Value::array({kat::Name, "Megnevezés", "C", 24, 0}));
  obrowse->addcolumna(Value::array({kat::CodeLen, "Kódhossz", "N", 6, 0}));
  obrowse->addcolumna(Value::array({kat::NameLen, "Megn.hossz", "N", 7, 0}));
  obrowse->addcolumna(Value::array({kat::Fixed, "Fix", "C", 3, 0}));
  obrowse->on.itemSelected = [this](const Args&) {
    kodtet();
    return Value();
  };
}

KODKARB& KODKARB::Create() {
  create();
  if (Status() != 1) return *this;
  kodstable();
  if (ctx_.jixhelp) pbHelp->mutat = "proc_kod1";
  else pbHelp->hide();
  return *this;
}

Value KODKARB::currentRow() const {
  const auto& rows = ctx_.valkodtomb.items();
  const int n = obrowse->recno();
  if (rows.empty() || n < 1 || n > static_cast<int>(rows.size())) return {};
  return rows[static_cast<std::size_t>(n - 1)];
}

void KODKARB::bezar() { EndDialog(Value(true)); }

bool KODKARB::kodstable() {
  const Value row = currentRow();
  if (row.isNil() || isPlaceholder(row)) return true;
  db::DBSELECTAREA("kodtar");
  db::DBGOTO(static_cast<long>(el(row, kat::Recno).num()));
  ctx_.pvalkod = db::fieldGetByName("KOD").textOr();
  return true;
}

void KODKARB::pbeolvas() {
  const Value row = currentRow();
  if (!row.isNil()) kerno::pbeolvas(ctx_, row);
}

void KODKARB::kodtet() {
  if (fut) return;
  const Value row = currentRow();
  // The placeholder of an empty table stands for no category: there is nothing to edit.
  if (row.isNil() || isPlaceholder(row)) return;
  fut = true;
  if (loadCategoryItems(ctx_, row)) {
    auto browse = std::make_shared<KODBROW>(ctx_, gui::AppDesktop(), gui::AppDesktop());
    browse->torlelott = torlelott;
    browse->torlutan = torlutan;
    browse->taskList = true;
    browse->setTitle(platform::ALLTRIM(el(row, kat::Name).textOr()));
    browse->SetModal();
    browse->create();
    MYCENTER(Value(vexa2::GETAPP()), browse);
    browse->ShowModal();
    browse->destroy();
    writeBackItems(ctx_);
  }
  obrowse->setInputFocus();
  fut = false;
}

bool KODKARB::kattor() {
  const int n = obrowse->recno();
  if (n < 1 || !deleteCategory(ctx_, static_cast<std::size_t>(n - 1))) return true;
  reconnect();
  return true;
}

void KODKARB::reconnect() {
  obrowse->connectarray(ctx_.valkodtomb);
  obrowse->setInputFocus();
  obrowse->refreshall();
}

// ---------------------------------------------------------------- item browse

Value kodbrowColumns(const KodContext& ctx) {
  auto caption = [&ctx](int n) {
    const auto& rows = ctx.vezer.items();
    const std::size_t i = static_cast<std::size_t>(ctx.vezerind - 1);
    return i < rows.size() ? el(rows[i], n).textOr() : std::string();
  };
  // Half units stay: the grid rounds them.
  auto captionWidth = [](const std::string& text) {
    return std::floor(static_cast<double>(platform::LEN(text)) / 1.25 + 0.5);
  };
  const std::string erp = platform::ALLTRIM(ctx.perp), erp2 = platform::ALLTRIM(ctx.perp2);
  double w[11] = {};
  w[1] = 6;
  w[2] = std::max(18.0, std::min(40.0, ctx.pmh / 2));
  w[6] = 3;
  if (ctx.prmh != 0) w[3] = std::max(12.0, std::min(40.0, ctx.prmh / 2));
  if (!erp.empty()) w[4] = std::max(captionWidth(caption(2)), std::max(7.0, platform::LEN(erp) / 2.0));
  if (!erp2.empty()) w[5] = std::max(captionWidth(caption(3)), std::max(7.0, platform::LEN(erp2) / 2.0));
  if (ctx.pe1h != 0) w[9] = std::max(captionWidth(caption(4)), std::max(6.0, ctx.pe1h / 2));
  if (ctx.pe2h != 0) w[10] = std::max(captionWidth(caption(5)), std::max(6.0, ctx.pe2h / 2));
  double sum = 0;
  for (double x : w) sum += x;
  if (sum < 53) {
    const double rest = 53 - sum;
    if (w[3] == 0) {
      w[2] += rest;
    } else {
      const double half = std::floor(rest / 2 + 0.5);
      w[2] += half;
      w[3] += rest - half;
    }
  }
  Value out = Value::array();
  auto add = [&out](int element, const std::string& heading, const char* type, double length, int decimals,
                    double width) {
    out.items().push_back(
        Value::array({Value(element), Value(heading), Value(type), Value(length), Value(decimals), Value(width)}));
  };
  add(tet::Code, "Kód", "C", 10, 0, w[1]);
  add(tet::Name, "Megnevezés", "C", ctx.pmh, 0, w[2]);
  if (ctx.prmh != 0) add(tet::Short, "Rövid megn.", "C", ctx.prmh, 0, w[3]);
  if (!erp.empty()) add(tet::Value1, caption(2), "N", platform::LEN(erp) + 1.0, pictureDecimals(erp), w[4]);
  if (!erp2.empty()) add(tet::Value2, caption(3), "N", platform::LEN(erp2) + 1.0, pictureDecimals(erp2), w[5]);
  add(tet::Fixed, "Fix", "C", 3, 0, w[6]);
  if (ctx.pe1h != 0) add(tet::Other1, caption(4), "C", ctx.pe1h, 0, w[9]);
  if (ctx.pe2h != 0) add(tet::Other2, caption(5), "C", ctx.pe2h, 0, w[10]);
  return out;
}

Value kodbrowColour(const Value& itemRow) {
  constexpr long kBrown = 14, kRed = 3;
  if (el(itemRow, tet::Obsolete).logicalOr(false)) return Value::array({Value(kBrown), Value()});
  if (el(itemRow, tet::State).textOr() == "T") return Value::array({Value(), Value(kRed)});
  return {};
}

KODBROW::KODBROW(KodContext& ctx, gui::WindowPtr parent, gui::WindowPtr owner)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), gui::Point{350, 74}, gui::Size{619, 391},
               formParams(Value()), false),
      ctx_(ctx) {
  taskList = true;
  setTitle("kodbrow");
  obrowse = std::make_shared<ABR>(nullptr, nullptr, gui::Point{4, 44}, gui::Size{596, 304});
  obrowse->clipSiblings = true;
  kilepgomb = form::button({440, 12}, {100, 24}, "~Vissza");
  kilepgomb->Activate(action([this] { EndDialog(Value(true)); }));
  obrowse->enableorder(true);
  obrowse->enablesearch(true);
  obrowse->connectarray(ctx_.tetel);
  const Value colour = Value::block([this](const Args&) {
    const auto& rows = ctx_.tetel.items();
    const int n = obrowse->recno();
    return n >= 1 && n <= static_cast<int>(rows.size()) ? kodbrowColour(rows[static_cast<std::size_t>(n - 1)])
                                                         : Value();
  });
  const Value columns = kodbrowColumns(ctx_);
  for (const Value& d : columns.items())
    if (auto column = obrowse->addcolumna(d)) column->colorBlock = colour;
}

gui::Window& KODBROW::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  drawingArea()->setColorBG(kFormBg);
  vexa2::createOnDrawingArea(*this, {obrowse, kilepgomb});
  return *this;
}

const platform::ClassInfo& _KODKARB::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_kodkarb", {&kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& KODKARB::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kodkarb", {&_KODKARB::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& KODBROW::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kodbrow", {&kvDialog::staticClassInfo()}).done();
  return info;
}

}  // namespace kerno
