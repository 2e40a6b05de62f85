#pragma once
// The preview window's dialogs: the text search (PREVKER over its layout _PREVKER), the
// print dialog MYPREVPRT (pages, reverse order, copies, collation, earlier prints) and the
// paper information window MYPREVINF.

#include <memory>
#include <string>
#include <vector>

#include "classlib/dialog/kvdialog.h"

namespace vexa2 {
class kvStatic;
class kvSLE;
class kvPushButton;
class kvCheckBox;
class kvRadiobutton;
class kvSettingGroup;
class kvListBox;
}  // namespace vexa2

namespace kerno {

class MyPreview;

class _PREVKER : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {489, 350}, 304 x 319, hidden; background 15 and "8.Arial".
  _PREVKER(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;

  std::shared_ptr<vexa2::kvStatic> Static1;
  std::shared_ptr<vexa2::kvSLE> g_mitkeres;
  std::shared_ptr<vexa2::kvSettingGroup> r_irany;
  std::shared_ptr<vexa2::kvRadiobutton> r_irany1, r_irany2, r_irany3, r_irany4;
  std::shared_ptr<vexa2::kvCheckBox> kisnagy;
  std::shared_ptr<vexa2::kvPushButton> p_igen, p_nem;
};

class PREVKER : public _PREVKER {
  PLATFORM_CLASS();

 public:
  PREVKER(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;
  // Ends the dialog: {direction, text, case flag}, or {NIL, NIL, case flag} when cancelled;
  // a search with an empty text is refused and the dialog stays.
  void kerveg(bool ok);
};

class MYPREVPRT : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  MYPREVPRT(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;
  void mire();
  void kerveg(bool ok);

  std::weak_ptr<MyPreview> hivo;
  int start = 1;
  int veg = 1;
  int aktualislap = 1;

  std::shared_ptr<vexa2::kvSettingGroup> r_oldal;
  std::shared_ptr<vexa2::kvRadiobutton> r_oldal1, r_oldal2, r_oldal3;
  std::shared_ptr<vexa2::kvStatic> s1, s2, s3, Static1, Static2;
  std::shared_ptr<vexa2::kvListBox> korabbi;
  std::shared_ptr<vexa2::kvSLE> g_oldt, g_oldi, g_pldsz;
  std::shared_ptr<vexa2::kvCheckBox> c_vissza, c_masrend;
  std::shared_ptr<vexa2::kvPushButton> p_igen, p_nem;
};

class MYPREVINF : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Made and created at once, with its labels and button.
  MYPREVINF(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  void build();
  void vege();

  std::shared_ptr<vexa2::kvStatic> Static1, Static2, Static3, Static4, Static5;
  std::shared_ptr<vexa2::kvPushButton> p_igen;
};

// The earlier-prints entry of a confirmed print: "hh:mm", two blanks, the pages.
std::string printLogEntry(const std::string& hhmm, int choice, int current, int from, int to);

}  // namespace kerno
