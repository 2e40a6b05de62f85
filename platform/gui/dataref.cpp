#include "platform/gui/dataref.h"

namespace platform::gui {

const ClassInfo& DataRef::staticClassInfo() {
  static const ClassInfo& info =
      ClassDef("DataRef")
          .member("dataLink", [](Object& o, const Args& a) { return accessAssign(dynamic_cast<DataRef&>(o).dataLink, a); })
          .member("changed", [](Object& o, const Args& a) { return accessAssign(dynamic_cast<DataRef&>(o).changed, a); })
          .method("SetData", [](Object& o, const Args& a) { return dynamic_cast<DataRef&>(o).SetData(a[0]); })
          .method("GetData", [](Object& o, const Args&) { return dynamic_cast<DataRef&>(o).GetData(); })
          .done();
  return info;
}

Value DataRef::SetData(const Value& v) {
  const Value shown = v.isNil() && dataLink.isBlock() ? dataLink.eval() : v;
  setDataBuffer(shown);
  changed = false;
  return shown;
}

Value DataRef::GetData() {
  const Value v = dataBuffer();
  if (dataLink.isBlock()) dataLink.eval(Args{v});
  changed = false;
  return v;
}

}  // namespace platform::gui
