#pragma once
// The file and folder explorer: a modal dialog with the drives and their folders as a tree
// on the left, the contents of one folder as a list on the right, the path of the current
// choice in a read-only field above, OK and Cancel below. The tree is filled lazily: a
// drive, and a folder with subfolders, first gets one placeholder child ("+"), replaced by
// the real subfolders when the item is first expanded.
//
// Paths are kept as the system names them: a drive name and backslashes ("C:\ADAT\"),
// which the file functions map to the native folders. Only what a plain listing shows is
// offered (no hidden entries), and nothing the user sees or picks is run or evaluated.

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/statics/kvtreeview.h"
#include "proclib/browse/mybrowse.h"

namespace kerno {

class _dlgexplore : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, (29, 115), 611 x 367, hidden; background colour 15 and the font
  // "8.Arial" are added to the presentation parameters.
  _dlgexplore(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
              std::optional<platform::gui::Point> pos = std::nullopt,
              std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
              std::optional<bool> visible = std::nullopt);

  // Creates the dialog, then each control in member order.
  platform::gui::Window& create() override;

  platform::Value editControls;
  std::shared_ptr<vexa2::kvTreeview> oTree;
  std::shared_ptr<myBrowse> oBrowse;
  std::shared_ptr<vexa2::kvSLE> kiiro;
  std::shared_ptr<vexa2::kvStatic> Static1, Static2;
  std::shared_ptr<vexa2::kvPushButton> rendben, megsem;
};

class dlgExplore : public _dlgexplore {
  PLATFORM_CLASS();

 public:
  // Tree notification codes handed to TreeViewHandler.
  static constexpr int EvMarked = 1048576 + 512, EvSelected = 1048576 + 513, EvExpanded = 1048576 + 514,
                       EvCollapsed = 1048576 + 515;

  dlgExplore(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
             std::optional<platform::gui::Point> pos = std::nullopt,
             std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
             std::optional<bool> visible = std::nullopt);

  // The layout's creation, then the list's columns and the drives that pass the filter;
  // the first of them is listed at once.
  platform::gui::Window& create() override;

  // Reacts to the tree: marking shows the item's folder (path and list), selecting a
  // childless item lists it again, expanding lists it and reads its subfolders once.
  dlgExplore& TreeViewHandler(const platform::gui::TreeItemPtr& item, const platform::Value& rect, int event);
  // Fills the list with a folder's contents (a folder path followed by "*.*").
  dlgExplore& ReadFiles(const std::string& mask);
  // OK ends with {folder path, file name}; cancel ends with NIL.
  void DoAction(bool ok);
  // The path field follows the marked folder and the list's current row.
  dlgExplore& stable();

  // The drive filter: with funkcio 1, drivek holds drive-type codes; otherwise drive
  // letters (only the first character of each counts, either case). NIL shows every drive.
  platform::Value funkcio;
  platform::Value drivek;

 private:
  // The folder the list shows (the stored path of the folder read last).
  std::string listed_;
};

const platform::ClassInfo& _DLGEXPLORE();
const platform::ClassInfo& DLGEXPLORE();

// Lets the user pick a file (file true) or a folder; the drives by type code (funkcio 1)
// or letter. The title defaults to "Fájl kiválasztása" or "Mappa kiválasztása". The
// folder path (ending in "\") or the folder path and the file name; nullopt after cancel.
std::optional<std::string> EXPLORER(const platform::Value& funkcio, const platform::Value& drivek,
                                    std::optional<bool> file = std::nullopt,
                                    const std::optional<std::string>& title = std::nullopt);

// Whether the folder (a path ending in "\") has a subfolder whose name does not begin
// with ".".
bool HASSUBDIR(const std::string& path);
// The folder's subfolders (names not beginning with ".") as directory rows with the
// attribute text "D", at most 1000, sorted by name.
platform::Value GETSUBDIR(const std::string& path);
// Makes current the first row whose first element begins with the text (either case) and
// redraws the list; false, nothing moved, when no row does.
bool DOSEARCH(vexa2::xgrid::kvXBrowse& list, const std::string& text);

}  // namespace kerno
