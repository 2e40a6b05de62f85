/*
 * Plays a video request as an animated GIF of the same name inside a window, and answers text
 * commands of the MCI kind on top of that. mciSendString splits a command into words and has it
 * carried out on the GUI thread, where an open device, found by its alias, leads to playAnimation
 * or stopAnimation on its window. The animation is a named label below the window's child host, so
 * the widget tree itself records what is being shown. The alias map is the shared state of the
 * devices and is guarded by a mutex. Beeps are separate and have one on/off switch.
 */
#include "platform/gui/media.h"

#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtGui/QMovie>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <atomic>
#include <map>
#include <mutex>

#include "platform/gui/events.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"

namespace platform::gui {

namespace {
// Atomic because the switch has no lock of its own and beep() allows for callers outside the GUI
// thread.
std::atomic<bool> g_beeps{true};
// The only link between playAnimation, which gives the label this name, and animationOf, which
// finds it again.
const char* const kAnimationName = "platformAnimation";

// Keeps the animation filling its window when the window's size changes.
class FollowSize : public QObject {
 public:
  // The label is the parent, so the filter is destroyed with it, and Qt then drops it from the
  // host; label_ is not used after the label is gone.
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
  // Direct children only, so an animation in a window nested deeper is not taken for this host's.
  return host->childHost()->findChild<QLabel*>(QLatin1String(kAnimationName), Qt::FindDirectChildrenOnly);
}
}  // namespace

bool messageBeeps(std::optional<bool> on) {
  // Without a value the call only reads the switch.
  if (on) g_beeps = *on;
  return g_beeps;
}

void beep() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  // Other threads post the beep to the application's thread and go on without waiting for it.
  if (QThread::currentThread() == app->thread()) QApplication::beep();
  else QMetaObject::invokeMethod(app, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

void TONE(double, double) {
  if (g_beeps) beep();
}

std::string animationFile(const std::string& videoFile) {
  if (videoFile.empty()) return {};
  // Only the extension changes: "clip.avi" is looked up as "clip.gif" in the same folder. Without
  // that file the result is empty, and playAnimation refuses.
  const std::string gif = path::resolve(path::replaceExtension(path::normalize(videoFile), ".gif"));
  return QFileInfo(QString::fromStdString(gif)).isFile() ? gif : std::string();
}

bool playAnimation(const WindowPtr& host, const std::string& videoFile) {
  assertGuiThread();
  // Stopping first keeps a host to one animation. It also means the old one is gone even when the
  // new one cannot be played.
  stopAnimation(host);
  if (!host || host->Status() != 1 || !host->childHost()) return false;
  const std::string gif = animationFile(videoFile);
  if (gif.empty()) return false;
  auto* label = new QLabel(host->childHost());
  // The movie belongs to the label, so deleting the label frees both, here on failure and later in
  // stopAnimation.
  auto* movie = new QMovie(QString::fromStdString(gif), QByteArray(), label);
  // A file that is no picture, or whose first frame cannot be read, shows nothing.
  if (!movie->isValid() || !movie->jumpToFrame(0) || movie->currentImage().isNull()) {
    delete label;
    return false;
  }
  label->setObjectName(QLatin1String(kAnimationName));
  label->setAlignment(Qt::AlignCenter);
  // The label covers the whole host, so clicks have to pass through it to the window below.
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
  // A GIF with a limited number of loops ends by itself; its label then stays in place but this
  // answers false, so a new "play" starts it again.
  return label && label->movie() && label->movie()->state() == QMovie::Running;
}

// --- the media device ---

namespace {

// The window is held weakly: an open device does not keep it alive, and once it is gone "play"
// answers NoWindow.
struct Device {
  std::string file;
  std::weak_ptr<Window> host;
};

std::mutex g_devicesMutex;
std::map<std::string, Device> g_devices;  // by alias, lower case

WindowPtr windowByHandle(std::uintptr_t handle) {
  for (QWidget* widget : QApplication::allWidgets()) {
    Window* w = Window::fromWidget(widget);
    // Widgets inside a window can lead to the same Window, so only the window's own widget counts.
    // Walking the widgets needs the GUI thread, which mciSendString provides.
    if (w && w->getHWnd() == handle && w->widget() == widget) return w->shared_from_this();
  }
  return nullptr;
}

// The command split into words; a word in quotation marks may hold blanks.
std::vector<std::string> words(const std::string& command) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < command.size()) {
    while (i < command.size() && command[i] == ' ') ++i;
    if (i >= command.size()) break;
    // Quotation marks count only at the start of a word, and one left open runs to the end of the
    // command. 'open "my clip.avi" alias M' gives four words: open, my clip.avi, alias, M.
    if (command[i] == '"') {
      const std::size_t end = command.find('"', i + 1);
      out.push_back(command.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
      i = end == std::string::npos ? command.size() : end + 1;
    } else {
      const std::size_t end = command.find(' ', i);
      out.push_back(command.substr(i, end == std::string::npos ? std::string::npos : end - i));
      i = end == std::string::npos ? command.size() : end;
    }
  }
  return out;
}

int openDevice(const std::vector<std::string>& w) {
  // open "file" parent <handle> style child alias <name>
  if (w.size() < 2) return mci::MissingParameter;
  std::string alias;
  std::uintptr_t parent = 0;
  // Words that are not known, such as "style child", are passed over one at a time. A known
  // keyword consumes its value through ++i, so the value is not read as a keyword itself; one in
  // last place has no value and is ignored.
  for (std::size_t i = 2; i + 1 < w.size(); ++i) {
    const std::string key = LOWER(w[i]);
    if (key == "alias") alias = LOWER(w[++i]);
    else if (key == "parent") parent = static_cast<std::uintptr_t>(std::strtoull(w[++i].c_str(), nullptr, 10));
  }
  // Without an alias the file name, in lower case, serves as one, and later commands must use it.
  if (alias.empty()) alias = LOWER(w[1]);
  if (!sys::FILE(w[1])) return mci::FileNotFound;
  WindowPtr host = parent ? windowByHandle(parent) : nullptr;
  // A handle that was given must lead to a window. Without one, or with text that reads as 0, the
  // device opens without a host, and only "play" then fails.
  if (parent && !host) return mci::NoWindow;
  std::lock_guard lock(g_devicesMutex);
  // Checked and inserted under one lock, so two opens cannot both get the same alias.
  if (g_devices.count(alias)) return mci::DuplicateAlias;
  g_devices[alias] = Device{w[1], host};
  return 0;
}

int deviceCommand(const std::vector<std::string>& w) {
  const std::string verb = LOWER(w[0]);
  if (verb == "open") return openDevice(w);
  if (w.size() < 2) return mci::MissingParameter;
  const std::string alias = LOWER(w[1]);
  // Copied under the lock and used after it is released, so the mutex is not held while widgets
  // are created or deleted. "close" removes the entry here and takes the animation down below,
  // from the copy.
  Device dev;
  {
    std::lock_guard lock(g_devicesMutex);
    auto it = g_devices.find(alias);
    if (it == g_devices.end()) return mci::InvalidDeviceName;
    dev = it->second;
    if (verb == "close") g_devices.erase(it);
  }
  const WindowPtr host = dev.host.lock();
  if (verb == "set") return 0;  // positions are counted as asked; nothing else to keep
  if (verb == "play") {
    if (!host) return mci::NoWindow;
    if (isAnimating(host)) return 0;
    return playAnimation(host, dev.file) ? 0 : mci::CannotPlay;
  }
  // All three take the animation off the window, so a "play" after "pause" begins at the first
  // frame. A window already gone is no error.
  if (verb == "stop" || verb == "pause" || verb == "close") {
    if (host) stopAnimation(host);
    return 0;
  }
  return mci::UnrecognizedCommand;
}

}  // namespace

int mciSendString(const std::string& command, std::string& answer) {
  // The answer stays empty for all commands; the outcome is in the returned code, which
  // mciErrorString puts into words.
  answer.clear();
  const auto w = words(command);
  if (w.empty()) return mci::UnrecognizedCommand;
  int result = 0;
  // A call from another thread waits for the GUI thread, which is why the lambda may capture the
  // local variables by reference.
  if (isGuiThread()) result = deviceCommand(w);
  else runOnGuiAndWait([&] { result = deviceCommand(w); });
  return result;
}

std::string mciErrorString(int code) {
  switch (code) {
    case 0: return "The specified command was carried out.";
    case mci::UnrecognizedKeyword: return "The driver cannot recognize the specified command parameter.";
    case mci::UnrecognizedCommand: return "The driver cannot recognize the specified command.";
    case mci::InvalidDeviceName: return "The specified device is not open or is not recognized by MCI.";
    case mci::CannotPlay: return "The specified file cannot be played on the specified MCI device.";
    case mci::MissingParameter: return "The specified command requires a parameter. Please supply one.";
    case mci::FileNotFound: return "Cannot find the specified file. Make sure the path and filename are correct.";
    case mci::DuplicateAlias: return "The specified alias is already being used in this application.";
    case mci::NoWindow: return "There is no display window.";
    // Codes not listed give an empty string.
    default: return {};
  }
}

std::vector<std::string> mciOpenAliases() {
  // Returns a copy made under the lock, in alphabetical order of the lower-case aliases.
  std::lock_guard lock(g_devicesMutex);
  std::vector<std::string> out;
  for (const auto& [alias, dev] : g_devices) out.push_back(alias);
  return out;
}

}  // namespace platform::gui
