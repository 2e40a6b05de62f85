#pragma once
// Layer-private: widgets that carry a backing pixmap and run the paint callback.
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include "platform/gui/events.h"
#include "platform/gui/window.h"

namespace platform::gui {

struct Window::Backing {
  QPixmap pixmap;
};

// Paints the widget's own look, then the window's paint callback, then its backing pixmap.
void paintWindowLayers(QWidget* self, QPaintEvent* e);

template <class Base>
class Drawable : public Base {
 public:
  template <class... A>
  explicit Drawable(A&&... a) : Base(std::forward<A>(a)...) {
    this->setProperty("platformDrawable", true);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    Base::paintEvent(e);
    paintWindowLayers(this, e);
  }
};

}  // namespace platform::gui
