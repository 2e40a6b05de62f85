#include "proclib/codetable/kodkarb.h"

#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/strings.h"
#include "proclib/codetable/kodfunc.h"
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

KODBROW::KODBROW(KodContext& ctx, gui::WindowPtr parent, gui::WindowPtr owner)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), gui::Point{200, 60}, gui::Size{640, 400},
               formParams(Value()), false),
      ctx_(ctx) {
  taskList = true;
  obrowse = std::make_shared<ABR>(nullptr, nullptr, gui::Point{16, 48}, gui::Size{596, 300});
  obrowse->clipSiblings = true;
  kilepgomb = form::button({512, 12}, {100, 24}, "~Kilépés");
  kilepgomb->Activate(action([this] { EndDialog(Value(true)); }));
  obrowse->enableorder(false);
  obrowse->hScroll = false;
  obrowse->connectarray(ctx_.tetel);
  obrowse->addcolumna(Value::array({tet::Code, "Kód", "C", static_cast<int>(ctx_.pkh < 4 ? 4 : ctx_.pkh), 0}));
  obrowse->addcolumna(Value::array({tet::Name, "Megnevezés", "C", static_cast<int>(ctx_.pmh < 10 ? 10 : ctx_.pmh), 0}));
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
