#include "classlib/appwin/confirmbox.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appsvc/textsplit.h"
#include "classlib/appsvc/winhelpers.h"
#include "platform/gui/controls.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/ownership.h"
#include "platform/gui/modal.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

int buttonCaptionRow(int buttons) {
  switch (buttons) {
    case gui::mb::OkCancel: return msg::MbOkCancel;
    case gui::mb::AbortRetryIgnore: return msg::MbAbortRetryIgnore;
    case gui::mb::YesNoCancel: return msg::MbYesNoCancel;
    case gui::mb::YesNo: return msg::MbYesNo;
    case gui::mb::RetryCancel: return msg::MbRetryCancel;
    default: return msg::MbOk;
  }
}

std::vector<std::string> confirmLines(const Value& text) {
  std::vector<std::string> lines;
  if (text.isText()) {
    // A carriage return ends a line as ";" does; a line feed after it stays with the next line.
    std::string cur;
    const std::string& all = text.text();
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (isBoxLineBreak(all, i)) {
        lines.push_back(cur);
        cur.clear();
      } else {
        cur += all[i];
      }
    }
    lines.push_back(cur);
  } else if (text.isArray()) {
    for (const Value& v : text.items()) lines.push_back(v.textOr());
  }
  for (auto& l : lines)
    if (l.empty()) l.push_back(' ');
  return lines;
}

ConfirmText::ConfirmText(std::shared_ptr<gui::PresSpace> ps, std::vector<std::string> lines)
    : ps_(std::move(ps)), lines_(std::move(lines)) {
  for (const auto& l : lines_) {
    const auto box = ps_->queryTextBox(l);
    const gui::Size sz{box[2].x - box[0].x, box[0].y - box[1].y};
    sizes_.push_back(sz);
    descent_ = -box[1].y;
    size_.w = std::max(size_.w, sz.w);
    size_.h += sz.h + 2;
  }
  pos_.assign(lines_.size(), gui::Point{0, 0});
}

ConfirmText::~ConfirmText() {
  if (segment_ > 0) ps_->destroySegment(segment_);
}

void ConfirmText::place(gui::Point origin, bool left) {
  double y = origin.y + size_.h;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    y -= sizes_[i].h + 2;
    pos_[i] = {left ? origin.x : origin.x + (size_.w - sizes_[i].w) / 2, y};
  }
}

void ConfirmText::repaint() {
  ps_->setAttrString(Value::array({1}));
  if (segment_ == 0) {
    // Recorded once; later paints replay it without measuring or laying out again.
    const int id = ps_->openSegment();
    if (id <= 0) return;
    const int mode = ps_->setDrawMode(2);
    for (std::size_t i = 0; i < lines_.size(); ++i) ps_->stringAt(pos_[i], lines_[i]);
    ps_->setDrawMode(mode);
    ps_->closeSegment();
    segment_ = id;
  }
  ps_->drawSegment(segment_);
}

namespace {

// The platform's icon number for an icon code: error, question, warning, information; any
// other number is taken as the platform's own.
int TRANSICON(int icon) {
  switch (icon) {
    case gui::mb::IconError: return 13;
    case gui::mb::IconQuestion: return 12;
    case gui::mb::IconWarning: return 14;
    case gui::mb::IconInformation: return 11;
    default: return icon;
  }
}

}  // namespace

namespace {
// What a box closed without a button (Esc, the close box) answers for each button set, as
// the callers of the desktop's numbering expect it.
int closedResult(int buttons) {
  switch (buttons) {
    case gui::mb::AbortRetryIgnore: return gui::mb::IdCancel;
    case gui::mb::YesNoCancel:
    case gui::mb::YesNo: return gui::mb::IdIgnore;
    case gui::mb::RetryCancel: return gui::mb::IdCancel;
    default: return 0;
  }
}
}  // namespace

gui::Point MOVETOOWNER(const ObjectPtr& owner, gui::Size size) {
  const gui::WindowPtr desktop = gui::AppDesktop();
  auto centre = [](gui::Size box, gui::Size ref) {
    return gui::Point{std::trunc((ref.w - box.w) / 2), std::trunc((ref.h - box.h) / 2)};
  };
  gui::WindowPtr w = asWindow(owner);
  gui::Point pos;
  if (!w || w == desktop || owner->isDerivedFrom("VygCrt")) {
    pos = centre(size, desktop->currentSize());
  } else {
    // Centred on the owner, then into the desktop's coordinates through the owner's parents.
    pos = centre(size, w->currentSize());
    gui::WindowPtr cur = w;
    while (cur && cur != desktop) {
      const gui::Point p = cur->currentPos();
      pos.x += p.x;
      pos.y += p.y;
      const gui::WindowPtr up = cur->parent();
      if (!up || up == desktop) break;
      // Positions inside a dialog count from its drawing area, which stands in from the
      // dialog's outer corner by its frame.
      auto dlg = std::dynamic_pointer_cast<gui::VygDialog>(up);
      if (!dlg) {
        auto holder = std::dynamic_pointer_cast<gui::VygDialog>(up->parent());
        if (holder && holder->drawingArea() == up) dlg = holder;
      }
      if (dlg && dlg->drawingArea()) {
        const gui::Point inner = dlg->drawingArea()->currentPos();
        pos.x += inner.x;
        pos.y += inner.y;
        cur = dlg;
      } else {
        cur = up;
      }
    }
  }
  return gui::keepOnScreen(pos, size);
}

namespace {

struct ButtonEntry {
  std::string caption;
  std::optional<int> bitmap;
  bool enabled = true;
};

// The hot letter of a caption: the character after the first "&", else after the first "~".
std::optional<char> hotLetter(const std::string& caption) {
  std::size_t at = caption.find('&');
  if (at == std::string::npos) at = caption.find('~');
  if (at == std::string::npos || at + 1 >= caption.size()) return std::nullopt;
  return caption[at + 1];
}

// Turns the active window's input and validation off while a box is up, and back on when
// it closes, also when the box is left by an exception.
class ActiveWindowPause {
 public:
  explicit ActiveWindowPause(ObjectPtr active) : active_(std::move(active)) {
    if (!active_) return;
    if (active_->hasMethod("SetValidation")) {
      validation_ = active_->send("SetValidation", platform::Args{false}).logicalOr(true);
    }
  }
  ~ActiveWindowPause() {
    try {
      giveBackInput();
      restoreValidation();
    } catch (...) {
      // Nothing more can be done for a window that failed while closing.
    }
  }
  ActiveWindowPause(const ActiveWindowPause&) = delete;
  ActiveWindowPause& operator=(const ActiveWindowPause&) = delete;

  const ObjectPtr& active() const { return active_; }

  // Called once the box has the focus: a window disabled while it holds the focus would
  // lose its focused control for good.
  void disableInput() {
    if (!active_ || !active_->isDerivedFrom("VygDialog")) return;
    if (auto w = asWindow(active_); w && w->isEnabled()) {
      w->disable();
      disabled_ = true;
    }
  }

  // Enables the window again (keeping its modal state) and gives it the focus.
  void giveBackInput() {
    if (inputBack_ || !active_ || !active_->isDerivedFrom("VygDialog")) return;
    inputBack_ = true;
    auto w = asWindow(active_);
    if (!w || w->Status() != 1) return;
    if (disabled_) {
      w->enable();
      if (auto dlg = std::dynamic_pointer_cast<gui::VygDialog>(w); dlg && dlg->getModalState() != 1)
        dlg->setModalState(dlg->getModalState());
    }
    w->setInputFocus();
  }
  void restoreValidation() {
    if (!validation_) return;
    const bool on = *validation_;
    validation_.reset();
    if (active_->hasMethod("SetValidation")) active_->send("SetValidation", platform::Args{on});
  }

 private:
  ObjectPtr active_;
  std::optional<bool> validation_;
  bool disabled_ = false;
  bool inputBack_ = false;
};

// Draws a 2-pixel frame round a button on the area that holds it.
void frameButton(const gui::WindowPtr& area, const gui::Window& button, long colour) {
  auto ps = area->lockPS();
  if (!ps) return;
  const gui::Point p = button.currentPos();
  const gui::Size sz = button.currentSize();
  const double x1 = p.x - 1, x2 = x1 + sz.w + 1, y1 = p.y - 1, y2 = y1 + sz.h + 1;
  ps->setAttrLine(Value::array({Value(colour), Value(), Value(), Value()}));
  for (double d : {0.0, 1.0}) ps->box({x1 - d, y1 - d}, {x2 + d, y2 + d}, gui::gra::Outline);
  area->unlockPS(ps);
}

// The box itself. results: what each button answers; closed: the answer of a box closed
// without a button.
int runBox(ObjectPtr owner, const std::vector<std::string>& lines, const std::string& title,
           const std::vector<ButtonEntry>& entries, const std::vector<int>& results, int closed, int icon,
           bool hasIcon, int defaultButton, const std::string& font, bool restoreFocus, bool focusFrame) {
  ActiveWindowPause pause(GETACTIVEDIALOG());
  const ObjectPtr errorFocus = FORCEERRORFOCUS();
  const gui::WindowPtr focusBefore =
      errorFocus ? std::dynamic_pointer_cast<gui::Window>(errorFocus) : gui::SetAppFocus();
  if (!owner) {
    const ObjectPtr& active = pause.active();
    owner = active && active->isDerivedFrom("VygDialog") ? active : GETAPP();
  }

  // 0, 256 and 512 are the desktop's codes for the first three buttons; a number beyond
  // the buttons, or below the first, means the first.
  int defNumber = defaultButton == 0 ? 1 : defaultButton == 256 ? 2 : defaultButton == 512 ? 3 : defaultButton;
  if (defNumber < 1 || defNumber > int(entries.size())) defNumber = 1;
  const std::size_t defIndex = std::size_t(defNumber - 1);

  const gui::WindowPtr desktop = gui::AppDesktop();
  auto box = std::make_shared<gui::VygDialog>(desktop, std::dynamic_pointer_cast<gui::Window>(owner),
                                              gui::Point{0, 0}, gui::Size{100, 100});
  box->border = 4;
  box->minButton = box->maxButton = false;
  box->taskList = true;
  box->setTitle(title);
  box->create();
  const gui::WindowPtr area = box->drawingArea();

  gui::Size iconSize{0, 0};
  std::shared_ptr<gui::VygStatic> iconStatic;
  if (hasIcon) {
    iconStatic = std::make_shared<gui::VygStatic>(area, nullptr, gui::Point{0, 0}, gui::Size{30, 30});
    iconStatic->type = 4;
    iconStatic->setCaption(TRANSICON(icon));
    iconStatic->create();
    iconSize = iconStatic->currentSize();
  }
  // The text is drawn on a plain area of its own; its caption holds the message as read
  // aloud, the lines joined by line feeds.
  auto canvas = std::make_shared<gui::VygStatic>(area, nullptr, gui::Point{0, 0}, gui::Size{10, 10});
  canvas->type = 7;
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
  canvas->setCaption(joined);
  canvas->create();
  auto ps = std::make_shared<gui::PresSpace>(canvas);
  ps->setFont(font.empty() ? "8.Helvetica" : font);

  // Every button is as wide as one and a half times its longest caption in displayed
  // characters, never narrower than for "Abbrechen"; a picture widens it by its height.
  std::string sample = "Abbrechen";
  std::size_t sampleLen = 9;
  bool withBitmaps = false;
  std::vector<std::pair<int, std::size_t>> hotKeys;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string caption = entries[i].caption;
    withBitmaps = withBitmaps || entries[i].bitmap.has_value();
    std::size_t len = platform::LEN(caption);
    if (const auto hot = hotLetter(caption)) {
      const int upper = std::toupper(static_cast<unsigned char>(*hot));
      hotKeys.push_back({gui::key::altChar(upper), i});
      hotKeys.push_back({std::tolower(static_cast<unsigned char>(*hot)), i});
      len -= 1;
      caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    } else if (!caption.empty()) {
      hotKeys.push_back({std::tolower(static_cast<unsigned char>(caption[0])), i});
    }
    if (len > sampleLen) {
      sample = caption;
      sampleLen = len;
    }
  }
  const auto sampleBox = ps->queryTextBox(sample);
  const double bh = 2 * (sampleBox[0].y - sampleBox[1].y);
  const double bw = 1.5 * (sampleBox[2].x - sampleBox[0].x) + (withBitmaps ? bh : 0);
  const double rowW = double(entries.size()) * (bw + 5);

  // A long line wraps at a readable width rather than stretch the box across the screen.
  const auto measure = [&ps](const std::string& t) {
    const auto b = ps->queryTextBox(t);
    return b[2].x - b[0].x;
  };
  const double readable = readableLineWidth(measure);
  std::vector<std::string> wrapped;
  for (const auto& given : lines)
    for (auto& l : wrapToWidth(given, readable, measure)) wrapped.push_back(std::move(l));
  auto text = std::make_shared<ConfirmText>(ps, wrapped);
  gui::Size block = text->size();
  if (hasIcon) block.w += 1.75 * iconSize.w;
  double areaW = std::max(rowW + 18, block.w + 18);
  const double areaH = block.h + 2 * bh + 18;
  auto frame = box->calcFrameRect({0, 0, areaW, areaH});
  // At least as wide as the title, which the window manager would cut; the content moves
  // to the middle of what it gains.
  const double widen = gui::titleShortfall(*box, frame[2]);
  const double shift = std::floor(widen / 2);
  areaW += widen;
  frame[2] += widen;
  box->setSize({frame[2], frame[3]});
  box->setPos(MOVETOOWNER(owner, box->currentSize()));
  const gui::Size drawn = area->currentSize();

  auto centreX = [](double w, double ref) { return std::trunc((ref - w) / 2); };
  const double y0 = 2.25 * bh;
  double x0 = 1.75 * iconSize.w + shift;
  if (!hasIcon) x0 = rowW >= block.w ? centreX(rowW, drawn.w) + 2.5 : (areaW - block.w) / 2;
  // The lines stand on their base lines; the text's own area reaches down by the last line's
  // descenders, or their lower part would be cut off.
  text->place({0, text->descent()}, hasIcon);
  canvas->setPosAndSize({x0, y0 - text->descent()},
                        {std::max(text->size().w, 1.0), std::max(text->size().h + text->descent(), 1.0)});
  if (iconStatic) iconStatic->setPos({iconSize.w / 3 + shift, drawn.h - 1.5 * iconSize.h});
  canvas->on.paint = [weak = std::weak_ptr<ConfirmText>(text)](const platform::Args&) {
    if (auto t = weak.lock()) t->repaint();
    return Value();
  };

  std::vector<std::shared_ptr<gui::VygPushButton>> pushButtons;
  double x = (rowW < block.w ? centreX(rowW, block.w) + shift : centreX(rowW, drawn.w)) + 2.5;
  for (const auto& entry : entries) {
    auto b = std::make_shared<gui::VygPushButton>(area, nullptr, gui::Point{x, bh / 2}, gui::Size{bw, bh});
    std::string caption = entry.caption;
    // The button marks its hot letter with "&" only.
    if (caption.find('&') == std::string::npos)
      if (const auto tilde = caption.find('~'); tilde != std::string::npos) caption[tilde] = '&';
    b->setCaption(caption);
    if (entry.bitmap) b->setSideBitmap(*entry.bitmap);
    b->isDefault = pushButtons.size() == defIndex;
    b->tabStop = true;
    b->create();
    if (!entry.enabled) b->disable();
    pushButtons.push_back(b);
    x += bw + 5;
  }
  if (focusFrame) {
    // The button that gets the focus shows the focus frame, and only that button: the
    // frames round the others are wiped out in the background colour.
    std::vector<std::weak_ptr<gui::Window>> all(pushButtons.begin(), pushButtons.end());
    for (const auto& b : pushButtons) {
      b->on.setInputFocus = [all, self = std::weak_ptr<gui::Window>(b),
                             weakArea = std::weak_ptr<gui::Window>(area)](const platform::Args&) {
        const auto areaNow = weakArea.lock();
        const auto focused = self.lock();
        if (!areaNow || !focused) return Value();
        for (const auto& w : all)
          if (auto other = w.lock(); other && other != focused) frameButton(areaNow, *other, -34);
        const std::vector<long> colours = SETFRAMECOLOR();
        frameButton(areaNow, *focused, colours.empty() ? 0 : colours.front());
        return Value();
      };
    }
  }
  // Events already waiting when the box opens are left to its own loop: keys typed ahead
  // belong to the box.
  box->show();
  box->setModalState(2);
  if (!pushButtons.empty()) gui::SetAppFocus(pushButtons[defIndex]);
  pause.disableInput();

  int choice = 0;
  bool done = false;
  auto indexOf = [&](const ObjectPtr& target) -> int {
    for (std::size_t i = 0; i < pushButtons.size(); ++i)
      if (pushButtons[i] == target) return int(i);
    return -1;
  };
  auto choose = [&](std::size_t i) {
    if (i >= pushButtons.size() || !pushButtons[i]->isEnabled()) return false;
    choice = results[i];
    done = true;
    return true;
  };
  // At the session's end (a log-out or a shutdown) nobody answers: the box goes as its Esc
  // leaves it, the one on the screen now and any asked later.
  while (!done && box->Status() == 1 && !gui::sessionEnding()) {
    Value mp1, mp2;
    ObjectPtr target;
    const int code = gui::AppEvent(mp1, mp2, target);
    if (code == gui::ev::Activate && indexOf(target) >= 0) {
      if (choose(std::size_t(indexOf(target)))) continue;
    }
    if (code == gui::ev::Close && target == box) {
      done = true;
      continue;
    }
    if (code == gui::ev::Keyboard && mp1.isNumber()) {
      const int k = int(mp1.num());
      if (k == gui::key::Esc) {
        done = true;
        continue;
      }
      if (k == gui::key::Enter) {
        const int i = indexOf(target);
        if (choose(i >= 0 ? std::size_t(i) : defIndex)) continue;
      }
      // Alt with the hot letter, or the hot letter in lower case; a caption without a
      // marker by its first character in lower case; the first button of a key wins.
      const auto hot = std::find_if(hotKeys.begin(), hotKeys.end(), [k](const auto& p) { return p.first == k; });
      if (hot != hotKeys.end() && choose(hot->second)) continue;
    }
    gui::dispatchEvent(code, mp1, mp2, target);
  }
  gui::YIELDEVENTLOOP();
  box->setModalState(1);
  text.reset();
  box->destroy();
  pause.giveBackInput();
  if (restoreFocus && focusBefore && focusBefore != asWindow(pause.active()) && focusBefore->Status() == 1)
    gui::SetAppFocus(focusBefore);
  gui::YIELDEVENTLOOP();
  pause.restoreValidation();
  if (restoreFocus && focusBefore && focusBefore->Status() == 1)
    gui::PostAppEvent(gui::ev::SetInputFocus, {}, {}, focusBefore);
  gui::resumeTaskBusy();  // the task that asked works on
  return done && choice == 0 ? closed : choice;
}

}  // namespace

int KVCONFIRMBOX(ObjectPtr owner, const std::string& text, const std::string& title, int buttons, int icon,
                 int defaultButton, const std::string& font, int eighth, bool restoreFocus,
                 std::optional<bool> buttonFocusFrame) {
  return KVCONFIRMBOX(std::move(owner), Value(text), title, Value(buttons), icon, defaultButton, font, eighth,
                      restoreFocus, buttonFocusFrame);
}

int KVCONFIRMBOX(ObjectPtr owner, const Value& text, const std::string& title, const Value& buttons, int icon,
                 int defaultButton, const std::string& font, int /*eighth*/, bool restoreFocus,
                 std::optional<bool> buttonFocusFrame) {
  std::vector<ButtonEntry> entries;
  std::vector<int> results;
  int closed = 0;
  if (buttons.isArray()) {
    for (const Value& e : buttons.items()) {
      ButtonEntry entry;
      if (e.isArray()) {
        const auto& parts = e.items();
        if (parts.size() > 1) entry.caption = parts[1].textOr();
        if (!parts.empty() && parts[0].isNumber()) entry.bitmap = int(parts[0].num());
        entry.enabled = !(parts.size() == 3 && parts[2].isLogical() && !parts[2].logical());
      } else {
        entry.caption = e.textOr();
      }
      entries.push_back(std::move(entry));
      results.push_back(int(results.size()) + 1);
    }
  } else {
    // A number picks a set; anything else is the OK button alone.
    const int code = buttons.isNumber() ? int(buttons.num()) : gui::mb::Ok;
    results = gui::confirmButtons(code);
    const int captionRow = buttonCaptionRow(code);
    for (std::size_t i = 0; i < results.size(); ++i) {
      const std::string caption = sysMsgItem(captionRow, int(i) + 1);
      entries.push_back({caption.empty() ? gui::mb::IdOk == results[i] ? "&Ok" : "?" : caption, {}, true});
    }
    closed = closedResult(code);
  }
  return runBox(std::move(owner), confirmLines(text), title, entries, results, closed, icon, icon != 0,
                defaultButton, font, restoreFocus, buttonFocusFrame.value_or(ENABLEBUTTONFOCUSFRAME()));
}

int MESSAGEBOX(const Value& iconType, const std::string& text, int buttons, bool tone, const std::string& title) {
  const int type = iconType.isNumber() ? int(iconType.num()) : 2;
  int icon = type;
  switch (type) {
    case 1: icon = gui::mb::IconInformation; break;
    case 2:
    case 4: icon = gui::mb::IconWarning; break;
    case 3: icon = gui::mb::IconQuestion; break;
    default: break;
  }
  if (tone) KVTONE(880);
  return KVCONFIRMBOX(nullptr, text, title, buttons, icon);
}

}  // namespace vexa2
