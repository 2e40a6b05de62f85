/*
 * Lists the records of the help table in a grid that shares the topic dialog's server, so both
 * windows stand on one record pointer and a block on the grid makes the topic dialog read the row
 * reached. After construction comes init, which connects the grid, adds the columns and calls
 * BuildMenu; create then picks the starting order and places the window. The blocks hold weak
 * references and do nothing once the dialog is gone. Appending and deleting work on the shared
 * record pointer too, so both note record numbers before they refresh the grid and move it.
 */
#include "classlib/dialog/kvdlgallhelp.h"

#include <functional>

#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appwin/kvcontextmenu.h"
#include "classlib/dbserver/dbserver.h"
#include "classlib/dialog/kvdlghelp.h"
#include "classlib/statics/kvtoolbar.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "platform/gui/events.h"
#include "platform/gui/desktop.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace db = platform::db;

namespace {

// The grid's columns over the definitions; moving them by their headings is off.
std::vector<std::shared_ptr<xgrid::kvXColumn>> addColumns(xgrid::kvXBrowse& grid, const Value& defs) {
  // Callers address the result by position, so it has to hold one column for each definition, in
  // the order of the definitions.
  std::vector<std::shared_ptr<xgrid::kvXColumn>> added;
  const Value made = grid.AddColumnDB(defs);
  for (const Value& c : made.items())
    if (auto col = c.isObject() ? std::dynamic_pointer_cast<xgrid::kvXColumn>(c.object()) : nullptr) {
      col->EnableColMove({Value(false)});
      added.push_back(col);
    }
  return added;
}

constexpr int KeyIns = 65581, KeyDel = 65582, KeyCtrlO = 15;
// Lock attempts of a delete.
constexpr int DeleteTries = 5;

// The numeric value of a column identifier: "1", "2"; a field name gives 0.
int orderOf(const std::string& id) {
  // "12" gives 1, then 1 * 10 + 2 = 12. "TOPIC1" stops at the T and gives 0, as does an empty
  // text.
  int n = 0;
  for (char c : id) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

kvDlgAllHelp::kvDlgAllHelp(const std::shared_ptr<kvDlgHelp>& topicDialog)
    : _kvDlgAllHelp(gui::AppDesktop(), topicDialog) {}

// The object must already be held by a shared_ptr: otherwise weak_from_this gives an empty
// reference and the blocks that go through me would do nothing.
kvDlgAllHelp& kvDlgAllHelp::init(const std::shared_ptr<kvDlgHelp>& topicDialog, const Value&, const Value& language,
                                 const Value& edit, const Value&) {
  lEdit = edit.logicalOr(false);
  oParentDlg = topicDialog;
  EnableChildResize(true);
  setTitle("Help Topics");
  // Copied before BuildMenu and create, which both depend on it. Without a topic dialog it is
  // false.
  lSection = topicDialog && topicDialog->lSection;
  aIndexCol.clear();
  lOK = true;
  Center();

  std::weak_ptr<Window> weak = weak_from_this();
  auto me = [weak] { return std::dynamic_pointer_cast<kvDlgAllHelp>(weak.lock()); };
  if (topicDialog && topicDialog->Server()) oBrowse->Connect(Value(ObjectPtr(topicDialog->Server())));
  oBrowse->EnableSearch({Value(true)});
  std::weak_ptr<kvDlgHelp> parent = topicDialog;
  // In edit mode the list is disabled, and a refresh of its rows while the topic dialog
  // writes must not load the record over the input being written.
  oBrowse->StableBlock({Value::block([parent](const Args&) {
    if (auto p = parent.lock(); p && !p->IsEditMode()) p->ReadData();
    return Value();
  })});
  // Choosing a row starts the edit in the topic dialog, not in the grid. lEdit is read at the
  // moment of choice, so a list without editing ignores it.
  oBrowse->itemSelected = Value::block([parent, me](const Args&) {
    auto p = parent.lock();
    auto list = me();
    if (p && list && list->lEdit) p->SetEditMode(true);
    return Value();
  });
  oBrowse->CursorMode({Value(3)});

  // Language 2 gives "TOPIC2", no language gives "TOPIC1". The name is also the column's id, by
  // whose "TOPIC" prefix kvDlgHelp::SelectLanguage finds the column again.
  const std::string topicField = "TOPIC" + std::to_string(int(language.numOr(1)));
  if (lSection) {
    oBrowse->headerRbDown = Value::block([me](const Args& a) {
      if (auto list = me()) list->ChangeOrder(int(a[1].numOr(0)));
      return Value();
    });
    oBrowse->XKeyboard({Value::block([me](const Args& a) {
      if (auto list = me(); list && a[0].numOr(0) == KeyCtrlO) list->ChangeOrder();
      return Value();
    })});
    const auto cols = addColumns(*oBrowse, Value::array({Value::array({"Section", "SECTION", "", 3}),
                                                         Value::array({"HelpID", "HELPID", "", 10}),
                                                         Value::array({"Topic", topicField, "", Value()})}));
    // These ids are order numbers, not grid positions: kvDlgHelp::init creates the HELPID order
    // first and the SECTION order second. The first column therefore carries "2" and the second
    // "1"; ChangeOrder turns the id back into the order.
    cols[0]->ColumnID({Value("2")});
    cols[1]->ColumnID({Value("1")});
    cols[2]->ColumnID({Value(topicField)});
    // Just the two key columns take part when ChangeOrder steps on without a column; the topic
    // column has no order of its own.
    aIndexCol = {cols[0], cols[1]};
  } else {
    const auto cols = addColumns(*oBrowse, Value::array({Value::array({"HelpID", "HELPID", "", 10}),
                                                         Value::array({"Topic", topicField, "", Value()})}));
    cols[1]->ColumnID({Value(topicField)});
  }
  // Comes after lEdit and lSection are set, because they decide which items exist.
  BuildMenu();
  return *this;
}

kvDlgAllHelp& kvDlgAllHelp::BuildMenu() {
  std::weak_ptr<Window> weak = weak_from_this();
  // Wraps an action once, so that menu, toolbar and hotkey run the same block and cannot drift
  // apart.
  auto act = [weak](std::function<void(kvDlgAllHelp&)> f) {
    return Value::block([weak, f](const Args&) {
      if (auto list = std::dynamic_pointer_cast<kvDlgAllHelp>(weak.lock())) f(*list);
      return Value();
    });
  };
  const Value top = act([](kvDlgAllHelp& l) { l.oBrowse->goTop(); });
  const Value previous = act([](kvDlgAllHelp& l) { l.oBrowse->Up(); });
  const Value next = act([](kvDlgAllHelp& l) { l.oBrowse->Down(); });
  const Value bottom = act([](kvDlgAllHelp& l) { l.oBrowse->goBottom(); });
  const Value newSection = act([](kvDlgAllHelp& l) { l.AppendData(true); });
  const Value newRecord = act([](kvDlgAllHelp& l) { l.AppendData(false); });
  const Value remove = act([](kvDlgAllHelp& l) { l.DeleteData(); });
  const Value close = act([](kvDlgAllHelp& l) {
    // The focus is handed over while oParentDlg still points to the topic dialog; destroy clears
    // it.
    if (auto p = l.oParentDlg.lock()) p->setInputFocus();
    l.EndDialog();
  });

  auto menu = std::dynamic_pointer_cast<kvContextMenu>(CreateContextMenu(Value("BrowseActivities")));
  if (menu) {
    menu->AddItem({}, ItemTop, "Go ~Top\tCtrl+PgUp", top, "Go to first record  Ctrl+PgUp");
    menu->AddItem({}, ItemPrevious, "~Previous\tCurs-Up", previous, "Go to previous record  Up");
    menu->AddItem({}, ItemNext, "~Next\tCurs-Down", next, "Go to next record  Down");
    menu->AddItem({}, ItemBottom, "Go ~Bottom\tCtrl+PgDn", bottom, "Go to last record  Ctrl+PgDn");
    if (lEdit) {
      menu->AddItem({}, -2, "");
      if (lSection) menu->AddItem({}, ItemNewSection, "~New Section", newSection, "Create a new contents section");
      menu->AddItem({}, ItemNewRecord, "~New Record\tIns", newRecord, "Create a new record   Ins");
      menu->AddItem({}, ItemDelete, "~Delete Record\tDel", remove, "Delete current record  Del");
    }
    menu->AddItem({}, -2, "");
    menu->AddItem({}, ItemClose, "~Close\tESC", close, "Close dialog  ESC");
  }
  // Ins and Del are bound under the same condition under which menu and toolbar offer the two
  // actions, and even if no menu could be made.
  if (lEdit) {
    RegisterHotkey(KeyIns, newRecord);
    RegisterHotkey(KeyDel, remove);
  }
  if (auto bar = std::dynamic_pointer_cast<kvToolBar>(CreateToolbar())) {
    const Value separator(static_cast<double>(kvToolBar::SeparatorId));
    bar->AddItem(Value(ItemClose), Value(2002), close);
    bar->AddItem(separator);
    bar->AddItem(Value(ItemTop), Value(2007), top);
    bar->AddItem(Value(ItemPrevious), Value(2018), previous);
    bar->AddItem(Value(ItemNext), Value(2019), next);
    bar->AddItem(Value(ItemBottom), Value(2006), bottom);
    if (lEdit) {
      bar->AddItem(separator);
      if (lSection) {
        bar->AddItem(Value(ItemNewSection), Value(2078), newSection);
        bar->AddItem(separator);
      }
      bar->AddItem(Value(ItemNewRecord), Value(2010), newRecord);
      bar->AddItem(Value(ItemDelete), Value(2017), remove);
    }
  }
  return *this;
}

gui::Window& kvDlgAllHelp::create() {
  // Status 1 marks a created window. A second call returns at once, and a base create that did not
  // reach it leaves order and position alone.
  if (Status() == 1) return *this;
  _kvDlgAllHelp::create();
  if (Status() != 1) return *this;
  // The 2 is a grid column, not an order: column 2 is HelpID with the id "1", so the list opens in
  // the lookup order.
  if (lSection) ChangeOrder(2);
  if (auto p = oParentDlg.lock(); p && p->Status() == 1) {
    // With the topic dialog at x 500 and a list 300 wide, the list goes to x 200, with the same y
    // and height.
    const gui::Point at = p->currentPos();
    const gui::Size size{currentSize().w, p->currentSize().h};
    setPosAndSize({at.x - size.w, at.y}, size);
    openWherePlaced();  // beside the topic it lists the keys of, not over it
  }
  // Measured again, since the height may just have been taken from the topic dialog. A window of
  // 400 by 500 leaves the grid 376 by 420.
  const gui::Size size = currentSize();
  oBrowse->setSize({size.w - 24, size.h - 80});
  return *this;
}

kvDlgAllHelp& kvDlgAllHelp::ChangeOrder(std::optional<int> column) {
  std::shared_ptr<xgrid::kvXColumn> chosen;
  if (column) {
    chosen = oBrowse->column(*column);
  } else {
    // The heading colour is the record of which order is active. From the last key column the
    // modulo leads back to the first: with two columns and i = 1, (1 + 1) % 2 is 0. If neither is
    // coloured as active, nothing is chosen and the method returns.
    for (std::size_t i = 0; i < aIndexCol.size(); ++i)
      if (aIndexCol[i]->HeadColorFG().numOr(0) == ActiveHeading) {
        chosen = aIndexCol[(i + 1) % aIndexCol.size()];
        break;
      }
  }
  auto server = this->server();
  if (!chosen || !server) return *this;
  const int order = orderOf(chosen->ColumnID().textOr());
  // An order the table's index files do not hold leaves the list as it is.
  if (order > server->OrdCount()) return *this;
  // All key headings are reset first, as the chosen column is normally among them and would lose
  // its colour if this came second.
  for (const auto& c : aIndexCol) c->HeadColorFG({Value(OtherHeading)});
  chosen->HeadColorFG({Value(ActiveHeading)});
  server->OrdSetfocus(Value(order));
  // A search begun in the former order would not fit the key of the new one.
  oBrowse->ResetSearch();
  oBrowse->RefreshAll();
  return *this;
}

kvDlgAllHelp& kvDlgAllHelp::AppendData(bool section) {
  if (!YN_BOX(section ? "Create a new contents section?" : "Create a new help record?")) return *this;
  auto server = this->server();
  // The grid appends the blank record (locked) through its server.
  if (!server || !oBrowse->DataML(xgrid::dml::Append).logicalOr(false)) return *this;
  // Noted while the server stands on the new record: the number is needed for the unlock and to
  // find the row again after the refresh.
  const long recno = server->Recno();
  {
    db::AreaSelect area(server->dbSelect());
    // This key marks a section; kvDlgHelp::ReadData recognises it. A plain entry stays without a
    // key here and gets one from its topic text in kvDlgHelp::DoPostWrite.
    if (section) db::fieldPutByName("HELPID", Value("__SECTION"));
    // Written out before the lock is released, so that others who get at the record find it
    // complete.
    db::DBCOMMIT();
    db::DBRUNLOCK(recno);
  }
  oBrowse->RefreshAll();
  oBrowse->GoTo(Value(recno));
  // A new section is edited in the grid at once.
  if (section) gui::PostAppEvent(xgrid::xev::StartEdit, Value(0), Value(false), oBrowse);
  if (auto p = oParentDlg.lock()) p->ReadData();
  return *this;
}

kvDlgAllHelp& kvDlgAllHelp::DeleteData() {
  if (!YN_BOX("Delete current help record?")) return *this;
  auto server = this->server();
  if (!server || server->Eof()) return *this;
  // The record shown next: the following one, else the one before.
  const long current = server->Recno();
  // 0 stands for no neighbour. With records 5 and 8, deleting 5 gives 8 and deleting 8 gives 5; a
  // single record leaves 0 and the grid goes to the top.
  long next = 0;
  server->Skip(1);
  if (!server->Eof()) {
    next = server->Recno();
  } else {
    server->Goto(current);
    server->Skip(-1);
    // Skipping back from the first record can leave the pointer where it is, hence the comparison
    // with current besides Bof.
    if (!server->Bof() && server->Recno() != current) next = server->Recno();
  }
  // The skips moved the shared pointer; DBDELETE acts on the current record, so it has to be the
  // right one again.
  server->Goto(current);
  const int previous = db::DBSELECTAREA(server->dbSelect());
  bool locked = false;
  for (int i = 0; i < DeleteTries && !locked; ++i) locked = db::DBRLOCK(current);
  if (locked) {
    db::DBDELETE();
    db::DBCOMMIT();
    db::DBRUNLOCK(current);
  }
  // Restored on both paths and before the message box, which lets other events run while it is
  // open.
  db::DBSELECTAREA(previous);
  if (!locked) {
    ERRORBOX("The record is locked by another user.");
    return *this;
  }
  // The view is read again without the deleted row before the cursor goes to its place.
  oBrowse->RefreshAll();
  if (next > 0) oBrowse->GoTo(Value(next));
  else oBrowse->goTop();
  return *this;
}

// The topic dialog forgets the list first, so its next ShowAll makes a new one and does not turn
// to a destroyed window. When the topic dialog itself closes the list, it has cleared its pointer
// beforehand and the call changes nothing.
void kvDlgAllHelp::destroy() {
  if (Status() != 1) return;
  if (auto p = oParentDlg.lock()) p->RemoveDlgAll();
  hide();
  _kvDlgAllHelp::destroy();
  oParentDlg.reset();
}

std::shared_ptr<kvDbServer> kvDlgAllHelp::server() const {
  // A grid without a server, or with one of another class, gives null, which the callers take as
  // nothing to do.
  const Value s = oBrowse->dbServer();
  return s.isObject() ? std::dynamic_pointer_cast<kvDbServer>(s.object()) : nullptr;
}

bool DOSEARCH(xgrid::kvXBrowse& browse, const std::string& key) {
  const Value s = browse.dbServer();
  auto server = s.isObject() ? std::dynamic_pointer_cast<kvDbServer>(s.object()) : nullptr;
  if (!server) return false;
  // A seek that fails moves the pointer, and the topic dialog reads from the same server, so the
  // old place is kept for the return.
  const long before = server->Recno();
  // The orders are built over upper(...), so "print" has to be sought as "PRINT". In the contents
  // order the key begins with the section, not with the help id.
  const bool found = server->Seek(Value(platform::UPPER(key)));
  if (!found) server->Goto(before);
  else if (server->Recno() != before) browse.RefreshAll();
  return found;
}

const platform::ClassInfo& kvDlgAllHelp::staticClassInfo() {
  using platform::MessageFn;
  auto self = [](Object& o) -> kvDlgAllHelp& { return dynamic_cast<kvDlgAllHelp&>(o); };
  auto me = [](Object& o) { return Value(dynamic_cast<kvDlgAllHelp&>(o).shared_from_this()); };
  // Static, so the class is defined once, at the first call. The three methods return the object
  // itself.
  static const platform::ClassInfo& info =
      platform::ClassDef("kvDlgAllHelp", {&_kvDlgAllHelp::staticClassInfo()})
          .method("ChangeOrder", MessageFn([=](Object& o, const Args& a) {
                    // An argument that is not a number counts as none and steps to the next key
                    // column.
                    self(o).ChangeOrder(a[0].isNumber() ? std::optional<int>(int(a[0].num())) : std::nullopt);
                    return me(o);
                  }))
          .method("AppendData", MessageFn([=](Object& o, const Args& a) {
                    self(o).AppendData(a[0].logicalOr(false));
                    return me(o);
                  }))
          .method("DeleteData", MessageFn([=](Object& o, const Args&) {
                    self(o).DeleteData();
                    return me(o);
                  }))
          .member("lOK", MessageFn([=](Object& o, const Args&) { return Value(self(o).lOK); }))
          .done();
  return info;
}

const platform::ClassInfo& KVDLGALLHELP() { return kvDlgAllHelp::staticClassInfo(); }

}  // namespace vexa2
