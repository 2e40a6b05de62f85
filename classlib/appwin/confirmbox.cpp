#include "classlib/appwin/confirmbox.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appsvc/winhelpers.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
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

namespace {

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == ';' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  lines.push_back(cur);
  return lines;
}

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

int KVCONFIRMBOX(ObjectPtr owner, const std::string& text, const std::string& title, int buttons, int icon,
                 int defaultButton, const std::string& font, int /*eighth*/, bool restoreFocus,
                 std::optional<bool> buttonFocusFrame) {
  if (!owner) {
    ObjectPtr active = GETACTIVEDIALOG();
    owner = active && active->isDerivedFrom("VygDialog") ? active : GETAPP();
  }
  (void)buttonFocusFrame.value_or(ENABLEBUTTONFOCUSFRAME());
  const ObjectPtr errorFocus = FORCEERRORFOCUS();
  const gui::WindowPtr focusBefore = errorFocus ? std::dynamic_pointer_cast<gui::Window>(errorFocus) : gui::SetAppFocus();

  const std::vector<int> codes = gui::confirmButtons(buttons);
  const int captionRow = buttonCaptionRow(buttons);
  const std::vector<std::string> lines = splitLines(text);
  std::size_t longest = 10;
  for (const auto& l : lines) longest = std::max<std::size_t>(longest, platform::LEN(l));
  const double buttonW = 90, gap = 10;
  const double buttonsW = double(codes.size()) * (buttonW + gap) + gap;
  const double w = std::max(buttonsW, double(longest) * 7 + 80);
  const double textH = double(lines.size()) * 16 + 10;
  const double h = textH + 80;

  const gui::WindowPtr desktop = gui::AppDesktop();
  auto box = std::make_shared<gui::VygDialog>(desktop, std::dynamic_pointer_cast<gui::Window>(owner),
                                              MOVETOOWNER(owner, gui::Size{w, h}), gui::Size{w, h});
  box->border = 4;
  box->minButton = box->maxButton = false;
  box->setTitle(title);
  box->create();
  const gui::WindowPtr area = box->drawingArea();
  const double areaH = area->currentSize().h;

  std::string shown;
  for (std::size_t i = 0; i < lines.size(); ++i) shown += (i ? "\n" : "") + lines[i];
  if (icon != 0) {
    auto iconStatic =
        std::make_shared<gui::VygStatic>(area, nullptr, gui::Point{gap, areaH - 42}, gui::Size{32, 32});
    iconStatic->type = 4;
    iconStatic->setCaption(TRANSICON(icon));
    iconStatic->create();
  }
  auto label = std::make_shared<gui::VygStatic>(area, nullptr, gui::Point{50, areaH - textH},
                                                gui::Size{w - 60, textH - 5});
  label->setCaption(shown);
  if (!font.empty()) label->setFontCompoundName(font);
  label->create();

  std::vector<std::shared_ptr<gui::VygPushButton>> pushButtons;
  // 0, 256 and 512 are the desktop's codes for the first three buttons; a number beyond
  // the buttons means the first.
  int defNumber = defaultButton == 0 ? 1 : defaultButton == 256 ? 2 : defaultButton == 512 ? 3 : defaultButton;
  if (defNumber < 1 || defNumber > int(codes.size())) defNumber = 1;
  const int defIndex = defNumber - 1;
  double x = (w - buttonsW) / 2 + gap;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    auto b = std::make_shared<gui::VygPushButton>(area, nullptr, gui::Point{x, 10}, gui::Size{buttonW, 26});
    std::string caption = sysMsgItem(captionRow, int(i) + 1);
    b->setCaption(caption.empty() ? gui::mb::IdOk == codes[i] ? "&Ok" : "?" : caption);
    b->isDefault = int(i) == defIndex;
    b->tabStop = true;
    b->create();
    pushButtons.push_back(b);
    x += buttonW + gap;
  }
  box->show();
  box->setModalState(2);
  if (!pushButtons.empty()) gui::SetAppFocus(pushButtons[std::size_t(defIndex)]);

  int choice = 0;
  bool done = false;
  auto indexOf = [&](const ObjectPtr& target) -> int {
    for (std::size_t i = 0; i < pushButtons.size(); ++i)
      if (pushButtons[i] == target) return int(i);
    return -1;
  };
  while (!done && box->Status() == 1) {
    Value mp1, mp2;
    ObjectPtr target;
    const int code = gui::AppEvent(mp1, mp2, target);
    if (code == gui::ev::Activate && indexOf(target) >= 0) {
      choice = codes[std::size_t(indexOf(target))];
      done = true;
      continue;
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
        choice = codes[std::size_t(i >= 0 ? i : defIndex)];
        done = true;
        continue;
      }
      bool hot = false;
      for (std::size_t i = 0; i < pushButtons.size(); ++i) {
        // Alt with the hot letter, or the hot letter in lower case; a caption without a
        // marker is chosen by its first character in lower case. Upper case chooses nothing.
        const std::string caption = pushButtons[i]->caption();
        const int hk = GETALTHOTKEY(Value(caption));
        const int letter = hk > gui::key::Virtual + gui::key::AltFlag ? hk - gui::key::Virtual - gui::key::AltFlag : 0;
        const int lower = letter > 0 ? std::tolower(letter)
                                     : caption.empty() ? 0 : std::tolower(static_cast<unsigned char>(caption[0]));
        if ((letter > 0 && k == hk) || (lower > 0 && k == lower)) {
          choice = codes[i];
          done = hot = true;
          break;
        }
      }
      if (hot) continue;
    }
    gui::dispatchEvent(code, mp1, mp2, target);
  }
  box->setModalState(1);
  box->destroy();
  if (restoreFocus && focusBefore && focusBefore->Status() == 1) gui::SetAppFocus(focusBefore);
  return done && choice == 0 ? closedResult(buttons) : choice;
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
