/*
 * Asks for one value in a modal dialog and returns what was accepted, or NIL. ADATBE turns its
 * loose arguments into options, measures the texts, creates the dialog hidden, wires the key
 * handler and places the controls before it shows the dialog. While it runs, the OK button and
 * Enter both end up in abevalid, while Cancel and Esc go straight to bezar, which ends the dialog
 * with the value ShowModal returns. At load time ADATBE is also installed as the input of the date
 * and period questions.
 */
#include "proclib/msgbox/adatbe.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QFontMetricsF>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/waithundredths.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/sysutil/winapi.h"
#include "platform/gui/font.h"
#include "platform/gui/keys.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/myconfirmbox.h"
#include "proclib/msgbox/validhiba.h"
#include "proclib/syssvc/dates.h"

namespace kerno {

using platform::Args;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {

constexpr long Background = -34;

// A missing or non-array parameter list becomes an empty array first, so the two entries can be
// appended in either case.
Value withAbeDefaults(Value pp) {
  if (!pp.isArray()) pp = Value::array();
  pp.items().push_back(Value::array({4, Background}));
  pp.items().push_back(Value::array({15, BETUMERET()}));
  return pp;
}

// The width of a text in the font its label is shown in.
double textWidth(const std::string& text) {
  const gui::VygFont font(vexa2::nationalDefaultFont());
  return QFontMetricsF(font.qfont()).horizontalAdvance(QString::fromStdString(text));
}

double averageCharWidth() {
  const gui::VygFont font(vexa2::nationalDefaultFont());
  return QFontMetricsF(font.qfont()).averageCharWidth();
}

}  // namespace

// Until other blocks are put into the slots, the check accepts everything and the help gives NIL.
// The options are only stored here; create() reads them when it makes the controls.
ABE::ABE(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos, std::optional<gui::Size> size,
         Value presParam, bool visible, AbeOptions options)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{222, 294}),
               size.value_or(gui::Size{224, 99}), withAbeDefaults(std::move(presParam)), visible),
      validslot(Value::block([](const Args&) { return Value(true); })),
      helpslot(Value::block([](const Args&) { return Value(); })),
      options_(std::move(options)) {
  taskList = true;
  setTitle("Adatbekérés");
  AutoAccelerator(false);
}

// A second call on a dialog that is already created returns at once, so the controls are made only
// once. They start with no size: whoever creates the dialog has to place them afterwards, as
// ADATBE does.
gui::Window& ABE::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  const gui::WindowPtr area = drawingArea();
  area->setColorBG(Background);
  say1 = std::make_shared<vexa2::kvStatic>(area, nullptr, gui::Point{0, 0}, gui::Size{0, 0});
  say1->clipSiblings = true;
  say1->options = 5;
  say2 = std::make_shared<vexa2::kvStatic>(area, nullptr, gui::Point{0, 0}, gui::Size{0, 0});
  say2->clipSiblings = true;
  say2->options = 6;
  get = std::make_shared<vexa2::kvSLE>(area, nullptr, gui::Point{0, 0}, gui::Size{0, 0});
  get->clipSiblings = true;
  get->unReadable = options_.unreadable;
  get->Picture(Value(options_.picture));
  get->bufferLength = options_.length;
  get->SetData(options_.value);
  // The dialog owns the buttons and the buttons own their blocks, so a strong pointer in a block
  // would keep the dialog alive for good. shared_from_this also requires that a shared_ptr holds
  // the dialog before create() runs.
  std::weak_ptr<ABE> self = std::static_pointer_cast<ABE>(shared_from_this());
  // Without buttons both pointers stay null, which is why later steps test them before use.
  if (options_.buttons) {
    rendben = std::make_shared<vexa2::kvPushButton>(area, nullptr, gui::Point{6, 5}, gui::Size{80, 24});
    rendben->SetCaption(Value("~Rendben"));
    rendben->clipSiblings = true;
    rendben->Activate(Value::block([self](const Args&) {
      if (auto d = self.lock()) d->abevalid();
      return Value();
    }));
    megsem = std::make_shared<vexa2::kvPushButton>(area, nullptr, gui::Point{92, 5}, gui::Size{80, 24});
    megsem->SetCaption(Value("~Mégsem"));
    megsem->clipSiblings = true;
    megsem->Activate(Value::block([self](const Args&) {
      if (auto d = self.lock()) d->bezar(Value());
      return Value();
    }));
  }
  say1->create();
  say2->create();
  get->create();
  if (rendben) rendben->Create();
  if (megsem) megsem->Create();
  return *this;
}

bool ABE::abevalid() {
  // The value is read before the check runs, and this reading is what the dialog ends with.
  const Value value = get->GetData();
  // A slot that holds no block, or a block whose result is not logical, counts as a refusal.
  const bool ok = validslot.isBlock() && validslot.eval(Args{Value(ObjectPtr(get))}).logicalOr(false);
  if (ok) {
    bezar(value);
  } else {
    if (options_.errorBox) HIBAUZ(options_.errorText);
    SetFocusTo(Value(ObjectPtr(get)), true);
  }
  return ok;
}

Value ABE::bezar(const Value& value) {
  EndDialog(value);
  return {};
}

Value ABE::billkez(const Value& keyArg, const ObjectPtr& field) {
  // A key that is not a number becomes 0 and is meant to match none of the cases below.
  const int k = keyArg.isNumber() ? static_cast<int>(keyArg.num()) : 0;
  if (k == gui::key::Esc) {
    bezar(Value());
  } else if (k == gui::key::Enter) {
    abevalid();
  } else if (k == gui::key::F1) {
    if (auto* sle = dynamic_cast<vexa2::kvSLE*>(field.get()))
      sle->SetData(helpslot.isBlock() ? helpslot.eval(Args{}) : Value());
  }
  return {};
}

const platform::ClassInfo& ABE::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("abe", {&kvDialog::staticClassInfo()}).done();
  return info;
}

// Arguments of the wrong type mostly fall back to the defaults in AbeOptions, so callers can pass
// NIL for whatever they don't need.
Value ADATBE(const Value& text, const Value& label, const Value& value, const Value& picture, const Value& length,
             const Value& valid, const Value& help, const Value& buttons, const Value& unreadable,
             const Value& errorBox, const Value& errorText, const Value& owner) {
  if (!boxWindowsAvailable()) return {};
  const double T = static_cast<double>(vexa2::APIGETSYSTEMMETRICS(32));
  const std::string line = text.isNil() ? std::string() : text.textOr();
  const std::string caption = label.isNil() ? std::string("Adat:") : label.textOr();
  AbeOptions o;
  if (!value.isNil()) o.value = value;
  if (picture.isText()) o.picture = picture.text();
  if (length.isNumber()) o.length = static_cast<int>(length.num());
  o.buttons = buttons.logicalOr(true);
  o.unreadable = unreadable.logicalOr(false);
  o.errorBox = errorBox.logicalOr(true);
  if (errorText.isText()) o.errorText = errorText.text();
  const auto ownerWin =
      owner.isObject() ? std::dynamic_pointer_cast<gui::Window>(owner.object()) : gui::WindowPtr(gui::AppDesktop());

  // The field is as wide as the length in the texts' average character, at least 20.
  const double w1 = textWidth(line), w2 = textWidth(caption);
  const auto chars = static_cast<double>(platform::LEN(line + caption));
  // Two empty texts have no average of their own, so the font's average width stands in and
  // nothing is divided by zero.
  const double perChar = chars > 0 ? (w1 + w2) / chars : averageCharWidth();
  const double E = std::max(perChar * o.length + 15, 20.0);
  // With T = 4, no text, a label 30 wide with 5 characters and length 10, a character averages 6,
  // E is 75 and D is 30 + 75 + 24 + 8 = 137. The buttons then raise D to 188.
  double D = std::max(w2 + E, w1) + 24 + 2 * T;
  double F = 0;
  if (o.buttons) {
    D = std::max(D, 180 + 2 * T);
    // Lifts the text and field lines above the button row: the field moves from 12 to 44, clear of
    // buttons that reach from 5 to 29.
    F = 32;
  }

  if (auto active = std::dynamic_pointer_cast<gui::Window>(vexa2::GETACTIVEDIALOG())) gui::SetAppFocus(active);
  vexa2::waitHundredths(10);

  // Made hidden, so that it is not seen before its controls have their places.
  auto abekep = std::make_shared<ABE>(ownerWin, ownerWin, std::nullopt, gui::Size{D, 140 + T}, Value(), false, o);
  abekep->SetModal();
  abekep->Center(ownerWin);
  if (valid.isBlock()) abekep->validslot = valid;
  abekep->create();
  std::weak_ptr<ABE> weak = abekep;
  // Set after create(), because the field does not exist earlier. The block holds the dialog
  // weakly for the same reason as the button blocks.
  abekep->get->XKeyboard(Args{Value::block([weak](const Args& a) {
    if (auto d = weak.lock()) d->billkez(a[0], a[2].isObject() ? a[2].object() : nullptr);
    return Value();
  })});
  if (help.isBlock()) abekep->helpslot = help;

  abekep->say1->setCaption(line);
  abekep->say2->setCaption(caption);
  abekep->say1->setPosAndSize({std::trunc((D - w1) / 2), 44 + F}, {w1, 20});
  // Centres label, gap and field as one group. In the example above L is trunc((188 - 30 - 75 - 6)
  // / 2) = 38, and the field starts at 38 + 30 + 4 = 72.
  const double L = std::trunc((D - w2 - E - 6) / 2);
  abekep->say2->setPosAndSize({L, 12 + F}, {w2, 20});
  abekep->get->setPosAndSize({L + w2 + 4, 12 + F}, {E, 20});
  // Both buttons are placed from the right edge, so they stay together when a long text widens the
  // dialog. At D = 188 and T = 4 they start at 8 and 94, which leaves 6 between them.
  if (abekep->rendben) abekep->rendben->setPos({D - 176 - T, 5});
  if (abekep->megsem) abekep->megsem->setPos({D - 90 - T, 5});
  return abekep->ShowModal();
}

// A length that is not positive and an empty error text are passed as NIL, so ADATBE's own
// defaults apply to them. No owner is passed, so these questions are centred on the desktop.
void installAdatbeInput() {
  setValueInput([](const ValueInputRequest& r) {
    return ADATBE(Value(r.text), Value(r.label), r.value, Value(r.picture),
                  r.length > 0 ? Value(r.length) : Value(), r.valid, r.help, Value(r.buttons), r.unreadable,
                  Value(r.ownErrorMessage), r.errorText.empty() ? Value() : Value(r.errorText));
  });
}

namespace {
// The date and period inputs ask through the dialog from the start.
[[maybe_unused]] const bool adatbeInstalled = (installAdatbeInput(), true);
}  // namespace

}  // namespace kerno
