#pragma once
// The structure window of the viewer. Information mode ("DBF info") shows the field list
// and the table's figures and can export the structure as a text file. Modification mode
// ("DBF Struktura módosítás") adds, changes, renumbers and deletes fields in a list in
// memory; on closing it asks whether the changes go into the data and answers
// {field rows, touched names}, or nothing. The window never writes to the table.
//
// A field row is {sequence number, name, type, length, decimals, mark}; marks: " " as read,
// "U" added here, "M" name/type/length/decimals changed, "S" only renumbered. Nothing that
// is no valid field list leaves the window: names of 1 to 10 characters (a letter first,
// then letters, digits, "_"), unique in any case; types C N D L M; C 1 to 254, N 1 to 15
// with fewer decimals than the length less one, D 8, L 1, M 10.

#include <memory>
#include <optional>
#include <string>

#include "classlib/dialog/kvdialog.h"

namespace vexa2 {
class kvSLE;
class kvStatic;
class kvPushButton;
}  // namespace vexa2

namespace kerno {

class ABR;

class _BROZER1 : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  _BROZER1(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  std::shared_ptr<ABR> obrowse;
  std::shared_ptr<vexa2::kvStatic> Static1, Static2, Static3, Static4, Static5, Static6, s_sorsz, s_hosz, s_tized,
      Static61, s_nev, s_tip;
  std::shared_ptr<vexa2::kvSLE> headerhossz, rekmeret, mezoszam, rekszam, filenev, sorsz, nev, tip, hosz, tized;
  std::shared_ptr<vexa2::kvPushButton> export_, rendben, g_mod, g_del, g_fel, g_ren, g_meg;

 protected:
  // Runs once the controls exist as objects, before their windows are made.
  virtual void controlsMade() {}
};

class BROZER1 : public _BROZER1 {
  PLATFORM_CLASS();

 public:
  // modify: the modification mode. The current work area's fields are read here.
  explicit BROZER1(bool modify, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;

  void struexp();
  void stabi();
  void modosit(bool append);
  void melo(bool confirm);
  void mezodel();
  void vege();
  bool ellenor(const std::shared_ptr<vexa2::kvSLE>& field, const std::string& which, int mode = 0);

  // The table's path as chosen: the export proposes its folder unchanged (the field shows
  // the path upper-cased, which names another folder on a case-sensitive file system).
  std::string tablePath;
  platform::Value tmb;   // the field rows, in list order
  platform::Value valt;  // the touched names
  bool futmod = false;
  std::optional<bool> felvitel;

  // The reason a row cannot be a field ("" when it can); names are compared in any case
  // with the rows before it.
  static std::string rowProblem(const platform::Value& rows, std::size_t index);

 protected:
  void controlsMade() override;

 private:
  int current() const;
  void sortRows();
  void listState();
};

}  // namespace kerno
