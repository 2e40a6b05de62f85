/*
 * Plays a file in a static's window by building text commands and passing them through
 * MMSENDSTRING, where they reach the device. Opening has to come first, because it defines the
 * alias that the play, stop and close commands name. The class wraps the free functions and uses
 * its stored handle as a gate: without one, no command goes out and the answer is false. The
 * device's result codes are dropped on the way, so a numeric 0 tells that the call was passed on,
 * not that it worked.
 */
#include "classlib/statics/kvanimate.h"

#include "platform/gui/media.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;

AnimateHandle _CREATEANIMATE(AnimateHandle window) { return window; }

std::string openAnimateCommand(AnimateHandle window, const std::string& file) {
  // The handle right-aligned in ten places; a longer one is written whole rather than
  // cut, so the device still finds the window.
  std::string handle = std::to_string(window);
  // A handle of 1234 gets six blanks in front; the size test keeps the unsigned subtraction from
  // wrapping.
  if (handle.size() < 10) handle.insert(0, 10 - handle.size(), ' ');
  return "open \"" + platform::ALLTRIM(file) + "\" parent " + handle + " style child alias movie";
}

int _OPENANIMATE(AnimateHandle window, const std::string& file) {
  Value answer(std::string(50, ' '));
  MMSENDSTRING(Value(openAnimateCommand(window, file)), &answer);
  // Sent after the open, since it names the alias that the open defines.
  MMSENDSTRING(Value("set movie time format milliseconds"));
  return 0;
}

int _PLAYANIMATE(AnimateHandle) {
  MMSENDSTRING(Value("play movie repeat"));
  return 0;
}

int _SEEKANIMATE(AnimateHandle, const Value&) { return 0; }

int _STOPANIMATE(AnimateHandle) {
  MMSENDSTRING(Value("stop movie"));
  return 0;
}

int _CLOSEANIMATE(AnimateHandle) {
  MMSENDSTRING(Value("close movie"));
  return 0;
}

int MMSENDSTRING(const Value& command, Value* buffer) {
  // A command that is no text never reaches the device, and the caller's buffer keeps its old
  // content.
  if (!command.isText()) return -1;
  std::string answer;
  const int result = gui::mciSendString(command.text(), answer);
  if (buffer) *buffer = Value(platform::RTRIM(answer));
  return result;
}

std::string GETERRORSTRING(const Value& code) {
  // A code that is no number ends like one the device has no text for: both give the fallback.
  const std::string text = code.isNumber() ? gui::mciErrorString(static_cast<int>(code.num())) : std::string();
  return text.empty() ? "Unknown error code" : platform::RTRIM(text);
}

// --- kvAnimate ---

kvAnimate::~kvAnimate() = default;

kvAnimate& kvAnimate::Create(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                             std::optional<gui::Size> size, Value presParam, std::optional<bool> visible) {
  kvStatic::Create(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible);
  // The window has to exist before its handle can be taken. A status other than 1 leaves 0, so the
  // later calls answer false.
  hAnimate = Status() == 1 ? _CREATEANIMATE(getHWnd()) : 0;
  return *this;
}

void kvAnimate::destroy() {
  if (hAnimate) _CLOSEANIMATE(hAnimate);
  // Zeroing the handle keeps a second destroy, or a later Play, from sending a command for a
  // window that is gone.
  hAnimate = 0;
  kvStatic::destroy();
}

Value kvAnimate::Open(const std::string& file) {
  // All three tests run before any command, so a refused file leaves an animation that is already
  // open as it was.
  if (!hAnimate || file.empty() || !platform::sys::FILE(file)) return Value(false);
  return Value(_OPENANIMATE(hAnimate, file));
}

// The handle survives a close, so another file can be opened in the same window.
Value kvAnimate::Close() { return hAnimate ? Value(_CLOSEANIMATE(hAnimate)) : Value(false); }
Value kvAnimate::Play() { return hAnimate ? Value(_PLAYANIMATE(hAnimate)) : Value(false); }
Value kvAnimate::Stop() { return hAnimate ? Value(_STOPANIMATE(hAnimate)) : Value(false); }
Value kvAnimate::Seek(const Value& position) {
  return hAnimate ? Value(_SEEKANIMATE(hAnimate, position)) : Value(false);
}

const platform::ClassInfo& kvAnimate::staticClassInfo() {
  auto self = [](Object& o) -> kvAnimate& { return dynamic_cast<kvAnimate&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvAnimate", {&kvStatic::staticClassInfo()})
          .method("Open", MessageFn([self](Object& o, const Args& a) { return self(o).Open(a[0].textOr()); }))
          .method("Close", MessageFn([self](Object& o, const Args&) { return self(o).Close(); }))
          .method("Play", MessageFn([self](Object& o, const Args&) { return self(o).Play(); }))
          .method("Stop", MessageFn([self](Object& o, const Args&) { return self(o).Stop(); }))
          .method("Seek", MessageFn([self](Object& o, const Args& a) { return self(o).Seek(a[0]); }))
          .done();
  return info;
}

const platform::ClassInfo& KVANIMATE() { return kvAnimate::staticClassInfo(); }

}  // namespace vexa2
