#include <gtest/gtest.h>

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <filesystem>
#include <stdexcept>

#include "classlib/appsvc/settings.h"
#include "classlib/buttons/kvpbinnerstatic.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/listbox/kvlistbox.h"
#include "controls_fixture.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/gui/presparam.h"

using namespace vexa2;
using ctrltest::Calls;
using platform::Args;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;
namespace key = gui::key;
namespace harness = gui::harness;

namespace {

Value at(double x, double y) { return Value::array({x, y}); }

class PushButton : public ctrltest::ControlTest {
 protected:
  std::shared_ptr<kvPushButton> button(gui::Size size = {80, 28}, bool create = true) {
    auto b = std::make_shared<kvPushButton>(area(), nullptr, gui::Point{20, 40}, size);
    b->setCaption("Rendben");
    b->Activate(runs.block());
    if (create) b->Create();
    idle();
    return b;
  }
  void press(kvPushButton& b, Value down, Value up) {
    gui::PostAppEvent(ev::LbDown, down, {}, b.shared_from_this());
    idle();
    gui::PostAppEvent(ev::LbUp, up, {}, b.shared_from_this());
    idle();
  }
  // A picture file of the size given, in a scratch folder.
  std::string pictureFile(int w, int h) {
    const auto dir = std::filesystem::temp_directory_path() / "kvpb_test";
    std::filesystem::create_directories(dir);
    const auto path = dir / ("pic" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 30));
    img.save(QString::fromStdString(path.string()));
    return path.string();
  }
  Calls runs;
};

TEST_F(PushButton, LayoutHeightOf24IsTheClassRule28) {
  struct Case {
    double asked;
    bool item;
    double made;
  };
  for (const Case c : {Case{24, false, 28}, Case{23, false, 23}, Case{25, false, 25}, Case{24, true, 24}}) {
    auto b = std::make_shared<kvPushButton>(area(), nullptr, gui::Point{10, 10}, gui::Size{80, c.asked}, Value(),
                                            true, c.item);
    b->Create();
    EXPECT_EQ(b->currentSize().h, c.made) << c.asked << (c.item ? " item" : "");
  }
  // A default button laid out 24 high is 28 high and becomes the dialog's default button.
  auto ok = std::make_shared<kvPushButton>(area(), nullptr, gui::Point{100, 10}, gui::Size{80, 24});
  ok->SetDefault(true);
  ok->Create();
  EXPECT_EQ(ok->currentSize().h, 28);
  form->Show();
  EXPECT_EQ(form->DefaultButton(), ok);
  EXPECT_TRUE(ok->SetDefault(false));  // refused once created
  EXPECT_TRUE(ok->lDefault);
}

TEST_F(PushButton, PresentationParametersGetTheButtonFont) {
  auto plain = std::make_shared<kvPushButton>(area(), nullptr, gui::Point{}, gui::Size{80, 28},
                                              Value::array({Value::array({4, -53})}));
  EXPECT_EQ(gui::findPresParam(plain->aPP, 15).textOr(), "8.Helvetica");
  auto own = std::make_shared<kvPushButton>(area(), nullptr, gui::Point{}, gui::Size{80, 28},
                                            Value::array({Value::array({15, "10.Arial"})}));
  EXPECT_EQ(gui::findPresParam(own->aPP, 15).textOr(), "10.Arial");
  auto item = std::make_shared<kvPushButton>(area(), nullptr, gui::Point{}, gui::Size{80, 24},
                                             Value::array({Value::array({15, "10.Arial"})}), true, true);
  EXPECT_EQ(gui::findPresParam(item->aPP, 15).textOr(), "7.Helvetica");
  EXPECT_FALSE(item->tabStop);
  // The button keeps a copy: the caller's array (often shared by a row of buttons) and its
  // pairs stay as they were, with a font pair or without one.
  auto pairs = [](const Value& pp) {
    std::vector<std::pair<int, std::string>> out;
    for (const Value& p : pp.items()) {
      const Value& v = p.items()[1];
      out.emplace_back(int(p.items()[0].numOr()), v.isText() ? v.text() : std::to_string(v.numOr()));
    }
    return out;
  };
  for (const Value& given :
       {Value::array({Value::array({15, "8.Helvetica"})}), Value::array({Value::array({4, 7})})}) {
    const auto before = pairs(given);
    auto b = std::make_shared<kvPushButton>(area(), nullptr, gui::Point{}, gui::Size{80, 28}, given);
    b->create();
    b->setColorBG(-40);
    EXPECT_EQ(pairs(given), before);
  }
  // The button's own record of them is exactly what it was given (a font added where none
  // was), however the static's colours change on the way and later.
  const Value fontOnly = Value::array({Value::array({15, "8.Helvetica"})});
  auto b = std::make_shared<kvPushButton>(area(), nullptr, gui::Point{}, gui::Size{80, 28}, fontOnly);
  b->create();
  b->setColorBG(-40);
  EXPECT_EQ(pairs(b->aPP), pairs(fontOnly));
  auto coloured = std::make_shared<kvPushButton>(area(), nullptr, gui::Point{}, gui::Size{80, 28},
                                                 Value::array({Value::array({4, 7})}));
  coloured->create();
  EXPECT_EQ(pairs(coloured->aPP), pairs(Value::array({Value::array({4, 7}), Value::array({15, "8.Helvetica"})})));
}

TEST_F(PushButton, CaptionRulesAndLines) {
  auto b = std::make_shared<kvPushButton>(area(), nullptr, gui::Point{10, 10}, gui::Size{80, 28});
  const bool autoBefore = b->AutoAccelerator(true);
  b->SetCaption("Mentés");
  EXPECT_EQ(b->GetCaption(), "&Mentés");
  b->SetCaption("Mé~gse");
  EXPECT_EQ(b->GetCaption(), "Mé&gse");
  b->AutoAccelerator(false);
  b->SetCaption("Mé~gse");
  EXPECT_EQ(b->GetCaption(), "Mé~gse");
  b->SetCaption("Első;második");
  EXPECT_EQ(b->GetCaption(), "Első;második");
  EXPECT_EQ(b->cXCaption, "Első\rmásodik");
  b->SetCaption(Value(5));  // no text: nothing changes
  EXPECT_EQ(b->GetCaption(), "Első;második");
  // SetCaption before Create is not replaced by the caption attribute.
  b->setCaption("Más");
  b->Create();
  EXPECT_EQ(b->GetCaption(), "Első;második");
  // The attribute a layout assigned goes through the caption rules at Create.
  auto c = std::make_shared<kvPushButton>(area(), nullptr, gui::Point{100, 10}, gui::Size{80, 28});
  c->AutoAccelerator(true);
  c->setCaption("Kilépés");
  c->Create();
  EXPECT_EQ(c->GetCaption(), "&Kilépés");
  SETAUTOACCELERATOR(autoBefore);
}

TEST_F(PushButton, MousePressAndReleaseInsideActivatesOnce) {
  auto b = button();
  press(*b, at(10, 10), at(10, 10));
  ASSERT_EQ(runs.args.size(), 1u);
  // Out and back in before the release: still one activation.
  gui::PostAppEvent(ev::LbDown, at(10, 10), {}, b);
  gui::PostAppEvent(ev::Motion, at(-5, 10), {}, b);
  idle();
  EXPECT_TRUE(b->lOutOfSize);
  gui::PostAppEvent(ev::Motion, at(10, 10), {}, b);
  gui::PostAppEvent(ev::LbUp, at(10, 10), {}, b);
  idle();
  EXPECT_EQ(runs.args.size(), 2u);
  // Released outside or on an edge: nothing runs; a move onto an edge changes nothing.
  for (Value up : {at(-3, 10), at(0, 10), at(80, 10), at(10, 28), at(10, 0)}) {
    gui::PostAppEvent(ev::LbDown, at(10, 10), {}, b);
    gui::PostAppEvent(ev::Motion, at(0, 10), {}, b);
    idle();
    EXPECT_FALSE(b->lOutOfSize);
    gui::PostAppEvent(ev::LbUp, up, {}, b);
    idle();
    EXPECT_FALSE(b->lPressed);
  }
  EXPECT_EQ(runs.args.size(), 2u);
  // A release with no press recorded does not activate.
  gui::PostAppEvent(ev::LbUp, at(10, 10), {}, b);
  idle();
  EXPECT_EQ(runs.args.size(), 2u);
  // The block gets NIL, NIL and the button.
  EXPECT_TRUE(runs.args[0].isNil());
}

TEST_F(PushButton, ARealClickOnTheCaptionActivatesTheButton) {
  auto b = button();
  ASSERT_TRUE(b->TextArea());
  harness::click(*b, {40, 14});
  idle();
  EXPECT_EQ(runs.args.size(), 1u);
  EXPECT_TRUE(b->hasInputFocus());
  EXPECT_TRUE(b->HasDottedFrame());
}

TEST_F(PushButton, SwitchTogglesOnThePressEvenWhenReleasedOutside) {
  auto b = button();
  b->SwitchOff();
  EXPECT_EQ(b->SwitchMode(), 1);
  press(*b, at(10, 10), at(-5, 10));
  EXPECT_EQ(b->SwitchMode(), 2);
  EXPECT_TRUE(runs.args.empty());
  press(*b, at(10, 10), at(10, 10));
  EXPECT_EQ(b->SwitchMode(), 1);
  EXPECT_EQ(runs.args.size(), 1u);
}

TEST_F(PushButton, EnterActivatesAndOtherKeysGoToTheFormsBlock) {
  auto b = button();
  Calls keys;
  b->on.keyboard = keys.block();  // a form's keyboard block, taken over at the first key
  b->SetFocus();
  idle();
  harness::postKey(key::Enter);
  harness::postKey(key::Enter);
  idle();
  EXPECT_EQ(runs.args.size(), 2u);
  EXPECT_TRUE(keys.args.empty());
  // Space is no activation key of the class: it goes on like any other key.
  harness::postKey(' ');
  harness::postKey('x');
  idle();
  EXPECT_EQ(runs.args.size(), 2u);
  ASSERT_EQ(keys.args.size(), 2u);
  EXPECT_EQ(keys.args[0].numOr(0), ' ');
  EXPECT_TRUE(b->XKeyboard().isBlock());
  // The dialog's hotkey block consuming a key: neither Enter handling nor the form's block.
  b->InternalKeyboard(Value::block([](const Args&) { return Value(true); }));
  harness::postKey(key::Enter);
  harness::postKey('y');
  idle();
  EXPECT_EQ(runs.args.size(), 2u);
  EXPECT_EQ(keys.args.size(), 2u);
}

TEST_F(PushButton, AcceleratorAndActivationKeysOfTheDialog) {
  auto dlg = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{60, 60}, gui::Size{300, 200});
  dlg->create();
  auto save = std::make_shared<kvPushButton>(dlg->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{80, 24});
  save->setCaption("&Mentés");
  save->Activate(runs.block());
  save->SetActivateKey(key::F(5));  // queued: the parent is no accelerator before Create resolves it
  save->Create();
  auto other = std::make_shared<kvPushButton>(dlg->drawingArea(), nullptr, gui::Point{100, 10}, gui::Size{80, 24});
  other->setCaption("Más");
  other->Create();
  dlg->Show();
  harness::showAndActivate(*dlg);
  other->SetFocus();
  idle();
  harness::postKey(key::altChar('M'));
  idle();
  EXPECT_EQ(runs.args.size(), 1u);
  harness::postKey(key::F(5));
  idle();
  EXPECT_EQ(runs.args.size(), 2u);
  dlg->destroy();

  // Enter in another control of the dialog runs the default button.
  auto form2 = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{60, 60}, gui::Size{300, 200});
  form2->create();
  auto deflt = std::make_shared<kvPushButton>(form2->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{80, 24});
  deflt->setCaption("Rendben");
  deflt->SetDefault(true);
  deflt->Activate(runs.block());
  deflt->Create();
  auto list = std::make_shared<kvListBox>(form2->drawingArea(), nullptr, gui::Point{10, 60}, gui::Size{120, 100});
  list->AddItem(Value("egy"));
  list->create();
  form2->Show();
  harness::showAndActivate(*form2);
  idle();
  list->SetFocus();
  idle();
  harness::postKey(key::Enter);
  idle();
  EXPECT_EQ(runs.args.size(), 3u);
  form2->destroy();
}

TEST_F(PushButton, AnActivationWhileTheBlockRunsIsDropped) {
  auto b = std::make_shared<kvPushButton>(area(), nullptr, gui::Point{20, 40}, gui::Size{80, 28});
  int entered = 0;
  b->Activate(Value::block([&](const Args& a) {
    ++entered;
    // A nested event loop in the block dispatches a second activation of the button.
    gui::PostAppEvent(ev::Activate, {}, {}, a[2].object());
    gui::YIELDEVENTLOOP();
    return Value();
  }));
  b->Create();
  gui::PostAppEvent(ev::Activate, {}, {}, b);
  idle();
  EXPECT_EQ(entered, 1);
  EXPECT_FALSE(b->laktiv);
}

TEST_F(PushButton, AnErrorInTheActionDoesNotLeaveTheButtonDead) {
  auto b = std::make_shared<kvPushButton>(area(), nullptr, gui::Point{20, 40}, gui::Size{80, 28});
  int calls = 0;
  b->Activate(Value::block([&](const Args&) -> Value {
    if (++calls == 1) throw std::runtime_error("the action failed");
    return Value();
  }));
  b->Create();
  EXPECT_THROW(b->handleEvent(ev::Activate, {}, {}), std::runtime_error);
  EXPECT_FALSE(b->laktiv);
  b->handleEvent(ev::Activate, {}, {});
  EXPECT_EQ(calls, 2);
}

TEST_F(PushButton, ValidationHeldOffDuringAPressEndsOnEveryPath) {
  auto b = button();
  const std::vector<std::pair<const char*, std::function<void()>>> endings{
      {"release", [&] { gui::PostAppEvent(ev::LbUp, at(-5, 5), {}, b); }},
      {"focus lost", [&] { b->handleEvent(ev::KillInputFocus, {}, {}); }},
      {"hide", [&] { b->Hide(); }},
      {"disable", [&] { b->Disable(); }},
      {"destroy", [&] { b->Destroy(); }},
  };
  for (const auto& [name, end] : endings) {
    gui::PostAppEvent(ev::LbDown, at(10, 10), {}, b);
    idle();
    EXPECT_FALSE(form->SetValidation()) << name;
    end();
    idle();
    EXPECT_TRUE(form->SetValidation()) << name;
    b->Show();
    b->Enable();
  }
  // A form that had switched validation off keeps it off after the press.
  auto c = button();
  form->SetValidation(false);
  press(*c, at(10, 10), at(10, 10));
  EXPECT_FALSE(form->SetValidation());
  form->SetValidation(true);
}

TEST_F(PushButton, EnableAndDisableBeforeCreateTakeEffectAtCreate) {
  auto b = button({80, 28}, false);
  EXPECT_TRUE(b->Disable());
  b->Create();
  EXPECT_FALSE(b->isEnabled());
  // A disabled button never shows the dotted rectangle.
  b->PaintDottedFrame(true);
  EXPECT_FALSE(b->HasDottedFrame());
  b->Enable();
  b->PaintDottedFrame(true);
  EXPECT_TRUE(b->HasDottedFrame());
  b->PaintDottedFrame(false);
  EXPECT_FALSE(b->HasDottedFrame());
  b->Create();  // a second Create leaves it as it is
  EXPECT_TRUE(b->isEnabled());
}

TEST_F(PushButton, PictureLayoutFollowsHeightDefaultAndAskedSize) {
  const std::string pic = pictureFile(16, 16);
  struct Case {
    double h;
    bool autoSize;
    bool deflt;
    bool caption;
    gui::Size asked;
    gui::Size size;
    gui::Point pos;
  };
  const Case cases[] = {
      {28, true, false, false, {0, 0}, {19, 20}, {30, 4}},
      {28, false, false, true, {0, 0}, {19, 20}, {8, 4}},
      {40, true, false, true, {0, 0}, {31, 32}, {8, 4}},
      {40, false, false, true, {0, 0}, {19, 20}, {8, 10}},
      {28, true, true, true, {0, 0}, {19, 19}, {8, 5}},
      {28, true, false, false, {50, 50}, {50, 20}, {15, 4}},
      {28, true, false, true, {50, 50}, {19, 20}, {8, 4}},
  };
  for (const Case& c : cases) {
    auto b = std::make_shared<kvPushButton>(area(), nullptr, gui::Point{10, 10}, gui::Size{80, c.h});
    b->Bitmap(Value(pic));
    b->BitmapAutosize(c.autoSize);
    b->SetDefault(c.deflt);
    b->BitmapSize(Value::array({c.asked.w, c.asked.h}));
    if (c.caption) b->SetCaption("Kép");
    b->Create();
    EXPECT_EQ(b->aBmpSize.w, c.size.w) << c.h;
    EXPECT_EQ(b->aBmpSize.h, c.size.h) << c.h;
    EXPECT_EQ(b->aBmpPos.x, c.pos.x) << c.h;
    EXPECT_EQ(b->aBmpPos.y, c.pos.y) << c.h;
    ASSERT_TRUE(b->BitmapArea());
    EXPECT_EQ(b->BitmapArea()->currentSize().w, c.size.w);
    b->Destroy();
  }
}

TEST_F(PushButton, AreasComeAndGoWithPictureAndCaption) {
  const std::string pic = pictureFile(16, 16);
  auto b = button();
  ASSERT_TRUE(b->TextArea());
  EXPECT_EQ(b->TextArea()->options, 21);
  EXPECT_FALSE(b->BitmapArea());
  b->Bitmap(Value(pic));  // ignored once created
  EXPECT_FALSE(b->BitmapArea());
  b->SetBitmap(Value(pic), true);
  ASSERT_TRUE(b->BitmapArea());
  b->SetCaption("Két;sor");
  EXPECT_EQ(b->TextArea()->caption(), "&Két\nsor");
  // Setting an icon clears the bitmap and the other way round.
  b->SetIcon(Value(7));
  EXPECT_TRUE(b->GetBitmap().numOr(-1) == 0);
  b->SetBitmap(Value(pic));
  EXPECT_EQ(b->hIcon, 0);
  b->SetBitmap(Value(0));
  b->SetCaption("");
  b->Configure();
  EXPECT_FALSE(b->BitmapArea());
  EXPECT_FALSE(b->TextArea());
}

TEST_F(PushButton, CaptionBesideAPictureIsPlacedByItsLines) {
  const std::string pic = pictureFile(16, 16);
  auto one = std::make_shared<kvPushButton>(area(), nullptr, gui::Point{10, 10}, gui::Size{120, 28});
  one->Bitmap(Value(pic));
  one->SetCaption("Egy");
  one->Create();
  ASSERT_TRUE(one->TextArea());
  EXPECT_EQ(one->TextArea()->options, 5);
  EXPECT_EQ(one->TextArea()->currentPos().x, 8 + 19 + 6);
  auto two = std::make_shared<kvPushButton>(area(), nullptr, gui::Point{10, 50}, gui::Size{120, 40});
  two->Bitmap(Value(pic));
  two->SetCaption("Egy;kettő");
  two->Create();
  EXPECT_EQ(two->TextArea()->options, 16);
  EXPECT_GT(two->nFontHeight, 0);
}

TEST_F(PushButton, TheFramePaintsTheLookOfTheState) {
  auto b = button();
  auto shot = [&] { return b->widget()->grab().toImage(); };
  auto lightness = [](const QImage& img, int x, int y) { return img.pixelColor(x, img.height() - 1 - y).lightness(); };
  QImage raised = shot();
  // Raised: a dark line along the bottom (y = 1), a light one along the left (x = 0).
  EXPECT_LT(lightness(raised, 40, 1), lightness(raised, 0, 14));
  gui::PostAppEvent(ev::LbDown, at(10, 10), {}, b);
  idle();
  QImage pressed = shot();
  // Pressed: the dark edge runs all round.
  EXPECT_LT(lightness(pressed, 0, 14), lightness(raised, 0, 14));
  gui::PostAppEvent(ev::LbUp, at(10, 10), {}, b);
  idle();
  EXPECT_EQ(lightness(shot(), 0, 14), lightness(raised, 0, 14));
}

TEST_F(PushButton, FocusedButtonShowsTheDottedRectangleAndRaisedEdges) {
  auto b = button();
  b->SetFocus();
  idle();
  ASSERT_TRUE(b->hasInputFocus());
  const QImage img = b->widget()->grab().toImage();
  auto rgb = [&](int x, int y) { return img.pixelColor(x, img.height() - 1 - y).rgb(); };
  const auto dot = rgb(2, 4);
  const auto face = rgb(40, 0);  // row 0 is not drawn: the face
  EXPECT_NE(dot, face);
  // Dots every second pixel: bottom from x = 2, right at x = 76, top from x = 3, left at x = 2.
  for (auto [x, y] : {std::pair{2, 4}, {4, 4}, {74, 4}, {76, 4}, {76, 24}, {3, 25}, {75, 25}, {2, 24}})
    EXPECT_EQ(rgb(x, y), dot) << x << "," << y;
  for (auto [x, y] : {std::pair{3, 4}, {76, 5}, {4, 25}, {2, 25}})
    EXPECT_NE(rgb(x, y), dot) << x << "," << y;
  // Raised edges: dark at y = 1 and x = 79, shadow at y = 2, light at the top and the left.
  const QColor dark = img.pixelColor(40, img.height() - 2);
  const QColor shadow = img.pixelColor(40, img.height() - 3);
  const QColor light = img.pixelColor(40, img.height() - 28);
  EXPECT_LT(dark.lightness(), shadow.lightness());
  EXPECT_LT(shadow.lightness(), light.lightness());
  EXPECT_EQ(img.pixelColor(79, img.height() - 1 - 14).rgb(), dark.rgb());
  b->handleEvent(ev::KillInputFocus, {}, {});
  EXPECT_FALSE(b->HasDottedFrame());
}

// An entry field as far as its select button sees it: the select-mode flag.
class SelectField : public platform::Object {
  PLATFORM_CLASS();

 public:
  bool lSelectMode = false;
};
const platform::ClassInfo& SelectField::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestSelectField")
          .member("lSelectMode", platform::MessageFn([](platform::Object& o, const Args& a) {
                    auto& f = dynamic_cast<SelectField&>(o);
                    const bool before = f.lSelectMode;
                    if (a[0].isLogical()) f.lSelectMode = a[0].logical();
                    return Value(before);
                  }))
          .done();
  return info;
}

TEST_F(PushButton, TheSelectButtonOfAnEntryFieldKeepsTheFieldInSelectMode) {
  auto field = std::make_shared<SelectField>();
  auto b = button({24, 24}, false);
  b->ConnectParent(Value(field));
  bool modeWhileRunning = false;
  b->Activate(Value::block([&](const Args&) {
    modeWhileRunning = field->lSelectMode;
    return Value();
  }));
  b->Create();
  idle();
  gui::PostAppEvent(ev::LbDown, at(5, 5), {}, b);
  idle();
  EXPECT_TRUE(field->lSelectMode);
  EXPECT_FALSE(b->hasInputFocus());
  gui::PostAppEvent(ev::LbUp, at(5, 5), {}, b);
  idle();
  EXPECT_TRUE(modeWhileRunning);
  EXPECT_FALSE(field->lSelectMode);
  // Released outside: select mode ends with the release.
  gui::PostAppEvent(ev::LbDown, at(5, 5), {}, b);
  gui::PostAppEvent(ev::LbUp, at(50, 5), {}, b);
  idle();
  EXPECT_FALSE(field->lSelectMode);
}

}  // namespace
