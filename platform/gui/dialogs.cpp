#include "platform/gui/dialogs.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFontDialog>

#include <deque>

#include "platform/gui/events.h"
#include "platform/gui/ownership.h"
#include "platform/gui/presparam.h"
#include "platform/gui/owned.h"
#include "platform/gui/qtconv.h"

namespace platform::gui {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

struct TextScript {
  std::string match;
  std::optional<std::string> answer;
};
std::deque<TextScript>& textScripts() {
  static std::deque<TextScript> s;
  return s;
}

// -1: no script; 0: cancel; 1: answer in out.
int takeText(const std::string& title, const std::string& cls, std::string& out) {
  auto& s = textScripts();
  for (auto it = s.begin(); it != s.end(); ++it) {
    if (it->match == title || it->match == cls) {
      const int r = it->answer ? 1 : 0;
      if (it->answer) out = *it->answer;
      s.erase(it);
      return r;
    }
  }
  return -1;
}

// "*.DBF" -> "*.[dD][bB][fF]": masks match whatever case the file names have.
QString caseless(const std::string& mask) {
  QString out;
  for (QChar c : qs(mask)) {
    if (c.isLetter() && c.toLower() != c.toUpper()) out += QStringLiteral("[%1%2]").arg(c.toLower()).arg(c.toUpper());
    else out += c;
  }
  return out;
}

// Runs a dialog modally; a scripted answer closes it as soon as it shows.
template <class D>
int runDialog(D& dlg, const std::string& title, const std::string& cls, std::string& scripted, bool& hasScript) {
  std::string answer;
  const int s = takeText(title, cls, answer);
  hasScript = s >= 0;
  if (hasScript) {
    scripted = answer;
    QDialog& base = dlg;  // done() is public on the base
    QTimer::singleShot(0, &dlg, [&base, s] { base.done(s == 1 ? QDialog::Accepted : QDialog::Rejected); });
  }
  pushModalTop(&dlg);
  const int r = dlg.exec();
  popModalTop(&dlg);
  return r;
}

std::optional<std::string> fileDialog(VygFileDialog& d, const WindowPtr& owner, const std::string& start, bool save) {
  assertGuiThread();
  QFileDialog dlg(nullptr, qs(d.title));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dlg.setViewMode(QFileDialog::List);
  QStringList filters;
  std::string startMask;
  QString folder = qs(start);
  // A start path may end in a mask ("/data/*.dbf"): the folder opens with that mask first.
  if (const QFileInfo fi(folder); folder.contains('*') || folder.contains('?')) {
    startMask = fi.fileName().toStdString();
    folder = fi.path();
  }
  if (!startMask.empty()) filters << QStringLiteral("%1 (%2)").arg(qs(startMask), caseless(startMask));
  for (const auto& [desc, mask] : d.fileFilters)
    filters << QStringLiteral("%1 (%2)").arg(qs(desc.empty() ? mask : desc), caseless(mask));
  if (!filters.isEmpty()) dlg.setNameFilters(filters);
  if (!folder.isEmpty()) {
    const QFileInfo fi(folder);
    if (fi.isDir()) dlg.setDirectory(folder);
    else {
      dlg.setDirectory(fi.path());
      dlg.selectFile(fi.fileName());
    }
  }
  if (!d.defExtension.empty()) dlg.setDefaultSuffix(qs(d.defExtension).toLower());
  std::string scripted;
  bool hasScript = false;
  placeOverOwner(dlg, ownerWidget(owner));
  const int r = runDialog(dlg, d.title, "VygFileDialog", scripted, hasScript);
  if (r != QDialog::Accepted) return std::nullopt;
  std::string path = hasScript ? scripted : (dlg.selectedFiles().isEmpty() ? std::string() : dlg.selectedFiles().first().toStdString());
  if (path.empty()) return std::nullopt;
  // The default extension goes on a name that has none (QFileDialog does so for typed
  // names; a scripted or pasted one gets the same).
  if (save && !d.defExtension.empty() && QFileInfo(qs(path)).suffix().isEmpty())
    path += "." + QString::fromStdString(d.defExtension).toLower().toStdString();
  return path;
}

}  // namespace

void scriptDialogText(const std::string& titleOrClass, std::optional<std::string> answer) {
  textScripts().push_back({titleOrClass, std::move(answer)});
}

const ClassInfo& VygFileDialog::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygFileDialog", {}).done();
  return info;
}

std::optional<std::string> VygFileDialog::open(const WindowPtr& owner, const std::string& start) {
  return fileDialog(*this, owner, start, false);
}

std::optional<std::string> VygFileDialog::saveAs(const WindowPtr& owner, const std::string& start) {
  return fileDialog(*this, owner, start, true);
}

const ClassInfo& VygFontDialog::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygFontDialog", {}).done();
  return info;
}

std::optional<std::string> VygFontDialog::display(const WindowPtr& owner) {
  assertGuiThread();
  QFont preset = qtFont(std::to_string(int(nominalPointSize)) + "." + (familyName.empty() ? "Arial" : familyName));
  QFontDialog dlg(preset, nullptr);
  dlg.setOption(QFontDialog::DontUseNativeDialog, true);
  placeOverOwner(dlg, ownerWidget(owner));
  dlg.setWindowTitle(qs(title));
  std::string scripted;
  bool hasScript = false;
  const int r = runDialog(dlg, title, "VygFontDialog", scripted, hasScript);
  if (r != QDialog::Accepted) return std::nullopt;
  if (hasScript) return scripted;
  const QFont f = dlg.selectedFont();
  std::string name = std::to_string(int(std::lround(f.pointSizeF()))) + "." + f.family().toStdString();
  if (f.bold()) name += " Bold";
  if (f.italic()) name += " Italic";
  return name;
}

// --- tab page ---

const ClassInfo& VygTabPage::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygTabPage", {&Window::staticClassInfo()}).done();
  return info;
}

bool VygTabPage::maximize() {
  auto p = parent();
  QWidget* host = p ? p->childHost() : nullptr;
  if (!host) return false;
  return setPosAndSize({0, 0}, {double(host->width()), double(host->height())});
}

// --- text-mode window ---

namespace {
class CrtView : public QWidget {
 public:
  CrtView(VygCrt* owner, QWidget* host) : QWidget(host), owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (Window::fromWidget(this) == owner_) owner_->paintGrid(this);
  }

 private:
  VygCrt* owner_;
};
}  // namespace

const ClassInfo& VygCrt::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygCrt", {&Window::staticClassInfo()}).done();
  return info;
}

VygCrt::VygCrt(WindowPtr parent, WindowPtr owner, Point pos, int maxRow, int maxCol)
    : Window(parent ? parent : AppDesktop(), std::move(owner), pos, {}), maxRow_(std::max(0, maxRow)),
      maxCol_(std::max(0, maxCol)) {
  rows_.assign(size_t(maxRow_ + 1), std::u32string(size_t(maxCol_ + 1), U' '));
}

Window& VygCrt::create() {
  size_ = {double(XSize()), double(YSize())};
  return Window::create();
}

QWidget* VygCrt::makeWidget(QWidget* host) {
  auto* w = new CrtView(this, host);
  if (!host) w->setWindowFlag(Qt::Window);
  w->setFont(qtFont(std::to_string(std::max(6, fontHeight * 3 / 4 - 2)) + ".Courier New"));
  return w;
}

bool VygCrt::dispOutAt(int row, int col, const std::string& text) {
  if (row < 0 || row > maxRow_ || col < 0 || col > maxCol_) return false;
  const std::u32string t = QString::fromStdString(text).toStdU32String();
  for (size_t i = 0; i < t.size() && col + int(i) <= maxCol_; ++i) rows_[size_t(row)][size_t(col) + i] = t[i];
  invalidateRect();
  return true;
}

std::string VygCrt::screenRow(int row) const {
  if (row < 0 || row > maxRow_) return {};
  return QString::fromStdU32String(rows_[size_t(row)]).toStdString();
}

std::pair<int, int> VygCrt::cellAt(Point p) const {
  const int qy = YSize() - 1 - roundPixel(p.y);
  const int row = qy / fontHeight, col = roundPixel(p.x) / fontWidth;
  return {std::clamp(row, 0, maxRow_), std::clamp(col, 0, maxCol_)};
}

VygCrtGetPtr VygCrt::addGet(int row, int col, Value block, std::string name, std::string picture) {
  auto self = std::static_pointer_cast<VygCrt>(shared_from_this());
  auto g = std::make_shared<VygCrtGet>(self, row, col, std::move(block), std::move(name), std::move(picture));
  gets_.push_back(g);
  g->updateBuffer();
  return g;
}

VygCrtGet::VygCrtGet(std::weak_ptr<VygCrt> crt, int row, int col, Value block, std::string name, std::string picture)
    : GetEngine(std::move(block), std::move(name), std::move(picture)), crt_(std::move(crt)), row_(row), col_(col) {}

GetEngine& VygCrtGet::display() {
  auto crt = crt_.lock();
  if (!crt) return *this;
  // A shorter value than the one shown before blanks the rest, so no old tail stays.
  std::string text = Buffer();
  if (Length() < shown_) text.append(std::size_t(shown_ - Length()), ' ');
  shown_ = Length();
  crt->dispOutAt(row_, col_, text);
  return *this;
}

void VygCrt::handleEvent(int code, const Value& mp1, const Value& mp2) {
  switch (code) {
    case ev::LbDown: case ev::LbUp: case ev::LbClick: case ev::LbDblClick:
    case ev::RbDown: case ev::RbUp: case ev::RbClick: case ev::Motion:
      if (mp1.kind() == Kind::Array && mp1.items().size() >= 2) {
        const auto [r, c] = cellAt({mp1.items()[0].numOr(), mp1.items()[1].numOr()});
        Window::handleEvent(code, Value::array({r, c}), mp2);
        return;
      }
      break;
    default: break;
  }
  Window::handleEvent(code, mp1, mp2);
}

void VygCrt::paintGrid(QWidget* w) {
  QPainter p(w);
  p.fillRect(w->rect(), Qt::black);
  p.setPen(QColor(192, 192, 192));
  for (int r = 0; r <= maxRow_; ++r) {
    for (int c = 0; c <= maxCol_; ++c) {
      const char32_t ch = rows_[size_t(r)][size_t(c)];
      if (ch != U' ') p.drawText(QRect(c * fontWidth, r * fontHeight, fontWidth, fontHeight), Qt::AlignCenter,
                                 QString::fromStdU32String(std::u32string(1, ch)));
    }
  }
}

}  // namespace platform::gui
