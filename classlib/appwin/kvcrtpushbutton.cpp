#include "classlib/appwin/kvcrtpushbutton.h"

#include <cmath>

#include "platform/gui/events.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

const platform::ClassInfo& kvCrtPushButton::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvCrtPushButton", {&gui::VygPushButton::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& KVCRTPUSHBUTTON() { return kvCrtPushButton::staticClassInfo(); }

Value kvCrtPushButton::GetShortCut() const {
  const std::string c = caption();
  std::size_t at = c.find('~');
  if (at == std::string::npos) at = c.find('&');
  if (at == std::string::npos) return Value();
  const std::string behind = at + 1 < c.size() ? platform::UPPER(c.substr(at + 1, 1)) : std::string();
  const int code = behind.empty() ? 0 : static_cast<unsigned char>(behind[0]);
  return Value(327745 + code - 65);
}

Value kvCrtPushButton::Hotkey(const Value& key) {
  if (key.isNumber()) nHotkey = key;
  return nHotkey;
}

void kvCrtPushButton::bind(int code) {
  aEvent.push_back(code);
  SaveEvent(code);
  std::weak_ptr<gui::Window> weak = shared_from_this();
  gui::SetAppEvent(code, Value::block([weak](const Args&) {
    if (auto self = weak.lock()) gui::PostAppEvent(gui::ev::Activate, {}, {}, self);
    return Value();
  }));
}

gui::Window& kvCrtPushButton::create() {
  if (Status() == 1) return *this;
  gui::VygPushButton::create();
  if (!nHotkey.isNumber() || nHotkey.num() == 0) nHotkey = GetShortCut();
  if (nHotkey.isNumber()) bind(int(nHotkey.num()));
  return *this;
}

kvCrtPushButton& kvCrtPushButton::AddEvent(const Value& codes) {
  if (codes.isNumber()) {
    bind(int(codes.num()));
  } else if (codes.isArray()) {
    for (const auto& c : codes.items())
      if (c.isNumber()) bind(int(c.num()));
  }
  return *this;
}

kvCrtPushButton& kvCrtPushButton::SaveEvent(int code) {
  Value before = gui::SetAppEvent(code);
  if (before.isBlock()) aOldEvent.emplace_back(code, std::move(before));
  return *this;
}

kvCrtPushButton& kvCrtPushButton::RestEvent(int code) {
  for (const auto& [c, block] : aOldEvent)
    if (c == code) {
      gui::SetAppEvent(code, block);
      break;
    }
  return *this;
}

void kvCrtPushButton::destroy() {
  if (Status() == 1) {
    for (const int code : aEvent) {
      gui::SetAppEvent(code, Value());
      RestEvent(code);
    }
    aEvent.clear();
  }
  gui::VygPushButton::destroy();
}

CrtMetrics crtMetrics(const gui::VygCrt& crt) {
  return {double(crt.maxRow() + 1), double(crt.maxCol() + 1), double(crt.XSize()), double(crt.YSize()),
          double(crt.fontWidth), double(crt.fontHeight)};
}

void crtButtonRect(const CrtMetrics& m, double row, double col, double width, double height, gui::Point& pos,
                   gui::Size& size) {
  const double cw = m.xSize / m.cols, rh = m.ySize / m.rows;
  pos = {std::trunc(col * cw), std::trunc((m.rows - row) * rh)};
  size = {m.fontWidth * width, m.fontHeight < rh ? height * rh : height * (m.fontHeight + 4)};
}

std::shared_ptr<kvCrtPushButton> CRTPUSHBUTTON(const std::shared_ptr<gui::VygCrt>& crt, const Value& rowArg,
                                               const Value& colArg, const Value& widthArg, const Value& heightArg,
                                               const Value& caption, const Value& activate, const Value& events,
                                               const Value& showArg) {
  if (!crt) return nullptr;
  const CrtMetrics m = crtMetrics(*crt);
  const std::string text = caption.isText() ? caption.text() : "";
  const double height = heightArg.isNumber() ? heightArg.num() : 1.5;
  const double width = widthArg.isNumber() ? widthArg.num() : double(platform::LEN(text));
  const double row = rowArg.isNumber() ? rowArg.num() : m.rows - 0.5;
  const double col = colArg.isNumber() ? colArg.num() : 0;
  const bool show = showArg.isLogical() ? showArg.logical() : true;
  gui::Point pos;
  gui::Size size;
  crtButtonRect(m, row, col, width, height, pos, size);
  auto button = std::make_shared<kvCrtPushButton>(crt, nullptr, pos, size, Value(), show);
  button->setCaption(text);
  button->pointerFocus = false;
  // Shown below, once it is complete.
  button->hide();
  if (activate.isBlock()) button->on.activate = activate;
  button->Hotkey(button->GetShortCut());
  button->create();
  button->AddEvent(events);
  button->tabStop = false;
  button->setFontCompoundName("8.Helv");
  if (show) button->show();
  return button;
}

std::shared_ptr<kvCrtPushButton> CRTBUTTON(const std::shared_ptr<gui::VygCrt>& crt, const Value& caption,
                                           const Value& activate, const Value& events) {
  return CRTPUSHBUTTON(crt, {}, {}, {}, {}, caption, activate, events, Value(false));
}

}  // namespace vexa2
