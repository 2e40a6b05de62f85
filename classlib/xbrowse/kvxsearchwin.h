#pragma once
// kvXSearchWin: the incremental-search strip under a grid, a sunken static in the grid's
// parent holding a prompt and an entry field with the search text. The grid builds the
// text from the keys typed in it and seeks it; the user may also step into the field (Ctrl+
// Down in the grid), edit the text there and send it off with Enter, Up or Ctrl+Up, which
// give the focus back to the grid and make it search again; Tab and Shift+Tab go on as
// typed in the grid.

#include <memory>
#include <optional>
#include <string>

#include "platform/gui/controls.h"

namespace vexa2 {
class kvSLE;
}

namespace vexa2::xgrid {

class kvXSearchWin : public platform::gui::VygStatic {
  PLATFORM_CLASS();

 public:
  // new(oBrowse, oParent, aPos, aSize, aPresParam, lVisible): a strip of the grid's parent;
  // its look is fixed (a sunken box in the dialogs' colour, font "8.Arial"), whatever
  // presentation parameters are given.
  kvXSearchWin(const platform::ObjectPtr& browse, platform::gui::WindowPtr parent, platform::gui::Point pos,
               platform::gui::Size size, platform::Value presParam = {}, bool visible = false);

  // The strip, its prompt (system message 21) and its entry field.
  kvXSearchWin& Create();
  platform::gui::Window& create() override { return Create(); }
  // Read and assign: the edit picture of the entry; assigning empties the text.
  std::string Picture(const std::optional<std::string>& picture = std::nullopt);
  // The text shown in the strip.
  kvXSearchWin& SetData(const std::string& text);
  std::string GetData() const;
  std::string text() const { return GetData(); }
  // Resizes the strip and its entry field; the prompt keeps its size.
  bool SetSize(platform::gui::Size size, const platform::Value& paint = {});
  // A key the entry field has seen (Enter, Up, Ctrl+Up, Tab, Shift+Tab hand over to the grid).
  virtual kvXSearchWin& Keyboard(int key);
  // Whether the entry field leaves the key to the strip instead of editing with it.
  virtual bool handsOver(int key) const;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  // The slot a dialog fills when it registers its controls: stored, never evaluated.
  platform::Value InternalKeyboard(const platform::Args& a = {});
  const std::shared_ptr<kvSLE>& SLE() const { return oTxtBuffer; }
  const std::shared_ptr<platform::gui::VygStatic>& prompt() const { return oTxt; }
  int promptWidth() const { return nWidth; }

 private:
  std::shared_ptr<platform::gui::VygStatic> oTxt;
  std::shared_ptr<kvSLE> oTxtBuffer;
  int nWidth = 0;
  platform::Value bInternalKeyboard;
  std::string cPicture;
  std::weak_ptr<platform::Object> oBrowse;
};

}  // namespace vexa2::xgrid
