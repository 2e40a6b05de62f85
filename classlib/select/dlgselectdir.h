#pragma once
// The folder dialog: the folders of one drive as a tree, the drive list under it, OK and
// Cancel on the right. Drives are the drive-map letters and the mounted volumes; the tree
// reads the disk lazily (a folder is listed when it is opened, and once more per child to
// decide whether the child gets an expand button). The dialog opens with the start folder
// marked, its drive chosen and the tree opened down to it level by level.
//
// Paths are native: a drive root is its folder ("/" for C), every folder ends in "/", and
// names are shown and returned as the file system spells them. A start folder in Windows
// form ("C:\ADAT\") goes through the drive map.

#include <optional>
#include <string>
#include <vector>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/controls/kvcombobox.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/statics/kvtreeview.h"
#include "platform/sys/files.h"
#include "platform/sys/winapi.h"

namespace vexa2 {

class _dlgSelectDir : public kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {551, 405}, 496 x 359, hidden; the font "8.Arial" is appended to
  // the presentation parameters.
  _dlgSelectDir(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                std::optional<platform::gui::Point> pos = std::nullopt,
                std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                std::optional<bool> visible = std::nullopt);
  // Creates the dialog, then each control in member order.
  platform::gui::Window& create() override;

  platform::Value editControls;
  std::shared_ptr<kvStatic> txtFolder, Static1;
  std::shared_ptr<kvTreeview> oTree;
  std::shared_ptr<kvStatic> Static2;
  std::shared_ptr<kvComboBox> cmbDrive;
  std::shared_ptr<kvPushButton> pbOk, pbCancel, pbConnect, pbDisconnect, pbNet;
};

class dlgSelectDir : public _dlgSelectDir {
  PLATFORM_CLASS();

 public:
  // Tree notification codes handed to TreeViewHandler.
  static constexpr int EvMarked = 1048576 + 512, EvSelected = 1048576 + 513, EvExpanded = 1048576 + 514,
                       EvCollapsed = 1048576 + 515;
  // Pictures of the tree items.
  static constexpr int DriveImage = 203, FolderImage = 201, OpenFolderImage = 202;

  // A drive-list row: what the list shows and the drive's root folder.
  struct DriveRow {
    std::string text, root;
    bool operator==(const DriveRow&) const = default;
  };

  // parent: the centring reference (default the application window); start folder default
  // "C:\" (the root of drive C); the network flag keeps the network-folders button usable;
  // the connect flag asks for the connect buttons, which stay hidden since connections are
  // the system's business; captions: nine texts, anything else gives the Hungarian ones.
  dlgSelectDir(const platform::Value& parent = {}, const platform::Value& start = {}, const platform::Value& title = {},
               const platform::Value& net = {}, const platform::Value& connect = {},
               const platform::Value& centre = {}, const platform::Value& captions = {});

  // The layout's creation, then the drive list and the tree opened at the start folder.
  platform::gui::Window& create() override;

  // Marking shows the item's folder in the folder line; the first expansion lists the
  // folder's sub-folders in place of the placeholder child.
  dlgSelectDir& TreeViewHandler(const platform::gui::TreeItemPtr& item, const platform::Value& rect, int event);
  // Builds the tree for the drive chosen in the list. A drive that cannot be read is
  // reported and the list goes back to the drive the tree shows. The drive root item when
  // searchPath is that root or the drive has no folder, else the tree's root item.
  platform::gui::TreeItemPtr GetFolders(const std::optional<std::string>& searchPath = std::nullopt);
  // Fills the drive list, chooses the start folder's drive and opens the tree down to the
  // start folder.
  dlgSelectDir& ScanDriveFolder();
  // The connect (mode 1) or disconnect dialog, then a new scan when a drive changed.
  dlgSelectDir& NetConnection(int mode);
  // Shows the rows of GetNetDrives in the drive list (once per dialog).
  dlgSelectDir& AddNetDrives();
  // A copy of the drive rows; the network-folder rows are emptied.
  std::vector<DriveRow> GetNetDrives();

  // What the list offers: the home and the program's folder, then the platform's drives
  // (the letter of the file system's root named the computer) and mounted volumes.
  virtual std::vector<platform::sys::win::Drive> Drives() const;
  // The sub-folders of a folder (path ending in "/"), names not beginning with ".", sorted
  // by name without regard to case; none for a folder that cannot be listed.
  virtual std::vector<platform::sys::DirEntry> GetSubDir(const std::string& path);
  // Whether the folder has a sub-folder whose name does not begin with ".".
  virtual bool HasSubDir(const std::string& path);

  std::vector<platform::sys::win::Drive> aDrive;
  std::vector<DriveRow> aNetFolder;
  std::vector<DriveRow> aCmbDrive;
  std::vector<std::string> aCaption;
  std::string cDefPath;
  std::optional<std::string> cSearch;
  platform::gui::TreeItemPtr oSearchItem;
  platform::ObjectPtr oPDlg;
  bool lNet = true;
  bool lConnect = true;

 private:
  void busy(bool on);
  // The row of the list whose root the folder lies in (the longest such root); -1 for none.
  int rowHolding(const std::string& folder) const;
  int rowOfRoot(const std::string& root) const;
  void showDriveRows(const std::vector<DriveRow>& rows);
};

// The folder the user marks in the folder dialog, ending in "/"; "" after Cancel or Esc, and
// "" at once while another call's dialog is open. Arguments of another type than named take
// their defaults: parent the application window (the dialog centres over it), title "Mappa
// kijelölése", start folder "C:\" (the root of drive C), network and connect flags true,
// centre flag true.
std::string KVSELECTDIRECTORY(const platform::Value& parent = {}, const platform::Value& title = {},
                              const platform::Value& start = {}, const platform::Value& net = {},
                              const platform::Value& connect = {}, const platform::Value& centre = {});

// Brings a caption list to nine texts in place: every empty slot gets its English default.
platform::Value CAPCHECK(platform::Value captions);
// The nine captions in Hungarian, as the folder dialog uses them by default.
std::vector<std::string> selectDirCaptions();

const platform::ClassInfo& _DLGSELECTDIR();
const platform::ClassInfo& DLGSELECTDIR();

}  // namespace vexa2
