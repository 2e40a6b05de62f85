#pragma once
// kvTabDrawArea, the inner surface of a tab page (and of a split panel): the controls of a
// page layout are its children. It paints their focus frames, opens the owning dialog's
// context menu on a right click or the context-menu key, hands the focus on to the page's
// last focused control, and forwards the focus and change-state messages of code that
// holds it as a window parent to the page.

#include "classlib/statics/kvstatic.h"

namespace vexa2 {

class kvTabDrawArea : public kvStatic {
  PLATFORM_CLASS();

 public:
  using kvStatic::kvStatic;
  platform::gui::Window& create() override;

  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  kvTabDrawArea& PaintFocusFrame(const platform::Value& control, const platform::Value& colour);
  platform::Value SetFocusTo(const platform::Value& control);
  platform::Value SetLastFocusCtrl(const platform::Value& control);
  kvTabDrawArea& SetChangeState(const platform::Value& a, const platform::Value& b, const platform::Value& c);
  // Opens the owning dialog's context menu at the focused control's lower-left corner;
  // false when there is no such menu or a browse holds the focus (it has its own).
  bool CallContextMenu(const platform::Value& pos = {});
  // The background colour; a number sets it first.
  platform::Value ColorBG(const platform::Value& colour = {});
};

const platform::ClassInfo& KVTABDRAWAREA();

}  // namespace vexa2
