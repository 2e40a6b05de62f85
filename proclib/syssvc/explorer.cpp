/*
 * Shows drives and folders as a lazily filled tree beside a list of one folder's contents and
 * returns the folder or file picked. EXPLORER builds the dialog, sets the drive filter, creates it
 * and runs it modally; the filter has to be set before create, which reads it while adding drives.
 * Tree events go through TreeViewHandler to ReadFiles, which refills the list, and stable keeps
 * the path field in step. Real tree items store their full path with a closing backslash, so a
 * name or mask can be appended directly. DoAction closes the dialog with a folder and a file name
 * that EXPLORER joins.
 */
#include "proclib/syssvc/explorer.h"

#include <algorithm>

#include "classlib/appsvc/objhelpers.h"
#include "classlib/dialog/layoutcontrols.h"
#include "classlib/sysutil/dirs.h"
#include "platform/gui/desktop.h"
#include "platform/gui/presparam.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "proclib/syssvc/formparts.h"

namespace kerno {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;

namespace {

constexpr long kPaleGrey = 15;
constexpr int kDriveImage = 203, kFolderImage = 201, kOpenFolderImage = 202;
constexpr std::size_t kMaxSubfolders = 1000;
// The stored path of a placeholder child: the item's subfolders are not read yet.
const std::string kPlaceholder = "+";
const std::string kEmptyFolder = "Üres...";

// Rows of a listing: {name, size, date, time text, attribute letters, ...}.
enum Col { Name = 0, Size = 1, Stamp = 2, Time = 3, Attr = 4 };

Value withExplorerLook(Value pp) {
  if (!pp.isArray()) pp = Value::array();
  pp.items().push_back(Value::array({gui::pp::Bg, kPaleGrey}));
  return form::withDesignerFont(pp);
}

// A row needs at least five elements for Attr (index 4) to exist; the letter D may stand anywhere
// in the attribute text.
bool isFolderEntry(const Value& row) {
  return row.isArray() && row.items().size() > Attr && row.items()[Attr].textOr().find('D') != std::string::npos;
}

std::string nameOf(const Value& row) {
  return row.isArray() && !row.items().empty() ? row.items()[Name].textOr() : std::string();
}

// A row of the list that names no file: a folder row, the empty-folder row or the blank
// row the list starts with. Only a listed entry carries attribute letters.
bool namesNoFile(const Value& row) {
  // The rows from singleRow have four elements, so size 4 <= Attr 4 already rules them out.
  return !row.isArray() || row.items().size() <= Attr || isFolderEntry(row);
}

// The list's row under the cursor; NIL on no row.
Value currentRow(vexa2::xgrid::kvXBrowse& list) {
  const Value rows = list.Data();
  const long n = list.Recno();
  // Recno counts from 1 and the array from 0: record 3 is element 2. A position outside the array
  // yields NIL.
  return rows.isArray() && n >= 1 && n <= long(rows.items().size()) ? rows.items()[std::size_t(n - 1)] : Value();
}

// The list's single row for a folder with nothing to show, or before the first listing.
Value singleRow(const std::string& name) {
  return Value::array({Value::array({Value(name), Value(0), Value(platform::Date()), Value("")})});
}

// The stored path of a tree item: its free value when that is a text.
std::string storedPath(const gui::TreeItemPtr& item) {
  return item && item->cargo.isText() ? item->cargo.text() : std::string();
}

// A real item's path ends in a backslash, so even a folder named "+" is stored as "C:\+\" and
// cannot be taken for the placeholder.
bool isPlaceholder(const gui::TreeItemPtr& item) { return item && item->cargo.isText() && item->cargo.text() == kPlaceholder; }

void addPlaceholder(const gui::TreeItemPtr& item) {
  auto p = item->addItem("");
  if (p) p->cargo = Value(kPlaceholder);
}

// Whether a drive passes the caller's filter.
bool driveWanted(const vexa2::DriveInfo& drive, const Value& funkcio, const Value& drivek) {
  if (drivek.isNil()) return true;
  // A single value is treated as a filter of one. An empty array, unlike NIL, matches no drive.
  const std::vector<Value> filter = drivek.isArray() ? drivek.items() : std::vector<Value>{drivek};
  if (funkcio.isNumber() && funkcio.num() == 1)
    return std::any_of(filter.begin(), filter.end(),
                       [&](const Value& v) { return v.isNumber() && int(v.num()) == drive.type; });
  const std::string letter = platform::UPPER(drive.drive.substr(0, 1));
  return std::any_of(filter.begin(), filter.end(), [&](const Value& v) {
    return v.isText() && !v.text().empty() && platform::UPPER(v.text().substr(0, 1)) == letter;
  });
}

}  // namespace

// ------------------------------------------------------------------ layout

_dlgexplore::_dlgexplore(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                         std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{29, 115}),
               size.value_or(gui::Size{611, 367}), withExplorerLook(std::move(presParam)), visible.value_or(false)) {
  editControls = Value::array();
  taskList = true;
  setTitle("dlgexplore");
  // The controls start without a parent; create places them on the drawing area once the dialog
  // itself exists.
  oTree = std::make_shared<vexa2::kvTreeview>(nullptr, nullptr, gui::Point{4, 4}, gui::Size{204, 280}, form::background(form::EntryBg));
  oTree->group = 2;
  oBrowse = std::make_shared<myBrowse>(nullptr, nullptr, gui::Point{220, 40}, gui::Size{380, 224});
  oBrowse->setCaption("");
  oBrowse->clipSiblings = true;
  oBrowse->type = 2;
  kiiro = std::make_shared<vexa2::kvSLE>(nullptr, nullptr, gui::Point{60, 296}, gui::Size{536, 24}, form::background(form::EntryBg));
  Static1 = form::label({8, 296}, {48, 20}, "Útvonal:", form::RightCentred);
  Static2 = form::label({220, 272}, {52, 16}, "Tartalom:", form::RightCentred);
  rendben = form::button({296, 4}, {100, 24}, "~Rendben");
  megsem = form::button({404, 4}, {100, 24}, "~Mégsem");
}

gui::Window& _dlgexplore::create() {
  // Calling again after success changes nothing. The same test after the base call keeps controls
  // from being made on a dialog that was not created.
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  if (auto area = drawingArea()) area->setColorBG(kPaleGrey);
  vexa2::createOnDrawingArea(*this, {oTree, oBrowse, kiiro, Static1, Static2, rendben, megsem});
  return *this;
}

// ------------------------------------------------------------------ logic

dlgExplore::dlgExplore(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                       std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : _dlgexplore(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  EnableKelparKeys(true);
  oTree->hasLines = true;
  oTree->hasButtons = true;
  oTree->tabStop = true;
  oBrowse->ConnectArray(singleRow(""));
  oBrowse->SetColorBG({Value(kPaleGrey)});
  oBrowse->CursorMode({Value(3)});
  oBrowse->EnableSearch({Value(false)});
  oBrowse->tabStop = true;
  kiiro->tabStop = false;
  kiiro->editAble = false;
  kiiro->bufferLength = 1024;
  kiiro->Tooltip(Value("Az aktuális útvonal"));
  rendben->tabStop = true;
  megsem->tabStop = true;
}

gui::Window& dlgExplore::create() {
  if (Status() == 1) return *this;
  // The actions hold the dialog weakly; a shared pointer owns it by now.
  std::weak_ptr<gui::Window> weak = weak_from_this();
  // Locks on every call: it yields null once the dialog is gone, or if no shared pointer owned it
  // when create ran, and the action then does nothing. A strong pointer here would make the dialog
  // own itself through its controls.
  auto me = [weak] { return std::dynamic_pointer_cast<dlgExplore>(weak.lock()); };
  // Builds one block per event code, so the four tree notifications share TreeViewHandler. An
  // argument that is no tree item arrives there as null and is ignored.
  auto treeEvent = [me](int event) {
    return Value::block([me, event](const Args& a) {
      if (auto d = me()) {
        auto item = a[0].isObject() ? std::dynamic_pointer_cast<gui::VygTreeViewItem>(a[0].object()) : nullptr;
        d->TreeViewHandler(item, a[1], event);
      }
      return Value();
    });
  };
  oTree->on.itemMarked = treeEvent(EvMarked);
  oTree->on.itemSelected = treeEvent(EvSelected);
  oTree->itemExpanded = treeEvent(EvExpanded);
  oTree->itemCollapsed = treeEvent(EvCollapsed);
  oBrowse->StableBlock({Value::block([me](const Args&) {
    if (auto d = me()) d->stable();
    return Value();
  })});
  rendben->Activate(Value::block([me](const Args&) {
    if (auto d = me()) d->DoAction(true);
    return Value();
  }));
  megsem->Activate(Value::block([me](const Args&) {
    if (auto d = me()) d->DoAction(false);
    return Value();
  }));

  _dlgexplore::create();
  if (Status() != 1) return *this;
  // The first element is the 1-based position in a directory row: 1 to 4 show Name to Time, while
  // Attr gets no column.
  oBrowse->AddColumnA(Value::array({1, "Név", "C", 60, 0, 20}));
  oBrowse->AddColumnA(Value::array({2, "Méret", "N", 12, 0, 8}));
  oBrowse->AddColumnA(Value::array({3, "Dátum", "D", 8, 0, 7}));
  oBrowse->AddColumnA(Value::array({4, "Idő", "C", 5, 0, 4}));

  const gui::TreeItemPtr root = oTree->rootItem();
  bool first = true;
  for (const auto& drive : vexa2::GETDRIVES()) {
    if (!driveWanted(drive, funkcio, drivek)) continue;
    auto item = root->addItem(" (" + drive.drive + ")", kDriveImage, kDriveImage, kDriveImage);
    if (!item) continue;
    item->cargo = Value(drive.drive + "\\");
    // Drives are never listed just to learn whether they have folders.
    addPlaceholder(item);
    // Only the first drive that passed the filter and got an item is read here; the others wait
    // until the user marks or expands them.
    if (first) ReadFiles(drive.drive + "\\*.*");
    first = false;
  }
  oTree->AddComplete(root);
  kiiro->SetData(Value(storedPath(oTree->getData())));
  return *this;
}

dlgExplore& dlgExplore::TreeViewHandler(const gui::TreeItemPtr& item, const Value&, int event) {
  if (!item) return *this;
  const std::string path = storedPath(item);
  switch (event) {
    case EvMarked:
      kiiro->SetData(Value(path));
      ReadFiles(path + "*.*");
      break;
    case EvSelected:
      // An unread item still holds its placeholder and so counts as having children; it is not
      // listed again here.
      if (item->GetChildItems().empty()) ReadFiles(path + "*.*");
      break;
    case EvExpanded: {
      ReadFiles(path + "*.*");
      const auto children = item->GetChildItems();
      // Later expansions stop here, since the placeholder is gone: a folder created meanwhile
      // shows up in the list but not in the tree.
      if (children.empty() || !isPlaceholder(children.front())) break;
      item->delItem(children.front());
      gui::TreeItemPtr previous;
      const Value subfolders = GETSUBDIR(path);
      for (const auto& entry : subfolders.items()) {
        const std::string name = nameOf(entry);
        auto child = std::make_shared<gui::VygTreeViewItem>();
        child->setCaption(name);
        child->setImages(kFolderImage, kFolderImage, kOpenFolderImage);
        child->cargo = Value(path + name + "\\");
        // Inserting each child after the previous one keeps the sorted order from GETSUBDIR; the
        // first goes in with a null predecessor.
        item->insItem(previous, child);
        // Costs one directory read per child. A child without subfolders gets no placeholder and
        // so offers no expanding.
        if (HASSUBDIR(child->cargo.text())) addPlaceholder(child);
        previous = child;
      }
      oTree->InsComplete(item);
      break;
    }
    default:
      break;
  }
  return *this;
}

dlgExplore& dlgExplore::ReadFiles(const std::string& mask) {
  // Kept for DoAction; "C:\ADAT\*.*" leaves "C:\ADAT\".
  listed_ = platform::path::dirPart(mask);
  Value rows = platform::sys::DIRECTORY(mask, "D");
  auto& items = rows.items();
  for (auto& row : items) {
    Value& name = row.items()[Name];
    const bool folder = isFolderEntry(row);
    // Folders are shown in upper case as "(ADAT)", files in lower case. The changed text replaces
    // the name in the row, so it is also what DoAction later returns for a file.
    std::string shown = folder ? platform::UPPER(platform::ALLTRIM(name.textOr())) : platform::LOWER(name.textOr());
    if (folder) shown = std::string(1, '(').append(shown).append(1, ')');
    name = Value(shown);
  }
  // The folder itself and its parent go; so does any name holding two dots in a row.
  std::erase_if(items, [](const Value& row) {
    const std::string shown = nameOf(row);
    return shown == "(.)" || shown.find("..") != std::string::npos;
  });
  if (items.empty()) {
    rows = singleRow(kEmptyFolder);
  } else {
    // The comparison is by character code: "(" comes before digits and letters, which puts folders
    // ahead of files with such names.
    std::stable_sort(items.begin(), items.end(), [](const Value& a, const Value& b) { return nameOf(a) < nameOf(b); });
  }
  oBrowse->ConnectArray(rows);
  oBrowse->RefreshAll();
  return *this;
}

void dlgExplore::DoAction(bool ok) {
  if (!ok) {
    EndDialog();
    return;
  }
  // Before any folder is marked, OK takes the folder the list shows.
  const gui::TreeItemPtr marked = oTree->getData();
  const std::string folder = marked ? storedPath(marked) : listed_;
  // Neither a marked item nor a listed folder exists when no drive passed the filter; the dialog
  // then stays open.
  if (folder.empty()) return;
  const Value row = currentRow(*oBrowse);
  // A folder row under the cursor is neither entered nor returned; the name stays empty and the
  // folder comes from the tree or listed_.
  EndDialog(Value::array({Value(folder), Value(namesNoFile(row) ? std::string() : nameOf(row))}));
}

dlgExplore& dlgExplore::stable() {
  const gui::TreeItemPtr marked = oTree->getData();
  if (!marked) return *this;
  const Value row = currentRow(*oBrowse);
  // With "C:\ADAT\" marked, the row "a.txt" gives "C:\ADAT\a.txt"; a folder row gives the path
  // alone.
  kiiro->SetData(Value(platform::ALLTRIM(storedPath(marked)) + (namesNoFile(row) ? std::string() : nameOf(row))));
  return *this;
}

// ------------------------------------------------------------------ functions

std::optional<std::string> EXPLORER(const Value& funkcio, const Value& drivek, std::optional<bool> file,
                                    const std::optional<std::string>& title) {
  const bool wantFile = file.value_or(false);
  auto d = std::make_shared<dlgExplore>(gui::AppDesktop(), gui::AppDesktop());
  d->Center();
  d->funkcio = funkcio;
  d->drivek = drivek;
  d->SetModal();
  d->create();
  d->setTitle(title.value_or(wantFile ? "Fájl kiválasztása" : "Mappa kiválasztása"));
  const Value result = d->ShowModal();
  if (!result.isArray() || result.items().size() < 2) return std::nullopt;
  const std::string folder = result.items()[0].textOr();
  // When the current row names no file, the second element is empty and even a file request
  // returns just the folder path.
  return wantFile ? folder + result.items()[1].textOr() : folder;
}

bool HASSUBDIR(const std::string& path) {
  // Stops at the first match. The leading-dot rule is the same as in GETSUBDIR; if they differed,
  // an item could get a placeholder and then no children.
  for (const auto& entry : platform::sys::listDirectory(path, "D"))
    if (entry.isDirectory && !entry.name.empty() && entry.name[0] != '.') return true;
  return false;
}

Value GETSUBDIR(const std::string& path) {
  Value found = Value::array();
  // Names keep the case the listing gives them, unlike in ReadFiles, and the tree builds its paths
  // from them.
  const Value listing = platform::sys::DIRECTORY(path, "D");
  for (const auto& row : listing.items()) {
    // The limit is applied before the sort, so a larger folder contributes the first 1000 accepted
    // rows in listing order.
    if (found.items().size() >= kMaxSubfolders) break;
    const std::string name = nameOf(row);
    if (!isFolderEntry(row) || name.empty() || name[0] == '.') continue;
    // The row is copied into an array of its own, so setting the attribute does not touch the
    // listing. isFolderEntry has already proved that element Attr exists.
    Value copy = Value::array();
    copy.items() = row.items();
    copy.items()[Attr] = Value("D");
    found.items().push_back(copy);
  }
  std::sort(found.items().begin(), found.items().end(),
            [](const Value& a, const Value& b) { return nameOf(a) < nameOf(b); });
  return found;
}

bool DOSEARCH(vexa2::xgrid::kvXBrowse& list, const std::string& text) {
  const std::string key = platform::UPPER(text);
  const Value rows = list.Data();
  if (!rows.isArray()) return false;
  for (std::size_t i = 0; i < rows.items().size(); ++i) {
    // A name shorter than the key cannot match, and an empty key matches the first row. Folder
    // rows begin with "(", so "ad" misses "(ADAT)" while "(ad" finds it.
    if (platform::UPPER(nameOf(rows.items()[i])).compare(0, key.size(), key) != 0) continue;
    list.Recno(Value(double(i + 1)));
    list.RefreshAll();
    return true;
  }
  return false;
}

// ------------------------------------------------------------------ class objects

const platform::ClassInfo& _dlgexplore::staticClassInfo() {
  // Publishes a control under its member name. Arguments are ignored, so assigning through the
  // class object does not replace the control.
  auto control = [](auto _dlgexplore::*member) {
    return MessageFn([member](Object& o, const Args&) {
      return vexa2::objectValue(gui::WindowPtr(dynamic_cast<_dlgexplore&>(o).*member));
    });
  };
  static const platform::ClassInfo& info =
      platform::ClassDef("_dlgexplore", {&kvDialog::staticClassInfo()})
          .member("editControls", MessageFn([](Object& o, const Args& a) {
                    return platform::accessAssign(dynamic_cast<_dlgexplore&>(o).editControls, a);
                  }))
          .member("oTree", control(&_dlgexplore::oTree))
          .member("oBrowse", control(&_dlgexplore::oBrowse))
          .member("kiiro", control(&_dlgexplore::kiiro))
          .member("Static1", control(&_dlgexplore::Static1))
          .member("Static2", control(&_dlgexplore::Static2))
          .member("rendben", control(&_dlgexplore::rendben))
          .member("megsem", control(&_dlgexplore::megsem))
          .factory([] { return std::make_shared<_dlgexplore>(); })
          .done();
  return info;
}

const platform::ClassInfo& dlgExplore::staticClassInfo() {
  auto self = [](Object& o) -> dlgExplore& { return dynamic_cast<dlgExplore&>(o); };
  // shared_from_this needs an object owned by a shared pointer, which the factory below provides;
  // returning the object lets calls be chained.
  auto me = [](Object& o) { return Value(dynamic_cast<dlgExplore&>(o).shared_from_this()); };
  static const platform::ClassInfo& info =
      platform::ClassDef("dlgExplore", {&_dlgexplore::staticClassInfo()})
          .member("funkcio", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(self(o).funkcio, a); }))
          .member("drivek", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(self(o).drivek, a); }))
          .method("TreeViewHandler", MessageFn([=](Object& o, const Args& a) {
                    auto item = a[0].isObject() ? std::dynamic_pointer_cast<gui::VygTreeViewItem>(a[0].object()) : nullptr;
                    // A code that is not a number becomes 0, which matches no event and changes
                    // nothing.
                    self(o).TreeViewHandler(item, a[1], int(a[2].numOr(0)));
                    return me(o);
                  }))
          .method("ReadFiles", MessageFn([=](Object& o, const Args& a) {
                    self(o).ReadFiles(a[0].textOr());
                    return me(o);
                  }))
          .method("DoAction", MessageFn([=](Object& o, const Args& a) {
                    self(o).DoAction(a[0].logicalOr(false));
                    return Value();
                  }))
          .method("stable", MessageFn([=](Object& o, const Args&) {
                    self(o).stable();
                    return me(o);
                  }))
          .factory([] { return std::make_shared<dlgExplore>(); })
          .done();
  return info;
}

const platform::ClassInfo& _DLGEXPLORE() { return _dlgexplore::staticClassInfo(); }
const platform::ClassInfo& DLGEXPLORE() { return dlgExplore::staticClassInfo(); }

}  // namespace kerno
