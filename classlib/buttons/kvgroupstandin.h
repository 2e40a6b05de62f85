#pragma once
// kvGroup as far as the setting group and the controls of this folder need it: a framed
// static whose items are the controls created inside it, with a current item, hot keys read
// from the items' captions, selections forwarded by the items, focus handed on to the
// current item, and hiding and showing with the items.
//
// Stand-in: the group box proper is built beside this folder; when it arrives this file
// goes and kvsettinggroup.h includes the group box's own header.

#include <optional>
#include <vector>

#include "classlib/statics/kvstatic.h"
#include "classlib/statics/kvtooltip.h"
#include "platform/gui/dataref.h"

namespace vexa2 {

class kvGroup : public kvStatic, public platform::gui::DataRef, public kvTooltip {
  PLATFORM_CLASS();

 public:
  // The library's events to a group: select the current item, or the next, and focus it.
  static constexpr int EvSelectCurrent = 134217728 + 109;
  static constexpr int EvSelectNext = 134217728 + 110;

  kvGroup(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {}, platform::gui::Point pos = {},
          platform::gui::Size size = {}, platform::Value presParam = {}, bool visible = true);

  // Nothing when created; else the last item not yet created ends the group (mark 3), the
  // frame is created and the data link cleared.
  virtual kvGroup& Create();
  platform::gui::Window& create() override { return Create(); }
  // An item already held only has its hot key read again; another joins (group mark 4 and
  // no tab stop unless it is a static, push button or browse).
  virtual void AddItem(const platform::Value& item);
  void SetCurrent(const platform::ObjectPtr& item);
  void SetLastFocusCtrl(const platform::Value& item);
  void SetChangeState(const platform::Args& a);
  // The Alt+letter code of a caption's "&" (or "~") letter; for an item without a mark and
  // with its automatic shortcut on, of its first letter (and the caption gets the mark).
  std::optional<int> GetShortCut(const platform::Value& captionOrItem);

  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  void keyboard(int key) override { Keyboard(key); }
  virtual void Keyboard(int key);
  kvGroup& Hide(bool temporary = false);
  kvGroup& Show();

  // Position (from 1) of an item among the items; 0 when it is none.
  int positionOf(const platform::ObjectPtr& item) const;

  std::vector<platform::ObjectPtr> aItem;
  std::vector<platform::Value> aHotkey;
  int nCurrent = 0;
  bool lBuild = false;

 protected:
  // Moves the focus to an item; a radio button on the way is selected (SelectItem).
  void moveTo(int pos);
};

const platform::ClassInfo& KVGROUP();

}  // namespace vexa2
