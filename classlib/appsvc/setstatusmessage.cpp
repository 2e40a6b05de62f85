#include "classlib/appsvc/setstatusmessage.h"

#include <cstdio>
#include <mutex>

namespace vexa2 {
namespace {

// Without windows: each text once on stderr (a wait loop sets the same text every round).
class StderrStatus : public StatusMessagePresenter {
 public:
  void showMessage(const std::string& text, std::optional<int>, int, bool) override {
    if (text == last_) return;
    last_ = text;
    std::fprintf(stderr, "%s\n", text.c_str());
  }

 private:
  std::string last_;
};

std::mutex& presenterMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<StatusMessagePresenter>& presenterSlot() {
  static std::shared_ptr<StatusMessagePresenter> p = std::make_shared<StderrStatus>();
  return p;
}

}  // namespace

std::shared_ptr<StatusMessagePresenter> setStatusMessagePresenter(std::shared_ptr<StatusMessagePresenter> p) {
  std::lock_guard lock(presenterMutex());
  if (!p) p = std::make_shared<StderrStatus>();
  std::swap(presenterSlot(), p);
  return p;
}

platform::Value SETSTATUSMESSAGE(const std::string& text, const platform::Value& colour,
                                 const platform::Value& displayTime, bool tone) {
  std::shared_ptr<StatusMessagePresenter> p;
  {
    std::lock_guard lock(presenterMutex());
    p = presenterSlot();
  }
  std::optional<int> c;
  if (colour.isNumber()) c = static_cast<int>(colour.num());
  int time = displayTime.isNumber() ? static_cast<int>(displayTime.num()) : 1000;
  p->showMessage(text, c, time, tone);
  return {};
}

}  // namespace vexa2
