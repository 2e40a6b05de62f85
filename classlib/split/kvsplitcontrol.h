#pragma once
// kvSplitControl divides an area of a form into a left and a right panel (kvSplitPanel)
// with a 15-pixel middle bar between them that the mouse drags to move the boundary. It is
// a raised static that encloses both panels: it lays them out once (its second Create),
// keeps which panel is active, moves the focus between them, keeps the bar's proportion
// when it is resized, and writes, appends and undoes over both panels as one form.
// Everything runs on the GUI thread.

#include <array>
#include <memory>
#include <vector>

#include "classlib/controls/kvcontainer.h"
#include "classlib/statics/kvstatic.h"

namespace vexa2 {

class kvSplitPanel;

class kvSplitControl : public kvStatic, public kvContainer {
  PLATFORM_CLASS();

 public:
  kvSplitControl(platform::gui::WindowPtr parent, std::shared_ptr<kvSplitPanel> left,
                 std::shared_ptr<kvSplitPanel> right, platform::Value presParam = {});
  ~kvSplitControl() override;

  // The first call creates the window at the parent's origin, the second lays the panels
  // out (they must exist as its children by then); later calls do nothing.
  platform::gui::Window& create() override { return Create(); }
  kvSplitControl& Create();
  void destroy() override;
  kvSplitControl& Show();
  kvSplitControl& Hide(const platform::Value& temporary = {});
  bool IsHidden() const { return lHidden; }
  bool Build() const { return lBuild; }
  bool PanelResize(const platform::Value& on = {});
  // Each answers the panel that stood in the place before.
  std::shared_ptr<kvSplitPanel> SetLeftPanel(const platform::Value& panel);
  std::shared_ptr<kvSplitPanel> SetRightPanel(const platform::Value& panel);
  std::shared_ptr<kvSplitPanel> panel(int i) const { return i >= 0 && i < int(aPanel.size()) ? aPanel[std::size_t(i)] : nullptr; }
  kvSplitControl& Repaint() { return PaintMiddleFrame(platform::Value(true)); }

  // ---- the active panel and keys
  platform::ObjectPtr ActivePanel(const platform::Value& panel = {});
  // 1: the other panel's first tab stop; any other number: its last.
  kvSplitControl& ChangeActivePanel(const platform::Value& mode);
  kvSplitControl& Keyboard(int key);
  void keyboard(int key) override { Keyboard(key); }
  platform::Value InternalKeyboard(const platform::Value& block = {}, bool assign = false);
  platform::Value XKeyboard(const platform::Value& block = {}, bool assign = false);

  // ---- the middle bar
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  kvSplitControl& PaintMiddleFrame(const platform::Value& draw = {});
  kvSplitControl& ShowMoveLine(double x);
  kvSplitControl& SizePanel(double barX, const platform::Value& heightChange = {});
  kvSplitControl& DoResize(platform::gui::Size oldSize, platform::gui::Size newSize);
  // {x1, y1, x2, y2, barX} of the bar as last drawn.
  std::array<double, 5> MoveArea() const { return aMoveArea; }
  bool IsMoving() const { return lMove; }
  std::shared_ptr<kvStatic> MoveLine() const { return oMoveLine; }

  // ---- data over both panels
  bool WriteData(const platform::Value& validate = {}, const platform::Value& unused2 = {},
                 const platform::Value& unused3 = {}, const platform::Value& postWrite = {});
  kvSplitControl& AppendData(const platform::Value& panel);
  kvSplitControl& UndoAll();
  kvSplitControl& SetLastFocusCtrl(const platform::Value& control);
  platform::Value GetLastFocusCtrl();
  // The panels report their change state into the form that holds the control.
  platform::Value SetChangeState(const platform::Args& a);
  platform::Value GetChangeState();

 protected:
  kvSplitControl& GetMoveLine();
  bool onBar(double x, double y) const;
  bool withinLimits(double x) const;
  void setSizingPointer(bool sizing);
  std::shared_ptr<kvSplitPanel>& place(int i) { return aPanel[std::size_t(i)]; }
  std::shared_ptr<kvSplitPanel> exchange(int i, const platform::Value& panel);

  std::shared_ptr<kvStatic> oMoveLine;
  std::weak_ptr<platform::Object> oLastFocusCtrl;
  std::array<double, 5> aMoveArea{0, 0, 0, 0, 0};
  std::array<double, 4> aMoveLine{0, 0, 0, 0};
  std::vector<std::array<double, 3>> aMoveRect;
  std::vector<std::shared_ptr<kvSplitPanel>> aPanel;
  std::array<double, 2> aLOrgDist{0, 0}, aROrgDist{0, 0};
  bool lSplitCreate = false, lMove = false, lSizePanel = true, lNormPointer = true, lBuild = false;
  std::weak_ptr<kvSplitPanel> oActivePanel;
  platform::Value bXKeyboard, bInternalKeyboard;
};

const platform::ClassInfo& KVSPLITCONTROL();

}  // namespace vexa2
