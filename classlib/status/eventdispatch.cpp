#include "classlib/status/eventdispatch.h"

namespace vexa2 {

std::string kvEventDispatch::font() const {
  std::lock_guard lock(m_);
  return cFont_;
}

void kvEventDispatch::setFont(std::string f) {
  std::lock_guard lock(m_);
  cFont_ = std::move(f);
}

const platform::ClassInfo& kvEventDispatch::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kvEventDispatch").done();
  return info;
}

std::shared_ptr<kvEventDispatch> STARTDISPATCH() {
  static const std::shared_ptr<kvEventDispatch> dispatcher = std::make_shared<kvEventDispatch>();
  return dispatcher;
}

}  // namespace vexa2
