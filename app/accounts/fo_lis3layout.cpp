/*
 * Builds the filter window of the result statement in two stages. The constructor makes the
 * control objects with their places, captions and fonts, and create() turns them into windows once
 * the dialog itself exists. The derived FO_LIS3 works on the same member pointers, so it can fill
 * the fields and attach actions between the two stages.
 */
#include "app/accounts/fo_lis3layout.h"

#include "app/accounts/accountparts.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "classlib/dialog/layoutcontrols.h"

namespace dorvanw::accounts {

namespace gui = platform::gui;
using platform::Value;
using namespace layout;

namespace {
constexpr int kCentred = 5;
const char* const kBold = "10.System Bold";
}  // namespace

// A missing parent becomes the desktop; a missing position or size falls back to {560, 93} and
// {405, 433}. The control coordinates below are fixed and fit that default size; they are not
// scaled to another one.
_FO_LIS3::_FO_LIS3(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{560, 93}),
                      size.value_or(gui::Size{405, 433}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("fo_lis3");
  cim = label({8, 380}, {168, 20}, "Eredmény kimutatás", kLeft, kBold);
  Static2 = label({8, 352}, {80, 20}, "Személy:");
  Static1 = label({92, 352}, {20, 20}, "F1", kRight, kBold);
  partner = entry({116, 352}, {56, 20});
  Static21 = label({180, 352}, {192, 20}, "(  üres esetén -- mindenki  )", kLeft, "8.MS Sans Serif", 1);
  // Starts empty. FO_LIS3 hands it to startCodeFields together with partner, and filter() later
  // reads its caption as the person's name.
  nev = label({116, 328}, {260, 20}, "", kLeft, {}, 2);
  Static41 = label({12, 300}, {104, 20}, "Étlezőcsoport   tól:");
  Static8 = label({124, 300}, {20, 20}, "F1", kRight, kBold);
  csoptol = entry({148, 300}, {48, 20});
  s_ct = label({200, 300}, {172, 20}, "", kLeft, {}, 2);
  Static23 = label({12, 276}, {104, 20}, "ig:");
  Static9 = label({124, 276}, {20, 20}, "F1", kRight, kBold);
  csopig = entry({148, 276}, {48, 20});
  s_ci = label({200, 276}, {172, 20}, "", kLeft, {}, 2);
  Static22 = label({16, 244}, {92, 20}, "Számla dátum:");
  tol = entry({116, 244}, {72, 20});
  Static3 = label({192, 244}, {20, 20}, "-", kCentred, kBold);
  ig = entry({216, 244}, {72, 20});
  Static24 = label({16, 216}, {92, 20}, "Befizetés dátum:");
  btol = entry({116, 216}, {72, 20});
  Static31 = label({192, 216}, {20, 20}, "-", kCentred, kBold);
  big = entry({216, 216}, {72, 20});
  rr = radioGroup({80, 36}, {212, 164}, "Befizetések");
  Static11 = groupSpacer(rr, {188, 4}, {20, 8});
  Static25 = groupSpacer(rr, {4, 136}, {20, 8});
  // The order r1 to r5 must stay that of PaymentState, because FO_LIS3::filter() turns the
  // button's position into the enum value: r3 is the third and gives PaidAtAll.
  r1 = groupRadio(rr, {16, 112}, {192, 20}, "Minden", true);
  r2 = groupRadio(rr, {16, 88}, {192, 20}, "Csak a teljesen befizetett", false);
  r3 = groupRadio(rr, {16, 64}, {192, 20}, "Teljesen vagy részben befizetett", false);
  r4 = groupRadio(rr, {16, 40}, {192, 20}, "Csak a nem befizetett", false);
  r5 = groupRadio(rr, {16, 16}, {192, 20}, "Nem vagy részben befizetett", false);
  g_ren = button({24, 4}, {88, 24}, "~Rendben");
  g_meg = button({260, 4}, {100, 24}, "~Kilépés");
  pbHelp = helpButton({368, 4});
}

gui::Window& _FO_LIS3::create() {
  // A second call on a created form returns here, so no control is created twice.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  // When the base dialog did not reach status 1 there is no window to hold the controls, so none
  // is created.
  if (Status() != 1) return *this;
  // rr closes this batch because the spacers and radio buttons created next have it as their
  // parent.
  vexa2::createOnDrawingArea(*this, {cim,      Static2, Static1,  partner, Static21, nev,     Static41,
                                     Static8,  csoptol, s_ct,     Static23, Static9, csopig,  s_ci,
                                     Static22, tol,     Static3,  ig,       Static24, btol,   Static31,
                                     big,      rr});
  // The payment-state buttons live inside their group box.
  for (const gui::WindowPtr& c : std::vector<gui::WindowPtr>{Static11, Static25, r1, r2, r3, r4, r5}) c->create();
  vexa2::createOnDrawingArea(*this, {g_ren, g_meg, pbHelp});
  return *this;
}

const platform::ClassInfo& _FO_LIS3::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_FO_LIS3", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::accounts
