/*
 * Shows a modal dialog with two list boxes, lets the user move items between them and reports
 * whether the choice was confirmed. The base class makes the controls and their places; the
 * derived class fills the lists in its constructor and ties the buttons to its methods in
 * create(). While the dialog runs the list boxes hold the working state, and Save() carries it
 * back to aLeft and aRight before ending the dialog with 1; Cancel ends it with 0. KVPICKLIST()
 * runs the sequence from construction to ShowModal() and turns the ending value into a logical.
 */
#include "classlib/select/picklist.h"

#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/dialog/layoutcontrols.h"
#include "classlib/select/formparts.h"
#include "classlib/select/reentry.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;

namespace {

constexpr long kPaleGrey = 15;
constexpr long kDialogBg = -34;
constexpr int kOkBitmap = 2033, kCancelBitmap = 2035, kUpBitmap = 2066, kDownBitmap = 2067;
// Rows of the message table, read through firstText() for the tooltips of the four move buttons;
// the numbers in the line above go to Bitmap() instead.
constexpr int kItemUp = 32, kItemDown = 33, kItemLeft = 34, kItemRight = 35;

std::shared_ptr<kvStatic> heading(gui::Point pos) {
  auto t = std::make_shared<kvStatic>(nullptr, nullptr, pos, gui::Size{212, 20});
  t->setCaption("Text");
  t->clipSiblings = true;
  t->options = 4;
  return t;
}

std::shared_ptr<kvListBox> list(gui::Point pos) {
  auto l = std::make_shared<kvListBox>(nullptr, nullptr, pos, gui::Size{216, 216});
  l->clipSiblings = true;
  l->markMode = 3;
  return l;
}

// The first text of a message row that holds a list of texts.
std::string firstText(int row) {
  const Value cell = GETSYSMSG(row);
  if (cell.isArray() && !cell.items().empty()) return cell.items()[0].textOr();
  return cell.textOr();
}

// Items given as {text, data} pairs (decided by the first element), else plain values.
bool pairsIn(const Value& items) {
  return items.isArray() && !items.items().empty() && items.items().front().isArray();
}

// Works from the control's present place and size, so successive calls add up. Resize() depends on
// this: it knows only the difference between two dialog sizes.
void shift(gui::Window& w, double dx, double dy, double dw, double dh) {
  const gui::Point p = w.currentPos();
  const gui::Size s = w.currentSize();
  w.setPosAndSize({p.x + dx, p.y + dy}, {s.w + dw, s.h + dh});
}

}  // namespace

// ------------------------------------------------------------------ layout

_dlgPickList::_dlgPickList(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                           std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{573, 542}),
               size.value_or(gui::Size{536, 337}), selectform::withLook(std::move(presParam), kDialogBg), visible.value_or(false)) {
  // The controls are only constructed here, without a parent; create() puts them on the drawing
  // area. The places fit the default size of 536 x 337: the lists cover x 12 to 228 and 300 to
  // 516, and the gap of 72 between them takes the << and >> buttons. Resize() assumes this
  // arrangement.
  taskList = true;
  setTitle("Neues Formular");
  txtLeft = heading({12, 276});
  lbLeft = list({12, 56});
  txtRight = heading({300, 276});
  lbRight = list({300, 56});
  pbOkay = selectform::button({52, 16}, {128, 24}, "&Okay");
  pbCancel = selectform::button({344, 16}, {128, 24}, "Cancel");
  pbRight = selectform::button({248, 172}, {36, 24}, ">>");
  pbLeft = selectform::button({248, 128}, {36, 24}, "<<");
  pbUp = selectform::button({272, 240}, {24, 24}, "Up");
  pbDown = selectform::button({272, 64}, {24, 24}, "Dn");
}

gui::Window& _dlgPickList::create() {
  // Status 1 means the window exists already, so a second call builds no second set of controls.
  if (Status() == 1) return *this;
  kvDialog::create();
  // When the base class could not create the window there is no drawing area to fill, and the
  // object is returned without its controls; a caller can tell by Status().
  if (Status() != 1) return *this;
  if (auto area = drawingArea()) area->setColorBG(kPaleGrey);
  createOnDrawingArea(*this, {txtLeft, lbLeft, txtRight, lbRight, pbOkay, pbCancel, pbRight, pbLeft, pbUp, pbDown});
  return *this;
}

// ------------------------------------------------------------------ logic

dlgPickList::dlgPickList(const std::string& title, Value left, Value right, const std::string& leftHeading,
                         const std::string& rightHeading, bool canResize)
    : _dlgPickList(), aLeft(std::move(left)), aRight(std::move(right)), lCanResize(canResize) {
  setTitle(title);
  txtLeft->setCaption(leftHeading);
  txtRight->setCaption(rightHeading);
  // An empty array is not passed to AddItem(). The lists receive the items here, before the window
  // exists, and from then on the arrays are not read again until Save() looks at their form.
  if (!aLeft.items().empty()) lbLeft->AddItem(aLeft);
  if (!aRight.items().empty()) lbRight->AddItem(aRight);
  lbLeft->tabStop = true;
  lbRight->tabStop = true;
  pbOkay->Bitmap(Value(kOkBitmap));
  pbOkay->setCaption(firstText(msg::MbOk));
  pbCancel->Bitmap(Value(kCancelBitmap));
  pbCancel->setCaption(firstText(msg::MbCancel));
  struct Mover {
    std::shared_ptr<kvPushButton> button;
    int tip;
  };
  // The four move buttons are set up alike: out of the tab order, without an automatic
  // accelerator, and with a tooltip from the message row in tip.
  for (const auto& [b, tip] : {Mover{pbRight, kItemRight}, Mover{pbLeft, kItemLeft}, Mover{pbUp, kItemUp},
                               Mover{pbDown, kItemDown}}) {
    b->tabStop = false;
    b->AutoAccelerator(Value(false));
    b->Tooltip(Value(firstText(tip)));
  }
  pbUp->setCaption("");
  pbUp->Bitmap(Value(kUpBitmap));
  pbDown->setCaption("");
  pbDown->Bitmap(Value(kDownBitmap));
}

gui::Window& dlgPickList::create() {
  if (Status() == 1) return *this;
  // The blocks hold the dialog weakly, because the dialog owns the buttons that own the blocks; a
  // strong pointer would form a cycle and the dialog would never be freed. The object must
  // therefore belong to a shared_ptr, as with make_shared: otherwise weak_from_this() is empty and
  // the buttons do nothing.
  std::weak_ptr<gui::Window> weak = weak_from_this();
  auto action = [weak](std::function<void(dlgPickList&)> f) {
    return Value::block([weak, f](const Args&) {
      // The lock also keeps the dialog alive while f runs. Once the dialog is gone, a late event
      // does nothing.
      if (auto d = std::dynamic_pointer_cast<dlgPickList>(weak.lock())) f(*d);
      return Value();
    });
  };
  pbOkay->Activate(action([](dlgPickList& d) { d.Save(); }));
  pbCancel->Activate(action([](dlgPickList& d) { d.EndDialog(Value(0)); }));
  pbRight->Activate(action([](dlgPickList& d) { d.Right(); }));
  pbLeft->Activate(action([](dlgPickList& d) { d.Left(); }));
  pbUp->Activate(action([](dlgPickList& d) { d.Up(); }));
  pbDown->Activate(action([](dlgPickList& d) { d.Down(); }));
  on.resize = Value::block([weak](const Args& a) {
    auto d = std::dynamic_pointer_cast<dlgPickList>(weak.lock());
    // Turns a {width, height} array into a Size; anything else, or an array shorter than two,
    // counts as 0 x 0.
    auto size = [](const Value& v) {
      return v.isArray() && v.items().size() >= 2 ? gui::Size{v.items()[0].numOr(0), v.items()[1].numOr(0)} : gui::Size{};
    };
    if (d) d->Resize(size(a[0]), size(a[1]));
    return Value();
  });
  // Has to come before the base create(), which makes the window with the border set by then.
  if (lCanResize) border = 2;
  _dlgPickList::create();
  return *this;
}

// Shared by Right() and Left(). Positions count from 1, and the code relies on GetSelected()
// giving them in ascending order.
void dlgPickList::move(kvListBox& from, kvListBox& to) {
  const std::vector<int> marked = from.GetSelected();
  if (marked.empty()) return;
  // Fetched before the deletions, since the items can no longer be read from the list afterwards.
  const Value moving = from.GetSelectedEx();
  // Deletes from the highest position down, so that the positions still to come stay valid. With 2
  // and 4 marked, deleting 2 first would turn item 4 into item 3, and the wrong one would go next.
  for (auto it = marked.rbegin(); it != marked.rend(); ++it) from.DelItem(Value(*it));
  const std::vector<int> target = to.GetSelected();
  if (!target.empty()) {
    // As one block, in their order, ahead of the first marked item of the other list.
    for (auto it = moving.items().rbegin(); it != moving.items().rend(); ++it) to.InsItem(Value(target.front()), *it);
  } else {
    // AddItem() takes a list of items, so a single item is wrapped in an array; without that, a
    // {text, data} pair would itself be taken for the list.
    for (const auto& item : moving.items()) to.AddItem(Value::array({item}));
  }
}

dlgPickList& dlgPickList::Right() {
  move(*lbLeft, *lbRight);
  return *this;
}

dlgPickList& dlgPickList::Left() {
  move(*lbRight, *lbLeft);
  return *this;
}

// Moves only the first marked item of the right list by one place; nothing happens without a mark
// or when that item is already at the top. With a, b, c and c marked, p is 3: c is deleted and
// inserted at 2, which gives a, c, b.
dlgPickList& dlgPickList::Up() {
  const std::vector<int> marked = lbRight->GetSelected();
  if (marked.empty() || marked.front() == 1) return *this;
  const int p = marked.front();
  const Value item = lbRight->GetAllData().items()[std::size_t(p - 1)];
  // All marks are cleared first, so that only the moved item is marked afterwards and a repeated
  // click carries on with the same item.
  for (int m : marked) lbRight->SelectItem(Value(m), Value(false));
  lbRight->DelItem(Value(p));
  lbRight->InsItem(Value(p - 1), item);
  lbRight->SelectItem(Value(p - 1));
  return *this;
}

dlgPickList& dlgPickList::Down() {
  const std::vector<int> marked = lbRight->GetSelected();
  // Counted before the deletion, and the test against p + 1 below depends on that.
  const int n = lbRight->numItems();
  if (marked.empty() || marked.front() == n) return *this;
  const int p = marked.front();
  const Value item = lbRight->GetAllData().items()[std::size_t(p - 1)];
  for (int m : marked) lbRight->SelectItem(Value(m), Value(false));
  lbRight->DelItem(Value(p));
  // One item fewer is in the list now. With n = 4 and p = 2, three remain and the item goes in at
  // 3; with p = 3 its new place 4 lies behind the remaining three, so it is appended.
  if (p + 1 < n) lbRight->InsItem(Value(p + 1), item);
  else lbRight->AddItem(Value::array({item}));
  lbRight->SelectItem(Value(p + 1));
  return *this;
}

dlgPickList& dlgPickList::Save() {
  const Value left = lbLeft->GetAllData(), right = lbRight->GetAllData();
  // The form of the items comes from the left array or, when that is empty, from the right one.
  // pairsIn() answers false for an empty array, so emptiness has to be tested here first. Neither
  // array has been changed yet at this point, so they still show the form the caller used.
  const bool pairs = !aLeft.items().empty()    ? pairsIn(aLeft)
                     : !aRight.items().empty() ? pairsIn(aRight)
                                               : true;
  if (pairs) {
    aLeft = left;
    aRight = right;
  } else {
    // The caller's own arrays, in place, with the texts.
    auto fill = [](Value& target, const Value& from) {
      target.items().clear();
      // The list data comes back as pairs, and for plain values only the text, the first element,
      // is kept. Clearing and refilling keeps the same array, so the caller sees the result in its
      // own variable.
      for (const auto& pair : from.items()) target.items().push_back(pair.items()[0]);
    };
    fill(aLeft, left);
    fill(aRight, right);
  }
  // Comes after the arrays are filled, because 1 tells KVPICKLIST() that the choice was confirmed.
  EndDialog(Value(1));
  return *this;
}

dlgPickList& dlgPickList::Resize(gui::Size oldSize, gui::Size newSize) {
  if (!lIsBuild || !lCanResize) {
    lIsBuild = true;
    return *this;
  }
  // The change in width is shared between the two lists, with half cut to a whole number. With dx
  // = 101 half is 50: both lists widen by 50 and the right one moves by 50, so the gap stays 72
  // wide, while Cancel moves by the full 101. The change in height goes to the lists, and the
  // headings move along with it.
  const double dx = newSize.w - oldSize.w, dy = newSize.h - oldSize.h;
  const double half = double(long(dx / 2));
  shift(*txtLeft, 0, dy, 0, 0);
  shift(*txtRight, half, dy, 0, 0);
  shift(*lbLeft, 0, 0, half, dy);
  shift(*lbRight, half, 0, half, dy);
  shift(*pbRight, half, dy, 0, 0);
  shift(*pbLeft, half, 0, 0, 0);
  shift(*pbUp, half, dy, 0, 0);
  shift(*pbDown, half, 0, 0, 0);
  shift(*pbCancel, dx, 0, 0, 0);
  return *this;
}

// ------------------------------------------------------------------ entry

Value KVPICKLIST(const Value& title, const Value& left, const Value& right, const Value& leftHeading,
                 const Value& rightHeading, const Value& canResize, const Value& icon) {
  static bool open = false;
  const ReentryGuard guard(open);
  // The refused call returns -1, a number, which the caller can tell from the logical of a
  // finished dialog.
  if (!guard.entered()) return Value(-1);
  auto dialog = std::make_shared<dlgPickList>(
      title.isText() ? title.text() : std::string("Choice..."), left.isArray() ? left : Value::array(),
      right.isArray() ? right : Value::array(), leftHeading.isText() ? leftHeading.text() : std::string("Possible"),
      rightHeading.isText() ? rightHeading.text() : std::string("Selected"), canResize.logicalOr(false));
  if (icon.isNumber() && icon.num() > 0) dialog->icon = int(icon.num());
  selectform::centreOverApp(*dialog);
  dialog->SetModal();
  dialog->create();
  const Value ended = dialog->ShowModal();
  // Only the 1 from Save() counts as confirmed; Cancel's 0 and any other ending value give false.
  return Value(ended.isNumber() && ended.num() == 1);
}

// ------------------------------------------------------------------ class objects

const platform::ClassInfo& _dlgPickList::staticClassInfo() {
  auto self = [](Object& o) -> _dlgPickList& { return dynamic_cast<_dlgPickList&>(o); };
  // Makes a read accessor for one control from its member pointer. The arguments are ignored, so
  // the control cannot be replaced through the class object.
  auto control = [=](auto _dlgPickList::*m) {
    return MessageFn([=](Object& o, const Args&) { return objectValue(gui::WindowPtr(self(o).*m)); });
  };
  static const platform::ClassInfo& info = platform::ClassDef("_dlgPickList", {&kvDialog::staticClassInfo()})
                                               .member("txtLeft", control(&_dlgPickList::txtLeft))
                                               .member("lbLeft", control(&_dlgPickList::lbLeft))
                                               .member("txtRight", control(&_dlgPickList::txtRight))
                                               .member("lbRight", control(&_dlgPickList::lbRight))
                                               .member("pbOkay", control(&_dlgPickList::pbOkay))
                                               .member("pbCancel", control(&_dlgPickList::pbCancel))
                                               .factory([] { return std::make_shared<_dlgPickList>(); })
                                               .done();
  return info;
}

const platform::ClassInfo& dlgPickList::staticClassInfo() {
  auto self = [](Object& o) -> dlgPickList& { return dynamic_cast<dlgPickList&>(o); };
  // Wraps a button method for the class object and returns the object itself, so that calls can be
  // chained as in C++.
  auto step = [=](dlgPickList& (dlgPickList::*m)()) {
    return MessageFn([=](Object& o, const Args&) {
      (self(o).*m)();
      return Value(self(o).shared_from_this());
    });
  };
  static const platform::ClassInfo& info =
      platform::ClassDef("dlgPickList", {&_dlgPickList::staticClassInfo()})
          .member("aLeft", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(self(o).aLeft, a); }))
          .member("aRight", MessageFn([=](Object& o, const Args& a) { return platform::accessAssign(self(o).aRight, a); }))
          .method("Right", step(&dlgPickList::Right))
          .method("Left", step(&dlgPickList::Left))
          .method("Up", step(&dlgPickList::Up))
          .method("Down", step(&dlgPickList::Down))
          .method("Save", step(&dlgPickList::Save))
          .factory([] { return std::make_shared<dlgPickList>(); })
          .done();
  return info;
}

const platform::ClassInfo& _DLGPICKLIST() { return _dlgPickList::staticClassInfo(); }
const platform::ClassInfo& DLGPICKLIST() { return dlgPickList::staticClassInfo(); }

}  // namespace vexa2
