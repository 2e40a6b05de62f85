/*
 * Keeps one tooltip text behind a mutex, so that a control can replace it while another thread
 * reads a copy.
 */
#include "classlib/statics/kvtooltip.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::Value;

kvTooltip& kvTooltip::Init(const Value& text) {
  std::lock_guard lock(mutex_);
  cTooltip = text.isText() ? text.text() : std::string();
  return *this;
}

kvTooltip& kvTooltip::Create(const Value& text) {
  if (text.isText()) {
    std::lock_guard lock(mutex_);
    cTooltip = text.text();
  }
  return *this;
}

std::string kvTooltip::Tooltip() const {
  std::lock_guard lock(mutex_);
  return cTooltip;
}

// Reading the old text and storing the new one share one lock; calling the other overload here
// would lock the non-recursive mutex twice.
std::string kvTooltip::Tooltip(const Value& text) {
  std::lock_guard lock(mutex_);
  std::string before = cTooltip;
  if (text.isText()) cTooltip = text.text();
  return before;
}

const platform::ClassInfo& kvTooltip::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info =
      platform::ClassDef("kvTooltip")
          .method("Tooltip", MessageFn([](Object& o, const Args& a) {
                    auto& t = dynamic_cast<kvTooltip&>(o);
                    // Without an argument the text is just read; an argument that is no text
                    // changes nothing either.
                    return Value(a.count() ? t.Tooltip(a[0]) : t.Tooltip());
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVTOOLTIP() { return kvTooltip::staticClassInfo(); }

}  // namespace vexa2
