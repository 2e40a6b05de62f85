/*
 * Builds the filter window of the current-account list: the constructor prepares the control
 * objects and create() makes their windows, parents before children. The group box and its buttons
 * are put together by hand here, with their options set one by one. FO_LIS4 derives from this
 * class, sets the starting values and actions, and reads the controls back when a list is asked
 * for.
 */
#include "app/accounts/fo_lis4layout.h"

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "classlib/dialog/layoutcontrols.h"

namespace dorvanw::accounts {

namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

_FO_LIS4::_FO_LIS4(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{675, 82}),
                      size.value_or(gui::Size{405, 406}), withFormFont(std::move(presParam)), visible) {
  const std::string bold = "10.System Bold";
  taskList = true;
  setTitle("fo_lis4");
  cim = label({8, 340}, {168, 20}, "Folyószámla lista", kLeft, bold);
  Static2 = label({8, 304}, {80, 20}, "Személy:");
  Static1 = label({92, 304}, {20, 20}, "F1", kRight, bold);
  partner = entry({116, 304}, {56, 20});
  Static21 = label({180, 304}, {192, 20}, "(  üres esetén -- mindenki  )", kLeft, "8.MS Sans Serif", 1);
  // Starts empty; FO_LIS4::filter() takes the person's name for the heading from this caption.
  nev = label({116, 280}, {252, 20}, "", kLeft, {}, 2);
  Static41 = label({12, 248}, {104, 20}, "Étlezőcsoport   tól:");
  Static8 = label({124, 248}, {20, 20}, "F1", kRight, bold);
  csoptol = entry({148, 248}, {48, 20});
  s_ct = label({200, 248}, {172, 20}, "", kLeft, {}, 2);
  Static23 = label({12, 224}, {104, 20}, "ig:");
  Static9 = label({124, 224}, {20, 20}, "F1", kRight, bold);
  csopig = entry({148, 224}, {48, 20});
  s_ci = label({200, 224}, {172, 20}, "", kLeft, {}, 2);

  // The group has no parent yet; create() places it through createOnDrawingArea. Its spacers and
  // buttons already name rr as their parent, so rr has to be built before them.
  rr = std::make_shared<vexa2::kvSettingGroup>(nullptr, nullptr, gui::Point{36, 84}, gui::Size{144, 116});
  rr->setCaption("Részletezettség");
  rr->type = 2;
  rr->clipSiblings = true;
  // Two empty labels keep the buttons off the group's frame.
  for (const auto& [s, p] : {std::pair{&Static3, gui::Point{120, 4}}, std::pair{&Static4, gui::Point{4, 88}}}) {
    *s = std::make_shared<vexa2::kvStatic>(rr, nullptr, p, gui::Size{20, 8}, pp({{gui::pp::Font, Value(bold)}}));
    (*s)->options = 5;
    (*s)->clipSiblings = true;
  }
  // y serves both as position and as the test for the first button. The loop places r1 at 64, r2
  // at 40 and r3 at 16, so just r1 starts selected. Whoever moves the first button must change the
  // 64 in the comparison too.
  double y = 64;
  for (const auto& [r, caption] : {std::pair{&r1, "Tétel szintű"}, std::pair{&r2, "Bizonylat szintű"},
                             std::pair{&r3, "Személy szintű"}}) {
    *r = std::make_shared<vexa2::kvRadiobutton>(rr, nullptr, gui::Point{16, y}, gui::Size{120, 20});
    (*r)->setCaption(caption);
    (*r)->selection = Value(y == 64);
    (*r)->tabStop = true;
    // Choosing a level does nothing until the list is asked for.
    (*r)->on.selected = [](const Args&) { return Value(); };
    y -= 24;
  }

  Static11 = label({24, 48}, {80, 20}, "Fordulónap:");
  fordul = entry({112, 48}, {64, 20});
  g_ren = button({24, 4}, {88, 24}, "~Rendben");
  g_meg = button({260, 4}, {100, 24}, "~Kilépés");
  pbHelp = helpButton({368, 4});
}

gui::Window& _FO_LIS4::create() {
  // Makes a repeated call harmless: an already created form keeps its windows.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  // Without a created dialog the controls would have no window to live in, so the form is returned
  // as it is.
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {cim, Static2, Static1, partner, Static21, nev, Static41, Static8, csoptol, s_ct,
                                     Static23, Static9, csopig, s_ci, rr});
  // The level buttons live inside their group box.
  for (const gui::WindowPtr& c : std::vector<gui::WindowPtr>{Static3, Static4, r1, r2, r3}) c->create();
  // These controls stand below the group box and belong to the dialog, not to rr, so they go
  // through createOnDrawingArea again.
  vexa2::createOnDrawingArea(*this, {Static11, fordul, g_ren, g_meg, pbHelp});
  return *this;
}

const platform::ClassInfo& _FO_LIS4::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_FO_LIS4", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::accounts
