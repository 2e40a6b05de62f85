#pragma once
// kvSearchWin: the classic browse's search window, a strip in the browse's parent under the
// grid with the prompt "Keresőkulcs: " and an entry field holding the search text. The browse
// builds the text from the keys typed in it; the user may also step into the field (Ctrl+Down
// in the browse), type there and send it off with Enter or Ctrl+Up, which give the focus back
// to the browse and make it search again. Every other key is the field's own.

#include "classlib/xbrowse/kvxsearchwin.h"

namespace vexa2 {

class kvSearchWin : public xgrid::kvXSearchWin {
  PLATFORM_CLASS();

 public:
  kvSearchWin(const platform::ObjectPtr& browse, platform::gui::WindowPtr owner, platform::gui::Point pos,
              platform::gui::Size size);

  // The key block first (.T. consumes the key); Enter and Ctrl+Up hand over to the browse.
  kvSearchWin& Keyboard(int key) override;
  bool handsOver(int key) const override;
};

}  // namespace vexa2
