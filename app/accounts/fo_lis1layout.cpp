/*
 * Builds the filter form for the list of vouchers: person, meal-group range, invoice dates, and
 * two radio groups for level of detail and voucher type. The constructor makes the control objects
 * and sets their starting state, and create() then turns them into windows, parents before
 * children. Neither step reads the input or starts a list.
 */
#include "app/accounts/fo_lis1layout.h"

#include "app/accounts/accountparts.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "classlib/dialog/layoutcontrols.h"

namespace dorvanw::accounts {

namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {
// The alignment of the dash between the two date fields.
constexpr int kCentred = 5;
const char* const kBold = "10.System Bold";

}  // namespace

// Without a parent the form hangs on the desktop, and a missing position or size falls back to the
// values given here. Coordinates count from the bottom left, so the title stands at y 352 and the
// buttons at y 4.
_FO_LIS1::_FO_LIS1(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{645, 56}),
                      size.value_or(gui::Size{405, 415}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("fo_lis1");
  cim = label({8, 352}, {168, 20}, "Bizonylatok listája", kLeft, kBold);
  Static2 = label({8, 316}, {80, 20}, "Személy:");
  Static1 = label({92, 316}, {20, 20}, "F1", kRight, kBold);
  partner = entry({116, 316}, {56, 20});
  Static21 = label({180, 316}, {192, 20}, "(  üres esetén -- mindenki  )", kLeft, "8.MS Sans Serif", 1);
  nev = label({120, 292}, {252, 20}, "", kLeft, {}, 2);
  Static41 = label({8, 256}, {104, 20}, "Étlezőcsoport   tól:");
  Static8 = label({120, 256}, {20, 20}, "F1", kRight, kBold);
  csoptol = entry({144, 256}, {48, 20});
  s_ct = label({196, 256}, {172, 20}, "", kLeft, {}, 2);
  Static23 = label({8, 232}, {104, 20}, "ig:");
  Static9 = label({120, 232}, {20, 20}, "F1", kRight, kBold);
  csopig = entry({144, 232}, {48, 20});
  s_ci = label({196, 232}, {172, 20}, "", kLeft, {}, 2);
  Static22 = label({40, 176}, {92, 20}, "Számla dátum:");
  tol = entry({140, 176}, {72, 20});
  Static3 = label({216, 176}, {20, 20}, "-", kCentred, kBold);
  ig = entry({240, 176}, {72, 20});
  // The box must exist before its spacers and buttons, which take it as parent; their positions
  // are therefore relative to the box, not to the form.
  rr = radioGroup({36, 64}, {140, 96}, "Részletezettség");
  Static4 = groupSpacer(rr, {112, 4}, {20, 8});
  Static5 = groupSpacer(rr, {4, 68}, {20, 8});
  r2 = groupRadio(rr, {16, 20}, {120, 20}, "Tétel szintű", false);
  // One button in each group starts selected, here and at a1, so a form left untouched still holds
  // a definite choice.
  r1 = groupRadio(rr, {16, 44}, {120, 20}, "Bizonylat szintű", true);
  aa = radioGroup({216, 36}, {144, 132}, "Bizonylat típus");
  Static6 = groupSpacer(aa, {120, 4}, {20, 8});
  Static7 = groupSpacer(aa, {4, 108}, {20, 4});
  a1 = groupRadio(aa, {16, 84}, {120, 20}, "Mind", true);
  a2 = groupRadio(aa, {16, 60}, {120, 20}, "Csak banki", false);
  a3 = groupRadio(aa, {16, 36}, {120, 20}, "Csak készpénzes", false);
  a4 = groupRadio(aa, {16, 12}, {120, 20}, "Csak csekk", false);
  g_ren = button({24, 4}, {88, 24}, "~Rendben");
  g_meg = button({252, 4}, {100, 24}, "~Kilépés");
  pbHelp = helpButton({368, 4});
}

// May be called again: a form whose status is already 1 returns at once, so its controls are not
// created twice.
gui::Window& _FO_LIS1::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  // If the base dialog did not come up, there is no window to put the controls on, so they are
  // left uncreated.
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {cim, Static2, Static1, partner, Static21, nev, Static41, Static8, csoptol, s_ct,
                                     Static23, Static9, csopig, s_ci, Static22, tol, Static3, ig, rr});
  // The buttons of each group live inside their group box.
  for (const gui::WindowPtr& c : std::vector<gui::WindowPtr>{Static4, Static5, r2, r1}) c->create();
  // The second box follows the same order as the first: box, then contents. A new radio button has
  // to be added to the list of its own group, not to the form's.
  vexa2::createOnDrawingArea(*this, {aa});
  for (const gui::WindowPtr& c : std::vector<gui::WindowPtr>{Static6, Static7, a1, a2, a3, a4}) c->create();
  vexa2::createOnDrawingArea(*this, {g_ren, g_meg, pbHelp});
  return *this;
}

// The class is registered on the first call; the static reference hands later calls the same
// description.
const platform::ClassInfo& _FO_LIS1::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_FO_LIS1", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::accounts
