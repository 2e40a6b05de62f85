/*
 * Lays out the four tab pages of the options dialog and the colour test window, and runs that test
 * window. Constructors make the controls with fixed positions but no parent; create then makes the
 * window, and only after that succeeds are the controls put on its drawing area or inside a frame.
 * The pages bind no buttons and load no settings, so their captions and selections are starting
 * values for the dialog that holds them. The test window is complete here: it takes its four
 * colours once, at construction, and ends through bezar.
 */
#include "app/options/opcpages.h"

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "classlib/dialog/layoutcontrols.h"
#include "classlib/tabctrl/kvtabdrawarea.h"
#include "platform/gui/presparam.h"

namespace dorvanw::options {

namespace gui = platform::gui;
using platform::Value;
using namespace layout;

namespace {

// Goes both into the presentation parameters and to the drawing area in OptionPage::create, so the
// page and the area covering it keep the same background.
constexpr int kPageBackground = -2;
constexpr int kPaleGrey = 15;

// Sets the background over whatever the caller's parameters hold, so a colour passed in for a page
// or the test window has no effect. The form font is added afterwards.
Value withBackground(Value presParam, int colour) {
  gui::setPresParam(presParam, gui::pp::Bg, Value(colour));
  return withFormFont(std::move(presParam));
}

// Parent and owner stay null here; createInside supplies the parent later. Siblings are clipped
// because other controls lie close to the frame on the same drawing area.
std::shared_ptr<vexa2::kvStatic> frame(gui::Point pos, gui::Size size, const std::string& caption) {
  auto s = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, pos, size);
  s->type = 2;
  s->setCaption(caption);
  s->clipSiblings = true;
  return s;
}

// The selection given here is only the state at creation. Buttons that exclude one another are
// created inside the same frame.
std::shared_ptr<vexa2::kvRadiobutton> radio(gui::Point pos, gui::Size size, const std::string& caption,
                                            bool selected) {
  auto r = std::make_shared<vexa2::kvRadiobutton>(nullptr, nullptr, pos, size);
  r->setCaption(caption);
  r->selection = Value(selected);
  r->tabStop = true;
  return r;
}

}  // namespace

OptionPage::OptionPage(gui::WindowPtr tabControl, gui::WindowPtr owner, gui::Size designSize, Value presParam,
                       bool visible)
    : vexa2::kvTabPage(std::move(tabControl), std::move(owner), {}, designSize,
                       withBackground(std::move(presParam), kPageBackground), visible) {}

// A page whose Status is already 1 is returned untouched, so its controls are not created twice.
// The second test stops a failed base create from reaching createControls, which needs the drawing
// area. createControls is called here and not in the constructor, because during the base
// constructor the derived page and its controls do not exist yet.
gui::Window& OptionPage::create() {
  if (Status() == 1) return *this;
  vexa2::kvTabPage::create();
  if (Status() != 1) return *this;
  drawingArea()->setColorBG(kPageBackground);
  createControls();
  return *this;
}

// The height of a combo box includes its opened list, so box and label are lined up by their top
// edges. The first label ends at 192 + 24 = 216 and its box at 108 + 108 = 216; each further row
// lies 36 lower. The fourth box starts at 12 and is 96 high, which still gives 108, the top of its
// label at 84 + 24. When moving a row, change both.
_OPC2::_OPC2(gui::WindowPtr tabControl, gui::WindowPtr owner, std::optional<gui::Size> size, Value presParam,
             bool visible)
    : OptionPage(std::move(tabControl), std::move(owner), size.value_or(gui::Size{422, 251}), std::move(presParam),
                 visible) {
  Title(Value("opc2"));
  const std::string font = "8.Arial";
  Static1 = label({24, 192}, {84, 24}, "Adatmező keret:");
  Combobox1 = dropDown({132, 108}, {180, 108}, font);
  Static11 = label({24, 156}, {84, 24}, "aktuális:");
  Combobox2 = dropDown({132, 72}, {180, 108}, font);
  Static2 = label({24, 120}, {84, 24}, "kötelező:");
  Combobox3 = dropDown({132, 36}, {180, 108}, font);
  Static3 = label({24, 84}, {84, 24}, "hibás adat:");
  Combobox4 = dropDown({132, 12}, {180, 96}, font);
  tesztgomb = button({24, 24}, {96, 24}, "~Teszt");
  pbHelp = helpButton({380, 24});
  pbHelp->setCaption("x");
}

void _OPC2::createControls() {
  vexa2::createInside(drawingArea(), {Static1, Combobox1, Static11, Combobox2, Static2, Combobox3, Static3, Combobox4,
                                      tesztgomb, pbHelp});
}

// Built on the first call and returned by reference from then on. The parent named is kvTabPage,
// because OptionPage declares no class info of its own.
const platform::ClassInfo& _OPC2::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_OPC2", {&vexa2::kvTabPage::staticClassInfo()}).done();
  return info;
}

_OPC3::_OPC3(gui::WindowPtr tabControl, gui::WindowPtr owner, std::optional<gui::Size> size, Value presParam,
             bool visible)
    : OptionPage(std::move(tabControl), std::move(owner), size.value_or(gui::Size{483, 241}), std::move(presParam),
                 visible) {
  Title(Value("opc3"));
  Static1 = label({24, 164}, {108, 24}, "Nyomtató kiválasztás", kLeft);
  ListBox1 = listBox({4, 4}, {276, 140}, "8.Arial");
  ListBox1->tabStop = true;
  aktprint = button({192, 184}, {120, 24}, "&Aktuális nyomtató");
  // The radio buttons are placed relative to this frame, not to the page: r1 at {4, 32} inside a
  // frame at {292, 52} appears at {296, 84}. Moving the frame takes both buttons along.
  r = frame({292, 52}, {168, 72}, "Nyomtatási forma");
  r1 = radio({4, 32}, {160, 20}, "A4-es lap, grafikus (lézer)", true);
  r2 = radio({4, 4}, {160, 20}, "~Leporelló,karakteres (epson)", false);
  pbHelp = helpButton({428, 8});
  pbHelp->setCaption("x");
  s_alap = label({192, 160}, {208, 20}, "Text", kLeft);
}

// The frame r has to be created before r1 and r2, since it is their parent window. A new control
// belongs in the list of the window its coordinates are measured from.
void _OPC3::createControls() {
  vexa2::createInside(drawingArea(), {Static1, ListBox1, aktprint, r});
  vexa2::createInside(r, {r1, r2});
  vexa2::createInside(drawingArea(), {pbHelp, s_alap});
}

const platform::ClassInfo& _OPC3::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_OPC3", {&vexa2::kvTabPage::staticClassInfo()}).done();
  return info;
}

_OPC4::_OPC4(gui::WindowPtr tabControl, gui::WindowPtr owner, std::optional<gui::Size> size, Value presParam,
             bool visible)
    : OptionPage(std::move(tabControl), std::move(owner), size.value_or(gui::Size{424, 208}), std::move(presParam),
                 visible) {
  Title(Value("opc4"));
  // As on the printer page, the two buttons count from the corner of the frame: {8, 48} becomes
  // {24, 100} on the page. Radiobutton1 starts selected, so full screen is shown until the
  // selection is changed.
  kepmeret = frame({16, 52}, {160, 88}, "Méret");
  Radiobutton1 = radio({8, 48}, {144, 24}, "Teljes képernyő", true);
  Radiobutton2 = radio({8, 8}, {144, 24}, "Előző méretű képernyő", false);
  pbHelp = helpButton({380, 52});
  pbHelp->setCaption("x");
  Static1 = label({16, 152}, {208, 20}, "Induláskori ablakméret", kLeft);
}

// kepmeret comes first because the radio buttons are created inside it.
void _OPC4::createControls() {
  vexa2::createInside(drawingArea(), {kepmeret});
  vexa2::createInside(kepmeret, {Radiobutton1, Radiobutton2});
  vexa2::createInside(drawingArea(), {pbHelp, Static1});
}

const platform::ClassInfo& _OPC4::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_OPC4", {&vexa2::kvTabPage::staticClassInfo()}).done();
  return info;
}

_JMOD::_JMOD(gui::WindowPtr tabControl, gui::WindowPtr owner, std::optional<gui::Size> size, Value presParam,
             bool visible)
    : OptionPage(std::move(tabControl), std::move(owner), size.value_or(gui::Size{432, 203}), std::move(presParam),
                 visible) {
  Title(Value("jmod"));
  Static1 = label({8, 132}, {240, 24}, "A jelszó módosításához kattintson erre a gombra:", kLeft);
  g_jmod = button({144, 92}, {104, 24}, "~Jelszó módosítás");
  // Tab passes over this button, unlike the radio buttons and the printer list, which ask for a
  // tab stop.
  g_jmod->tabStop = false;
  pbHelp = helpButton({392, 8});
  pbHelp->setCaption("x");
}

void _JMOD::createControls() { vexa2::createInside(drawingArea(), {Static1, g_jmod, pbHelp}); }

const platform::ClassInfo& _JMOD::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_JMOD", {&vexa2::kvTabPage::staticClassInfo()}).done();
  return info;
}

// JMOD adds no behaviour to _JMOD and inherits its constructors; the separate class info gives it
// its own class name.
const platform::ClassInfo& JMOD::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("JMOD", {&_JMOD::staticClassInfo()}).done();
  return info;
}

_SZINTESZT::_SZINTESZT(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                       std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{324, 44}),
                      size.value_or(gui::Size{249, 265}), withBackground(std::move(presParam), kPaleGrey), visible) {
  taskList = true;
  setTitle("szinteszt");
  // The four fields differ only in height on the form, 48 apart from 204 down to 60. They cannot
  // be edited, as they serve just to show a frame.
  auto readOnly = [](double y) {
    auto f = entry({24, y}, {192, 24});
    f->editAble = false;
    return f;
  };
  col1 = readOnly(204);
  col2 = readOnly(156);
  col3 = readOnly(108);
  col4 = readOnly(60);
  bezargomb = button({120, 12}, {96, 24}, "~Bezár");
}

// Follows the same order as the pages: nothing is done for an existing window, and controls are
// created only once the dialog itself stands.
gui::Window& _SZINTESZT::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  drawingArea()->setColorBG(kPaleGrey);
  vexa2::createOnDrawingArea(*this, {col1, col2, col3, col4, bezargomb});
  return *this;
}

const platform::ClassInfo& _SZINTESZT::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_SZINTESZT", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// The colours are read only while the window is being built, so the caller's structure need not
// outlive the constructor and later changes in the dialog do not show in an open test window.
SZINTESZT::SZINTESZT(const FrameColours& colours, gui::WindowPtr parent, gui::WindowPtr owner,
                     std::optional<gui::Point> pos, std::optional<gui::Size> size, Value presParam, bool visible)
    : _SZINTESZT(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle("Színteszt");
  // The close query answers true without asking, since there is nothing here to save.
  SetQueryClose(Value::block([](const platform::Args&) { return Value(true); }));
  // Pairs each field with its colour and text, from the top field down. The text names the state
  // the colour stands for, so colour and text must be changed together.
  const std::pair<std::shared_ptr<vexa2::kvSLE>, std::pair<long, const char*>> fields[] = {
      {col1, {colours.normal, "Adatbeviteli mező keretszín"}},
      {col2, {colours.focus, "Aktuális adatbeviteli mező keretszín"}},
      {col3, {colours.required, "Kötelező adatbeviteli mező keretszín"}},
      {col4, {colours.error, "Hibás adat keretszín"}}};
  for (const auto& [field, what] : fields) {
    // One colour in all three places shows it whatever state the field is in.
    const Value c(static_cast<double>(what.first));
    field->SetFocusFrame(c, c, c);
    field->SetData(Value(what.second), Value(false));
  }
  bezargomb->Activate(action([this] { bezar(); }));
  // Focus starts on the close button because the fields take no input.
  SetFirstFocusCtrl(Value(platform::ObjectPtr(bezargomb)));
}

// The dialog is ended while its window still exists, and the window is destroyed after that.
void SZINTESZT::bezar() {
  EndDialog();
  destroy();
}

const platform::ClassInfo& SZINTESZT::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("SZINTESZT", {&_SZINTESZT::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::options
