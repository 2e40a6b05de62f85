#include "proclib/msgbox/myconfirmbox.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appsvc/textsplit.h"
#include "classlib/buttons/kvpbinnerstatic.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/sysutil/strhelpers.h"
#include "platform/sys/heldfolder.h"
#include "platform/gui/controls.h"
#include "platform/gui/desktop.h"
#include "platform/gui/drawable.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/ownership.h"
#include "platform/text/strings.h"

namespace kerno {

using platform::Args;
using platform::ObjectPtr;
using platform::Point;
using platform::Size;
using platform::Value;
namespace gui = platform::gui;

namespace {

// Layout of the box.
constexpr double Gap = 5;           // between buttons
constexpr double Margin = 18;       // around text and button row
constexpr double LineSpacing = 2;
constexpr const char* ButtonFont = "8.Helvetica";
constexpr const char* DefaultTextFont = "8.Helvetica";
constexpr const char* ReferenceCaption = "Abbrechen";
// Hundredths of a second a box that comes up unasked takes no input, and the window behind a
// box that went by itself neither.
constexpr int kUnaskedPause = 50;

// The system message row of a button-set code; 0 for a code that has none.
int captionRow(int code) {
  switch (code) {
    case 0: return vexa2::msg::MbOk;
    case 1: return vexa2::msg::MbOkCancel;
    case 2: return vexa2::msg::MbAbortRetryIgnore;
    case 3: return vexa2::msg::MbYesNoCancel;
    case 4: return vexa2::msg::MbYesNo;
    case 5: return vexa2::msg::MbRetryCancel;
    default: return 0;
  }
}

// Icon flags become the icon codes; any other number is an icon code already.
int iconCode(int style) {
  switch (style) {
    case 64: return icon::Information;
    case 32: return icon::Question;
    case 16: return icon::Error;
    case 48: return icon::Warning;
    default: return style;
  }
}

int defaultNumber(int flag) {
  switch (flag) {
    case 0: return 1;
    case 256: return 2;
    case 512: return 3;
    default: return flag;
  }
}

// The first character after the first marker (UTF-8), "" when there is none.
std::string hotLetter(const std::string& caption, char marker) {
  const auto at = caption.find(marker);
  if (at == std::string::npos || at + 1 >= caption.size()) return {};
  return platform::SUBSTR(caption.substr(at + 1), 1, 1);
}

// The key code of one character: its CP852 code, as typed keys arrive.
int charCode(const std::string& ch) { return platform::ASC(ch); }

// Text-box width and height as the box measures them: upper-right less lower-left.
Size textBox(const gui::PresSpacePtr& ps, const std::string& text) {
  const auto b = ps->queryTextBox(text);
  return {b[2].x - b[1].x, b[2].y - b[1].y};
}

}  // namespace

std::vector<std::string> boxButtonCaptions(int buttonSet) {
  std::vector<std::string> out;
  const int row = captionRow(buttonSet);
  if (!row) return out;
  const Value cell = vexa2::GETSYSMSG(row);
  if (cell.isArray())
    for (const Value& c : cell.items()) out.push_back(c.textOr());
  return out;
}

int boxAnswer(int n, int buttonSet) {
  switch (buttonSet) {
    case 2: return n + 2;
    case 3: return n == 3 ? 2 : n + 5;
    case 4: return n + 5;
    case 5: return n == 1 ? 4 : 2;
    default: return n;
  }
}

std::vector<std::string> boxLines(const Value& text) {
  std::vector<std::string> lines;
  // An empty line keeps its height as a blank.
  const auto add = [&lines](std::string_view line) { lines.emplace_back(line.empty() ? std::string_view(" ") : line); };
  if (text.isText()) {
    const std::string& t = text.text();
    std::size_t from = 0;
    for (std::size_t at = 0; at < t.size(); ++at) {
      if (!vexa2::isBoxLineBreak(t, at)) continue;
      add(std::string_view(t).substr(from, at - from));
      from = at + 1;
    }
    add(std::string_view(t).substr(from));
  } else if (text.isArray()) {
    for (const Value& l : text.items()) add(l.textOr());
  }
  return lines;
}

std::pair<int, int> boxHotKeys(const std::string& caption) {
  std::string letter = hotLetter(caption, '&');
  if (letter.empty()) letter = hotLetter(caption, '~');
  if (letter.empty()) return {0, charCode(platform::LOWER(platform::SUBSTR(caption, 1, 1)))};
  return {gui::key::altChar(charCode(platform::UPPER(letter))), charCode(platform::LOWER(letter))};
}

bool boxWindowsAvailable() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) && gui::isGuiThread();
}

Point CENTERPOS(Size size, Size reference) {
  return {std::trunc((reference.w - size.w) / 2), std::trunc((reference.h - size.h) / 2)};
}

int MYCONFIRMBOX(const Value& owner, const Value& text, const Value& title, const Value& buttons, const Value& style,
                 const Value& defaultButton, const Value& font, const Value& colour, const Value& focusFrame,
                 const Value& sameWidth, std::string_view routine) {
  MessageBoxRequest box;
  box.routine = std::string(routine);
  box.owner = owner;
  box.title = title.isText() ? title.text() : std::string();
  box.lines = boxLines(text.isNil() ? Value("") : text);
  if (text.isText()) {
    box.text = text.text();
  } else {
    for (std::size_t i = 0; i < box.lines->size(); ++i) box.text += (i ? ";" : "") + (*box.lines)[i];
  }
  const int buttonSet = buttons.isNil() ? 0 : buttons.isNumber() ? static_cast<int>(buttons.num()) : -1;
  box.buttons.clear();
  if (buttonSet >= 0) {
    box.buttons = boxButtonCaptions(buttonSet);
    box.bitmaps.assign(box.buttons.size(), 0);
    box.enabled.assign(box.buttons.size(), true);
  } else if (buttons.isArray()) {
    for (const Value& b : buttons.items()) {
      if (b.isArray()) {
        const auto& e = b.items();
        box.buttons.push_back(e.size() > 1 ? e[1].textOr() : std::string());
        box.bitmaps.push_back(!e.empty() && e[0].isNumber() ? static_cast<int>(e[0].num()) : 0);
        box.enabled.push_back(!(e.size() == 3 && e[2].isLogical() && !e[2].logical()));
      } else {
        box.buttons.push_back(b.textOr());
        box.bitmaps.push_back(0);
        box.enabled.push_back(true);
      }
    }
  }
  // A box needs a button to end by: an unknown set or an empty list gets OK.
  if (box.buttons.empty()) {
    box.buttons = boxButtonCaptions(0);
    box.bitmaps.assign(1, 0);
    box.enabled.assign(1, true);
  }
  box.style = style.isNumber() ? iconCode(static_cast<int>(style.num())) : 0;
  int def = defaultButton.isNumber() ? defaultNumber(static_cast<int>(defaultButton.num())) : 1;
  if (def > static_cast<int>(box.buttons.size()) || def < 1) def = 1;
  box.defaultButton = def;
  box.font = font.isText() ? font.text() : DefaultTextFont;
  box.colour = colour.isNumber() ? static_cast<long>(colour.num()) : 1;
  box.focusFrame = focusFrame.isLogical() && focusFrame.logical();
  box.sameWidth = !sameWidth.isLogical() || sameWidth.logical();
  box.freshAnswer = FreshAnswerBoxes::active();
  box.over = BoxesEndWhen::current();
  // A file below a work folder held by its descriptor is named as the clerk knows it, in the
  // text the box comes with and in what it shows later.
  box.text = platform::sys::shownNames(box.text);
  if (auto now = BoxesEndWhen::currentText())
    box.textNow = [now = std::move(now), given = std::string(), shown = std::string()]() mutable {
      if (std::string text = now(); text != given || shown.empty()) {
        given = std::move(text);
        shown = platform::sys::shownNames(given);
      }
      return shown;
    };
  if (box.lines)
    for (std::string& line : *box.lines) line = platform::sys::shownNames(line);
  const int chosen = messageBoxPresenter()->show(box);
  return buttonSet >= 0 ? boxAnswer(chosen, buttonSet) : chosen;
}

// ---- The box window ------------------------------------------------------------------------

namespace {

struct Line {
  Point pos;
  std::string text;
  Size size;
};

// What the box's callbacks share with its loop; it outlives the call as long as a
// callback of a window that is not yet gone still holds it.
struct BoxState {
  bool exit = false;
  int select = 0;
  std::vector<Line> lines;
  long colour = 1;
  std::string font;
  gui::PresSpacePtr ps;  // the drawing area's, made at the first paint
  int segment = 0;
};

// Draws the lines into a retained segment at the first paint and replays it afterwards.
void repaint(const std::shared_ptr<BoxState>& st, const gui::WindowPtr& area) {
  if (!st->ps) {
    st->ps = area->lockPS();
    if (!st->ps) return;
  }
  st->ps->setFont(st->font);
  st->ps->setAttrString(Value::array({Value(static_cast<double>(st->colour))}));
  if (st->segment == 0) {
    st->segment = st->ps->openSegment();
    const int before = st->ps->setDrawMode(2);
    for (const auto& l : st->lines) st->ps->stringAt(l.pos, l.text);
    st->ps->closeSegment();
    st->ps->setDrawMode(before);
  }
  st->ps->drawSegment(st->segment);
}

// The box's place: centred over the owner, in desktop coordinates.
void moveToOwner(gui::VygDialog& box) {
  const Size size = box.currentSize();
  const gui::WindowPtr owner = box.owner();
  const gui::WindowPtr desktop = gui::AppDesktop();
  Point pos;
  // An owner not on the screen (the main window made but not yet shown while the start
  // finishes a broken-off task) gives no place: the box opens in the middle of the screen,
  // over the program's picture, not where that hidden window happens to lie.
  if (!owner || owner == desktop || owner->Status() != 1 || !owner->isVisible()) {
    pos = CENTERPOS(size, desktop->currentSize());
  } else {
    pos = CENTERPOS(size, owner->currentSize());
    for (gui::WindowPtr w = owner; w && w != desktop; w = w->parent()) {
      // A window of its own on the screen (a progress window made for a form) has its place
      // on the desktop, not in its parent's terms: the walk up ends there.
      const bool own = w->floatsOverParent();
      const Point p = own ? w->desktopPos() : w->currentPos();
      pos.x += p.x;
      pos.y += p.y;
      if (auto* d = dynamic_cast<gui::VygDialog*>(w.get()); d && d->drawingArea()) {
        // The frame's own border (a frame widened for its title gained beside the area).
        const double shift = (w->currentSize().w - d->titleWidening() - d->drawingArea()->currentSize().w) / 4;
        pos.x += shift;
        pos.y += shift;
      }
      if (own) break;
    }
  }
  box.setPos(pos, false);
}

// A box's place at pos kept on the screen's usable area, and off its lower left margin.
Point onScreen(Point pos, Size size) {
  Point p = gui::keepOnScreen(pos, size);
  p.x = std::max(p.x, 5.0);
  p.y = std::max(p.y, 30.0);
  return p;
}

void keepOnScreen(gui::VygDialog& box) {
  box.setPos(onScreen(box.currentPos(), box.currentSize()), false);
  box.openWherePlaced();  // centred on its owner already, off the screen's lower left margin
}

// Disables a created button without the class library's Disable, which dispatches the
// pending events: they belong to the box's own loop (hot keys), not to its building.
void disableButton(vexa2::kvPushButton& b) {
  b.gui::Window::disable();
  if (auto area = b.BitmapArea()) {
    area->disable();
    b.PaintBitmap();
  }
  if (auto area = b.TextArea()) area->disable();
}

ObjectPtr resolveOwner(const Value& given) {
  ObjectPtr owner = given.isObject() ? given.object() : nullptr;
  if (!owner) owner = vexa2::GETACTIVEDIALOG();
  if (!owner || !owner->isDerivedFrom("VygDialog")) owner = vexa2::GETAPP();
  // A window already gone cannot hold the box: the desktop does.
  if (!owner || owner->Status() != 1) owner = gui::AppDesktop();
  return owner;
}

}  // namespace

namespace {
thread_local int t_freshAnswer = 0;
}  // namespace

FreshAnswerBoxes::FreshAnswerBoxes() { ++t_freshAnswer; }
FreshAnswerBoxes::~FreshAnswerBoxes() { --t_freshAnswer; }
bool FreshAnswerBoxes::active() { return t_freshAnswer > 0; }

namespace {
thread_local std::function<bool()> t_boxesOver;

thread_local std::function<std::string()> t_boxesText;
}  // namespace

BoxesEndWhen::BoxesEndWhen(std::function<bool()> over, std::function<std::string()> textNow)
    : previous_(std::move(t_boxesOver)), previousText_(std::move(t_boxesText)) {
  t_boxesOver = std::move(over);
  t_boxesText = std::move(textNow);
}
BoxesEndWhen::~BoxesEndWhen() {
  t_boxesOver = std::move(previous_);
  t_boxesText = std::move(previousText_);
}
std::function<bool()> BoxesEndWhen::current() { return t_boxesOver; }
std::function<std::string()> BoxesEndWhen::currentText() { return t_boxesText; }

// The boxes open on this thread, the innermost last.
thread_local std::vector<std::weak_ptr<gui::VygDialog>> t_openBoxes;

void closeInnermostBox() {
  if (t_openBoxes.empty()) return;
  if (auto box = t_openBoxes.back().lock()) gui::PostAppEvent(gui::ev::Close, Value(), Value(), box);
}

// The innermost box's loop wakes and ends; each outer one ends as its turn comes back. The
// forms and the input dialog under them leave as their Esc leaves them (the dialog's loop).
void sessionEnds(bool ending) { gui::setSessionEnding(ending); }

bool sessionEnding() { return gui::sessionEnding(); }

int runConfirmBox(const MessageBoxRequest& req) {
  if (gui::sessionEnding()) return 0;
  const gui::WindowPtr focusBefore = gui::SetAppFocus();
  const auto owner = std::dynamic_pointer_cast<gui::Window>(resolveOwner(req.owner));
  const std::vector<std::string> lines = req.lines ? *req.lines : boxLines(Value(req.text));
  const std::size_t count = req.buttons.size();

  auto st = std::make_shared<BoxState>();
  st->colour = req.colour;
  st->font = req.font.empty() ? DefaultTextFont : req.font;

  auto box = std::make_shared<gui::VygDialog>(gui::AppDesktop(), owner, Point{0, 0}, Size{100, 100}, Value(), false);
  box->minButton = box->maxButton = false;
  box->taskList = false;
  box->border = 4;
  box->setTitle(req.title);
  std::weak_ptr<gui::VygDialog> weakBox = box;
  box->on.close = [st, weakBox](const Args&) {
    if (auto b = weakBox.lock()) b->hide();
    st->exit = true;
    return Value();
  };
  box->create();
  const gui::WindowPtr area = box->drawingArea();
  area->setFontCompoundName(ButtonFont);
  std::weak_ptr<gui::Window> weakArea = area;
  area->on.paint = [st, weakArea](const Args&) {
    if (auto a = weakArea.lock()) repaint(st, a);
    return Value();
  };

  // The icon.
  Size iconSize{0, 0};
  std::shared_ptr<gui::VygStatic> iconCtl;
  if (req.style != 0) {
    iconCtl = std::make_shared<gui::VygStatic>(area, nullptr, Point{0, 0}, Size{32, 32});
    iconCtl->type = 4;
    iconCtl->setCaption(std::to_string(req.style));
    iconCtl->create();
    iconSize = iconCtl->currentSize();
  }

  // Captions: hot keys, the longest caption, whether any button shows a picture.
  const gui::PresSpacePtr ps = area->lockPS();
  ps->setFont(ButtonFont);
  std::vector<std::pair<int, int>> hotKeys;  // {key code, button number}
  std::vector<std::string> measured;
  std::string longest = ReferenceCaption;
  long longestLen = 9;
  bool anyBitmap = false;
  for (std::size_t i = 0; i < count; ++i) {
    std::string caption = req.buttons[i];
    if (i < req.bitmaps.size() && req.bitmaps[i] != 0) anyBitmap = true;
    long len = static_cast<long>(platform::LEN(caption));
    const auto [altCode, plainCode] = boxHotKeys(caption);
    if (altCode != 0) {
      caption = vexa2::CHRSWAP(caption, "&");
      --len;
    }
    hotKeys.push_back({altCode, static_cast<int>(i) + 1});
    // A box that came up unasked takes no single letter: the clerk typing on into the form
    // behind it would answer it unseen (the "k" of a word giving up a wait, the program ended).
    if (!req.freshAnswer) hotKeys.push_back({plainCode, static_cast<int>(i) + 1});
    if (len > longestLen) {
      longest = caption;
      longestLen = len;
    }
    measured.push_back(caption);
  }

  // Button sizes and the width of the row.
  std::vector<Size> sizes;
  double rowWidth = 0;
  if (req.sameWidth) {
    const Size b = textBox(ps, longest);
    Size common{b.w * 1.5, b.h * 2};
    if (anyBitmap) common.w += common.h;
    sizes.assign(count, common);
    rowWidth = static_cast<double>(count) * (common.w + Gap);
  } else {
    for (const auto& c : measured) {
      const Size b = textBox(ps, c);
      Size own{b.w * 1.5, b.h * 1.8};
      if (anyBitmap) own.w += own.h;
      sizes.push_back(own);
      rowWidth += own.w + Gap;
    }
  }
  const double buttonH = sizes.empty() ? 0 : sizes.back().h;

  // The text laid out: its lines measured in the text font (a long one wraps at a readable
  // width rather than stretch the box across the screen), the box sized to them (at least as
  // wide as its title, which the window manager would cut otherwise; what it gains is shared
  // by both sides of the content), the lines placed (centred in the text block without an
  // icon, beside the icon with one), the icon, and where the buttons go. Again whenever the
  // text changes while the box stands.
  const auto layOut = [&](const std::vector<std::string>& given) {
    ps->setFont(st->font);
    const auto measure = [&ps](const std::string& t) { return textBox(ps, t).w; };
    const double readable = vexa2::readableLineWidth(measure);
    st->lines.clear();
    double textW = 0, textH = 0;
    for (const auto& line : given) {
      for (const auto& l : vexa2::wrapToWidth(line, readable, measure)) {
        const Size s = textBox(ps, l);
        st->lines.push_back({{0, 0}, l, s});
        textW = std::max(textW, s.w);
        textH += s.h + LineSpacing;
      }
    }
    if (iconCtl) textW += iconSize.w * 1.75;

    double W = std::max(rowWidth + Margin, textW + Margin);
    const double H = textH + 2 * buttonH + Margin;
    auto frame = box->calcFrameRect({0, 0, W, H});
    const double widen = gui::titleShortfall(*box, frame[2]);
    W += widen;
    frame[2] += widen;
    const double shift = std::floor(widen / 2);
    box->setSize({frame[2], frame[3]}, false);
    box->layoutFrame();  // the hidden box resizes its drawing area only when told
    const Size D = area->currentSize();

    Point P;
    if (!iconCtl) {
      P.x = rowWidth >= textW ? CENTERPOS({rowWidth, 2 * buttonH}, D).x + 2.5 : (W - textW) / 2;
    } else {
      P.x = 1.75 * iconSize.w + shift;
    }
    P.y = 2.25 * buttonH;
    for (std::size_t i = 0; i < st->lines.size(); ++i) {
      Line& l = st->lines[i];
      l.pos.x = iconCtl ? P.x : P.x + (textW - l.size.w) / 2;
      l.pos.y = P.y + textH - static_cast<double>(i + 1) * (l.size.h + LineSpacing);
    }
    if (iconCtl) iconCtl->setPos({iconSize.w / 3 + shift, D.h - 1.5 * iconSize.h});

    // The button row.
    Point B = rowWidth < textW ? CENTERPOS({rowWidth, 2 * buttonH}, {textW, textH})
                               : CENTERPOS({rowWidth, 2 * buttonH}, D);
    B.x += 2.5;
    if (iconCtl && rowWidth < textW) B.x += iconSize.w / 3;
    if (rowWidth < textW) B.x += shift;  // centred under the text block, which moved with it
    B.y = buttonH / 2;
    std::vector<Point> buttonsAt;
    for (std::size_t i = 0; i < count; ++i) {
      buttonsAt.push_back(B);
      B.x += sizes[i].w + Gap;
    }
    // What the box says, for the screen reader: its lines are drawn, not a label's.
    std::string said;
    for (const auto& line : given) said += (said.empty() ? "" : "\n") + line;
    if (QWidget* w = box->widget()) w->setAccessibleDescription(QString::fromStdString(said));
    return buttonsAt;
  };
  const std::vector<Point> buttonsAt = layOut(lines);
  moveToOwner(*box);

  std::vector<std::shared_ptr<vexa2::kvPushButton>> pushButtons;
  for (std::size_t i = 0; i < count; ++i) {
    auto b = std::make_shared<vexa2::kvPushButton>(area, nullptr, buttonsAt[i], sizes[i],
                                                    Value::array({Value::array({15, ButtonFont})}));
    b->SetCaption(Value(req.buttons[i]));
    if (i < req.bitmaps.size() && req.bitmaps[i] != 0) b->SetBitmap(Value(req.bitmaps[i]));
    b->AutoAccelerator(Value(false));
    b->cargo = Value(static_cast<double>(i + 1));
    b->tabStop = true;
    if (count >= 2) b->group = i == 0 ? 1 : i + 1 == count ? 3 : 2;
    const int number = static_cast<int>(i) + 1;
    b->Activate(Value::block([st, number](const Args&) {
      st->select = number;
      st->exit = true;
      return Value();
    }));
    // Esc on a button closes the box (Enter is the button's own key).
    b->XKeyboard(Value::block([weakBox](const Args& a) {
      if (a[0].numOr(0) == gui::key::Esc)
        if (auto bx = weakBox.lock()) gui::PostAppEvent(gui::ev::Close, Value(), Value(), bx);
      return Value();
    }));
    b->EnableFocusFrame(Value(req.focusFrame));
    b->Create();
    if (i < req.enabled.size() && !req.enabled[i]) disableButton(*b);
    pushButtons.push_back(b);
  }

  keepOnScreen(*box);
  box->setModalState(2);
  box->show();
  if (!pushButtons.empty()) gui::SetAppFocus(pushButtons[static_cast<std::size_t>(req.defaultButton - 1)]);
  // Let the window system activate the box, so that the focus is on the button before the
  // first key is read; what the user typed meanwhile waits in the queue.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (req.freshAnswer) {
    gui::dropTypeAhead();
    // Nobody reads a box in its first moment: what is pressed then, and a key held down from
    // before, was meant for the form behind it.
    gui::refuseInputFor(kUnaskedPause);
  }

  t_openBoxes.push_back(box);
  struct Opened {
    ~Opened() { t_openBoxes.pop_back(); }
  } opened;
  // The text changed while the box stands: laid out anew, the box keeping its middle where it
  // was (wherever the clerk moved it) and on the screen.
  std::string shownText = req.text;
  const auto showTextNow = [&] {
    std::string now = req.textNow();
    if (now == shownText) return;
    shownText = std::move(now);
    const Point at = box->currentPos();
    const Size before = box->currentSize();
    const std::vector<Point> moved = layOut(boxLines(Value(shownText)));
    for (std::size_t i = 0; i < pushButtons.size(); ++i) pushButtons[i]->setPos(moved[i]);
    if (const Size after = box->currentSize(); after.w != before.w || after.h != before.h)
      box->setPos(onScreen({at.x - std::trunc((after.w - before.w) / 2), at.y - std::trunc((after.h - before.h) / 2)},
                           after));
    if (st->ps && st->segment) st->ps->destroySegment(st->segment);
    st->segment = 0;
    // The old lines go from the area's drawing; the new ones are drawn at the next paint.
    if (auto* drawn = area->backing(false)) drawn->pixmap.fill(Qt::transparent);
    area->invalidateRect();
  };
  bool wentByItself = false;
  while (!st->exit && box->Status() == 1 && !gui::sessionEnding()) {
    Value mp1, mp2;
    ObjectPtr target;
    // A box that can end by itself, or whose text runs on, looks every tenth of a second.
    const int code = gui::AppEvent(mp1, mp2, target, req.over || req.textNow ? 10 : 0);
    if (req.over && req.over()) {
      st->select = req.defaultButton;
      wentByItself = true;
      break;
    }
    if (req.textNow) showTextNow();
    if (code == 0) continue;
    gui::dispatchEvent(code, mp1, mp2, target);
    if (code == gui::ev::Keyboard && mp1.isNumber()) {
      const int k = static_cast<int>(mp1.num());
      for (const auto& [key, number] : hotKeys) {
        const auto& b = pushButtons[static_cast<std::size_t>(number - 1)];
        if (key == k && b->isEnabled()) {
          gui::PostAppEvent(gui::ev::Activate, Value(), Value(), gui::WindowPtr(b));
          break;
        }
      }
    }
  }

  gui::CLEARKEYBUFFER();
  box->setModalState(1);
  if (st->ps && st->segment) st->ps->destroySegment(st->segment);
  st->ps.reset();
  area->on.paint = Value();
  box->on.close = Value();
  box->destroy();
  if (focusBefore && focusBefore->Status() == 1) {
    if (auto dlg = std::dynamic_pointer_cast<gui::Window>(vexa2::GETPARENTDIALOG(focusBefore));
        dlg && dlg->Status() == 1)
      gui::SetAppFocus(dlg);
    gui::SetAppFocus(focusBefore);
  } else if (owner && owner != gui::AppDesktop() && owner->Status() == 1 && owner->isVisible()) {
    // Nothing had the focus: the window the box was asked over is the active one again, so
    // that it does not stay behind whatever the window manager activates next.
    gui::SetAppFocus(owner);
  }
  // Gone by itself, the box leaves the clerk's next keys without their window: the Return
  // meant for its default must not reach the form behind it.
  if (wentByItself) gui::refuseInputFor(kUnaskedPause);
  gui::resumeTaskBusy();  // the task that asked works on
  return st->select;
}

}  // namespace kerno
