/*
 * Wraps one image control in a dialog and keeps the two in step: the constructor makes both
 * objects, create() puts the control into the drawing area, and showing, loading and destroying
 * are passed on to it. The control is there as an object from construction on, so its scaling can
 * be set before there is a window. The automatic sizing flag belongs to the dialog and is acted on
 * in create(), so it has to be set before that. The class table at the end offers the same calls
 * by name.
 */
#include "classlib/listbox/kvimagedlg.h"

#include "classlib/appsvc/objhelpers.h"
#include "classlib/listbox/kvimage.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;

namespace {

// A missing size gives {10, 10}, and each zero element is raised on its own: {0, 40} becomes {10,
// 40}.
gui::Size atLeastTen(std::optional<gui::Size> s) {
  gui::Size out = s.value_or(gui::Size{10, 10});
  if (out.w == 0) out.w = 10;
  if (out.h == 0) out.h = 10;
  return out;
}

}  // namespace

kvImageDlg::kvImageDlg(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                       std::optional<gui::Size> size, Value presParam, bool)
    : kvDialog(parent, owner, pos.value_or(gui::Point{0, 0}), atLeastTen(size), std::move(presParam), false) {
  border = 1;
  titleBar = false;
  EnableAutoScroll(false);
  EnableAutoPos(false);
  Add2WinMenu(Value(false));
  // The image control gets the drawing area for its parent when the dialog is created.
  oImage = std::make_shared<kvImage>(nullptr, nullptr, gui::Point{0, 0}, atLeastTen(size));
  // The control's own sizing is switched off; create() ties the dialog to the bitmap through
  // AutoSizeParent() instead, once there is a window to size.
  oImage->SetAutoSize(false);
  oImage->SetFrame(false);
}

gui::Window& kvImageDlg::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  const gui::WindowPtr area = drawingArea();
  // The control was built without a parent, so the window parent and the kvParent link are both
  // set to the drawing area, and the area's size is taken over, before the control creates its
  // window.
  oImage->setParent(area);
  oImage->kvParent::Init(objectValue(area));
  oImage->setPosAndSize({0, 0}, area->currentSize(), false);
  oImage->create();
  if (lAutoSize) {
    oImage->AutoSizeParent(Value(shared_from_this()), Value(centered()));
  }
  return *this;
}

kvImageDlg& kvImageDlg::Show() {
  kvDialog::Show();
  oImage->Show();
  return *this;
}

kvImageDlg& kvImageDlg::Destroy() {
  if (Status() != 1) return *this;
  hide();
  // The control goes first, while the drawing area it lives in still exists.
  oImage->destroy();
  kvDialog::destroy();
  return *this;
}

kvImageDlg& kvImageDlg::Load(const Value& source, const Value& dll) {
  oImage->load(source, dll);
  return *this;
}

bool kvImageDlg::SetAutoscale(const Value& on) {
  // Returns the setting from before the call; an argument that is not logical changes nothing, so
  // the call then only queries.
  const bool before = oImage->lAutoScale;
  if (on.isLogical()) oImage->SetAutoscale(on);
  return before;
}

bool kvImageDlg::SetAutoSize(const Value& on) {
  const bool before = lAutoSize;
  if (on.isLogical()) lAutoSize = on.logical();
  return before;
}

bool kvImageDlg::SetFrame(const Value& on) {
  const bool before = lFrame;
  if (on.isLogical()) {
    // The border follows the flag: 4 with a frame, 1 without, which is also what the constructor
    // sets.
    border = on.logical() ? 4 : 1;
    lFrame = on.logical();
  }
  return before;
}

const platform::ClassInfo& kvImageDlg::staticClassInfo() {
  using platform::MessageFn;
  // The table is static and outlives this call, so its handlers hold copies of these two lambdas.
  auto self = [](Object& o) -> kvImageDlg& { return dynamic_cast<kvImageDlg&>(o); };
  auto me = [](Object& o) { return Value(dynamic_cast<kvImageDlg&>(o).shared_from_this()); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvImageDlg", {&kvDialog::staticClassInfo()})
          .method("Create", MessageFn([=](Object& o, const Args&) {
                    self(o).Create();
                    return me(o);
                  }))
          .method("Show", MessageFn([=](Object& o, const Args&) {
                    self(o).Show();
                    return me(o);
                  }))
          .method("Destroy", MessageFn([=](Object& o, const Args&) {
                    self(o).Destroy();
                    return me(o);
                  }))
          .method("Load", MessageFn([=](Object& o, const Args& a) {
                    self(o).Load(a[0], a[1]);
                    return me(o);
                  }))
          .method("SetAutoscale", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetAutoscale(a[0])); }))
          .method("SetAutoSize", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetAutoSize(a[0])); }))
          .method("SetFrame", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetFrame(a[0])); }))
          .member("Image", MessageFn([=](Object& o, const Args&) { return objectValue(self(o).Image()); }))
          .done();
  return info;
}

const platform::ClassInfo& KVIMAGEDLG() { return kvImageDlg::staticClassInfo(); }

}  // namespace vexa2
