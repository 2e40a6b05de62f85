/*
 * Lets the user choose a folder from a drive list and a folder tree that reads its levels only
 * when they are opened. The base class lays out the controls; the derived class wires their events
 * in create() and then calls ScanDriveFolder, which fills the drive rows and opens the start
 * folder level by level. GetFolders rebuilds the tree for the drive selected in the list, and
 * TreeViewHandler fills an item when it expands. Tree items carry their full path, ending in a
 * slash, as data, and that path is what OK returns. While the start folder is being opened,
 * cSearch and oSearchItem pass the wanted path and the item found between ScanDriveFolder and
 * TreeViewHandler.
 */
#include "classlib/select/dlgselectdir.h"

#include <algorithm>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/eventloop.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/dialog/layoutcontrols.h"
#include "classlib/select/formparts.h"
#include "classlib/select/netdrives.h"
#include "classlib/select/reentry.h"
#include "platform/gui/presparam.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;
namespace win = platform::sys::win;
namespace path = platform::path;

namespace {

// The data of a placeholder child: the item's sub-folders are not read yet.
const std::string kPlaceholder = "+";
constexpr long kDarkBlue = 9;
constexpr long kEntryBg = -47;
constexpr int kRamDisk = 6, kRemovable = 2, kRemote = 4, kCdRom = 5;
constexpr int kWaitPointer = 3, kArrowPointer = 1, kSystemPointer = 2;

// The position gives a text its meaning: 0 to 6 are labels and buttons, 7 and 8 belong to the
// message about a drive that cannot be read. selectDirCaptions has to keep the same order.
const std::vector<std::string>& englishCaptions() {
  static const std::vector<std::string> texts{"&Directories:", "&Drives:",  "&OK",
                                              "C&ancel",       "C&onnect",  "Di&sconnect",
                                              "&Remote ",      "Drive: ",   "Drive not ready"};
  return texts;
}

Value background(long colour) { return Value::array({Value::array({gui::pp::Bg, colour})}); }

std::shared_ptr<kvStatic> label(gui::Point pos, gui::Size size, const std::string& caption, Value pp = {}) {
  auto t = std::make_shared<kvStatic>(nullptr, nullptr, pos, size, std::move(pp));
  t->setCaption(caption);
  t->clipSiblings = true;
  t->options = 4;
  return t;
}

// A missing item or data that is no text gives an empty path, so OK with nothing marked returns
// the same as Cancel.
std::string dataPath(const gui::TreeItemPtr& item) {
  return item && item->getData().isText() ? item->getData().text() : std::string();
}

// Folder paths end in a slash, so none of them can be mistaken for the placeholder.
bool isPlaceholder(const gui::TreeItemPtr& item) { return item && dataPath(item) == kPlaceholder; }

// The child makes the item expandable without its folder being read; TreeViewHandler swaps it for
// the real sub-folders.
void addPlaceholder(const gui::TreeItemPtr& item) { item->addItem("", 0, 0, 0, {}, Value(kPlaceholder)); }

bool isLetterDrive(const win::Drive& d) { return d.name.size() == 2 && d.name[1] == ':'; }

// A place of this computer rather than a drive: named in words, not by a letter or the
// folder a volume is mounted on.
bool isPlace(const win::Drive& d) { return !d.name.empty() && d.name[0] != '/' && !isLetterDrive(d); }

constexpr const char* kComputer = "Számítógép";

// A drive root that can be listed; a drive not ready (media pulled, folder gone, no rights)
// cannot.
bool readable(const std::string& root) {
  if (root.empty() || !platform::sys::isDirectory(root)) return false;
  // The listing is wanted only for the error code it leaves, so FERROR has to be read before
  // another file call can change it.
  platform::sys::listDirectory(root, "V");
  return platform::sys::FERROR() == 0;
}

std::string volumeLabelOf(const std::string& root) { return platform::sys::volumeLabel(root); }

// The drive list's text of a drive by its kind.
std::string driveText(const win::Drive& d) {
  // Tested before the type, because Drives() gives places type 3 and they would otherwise be named
  // by volume label. A place reads like "Saját mappa (/home/user/)".
  if (isPlace(d)) return d.name + " (" + d.root + ")";
  switch (d.type) {
    case kCdRom:
      return d.name + " - (CDROM)";
    case kRemovable:
      return d.name + " - (Cserélhető)";
    case kRemote: {
      std::string remote;
      long length = 250;
      // A letter drive asks the system which share it is connected to, other mounts carry it in
      // source; if neither gives a name, the general network text is shown.
      if (isLetterDrive(d)) WNETGETCONNECTIONA(d.name, remote, length);
      else remote = d.source;
      return remote.empty() ? d.name + " - (Hálózat)" : d.name + " - " + remote;
    }
    default: {
      // A fixed disk by its volume label; one that has none (or cannot be read) is named by
      // its drive alone.
      const std::string labelText = readable(d.root) ? volumeLabelOf(d.root) : std::string();
      return labelText.empty() ? d.name : d.name + " - (" + labelText + ")";
    }
  }
}

}  // namespace

std::vector<std::string> selectDirCaptions() {
  return {"&Mappák:",   "M&eghajtók:",  "&Rendben", "&Mégsem", "&Csatlakoztatás",
          "&Leválasztás", "&Hálózat ", "Meghajtó: ", "Nem elérhető a meghajtó"};
}

// Guarantees a text at each of the nine positions, so callers can index without a check. Missing,
// empty or non-text entries become English: a list with one text keeps it and gets the other
// eight.
Value CAPCHECK(Value captions) {
  if (!captions.isArray()) captions = Value::array();
  auto& items = captions.items();
  while (items.size() < englishCaptions().size()) items.push_back(Value(""));
  for (std::size_t i = 0; i < englishCaptions().size(); ++i)
    if (!items[i].isText() || items[i].text().empty()) items[i] = Value(englishCaptions()[i]);
  return captions;
}

// ------------------------------------------------------------------ layout

_dlgSelectDir::_dlgSelectDir(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                             std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{551, 405}),
               size.value_or(gui::Size{496, 359}), selectform::withLook(std::move(presParam)), visible.value_or(false)) {
  editControls = Value::array();
  taskList = true;
  setTitle("dlgSelectDir");
  // The controls are made without a parent here; create() puts them on the drawing area once the
  // dialog exists.
  txtFolder = label({15, 303}, {458, 19}, "Text", Value::array({Value::array({gui::pp::Fg, kDarkBlue})}));
  Static1 = label({15, 279}, {80, 20}, englishCaptions()[0]);
  oTree = std::make_shared<kvTreeview>(nullptr, nullptr, gui::Point{15, 80}, gui::Size{345, 195}, background(kEntryBg));
  oTree->clipSiblings = true;
  oTree->tabStop = true;
  Static2 = label({15, 55}, {80, 20}, englishCaptions()[1]);
  // The y origin is at the bottom, so the box's top edge is at -86 + 140 = 54, just under the
  // label at 55, and the rest reaches below the dialog's lower edge.
  cmbDrive = std::make_shared<kvComboBox>(nullptr, nullptr, gui::Point{15, -86}, gui::Size{342, 140}, background(kEntryBg));
  cmbDrive->clipSiblings = true;
  cmbDrive->type = 3;
  cmbDrive->tabStop = true;
  pbOk = selectform::button({372, 244}, {100, 28}, englishCaptions()[2]);
  pbCancel = selectform::button({372, 203}, {100, 28}, englishCaptions()[3]);
  pbConnect = selectform::button({372, 120}, {100, 28}, englishCaptions()[4]);
  pbDisconnect = selectform::button({372, 80}, {100, 28}, englishCaptions()[5]);
  pbNet = selectform::button({372, 29}, {100, 28}, englishCaptions()[6]);
  for (const auto& b : {pbOk, pbCancel, pbConnect, pbDisconnect, pbNet}) b->tabStop = true;
}

gui::Window& _dlgSelectDir::create() {
  // Status 1 means already created; a repeated call must not create the controls twice.
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  createOnDrawingArea(*this, {txtFolder, Static1, oTree, Static2, cmbDrive, pbOk, pbCancel, pbConnect, pbDisconnect, pbNet});
  return *this;
}

// ------------------------------------------------------------------ logic

dlgSelectDir::dlgSelectDir(const Value& parent, const Value& start, const Value& title, const Value& net,
                           const Value& connect, const Value& centre, const Value& captions)
    : _dlgSelectDir() {
  const platform::ObjectPtr reference = parent.isObject() ? parent.object() : GETAPP();
  SetModal();
  if (centre.logicalOr(true)) Center(reference);
  setTitle(title.isText() ? title.text() : std::string("Mappa kijelölése"));
  EnableFocusFrame(Value(false));
  cDefPath = start.isText() ? start.text() : std::string("C:\\");
  lNet = net.logicalOr(true);
  lConnect = connect.logicalOr(true);
  Value list = Value::array();
  // Without a caption array the Hungarian texts are used. An array given by the caller is
  // completed by CAPCHECK from the English ones instead.
  if (captions.isArray()) list = captions;
  else
    for (const auto& c : selectDirCaptions()) list.items().push_back(Value(c));
  for (const auto& c : CAPCHECK(list).items()) aCaption.push_back(c.textOr());
  oPDlg = reference;
  if (auto w = std::dynamic_pointer_cast<gui::VygDialog>(reference))
    if (auto area = w->drawingArea()) oPDlg = area;

  oTree->hasLines = true;
  oTree->hasButtons = true;
  oTree->tabStop = true;
  cmbDrive->TransferType(Value(2));
  txtFolder->AutoAccelerator(Value(false));
  Static1->setCaption(aCaption[0]);
  Static2->setCaption(aCaption[1]);
  pbOk->setCaption(aCaption[2]);
  pbCancel->setCaption(aCaption[3]);
  pbConnect->setCaption(aCaption[4]);
  pbDisconnect->setCaption(aCaption[5]);
  pbNet->setCaption(aCaption[6]);
  SetFirstFocusCtrl(Value(platform::ObjectPtr(oTree)));
}

gui::Window& dlgSelectDir::create() {
  if (Status() == 1) return *this;
  // The handlers are stored in controls that the dialog owns; a shared pointer in them would form
  // a cycle and keep the dialog alive for good. weak_from_this is still empty in a constructor, so
  // the wiring is done here.
  std::weak_ptr<gui::Window> weak = weak_from_this();
  auto me = [weak] { return std::dynamic_pointer_cast<dlgSelectDir>(weak.lock()); };
  // The four tree events share one handler and are told apart by the number bound in here.
  auto treeEvent = [me](int event) {
    return Value::block([me, event](const Args& a) {
      if (auto d = me()) {
        auto item = a[0].isObject() ? std::dynamic_pointer_cast<gui::VygTreeViewItem>(a[0].object()) : nullptr;
        d->TreeViewHandler(item, a[1], event);
      }
      return Value();
    });
  };
  auto action = [me](std::function<void(dlgSelectDir&)> f) {
    return Value::block([me, f](const Args&) {
      if (auto d = me()) f(*d);
      return Value();
    });
  };
  oTree->on.itemMarked = treeEvent(EvMarked);
  oTree->on.itemSelected = treeEvent(EvSelected);
  oTree->itemExpanded = treeEvent(EvExpanded);
  oTree->itemCollapsed = treeEvent(EvCollapsed);
  // Choosing a drive only moves the focus to the tree. The list thereby loses it, and the validate
  // block below does the rebuilding.
  cmbDrive->on.itemSelected = action([](dlgSelectDir& d) { d.oTree->setInputFocus(); });
  // Whenever the drive list loses the focus the tree is built for the drive now chosen.
  cmbDrive->on.validate = Value::block([me](const Args&) {
    if (auto d = me()) d->GetFolders();
    return Value(true);
  });
  // The value given to EndDialog becomes the result of ShowModal: the marked folder here, an empty
  // text for Cancel.
  pbOk->Activate(action([](dlgSelectDir& d) { d.EndDialog(Value(dataPath(d.oTree->getData()))); }));
  pbCancel->Activate(action([](dlgSelectDir& d) { d.EndDialog(Value("")); }));
  pbConnect->Activate(action([](dlgSelectDir& d) { d.NetConnection(1); }));
  pbDisconnect->Activate(action([](dlgSelectDir& d) { d.NetConnection(0); }));
  pbNet->Activate(action([](dlgSelectDir& d) { d.AddNetDrives(); }));

  EnableFocusFrame(Value(false));
  _dlgSelectDir::create();
  if (Status() != 1) return *this;
  if (!lNet) pbNet->Disable();
  pbNet->Hide();
  // Network connections are made by the system, never from this dialog: the connect and
  // disconnect buttons stay hidden whatever the connect flag says.
  pbConnect->Disable();
  pbConnect->Hide();
  pbDisconnect->Disable();
  pbDisconnect->Hide();
  EnableFocusFrame(Value(false));
  // Comes last because it fills the created controls and relies on the tree events wired above to
  // open the start folder.
  ScanDriveFolder();
  return *this;
}

void dlgSelectDir::busy(bool on) { SetPointer("", on ? kWaitPointer : kArrowPointer, kSystemPointer); }

// What this computer offers: first the places a folder chooser offers here, the user's
// home and the program's own folder, where its data lie; then the drives and the mounted
// volumes. A letter that stands for the file system's root (drive C unless the drive map
// says otherwise) is the whole computer, not a disk of its own.
std::vector<win::Drive> dlgSelectDir::Drives() const {
  std::vector<win::Drive> out;
  const auto place = [&out](const std::string& name, const std::string& folder) {
    const std::string root = path::withSlash(folder);
    // The file system's root is left to the drive rows. A folder already listed is skipped too: a
    // program started in the home folder gives one row, not two.
    if (root == "/" || !platform::sys::isDirectory(root)) return;
    for (const auto& d : out)
      if (d.root == root) return;
    out.push_back({name, 3, root, {}});
  };
  place("Saját mappa", platform::sys::homeDirectory());
  place("A program mappája", platform::sys::currentDirectory());
  for (auto d : win::GETDRIVES()) {
    if (isLetterDrive(d) && path::withSlash(d.root) == "/") d.name = kComputer;
    out.push_back(std::move(d));
  }
  return out;
}

// Compares exactly, so the root has to come with its closing slash. The result counts from 0,
// while the drive list's SelectItem counts from 1, hence the + 1 at the calls.
int dlgSelectDir::rowOfRoot(const std::string& root) const {
  for (std::size_t i = 0; i < aCmbDrive.size(); ++i)
    if (aCmbDrive[i].root == root) return int(i);
  return -1;
}

// The longest matching root wins: for "/home/user/docs/" the row "/home/user/" is preferred to
// "/". As the roots end in a slash, "/data/" does not match "/database/". With equal roots the
// first row stays.
int dlgSelectDir::rowHolding(const std::string& folder) const {
  int best = -1;
  for (std::size_t i = 0; i < aCmbDrive.size(); ++i) {
    const std::string& root = aCmbDrive[i].root;
    if (folder.compare(0, root.size(), root) != 0) continue;
    if (best < 0 || root.size() > aCmbDrive[std::size_t(best)].root.size()) best = int(i);
  }
  return best;
}

void dlgSelectDir::showDriveRows(const std::vector<DriveRow>& rows) {
  Value list = Value::array();
  // Text and root go in together; GetFolders gets the root back through GetSelectedData.
  for (const auto& r : rows) list.items().push_back(Value::array({Value(r.text), Value(r.root)}));
  cmbDrive->Clear();
  if (!rows.empty()) cmbDrive->AddItem(list);
}

dlgSelectDir& dlgSelectDir::ScanDriveFolder() {
  busy(true);
  aDrive.clear();
  aCmbDrive.clear();
  cmbDrive->Clear();
  // RAM disks are no places to keep files; a drive-map letter is listed whatever its
  // folder lies on, since the administrator named it as a drive.
  for (auto& d : Drives()) {
    if (d.type <= 1) continue;
    if (d.type == kRamDisk) {
      if (!isLetterDrive(d)) continue;
      // Type 3 takes the default branch of driveText, so the letter is shown like a fixed disk, by
      // its volume label.
      d.type = 3;
    }
    aDrive.push_back(d);
  }
  // Row i of aCmbDrive describes aDrive[i]. GetFolders relies on this when it looks a drive up by
  // its row, so both lists must be filled in step.
  for (const auto& d : aDrive) aCmbDrive.push_back({driveText(d), path::withSlash(d.root)});
  std::vector<DriveRow> shown = aCmbDrive;

  // The start folder, native: a Windows drive letter goes through the drive map. A drive
  // or network name that the map does not know names nothing here: drive C is opened.
  std::string start = path::normalize(cDefPath);
  int row = -1;
  if (!start.empty() && !path::isUnmapped(start)) {
    if (!path::isAbsolute(start)) start = platform::sys::currentDirectory() + start;
    // The closing slash is needed before rowHolding, which compares prefixes: without it a start
    // folder that is itself a root would not match its own row.
    start = path::withSlash(path::resolve(start));
    row = rowHolding(start);
  }
  std::string below;
  if (row >= 0) {
    // With root "/home/user/" and start "/home/user/docs/letters/" this leaves "docs/letters/".
    below = start.substr(aCmbDrive[std::size_t(row)].root.size());
  } else {
    const std::string c = path::driveRoot('C');
    row = c.empty() ? -1 : rowOfRoot(path::withSlash(c));
    // Where drive C has no row either, the first row is taken; row stays -1 only when no drives
    // are listed.
    if (row < 0 && !aCmbDrive.empty()) row = 0;
  }
  showDriveRows(shown);
  // Has to precede GetFolders, which takes the drive from the list's selection.
  if (row >= 0) cmbDrive->SelectItem(Value(row + 1));

  std::vector<std::string> levels;
  // Splits the rest into folder names, "docs/letters/" into "docs" and "letters". Empty names, as
  // from a doubled slash, are dropped.
  for (std::size_t from = 0; from < below.size();) {
    const std::size_t slash = below.find('/', from);
    const std::string name = below.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    if (!name.empty()) levels.push_back(name);
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  if (levels.empty() || row < 0) {
    GetFolders();
    busy(false);
    return *this;
  }

  // Opened level by level: marking the item lets its expansion run, which finds the next
  // level's folder among the children it inserts.
  std::string levelPath = aCmbDrive[std::size_t(row)].root;
  oSearchItem = GetFolders(levelPath);
  for (const auto& name : levels) {
    if (!oSearchItem) break;
    levelPath += name + "/";
    // Set before the expansion, during which TreeViewHandler compares the new children with it and
    // moves oSearchItem on. If no child matches, as with a folder since deleted or one whose name
    // starts with a dot, oSearchItem stays and the deepest folder found ends up marked.
    cSearch = levelPath;
    oTree->setData(oSearchItem);
    YIELDEVENTLOOP();
    oSearchItem->expand(true);
  }
  if (oSearchItem) oTree->setData(oSearchItem);
  // Both are cleared so that folders the user opens later are not matched against the start path.
  oSearchItem = nullptr;
  cSearch.reset();
  busy(false);
  return *this;
}

// Builds the tree for the selected drive. The drive's item is returned when the caller asked for
// exactly this root or when it has no sub-folders, otherwise the tree's root item; searchPath
// affects only this result, not which drive is opened.
gui::TreeItemPtr dlgSelectDir::GetFolders(const std::optional<std::string>& searchPath) {
  const gui::TreeItemPtr top = oTree->rootItem();
  std::string root = cmbDrive->GetSelectedData().textOr();
  if (!readable(root)) {
    const std::string text = aCaption[7] + root;
    ERRORBOX(platform::LEN(text) < 60u ? platform::PADC(text, 60) : text, aCaption[8]);
    // The tree holds one drive at a time, so its first top-level item tells which one is shown. On
    // the first opening there is none, and drive C is tried instead.
    const auto shown = top->GetChildItems();
    const int back = shown.empty() ? -1 : rowOfRoot(dataPath(shown.front()));
    int c = -1;
    if (back < 0) {
      const std::string cRoot = path::driveRoot('C');
      c = cRoot.empty() ? -1 : rowOfRoot(path::withSlash(cRoot));
    }
    if (back >= 0 || c < 0 || !readable(aCmbDrive[std::size_t(c)].root)) {
      // The list goes back to the drive the tree shows; that tree stays as it is.
      if (back >= 0) cmbDrive->SelectItem(Value(back + 1));
      oTree->setInputFocus();
      top->expand(true);
      return top;
    }
    cmbDrive->SelectItem(Value(c + 1));
    root = aCmbDrive[std::size_t(c)].root;
  }
  if (!top->GetChildItems().empty()) {
    // The old drive is removed before the new one goes in, which keeps the one-drive rule that the
    // branch above and AddNetDrives depend on.
    oTree->delTree();
    YIELDEVENTLOOP();
  }
  txtFolder->setCaption(root);
  root = path::withSlash(root);
  const int row = rowOfRoot(root);
  const win::Drive* of = row >= 0 && aDrive.size() > std::size_t(row) ? &aDrive[std::size_t(row)] : nullptr;
  // A place keeps its own name, a drive is named by its volume label, and one without a label by
  // its name in the drive list.
  std::string name = of && isPlace(*of) ? of->name : volumeLabelOf(root);
  if (name.empty() && row >= 0) name = of ? of->name : root;
  auto drive = top->addItem(name + " (" + root + ")", DriveImage, DriveImage, DriveImage, {}, Value(root));
  if (!drive) return top;
  // Added without asking whether there are sub-folders: the expansion below reads the folder only
  // if it finds this child.
  addPlaceholder(drive);
  oTree->setData(drive);
  oTree->AddComplete(top);
  oTree->setInputFocus();
  drive->expand(true);
  if ((searchPath && *searchPath == root) || !HasSubDir(root)) return drive;
  return top;
}

dlgSelectDir& dlgSelectDir::TreeViewHandler(const gui::TreeItemPtr& item, const Value&, int event) {
  if (!item) return *this;
  const std::string folder = dataPath(item);
  if (event == EvMarked) {
    txtFolder->setCaption(folder);
    return *this;
  }
  // Selecting and collapsing need no work here; only an expansion goes on.
  if (event != EvExpanded) return *this;
  const auto children = item->GetChildItems();
  // A folder is read once, at its first expansion. Opening it again shows the same children;
  // changes on disk appear only when the tree is rebuilt.
  if (children.empty() || !isPlaceholder(children.front())) return *this;  // filled before
  item->delItem(children.front());
  gui::TreeItemPtr previous;
  for (const auto& entry : GetSubDir(folder)) {
    // The parent's path already ends in a slash: "/home/user/" and "docs" give "/home/user/docs/".
    const std::string childPath = folder + entry.name + "/";
    auto child = std::make_shared<gui::VygTreeViewItem>();
    child->setCaption(entry.name);
    child->setImages(FolderImage, FolderImage, OpenFolderImage);
    child->setData(Value(childPath));
    // Each child goes in after the one before it, which keeps the sorted order; for the first,
    // previous is still null.
    item->insItem(previous, child);
    // Case is ignored, so a start path typed as "/home/user/DOCS/" finds "docs". Of two folders
    // that differ only in case, the later one in the list is taken.
    if (cSearch && path::equalsNoCase(childPath, *cSearch)) oSearchItem = child;
    if (HasSubDir(childPath)) addPlaceholder(child);
    previous = child;
  }
  oTree->InsComplete(item);
  return *this;
}

std::vector<platform::sys::DirEntry> dlgSelectDir::GetSubDir(const std::string& folder) {
  busy(true);
  std::vector<platform::sys::DirEntry> kept;
  // Names starting with a dot are left out, which drops "." and ".." as well as hidden folders.
  for (auto& entry : platform::sys::listDirectory(folder, "D"))
    if (entry.isDirectory && !entry.name.empty() && entry.name[0] != '.') kept.push_back(std::move(entry));
  // Sorted without regard to case; the stable sort keeps names that differ only in case in the
  // order they were read.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
    return platform::UPPER(a.name) < platform::UPPER(b.name);
  });
  busy(false);
  return kept;
}

bool dlgSelectDir::HasSubDir(const std::string& folder) { return platform::sys::hasSubfolder(folder); }

dlgSelectDir& dlgSelectDir::NetConnection(int mode) {
  busy(true);
  const Value owner(shared_from_this());
  if (mode == 1 ? KVNETCONNECT(owner) : KVNETDISCONNECT(owner)) {
    // The marked folder becomes the start folder of the new scan. It has to be read first, because
    // the scan rebuilds the tree.
    cDefPath = dataPath(oTree->getData());
    ScanDriveFolder();
  }
  busy(false);
  return *this;
}

std::vector<dlgSelectDir::DriveRow> dlgSelectDir::GetNetDrives() {
  aNetFolder.clear();
  return aCmbDrive;
}

dlgSelectDir& dlgSelectDir::AddNetDrives() {
  busy(true);
  // Added rows would follow the drives, so with 4 drives the first new one is row 5 in the list's
  // count from 1.
  const std::size_t before = aCmbDrive.size();
  const auto rows = GetNetDrives();
  // The list is emptied and filled again, so a row has to be selected afresh below.
  showDriveRows(rows);
  // No network folders are known beyond the drives: the rows stay the drives', and the
  // drive chosen before stays chosen.
  if (rows.size() > before) {
    cmbDrive->SelectItem(Value(int(before) + 1));
    GetFolders();
  } else if (const int row = rowOfRoot(dataPath(oTree->rootItem()->GetChildItems().empty()
                                                      ? nullptr
                                                      : oTree->rootItem()->GetChildItems().front()));
             row >= 0) {
    // The drive is taken from the tree's first item. With an empty tree its path is empty, no row
    // matches and nothing is selected.
    cmbDrive->SelectItem(Value(row + 1));
  }
  busy(false);
  pbNet->Disable();
  return *this;
}

// ------------------------------------------------------------------ entry

std::string KVSELECTDIRECTORY(const Value& parent, const Value& title, const Value& start, const Value& net,
                              const Value& connect, const Value& centre) {
  win::OPENAPI();
  static bool open = false;
  // While one folder dialog is open, a further call, for instance from an event handled by the
  // modal loop, returns an empty text at once, as if cancelled.
  const ReentryGuard guard(open);
  if (!guard.entered()) return {};
  auto dialog = std::make_shared<dlgSelectDir>(parent, start, title, net, connect, centre);
  dialog->create();
  const Value chosen = dialog->ShowModal();
  // A result that is no text also counts as nothing chosen, so callers need to test only for an
  // empty text.
  return chosen.isText() ? chosen.text() : std::string();
}

// ------------------------------------------------------------------ class objects

const platform::ClassInfo& _dlgSelectDir::staticClassInfo() {
  auto self = [](Object& o) -> _dlgSelectDir& { return dynamic_cast<_dlgSelectDir&>(o); };
  // Gives read access to a control by member pointer; arguments are ignored, so an assignment
  // cannot replace the control.
  auto control = [=](auto _dlgSelectDir::*m) {
    return MessageFn([=](Object& o, const Args&) { return objectValue(gui::WindowPtr(self(o).*m)); });
  };
  static const platform::ClassInfo& info =
      platform::ClassDef("_dlgSelectDir", {&kvDialog::staticClassInfo()})
          .member("editControls",
                  MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(self(o).editControls, a); }))
          .member("txtFolder", control(&_dlgSelectDir::txtFolder))
          .member("Static1", control(&_dlgSelectDir::Static1))
          .member("oTree", control(&_dlgSelectDir::oTree))
          .member("Static2", control(&_dlgSelectDir::Static2))
          .member("cmbDrive", control(&_dlgSelectDir::cmbDrive))
          .member("pbOk", control(&_dlgSelectDir::pbOk))
          .member("pbCancel", control(&_dlgSelectDir::pbCancel))
          .member("pbConnect", control(&_dlgSelectDir::pbConnect))
          .member("pbDisconnect", control(&_dlgSelectDir::pbDisconnect))
          .member("pbNet", control(&_dlgSelectDir::pbNet))
          .factory([] { return std::make_shared<_dlgSelectDir>(); })
          .done();
  return info;
}

const platform::ClassInfo& dlgSelectDir::staticClassInfo() {
  auto self = [](Object& o) -> dlgSelectDir& { return dynamic_cast<dlgSelectDir&>(o); };
  // The methods return the dialog itself, so that calls can be chained.
  auto me = [](Object& o) { return Value(dynamic_cast<dlgSelectDir&>(o).shared_from_this()); };
  static const platform::ClassInfo& info =
      platform::ClassDef("dlgSelectDir", {&_dlgSelectDir::staticClassInfo()})
          .method("TreeViewHandler", MessageFn([=](Object& o, const Args& a) {
                    // An argument that is no tree item becomes null, on which TreeViewHandler
                    // returns without doing anything.
                    auto item = a[0].isObject() ? std::dynamic_pointer_cast<gui::VygTreeViewItem>(a[0].object()) : nullptr;
                    self(o).TreeViewHandler(item, a[1], int(a[2].numOr(0)));
                    return me(o);
                  }))
          .method("ScanDriveFolder", MessageFn([=](Object& o, const Args&) {
                    self(o).ScanDriveFolder();
                    return me(o);
                  }))
          .method("NetConnection", MessageFn([=](Object& o, const Args& a) {
                    self(o).NetConnection(int(a[0].numOr(0)));
                    return me(o);
                  }))
          .method("AddNetDrives", MessageFn([=](Object& o, const Args&) {
                    self(o).AddNetDrives();
                    return me(o);
                  }))
          .factory([] { return std::make_shared<dlgSelectDir>(); })
          .done();
  return info;
}

const platform::ClassInfo& _DLGSELECTDIR() { return _dlgSelectDir::staticClassInfo(); }
const platform::ClassInfo& DLGSELECTDIR() { return dlgSelectDir::staticClassInfo(); }

}  // namespace vexa2
