#pragma once
// kvPbInnerStatic, an inner area of a push button: the picture or the caption. It lies
// inside the button in the button's face colour, carries the button's tooltip, and hands
// its mouse presses and releases to the button as the button's own events, so that a click
// on the picture or the caption is a click on the button.

#include <memory>

#include "classlib/statics/kvstatic.h"
#include "classlib/statics/kvtooltip.h"

namespace vexa2 {

class kvPushButton;

class kvPbInnerStatic : public kvArea, public kvTooltip {
  PLATFORM_CLASS();

 public:
  kvPbInnerStatic(const std::shared_ptr<kvPushButton>& button, platform::gui::WindowPtr owner = {},
                  platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {});

  kvPbInnerStatic& Create();
  platform::gui::Window& create() override { return Create(); }
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;

  // Each posts the same event to the button, the position as the area got it.
  kvPbInnerStatic& lbDown(const platform::Value& pos);
  kvPbInnerStatic& lbUp(const platform::Value& pos);
  kvPbInnerStatic& RbDown(const platform::Value& pos) override;

  std::shared_ptr<kvPushButton> button() const { return oPb.lock(); }

 private:
  void toButton(int code, const platform::Value& pos);
  std::weak_ptr<kvPushButton> oPb;
};

const platform::ClassInfo& KVPBINNERSTATIC();

}  // namespace vexa2
