#include "platform/gui/desktop.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QToolTip>

#include "platform/gui/events.h"

namespace platform::gui {

bool VygClipBoard::open() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  open_ = true;
  return true;
}

bool VygClipBoard::close() {
  const bool was = open_;
  open_ = false;
  return was;
}

std::string VygClipBoard::getText() const {
  if (!open_) return {};
  return QGuiApplication::clipboard()->text().toStdString();
}

bool VygClipBoard::setText(const std::string& text) {
  if (!open_) return false;
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  return true;
}

bool VygClipBoard::clear() {
  if (!open_) return false;
  QGuiApplication::clipboard()->clear();
  return true;
}

void showToolTip(const std::string& text, int globalX, int globalY, int durationHs) {
  assertGuiThread();
  QToolTip::showText(QPoint(globalX, globalY), QString::fromStdString(text), nullptr, QRect(),
                     std::max(1, durationHs) * 10);
}

void hideToolTip() { QToolTip::hideText(); }

}  // namespace platform::gui
