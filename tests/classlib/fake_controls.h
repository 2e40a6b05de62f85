#pragma once
// Stand-ins for the library's controls that the foundations' tests need before those
// classes exist: an entry field with the edit mixin, a group box, a tab page and a tab
// drawing area. Only their class names and the operations the foundations call matter.

#include <memory>
#include <vector>

#include "classlib/controls/kvparent.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/statics/kvstatic.h"
#include "platform/gui/controls.h"

namespace testctl {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;

// The group box's class name as a parent of a fake: the library tells a group box by its
// name, while the class registry keeps the real kvGroup (this table is not registered).
inline const platform::ClassInfo& groupKind() {
  static const platform::ClassInfo* info = [] {
    auto* i = new platform::ClassInfo;
    i->name = "kvGroup";
    return i;
  }();
  return *info;
}

// An entry field whose validation answer the test sets.
class Field : public platform::gui::VygSLE, public vexa2::kvParent, public vexa2::kvEdit {
  PLATFORM_CLASS();

 public:
  Field(platform::gui::WindowPtr parent, platform::gui::Point pos) : VygSLE(parent, nullptr, pos, {80, 20}) {
    kvParent::Init(Value(parent));
    kvEdit::Init();
    tabStop = true;
  }
  platform::gui::Window& create() override {
    VygSLE::create();
    kvParent::Create();
    return *this;
  }
  bool valid = true;
  int validated = 0;
  bool edited = false;
};
inline const platform::ClassInfo& Field::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestField", {&platform::gui::VygSLE::staticClassInfo(), &vexa2::kvParent::staticClassInfo(),
                                       &vexa2::kvEdit::staticClassInfo()})
          .method("validate", platform::MessageFn([](Object& o, const Args&) {
                    auto& f = dynamic_cast<Field&>(o);
                    ++f.validated;
                    return Value(f.valid);
                  }))
          .method("Changed", platform::MessageFn([](Object& o, const Args&) {
                    return Value(dynamic_cast<Field&>(o).edited);
                  }))
          .done();
  return info;
}

// A group box by name: records the statics that join it.
class Group : public vexa2::kvStatic {
  PLATFORM_CLASS();

 public:
  using kvStatic::kvStatic;
  std::vector<ObjectPtr> items;
};
inline const platform::ClassInfo& Group::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestGroup", {&kvStatic::staticClassInfo(), &groupKind()})
          .method("AddItem", platform::MessageFn([](Object& o, const Args& a) {
                    dynamic_cast<Group&>(o).items.push_back(a[0].object());
                    return Value();
                  }))
          .done();
  return info;
}

class TabPage : public vexa2::kvStatic {
  PLATFORM_CLASS();

 public:
  using kvStatic::kvStatic;
};
inline const platform::ClassInfo& TabPage::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kvTabPage", {&kvStatic::staticClassInfo()}).done();
  return info;
}

class TabDrawArea : public vexa2::kvStatic {
  PLATFORM_CLASS();

 public:
  using kvStatic::kvStatic;
};
inline const platform::ClassInfo& TabDrawArea::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvTabDrawArea", {&kvStatic::staticClassInfo()}).done();
  return info;
}

}  // namespace testctl
