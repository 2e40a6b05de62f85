#pragma once
// Animation files played inside a window through the media device's text commands, and
// kvAnimate, a static that keeps its own animation. Every command addresses the device by
// the one alias "movie", so one animation at a time is open in the process; play, stop
// and close act on whatever animation is open. The handle of an animation is the window
// handle of the static it plays in; 0 means none.
//
// The device is the runtime layer's media stand-in (platform/gui/media.h): an opened
// video file plays as the animated GIF of the same name beside it.

#include <cstdint>
#include <string>

#include "classlib/statics/kvstatic.h"

namespace vexa2 {

using AnimateHandle = std::uintptr_t;

// The animation handle of a window handle: the same value.
AnimateHandle _CREATEANIMATE(AnimateHandle window);
// The open command for a file in the window, as sent to the device.
std::string openAnimateCommand(AnimateHandle window, const std::string& file);
// Each sends its command and answers 0, whatever the device says (its failures only mean
// that no animation shows).
int _OPENANIMATE(AnimateHandle window, const std::string& file);
int _PLAYANIMATE(AnimateHandle window);
int _SEEKANIMATE(AnimateHandle window, const platform::Value& position = {});
int _STOPANIMATE(AnimateHandle window);
int _CLOSEANIMATE(AnimateHandle window);

// Sends one command text: -1 for a command that is no text; otherwise the device's result
// code, its answer (trailing blanks removed) in the buffer when one is given.
int MMSENDSTRING(const platform::Value& command, platform::Value* buffer = nullptr);
// The device's message for a result code, or "Unknown error code".
std::string GETERRORSTRING(const platform::Value& code);

class kvAnimate : public kvStatic {
  PLATFORM_CLASS();

 public:
  using kvStatic::kvStatic;
  ~kvAnimate() override;

  // Creates the static; its window handle becomes the animation handle.
  kvAnimate& Create(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                    std::optional<platform::gui::Point> pos = std::nullopt,
                    std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                    std::optional<bool> visible = std::nullopt);
  platform::gui::Window& create() override { return Create(); }
  // Closes the animation before the window goes.
  void destroy() override;

  // Each false without a handle (Open also for a file that does not exist); else the
  // animation function's result.
  platform::Value Open(const std::string& file);
  platform::Value Close();
  platform::Value Play();
  platform::Value Stop();
  platform::Value Seek(const platform::Value& position = {});
  AnimateHandle Handle() const { return hAnimate; }

 private:
  AnimateHandle hAnimate = 0;
};

const platform::ClassInfo& KVANIMATE();

}  // namespace vexa2
