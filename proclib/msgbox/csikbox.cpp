#include "proclib/msgbox/csikbox.h"

#include <mutex>

namespace kerno {
namespace {

std::mutex& factoryMutex() {
  static std::mutex m;
  return m;
}
CsikboxViewFactory& factorySlot() {
  static CsikboxViewFactory f;
  return f;
}

bool endsWithPercent(const std::string& s) { return !s.empty() && s.back() == '%'; }

}  // namespace

CsikboxViewFactory setCsikboxViewFactory(CsikboxViewFactory f) {
  std::lock_guard lock(factoryMutex());
  std::swap(factorySlot(), f);
  return f;
}

void CsikboxLabel::setCaption(const std::string& text) {
  caption_ = text;
  if (owner_->view_) owner_->view_->setLabel(text);
}

CSIKBOX::CSIKBOX(const platform::Value&, const platform::Value&) {
  CsikboxViewFactory f;
  {
    std::lock_guard lock(factoryMutex());
    f = factorySlot();
  }
  if (f) view_ = f();
  if (!view_) view_ = std::make_unique<CsikboxView>();
}

CSIKBOX::~CSIKBOX() {
  if (open_) bezar();
}

CSIKBOX& CSIKBOX::create() {
  open_ = true;
  view_->open();
  return *this;
}

int CSIKBOX::percent() const {
  if (!endsWithPercent(title_)) return -1;
  if (total_ <= 0) return 100;
  long p = pos_ * 100 / total_;
  return static_cast<int>(p < 0 ? 0 : (p > 100 ? 100 : p));
}

void CSIKBOX::indul(long total, const std::optional<std::string>& title) {
  total_ = total;
  pos_ = 0;
  title_ = title.value_or("Türelem, dolgozom...");
  std::string shown = title_;
  if (endsWithPercent(shown)) shown.pop_back();
  view_->setTitle(shown);
  view_->setBar(pos_, total_, percent());
}

bool CSIKBOX::halad(long n) {
  pos_ = n;
  view_->setBar(pos_, total_, percent());
  view_->pumpOneEvent();
  return true;
}

void CSIKBOX::settitle(const std::string& text) {
  title_ = text;
  view_->setTitle(text);
}

void CSIKBOX::bezar() {
  open_ = false;
  view_->close();
}

}  // namespace kerno
