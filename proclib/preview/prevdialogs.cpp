/*
 * Builds the preview's search, print and paper information dialogs and hands their results back. A
 * dialog is constructed first, and its controls are built later in create() or build(), when a
 * shared pointer to it exists. Buttons and the window's close event end in kerveg() or vege(),
 * which pass the result to EndDialog and then destroy the window. Input that fails a check brings
 * a message and leaves the dialog open. The print dialog also reads and extends the print log of
 * its caller, reached through hivo.
 */
#include "proclib/preview/prevdialogs.h"

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/buttons/kvradiobutton.h"
#include "classlib/buttons/kvsettinggroup.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/listbox/kvlistbox.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/memvar.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/helpgomb.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/preview/mypreview.h"

namespace kerno {

using platform::Args;
using platform::Value;
namespace gui = platform::gui;
using vexa2::kvCheckBox;
using vexa2::kvListBox;
using vexa2::kvPushButton;
using vexa2::kvRadiobutton;
using vexa2::kvSettingGroup;
using vexa2::kvSLE;
using vexa2::kvStatic;

namespace {

Value withPP(long background) {
  return Value::array({Value::array({4, Value(double(background))}), Value::array({15, Value("8.Arial")})});
}

// Button actions hold the dialog weakly, since the dialog owns the button and the button owns the
// action; a shared pointer would keep the dialog alive through itself. The object must already be
// owned by a shared_ptr, otherwise shared_from_this throws, so this cannot be called from a
// constructor.
template <class T>
std::weak_ptr<T> weakOf(T* self) {
  return std::static_pointer_cast<T>(self->shared_from_this());
}

// Builds the control but does not create its window: the caller still has to call create(), after
// the parent's window exists.
std::shared_ptr<kvStatic> label(const gui::WindowPtr& parent, gui::Point at, gui::Size size, const std::string& text,
                                int options) {
  auto s = std::make_shared<kvStatic>(parent, nullptr, at, size);
  s->setCaption(text);
  s->options = options;
  s->clipSiblings = true;
  return s;
}

// Wraps a plain function as the block that Activate takes and returns an empty Value from it. As
// with label(), creating the window is left to the caller.
std::shared_ptr<kvPushButton> button(const gui::WindowPtr& parent, gui::Point at, gui::Size size,
                                     const std::string& caption, std::function<void()> action) {
  auto b = std::make_shared<kvPushButton>(parent, nullptr, at, size);
  b->SetCaption(Value(caption));
  b->tabStop = true;
  b->Activate(Value::block([action = std::move(action)](const Args&) {
    action();
    return Value();
  }));
  return b;
}

// A variable that is missing or not logical counts as false.
bool prevHelp() {
  auto v = platform::memvarGet("pub_prevHelp");
  return v && v->isLogical() && v->logical();
}

constexpr int kLeftMiddle = 4, kCentred = 5, kRightMiddle = 6;

// The small modal windows of the preview: no minimise or maximise button, no task-bar entry,
// the shortcuts only where a caption marks them, the classic navigation keys.
void smallModal(vexa2::kvDialog& d, const std::string& title, std::function<void()> onClose) {
  d.setTitle(title);
  d.minButton = false;
  d.maxButton = false;
  d.taskList = false;
  d.AutoAccelerator(false);
  d.EnableKelparKeys(true);
  d.SetModal();
  d.on.close = [onClose = std::move(onClose)](const Args&) {
    onClose();
    return Value();
  };
}

}  // namespace

// ---- Search dialog ------------------------------------------------------------------

_PREVKER::_PREVKER(gui::WindowPtr parent, gui::WindowPtr owner)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), gui::Point{489, 350}, gui::Size{304, 319},
               withPP(15), false) {
  taskList = true;
  setTitle("prevker");
}

gui::Window& _PREVKER::create() {
  // A repeated call while the window stands must not build a second set of controls.
  if (Status() == 1) return *this;
  kvDialog::create();
  const gui::WindowPtr area = drawingArea();
  area->setColorBG(15);
  Static1 = label(area, {8, 264}, {56, 20}, "Szöveg:", kRightMiddle);
  g_mitkeres = std::make_shared<kvSLE>(area, nullptr, gui::Point{72, 264}, gui::Size{204, 20});
  g_mitkeres->tabStop = true;
  // Picture, buffer length and starting text are all 30 characters long; change the three
  // together.
  g_mitkeres->Picture(Value("@K " + std::string(30, 'X')));
  g_mitkeres->bufferLength = 30;
  g_mitkeres->SetData(Value(std::string(30, ' ')));
  r_irany = std::make_shared<kvSettingGroup>(area, nullptr, gui::Point{32, 108}, gui::Size{128, 140});
  r_irany->setCaption("Keresés iránya");
  r_irany->clipSiblings = true;
  const char* captions[] = {"Előre", "Hátra", "Elölről", "Hátulról"};
  // Pointers to the members let one loop fill them and a second one create them. The array order
  // ties captions to members, with rows at y 100, 68, 36 and 4.
  std::shared_ptr<kvRadiobutton>* radios[] = {&r_irany1, &r_irany2, &r_irany3, &r_irany4};
  for (int i = 0; i < 4; ++i) {
    *radios[i] = std::make_shared<kvRadiobutton>(r_irany, nullptr, gui::Point{4, 100.0 - 32 * i}, gui::Size{120, 20});
    (*radios[i])->setCaption(captions[i]);
  }
  r_irany->SetData(Value(1));
  kisnagy = std::make_shared<kvCheckBox>(area, nullptr, gui::Point{36, 68}, gui::Size{172, 20});
  kisnagy->setCaption("Kis- és nagybetük különbözők");
  kisnagy->tabStop = true;
  auto self = weakOf(this);
  // kerveg belongs to the derived PREVKER while self points to the base, hence the cast. If the
  // dialog is gone or is a plain _PREVKER, the click does nothing.
  p_igen = button(area, {24, 16}, {100, 24}, "K~eresés", [self] {
    if (auto d = std::dynamic_pointer_cast<PREVKER>(self.lock())) d->kerveg(true);
  });
  p_nem = button(area, {168, 16}, {100, 24}, "~Mégsem", [self] {
    if (auto d = std::dynamic_pointer_cast<PREVKER>(self.lock())) d->kerveg(false);
  });
  Static1->create();
  g_mitkeres->create();
  // The radio buttons are children of this group, so its window has to come before theirs.
  r_irany->Create();
  for (auto* r : radios) (*r)->create();
  kisnagy->create();
  p_igen->Create();
  p_nem->Create();
  return *this;
}

PREVKER::PREVKER(gui::WindowPtr parent, gui::WindowPtr owner) : _PREVKER(std::move(parent), std::move(owner)) {
  setTitle("Keresés ...");
  // Closing the window counts as cancelling. A plain this is captured because no shared pointer
  // exists yet in the constructor, and the handler is stored in the dialog itself.
  on.close = [this](const Args&) {
    kerveg(false);
    return Value();
  };
}

gui::Window& PREVKER::create() { return _PREVKER::create(); }

// The result has three elements: direction, text and case flag. On cancel the first two are empty,
// but the case flag is still passed on, so the caller can tell a cancel by the empty direction.
void PREVKER::kerveg(bool ok) {
  // The close event can arrive before create() has built the check box, hence the null test.
  const bool caseFlag = kisnagy && kisnagy->GetData(Value(false));
  if (ok) {
    const std::string text = g_mitkeres->GetData().textOr();
    // Trimming serves only the test for emptiness; the caller receives the text untrimmed, so
    // blanks around it are part of the result.
    if (platform::ALLTRIM(text).empty()) {
      HIBAUZ("Nem adta meg, hogy mit keres!", std::nullopt, Value(platform::ObjectPtr(shared_from_this())));
      SetFocusTo(Value(platform::ObjectPtr(g_mitkeres)), true);
      return;
    }
    EndDialog(Value::array({Value(double(r_irany->GetSelectedItem())), Value(text), Value(caseFlag)}));
  } else {
    EndDialog(Value::array({Value(), Value(), Value(caseFlag)}));
  }
  destroy();
}

// ---- Print dialog -----------------------------------------------------------------

std::string printLogEntry(const std::string& hhmm, int choice, int current, int from, int to) {
  std::string t = hhmm + "  ";
  if (choice == 1) t += "minden oldal";
  else if (choice == 2) t += platform::STR(current, 4) + ". oldal";
  else t += platform::STR(from, 4) + "-" + platform::ALLTRIM(platform::STR(to, 10)) + ". oldal";
  return t;
}

MYPREVPRT::MYPREVPRT(gui::WindowPtr parent, gui::WindowPtr owner)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), gui::Point{100, 100}, gui::Size{520, 370},
               Value(), false) {
  smallModal(*this, "Nyomtatás ...", [this] { kerveg(false); });
}

// start, veg, aktualislap and hivo must be set before this call, because the captions and the list
// of earlier printings are filled from them here, once.
gui::Window& MYPREVPRT::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  const gui::WindowPtr area = drawingArea();
  area->setFontCompoundName("8.Helv");
  auto self = weakOf(this);
  // Used for both selection and focus, so the page fields follow whichever event a radio button
  // reports.
  auto mireBlock = [self] {
    if (auto d = std::dynamic_pointer_cast<MYPREVPRT>(self.lock())) d->mire();
    return Value();
  };
  r_oldal = std::make_shared<kvSettingGroup>(area, nullptr, gui::Point{12, 196}, gui::Size{144, 116});
  r_oldal->setCaption(" Oldalak ");
  const char* captions[] = {"&Minden oldal", "&Aktuális oldal", "&Oldal tól - ig"};
  std::shared_ptr<kvRadiobutton>* radios[] = {&r_oldal1, &r_oldal2, &r_oldal3};
  for (int i = 0; i < 3; ++i) {
    *radios[i] = std::make_shared<kvRadiobutton>(r_oldal, nullptr, gui::Point{4, 76.0 - 36 * i}, gui::Size{84, 20});
    (*radios[i])->setCaption(captions[i]);
    (*radios[i])->on.selected = [mireBlock](const Args&) { return mireBlock(); };
    (*radios[i])->on.setInputFocus = [mireBlock](const Args&) { return mireBlock(); };
  }
  r_oldal->SetData(Value(1));
  s1 = label(r_oldal, {92, 76}, {48, 20}, "", kCentred);
  s2 = label(r_oldal, {92, 40}, {48, 20}, "", kCentred);
  s3 = label(r_oldal, {92, 4}, {48, 20}, "", kCentred);
  korabbi = std::make_shared<kvListBox>(area, nullptr, gui::Point{292, 172}, gui::Size{208, 136});
  korabbi->setFontCompoundName("9.Courier New Bold");
  korabbi->tabStop = true;
  Static2 = label(area, {292, 316}, {112, 20}, "Korábbi nyomtatások", kLeftMiddle);
  auto numberField = [&](gui::Point at, int len, const char* picture, double value) {
    auto f = std::make_shared<kvSLE>(area, nullptr, at, gui::Size{52, 20});
    f->bufferLength = len;
    f->Picture(Value(picture));
    f->tabStop = true;
    f->SetData(Value(value));
    return f;
  };
  g_oldt = numberField({164, 200}, 5, "@K 99999", 0);
  g_oldi = numberField({224, 200}, 5, "@K 99999", 0);
  c_vissza = std::make_shared<kvCheckBox>(area, nullptr, gui::Point{24, 124}, gui::Size{112, 20});
  c_vissza->setCaption("&Fordított sorrend");
  c_vissza->tabStop = true;
  {
    // The starting state comes from pub_prtvi; a missing or non-logical variable leaves the box
    // unticked.
    auto v = platform::memvarGet("pub_prtvi");
    c_vissza->SetData(Value(v && v->isLogical() && v->logical()));
  }
  Static1 = label(area, {160, 124}, {80, 20}, "Példányszám:", kRightMiddle);
  // Two digits keep the number of copies at 99 or below, which is why kerveg() tests only the
  // lower limit.
  g_pldsz = numberField({244, 124}, 2, "@K 99", 1);
  c_masrend = std::make_shared<kvCheckBox>(area, nullptr, gui::Point{108, 80}, gui::Size{100, 20});
  c_masrend->setCaption("&Leválogatás");
  c_masrend->tabStop = true;
  c_masrend->SetData(Value(true));
  p_igen = button(area, {20, 16}, {80, 24}, "&Nyomtatás", [self] {
    if (auto d = std::dynamic_pointer_cast<MYPREVPRT>(self.lock())) d->kerveg(true);
  });
  p_nem = button(area, {136, 16}, {80, 24}, "&Mégsem", [self] {
    if (auto d = std::dynamic_pointer_cast<MYPREVPRT>(self.lock())) d->kerveg(false);
  });
  // The group comes first because the radio buttons and the labels s1 to s3 are its children.
  r_oldal->Create();
  for (auto* r : radios) (*r)->create();
  korabbi->create();
  Static2->create();
  g_oldt->create();
  g_oldi->create();
  c_vissza->create();
  Static1->create();
  g_pldsz->create();
  c_masrend->create();
  p_igen->Create();
  p_nem->Create();
  s1->create();
  s2->create();
  s3->create();
  if (prevHelp()) {
    auto help = std::make_shared<JIXHELP>(area, nullptr, gui::Point{480, 16}, gui::Size{24, 24});
    help->setCaption("x");
    help->tabStop = true;
    help->mutat = "proc_prev2";
    help->create();
  }
  // The first choice, all pages, is preselected, so the from and to fields stay hidden until
  // mire() sees the third one.
  g_oldt->Hide();
  g_oldi->Hide();
  korabbi->Disable();
  // If the caller no longer exists, the list simply stays empty.
  if (auto h = hivo.lock())
    for (const auto& entry : h->nyomeloz) korabbi->AddItem(Value(entry));
  // STR pads to ten columns, so the blanks are trimmed off. With start 1, veg 12 and aktualislap 3
  // the captions read "12 lap", "3-s lap" and "1-12".
  auto plain = [](int n) { return platform::ALLTRIM(platform::STR(n, 10)); };
  s1->setCaption(plain(veg) + " lap");
  s2->setCaption(plain(aktualislap) + "-s lap");
  s3->setCaption(plain(start) + "-" + plain(veg));
  return *this;
}

// Shows the from and to fields for the third choice and hides them for the first two. When no
// radio button reports itself selected, both stay as they are. Hiding does not clear the numbers
// here.
void MYPREVPRT::mire() {
  // The radio buttons get their handlers before these fields are built, so an early event can find
  // them null.
  if (!g_oldt || !g_oldi) return;
  if (r_oldal1->GetData(Value(false)) || r_oldal2->GetData(Value(false))) {
    for (const auto& f : {g_oldt, g_oldi}) {
      f->SetFocusFrame(platform::memvar<Value>("xfocus_col"), platform::memvar<Value>("xrequired_col"),
                       platform::memvar<Value>("xdefault_col"));
      f->Hide();
    }
  } else if (r_oldal3->GetData(Value(false))) {
    g_oldt->Show();
    g_oldi->Show();
  }
}

// Cancel returns five zeros and printing returns six values. A caller has to look at the first
// element, 0 or the choice, before it reads the sixth.
void MYPREVPRT::kerveg(bool ok) {
  const std::string hhmm = platform::LEFT(platform::TIME(), 5);
  if (!ok) {
    EndDialog(Value::array({0, 0, 0, 0, 0}));
    destroy();
    return;
  }
  const int choice = r_oldal->GetSelectedItem();
  const int from = static_cast<int>(g_oldt->GetData().numOr(0));
  const int to = static_cast<int>(g_oldi->GetData().numOr(0));
  const auto me = Value(platform::ObjectPtr(shared_from_this()));
  if (choice == 3) {
    // With start 1 and veg 12, the range 5-3 is refused here and 5-20 by the next test. The upper
    // page needs no lower limit of its own, since it is at least from, which is at least start. A
    // field without a number counts as 0.
    if (from < start || from > veg || from > to) {
      HIBAUZ("Hibás lapszám Tól !", std::nullopt, me);
      SetFocusTo(Value(platform::ObjectPtr(g_oldt)), true);
      return;
    }
    if (to > veg) {
      HIBAUZ("Hibás lapszám Ig !", std::nullopt, me);
      SetFocusTo(Value(platform::ObjectPtr(g_oldi)), true);
      return;
    }
  }
  // No copy at all would print nothing and still count the list as printed.
  const double copies = g_pldsz->GetData().numOr(0);
  if (copies < 1) {
    HIBAUZ("Hibás példányszám! Megadható: 1 - 99", std::nullopt, me);
    SetFocusTo(Value(platform::ObjectPtr(g_pldsz)), true);
    return;
  }
  const std::string entry = printLogEntry(hhmm, choice, aktualislap, from, to);
  // The log belongs to the caller, so it outlives this dialog and is listed at the next opening.
  // It is written after the checks, so refused input leaves no entry.
  if (auto h = hivo.lock()) {
    // A single entry containing "volt" gives way to the new one; otherwise the new entry goes to
    // the end.
    if (h->nyomeloz.size() == 1 && h->nyomeloz[0].find("volt") != std::string::npos) h->nyomeloz[0] = entry;
    else h->nyomeloz.push_back(entry);
  }
  // from and to are passed on unchecked for choices 1 and 2, so they mean something only with
  // choice 3.
  EndDialog(Value::array({Value(double(choice)), Value(double(from)), Value(double(to)),
                          Value(c_vissza->GetData(Value(false))), Value(copies),
                          Value(c_masrend->GetData(Value(false)))}));
  destroy();
}

// ---- Paper information ------------------------------------------------------------

MYPREVINF::MYPREVINF(gui::WindowPtr parent, gui::WindowPtr owner)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), gui::Point{100, 100}, gui::Size{280, 280},
               Value(), false) {
  smallModal(*this, "Nyomtató információ", [this] { vege(); });
}

// create() runs first because the labels and the button need the drawing area as their parent.
void MYPREVINF::build() {
  create();
  const gui::WindowPtr area = drawingArea();
  area->setFontCompoundName("8.Helv");
  Static1 = label(area, {20, 220}, {200, 20}, "Nyomtató lapmérete:", kLeftMiddle);
  Static1->create();
  Static2 = label(area, {40, 190}, {108, 20}, "Szélesség:", kRightMiddle);
  Static2->create();
  Static3 = label(area, {40, 160}, {108, 20}, "Magasság:", kRightMiddle);
  Static3->create();
  // The value column is created empty: Static4 stands in the "Szélesség:" row at y 190, Static5 in
  // the "Magasság:" row at y 160.
  Static4 = label(area, {150, 190}, {108, 20}, "", kRightMiddle);
  Static4->create();
  Static5 = label(area, {150, 160}, {108, 20}, "", kRightMiddle);
  Static5->create();
  auto self = weakOf(this);
  p_igen = button(area, {20, 20}, {80, 30}, "B&ezár", [self] {
    if (auto d = std::dynamic_pointer_cast<MYPREVINF>(self.lock())) d->vege();
  });
  p_igen->Create();
}

// Reached from both the button and the close event; no result is passed, as there is nothing to
// choose.
void MYPREVINF::vege() {
  EndDialog();
  destroy();
}

// ---- Class tables -------------------------------------------------------------------

const platform::ClassInfo& _PREVKER::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_prevker", {&kvDialog::staticClassInfo()}).done();
  return info;
}
const platform::ClassInfo& PREVKER::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("prevker", {&_PREVKER::staticClassInfo()}).done();
  return info;
}
const platform::ClassInfo& MYPREVPRT::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("myprevprt", {&kvDialog::staticClassInfo()}).done();
  return info;
}
const platform::ClassInfo& MYPREVINF::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("myprevinf", {&kvDialog::staticClassInfo()}).done();
  return info;
}

}  // namespace kerno
