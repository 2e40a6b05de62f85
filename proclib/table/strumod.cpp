#include "proclib/table/strumod.h"

#include <mutex>

namespace kerno {
namespace {
std::mutex& factoryMutex() {
  static std::mutex m;
  return m;
}
StrumodViewFactory& factorySlot() {
  static StrumodViewFactory f;
  return f;
}
}  // namespace

StrumodViewFactory setStrumodViewFactory(StrumodViewFactory f) {
  std::lock_guard lock(factoryMutex());
  std::swap(factorySlot(), f);
  return f;
}

void StrumodLine::setCaption(const std::string& text) {
  caption_ = text;
  owner_->view_->setLine(number_, text);
}

STRUMOD::STRUMOD() {
  StrumodViewFactory f;
  {
    std::lock_guard lock(factoryMutex());
    f = factorySlot();
  }
  if (f) view_ = f();
  if (!view_) view_ = std::make_unique<StrumodView>();
}

STRUMOD::~STRUMOD() = default;

STRUMOD& STRUMOD::create() { return *this; }
void STRUMOD::show() { view_->show(); }
void STRUMOD::center() { view_->center(); }
void STRUMOD::SetTitle(const std::string& title) {
  title_ = title;
  view_->setTitle(title);
}
void STRUMOD::EndDialog(const platform::Value&) { view_->close(); }

}  // namespace kerno
