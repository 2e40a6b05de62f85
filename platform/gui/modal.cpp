/*
 * Builds the program's modal boxes and waits for their answers. ConfirmBox() and ALERT() assemble
 * a Box on the stack, connect its buttons to Box::finish(), place it over an owner and hand it to
 * runBox(), which loops until the box is done or hidden. A call from another thread is passed to
 * the GUI thread and blocks until the answer is there. Scripted answers wait in one shared queue,
 * which runBox() searches after showing the box; a match arrives as a click on the button with
 * that code.
 */
#include "platform/gui/modal.h"

#include <QtCore/QEventLoop>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <deque>

#include "platform/gui/events.h"
#include "platform/gui/ownership.h"
#include "platform/gui/owned.h"

namespace platform::gui {
namespace {

struct Script {
  std::string match;
  std::function<int()> action;
};

std::deque<Script>& scripts() {
  static std::deque<Script> s;
  return s;
}

const char* buttonCaption(int code) {
  switch (code) {
    case mb::IdOk: return "OK";
    case mb::IdCancel: return "Mégse";
    case mb::IdAbort: return "Megszakítás";
    case mb::IdRetry: return "Újra";
    case mb::IdIgnore: return "Kihagyás";
    case mb::IdYes: return "Igen";
    case mb::IdNo: return "Nem";
    default: return "";
  }
}

QString lines(const std::string& text) {
  QString s = QString::fromStdString(text);
  // CR LF goes first; the other way round, "a\r\nb" would get two line breaks instead of one.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

// A box asked for without a title bears the program's name.
QString boxTitle(const std::string& title) {
  return title.empty() ? QGuiApplication::applicationDisplayName() : QString::fromStdString(title);
}

// The box itself: closing it (Esc, close box) gives escapeResult.
class Box : public QDialog {
 public:
  explicit Box(int escapeResult) : escape_(escapeResult) {}
  int result = 0;
  bool done = false;
  // The first answer stands: a close event after a button press cannot replace it.
  void finish(int r) {
    if (done) return;
    result = r;
    done = true;
    hide();
  }

 protected:
  // QDialog's own handling of Esc would hide the box without recording escape_, and runBox() would
  // return 0.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) {
      finish(escape_);
      return;
    }
    QDialog::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    finish(escape_);
    e->accept();
  }

 private:
  int escape_;
};

// Shows the box and waits for the answer in a loop of its own. The program's queue is not
// read meanwhile: what arrives there waits for the caller.
int runBox(Box& box, const std::string& title, const std::string& className,
           const std::vector<std::pair<int, QPushButton*>>& buttons) {
  box.setWindowModality(Qt::ApplicationModal);
  pushModalTop(&box);
  box.show();
  box.raise();
  box.activateWindow();
  // Searched only once the box is shown, so a script's action runs with the box already up. A
  // negative result leaves the answer to the user.
  const int scripted = takeScriptedAnswer(title, className);
  if (scripted >= 0) {
    // The click is delayed so that it happens inside the loop below. buttons may be captured by
    // reference because the caller keeps it until runBox() returns. A code that no button has
    // closes the box with 0.
    QTimer::singleShot(0, &box, [&box, scripted, &buttons] {
      for (auto& [code, b] : buttons)
        if (code == scripted) {
          b->click();
          return;
        }
      box.finish(0);
    });
  }
  while (!box.done && box.isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  popModalTop(&box);
  return box.result;
}

}  // namespace

// Tries the owning top-level window, then the window around the owner's widget, then the active
// window; the result can be null.
QWidget* ownerWidget(const WindowPtr& owner) {
  if (QWidget* top = owningTopLevel(nullptr, owner)) return top;
  if (owner && owner->widget()) return owner->widget()->window();
  return QApplication::activeWindow();
}

void placeOverOwner(QDialog& dlg, QWidget* owner) {
  if (!owner) return;
  QWidget* top = owner->window();
  dlg.winId();  // the native window, so that it can be made transient
  if (QWindow* w = dlg.windowHandle(); w && top->windowHandle()) w->setTransientParent(top->windowHandle());
  // Sized before it is moved, since centring needs the size: a 300 x 120 box over a frame centred
  // at (500, 400) goes to (350, 340).
  dlg.adjustSize();
  dlg.move(top->frameGeometry().center() - QPoint(dlg.width() / 2, dlg.height() / 2));
}

// An unknown set falls back to OK, so the list is never empty; ConfirmBox() relies on that when it
// subtracts 1 from its size.
std::vector<int> confirmButtons(int buttons) {
  switch (buttons) {
    case mb::OkCancel: return {mb::IdOk, mb::IdCancel};
    case mb::AbortRetryIgnore: return {mb::IdAbort, mb::IdRetry, mb::IdIgnore};
    case mb::YesNoCancel: return {mb::IdYes, mb::IdNo, mb::IdCancel};
    case mb::YesNo: return {mb::IdYes, mb::IdNo};
    case mb::RetryCancel: return {mb::IdRetry, mb::IdCancel};
    default: return {mb::IdOk};
  }
}

void scriptModalAnswer(const std::string& titleOrClass, std::function<int()> action) {
  scripts().push_back({titleOrClass, std::move(action)});
}

// Takes the oldest matching entry and leaves the others in order. The entry is erased before its
// action runs, so the action may add scripts or open another box without disturbing this search.
// An entry without an action answers 0.
int takeScriptedAnswer(const std::string& title, const std::string& className) {
  auto& s = scripts();
  for (auto it = s.begin(); it != s.end(); ++it) {
    if (it->match == title || it->match == className) {
      auto action = std::move(it->action);
      s.erase(it);
      return action ? action() : 0;
    }
  }
  return -1;
}

int ConfirmBox(const WindowPtr& owner, const std::string& text, const std::string& title, int buttons,
               int style, int defaultButton) {
  // A box asked for on another thread (an error raised there) shows on the GUI thread; the
  // asking thread waits for the answer.
  if (QCoreApplication::instance() && !isGuiThread()) {
    int answer = 0;
    // Capturing by reference works because this thread stays blocked until the box is answered.
    runOnGuiAndWait([&] { answer = ConfirmBox(owner, text, title, buttons, style, defaultButton); });
    return answer;
  }
  assertGuiThread();
  const std::vector<int> codes = confirmButtons(buttons);
  const bool hasCancel = std::find(codes.begin(), codes.end(), mb::IdCancel) != codes.end();
  // The result of Esc and the close box: Cancel if offered, the only button's code in a plain OK
  // box, otherwise 0, as for Yes/No.
  Box box(hasCancel ? mb::IdCancel : (codes.size() == 1 ? codes[0] : 0));
  box.setWindowTitle(boxTitle(title));
  auto* outer = new QVBoxLayout(&box);
  auto* row = new QHBoxLayout;
  QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
  // Icon and default button share the style number: in 304 = 48 + 256 this mask finds the warning
  // icon, and 0xF00 below finds the second button.
  switch (style & 0xF0) {
    case mb::IconError: icon = QStyle::SP_MessageBoxCritical; break;
    case mb::IconQuestion: icon = QStyle::SP_MessageBoxQuestion; break;
    case mb::IconWarning: icon = QStyle::SP_MessageBoxWarning; break;
    case mb::IconInformation: icon = QStyle::SP_MessageBoxInformation; break;
    default: break;
  }
  if (icon != QStyle::SP_CustomBase) {
    auto* pic = new QLabel;
    pic->setPixmap(box.style()->standardIcon(icon).pixmap(32, 32));
    row->addWidget(pic, 0, Qt::AlignTop);
  }
  row->addWidget(new QLabel(lines(text)), 1);
  outer->addLayout(row);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch();
  std::vector<std::pair<int, QPushButton*>> pushButtons;
  // An explicit defaultButton, even 0, overrides the bits in the style.
  const int def = defaultButton >= 0 ? defaultButton : (style & 0xF00);
  const std::size_t defIndex = def == mb::Default3 ? 2 : def == mb::Default2 ? 1 : 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    auto* b = new QPushButton(QString::fromUtf8(buttonCaption(codes[i])));
    const int code = codes[i];
    QObject::connect(b, &QPushButton::clicked, &box, [&box, code] { box.finish(code); });
    buttonRow->addWidget(b);
    pushButtons.emplace_back(code, b);
    // Limited to the last button: Default3 on a Yes/No box gives min(2, 1), the No button.
    if (i == std::min(defIndex, codes.size() - 1)) {
      b->setDefault(true);
      b->setFocus();
    }
  }
  outer->addLayout(buttonRow);
  box.setMinimumWidth(titleBarWidth(title));  // the window manager cuts a title wider than its box
  placeOverOwner(box, ownerWidget(owner));
  return runBox(box, title, "ConfirmBox", pushButtons);
}

void MsgBox(const std::string& text, const std::string& title) {
  ConfirmBox(nullptr, text, title, mb::Ok, 0);
}

int ALERT(const std::string& text, const std::vector<std::string>& choices) {
  if (QCoreApplication::instance() && !isGuiThread()) {
    int answer = 0;
    runOnGuiAndWait([&] { answer = ALERT(text, choices); });
    return answer;
  }
  assertGuiThread();
  Box box(0);
  box.setWindowTitle(boxTitle({}));
  auto* outer = new QVBoxLayout(&box);
  outer->addWidget(new QLabel(lines(text)));
  auto* buttonRow = new QHBoxLayout;
  std::vector<std::pair<int, QPushButton*>> pushButtons;
  // An empty list still gets one button, OK, which answers 1.
  const std::vector<std::string> list = choices.empty() ? std::vector<std::string>{"OK"} : choices;
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto* b = new QPushButton(QString::fromStdString(list[i]));
    const int n = int(i) + 1;
    QObject::connect(b, &QPushButton::clicked, &box, [&box, n] { box.finish(n); });
    buttonRow->addWidget(b);
    pushButtons.emplace_back(n, b);
    if (i == 0) b->setFocus();
  }
  outer->addLayout(buttonRow);
  placeOverOwner(box, ownerWidget(nullptr));
  // The script search gets an empty title, not the program name shown on the box, so scripts
  // address this box by the class name ALERT.
  return runBox(box, "", "ALERT", pushButtons);
}

}  // namespace platform::gui
