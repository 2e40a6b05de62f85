/*
 * Reports the outcome of field checks: frame colours on the edit control, and a message in a box
 * or on the status line. VALIDHIBA sorts its cases by early returns, so their order matters:
 * clear, field passed, user leaving through a button, report already showing, and last the report
 * itself. The public memvar pub_validuzen is the gate between reports, and the frame colours are
 * public memvars too. GENVALID runs the checks of a whole list and hands back the element that
 * refused.
 */
#include "proclib/msgbox/validhiba.h"

#include <array>
#include <memory>
#include <optional>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/sysutil/convert.h"
#include "classlib/sysutil/strhelpers.h"
#include "platform/core/memvar.h"
#include "platform/gui/window.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"

namespace kerno {

using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {

void clearStatusLine() { vexa2::SETSTATUSMESSAGE("", std::nullopt, Value(0)); }

// The live edit control a value holds; nullptr for anything else.
vexa2::kvEdit* liveEditControl(const Value& v) {
  if (!vexa2::ISOBJECTEX(v) || !v.isObject()) return nullptr;
  return dynamic_cast<vexa2::kvEdit*>(v.object().get());
}

// A public memvar's value; NIL when it was never declared.
Value publicValue(const char* name) { return platform::memvarGet(name).value_or(Value()); }

// The first two colours are the same for every state of the field; the third memvar tells passed
// from failed.
void setFrame(vexa2::kvEdit& control, const char* third) {
  control.SetFocusFrame(publicValue("xfocus_col"), publicValue("xrequired_col"), publicValue(third));
}

}  // namespace

bool leavingThroughButton() {
  const gui::WindowPtr focused = gui::SetAppFocus();
  if (!focused) return false;
  std::string caption;
  if (auto* pb = dynamic_cast<vexa2::kvPushButton*>(focused.get())) caption = pb->GetCaption();
  else if (focused->isDerivedFrom("mspushbutton") || focused->isDerivedFrom("VygPushButton"))
    caption = focused->caption();
  else
    return false;
  // The markers must go before the search: "Mé&gsem" would not contain "égsem".
  caption = vexa2::CHRSWAP(vexa2::CHRSWAP(caption, "~"), "&");
  // The first letter is left out so that "Bezár" and "bezár" both match; longer captions such as
  // "Kilépés" match as well.
  for (const char* tail : {"égsem", "ezár", "issza", "ilép"})
    if (platform::contains(tail, caption)) return true;
  return false;
}

namespace {

// pub_validuzen is false while a report is on screen; it comes back however the report ends.
struct ReportGuard {
  ReportGuard() { platform::setPub("pub_validuzen", Value(false)); }
  ~ReportGuard() { platform::setPub("pub_validuzen", Value(true)); }
  ReportGuard(const ReportGuard&) = delete;
  ReportGuard& operator=(const ReportGuard&) = delete;
};

}  // namespace

Value VALIDHIBA(const Value& textOrControl, const Value& mode, const Value& title, const Value& owner,
                const Value& seconds, const Value& control, const Value& font) {
  if (textOrControl.isNil()) {
    clearStatusLine();
    return {};
  }
  // Arguments 5 to 7 are not looked at here. An edit control passed together with a mode, title or
  // owner goes on to the report.
  if (mode.isNil() && title.isNil() && owner.isNil()) {
    if (auto* passed = liveEditControl(textOrControl)) {
      clearStatusLine();
      setFrame(*passed, "xdefault_col");
      return {};
    }
  }
  if (leavingThroughButton()) return {};
  // NIL, true and 1 choose the box; false, 0, 2 or a string choose the status line.
  const bool inBox = mode.isNil() || (mode.isLogical() && mode.logical()) || (mode.isNumber() && mode.num() == 1);
  // An undeclared pub_validuzen counts as false, so nothing is reported until it has been set to
  // true.
  if (!publicValue("pub_validuzen").logicalOr(false)) return {};
  // Made after the gate, not before: a nested call returns above without a guard, so it cannot set
  // pub_validuzen back to true while the outer report is still showing.
  ReportGuard reporting;
  const std::string text = textOrControl.isText() ? textOrControl.text() : vexa2::ASSTRING(textOrControl);
  if (auto* failed = liveEditControl(control)) setFrame(*failed, "xerror_col");
  if (inBox) {
    const Value boxOwner = owner.isNil() ? Value(ObjectPtr(gui::SetAppFocus())) : owner;
    HIBAUZ(text, title.isText() ? title.text() : std::string("Adatbeviteli hiba!"), boxOwner,
           font.isText() ? std::optional<std::string>(font.text()) : std::nullopt);
  } else {
    // Seconds become hundredths: 3 gives 300, and a missing value gives 0.
    const double time = seconds.numOr(0) * 100;
    vexa2::SETSTATUSMESSAGE(text, std::nullopt, Value(time), Value(true));
  }
  return {};
}

// Anything but an array passes. Elements that are no objects or lack validate are skipped, and an
// answer that is not logical counts as passed. failed is written on a refusal and otherwise keeps
// its old value.
bool GENVALID(const Value& controls, Value& failed) {
  if (!controls.isArray()) return true;
  for (const Value& c : controls.items()) {
    if (!c.isObject() || !c.object() || !c.object()->hasMethod("validate")) continue;
    if (!c.object()->send("validate", {Value(true)}).logicalOr(true)) {
      failed = c;
      return false;
    }
  }
  return true;
}

std::string BETUMERET() {
  const auto metrics = vexa2::APIGETTEXTMETRICS(vexa2::appWindowHandle());
  // The limit itself still takes the larger font: 96 and 100 give "8.Arial", 120 gives "6.Arial".
  return metrics[9] > 100 ? "6.Arial" : "8.Arial";
}

Value VEGEHANG() {
  vexa2::KVSOUND(Value::array({Value(800.0)}));
  return {};
}

Value DUMMY() { return {}; }

}  // namespace kerno
