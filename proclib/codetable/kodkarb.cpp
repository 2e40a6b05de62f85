/*
 * Maintains the code table through a chain of modal windows that share one KodContext. KODKARBHIV
 * fills the context, opens the table if needed and shows KODKARB, the list of categories; from
 * there KODKAT edits a category and KODBROW lists the items of one, with KODTETVIEW as the form
 * for a single item. The forms check and collect input, while the store functions they call do the
 * changes to the context and the table. Rows are passed between windows as one-based positions,
 * and a form ends with the code of its row so that its opener can find it again. The underscored
 * classes hold layout only, and their create must succeed before controls or control groups are
 * used.
 */
#include "proclib/codetable/kodkarb.h"

#include <algorithm>
#include <cmath>

#include "classlib/appsvc/app.h"
#include "classlib/appwin/kvcontextmenu.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/codetable/kodform.h"
#include "proclib/codetable/kodfunc.h"
#include "proclib/codetable/kodhelp.h"
#include "proclib/codetable/kodlist.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/validhiba.h"
#include "proclib/syssvc/formparts.h"
#include "proclib/table/nyit.h"
#include "proclib/table/recstamp.h"
#include "proclib/table/rectrans.h"

namespace kerno {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;

namespace {

using kodform::action;
constexpr long kFormBg = kodform::kBackground;
Value formParams(Value pp) { return kodform::params(std::move(pp)); }

// The help button of the maintenance's windows: a small "x" in the tab order.
std::shared_ptr<JIXHELP> helpButton(gui::Point at) {
  auto b = std::make_shared<JIXHELP>(nullptr, nullptr, at, gui::Size{24, 24});
  b->setCaption("x");
  b->tabStop = true;
  return b;
}

// Decides who may change categories and fixed items. If pub_fejl does not exist or is not logical,
// the mode is off.
bool developerMode() { return platform::memvarGet("pub_fejl").value_or(Value()).logicalOr(false); }

}  // namespace

// ---------------------------------------------------------------- entry

std::vector<std::string> KODKARBHIV(const Value& torlelott, const Value& torlutan, bool help) {
  // The windows keep a reference to this local context, so it has to outlive them all.
  KodContext ctx;
  ctx.jixhelp = help;
  loadCaptions(ctx);
  const int caller = db::SELECT();
  // A zero means that the table is not open yet; only then is it opened here and closed again at
  // the end.
  const bool opened = db::SELECT("kodtar") == 0;
  if (opened) NYIT(Value(0), "kodtar");
  ctx.lAvult = VANMEZO("kodtar", "ELAVULT");
  {
    // The inner block releases the form before the table is closed and before the context goes
    // away.
    auto form = std::make_shared<KODKARB>(ctx, gui::AppDesktop(), gui::AppDesktop());
    form->SetModal();
    form->setTitle("Kódtár karbantartás");
    form->taskList = true;
    form->EnableKelparKeys(true);
    // The two blocks are handed on to the item browse, which evaluates them around a deletion with
    // the category and the item code.
    form->torlelott = torlelott;
    form->torlutan = torlutan;
    // Create with a capital letter is the maintenance's own step: it calls create and then adds
    // the context menu, the first category and the help button.
    form->Create();
    MYCENTER(Value(vexa2::GETAPP()), form);
    form->ShowModal();
    form->destroy();
  }
  if (opened) {
    db::DBSELECTAREA("kodtar");
    db::DBCLOSEAREA();
  }
  // The area is selected by number, so the caller gets its own back even if it was an unused one.
  db::DBSELECTAREA(caller);
  return ctx.esemir;
}

// One call makes the access functions, the lookups and the maintenance itself callable by name.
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
  pbHelp = helpButton({516, 12});
}

// Does nothing for a window that already exists and stops when the base could not create it, since
// the controls are placed on its drawing area.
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
  listagomb->Activate(action([this] { lista(); }));
  kilepgomb->Activate(action([this] { bezar(); }));
  taskList = true;
  // The categories have to be loaded before the browse is connected to their array below.
  loadCategories(ctx_);
  obrowse->enableorder(false);
  obrowse->enablesearch(true);
  obrowse->hScroll = false;
  obrowse->softTrack = true;
  obrowse->cursorMode = 3;
  obrowse->connectarray(ctx_.valkodtomb);
  obrowse->addcolumna(Value::array({kat::Code, "Kategória", "C", 6, 0}));
  obrowse->addcolumna(Value::array({kat::Name, "Megnevezés", "C", 24, 0}));
  obrowse->addcolumna(Value::array({kat::CodeLen, "Kódhossz", "N", 6, 0}));
  obrowse->addcolumna(Value::array({kat::NameLen, "Megn.hossz", "N", 7, 0}));
  obrowse->addcolumna(Value::array({kat::Fixed, "Fix", "C", 3, 0}));
  // Choosing a row in the browse does the same as the Karbantartás button.
  obrowse->on.itemSelected = [this](const Args&) {
    kodtet();
    return Value();
  };
  // Runs each time the browse settles on a row, so that ctx_.pvalkod and the table's record
  // pointer follow the highlighted category.
  obrowse->stableBlock = Value::block([this](const Args&) { return Value(kodstable()); });
}

// Opens the category form for a new row or the current one, then reconnects the browse and looks
// for the code the form ended with. Adding is possible even when the table has no category yet.
void KODKARB::katfelmod(bool add) {
  const Value row = currentRow();
  // A change needs a category row; the placeholder of an empty table has none.
  if (!add && (row.isNil() || isPlaceholder(row))) return;
  auto form = std::make_shared<KODKAT>(ctx_, gui::AppDesktop(), gui::AppDesktop());
  form->felv = add;
  form->ttpoz = obrowse->recno();
  form->EnableKelparKeys(true);
  form->SetModal();
  form->create();
  MYCENTER(Value(vexa2::GETAPP()), form);
  const Value code = form->ShowModal();
  form->destroy();
  int poz = 0;
  const auto& rows = ctx_.valkodtomb.items();
  // The row is looked up by code because its position may have changed in the store. With no code,
  // or an unknown one, poz stays 0 and the browse is not repositioned.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (code.isText() && el(rows[i], kat::Code).textOr() == code.textOr()) {
      poz = static_cast<int>(i) + 1;
      break;
    }
  obrowse->connectarray(ctx_.valkodtomb);
  if (poz) obrowse->recno(poz);
  obrowse->refreshall();
  obrowse->setInputFocus();
}

KODKARB& KODKARB::Create() {
  create();
  // Without a window there is nothing to attach the menu to.
  if (Status() != 1) return *this;
  // Categories are kept by the developer only.
  if (developerMode()) {
    // If no menu of the expected kind comes back, the items are left out and the window still
    // works.
    if (auto menu = std::dynamic_pointer_cast<vexa2::kvContextMenu>(CreateContextMenu(Value("Karbantartás")))) {
      menu->AddItem({}, 1001, "Kategória felvitele", action([this] { katfelmod(true); }));
      menu->AddItem({}, 1002, "Kategória módosítása", action([this] { katfelmod(false); }));
      menu->AddItem({}, 1003, "Kategória törlése", action([this] { kattor(); }));
    }
  }
  // Sets the category for the starting row at once, without waiting for the browse to settle for
  // the first time.
  kodstable();
  if (ctx_.jixhelp) pbHelp->mutat = "proc_kod1";
  else pbHelp->hide();
  return *this;
}

// Turns the one-based browse position into a row of ctx_.valkodtomb. An empty list or a position
// outside it gives an empty Value, which callers test with isNil.
Value KODKARB::currentRow() const {
  const auto& rows = ctx_.valkodtomb.items();
  const int n = obrowse->recno();
  if (rows.empty() || n < 1 || n > static_cast<int>(rows.size())) return {};
  return rows[static_cast<std::size_t>(n - 1)];
}

void KODKARB::bezar() { EndDialog(Value(true)); }

// Moves the code table to the record of the current category and stores its code in the context.
// The placeholder row has no record, so it leaves both untouched.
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
  // The qualified name is needed to reach the free function, because the member of the same name
  // hides it here.
  if (!row.isNil()) kerno::pbeolvas(ctx_, row);
}

// Loads the items of the current category, runs the item browse over them and hands the context to
// writeBackItems once the browse has closed. fut blocks a second start while that is going on.
void KODKARB::kodtet() {
  if (fut) return;
  const Value row = currentRow();
  // The placeholder of an empty table stands for no category: there is nothing to edit.
  if (row.isNil() || isPlaceholder(row)) return;
  fut = true;
  if (loadCategoryItems(ctx_, row)) {
    auto browse = std::make_shared<KODBROW>(ctx_, gui::AppDesktop(), gui::AppDesktop());
    // The deletion blocks must be in place before the browse is shown, since it evaluates them
    // from its own delete button.
    browse->torlelott = torlelott;
    browse->torlutan = torlutan;
    browse->taskList = true;
    browse->setTitle(platform::ALLTRIM(el(row, kat::Name).textOr()));
    browse->SetModal();
    // The control group used below is made in create, so it can be disabled only after this call.
    browse->create();
    // A fixed category is changed only by its developer: no new item, no change, no delete.
    if (ctx_.pfix && !developerMode()) browse->SendCtrlGroup(Value(1), Value("disable"));
    MYCENTER(Value(vexa2::GETAPP()), browse);
    browse->ShowModal();
    browse->destroy();
    writeBackItems(ctx_);
  }
  // Reached whether or not the items could be loaded, so that the focus comes back and fut is
  // cleared.
  obrowse->setInputFocus();
  fut = false;
}

void KODKARB::lista() {
  if (fut) return;
  fut = true;
  // The lists read the code table from the selected area, in its key order.
  db::DBSELECTAREA("kodtar");
  auto dialog = std::make_shared<KATLIST>(gui::AppDesktop(), gui::AppDesktop());
  dialog->SetModal();
  dialog->create();
  MYCENTER(Value(vexa2::GETAPP()), dialog);
  dialog->ShowModal();
  dialog->destroy();
  fut = false;
  obrowse->setInputFocus();
}

// deleteCategory takes a zero-based index, so browse row 3 is passed as 2. When it answers .F. the
// browse is left as it is; the method itself answers .T. in both cases.
bool KODKARB::kattor() {
  const int n = obrowse->recno();
  if (n < 1 || !deleteCategory(ctx_, static_cast<std::size_t>(n - 1))) return true;
  reconnect();
  return true;
}

// Gives the browse the array again after rows have gone from it, then redraws.
void KODKARB::reconnect() {
  obrowse->connectarray(ctx_.valkodtomb);
  obrowse->setInputFocus();
  obrowse->refreshall();
}

// ---------------------------------------------------------------- item browse

Value kodbrowColumns(const KodContext& ctx) {
  // vezerind counts from 1. If it points at no row the caption is empty; a value of 0 turns into a
  // huge unsigned index and fails the same test.
  auto caption = [&ctx](int n) {
    const auto& rows = ctx.vezer.items();
    const std::size_t i = static_cast<std::size_t>(ctx.vezerind - 1);
    return i < rows.size() ? el(rows[i], n).textOr() : std::string();
  };
  // Half units stay: the grid rounds them.
  auto captionWidth = [](const std::string& text) {
    // Converts a caption's length to column width: 10 characters give 8.5, cut down to 8.
    return std::floor(static_cast<double>(platform::LEN(text)) / 1.25 + 0.5);
  };
  const std::string erp = platform::ALLTRIM(ctx.perp), erp2 = platform::ALLTRIM(ctx.perp2);
  // Each slot belongs to one column and stays 0 when the category does not use it; slots 0, 7 and
  // 8 are not used at all. The sum below therefore counts only the columns that will be shown.
  double w[11] = {};
  w[1] = 6;
  // Half the length, kept between 18 and 40: a name of 30 characters gives 15 and so 18, one of 60
  // gives 30, one of 100 gives 50 and so 40.
  w[2] = std::max(18.0, std::min(40.0, ctx.pmh / 2));
  w[6] = 3;
  if (ctx.prmh != 0) w[3] = std::max(12.0, std::min(40.0, ctx.prmh / 2));
  // The wider of caption and number wins, with at least 7. A picture of 9 characters needs 4.5, so
  // a 10-character caption with its 8 decides.
  if (!erp.empty()) w[4] = std::max(captionWidth(caption(2)), std::max(7.0, platform::LEN(erp) / 2.0));
  if (!erp2.empty()) w[5] = std::max(captionWidth(caption(3)), std::max(7.0, platform::LEN(erp2) / 2.0));
  if (ctx.pe1h != 0) w[9] = std::max(captionWidth(caption(4)), std::max(6.0, ctx.pe1h / 2));
  if (ctx.pe2h != 0) w[10] = std::max(captionWidth(caption(5)), std::max(6.0, ctx.pe2h / 2));
  double sum = 0;
  for (double x : w) sum += x;
  // Widens narrow layouts to 53. With only code, name and fixed at 6, 18 and 3 the sum is 27, and
  // the name takes the missing 26 and becomes 44; the upper limit of 40 is not applied again.
  if (sum < 53) {
    const double rest = 53 - sum;
    if (w[3] == 0) {
      w[2] += rest;
    } else {
      // With a short name the rest is shared, the odd unit going to the name: a rest of 13 splits
      // into 7 and 6. Subtracting for the second part keeps the total at exactly 53.
      const double half = std::floor(rest / 2 + 0.5);
      w[2] += half;
      w[3] += rest - half;
    }
  }
  Value out = Value::array();
  // The order of the values is what addcolumna expects: element of the item row, heading, type,
  // length, decimals, width.
  auto add = [&out](int element, const std::string& heading, const char* type, double length, int decimals,
                    double width) {
    out.items().push_back(
        Value::array({Value(element), Value(heading), Value(type), Value(length), Value(decimals), Value(width)}));
  };
  add(tet::Code, "Kód", "C", 10, 0, w[1]);
  add(tet::Name, "Megnevezés", "C", ctx.pmh, 0, w[2]);
  if (ctx.prmh != 0) add(tet::Short, "Rövid megn.", "C", ctx.prmh, 0, w[3]);
  // The length is one more than the picture's, so a picture of 6 characters gives a column length
  // of 7.
  if (!erp.empty()) add(tet::Value1, caption(2), "N", platform::LEN(erp) + 1.0, pictureDecimals(erp), w[4]);
  if (!erp2.empty()) add(tet::Value2, caption(3), "N", platform::LEN(erp2) + 1.0, pictureDecimals(erp2), w[5]);
  add(tet::Fixed, "Fix", "C", 3, 0, w[6]);
  if (ctx.pe1h != 0) add(tet::Other1, caption(4), "C", ctx.pe1h, 0, w[9]);
  if (ctx.pe2h != 0) add(tet::Other2, caption(5), "C", ctx.pe2h, 0, w[10]);
  return out;
}

// Gives a pair of colours in which an empty element leaves that colour alone. Obsolete is tested
// first, so a row that is both obsolete and marked deleted is shown as obsolete. An ordinary row
// gets an empty Value.
Value kodbrowColour(const Value& itemRow) {
  constexpr long kBrown = 14, kRed = 3;
  if (el(itemRow, tet::Obsolete).logicalOr(false)) return Value::array({Value(kBrown), Value()});
  if (el(itemRow, tet::State).textOr() == "T") return Value::array({Value(), Value(kRed)});
  return {};
}

// Builds the whole item browse from the context: buttons, the array ctx_.tetel and the columns
// that suit the category. The context must already hold the loaded items, because the columns are
// derived from its lengths and pictures here and not later.
KODBROW::KODBROW(KodContext& ctx, gui::WindowPtr parent, gui::WindowPtr owner)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), gui::Point{350, 74}, gui::Size{619, 391},
               formParams(Value()), false),
      ctx_(ctx) {
  taskList = true;
  setTitle("kodbrow");
  obrowse = std::make_shared<ABR>(nullptr, nullptr, gui::Point{4, 44}, gui::Size{596, 304});
  obrowse->clipSiblings = true;
  modosit = form::button({4, 12}, {100, 24}, "~Módosítás");
  felvisz = form::button({112, 12}, {100, 24}, "~Felvitel");
  torles = form::button({220, 12}, {100, 24}, "~Törlés");
  listaz = form::button({328, 12}, {100, 24}, "~Listázás");
  kilepgomb = form::button({436, 12}, {100, 24}, "~Vissza");
  pbHelp = helpButton({576, 12});
  modosit->Activate(action([this] { modfelv(false); }));
  felvisz->Activate(action([this] { modfelv(true); }));
  torles->Activate(action([this] { torol(); }));
  listaz->Activate(action([this] { tetlis(); }));
  kilepgomb->Activate(action([this] { EndDialog(Value(true)); }));
  // Choosing a row opens it for change, the same as Módosítás. This way does not pass through the
  // button, so modfelv has to test its own conditions.
  obrowse->on.itemSelected = [this](const Args&) {
    modfelv(false);
    return Value();
  };
  obrowse->stableBlock = Value::block([this](const Args&) {
    tetelstable();
    return Value(true);
  });
  obrowse->enableorder(true);
  obrowse->enablesearch(true);
  obrowse->softTrack = true;
  obrowse->hScroll = true;
  obrowse->connectarray(ctx_.tetel);
  // The colour is asked for by the browse's current position, and a position outside the array
  // gives no colour.
  const Value colour = Value::block([this](const Args&) {
    const auto& rows = ctx_.tetel.items();
    const int n = obrowse->recno();
    return n >= 1 && n <= static_cast<int>(rows.size()) ? kodbrowColour(rows[static_cast<std::size_t>(n - 1)])
                                                         : Value();
  });
  const Value columns = kodbrowColumns(ctx_);
  // All columns share the one block, so a deleted or obsolete item is coloured across its whole
  // row. A column that could not be added is passed over.
  for (const Value& d : columns.items())
    if (auto column = obrowse->addcolumna(d)) column->colorBlock = colour;
}

// Group 1 holds the three buttons that change items, so KODKARB can disable them together for a
// fixed category while listing and leaving stay available.
gui::Window& KODBROW::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  drawingArea()->setColorBG(kFormBg);
  vexa2::createOnDrawingArea(*this, {obrowse, modosit, felvisz, torles, listaz, kilepgomb, pbHelp});
  AddCtrlGroup(Value(1), Value::array({Value(std::static_pointer_cast<platform::Object>(felvisz)),
                                       Value(std::static_pointer_cast<platform::Object>(modosit)),
                                       Value(std::static_pointer_cast<platform::Object>(torles))}));
  if (ctx_.jixhelp) pbHelp->mutat = "proc_kod2";
  else pbHelp->hide();
  return *this;
}

// One-based position in ctx_.tetel, or 0 when the browse stands on no row; callers subtract 1
// before indexing.
int KODBROW::currentRow() const {
  const int n = obrowse->recno();
  return n >= 1 && n <= static_cast<int>(ctx_.tetel.items().size()) ? n : 0;
}

// Adjusts the delete button to the current row. The status test is needed because the browse may
// settle before the window has been created.
void KODBROW::tetelstable() {
  const int n = currentRow();
  if (n == 0 || Status() != 1) return;
  const Value row = ctx_.tetel.items()[static_cast<std::size_t>(n - 1)];
  // Deleting is not offered for an obsolete item. The early return also leaves the button's
  // caption as the last row set it.
  if (el(row, tet::Obsolete).logicalOr(false)) {
    torles->disable();
    return;
  }
  // A fixed category outside developer mode keeps its buttons as it was shown: disabled.
  if (!(ctx_.pfix && !developerMode())) torles->enable();
  // State T marks an item deleted in this session's list, and on such a row the same button takes
  // the deletion back.
  torles->SetCaption(Value(el(row, tet::State).textOr() == "T" ? "~Törlés visszavon" : "~Törlés"));
}

void KODBROW::tetlis() {
  if (fut) return;
  fut = true;
  kodTetelLista(ctx_);
  obrowse->setInputFocus();
  fut = false;
}

// Shows the array again after the item form and goes to the row with the returned code. If the
// code is not a text or is not found, an empty Value is passed in place of a position.
void KODBROW::afterForm(const Value& code) {
  int poz = 0;
  const auto& rows = ctx_.tetel.items();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (code.isText() && el(rows[i], tet::Code).textOr() == code.textOr()) {
      poz = static_cast<int>(i) + 1;
      break;
    }
  obrowse->connectarray(ctx_.tetel);
  obrowse->refreshall(poz ? Value(poz) : Value());
  obrowse->setInputFocus();
}

// The same form serves adding, changing and deleting. It learns its row and mode from these two
// members, which must be set before create fills the fields.
std::shared_ptr<KODTETVIEW> KODBROW::itemForm(int row, bool add) {
  auto form = std::make_shared<KODTETVIEW>(ctx_, gui::AppDesktop(), gui::AppDesktop());
  form->ttpoz = row;
  form->felv = add;
  form->EnableKelparKeys(true);
  return form;
}

// Opens the item form on the current row. The answer is .F. when a form is already running, no row
// is current or the category is fixed.
bool KODBROW::modfelv(bool add) {
  if (fut) return false;
  const int n = currentRow();
  if (n == 0) return false;
  const Value row = ctx_.tetel.items()[static_cast<std::size_t>(n - 1)];
  // An item marked deleted cannot be changed; its deletion has to be taken back first.
  if (!add && el(row, tet::State).textOr() == "T") {
    obrowse->setInputFocus();
    return true;
  }
  // The only row of an empty list is the placeholder. Changing it makes no sense, so the request
  // becomes an addition.
  if (el(row, tet::Name).textOr() == kEmptyItemName) add = true;
  // The disabled buttons do not cover a row chosen in the browse itself, so the fixed category is
  // tested here as well.
  if (ctx_.pfix && !developerMode()) {
    obrowse->setInputFocus();
    return false;
  }
  fut = true;
  auto form = itemForm(n, add);
  form->SetModal();
  form->create();
  const Value code = form->ShowModal();
  form->destroy();
  afterForm(code);
  fut = false;
  return true;
}

// Shows the item in the form with its OK button turned into delete or undelete, so that the user
// sees what is affected before confirming.
bool KODBROW::torol() {
  if (fut) return false;
  const int n = currentRow();
  if (n == 0) return false;
  const Value row = ctx_.tetel.items()[static_cast<std::size_t>(n - 1)];
  // The placeholder of an empty list is no item and cannot be deleted.
  if (el(row, tet::Name).textOr() == kEmptyItemName) {
    obrowse->setInputFocus();
    return false;
  }
  fut = true;
  auto form = itemForm(n, false);
  const bool undelete = el(row, tet::State).textOr() == "T";
  form->rendbengomb->setCaption(undelete ? "~Törlés visszavon" : "~Törlés");
  // Takes the place of the form's own rendben on this button. The raw pointer is deliberate in its
  // effect: a shared one held by the form's own button would keep the form alive for good. The
  // local form outlives the modal run.
  form->rendbengomb->Activate(action([f = form.get(), undelete] { undelete ? f->vitorol() : f->torolIt(); }));
  form->SetModal();
  form->create();
  const Value itemCode = el(row, tet::Code);
  // Without a block the deletion is allowed. With one, only a logical .T. allows it; an answer of
  // another type counts as a refusal.
  bool allowed = true;
  if (torlelott.isBlock()) allowed = torlelott.eval(Args{Value(ctx_.pvalkod), itemCode}).logicalOr(false);
  // The button is disabled after create, which sets the state of the controls itself.
  if (el(row, tet::Fixed).textOr() == "X" && !developerMode()) form->rendbengomb->disable();
  if (!allowed) form->rendbengomb->disable();
  form->ShowModal();
  form->destroy();
  if (allowed && torlutan.isBlock()) torlutan.eval(Args{Value(ctx_.pvalkod), itemCode});
  obrowse->refreshall();
  obrowse->setInputFocus();
  fut = false;
  return true;
}

// ---------------------------------------------------------------- category form

_KODKAT::_KODKAT(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{295, 390}),
               size.value_or(gui::Size{452, 174}), formParams(std::move(presParam)), visible.value_or(false)) {
  taskList = true;
  setTitle("New form");
  editControls = Value::array();
  // Four rows from the top, each label left of its field, the buttons along the bottom.
  auto caption = [](gui::Point at, double width, const std::string& text) {
    return form::label(at, {width, 20}, text, 4);
  };
  auto field = [](gui::Point at, double width) { return form::entry(at, {width, 20}); };
  Static9 = caption({8, 118}, 70, "Választókód:");
  wvalkod = field({80, 118}, 30);
  wvalkod->setBufferLength(10);
  Static10 = caption({120, 118}, 70, "Megnevezés:");
  wmegn = field({192, 118}, 240);
  wmegn->setBufferLength(60);
  Static3 = caption({8, 92}, 60, "Kódhossz:");
  wkh = field({70, 92}, 28);
  Static5 = caption({104, 92}, 70, "Megn. hossz:");
  wmh = field({176, 92}, 28);
  Static51 = caption({210, 92}, 104, "Rövid megn. hossza:");
  wrmh = field({316, 92}, 36);
  wfix = std::make_shared<vexa2::kvCheckBox>(nullptr, nullptr, gui::Point{370, 92}, gui::Size{60, 20});
  wfix->setCaption("Fix");
  Static52 = caption({8, 66}, 76, "Egyéb1 hossz:");
  we1h = field({86, 66}, 28);
  Static53 = caption({130, 66}, 76, "Egyéb2 hossz:");
  we2h = field({208, 66}, 28);
  Static54 = caption({8, 40}, 76, "NUM1 picture:");
  werp = field({86, 40}, 110);
  Static55 = caption({210, 40}, 76, "NUM2 picture:");
  werp2 = field({288, 40}, 110);
  rendbengomb = form::button({8, 8}, {100, 24}, "~Rendben");
  megsemgomb = form::button({116, 8}, {100, 24}, "~Mégsem");
  // Limits the category code to two digit positions, matching the two characters by which items
  // refer to their category.
  wvalkod->Picture(Value("99"));
}

gui::Window& _KODKAT::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  drawingArea()->setColorBG(kFormBg);
  vexa2::createOnDrawingArea(*this, {Static9, wvalkod, Static10, wmegn, Static3, wkh, Static5, wmh, Static51, wrmh,
                                     wfix, Static52, we1h, Static53, we2h, Static54, werp, Static55, werp2,
                                     rendbengomb, megsemgomb});
  return *this;
}

// Wires the checks, pictures and buttons of the category form. The fields are filled only in
// create, because felv and ttpoz are set by the opener after construction.
KODKAT::KODKAT(KodContext& ctx, gui::WindowPtr parent, gui::WindowPtr owner)
    : _KODKAT(std::move(parent), std::move(owner)), ctx_(ctx) {
  // Closing the window stores nothing, but still answers with the row's code so that the list can
  // return to it.
  on.close = [this](const Args&) {
    bezar(rowCode());
    return Value();
  };
  taskList = true;
  setTitle("Kódtári választókód");
  // Each checked field checks itself as it is left, and again, in this order, on OK.
  const std::pair<std::shared_ptr<vexa2::kvSLE>, KatField> checked[] = {
      {wvalkod, KatField::Code},       {wmegn, KatField::Name},        {wkh, KatField::CodeLen},
      {wmh, KatField::NameLen},        {wrmh, KatField::ShortLen},     {we1h, KatField::Other1Len},
      {we2h, KatField::Other2Len}};
  for (const auto& [f, which] : checked) {
    // The block is kept by the field itself, so a shared pointer in it would be a cycle and the
    // field would never be released.
    std::weak_ptr<vexa2::kvSLE> weak = f;
    f->PostValidate(Args{Value::block([this, weak, which = which](const Args& a) {
      return Value(adatell(weak.lock(), which, a[1]));
    })});
    editControls.items().push_back(Value(std::static_pointer_cast<platform::Object>(f)));
  }
  // The pictures bound the lengths: two digits allow up to 99, and the short name's three digits
  // up to 999.
  for (const auto& f : {wvalkod, wkh, wmh, we1h, we2h}) f->Picture(Value("99"));
  wrmh->Picture(Value("999"));
  wmegn->setBufferLength(30);
  rendbengomb->Activate(action([this] { rendben(); }));
  megsemgomb->Activate(action([this] { bezar(rowCode()); }));
}

// Fills the fields from the table record for a change, or with blanks and zeros for a new
// category.
gui::Window& KODKAT::create() {
  if (Status() == 1) return *this;
  _KODKAT::create();
  if (Status() != 1) return *this;
  const auto& rows = ctx_.valkodtomb.items();
  // False when adding, when ttpoz lies outside the list and on the placeholder row; no field is
  // read from the table in those cases.
  const bool onRow = !felv && ttpoz >= 1 && ttpoz <= static_cast<int>(rows.size()) &&
                     !isPlaceholder(rows[static_cast<std::size_t>(ttpoz - 1)]);
  if (onRow) {
    db::DBSELECTAREA("kodtar");
    // The lambdas below read from the current record, so the pointer must be on the category
    // before the first of them is called.
    db::DBGOTO(static_cast<long>(el(rows[static_cast<std::size_t>(ttpoz - 1)], kat::Recno).num()));
  }
  auto text = [&](const char* name, long width) {
    return Value(onRow ? platform::LEFT(db::fieldGetByName(name).textOr(), width) : platform::SPACE(width));
  };
  auto number = [&](const char* name) { return Value(onRow ? db::fieldGetByName(name).numOr(0) : 0.0); };
  wvalkod->SetData(text("KOD", 2));
  wmegn->SetData(text("MEGN", 30));
  wkh->SetData(number("KH"));
  wmh->SetData(number("MH"));
  wrmh->SetData(number("RMH"));
  we1h->SetData(number("E1H"));
  we2h->SetData(number("E2H"));
  werp->SetData(text("ERP", 15));
  werp2->SetData(text("ERP2", 15));
  if (!felv) {
    // The code ties the items to their category, so it can be entered only for a new one.
    wvalkod->disable();
    wfix->SetData(Value(onRow && db::fieldGetByName("FIX").logicalOr(false)));
  }
  if (onRow) {
    // The row as the form read it, so that a change is written over it only as it was.
    using Stamp = vexa2::kvRecordStamp;
    // Puts a re-read value into its field with the same cut as at first, 30 characters for the
    // name and 15 for the pictures.
    auto textIn = [](const std::shared_ptr<vexa2::kvSLE>& f, long width) {
      return [f, width](const Value& v) { f->SetData(Value(platform::LEFT(v.textOr(), width))); };
    };
    stamp_ = Stamp({{"MEGN", "Megnevezés", textIn(wmegn, 30)},
                    Stamp::Shown("KH", "Kódhossz", wkh),
                    Stamp::Shown("MH", "Megn. hossz", wmh),
                    Stamp::Shown("RMH", "Rövid megn. hossza", wrmh),
                    Stamp::Shown("E1H", "Egyéb1 hossz", we1h),
                    Stamp::Shown("E2H", "Egyéb2 hossz", we2h),
                    {"ERP", "NUM1 picture", textIn(werp, 15)},
                    {"ERP2", "NUM2 picture", textIn(werp2, 15)},
                    {"FIX", "Fix", [this](const Value& v) { wfix->SetData(Value(v.logicalOr(false))); }}});
    // Has to happen while the pointer is still on the record the fields were just read from.
    // rendben compares against this state before it stores.
    stamp_.Take();
  }
  return *this;
}

// An empty Value means that ttpoz points at no row, for example after cancelling in an empty list.
Value KODKAT::rowCode() const {
  const auto& rows = ctx_.valkodtomb.items();
  return ttpoz >= 1 && ttpoz <= static_cast<int>(rows.size()) ? el(rows[static_cast<std::size_t>(ttpoz - 1)], kat::Code)
                                                               : Value();
}

// Collects the fields as they stand, without checking or trimming; a field that yields no number
// counts as 0.
KodCategoryEntry KODKAT::entered() const {
  KodCategoryEntry e;
  e.code = wvalkod->GetData().textOr();
  e.name = wmegn->GetData().textOr();
  e.kh = wkh->GetData().numOr(0);
  e.mh = wmh->GetData().numOr(0);
  e.rmh = wrmh->GetData().numOr(0);
  e.e1h = we1h->GetData().numOr(0);
  e.e2h = we2h->GetData().numOr(0);
  e.erp = werp->GetData().textOr();
  e.erp2 = werp2->GetData().textOr();
  e.fixed = wfix->GetData();
  return e;
}

// Answers .T. when the field may be left. The whole entry goes to checkCategoryField along with
// the field's name, so a rule can look at the other fields too.
bool KODKAT::adatell(const std::shared_ptr<vexa2::kvSLE>& field, KatField which, const Value& display) {
  // A disabled field passes: the stored code of a changed category is not checked.
  if (!field || !field->isEnabled()) return true;
  const Value control(std::static_pointer_cast<platform::Object>(field));
  VALIDHIBA(control);
  const std::string message = checkCategoryField(which, entered());
  if (message.empty()) return true;
  VALIDHIBA(Value(message), Value(display.logicalOr(false)), Value(),
            Value(std::static_pointer_cast<platform::Object>(shared_from_this())), Value(), control);
  return false;
}

void KODKAT::bezar(const Value& result) { EndDialog(result); }

// Checks all fields, makes sure that the stored row is still the one shown, then stores and
// closes. With .F. nothing has been stored.
bool KODKAT::rendben() {
  Value failed;
  if (!GENVALID(editControls, failed)) {
    SetFocusTo(failed, true);
    return false;
  }
  // A new category has no earlier state to compare with, so it goes straight to the store.
  if (!felv && stamp_.Taken()) {
    // Another workstation may have changed or deleted the category since the form read it;
    // the lock taken here is the one the store writes under.
    db::DBSELECTAREA("kodtar");
    // The record number comes from the stamp, not from wherever the pointer stands by now.
    db::DBGOTO(stamp_.Recno());
    switch (RECSTAMP_LOCK(stamp_, Value(std::static_pointer_cast<platform::Object>(shared_from_this())))) {
      case vexa2::kvRecordStamp::Outcome::Write:
        break;
      case vexa2::kvRecordStamp::Outcome::Reread:
        return false;  // still editing
      case vexa2::kvRecordStamp::Outcome::Deleted:
        // The row is gone, so there is nothing to write to; the form closes without storing.
        bezar(rowCode());
        return false;
    }
  }
  const int row = storeCategory(ctx_, felv, ttpoz, entered());
  // A result of 0 keeps the old position. Otherwise ttpoz moves to the stored row, so the code
  // returned on the next line is that of the new or changed category.
  if (row != 0) ttpoz = row;
  bezar(rowCode());
  return true;
}

// ---------------------------------------------------------------- item form

_KODTETVIEW::_KODTETVIEW(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                         std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{143, 169}),
               size.value_or(gui::Size{480, 370}), formParams(std::move(presParam)), visible.value_or(false)) {
  taskList = true;
  setTitle("kodtetview");
  editControls = Value::array();
  auto caption = [](double y, const std::string& text) { return form::label({8, y}, {136, 20}, text, 4); };
  auto bold = [](gui::Point at, gui::Size size, const std::string& text) {
    auto l = form::label(at, size, text, 4);
    l->setPresParam(gui::pp::Font, Value("10.System Bold"));
    return l;
  };
  Static1 = form::label({8, 312}, {80, 20}, "Választókód:", 4);
  skod = bold({92, 312}, {40, 20}, "");
  smegn = bold({136, 312}, {330, 20}, "Text");
  Static3 = form::label({8, 288}, {60, 20}, "Kódhossz:", 4);
  skh = form::label({70, 288}, {30, 20}, "", 4);
  Static5 = form::label({108, 288}, {76, 20}, "Megn. hossz:", 4);
  smh = form::label({186, 288}, {30, 20}, "", 4);
  Static51 = form::label({226, 288}, {112, 20}, "Rövid megn. hossz:", 4);
  srmh = form::label({340, 288}, {30, 20}, "", 4);
  Static7 = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, gui::Point{16, 276}, gui::Size{436, 4});
  Static7->type = 12;
  Static7->clipSiblings = true;
  // A buffer of 0 leaves the entry's own limit. The lengths of the category are applied later as
  // pictures by the forms built on this layout.
  auto field = [](double y, double width, int buffer) {
    auto f = form::entry({150, y}, {width, 22});
    if (buffer) f->setBufferLength(buffer);
    return f;
  };
  Static9 = caption(246, "Kód:");
  wkod = field(246, 100, 10);
  Static10 = caption(218, "Megnevezés:");
  wmegn = field(218, 310, 60);
  Static11 = caption(190, "Rövid megnevezés:");
  wrovmegn = field(190, 200, 0);
  s_egyeb1 = caption(162, "Egyéb adat - 1");
  wegyeb1 = field(162, 310, 60);
  s_egyeb2 = caption(134, "Egyéb adat - 2");
  wegyeb2 = field(134, 310, 0);
  s_ertek = caption(106, "Érték:");
  wertek = field(106, 120, 15);
  s_ertek2 = caption(78, "Érték2:");
  wertek2 = field(78, 120, 0);
  wfix = std::make_shared<vexa2::kvCheckBox>(nullptr, nullptr, gui::Point{270, 246}, gui::Size{60, 22});
  wfix->setCaption("Fix");
  elavult = std::make_shared<vexa2::kvCheckBox>(nullptr, nullptr, gui::Point{150, 50}, gui::Size{300, 22});
  elavult->setCaption("NEM aktív ( F1 helpben ne szerepeljen )");
  elavult->tabStop = true;
  rendbengomb = form::button({20, 12}, {100, 24}, "~Rendben");
  megsemgomb = form::button({130, 12}, {100, 24}, "~Mégsem");
  pbHelp = helpButton({440, 12});
}

gui::Window& _KODTETVIEW::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  drawingArea()->setColorBG(kFormBg);
  vexa2::createOnDrawingArea(*this, {Static1, skod, smegn, Static3, skh, Static5, smh, Static51, srmh, Static7,
                                     Static9, wkod, wfix, Static10, wmegn, Static11, wrovmegn, s_egyeb1, wegyeb1,
                                     s_egyeb2, wegyeb2, s_ertek, wertek, s_ertek2, wertek2, rendbengomb, megsemgomb,
                                     elavult, pbHelp});
  // The group is made from editControls as filled at this moment, so a derived form has to call
  // checkFieldsWith in its constructor, before create.
  AddCtrlGroup(Value(2), editControls);
  return *this;
}

// Reads disabled fields as well, so what create put into them is carried along unchanged.
// KODTETVIEW then replaces the code on a change, and KODTET clears the fixed flag.
KodItemEntry _KODTETVIEW::entered() const {
  KodItemEntry e;
  e.code = wkod->GetData().textOr();
  e.name = wmegn->GetData().textOr();
  e.shortName = wrovmegn->GetData().textOr();
  e.other1 = wegyeb1->GetData().textOr();
  e.other2 = wegyeb2->GetData().textOr();
  e.value1 = wertek->GetData().numOr(0);
  e.value2 = wertek2->GetData().numOr(0);
  e.fixed = wfix->GetData();
  e.obsolete = elavult->GetData();
  return e;
}

// Element 1 is the category code; 2 to 5 are the captions of the two values and the two other
// texts. A row with fewer than five elements leaves the default captions standing.
void _KODTETVIEW::setCaptions(const Value& captionRow) {
  if (!captionRow.isArray() || captionRow.items().size() < 5) return;
  s_ertek->setCaption(el(captionRow, 2).textOr());
  s_ertek2->setCaption(el(captionRow, 3).textOr());
  s_egyeb1->setCaption(el(captionRow, 4).textOr());
  s_egyeb2->setCaption(el(captionRow, 5).textOr());
}

// Only the code and the name have checks. The list is started afresh, so it holds just these two,
// in the order in which they are checked on OK.
void _KODTETVIEW::checkFieldsWith(
    std::function<bool(const std::shared_ptr<vexa2::kvSLE>&, const Value&)> check) {
  editControls = Value::array();
  for (const auto& f : {wkod, wmegn}) {
    // The field keeps the block, so the block holds the field weakly. Should the field be gone,
    // the check gets a null pointer, which the adatell methods let pass.
    std::weak_ptr<vexa2::kvSLE> weak = f;
    f->PostValidate(Args{Value::block([check, weak](const Args& a) { return Value(check(weak.lock(), a[1])); })});
    editControls.items().push_back(Value(std::static_pointer_cast<platform::Object>(f)));
  }
}

KODTETVIEW::KODTETVIEW(KodContext& ctx, gui::WindowPtr parent, gui::WindowPtr owner)
    : _KODTETVIEW(std::move(parent), std::move(owner)), ctx_(ctx) {
  on.close = [this](const Args&) {
    bezar(rowCode());
    return Value();
  };
  AutoAccelerator(false);
  fut = false;
  taskList = true;
  Center(vexa2::GETAPP());
  setTitle("Kódtári tétel");
  // The captions of the optional fields are the category's own, or the defaults.
  const auto& captions = ctx_.vezer.items();
  // An index outside the list, including the wrapped one from a vezerind of 0, leaves the layout's
  // captions in place.
  if (const std::size_t i = static_cast<std::size_t>(ctx_.vezerind - 1); i < captions.size()) setCaptions(captions[i]);
  skod->setCaption(ctx_.pvalkod);
  smegn->setCaption(ctx_.pvmegn);
  skh->setCaption(platform::ALLTRIM(platform::STR(ctx_.pkh, 10)));
  smh->setCaption(platform::ALLTRIM(platform::STR(ctx_.pmh, 10)));
  srmh->setCaption(platform::ALLTRIM(platform::STR(ctx_.prmh, 10)));
  checkFieldsWith([this](const std::shared_ptr<vexa2::kvSLE>& f, const Value& display) { return adatell(f, display); });
  auto repeat = [](double n, char c) { return std::string(static_cast<std::size_t>(std::max(n, 0.0)), c); };
  // With a code length of 3 the picture is @K !!!: the function K clears the old text when typing
  // starts, and each exclamation mark takes one character in upper case.
  wkod->Picture(Value("@K " + repeat(ctx_.pkh, '!')));
  wmegn->Picture(Value("@K " + repeat(ctx_.pmh, 'X')));
  wrovmegn->Picture(Value("@K " + repeat(ctx_.prmh, 'X')));
  wegyeb1->Picture(Value("@K " + repeat(ctx_.pe1h, 'X')));
  wegyeb2->Picture(Value("@K " + repeat(ctx_.pe2h, 'X')));
  // Without a picture none is set; create disables such a field.
  if (!platform::ALLTRIM(ctx_.perp).empty()) wertek->Picture(Value("@K " + platform::ALLTRIM(ctx_.perp)));
  if (!platform::ALLTRIM(ctx_.perp2).empty()) wertek2->Picture(Value("@K " + platform::ALLTRIM(ctx_.perp2)));
  rendbengomb->Activate(action([this] { rendben(); }));
  megsemgomb->Activate(action([this] { bezar(rowCode()); }));
}

// Loads the row at ttpoz, or blanks when adding, and then switches off what the category or the
// user's mode does not allow.
gui::Window& KODTETVIEW::create() {
  if (Status() == 1) return *this;
  _KODTETVIEW::create();
  if (Status() != 1) return *this;
  // The row is fetched even when adding, so ttpoz must be valid in both modes. KODBROW ensures
  // this by opening the form only on a current row, which in an empty list is the placeholder.
  const Value row = ctx_.tetel.items()[static_cast<std::size_t>(ttpoz - 1)];
  auto blanks = [](double n) { return Value(platform::SPACE(static_cast<long>(n))); };
  wkod->SetData(felv ? blanks(ctx_.pkh) : el(row, tet::Code));
  wmegn->SetData(felv ? blanks(ctx_.pmh) : el(row, tet::Name));
  wrovmegn->SetData(felv ? blanks(ctx_.prmh) : el(row, tet::Short));
  wegyeb1->SetData(felv ? blanks(ctx_.pe1h) : el(row, tet::Other1));
  wegyeb2->SetData(felv ? blanks(ctx_.pe2h) : el(row, tet::Other2));
  wertek->SetData(felv ? Value(0) : el(row, tet::Value1));
  wertek2->SetData(felv ? Value(0) : el(row, tet::Value2));
  wfix->SetData(Value(!felv && el(row, tet::Fixed).textOr() == "X"));
  if (!felv) wkod->disable();
  // Outside developer mode the fixed flag can be seen but not changed, and a fixed item cannot be
  // stored.
  if (!developerMode()) {
    wfix->disable();
    if (!felv && el(row, tet::Fixed).textOr() == "X") rendbengomb->disable();
  }
  elavult->SetData(Value(el(row, tet::Obsolete).logicalOr(false)));
  if (!ctx_.lAvult) elavult->hide();
  // Length 0 or an empty picture means that the category has no such data, so the field stays
  // visible but closed to input.
  if (ctx_.prmh == 0) wrovmegn->disable();
  if (ctx_.pe1h == 0) wegyeb1->disable();
  if (ctx_.pe2h == 0) wegyeb2->disable();
  if (platform::ALLTRIM(ctx_.perp).empty()) wertek->disable();
  if (platform::ALLTRIM(ctx_.perp2).empty()) wertek2->disable();
  if (ctx_.jixhelp) pbHelp->mutat = "proc_kod3";
  else pbHelp->hide();
  return *this;
}

Value KODTETVIEW::rowCode() const {
  const auto& rows = ctx_.tetel.items();
  return ttpoz >= 1 && ttpoz <= static_cast<int>(rows.size()) ? el(rows[static_cast<std::size_t>(ttpoz - 1)], tet::Code)
                                                               : Value();
}

// Clears fut, which rendben and markRow raise before they end the form through here.
void KODTETVIEW::bezar(const Value& result) {
  fut = false;
  EndDialog(result);
}

// Checks, stores and closes; fut keeps a second press from storing twice. A failed check must
// clear it again, or the OK button would stay dead.
bool KODTETVIEW::rendben() {
  if (fut) return false;
  fut = true;
  // Each field checks itself with the report in a box; the first that fails takes the focus.
  Value failed;
  if (!GENVALID(GetCtrlGroup(Value(2)), failed)) {
    SetFocusTo(failed, true);
    fut = false;
    return false;
  }
  KodItemEntry entry = entered();
  // A stored code is shown, not edited: the row keeps it as it was loaded.
  if (!felv) entry.code = rowCode().textOr();
  // storeItem answers with the position of the row, which rowCode then uses to return the stored
  // code to the browse.
  ttpoz = storeItem(ctx_, felv, ttpoz, entry);
  bezar(rowCode());
  return true;
}

// Answers .T. when the field may be left. checkItemCode gets the context because the code depends
// on the category and its other items; the name is checked by itself.
bool KODTETVIEW::adatell(const std::shared_ptr<vexa2::kvSLE>& field, const Value& display) {
  if (!field || !field->isEnabled()) return true;
  const Value control(std::static_pointer_cast<platform::Object>(field));
  VALIDHIBA(control);
  std::string message;
  if (field == wkod) message = checkItemCode(ctx_, field->GetData().textOr());
  else if (field == wmegn) message = checkItemName(field->GetData().textOr());
  if (message.empty()) return true;
  VALIDHIBA(Value(message), Value(display.logicalOr(false)),
            Value(), Value(std::static_pointer_cast<platform::Object>(shared_from_this())), Value(), control);
  return false;
}

bool KODTETVIEW::torolIt() { return markRow(false); }

bool KODTETVIEW::vitorol() { return markRow(true); }

// Marks or unmarks the row in the context and closes the form. It ends with a logical value
// instead of a code, which torol does not use: it only redraws the browse.
bool KODTETVIEW::markRow(bool undo) {
  if (fut) return false;
  fut = true;
  if (undo) undeleteItem(ctx_, ttpoz);
  else markItemDeleted(ctx_, ttpoz);
  bezar(Value(true));
  return true;
}

// Built once on the first call. The name given here is the one the class is known by at run time,
// and the base class is described before it.
const platform::ClassInfo& _KODKARB::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_kodkarb", {&kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& KODKARB::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kodkarb", {&_KODKARB::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& _KODKAT::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_kodkat", {&kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& KODKAT::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kodkat", {&_KODKAT::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& _KODTETVIEW::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_kodtetview", {&kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& KODTETVIEW::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kodtetview", {&_KODTETVIEW::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& KODBROW::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kodbrow", {&kvDialog::staticClassInfo()}).done();
  return info;
}

}  // namespace kerno
