#pragma once
// CSIKBOX: the progress window (a label `kiiro`, a bar, a title). The object keeps the
// window's state; what draws it is a view the GUI layer supplies through a factory. A run
// without windows draws nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/value.h"

namespace kerno {

class CsikboxView {
 public:
  virtual ~CsikboxView() = default;
  virtual void open() {}
  virtual void setTitle(const std::string& title) { (void)title; }
  virtual void setLabel(const std::string& text) { (void)text; }
  // The bar at pos of total; percent >= 0 when the title asks for the percentage.
  virtual void setBar(long pos, long total, int percent) { (void)pos, (void)total, (void)percent; }
  // Handles one pending GUI event, so the screen is repainted during long work.
  virtual void pumpOneEvent() {}
  virtual void close() {}
};

using CsikboxViewFactory = std::function<std::unique_ptr<CsikboxView>()>;
// Installs the factory (empty: the headless view); returns the previous one.
CsikboxViewFactory setCsikboxViewFactory(CsikboxViewFactory f);

class CSIKBOX;

// The label `kiiro` of the window.
class CsikboxLabel {
 public:
  explicit CsikboxLabel(CSIKBOX* owner) : owner_(owner) {}
  void setCaption(const std::string& text);
  const std::string& caption() const { return caption_; }

 private:
  CSIKBOX* owner_;
  std::string caption_;
};

class CSIKBOX {
 public:
  // new(parent, owner): NIL parent and owner mean the desktop.
  explicit CSIKBOX(const platform::Value& parent = {}, const platform::Value& owner = {});
  ~CSIKBOX();
  CSIKBOX(const CSIKBOX&) = delete;
  CSIKBOX& operator=(const CSIKBOX&) = delete;

  // Creates the window, centres it and shows it.
  CSIKBOX& create();
  // Restarts the bar for a total; no title means "Türelem, dolgozom...". A title ending in
  // "%" is shown without it, followed by the percentage done.
  void indul(long total, const std::optional<std::string>& title = std::nullopt);
  // The bar at n / total; handles one pending GUI event. Returns .T.
  bool halad(long n);
  void settitle(const std::string& text);
  // Closes the window and gives the focus back to the application window.
  void bezar();

  CsikboxLabel kiiro{this};

  // The state as shown.
  const std::string& title() const { return title_; }  // as given (with a closing "%")
  long total() const { return total_; }
  long position() const { return pos_; }
  bool isOpen() const { return open_; }
  CsikboxView* view() const { return view_.get(); }

 private:
  friend class CsikboxLabel;
  int percent() const;
  std::unique_ptr<CsikboxView> view_;
  std::string title_;
  long total_ = 0;
  long pos_ = 0;
  bool open_ = false;
};

}  // namespace kerno
