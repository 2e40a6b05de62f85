#include "platform/gui/media.h"

#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtGui/QMovie>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <atomic>

#include "platform/gui/events.h"
#include "platform/sys/path.h"

namespace platform::gui {

namespace {
std::atomic<bool> g_beeps{true};
const char* const kAnimationName = "platformAnimation";

// Keeps the animation filling its window when the window's size changes.
class FollowSize : public QObject {
 public:
  FollowSize(QWidget* host, QLabel* label) : QObject(label), label_(label) { host->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Resize) label_->setGeometry(static_cast<QWidget*>(watched)->rect());
    return false;
  }

 private:
  QLabel* label_;
};

QLabel* animationOf(const WindowPtr& host) {
  if (!host || !host->childHost()) return nullptr;
  return host->childHost()->findChild<QLabel*>(QLatin1String(kAnimationName), Qt::FindDirectChildrenOnly);
}
}  // namespace

bool messageBeeps(std::optional<bool> on) {
  if (on) g_beeps = *on;
  return g_beeps;
}

void beep() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  if (QThread::currentThread() == app->thread()) QApplication::beep();
  else QMetaObject::invokeMethod(app, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

void TONE(double, double) {
  if (g_beeps) beep();
}

std::string animationFile(const std::string& videoFile) {
  if (videoFile.empty()) return {};
  const std::string gif = path::resolve(path::replaceExtension(path::normalize(videoFile), ".gif"));
  return QFileInfo(QString::fromStdString(gif)).isFile() ? gif : std::string();
}

bool playAnimation(const WindowPtr& host, const std::string& videoFile) {
  assertGuiThread();
  stopAnimation(host);
  if (!host || host->Status() != 1 || !host->childHost()) return false;
  const std::string gif = animationFile(videoFile);
  if (gif.empty()) return false;
  auto* label = new QLabel(host->childHost());
  auto* movie = new QMovie(QString::fromStdString(gif), QByteArray(), label);
  // A file that is no picture, or whose first frame cannot be read, shows nothing.
  if (!movie->isValid() || !movie->jumpToFrame(0) || movie->currentImage().isNull()) {
    delete label;
    return false;
  }
  label->setObjectName(QLatin1String(kAnimationName));
  label->setAlignment(Qt::AlignCenter);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setGeometry(host->childHost()->rect());
  new FollowSize(host->childHost(), label);
  label->setMovie(movie);
  movie->start();
  label->show();
  return true;
}

bool stopAnimation(const WindowPtr& host) {
  QLabel* label = animationOf(host);
  if (!label) return false;
  if (label->movie()) label->movie()->stop();
  delete label;
  return true;
}

bool isAnimating(const WindowPtr& host) {
  QLabel* label = animationOf(host);
  return label && label->movie() && label->movie()->state() == QMovie::Running;
}

}  // namespace platform::gui
