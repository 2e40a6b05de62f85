/*
 * Runs the two dialogs for stored lists. NYOMTAT opens the "document" table and shows PRINTMAN,
 * which browses it directly and finds each list's text in a separate file. GRAFTAR reads the
 * graftar table into two arrays, all lists and the user's own, and shows GRAFLIST, which keeps
 * arrays and table in step on rename and delete. When something was deleted, closing that dialog
 * compacts the table through compactGraftar. In both, the underscore base class lays out the
 * controls and the derived class connects them to data and actions, and pub_rilouser decides
 * whether list owners matter.
 */
#include "proclib/textlist/managers.h"

#include <cstdio>
#include <filesystem>

#include "classlib/appsvc/app.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/dialog/layoutcontrols.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/browse/abr.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/helpgomb.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/replacement.h"
#include "proclib/textlist/document.h"
#include "proclib/textlist/pubtext.h"

namespace kerno {

namespace db = platform::db;
namespace gui = platform::gui;
namespace fs = std::filesystem;
using platform::Args;
using platform::Value;
using textlist::action;
using textlist::pubLogical;
using textlist::pubText;

namespace {

Value colours(long bg, long fg) {
  return Value::array({Value::array({Value(4), Value(double(bg))}), Value::array({Value(2), Value(double(fg))})});
}

// Made without a parent and with an action that does nothing; the derived dialog's constructor
// sets the real one, and the dialog's create puts the control on the drawing area.
std::shared_ptr<vexa2::kvPushButton> button(gui::Point at, gui::Size size, const std::string& caption) {
  auto b = std::make_shared<vexa2::kvPushButton>(nullptr, nullptr, at, size, colours(-40, -58));
  b->SetCaption(Value(caption));
  b->tabStop = true;
  b->Activate(action([] {}));
  return b;
}

std::shared_ptr<JIXHELP> helpButton(gui::Point at) {
  auto h = std::make_shared<JIXHELP>(nullptr, nullptr, at, gui::Size{24, 24}, colours(-40, -58));
  h->setCaption("x");
  h->tabStop = true;
  return h;
}

Value dialogLook(long background) {
  return Value::array({Value::array({Value(4), Value(double(background))}), Value::array({Value(15), Value("8.Arial")})});
}

// The name of the saved graphic lists' table as the library was given it.
std::string graftarTable() {
  // The table's name may be set by pub_glista, yet it is opened under the alias graftar, by which
  // the rest of the code finds it.
  const std::string t = platform::ALLTRIM(pubText("pub_glista"));
  return t.empty() ? std::string("graftar") : t;
}

// The key of a list in the store: its number right-aligned in 6 characters.
std::string listKey(const Value& number) { return platform::STR(number.numOr(0), 6); }

}  // namespace

// ================================================================ saved character lists

_PRINTMAN::_PRINTMAN(gui::WindowPtr parent, gui::WindowPtr owner)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), gui::Point{76, 140}, gui::Size{600, 332},
               dialogLook(-34), false) {
  taskList = true;
  setTitle("Listakezelés");
  oBrowse = std::make_shared<DBR>(nullptr, nullptr, gui::Point{10, 64}, gui::Size{580, 229});
  oBrowse->setCaption("Listák");
  chkFilter = std::make_shared<vexa2::kvCheckBox>(nullptr, nullptr, gui::Point{24, 22}, gui::Size{100, 20});
  chkFilter->setCaption("Csak saját listák");
  chkFilter->tabStop = true;
  pbPrint = button({149, 22}, {70, 24}, "Választás");
  pbDelete = button({233, 22}, {70, 24}, "Törlés");
  pbCancel = button({316, 22}, {70, 24}, "Kilépés");
  pbHelp = helpButton({500, 22});
}

gui::Window& _PRINTMAN::create() {
  // A second call changes nothing. The controls need an existing drawing area, so they are added
  // after the base dialog is created and left out if that fails.
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  drawingArea()->setColorBG(-34);
  vexa2::createOnDrawingArea(*this, {oBrowse, chkFilter, pbPrint, pbDelete, pbCancel, pbHelp});
  return *this;
}

PRINTMAN::PRINTMAN(gui::WindowPtr parent, gui::WindowPtr owner) : _PRINTMAN(std::move(parent), std::move(owner)) {
  // The handlers capture this and not a shared pointer, so the form does not keep itself alive
  // through its own controls.
  on.close = [this](const Args&) {
    EndDialog();
    return Value();
  };
  // Trimmed once here, since MyValid and Stable compare it with the trimmed OWNER field.
  cUser = platform::ALLTRIM(CURRENTUSER());
  const bool owners = pubLogical("pub_rilouser");
  // Binds the browse to the work area selected at this moment, so the table must be open and
  // selected before the form is constructed, as NYOMTAT does.
  oBrowse->ConnectDb(db::SELECT());
  oBrowse->cursorMode = 3;
  oBrowse->EnableOrder(Value(true));
  oBrowse->EnableSearch(Value(false));
  // The last element is the number of the column's index order; columns without one leave it Nil.
  // ID has order 1, OWNER 2 and DATE 3, so these numbers depend on the order of the table's
  // indexes.
  auto column = [](const char* heading, const char* field, int width, std::optional<int> order) {
    return Value::array({Value(heading), Value(field), Value(), Value(width), Value(),
                         order ? Value(*order) : Value()});
  };
  Value cols = Value::array({column("Sorszám", "ID", 6, 1), column("Lista megnevezése", "TEXT", 21, std::nullopt)});
  if (owners) cols.items().push_back(column("Készítő", "OWNER", 11, 2));
  cols.items().push_back(column("Dátum", "DATE", 8, 3));
  cols.items().push_back(column("Idő", "TIME", 6, std::nullopt));
  oBrowse->AddColumnDB(cols);
  // Without pub_rilouser neither handler is set: the delete button is not switched by owner, and
  // Create hides the filter box, which would do nothing.
  if (owners) {
    oBrowse->stableBlock = action([this] { Stable(); });
    chkFilter->on.selected = [this](const Args&) {
      MyValid();
      return Value();
    };
  }
  oBrowse->on.itemSelected = [this](const Args&) {
    MyPrint();
    return Value();
  };
  oBrowse->hScroll = false;
  pbPrint->Activate(action([this] { MyPrint(); }));
  pbDelete->Activate(action([this] { MyDelete(); }));
  pbCancel->Activate(action([this] { EndDialog(); }));
}

void PRINTMAN::Create(bool help) {
  create();
  // The controls are hidden after create has put them on the dialog.
  if (!pubLogical("pub_rilouser")) chkFilter->Hide();
  if (help)
    pbHelp->mutat = "proc_rilo";
  else
    pbHelp->hide();
}

void PRINTMAN::MyValid() {
  db::DBSELECTAREA("document");
  if (chkFilter->GetValue()) {
    // The block holds its own copy of the name, so the filter does not depend on the form as long
    // as it is set on the table.
    const std::string user = cUser;
    db::DBSETFILTER(
        Value::block([user](const Args&) { return Value(platform::ALLTRIM(db::fieldGetByName("OWNER").textOr()) == user); }),
        "Alltrim( OWNER ) == ::cUser");
  } else {
    db::DBCLEARFILTER();
  }
  // Moves to the first record that passes the new filter, as the current one may no longer belong
  // to the view.
  db::DBGOTOP();
  oBrowse->refreshall();
  gui::SetAppFocus(oBrowse);
}

void PRINTMAN::Stable() {
  // Runs as the browse's stable block, so the delete button follows the cursor: enabled on the
  // user's own lists, disabled on others. The work area selected before is restored, because the
  // browse may call this while other code relies on it.
  const int prev = db::SELECT();
  db::DBSELECTAREA(oBrowse->DbSelect());
  const bool own = platform::ALLTRIM(db::fieldGetByName("OWNER").textOr()) == cUser;
  db::DBSELECTAREA(prev);
  own ? pbDelete->Enable() : pbDelete->Disable();
}

// The path comes from the ID of the record under the cursor, so callers must take it before they
// move or delete that record.
std::string PRINTMAN::listPath() const {
  const int prev = db::SELECT();
  db::DBSELECTAREA(oBrowse->DbSelect());
  const long id = long(db::fieldGetByName("ID").numOr(0));
  db::DBSELECTAREA(prev);
  return savedListPath(id);
}

void PRINTMAN::MyPrint() {
  const std::string path = listPath();
  // fut keeps a second print or delete from starting while one is still in its dialog; MyDelete
  // uses the same flag. Each path below has to reach the line that clears it, or both actions stay
  // blocked.
  if (fut) return;
  fut = true;
  const auto self = std::static_pointer_cast<PRINTMAN>(shared_from_this());
  {
    DOCUMENT doc;
    const int prev = db::SELECT();
    db::DBSELECTAREA(oBrowse->DbSelect());
    // The title is read in the browse's own work area, and the earlier selection is put back
    // before the document is opened.
    doc.Title = db::fieldGetByName("TEXT").textOr();
    db::DBSELECTAREA(prev);
    if (platform::sys::FILE(path)) {
      disable();
      doc.Open(path);
      doc.UserInterface(std::nullopt, std::nullopt, self, false);
      // Selects the table again after the dialog, whatever area is current by then, before the
      // browse is refreshed.
      db::DBSELECTAREA("document");
      enable();
      gui::SetAppFocus(oBrowse);
      oBrowse->refreshall();
    } else {
      HIBAUZ("A lista nem található!", std::string("Hiba!"), Value(platform::ObjectPtr(self)));
      gui::SetAppFocus(oBrowse);
    }
    // Reached whether the file was found or not, so the document is closed down in both cases.
    doc.Destroy();
  }
  fut = false;
}

void PRINTMAN::MyDelete() {
  const std::string path = listPath();
  db::DBSELECTAREA("document");
  if (fut) return;
  fut = true;
  const auto self = shared_from_this();
  // The end-of-file test covers an empty table or view, where there is no record to lock or
  // delete. The file is erased after its record, using the path taken at the start.
  if (DONTES("Ezt a listát kívánja törölni?", std::nullopt, false, Value(platform::ObjectPtr(self))) &&
      !db::DBEOF()) {
    REC_LOCK();
    db::DBDELETE();
    db::DBRUNLOCK(db::RECNO());
    platform::sys::FERASE(path);
  }
  oBrowse->refreshall();
  gui::SetAppFocus(oBrowse);
  fut = false;
}

void NYOMTAT(bool help) {
  if (!NYIT(Value(0), "Document")) {
    HIBAUZ("Nem sikerült megnyitni a document.dbf-et!");
  } else {
    // Held by a shared_ptr because the form calls shared_from_this when it passes itself to
    // messages and to the document's dialog.
    auto form = std::make_shared<PRINTMAN>(gui::AppDesktop(), gui::AppDesktop());
    form->SetModal();
    form->Create(help);
    MYCENTER(Value(vexa2::GETAPP()), form);
    form->ShowModal();
  }
  // Closes all work areas, not just this table, and does so after a failed opening too; a caller's
  // open tables are gone when this returns.
  db::DBCLOSEALL();
}

// ================================================================ saved graphic lists

namespace {

// Has the same seven elements as a real row. It keeps both arrays from being empty, so that the
// row under the cursor can be indexed without a further check.
Value placeholder() {
  return Value::array({Value(0), Value("Üres"), Value(platform::Date()), Value(" "), Value(0), Value(std::string()),
                       Value(false)});
}

bool isPlaceholder(const Value& row) {
  // Recognised by the exact title. Ok pads titles to 50 characters, so a list renamed to this word
  // is not mistaken for the placeholder.
  return row.isArray() && row.items().size() > 1 && row.items()[1].isText() && row.items()[1].text() == "Üres";
}

// The row of that list number in the rows (0: none).
std::size_t rowOfList(const Value& rows, double number) {
  // Counts from 1 so that 0 can mean not found; callers subtract 1 for the index. A row whose
  // number is missing compares as -1.
  for (std::size_t i = 0; i < rows.items().size(); ++i)
    if (rows.items()[i].items()[0].numOr(-1) == number) return i + 1;
  return 0;
}

}  // namespace

// Lays out both states of the dialog at once: the list with its buttons, and the name field with
// its two buttons for renaming. Which of them is visible is decided through the control groups of
// the derived class.
_GRAFLIST::_GRAFLIST(gui::WindowPtr parent, gui::WindowPtr owner)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), gui::Point{0, 0}, gui::Size{582, 384},
               dialogLook(15), false) {
  taskList = true;
  broz = std::make_shared<ABR>(nullptr, nullptr, gui::Point{8, 88}, gui::Size{556, 264});
  s_nev = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, gui::Point{16, 56}, gui::Size{68, 20});
  s_nev->setCaption("A lista neve:");
  s_nev->options = 6;
  s_nev->clipSiblings = true;
  ujnev = std::make_shared<vexa2::kvSLE>(nullptr, nullptr, gui::Point{88, 56}, gui::Size{328, 20},
                                         Value::array({Value::array({Value(4), Value(-47)})}));
  ujnev->tabStop = true;
  csak_sajat = std::make_shared<vexa2::kvCheckBox>(nullptr, nullptr, gui::Point{20, 12}, gui::Size{116, 20});
  csak_sajat->setCaption("Csak saját listák");
  csak_sajat->tabStop = true;
  pbprint = button({144, 12}, {72, 24}, "~Választás");
  pbdelete = button({224, 12}, {72, 24}, "~Törlés");
  pbrename = button({308, 12}, {72, 24}, "~Átnevezés");
  pbcancel = button({392, 12}, {72, 24}, "~Kilépés");
  pbHelp = helpButton({540, 12});
  pb_ok = button({472, 56}, {72, 24}, "~Rendben");
  pb_meg = button({472, 24}, {72, 24}, "~Mégsem");
}

gui::Window& _GRAFLIST::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  drawingArea()->setColorBG(15);
  vexa2::createOnDrawingArea(*this,
                             {broz, s_nev, ujnev, csak_sajat, pbprint, pbdelete, pbrename, pbcancel, pbHelp, pb_ok, pb_meg});
  return *this;
}

GRAFLIST::GRAFLIST(Value mind_, Value sajat_, bool help_, gui::WindowPtr parent, gui::WindowPtr owner)
    : _GRAFLIST(std::move(parent), std::move(owner)), mind(std::move(mind_)), sajat(std::move(sajat_)), help(help_) {
  setTitle("Grafikus listakezelés");
  on.close = [this](const Args&) {
    Vege();
    return Value();
  };
  broz->connectarray(mind);
  broz->enableorder(true);
  broz->enablesearch(true);
  // element is the position in a row, counted from 1, so 1 is the list number and 6 the maker. The
  // seventh, the landscape flag, has no column and is read by MyPrint. The order must match the
  // rows built in GRAFTAR and the placeholder.
  const struct {
    int element;
    const char* heading;
    const char* type;
    int length, display;
  } cols[] = {{1, "Sorsz.", "N", 6, 5},  {2, "Lista megnevezése", "C", 50, 20}, {3, "Dátum", "D", 8, 7},
              {4, "Idő", "C", 8, 5},     {5, "Lapszám", "N", 5, 6},            {6, "Készítő", "C", 4, 5}};
  for (const auto& c : cols)
    broz->addcolumna(Value::array(
        {Value(c.element), Value(c.heading), Value(c.type), Value(c.length), Value(0), Value(c.display)}));
  broz->cursorMode = 3;
  broz->hScroll = false;
  broz->on.itemSelected = [this](const Args&) {
    MyPrint();
    return Value();
  };
  broz->stableBlock = action([this] { Stabil(); });
  if (pubLogical("pub_rilouser"))
    csak_sajat->on.selected = [this](const Args&) {
      MyValid();
      return Value();
    };
  ujnev->SetData(Value(std::string(50, ' ')));
  // Fifty positions, the same width to which MyRename and Ok pad the title.
  ujnev->Picture(Value("@K " + std::string(50, 'X')));
  pbprint->Activate(action([this] { MyPrint(); }));
  pbdelete->Activate(action([this] { MyDelete(); }));
  pbrename->Activate(action([this] { MyRename(); }));
  pbcancel->Activate(action([this] { Vege(); }));
  pb_ok->Activate(action([this] { Ok(true); }));
  pb_meg->Activate(action([this] { Ok(false); }));
  auto group = [](std::initializer_list<gui::WindowPtr> ws) {
    Value a = Value::array();
    for (const auto& w : ws) a.items().push_back(Value(platform::ObjectPtr(w)));
    return a;
  };
  // Group 1 holds the normal buttons, group 2 the rename controls. MyRename and Ok show one and
  // hide the other, so a new control of either state belongs in its group.
  AddCtrlGroup(Value(1), group({pbrename, pbprint, pbdelete, pbcancel}));
  AddCtrlGroup(Value(2), group({pb_ok, pb_meg, s_nev, ujnev}));
}

gui::Window& GRAFLIST::create() {
  if (Status() == 1) return *this;
  _GRAFLIST::create();
  // The dialog opens in its list state; MyRename brings group 2 up.
  SendCtrlGroup(Value(2), Value("hide"));
  if (!pubLogical("pub_rilouser")) csak_sajat->Hide();
  if (help)
    pbHelp->mutat = "proc_graftar";
  else
    pbHelp->hide();
  pbprint->setColorBG(5);
  return *this;
}

// The check box decides which array is on screen. Both methods return references to the members,
// so changes made through them last, and what one returns the other leaves out.
Value& GRAFLIST::onShow() { return csak_sajat->GetValue() ? sajat : mind; }
Value& GRAFLIST::other() { return csak_sajat->GetValue() ? mind : sajat; }

int GRAFLIST::cursorRow() const {
  const int n = int(broz->adata.items().size());
  // Keeps the row within the array: row 7 of 5 becomes 5, and row 0 becomes 1. The inner max holds
  // the upper bound at 1 or more, as std::clamp requires bounds in order.
  return std::clamp(broz->recno(), 1, std::max(1, n));
}

void GRAFLIST::MyValid() {
  if (csak_sajat->GetValue()) {
    broz->connectarray(sajat);
    vexa2::SETSTATUSMESSAGE("Csak saját listák");
  } else {
    broz->connectarray(mind);
    vexa2::SETSTATUSMESSAGE("Mindinden lista");
  }
  // The cursor keeps its row number if it can: going from row 12 to an array of 5 rows lands on
  // row 5.
  broz->recno(std::min(broz->recno(), int(broz->adata.items().size())));
  broz->refreshall();
  gui::SetAppFocus(broz);
  Stabil();
}

void GRAFLIST::Stabil() {
  if (!pubLogical("pub_rilouser") || csak_sajat->GetValue()) return;
  const Value& row = onShow().items()[std::size_t(cursorRow() - 1)];
  const std::string maker = platform::ALLTRIM(row.items()[5].textOr());
  const std::string user = pubText("pub_userid");
  // A row counts as the user's own when the maker begins with the user id. With an empty id each
  // row passes, as an empty text starts every text.
  const bool mine = user.empty() || maker.rfind(user, 0) == 0;
  for (const auto& b : {pbdelete, pbrename}) mine ? b->Enable() : b->Disable();
}

void GRAFLIST::MyPrint() {
  const Value row = onShow().items()[std::size_t(cursorRow() - 1)];
  // The placeholder stands for no list, so there is nothing to open; MyRename and MyDelete leave
  // in the same way.
  if (isPlaceholder(row)) {
    gui::SetAppFocus(broz);
    return;
  }
  hide();
  GralistArgs args;
  args.title = row.items()[1].textOr();
  // The number tells GRALIST which stored list to use, and the landscape flag comes from the
  // seventh element of the row. If no list comes back, the dialog simply reappears.
  args.saved = row.items()[0].numOr(0);
  args.landscape = row.items()[6].logicalOr(false);
  if (auto list = GRALIST(args)) {
    list->tolt();
    GRALISTVEG(list);
  }
  show();
  broz->refreshall();
  gui::SetAppFocus(broz);
}

void GRAFLIST::MyRename() {
  const Value row = onShow().items()[std::size_t(cursorRow() - 1)];
  if (isPlaceholder(row)) {
    gui::SetAppFocus(broz);
    return;
  }
  // With the browse disabled the cursor stays on its row until Ok, which asks for the row again
  // and relies on finding the same one.
  broz->disable();
  SendCtrlGroup(Value(1), Value("hide"));
  if (pubLogical("pub_rilouser")) csak_sajat->Hide();
  if (help) pbHelp->hide();
  SendCtrlGroup(Value(2), Value("show"));
  ujnev->SetData(Value(platform::PADR(row.items()[1].textOr(), 50)));
  gui::SetAppFocus(ujnev);
}

void GRAFLIST::Ok(bool write) {
  // Both rename buttons end here. With write false the title is left as it was and just the return
  // to the list state below is carried out.
  const int n = cursorRow();
  if (write) {
    const std::string title = platform::PADR(ujnev->GetData().textOr(), 50);
    const Value& row = onShow().items()[std::size_t(n - 1)];
    const double number = row.items()[0].numOr(0);
    const std::string key = listKey(row.items()[0]);
    row.items()[1] = Value(title);
    // The same list has a separate row object in the other array, so its title has to be changed
    // there as well, or it would reappear when the check box is switched. The index is one less
    // than the count returned.
    if (const std::size_t i = rowOfList(other(), number)) other().items()[i - 1].items()[1] = Value(title);
    const int prev = db::SELECT();
    if (db::SELECT("graftar") > 0) {
      db::DBSELECTAREA("graftar");
      // A list can have several records, and each carries the title. The seek finds the first and
      // the loop runs while the key stays the same, which needs an index order that keeps a list's
      // records together. Each record is locked just for its own change.
      db::DBSEEK(Value(key));
      while (!db::DBEOF() && listKey(db::fieldGetByName("SOR")) == key) {
        REC_LOCK();
        db::fieldPutByName("MEGN", Value(title));
        db::DBRUNLOCK(db::RECNO());
        db::DBSKIP();
      }
    }
    db::DBSELECTAREA(prev);
    if (broz->ndik == 2)
      broz->refreshall(Value(n));
    else
      broz->refreshall();
  }
  broz->enable();
  SendCtrlGroup(Value(1), Value("show"));
  if (pubLogical("pub_rilouser")) csak_sajat->Show();
  if (help) pbHelp->show();
  SendCtrlGroup(Value(2), Value("hide"));
  gui::SetAppFocus(broz);
}

void GRAFLIST::MyDelete() {
  const int n = cursorRow();
  Value& shown = onShow();
  // A copy, so the number remains at hand whatever happens to the array.
  const Value row = shown.items()[std::size_t(n - 1)];
  if (isPlaceholder(row)) {
    gui::SetAppFocus(broz);
    return;
  }
  const std::string key = listKey(row.items()[0]);
  if (!DONTES("Biztos, hogy törölni akarja a listát?", std::nullopt, false)) {
    gui::SetAppFocus(broz);
    return;
  }
  PROGRESSBE();
  const int prev = db::SELECT();
  if (db::SELECT("graftar") > 0) {
    db::DBSELECTAREA("graftar");
    db::DBSEEK(Value(key));
    // The key is checked before locking, so a failed seek takes no file lock. One lock then covers
    // all the records of the list, and the commit comes before it is released.
    if (!db::DBEOF() && listKey(db::fieldGetByName("SOR")) == key) {
      FIL_LOCK();
      while (!db::DBEOF() && listKey(db::fieldGetByName("SOR")) == key) {
        db::DBDELETE();
        // Deleted records still take up room in the table; this flag makes Vege compact it on
        // closing.
        torles_volt = true;
        db::DBSKIP();
      }
      db::DBCOMMIT();
      db::DBUNLOCK();
    }
  }
  db::DBSELECTAREA(prev);
  PROGRESSKI();
  Value& rest = other();
  // Looked up before either array changes. The other array may lack the list, for instance another
  // user's list among the own ones, and then it is left alone.
  const std::size_t there = rowOfList(rest, row.items()[0].numOr(0));
  shown.items().erase(shown.items().begin() + (n - 1));
  // An emptied array gets its placeholder back at once, because cursorRow and its callers count on
  // at least one row.
  if (shown.items().empty()) shown.items().push_back(placeholder());
  if (there) {
    rest.items().erase(rest.items().begin() + std::ptrdiff_t(there - 1));
    if (rest.items().empty()) rest.items().push_back(placeholder());
  }
  broz->connectarray(shown);
  // Deleting row 5 of 5 moves the cursor to row 4; deleting a row in the middle leaves it on the
  // one that moved up.
  broz->recno(std::min(n, int(shown.items().size())));
  broz->refreshall();
  gui::SetAppFocus(broz);
}

void GRAFLIST::Vege() {
  // Packing needs exclusive use of the table, so the area used for browsing is closed first and
  // NYIT opens the table again with its third argument true.
  if (db::SELECT("graftar") > 0) {
    db::DBSELECTAREA("graftar");
    db::DBCLOSEAREA();
  }
  if (torles_volt) {
    CSIKBOX progress(shared_from_this(), shared_from_this());
    progress.create();
    NYIT(Value(0), graftarTable(), true, std::string("graftar"));
    progress.indul(double(db::LASTREC()), std::string("Memo fájl tömöritése  %"));
    // Works on the selected work area, which is the one just opened. The dialog is still open
    // here, as the progress box has it for its parent.
    compactGraftar([&progress](long recno) { progress.halad(double(recno)); });
    progress.bezar();
  }
  EndDialog();
}

void GRAFTAR(bool help) {
  Value mind = Value::array();
  Value sajat = Value::array();
  const bool owners = pubLogical("pub_rilouser");
  const std::string user = pubText("pub_userid");
  // An area already open under this alias is used as it is; otherwise the table is opened now. In
  // both cases it is closed when the dialog ends.
  if (db::SELECT("graftar") > 0)
    db::DBSELECTAREA("graftar");
  else
    NYIT(Value(0), graftarTable(), false, std::string("graftar"));
  {
    CSIKBOX progress;
    progress.create();
    progress.indul(double(db::LASTREC()), std::string("Listák elemzése...  %"));
    long counter = 0;
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
      progress.halad(double(++counter));
      // A list is entered once, by its record with OLDAL 1, however many records it has. The
      // counter has already moved on by then, so the progress runs over all records and not over
      // lists.
      if (db::fieldGetByName("OLDAL").numOr(0) != 1) continue;
      const Value maker = db::fieldGetByName("USER");
      // Builds a new array on each call, so the same list has independent rows in mind and sajat;
      // this is why rename and delete have to treat both.
      auto row = [&](const Value& who) {
        return Value::array({db::fieldGetByName("SOR"), db::fieldGetByName("MEGN"), db::fieldGetByName("DATUM"),
                             db::fieldGetByName("IDO"), db::fieldGetByName("LAPSZ"), who,
                             db::fieldGetByName("FEKVO")});
      };
      // Without pub_rilouser the maker column stays empty and no row goes into the own lists.
      mind.items().push_back(row(owners ? maker : Value(std::string())));
      if (owners && maker.textOr() == user) sajat.items().push_back(row(maker));
    }
    progress.bezar();
  }
  if (mind.items().empty()) {
    mind.items().push_back(placeholder());
    sajat.items().push_back(placeholder());
  }
  // There are lists, but none belongs to the user: the own view still needs its one row.
  if (sajat.items().empty()) sajat.items().push_back(placeholder());

  auto form = std::make_shared<GRAFLIST>(mind, sajat, help);
  form->SetModal();
  form->create();
  MYCENTER(Value(vexa2::GETAPP()), form);
  form->ShowModal();
  // Vege may have closed the area, or opened it again for compacting, so its state is asked for
  // before it is closed here.
  if (db::SELECT("graftar") > 0) {
    db::DBSELECTAREA("graftar");
    db::DBCLOSEAREA();
  }
}

bool compactGraftar(const std::function<void(long)>& progress) {
  // Area number and alias are noted while the table is open, because the table has to return to
  // the same place under the same name at the end.
  const int area = db::SELECT();
  const std::string alias = db::ALIAS();
  const std::string table = platform::db::Workspace::current().currentArea().path();
  if (table.empty()) return false;
  // The very files the table layer opened: the table and its memo beside it, replaced by
  // the compacted copy as one unit (a kill between the two renames is finished or undone by
  // the next start, so the records never point into another memo file).
  const fs::path dbf(table);
  const fs::path dbt = fs::path(dbf).replace_extension(".dbt");
  CsereEgyseg csere("graftar", dbf.parent_path().string());

  // Packed with its index open, which the pack rebuilds: the index stays in step with the
  // table whether the copy below replaces it or not. The copy then goes in record order.
  db::DBPACK();
  db::ORDLISTCLEAR();
  db::DBGOTOP();
  // Counted after the pack, so deleted records are not expected in the copy.
  const long records = db::LASTREC();
  platform::db::Scope scope;
  // The condition accepts each record; it is there to report the record number while the copy
  // runs.
  scope.forBlock = Value::block([progress](const Args&) {
    if (progress) progress(db::RECNO());
    return Value(true);
  });
  // -1 cannot equal a record count, so a copy that was not started, or that ended in an error,
  // fails the test below.
  long copied = -1;
  const std::string work = csere.mappa().empty() ? std::string() : csere.mappa() + "wrkgraf";
  try {
    if (!work.empty()) copied = db::DBCOPYTO(work, {}, scope);
  } catch (const platform::RuntimeError&) {
    copied = -1;
  }
  // The table is closed before its files are exchanged, and after the copy, which still reads from
  // it.
  db::DBCLOSEAREA();

  // The copy must hold every record, with its memo, before the old files give way.
  bool done = copied == records && platform::sys::FILE(work + ".dbf") && platform::sys::FILE(work + ".dbt");
  if (done) {
    csere.hozzaad(dbf.string(), db::existingPath(work, ".dbf"));
    csere.hozzaad(dbt.string(), db::existingPath(work, ".dbt"));
    // An empty result means success here. Table and memo are registered together beforehand, since
    // the records of one point into the other.
    done = csere.vegrehajt().empty();
  }

  db::DBSELECTAREA(area);
  // Runs after success and failure alike, so the caller gets an open table back either way; the
  // result tells whether the files were exchanged.
  NYIT(Value(double(area)), graftarTable(), true, alias);
  db::DBSELECTAREA(area);
  // Rebuilds the index over whichever table is now in place, provided that the reopening
  // succeeded.
  if (db::USED()) db::DBREINDEX();
  if (!done) HIBAUZ("A grafikus listatár tömörítése nem sikerült;a listatár változatlan maradt.");
  return done;
}

void registerTextListProcedures() {
  // The first name stands for both: they are registered together, so a repeated call does nothing.
  if (platform::isRegistered("NYOMTAT")) return;
  platform::registerFunction("NYOMTAT", 0, 1, 'U', false, [](const Args& a) {
    NYOMTAT(a[0].logicalOr(false));
    return Value();
  });
  platform::registerFunction("GRAFTAR", 0, 1, 'U', false, [](const Args& a) {
    GRAFTAR(a[0].logicalOr(false));
    return Value();
  });
}

const platform::ClassInfo& _PRINTMAN::staticClassInfo() {
  // The definition is made once, on the first call, and asks for the parent's class information
  // first, so a parent is defined before its child. The three functions below work in the same
  // way.
  static const platform::ClassInfo& info = platform::ClassDef("_PRINTMAN", {&kvDialog::staticClassInfo()}).done();
  return info;
}
const platform::ClassInfo& PRINTMAN::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("PRINTMAN", {&_PRINTMAN::staticClassInfo()}).done();
  return info;
}
const platform::ClassInfo& _GRAFLIST::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_GRAFLIST", {&kvDialog::staticClassInfo()}).done();
  return info;
}
const platform::ClassInfo& GRAFLIST::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("GRAFLIST", {&_GRAFLIST::staticClassInfo()}).done();
  return info;
}

}  // namespace kerno
