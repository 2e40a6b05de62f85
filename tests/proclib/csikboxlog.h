#pragma once
// A view of the progress window that records what the window was told to show.

#include <memory>
#include <string>
#include <vector>

#include "proclib/msgbox/csikbox.h"

namespace kernotest {

struct CsikboxLog {
  std::vector<std::string> titles, labels;
  std::vector<long> bar;
  int pumped = 0;
  int shown = 0;  // times put on the screen
};

struct CsikboxLogView : kerno::CsikboxView {
  CsikboxLog* log;
  explicit CsikboxLogView(CsikboxLog* l) : log(l) {}
  void setTitle(const std::string& t) override { log->titles.push_back(t); }
  void setLabel(const std::string& t) override { log->labels.push_back(t); }
  void setBar(long pos, long, int) override { log->bar.push_back(pos); }
  void pumpOneEvent() override { ++log->pumped; }
  void onScreen() override { ++log->shown; }
};

// While it lives, the progress windows' screen step runs on this clock (milliseconds),
// which moves only when the test moves it.
struct HeldScreenClock {
  double now = 0;
  kerno::ScreenStepClock before;
  HeldScreenClock() : before(kerno::setScreenStepClock([this] { return now; })) {}
  ~HeldScreenClock() { kerno::setScreenStepClock(std::move(before)); }
  HeldScreenClock(const HeldScreenClock&) = delete;
  HeldScreenClock& operator=(const HeldScreenClock&) = delete;
};

// Every progress window made from now on records into the log (nullptr: none).
inline void recordCsikboxes(CsikboxLog* log) {
  kerno::setCsikboxViewFactory(log ? kerno::CsikboxViewFactory([log] { return std::make_unique<CsikboxLogView>(log); })
                                   : kerno::CsikboxViewFactory());
}

}  // namespace kernotest
