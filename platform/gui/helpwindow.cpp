/*
 * Shows help topics in one reusable window and resolves their links and pictures against the
 * folder of the topic opened from outside. viewer() is registered as the topic viewer during
 * static initialisation and passes each request to the GUI thread, where showOnGuiThread() creates
 * the window if needed, sets the browser's root and loads the page. Later link clicks go through
 * follow(), which changes the current page but leaves the root as it is.
 */
#include "platform/gui/helpwindow.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <QtCore/QPointer>

#include "platform/gui/events.h"
#include "platform/sys/files.h"
#include "platform/sys/help.h"
#include "platform/sys/path.h"
#include "platform/text/cp852.h"

namespace platform::gui {

namespace {

// Help files are written in UTF-8 by this system, in CP852 by the old developer tool.
QString decodeHtml(const std::string& bytes) {
  // UTF-8 is tried first because its strict byte patterns expose most text in another encoding,
  // while CP852 gives no such sign. The error flag has a meaning only after the conversion has
  // run.
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString s = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  if (!utf8.hasError()) return s;
  return QString::fromStdString(cp852::decode(bytes));
}

class HelpBrowser : public QTextBrowser {
 public:
  HelpBrowser() {
    // With Qt's own navigation off, a click just emits anchorClicked, and follow() decides what
    // happens.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { follow(url.toString().toStdString()); });
  }

  // The folder links and pictures must stay in: the folder of the topic shown from outside.
  std::string root;
  // The file of the page on show, against which relative references are resolved; it stays empty
  // until a load succeeds.
  std::string current;

  // The file a reference of the current page names, "" when it leads outside the root
  // folder, to another scheme or to nothing readable.
  std::string resolve(const std::string& href) const {
    if (current.empty() || root.empty()) return {};
    return sys::help::linkTarget(current, href, root);
  }

  bool load(const std::string& file) {
    const auto bytes = sys::readFile(file);
    if (!bytes) return false;
    // Must be set before setHtml(), which can call loadResource() for style sheets and pictures
    // that resolve() looks up relative to this file. A failed read has already returned, leaving
    // the old page and its path together.
    current = file;
    setHtml(decodeHtml(*bytes));
    QString title = document()->metaInformation(QTextDocument::DocumentTitle).trimmed();
    if (title.isEmpty()) title = QString::fromStdString(path::fileName(file));
    window()->setWindowTitle(title);
    return true;
  }

  bool follow(const std::string& href) {
    const auto hash = href.find('#');
    const std::string fragment = hash == std::string::npos ? std::string() : href.substr(hash + 1);
    // "#part" has its hash at 0 and scrolls within the current page; "b.htm#part" loads the other
    // page first, then scrolls. When the target cannot be resolved or read, the old page stays.
    if (hash != 0) {
      const std::string target = resolve(href);
      if (target.empty() || !load(target)) return false;
    }
    if (!fragment.empty()) scrollToAnchor(QString::fromStdString(fragment));
    return true;
  }

 protected:
  // Pictures and style sheets come from the help folder only; the page itself is loaded by
  // load(), so nothing else is fetched.
  QVariant loadResource(int type, const QUrl& name) override {
    if (type != QTextDocument::ImageResource && type != QTextDocument::StyleSheetResource) return {};
    const std::string file = resolve(name.toString().toStdString());
    if (file.empty()) return {};
    const auto bytes = sys::readFile(file);
    if (!bytes) return {};
    const QByteArray data(bytes->data(), qsizetype(bytes->size()));
    if (type == QTextDocument::StyleSheetResource) return decodeHtml(*bytes);
    return QImage::fromData(data);
  }
};

struct HelpWin {
  // Becomes null by itself when the widget is destroyed. The browser is a child that dies with it
  // but is held by a plain pointer, so test window before using browser.
  QPointer<QWidget> window;
  HelpBrowser* browser = nullptr;
};

HelpWin& win() {
  static HelpWin w;
  return w;
}

bool showOnGuiThread(const std::string& htmlFile) {
  HelpWin& w = win();
  if (!w.window) {
    auto* top = new QWidget(nullptr, Qt::Window);
    // Closing merely hides the window, so the next topic reuses it with its size and position.
    top->setAttribute(Qt::WA_DeleteOnClose, false);
    top->setObjectName(QStringLiteral("helpWindow"));
    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    w.browser = new HelpBrowser();
    layout->addWidget(w.browser);
    top->resize(640, 480);
    w.window = top;
  }
  const std::string file = path::canonical(htmlFile);
  const std::string previousRoot = w.browser->root;
  // The root has to be in place before load(), since pictures are resolved against it during
  // loading. If loading fails, the previous page is still there and needs its old root back for
  // its links.
  w.browser->root = path::dirPart(file);
  if (!w.browser->load(file)) {
    w.browser->root = previousRoot;
    return false;
  }
  w.window->show();
  w.window->raise();
  w.window->activateWindow();
  return true;
}

bool viewer(const std::string& htmlFile) {
  // Widgets need a QApplication; with no application object, or one of a plainer kind, the cast
  // gives null and the topic is reported as not shown.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  bool shown = false;
  // The lambda writes to a local by reference, which works because the call waits for it to
  // finish.
  runOnGuiAndWait([&] { shown = showOnGuiThread(htmlFile); });
  return shown;
}

// The comma expression exists for its side effect: initialising this constant registers the
// viewer.
const bool installed = (sys::help::setTopicViewer(viewer), true);

}  // namespace

bool showHelpTopic(const std::string& htmlFile) { return viewer(htmlFile); }

QWidget* helpWindow() { return win().window; }
QTextBrowser* helpBrowser() { return win().window ? win().browser : nullptr; }
std::string helpCurrentFile() { return win().window ? win().browser->current : std::string(); }

bool followHelpLink(const std::string& href) {
  auto* b = win().window ? win().browser : nullptr;
  return b && b->follow(href);
}

const ClassInfo& VygHelp::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygHelp").done();
  return info;
}

const ClassInfo& VygHelpLabel::staticClassInfo() {
  static const ClassInfo& info =
      ClassDef("VygHelpLabel")
          .member("helpID", [](Object& o, const Args& a) { return accessAssign(dynamic_cast<VygHelpLabel&>(o).helpID, a); })
          .method("ShowHelpLink", [](Object& o, const Args&) { return Value(dynamic_cast<VygHelpLabel&>(o).ShowHelpLink()); })
          .done();
  return info;
}

bool VygHelp::showHelp(const std::string& id) {
  // The id must be a bare name, because it becomes a file name in the folder of helpFile: "print"
  // asks for print.chm there. Separators, colons and the dot names are refused, as they could
  // point elsewhere.
  if (status_ != 1 || id.empty() || id.find_first_of("/\\:") != std::string::npos || id == "." || id == "..")
    return false;
  return sys::help::helpShow(path::dirPart(helpFile) + id + ".chm");
}

bool VygHelp::showHelpContents() { return status_ == 1 && sys::help::helpShow(helpFile); }

bool VygHelp::showHelpIndex() { return showHelp("index"); }

// A label without a help object gives false, the same result as a topic that could not be shown.
bool VygHelpLabel::ShowHelpLink() { return helpObject && helpObject->showHelp(helpID); }

}  // namespace platform::gui
