#pragma once
// The tooltip and hover dispatcher's settings object. The dispatcher reads them on every
// round of its GUI-thread timer; the library-wide tooltip settings write them. Members are
// atomics because the settings may be changed while the dispatcher reads them.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/object.h"

namespace vexa2 {

class kvEventDispatch : public platform::Object {
  PLATFORM_CLASS();

 public:
  std::atomic<bool> lTooltip{false};
  std::atomic<double> nTipSensitivity{0};  // seconds the mouse rests before a tip shows
  std::atomic<double> nTipDuration{0};     // seconds a tip stays; 0: until the mouse moves
  std::atomic<long> nTipBgColor{-57};
  std::atomic<long> nMode{1};
  std::string font() const;
  void setFont(std::string f);

 private:
  mutable std::mutex m_;
  std::string cFont_ = "8.Arial";
};

// The one dispatcher of the application, made on the first call.
std::shared_ptr<kvEventDispatch> STARTDISPATCH();

}  // namespace vexa2
