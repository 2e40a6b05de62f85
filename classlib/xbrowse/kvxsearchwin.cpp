#include "classlib/xbrowse/kvxsearchwin.h"

namespace vexa2::xgrid {

using platform::Value;

namespace {
Value withStripLook(Value pp) {
  if (!pp.isArray()) pp = Value::array();
  pp.items().push_back(Value::array({4, -34}));
  pp.items().push_back(Value::array({15, "8.Arial"}));
  return pp;
}
}  // namespace

kvXSearchWin::kvXSearchWin(const platform::ObjectPtr& browse, platform::gui::WindowPtr parent,
                           platform::gui::Point pos, platform::gui::Size size, Value presParam, bool visible)
    : VygStatic(std::move(parent), {}, pos, size, withStripLook(std::move(presParam)), visible), oBrowse(browse) {}

std::string kvXSearchWin::Picture(const std::optional<std::string>& picture) {
  std::string before = cPicture;
  if (picture) cPicture = *picture;
  return before;
}

kvXSearchWin& kvXSearchWin::SetData(const std::string& text) {
  cText = text;
  setCaption(text);
  return *this;
}

const platform::ClassInfo& kvXSearchWin::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvXSearchWin", {&platform::gui::VygStatic::staticClassInfo()}).done();
  return info;
}

}  // namespace vexa2::xgrid
