#pragma once
// The two managers of saved lists. NYOMTAT: "Listakezelés", the saved character lists of
// the catalogue "document" (reopened into the print dialog, or deleted with their list
// file). GRAFTAR: "Grafikus listakezelés", the saved graphic lists of the store "graftar"
// (replayed, renamed or deleted; the store compacted when the form closes after a
// deletion).

#include <functional>
#include <memory>
#include <string>

#include "classlib/dialog/kvdialog.h"
#include "platform/core/value.h"

namespace vexa2 {
class kvCheckBox;
class kvPushButton;
class kvSLE;
class kvStatic;
}  // namespace vexa2

namespace kerno {

class DBR;
class ABR;
class JIXHELP;

// ---- saved character lists

class _PRINTMAN : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {76, 140}, 600 x 332, hidden; background -34 and "8.Arial".
  _PRINTMAN(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;

  std::shared_ptr<DBR> oBrowse;
  std::shared_ptr<vexa2::kvCheckBox> chkFilter;
  std::shared_ptr<vexa2::kvPushButton> pbPrint, pbCancel, pbDelete;
  std::shared_ptr<JIXHELP> pbHelp;
};

class PRINTMAN : public _PRINTMAN {
  PLATFORM_CLASS();

 public:
  // The catalogue must be the selected work area.
  PRINTMAN(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  void Create(bool help);

  // The own-lists filter, reopening the list of the current row, deleting it, and the
  // delete permission of the current row.
  void MyValid();
  void MyPrint();
  void MyDelete();
  void Stable();

  std::string cUser;
  // True while a list is reopened or deleted: a second activation meanwhile does nothing.
  bool fut = false;

 private:
  std::string listPath() const;
};

// The menu entry: the manager over the catalogue; every table closed at the end.
void NYOMTAT(bool help = false);

// ---- saved graphic lists

class _GRAFLIST : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {0, 0}, 582 x 384, hidden; background 15 and "8.Arial".
  _GRAFLIST(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;

  std::shared_ptr<ABR> broz;
  std::shared_ptr<vexa2::kvStatic> s_nev;
  std::shared_ptr<vexa2::kvSLE> ujnev;
  std::shared_ptr<vexa2::kvCheckBox> csak_sajat;
  std::shared_ptr<vexa2::kvPushButton> pbprint, pbdelete, pbrename, pbcancel, pb_ok, pb_meg;
  std::shared_ptr<JIXHELP> pbHelp;
};

class GRAFLIST : public _GRAFLIST {
  PLATFORM_CLASS();

 public:
  // mind and sajat: the rows of all lists and of the user's own lists (shared arrays).
  GRAFLIST(platform::Value mind, platform::Value sajat, bool help, platform::gui::WindowPtr parent = {},
           platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;

  void MyValid();
  void MyPrint();
  void MyDelete();
  void MyRename();
  void Stabil();
  void Ok(bool write);
  // Ends the form; after a deletion the store is compacted first.
  void Vege();

  platform::Value mind, sajat;
  bool help = false;
  bool torles_volt = false;

 private:
  platform::Value& onShow();
  platform::Value& other();
  int cursorRow() const;
};

// The menu entry: reads the store into the rows of all lists and of the user's own lists
// and runs the form over them.
void GRAFTAR(bool help = false);

// Compacts the store open in the selected work area (which must be its only user): packs
// it and copies its records with their memo into "wrkgraf" beside it, then puts the copy in
// the place of the table and memo file. The old files are renamed aside first and come
// back when any step fails; the failure is reported and false returned. The store is open
// again (exclusively, indexes rebuilt) in the same work area afterwards either way.
// progress, when given, is told each record copied.
bool compactGraftar(const std::function<void(long)>& progress = {});

// Registers NYOMTAT and GRAFTAR for the menu texts.
void registerTextListProcedures();

}  // namespace kerno
