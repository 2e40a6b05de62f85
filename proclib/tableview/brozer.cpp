// The viewer window: layout, entry and event loop, menu, keys, resizing, the record line,
// the refresh timer and the write-back of an edited cell.

#include "proclib/tableview/brozer.h"

#include "proclib/tableview/layout.h"

#include <algorithm>

#include "classlib/appsvc/app.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/status/progress.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workarea.h"
#include "platform/db/workspace.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/tableview/layout.h"

namespace kerno {

using platform::Args;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;
namespace key = gui::key;

namespace {

// area(), the command frame and the clean-up in BROWSER find the viewer's table by this alias
// rather than by a stored pointer, so none of them holds on to an area that has been closed or
// replaced.
constexpr const char* Alias = "brozer_fil";

// Builds the field without creating its window; _BROZER::create does that together with the other
// controls. editAble is off because the text comes from the viewer, not from the user.
std::shared_ptr<vexa2::kvSLE> statusField(const gui::WindowPtr& area, gui::Point pos, gui::Size size) {
  auto f = std::make_shared<vexa2::kvSLE>(area, nullptr, pos, size, tableview::entryColours());
  f->editAble = false;
  return f;
}

}  // namespace

// ---------------------------------------------------------------- refresh timer

FRISSIT& FRISSIT::indul() {
  // Set before the test of the timer, so a call while it already runs permits the rounds again
  // without a second start or a reset count.
  mehet_ = true;
  if (timer_.active()) return *this;
  waited_ = 0;
  execute();
  timer_.start(Tick, [this] { tick(); });
  return *this;
}

FRISSIT& FRISSIT::leall() {
  // The flag goes down as well as the timer, so a tick that still arrives is dropped in tick().
  // Several ways of closing end here; a repeated call does no more than repeat both steps.
  mehet_ = false;
  timer_.stop();
  return *this;
}

// The timer ticks at a fixed pace and the rounds are counted out of its ticks, so that an
// interval changed meanwhile is taken at the next round without restarting the timer.
void FRISSIT::tick() {
  if (!mehet_) return;
  // Tick and fris_time are in the same unit, hundredths: with the default 600 a round comes at the
  // 120th tick, six seconds after the last. The max() keeps a zero or negative interval workable,
  // one round per tick.
  waited_ += Tick;
  if (waited_ < std::max(1, viewer_.fris_time)) return;
  waited_ = 0;
  execute();
}

// One round: a redraw requested while the viewer allows it.
void FRISSIT::execute() {
  // Only the memvar is set. BROWSER's loop reads it, redraws and clears it, so several requests
  // before one pass cost a single redraw. A read-only viewer asks for none.
  if (mehet_ && viewer_.fris_mehet && !viewer_.csakolv) platform::setPub("auto_fris", Value(true));
}

// ---------------------------------------------------------------- layout

const platform::ClassInfo& _BROZER::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_BROZER", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

_BROZER::_BROZER(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{523, 95}),
               size.value_or(gui::Size{582, 415}), tableview::withFont(presParam), visible) {
  taskList = true;
  setTitle("New form");
}

gui::Window& _BROZER::create() {
  // The base class goes first because the controls are placed on its drawing area.
  kvDialog::create();
  auto area = drawingArea();
  obrowse = std::make_shared<VygEditBrowse>(area, nullptr, gui::Point{4, 48}, gui::Size{552, 304});
  obrowse->clipSiblings = true;
  obrowse->type = 2;
  reksorsz = statusField(area, {8, 8}, {132, 20});
  indnev = statusField(area, {144, 8}, {116, 20});
  kulcs = statusField(area, {264, 8}, {244, 20});
  filterki = statusField(area, {512, 8}, {52, 20});
  vonal = std::make_shared<vexa2::kvStatic>(area, nullptr, gui::Point{4, 36}, gui::Size{548, 4});
  vonal->clipSiblings = true;
  vonal->type = 12;
  // The lines above only build the objects; this loop gives them their windows. A control added to
  // the layout has to be listed here too.
  for (const gui::WindowPtr& w : std::initializer_list<gui::WindowPtr>{obrowse, reksorsz, indnev, kulcs, filterki, vonal})
    w->create();
  return *this;
}

// ---------------------------------------------------------------- the viewer

const platform::ClassInfo& BROZER::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("BROZER", {&_BROZER::staticClassInfo()}).done();
  return info;
}

// ot1 gets a reference to a viewer still under construction. It only stores it; the timer waits
// for create().
BROZER::BROZER(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
               std::optional<gui::Size> size, Value presParam, bool visible)
    : _BROZER(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), ot1(*this) {
  platform::setPub("filterkif", Value(std::string()));
  setTitle("DEDOROZ");
  maxButton = true;
  border = 2;
  EnableChildResize(true);
  // Closing by the frame takes the same way as Esc and the Kilépés item, so the flag that ends
  // BROWSER's loop is set in each case.
  on.close = [this](const Args&) {
    bezar();
    return Value();
  };
}

// The timer's callback holds a plain pointer to ot1, so it must be stopped even when the window
// goes without destroy().
BROZER::~BROZER() { ot1.leall(); }

// Looked up anew at each call. The grid's blocks can run with no table open, which is why they
// test the result for null.
db::WorkArea* BROZER::area() const { return db::Workspace::current().area(Alias); }

gui::Window& BROZER::create() {
  _BROZER::create();
  filterki->setColorFG(3);
  // The grid's data source: the viewer's table, moved a record at a time; its position for
  // the scroll bar is the table's relative position scaled to 0..1000.
  auto& g = *obrowse;
  g.skipBlock = Value::block([this](const Args& a) {
    auto* w = area();
    if (!w) return Value(0);
    const long n = long(a[0].numOr());
    // Skipping 0 re-reads the record, so a redraw shows what another workstation wrote.
    if (n == 0) {
      w->skip(0);
      return Value(0);
    }
    return Value(double(w->skipper(n)));
  });
  g.goTopBlock = Value::block([this](const Args&) {
    if (auto* w = area()) w->goTop();
    return Value();
  });
  g.goBottomBlock = Value::block([this](const Args&) {
    if (auto* w = area()) w->goBottom();
    return Value();
  });
  // An empty table, or one whose filter lets nothing through, shows no row.
  g.phyPosBlock = Value::block([this](const Args&) {
    // Record numbers start at 1, so 0 cannot be mistaken for a real row.
    auto* w = area();
    return Value(w && !w->eof() ? double(w->recNo()) : 0.0);
  });
  g.posBlock = Value::block([this](const Args&) {
    auto* w = area();
    // A table at 25 percent gives 250, and goPosBlock divides by 10 to get 25 back. The factor,
    // its inverse and the 1000 of lastPosBlock belong together.
    return Value(w ? w->position() * 10 : 0.0);
  });
  g.goPosBlock = Value::block([this](const Args& a) {
    if (auto* w = area()) w->goPosition(a[0].numOr() / 10);
    return Value();
  });
  g.lastPosBlock = Value::block([](const Args&) { return Value(1000); });
  g.firstPosBlock = Value::block([](const Args&) { return Value(0); });
  g.softTrack = false;
  // The record line follows the grid through this block, so stabil() needs no call from the
  // movement keys.
  g.stableBlock = Value::block([this](const Args&) {
    stabil();
    return Value();
  });
  g.on.keyboard = [this](const Args& a) { return billkez(int(a[0].numOr())); };
  on.resize = [this](const Args&) {
    meretez();
    return Value();
  };
  const gui::Size s = currentSize();
  // The same margins as in meretez(), 20 across and 120 down. If they differed, the first resize
  // would make the grid jump.
  obrowse->setSize({s.w - 20, s.h - 120});
  stabil();
  obrowse->setInputFocus();
  // Started once the controls exist. The first round requests nothing yet, because fris_mehet is
  // false until a command or a written value sets it.
  ot1.indul();
  for (const auto& f : {reksorsz, indnev, kulcs, filterki}) f->tabStop = false;
  return *this;
}

void BROZER::destroy() {
  // Stopped before the windows are taken down, so that no tick falls in between.
  ot1.leall();
  _BROZER::destroy();
}

void BROZER::bezar() {
  // Leaves the table open: bezar_ ends the loop in BROWSER, which then closes the table and
  // restores directory and settings. The flag is up before EndDialog, so code running during the
  // close can already see it.
  ot1.leall();
  bezar_ = true;
  EndDialog();
}

void BROZER::focusGrid() {
  // A command may have closed the window, so the focus moves only while the grid still has the
  // status of a created control.
  if (obrowse && obrowse->Status() == 1) obrowse->setInputFocus();
}

void BROZER::command(const std::function<void()>& body) {
  // The refresh is barred first, so ticks during a dialog opened by body request no redraw. The
  // alias is selected because unqualified database functions work on the current area. At the end
  // the flag is set to true, not restored, so a command also lifts a pause begun by a mouse click.
  fris_mehet = false;
  db::DBSELECTAREA(Alias);
  body();
  focusGrid();
  fris_mehet = true;
}

void BROZER::meretez() {
  if (!obrowse || obrowse->Status() != 1) return;
  const gui::Size s = currentSize();
  const gui::Size want{s.w - 20, s.h - 120};
  const gui::Size now = obrowse->currentSize();
  // An unchanged size skips the hide and show and so leaves the focus alone. Otherwise the grid is
  // resized while hidden, and it takes the focus back because hiding gives it up.
  if (now.w != want.w || now.h != want.h) {
    obrowse->hide();
    obrowse->setSize(want);
    obrowse->show();
    obrowse->setInputFocus();
  }
  // The width is read back from the grid after the change, so the bar matches what the grid really
  // got.
  vonal->setSize({obrowse->currentSize().w, vonal->currentSize().h});
}

void BROZER::stabil() {
  // Covers calls that come before the fields are created or after they are gone.
  if (!reksorsz || reksorsz->Status() != 1) return;
  auto* w = area();
  // Colour 3 marks a deleted record. filterki is left out below, since create() gives it a colour
  // of its own.
  const long color = w && w->deleted() ? 3 : 1;
  for (const auto& f : {reksorsz, indnev, kulcs}) f->setColorFG(color);
  // STR pads the figure to ten places and ALLTRIM takes the padding off: record 7 of 120 reads
  // "Rekord: 7/120". Without a table both figures are 0.
  const std::string rec = w ? platform::ALLTRIM(platform::STR(double(w->recNo()), 10)) : "0";
  const std::string all = w ? platform::ALLTRIM(platform::STR(double(w->lastRec()), 10)) : "0";
  reksorsz->SetData(Value("Rekord: " + rec + "/" + all));
}

void BROZER::clearStatus() {
  reksorsz->SetData(Value("Rekord:   0/0"));
  for (const auto& f : {indnev, kulcs, filterki}) f->SetData(Value(" "));
}

void BROZER::spectur(const std::string& animation) {
  // A progress window still open is closed first, so its pointer is not overwritten while it runs.
  closeProgress();
  // shared_from_this() requires the viewer to be owned by a shared pointer, as BROWSER creates it.
  auto self = std::static_pointer_cast<gui::Window>(shared_from_this());
  oProgress = std::make_shared<vexa2::kvProgress>(self);
  oProgress->RunType(2);
  oProgress->AnimateFile(platform::pub<std::string>("pub_exeut") + animation);
  oProgress->SetMessage(1, "Türelem, dolgozom");
  oProgress->Create();
  oProgress->Run();
  oProgress->AutoRun();
}

void BROZER::closeProgress() {
  if (!oProgress) return;
  oProgress->Close();
  oProgress.reset();
}

// ---------------------------------------------------------------- menu

void BROZER::menucsinal(const std::shared_ptr<gui::VygMenuBar>& bar) {
  // Turns a method without arguments into a menu block. fn is copied in because the block outlives
  // this call; this is held as a plain pointer, so the menu must not be used after the viewer is
  // gone.
  const auto run = [this](void (BROZER::*fn)()) {
    return Value::block([this, fn](const Args&) {
      (this->*fn)();
      return Value();
    });
  };
  const Value separator = Value::array({Value(), Value(), gui::menu::Separator, 0});
  const auto submenu = [&bar](const char* title) {
    auto m = std::make_shared<gui::VygMenu>(bar);
    m->title = title;
    m->create();
    return m;
  };
  // Read once, while the menus are built. BROWSER therefore sets csakolv before it calls
  // menucsinal; a later change would neither add nor remove items.
  const bool rw = !csakolv;

  auto file = submenu("~Fájlkezelés ");
  file->addItem("~DBF nyitás               F1", Value::block([this](const Args&) {
    dbfnyit();
    return Value();
  }));
  file->addItem("~Index nyitás             F2", Value::block([this](const Args&) {
    indnyit();
    return Value();
  }));
  file->addItem("Index ~zárás", run(&BROZER::indzar));
  file->addItem(separator);
  if (rw) {
    file->addItem("~ReIndex                  F3", run(&BROZER::reindel));
    file->addItem("Indexelé~s", run(&BROZER::indgen));
    file->addItem(separator);
  }
  file->addItem("DBF in~fo", Value::block([this](const Args&) {
    struki(false);
    return Value();
  }));
  // Structure changes rebuild the table: not offered while the table is only viewed.
  if (rw) {
    file->addItem(separator);
    file->addItem("Struktura mód", Value::block([this](const Args&) {
      struki(true);
      return Value();
    }));
  }
  file->addItem(separator);
  file->addItem("~Kilépés", run(&BROZER::bezar));
  bar->addSubmenu(file);

  auto edit = submenu("~Szerkesztés");
  if (rw) {
    edit->addItem("~Mező szerkesztése                       Enter", run(&BROZER::szerkeszt));
    edit->addItem("~Rekord törlése/helyreállítása        Del", run(&BROZER::torol));
    edit->addItem("~Új rekord hozzáadása                   Ins", run(&BROZER::felvisz));
    edit->addItem(separator);
    edit->addItem("(PACK) ~Tömörítés", run(&BROZER::packol));
    edit->addItem("(ZAP) ~Kiürítés", run(&BROZER::zapol));
    edit->addItem("(Delete FOR) ~Törlés", run(&BROZER::Deletel));
    edit->addItem("(RECALL FOR) ~Törlés megszüntetése", run(&BROZER::unDeletel));
    edit->addItem(separator);
    edit->addItem("(COPY TO) ~Másolás", run(&BROZER::copyz));
    edit->addItem("(APPEND FROM) ~Hozzáfűzés", run(&BROZER::appendel));
    edit->addItem("(REPLACE FOR) ~Csere", run(&BROZER::replacel));
    edit->addItem(separator);
  }
  edit->addItem("(COUNT FOR) ~Számolás", run(&BROZER::countol));
  edit->addItem("(SUM FOR) ~Összegzés", run(&BROZER::sumol));
  bar->addSubmenu(edit);

  auto nav = submenu("~Navigálás");
  nav->addItem("~Általános keresés                             F7", Value::block([this](const Args&) {
    altker(false);
    return Value();
  }));
  nav->addItem("~Általános keresés folytatása             Shift+F7", Value::block([this](const Args&) {
    altker(true);
    return Value();
  }));
  nav->addItem("(SEEK) ~Keresés Index szerint           F8", run(&BROZER::seekel));
  nav->addItem("(LOCATE FOR) ~Keresés                   F5", run(&BROZER::locatel));
  nav->addItem("(CONTINUE) ~Keresés folytatása      Shift+F5", run(&BROZER::folytat));
  nav->addItem("(GOTO) ~Ugrás                                  F9", run(&BROZER::ugrik));
  bar->addSubmenu(nav);

  auto set = submenu("~Beállítások");
  settingsMenu_ = set;
  // The blocks stored in this menu refer to it weakly. A shared pointer there would make the menu
  // own itself, and it would not be freed.
  std::weak_ptr<gui::VygMenu> weakSet = set;
  set->addItem("(SET FILTER) ~Szűrő", run(&BROZER::filterez));
  // Items count from 1: the filter is 1, this one 2, the question before deleting 3. These numbers
  // go to toroltek, rakerdall and checkItem, so an item inserted above them means changing all
  // three calls.
  set->addItem("(SET DeleteD) ~Törölt rekordok elrejtése", Value::block([this, weakSet](const Args&) {
    toroltek(2, weakSet.lock());
    return Value();
  }));
  if (rw) {
    set->addItem("~Rákérdezés rekord törléskor/helyreállításkor", Value::block([this, weakSet](const Args&) {
      rakerdall(3, weakSet.lock());
      return Value();
    }));
    set->addItem(separator);
    set->addItem("~Automata frissités", run(&BROZER::autofris));
    set->checkItem(3, rakerd);
  }
  bar->addSubmenu(set);
}

// ---------------------------------------------------------------- keys

Value BROZER::billkez(int k) {
  // Command keys are served first and return. In a read-only viewer Delete, Insert and F3 are
  // swallowed, while searching and opening still work.
  switch (k) {
    case key::Esc: bezar(); return {};
    case key::Delete:
      if (!csakolv) torol();
      return {};
    case key::Insert:
      if (!csakolv) felvisz();
      return {};
    case key::F(7): altker(false); return {};
    case key::shift(key::F(7)): altker(true); return {};
    case key::F(1): dbfnyit(); return {};
    case key::F(2): indnyit(); return {};
    case key::F(3):
      if (!csakolv) reindel();
      return {};
    case key::F(8): seekel(); return {};
    case key::F(5): locatel(); return {};
    case key::shift(key::F(5)): folytat(); return {};
    case key::F(9): ugrik(); return {};
    default: break;
  }
  // What is left can only start an edit: Enter or a code from 31 to 256. Other keys, and every key
  // left over in a read-only viewer, end here.
  if (csakolv || !(k == key::Enter || (k >= 31 && k <= 256))) return {};
  auto* w = area();
  if (!w || !obrowse || obrowse->colCount() == 0) return {};
  // The pause must begin before the cell opens, or a redraw could fall into the typing. WRITEFIELD
  // lifts it after a write, the event loop when wupESC holds 27.
  fris_mehet = false;
  auto column = obrowse->GetColumn(obrowse->colPos());
  if (auto c = std::dynamic_pointer_cast<VygGetColumn>(column)) {
    c->keyBoard(k);
  } else if (column) {
    // A memo (or any display-only) column is edited in the viewer's own dialog.
    szerkeszt();
  }
  return {};
}

// ---------------------------------------------------------------- write-back

Value WRITEFIELD(const std::string& field, const Value& value) {
  // A free function has no viewer at hand, so it takes the one BROWSER published. Without it the
  // value is still written, but no grid is redrawn.
  const Value self = platform::pub<Value>("pub_self");
  auto viewer = self.isObject() ? std::dynamic_pointer_cast<BROZER>(self.object()) : nullptr;
  auto& ws = db::Workspace::current();
  db::WorkArea* w = &ws.currentArea();
  std::string name = field;
  // FIELD->NAME means NAME in the current area. Another alias, as in CUST->NAME, picks its own
  // area; if none is open under it, w is null and nothing is written.
  if (const auto arrow = name.find("->"); arrow != std::string::npos) {
    const std::string alias = platform::ALLTRIM(name.substr(0, arrow));
    name = name.substr(arrow + 2);
    if (!db::sameName(alias, "FIELD")) w = ws.area(alias);
  }
  if (w && w->used() && w->lockRecord()) {
    w->fieldPut(name, value);
    w->unlock();
    if (viewer) viewer->fris_mehet = true;
  }
  if (viewer && viewer->obrowse) {
    if (auto c = std::dynamic_pointer_cast<VygGetColumn>(viewer->obrowse->GetColumn(viewer->obrowse->colPos())))
      c->killRead();
    viewer->obrowse->RefreshAll();
  }
  return value;
}

Value BROZER::editblock(const std::string& name) {
  auto* w = area();
  if (!w || w->fieldPos(name) == 0) return {};
  // A bare name gets FIELD-> in front, which keeps WRITEFIELD in the current area. Reading goes by
  // pos, fixed here, so the block fits only the structure the table has now.
  const std::string qualified = name.find("->") == std::string::npos ? "FIELD->" + name : name;
  const int pos = w->fieldPos(name);
  // The data link is a closure: no typed text can reach the write.
  return Value::block([this, pos, qualified](const Args& a) -> Value {
    // No argument or nil means a read, so nil cannot be stored through this block. The area is
    // looked up again at each read because the table may have been closed since.
    if (a.count() == 0 || a[0].isNil()) {
      auto* area = this->area();
      return area ? area->fieldGet(pos) : Value();
    }
    return WRITEFIELD(qualified, a[0]);
  });
}

// ---------------------------------------------------------------- entry

Value BROWSER(const Value& file, const Value& centreOn, const Value&, const Value& readOnly) {
  const std::string start = platform::sys::CURDIR();
  const gui::Size desk = gui::AppDesktop()->currentSize();
  platform::setPub("auto_fris", Value(false));
  platform::setPub("wupESC", Value(0));
  // With the setting off, deleted records stay in view and can be recalled. It is set to true at
  // the end, not back to an earlier value.
  platform::settings().set(platform::set::Deleted, Value(false));
  auto w = std::make_shared<BROZER>(gui::AppDesktop(), gui::AppDesktop(), std::nullopt,
                                    gui::Size{desk.w * 0.9, desk.h * 0.9});
  platform::setPub("pub_self", Value(platform::ObjectPtr(w)));
  w->minButton = false;
  w->create();
  // A missing or non-logical argument leaves the table open for changes.
  w->csakolv = readOnly.isLogical() && readOnly.logical();
  w->menucsinal(w->MenuBar());
  w->Center(centreOn.isObject() ? centreOn.object() : platform::ObjectPtr(gui::AppDesktop()));
  w->Show();
  w->dbfnyit(file.isText() && !platform::ALLTRIM(file.text()).empty() ? std::optional<std::string>(file.text())
                                                                        : std::nullopt);
  // Opening the table may already have closed the window. The loop is then skipped and only the
  // clean-up runs.
  if (!w->bezar_) w->obrowse->setInputFocus();
  while (!w->bezar_) {
    Value mp1, mp2;
    platform::ObjectPtr target;
    // The wait can also end without an event: code 0 skips the dispatch, but the redraw request
    // below is still looked at, so an idle window refreshes too.
    const int code = gui::AppEvent(mp1, mp2, target, 5);
    if (code != 0) {
      gui::dispatchEvent(code, mp1, mp2, target);
      if (code == gui::ev::LbDown) {
        w->fris_mehet = false;
      } else if (platform::pub<int>("wupESC") == 27) {
        platform::setPub("wupESC", Value(0));
        w->fris_mehet = true;
      }
    }
    // bezar_ is tested again because the event just dispatched may have closed the window. The
    // request is cleared even when no redraw was possible, so it does not linger.
    if (platform::pub<bool>("auto_fris")) {
      if (!w->bezar_ && w->obrowse && w->obrowse->Status() == 1) w->obrowse->RefreshAll();
      platform::setPub("auto_fris", Value(false));
    }
  }
  w->ot1.leall();
  // No area under the alias means there is nothing to close. Otherwise the viewer's table is made
  // current first, since DBCLOSEAREA closes the current area.
  if (db::SELECT(Alias) > 0) {
    db::AreaSelect sel(Alias);
    db::DBCLOSEAREA();
  }
  platform::publicRelease("pub_self");
  platform::sys::DIRCHANGE(start);
  platform::settings().set(platform::set::Deleted, Value(true));
  return Value(0);
}

void registerTableViewer() {
  // A second call finds the name taken and changes nothing.
  if (platform::isRegistered("BROWSER")) return;
  platform::registerFunction("BROWSER", 0, 4, 'N', false,
                             [](const Args& a) { return BROWSER(a[0], a[1], a[2], a[3]); });
}

}  // namespace kerno
