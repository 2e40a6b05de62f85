// The control foundations: the parent and resize mixin, the static, tooltip text, control
// groups, the base dialog, the client area and the dialog's control registration, hotkeys,
// change state and focus helpers. Headless through the GUI harness.

#include <gtest/gtest.h>

#include "classlib/appsvc/settings.h"
#include "classlib/controls/kvbasedialog.h"
#include "classlib/controls/kvcontainer.h"
#include "classlib/controls/kvparent.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvclientarea.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/statics/kvtooltip.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/gui/presparam.h"
#include "fake_controls.h"
#include "platform/gui/gui_fixture.h"

using namespace vexa2;
using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = gui::ev;

namespace {

// Shared helpers for the tests below. Labels made without a position share one spot and size, so a
// test that measures places passes its own.
class Controls : public Gui {
 protected:
  // The dialog is created but not shown: it has its drawing area, while the client area comes only
  // with Show.
  std::shared_ptr<kvDialog> dialog(gui::Size size = {400, 300}) {
    auto d = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{100, 100}, size);
    d->create();
    return d;
  }
  // T needs kvStatic's constructor arguments of parent, owner, position and size. The control
  // comes back already created, so whatever its creation triggers, such as joining a group or
  // registering with the dialog, has happened by then.
  template <class T = kvStatic>
  std::shared_ptr<T> label(gui::WindowPtr parent, gui::Point pos = {10, 10}, gui::Size size = {60, 20}) {
    auto s = std::make_shared<T>(parent, nullptr, pos, size);
    s->create();
    return s;
  }
};

// Builds a mouse position as the event handlers take it: an array of two numbers, x first.
Value pt(double x, double y) { return Value::array({x, y}); }
}  // namespace

// ---- kvParent ----

TEST_F(Controls, ParentIsResolvedPastInternalWindowsByOneStep) {
  auto d = dialog();
  EXPECT_EQ(label(d->drawingArea())->GetParent(), d);  // drawing area -> dialog
  d->Show();                                            // makes the client area
  auto client = d->ClientArea();
  ASSERT_TRUE(client && client->isDerivedFrom("kvClientArea"));
  EXPECT_EQ(label(client)->GetParent(), d);  // client area -> dialog

  auto page = label<testctl::TabPage>(client, {0, 0}, {200, 150});
  // The page is an ordinary parent and the area inside it an internal window. A label in the area
  // therefore resolves to the page and stops there; the search does not go on to the client area
  // or the dialog.
  auto tabArea = label<testctl::TabDrawArea>(page, {0, 0}, {200, 150});
  EXPECT_EQ(tabArea->GetParent(), page);
  EXPECT_EQ(label(tabArea)->GetParent(), page);  // tab drawing area -> its tab page

  auto plain = label(page);  // no internal window: stays as passed
  EXPECT_EQ(plain->GetParent(), page);
  // Owner resolved like the parent; Destroy forgets both.
  auto owned = std::make_shared<kvStatic>(d->drawingArea(), d->drawingArea(), gui::Point{}, gui::Size{10, 10});
  owned->create();
  EXPECT_EQ(owned->GetOwner(), d);
  owned->destroy();
  EXPECT_EQ(owned->GetParent(), nullptr);
  EXPECT_EQ(owned->GetOwner(), nullptr);
}

TEST_F(Controls, ResizePositionAndProperties) {
  kvStatic s;
  EXPECT_EQ(s.SetResizePos(), 1);
  struct Case {
    Value code;
    double after;
  } cases[] = {{0, 1}, {5, 1}, {"2", 1}, {Value(), 1}, {4, 4}, {2.5, 2.5}, {3, 3}};
  // All cases run on one control, so their order matters. 0, 5, the text "2" and nil are tried
  // while the code is still the initial 1 and leave it at 1; then 4, 2.5 and 3 are stored as
  // given. The 3 that ends the table is what the send below gets back.
  for (const auto& c : cases) {
    s.SetResizePos(c.code);
    EXPECT_EQ(s.SetResizePos(), c.after) << c.code.type();
  }
  EXPECT_EQ(s.send("SetResizePos", {1}).num(), 3);  // the code before, by name too
  EXPECT_EQ(s.send("OrgDistance").items().size(), 4u);
  EXPECT_EQ(s.send("OrgDistance", {Value::array({1, 2, 3, 4})}).items()[0].num(), 0);  // before
  EXPECT_EQ(s.send("OrgDistance", {"x"}).items()[3].num(), 4);  // ignored; before
  // The answer is the state before the call. The number 1 is not taken as true: the second call
  // still answers false, and only the third shows the switch on.
  EXPECT_FALSE(s.EnableResize(1));
  EXPECT_FALSE(s.EnableResize(true));
  EXPECT_TRUE(s.EnableResize());
}

TEST_F(Controls, ControlsFollowTheDialogSize) {
  auto d = dialog({400, 300});
  auto area = d->drawingArea();
  // Anchor codes and stretching, each control at {10, 20} sized {50, 20}.
  auto code1 = label(area, {10, 20}, {50, 20});
  auto code2 = label(area, {10, 20}, {50, 20});
  auto code3 = label(area, {10, 20}, {50, 20});
  auto code4 = label(area, {10, 20}, {50, 20});
  auto frac = label(area, {10, 20}, {50, 20});
  auto stretched = label(area, {10, 20}, {50, 20});
  code2->SetResizePos(2);
  code3->SetResizePos(3);
  code4->SetResizePos(4);
  frac->SetResizePos(2.5);
  stretched->SetResizePos(4);
  stretched->EnableResize(true);
  d->Show();  // records the distances against the outer size
  const gui::Size outer = d->currentSize();
  // The first distance is the left one, 10. The third is what remains to the right of the control,
  // whose right edge is at 10 + 50 = 60; an outer width of 400 would give 340.
  const std::array<double, 4> dist = code1->OrgDistance();
  EXPECT_EQ(dist[0], 10);
  EXPECT_EQ(dist[2], outer.w - 60);

  d->setSize({outer.w + 100, outer.h + 50});
  // Called by hand because child resizing is off unless EnableChildResize turned it on. With the
  // dialog 100 wider and 50 higher, code 2 shifts x by 100, code 3 shifts y by 50 and code 4 does
  // both.
  d->ResizeChilds();
  EXPECT_EQ(code1->currentPos(), (gui::Point{10, 20}));
  EXPECT_EQ(code2->currentPos(), (gui::Point{110, 20}));
  EXPECT_EQ(code3->currentPos(), (gui::Point{10, 70}));
  EXPECT_EQ(code4->currentPos(), (gui::Point{110, 70}));
  EXPECT_EQ(frac->currentPos(), (gui::Point{10, 20}));  // matches no code: stays
  // Stretching overrides the anchor: this control has code 4 too, yet it stays in place and takes
  // the growth in its size, 50 + 100 = 150 by 20 + 50 = 70.
  EXPECT_EQ(stretched->currentPos(), (gui::Point{10, 20}));
  EXPECT_EQ(stretched->currentSize(), (gui::Size{150, 70}));

  // Before any distances were taken a stretched control takes the parent's whole size.
  auto fresh = label(d->ClientArea(), {5, 5}, {10, 10});
  fresh->EnableResize(true);
  fresh->kvDoResize();
  // The label was given the client area, but its resolved parent is the dialog, so the size taken
  // is the dialog's outer one.
  EXPECT_EQ(fresh->currentSize(), d->currentSize());
}

TEST_F(Controls, ChildResizingDialogMovesItsControlsOnResize) {
  // Built without the dialog() helper, which would create it at once: child resizing can only be
  // switched before create, and afterwards the call just reports the state.
  auto d = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{100, 100}, gui::Size{400, 300});
  EXPECT_FALSE(d->EnableChildResize(true));
  EXPECT_FALSE(d->EnableAutoScroll());  // switched off with it
  d->create();
  EXPECT_TRUE(d->EnableChildResize(false));  // created: kept
  auto right = label(d->drawingArea(), {300, 10}, {50, 20});
  right->SetResizePos(2);
  d->Show();
  EXPECT_EQ(d->ClientArea()->currentSize(), d->drawingArea()->currentSize());  // no scrolling: exactly its size
  gui::harness::runUntilIdle();
  // Only the width grows, by 40. Code 2 keeps the distance to the right edge, so x goes from 300
  // to 340 and y stays 10. Nothing calls ResizeChilds here; the idle run lets the dialog react to
  // its new size.
  d->setSize({d->currentSize().w + 40, d->currentSize().h});
  gui::harness::runUntilIdle();
  EXPECT_EQ(right->currentPos(), (gui::Point{340, 10}));
}

// ---- kvStatic, kvArea ----

TEST_F(Controls, StaticFontCompletion) {
  const std::string nat = nationalDefaultFont();
  auto fontOf = [](const Value& pp) { return gui::findPresParam(pp, gui::pp::Font).textOr(); };
  EXPECT_EQ(fontOf(kvStatic().presParam()), nat);

  // A presentation parameter is a pair of number and value, and 15 is the number fontOf finds the
  // font under. The font is replaced inside its pair, so the array keeps its single entry.
  Value designer = Value::array({Value::array({15, "8.Arial"})});
  kvStatic a({}, {}, {}, {}, designer);
  EXPECT_EQ(designer.items()[0].items()[1].text(), nat);  // the caller's array, in place
  EXPECT_EQ(designer.items().size(), 1u);

  Value bold = Value::array({Value::array({15, "8.Arial Bold"})});
  kvStatic b({}, {}, {}, {}, bold);
  EXPECT_EQ(fontOf(bold), nat);  // begins with "8.Arial"

  Value ten = Value::array({Value::array({15, "10.Arial"})});
  kvStatic c({}, {}, {}, {}, ten);
  EXPECT_EQ(fontOf(ten), "10.Arial");

  // Without a font pair there is nothing to replace, so one with the default font is appended
  // after the colour.
  Value colours = Value::array({Value::array({4, 5})});
  kvStatic e({}, {}, {}, {}, colours);
  ASSERT_EQ(colours.items().size(), 2u);
  EXPECT_EQ(colours.items()[1].items()[1].text(), nat);

  Value two = Value::array({Value::array({15, "9.Courier"}), Value::array({15, "8.Arial"})});
  kvStatic f({}, {}, {}, {}, two);
  EXPECT_EQ(two.items()[1].items()[1].text(), "8.Arial");  // only the first is examined
}

TEST_F(Controls, StaticCreateHideAndShortcutSwitch) {
  auto d = dialog();
  auto area = d->drawingArea();
  struct Case {
    int type;
    double height, created;
  } lines[] = {{17, 4, 2}, {16, 4, 2}, {17, 3, 3}, {1, 4, 4}};
  // The height is changed by create, so type and size must be set before it. Types 16 and 17 go
  // from height 4 to 2, a height of 3 is kept, and so is type 1's height of 4.
  for (const auto& c : lines) {
    auto s = std::make_shared<kvStatic>(area, nullptr, gui::Point{0, 0}, gui::Size{300, c.height});
    s->type = c.type;
    s->create();
    EXPECT_EQ(s->currentSize().h, c.created) << c.type;
    s->create();  // once only
    EXPECT_EQ(s->Status(), 1);
  }
  kvStatic never;
  never.destroy();  // before Create: nothing
  EXPECT_EQ(never.Status(), 0);

  auto s = label(area);
  // IsHidden reports the mark and not what is on the screen: Hide(true) makes the control
  // invisible without setting the mark, plain Hide sets it and Show clears it.
  s->Hide(true);
  EXPECT_FALSE(s->IsHidden());
  EXPECT_FALSE(s->isVisible());
  s->send("hide");  // the name matches the program's Hide
  EXPECT_TRUE(s->IsHidden());
  s->Show();
  EXPECT_FALSE(s->IsHidden());
  EXPECT_TRUE(s->isVisible());

  // The control takes the global switch when it is constructed. The old setting is put back right
  // after that, so later tests see it unchanged while this control keeps false.
  const bool saved = SETAUTOACCELERATOR(false);
  kvStatic off;
  SETAUTOACCELERATOR(saved);
  // As with EnableResize, the answer is the state before the call and the number 1 does not count
  // as true.
  EXPECT_FALSE(off.AutoAccelerator(1));
  EXPECT_FALSE(off.AutoAccelerator(true));
  EXPECT_TRUE(off.AutoAccelerator());
}

TEST_F(Controls, StaticJoinsItsGroupBox) {
  auto d = dialog();
  auto group = label<testctl::Group>(d->drawingArea(), {10, 10}, {200, 100});
  // Making the label with the group as its parent is enough; nothing adds it by hand, and the
  // group holds the very same object.
  auto member = label(group);
  ASSERT_EQ(group->items.size(), 1u);
  EXPECT_EQ(group->items[0], member);
  label(d->drawingArea());  // not in a group: nothing joined
  EXPECT_EQ(group->items.size(), 1u);
}

TEST_F(Controls, RightClickGoesToTheDialogArea) {
  auto d = dialog();
  d->Show();
  auto s = label(d->ClientArea(), {100, 40});
  Value pos = pt(5, 3);
  // The click is posted and not handled at once, so the test reads it from the queue. Its place is
  // moved from the label into the client area: {5, 3} in a label at {100, 40} becomes {105, 43}.
  s->RbDown(pos);
  auto events = gui::pendingEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, ev::RbDown);
  EXPECT_EQ(events[0].target, ObjectPtr(d->ClientArea()));
  EXPECT_EQ(events[0].mp1.items()[0].num(), 105);
  EXPECT_EQ(events[0].mp1.items()[1].num(), 43);
  EXPECT_EQ(pos.items()[0].num(), 105);  // the caller's array itself
  // Empties the queue; otherwise this event would still be pending when the tab page case expects
  // none.
  gui::REMOVEEVENT({});

  auto page = label<testctl::TabPage>(d->ClientArea(), {0, 0}, {200, 150});
  label(page)->RbDown(pt(1, 1));
  EXPECT_TRUE(gui::pendingEvents().empty());  // nothing on a tab page
}

TEST_F(Controls, AreaIsPassedOverByRegistration) {
  auto d = dialog();
  auto area = label<kvArea>(d->drawingArea());
  auto text = label(d->drawingArea(), {10, 40});
  EXPECT_TRUE(area->isDerivedFrom("kvStatic"));
  // Even an explicit registration leaves a kvArea out of the dialog's controls, although it
  // derives from kvStatic. The plain label is listed without any call here.
  d->RegisterControl(area);
  EXPECT_TRUE(d->GetAllControls() == std::vector<ObjectPtr>{text});
}

// ---- kvTooltip ----

TEST_F(Controls, TooltipText) {
  struct Tip : kvTooltip {};
  Tip t;
  t.Init();
  EXPECT_EQ(t.Tooltip(), "");
  t.Init(5);
  EXPECT_EQ(t.Tooltip(), "");
  t.Init("Mentés és kilépés");
  EXPECT_EQ(t.Tooltip(), "Mentés és kilépés");
  t.Init("a");
  // Create without a text keeps the one given to Init; with a text it replaces it.
  t.Create();
  EXPECT_EQ(t.Tooltip(), "a");
  t.Create("b");
  EXPECT_EQ(t.Tooltip(), "b");
  // Tooltip answers the text before the call. A number changes nothing, while an empty text is a
  // real value and clears the tooltip, which shows only at the next call.
  EXPECT_EQ(t.Tooltip(5), "b");
  EXPECT_EQ(t.Tooltip(""), "b");
  EXPECT_EQ(t.Tooltip(), "");
}

// ---- kvContainer ----

TEST_F(Controls, ControlGroups) {
  auto d = dialog();
  auto a = label(d->drawingArea()), b = label(d->drawingArea()), c = label(d->drawingArea());
  kvContainer k;
  k.Init();
  // A group's number must be numeric: the text "1" is refused, and asking for it gives an empty
  // array, not nil.
  EXPECT_FALSE(k.AddCtrlGroup("1", Value(a)));
  EXPECT_TRUE(k.GetCtrlGroup("1").items().empty());

  // The group keeps this array itself and no copy, so adding the single control c later lengthens
  // the caller's array from 2 to 3. Passing another array swaps the group over to that one.
  Value first = Value::array({Value(a), Value(b)});
  EXPECT_TRUE(k.AddCtrlGroup(1, first));
  EXPECT_TRUE(k.AddCtrlGroup(1, Value(c)));  // appended to the caller's own array
  EXPECT_EQ(first.items().size(), 3u);
  EXPECT_EQ(k.GetCtrlGroup(1).arrayPtr(), first.arrayPtr());
  EXPECT_TRUE(k.AddCtrlGroup(1, Value::array({Value(c)})));  // an array replaces the members
  EXPECT_EQ(k.GetCtrlGroup(1).items().size(), 1u);
  EXPECT_TRUE(k.AddCtrlGroup(2, Value(a)));
  EXPECT_TRUE(k.AddCtrlGroup(2, Value(a)));  // twice is twice
  EXPECT_EQ(k.GetCtrlGroup(2).items().size(), 2u);

  EXPECT_TRUE(k.SendCtrlGroup(1, "hide"));  // any case reaches Hide
  EXPECT_TRUE(c->IsHidden());
  // The answer tells whether the message reached a member. An unknown group, an empty or nil name
  // and a method the member lacks all give false.
  EXPECT_FALSE(k.SendCtrlGroup(7, "Hide"));
  EXPECT_FALSE(k.SendCtrlGroup(1, ""));
  EXPECT_FALSE(k.SendCtrlGroup(1, Value()));
  EXPECT_FALSE(k.SendCtrlGroup(1, "NoSuchMethod"));

  // Dead members are passed over; a live one still gets the message.
  k.AddCtrlGroup(3, Value::array({Value(b), Value(std::make_shared<kvStatic>()), Value(5)}));
  // Group 3 now holds a destroyed control, one that was never created and a number, so no member
  // can take the message and the answer is false.
  b->destroy();
  EXPECT_FALSE(k.SendCtrlGroup(3, "Show"));
  // The live control joins the three dead entries. It is hidden first so that Show has a mark to
  // clear, which proves that it was reached.
  k.AddCtrlGroup(3, Value(a));
  a->Hide();
  EXPECT_TRUE(k.SendCtrlGroup(3, "Show"));
  EXPECT_FALSE(a->IsHidden());

  // A copy of the groups is independent; deleting shifts the later groups up.
  Value copy = k.GetContainer();
  copy.items().clear();
  EXPECT_EQ(k.GetContainer().items().size(), 3u);
  // The copy goes down to the member arrays. Each entry is a pair of group number and members, so
  // items()[1] here is the members of group 1.
  EXPECT_NE(k.GetContainer().items()[0].items()[1].arrayPtr(), k.GetCtrlGroup(1).arrayPtr());
  EXPECT_TRUE(k.DelCtrlGroup(1));
  EXPECT_FALSE(k.DelCtrlGroup(1));
  EXPECT_EQ(k.GetContainer().items()[0].items()[0].num(), 2);
  // The dead entries were passed over but not removed: three of them and the live control make 4.
  EXPECT_EQ(k.GetCtrlGroup(3).items().size(), 4u);

  kvContainer other;
  other.Init();
  other.SetContainer(k.GetContainer());
  EXPECT_EQ(other.GetCtrlGroup(2).items()[0].object(), ObjectPtr(a));
  k.Destroy();
}

// ---- kvBaseDialog ----

TEST_F(Controls, BaseDialogMeasures) {
  auto d = std::make_shared<kvBaseDialog>(gui::AppDesktop(), nullptr, gui::Point{50, 60}, gui::Size{300, 200});
  EXPECT_TRUE(d->OriginalWinSize().isNil());
  d->create();
  EXPECT_EQ(d->OriginalWinPos().items()[0].num(), 50);
  EXPECT_EQ(d->OriginalWinSize().items()[1].num(), 200);
  EXPECT_TRUE(d->OriginalDrawSize().isArray());
  Value given = Value::array({640, 480});
  // Unlike OrgDistance, this answers the new value already in the call that sets it. The answer is
  // a copy, so writing 1 into it leaves the stored 640, as the next call shows.
  Value got = d->OriginalWinSize(given);
  EXPECT_EQ(got.items()[0].num(), 640);
  EXPECT_NE(got.arrayPtr(), given.arrayPtr());
  got.items()[0] = 1;
  EXPECT_EQ(d->OriginalWinSize(12).items()[0].num(), 640);  // ignored, a copy back

  // A dialog placed in another one's drawing area resolves its parent in the same way as a control
  // does.
  auto inner = std::make_shared<kvBaseDialog>(d->drawingArea(), nullptr, gui::Point{5, 5}, gui::Size{100, 80});
  inner->create();
  EXPECT_EQ(inner->GetParent(), d);
}

// ---- kvClientArea ----

TEST_F(Controls, ClientAreaFocusesItsDialogAndMovesIt) {
  auto d = dialog();
  kvClientArea early(d->drawingArea(), nullptr, {0, 0}, {10, 10});
  int clicks = 0;
  early.on.lbClick = [&](const Args&) { return Value(++clicks); };
  early.handleEvent(ev::LbClick, pt(1, 1), {});  // before Create: dropped
  EXPECT_EQ(clicks, 0);

  d->Show();
  auto client = std::dynamic_pointer_cast<kvClientArea>(d->ClientArea());
  ASSERT_TRUE(client);
  client->on.lbClick = [&](const Args&) { return Value(++clicks); };
  client->handleEvent(ev::LbClick, pt(1, 1), {});
  EXPECT_EQ(clicks, 1);
  // Either is accepted: the dialog has the input focus itself, or it has noted itself as the last
  // focused control.
  EXPECT_TRUE(d->hasInputFocus() || d->GetLastFocusCtrl() == d);

  d->setPos({200, 100});
  auto frame = std::make_shared<gui::VygStatic>(gui::AppDesktop(), nullptr, gui::Point{200, 100}, gui::Size{50, 50});
  frame->create();
  client->oMoveFrame = frame;
  // The move starts from this point. The pointer going from {10, 10} to {30, 5} is a shift of 20
  // and -5, which takes the frame from {200, 100} to {220, 95}.
  client->aMPos = pt(10, 10);
  client->lMove = true;
  client->handleEvent(ev::Motion, pt(30, 5), {});
  EXPECT_EQ(frame->currentPos(), (gui::Point{220, 95}));
  // During the move only the frame follows the pointer. Releasing the button puts the dialog at
  // the frame's place, ends the move mode and takes the frame out of its created state.
  client->handleEvent(ev::LbUp, pt(30, 5), {});
  EXPECT_EQ(d->currentPos(), (gui::Point{220, 95}));
  EXPECT_FALSE(client->lMove);
  EXPECT_EQ(frame->Status(), 2);
  client->handleEvent(ev::Motion, pt(50, 50), {});  // no move mode: nothing moves
  EXPECT_EQ(d->currentPos(), (gui::Point{220, 95}));
}
