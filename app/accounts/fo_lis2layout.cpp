/*
 * Builds the filter form for the list of unpaid invoices: person, meal-group range, and from-to
 * pairs for invoice date, payment deadline and days overdue. As in the sibling form, the
 * constructor prepares the controls and create() makes their windows. It has no radio groups, so
 * the controls all sit directly on the drawing area.
 */
#include "app/accounts/fo_lis2layout.h"

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "classlib/dialog/layoutcontrols.h"

namespace dorvanw::accounts {

namespace gui = platform::gui;
using platform::Value;
using namespace layout;

namespace {
// Used for the dashes that separate the two ends of a range.
constexpr int kCentred = 5;
const char* const kBold = "10.System Bold";
}  // namespace

// Position, size and parent are optional, with defaults for each. The rows are laid out from the
// top down with falling y values, because y grows upward from the bottom edge.
_FO_LIS2::_FO_LIS2(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{613, 94}),
                      size.value_or(gui::Size{405, 350}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("fo_lis2");
  cim = label({12, 288}, {168, 20}, "Ki nem fizetett számlák", kLeft, kBold);
  Static2 = label({12, 252}, {80, 20}, "Személy:");
  Static1 = label({96, 252}, {20, 20}, "F1", kRight, kBold);
  partner = entry({120, 252}, {56, 20});
  Static21 = label({184, 252}, {192, 20}, "(  üres esetén -- mindenki  )", kLeft, "8.MS Sans Serif", 1);
  // Starts empty, as do s_ct and s_ci: these labels have room for a name beside or below a code
  // field.
  nev = label({120, 228}, {260, 20}, "", kLeft, {}, 2);
  Static41 = label({12, 196}, {104, 20}, "Étlezőcsoport   tól:");
  Static8 = label({124, 196}, {20, 20}, "F1", kRight, kBold);
  csoptol = entry({148, 196}, {48, 20});
  s_ct = label({200, 196}, {172, 20}, "", kLeft, {}, 2);
  Static23 = label({12, 172}, {104, 20}, "ig:");
  Static9 = label({124, 172}, {20, 20}, "F1", kRight, kBold);
  csopig = entry({148, 172}, {48, 20});
  s_ci = label({200, 172}, {172, 20}, "", kLeft, {}, 2);
  Static22 = label({20, 124}, {92, 20}, "Számla dátum:");
  tol = entry({120, 124}, {72, 20});
  Static3 = label({196, 124}, {20, 20}, "-", kCentred, kBold);
  ig = entry({220, 124}, {72, 20});
  Static24 = label({20, 96}, {92, 20}, "Fizetési határidő:");
  // The range fields come in pairs, the lower end on the left: tol and ig, btol and big, ntol and
  // nig. They get no value or picture here.
  btol = entry({120, 96}, {72, 20});
  Static31 = label({196, 96}, {20, 20}, "-", kCentred, kBold);
  big = entry({220, 96}, {72, 20});
  Static25 = label({8, 64}, {104, 20}, "Késedelmes napok:");
  ntol = entry({120, 64}, {32, 20});
  Static32 = label({156, 64}, {20, 20}, "-", kCentred, kBold);
  nig = entry({180, 64}, {36, 20});
  g_ren = button({24, 4}, {88, 24}, "~Rendben");
  g_meg = button({256, 4}, {100, 24}, "~Kilépés");
  pbHelp = helpButton({368, 4});
}

// Repeated calls are harmless, since a status of 1 ends the method before anything is created.
gui::Window& _FO_LIS2::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  // The controls need the dialog's window, so a failed base create stops here.
  if (Status() != 1) return *this;
  // A control added in the constructor must be listed here as well, or its window is not created
  // with the others.
  vexa2::createOnDrawingArea(*this, {cim,      Static2, Static1, partner, Static21, nev,      Static41, Static8,
                                     csoptol,  s_ct,    Static23, Static9, csopig,  s_ci,     Static22, tol,
                                     Static3,  ig,      Static24, btol,    Static31, big,     Static25, ntol,
                                     Static32, nig,     g_ren,    g_meg,   pbHelp});
  return *this;
}

// Built once, on first use, with kvDialog's description as the base class.
const platform::ClassInfo& _FO_LIS2::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_FO_LIS2", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::accounts
