#pragma once
// STRUMOD: a small window of three centred text lines in which a long job reports its
// progress (the structure check at start, the wait window). The object keeps the lines;
// a view supplied by the GUI layer draws them. A run without windows draws nothing.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/value.h"

namespace kerno {

class StrumodView {
 public:
  virtual ~StrumodView() = default;
  virtual void setTitle(const std::string& title) { (void)title; }
  virtual void setLine(int line, const std::string& text) { (void)line, (void)text; }  // 1..3
  virtual void show() {}
  virtual void center() {}
  virtual void close() {}
};

using StrumodViewFactory = std::function<std::unique_ptr<StrumodView>()>;
// Installs the factory (empty: the headless view); returns the previous one.
StrumodViewFactory setStrumodViewFactory(StrumodViewFactory f);

class STRUMOD;

// One text line of the window (static1, static2, static3).
class StrumodLine {
 public:
  StrumodLine(STRUMOD* owner, int number) : owner_(owner), number_(number) {}
  void setCaption(const std::string& text);
  const std::string& caption() const { return caption_; }

 private:
  STRUMOD* owner_;
  int number_;
  std::string caption_;
};

class STRUMOD {
 public:
  // init(parent, owner, position, size, presentation, visible): position 242, 292 and
  // size 380 x 117 unless given; title "New form" until set.
  STRUMOD();
  ~STRUMOD();
  STRUMOD(const STRUMOD&) = delete;
  STRUMOD& operator=(const STRUMOD&) = delete;

  STRUMOD& create();
  void show();
  void center();
  void SetTitle(const std::string& title);
  void EndDialog(const platform::Value& result = platform::Value(true));

  const std::string& title() const { return title_; }
  std::array<int, 2> position{242, 292};
  std::array<int, 2> size{380, 117};

  StrumodLine static1{this, 1};
  StrumodLine static2{this, 2};
  StrumodLine static3{this, 3};

 private:
  friend class StrumodLine;
  std::unique_ptr<StrumodView> view_;
  std::string title_ = "New form";
};

}  // namespace kerno
