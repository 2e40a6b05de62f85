#pragma once
// A stand-in grid window for the drawn grid's parts: it answers what the columns, canvases
// and areas ask of a grid, records the pointers it is given and the events it receives, and
// sits in a shown dialog so that its parts can be drawn and grabbed.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "classlib/xbrowse/kvxgrid.h"
#include "platform/gui/drawing.h"
#include "platform/gui/gui_fixture.h"
#include "eventwait.h"

namespace xgridtest {

class TestGrid : public platform::gui::VygStatic, public vexa2::xgrid::kvXGrid {
  PLATFORM_CLASS();

 public:
  using VygStatic::VygStatic;

  std::string font = "8.Arial";
  bool edit = true;
  bool checkbox = false;
  platform::Value source = platform::Value(0);
  platform::Value rows = platform::Value::array();
  long recno = 1;
  platform::ArrayPtr pointer = std::make_shared<platform::ArrayData>();
  std::vector<int> pointerIds;
  std::vector<std::tuple<int, platform::Value, platform::Value>> received;

  std::string SetFontCompoundName(const std::string& name = {}) override {
    std::string before = font;
    if (!name.empty()) font = name;
    return before;
  }
  bool EnableEdit() const override { return edit; }
  bool LogicalAsCheckbox() const override { return checkbox; }
  platform::Value Connect() const override { return source; }
  platform::Value Data() const override { return rows; }
  long Recno() const override { return recno; }
  void SetPointer(const std::string&, int id, int) override { pointerIds.push_back(id); }
  platform::ArrayPtr GetPointer() override { return pointer; }
  platform::Value background = platform::Value(15);
  platform::Value SetColorBG(const platform::Args& a = {}) override {
    platform::Value before = background;
    if (a.count() > 0 && a[0].isNumber()) background = a[0];
    return before;
  }
  void DrawRow(int row, int column) override { drawnRows.emplace_back(row, column); }
  std::vector<std::pair<int, int>> drawnRows;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override {
    received.emplace_back(code, mp1, mp2);
  }
};

// A shown dialog holding a created grid window of 400 x 260 at {10, 10}.
class XGrid : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    form = dialog({460, 330});
    grid = std::make_shared<TestGrid>(form->drawingArea(), nullptr, platform::gui::Point{10, 10},
                                      platform::gui::Size{400, 260});
    grid->create();
    testwait::settle();
  }

  // Width and height of a text's box in a font, measured apart from the columns.
  static std::array<double, 2> textBox(const std::string& text, const std::string& font = "8.Arial") {
    platform::gui::PresSpace ps{std::weak_ptr<platform::gui::Window>()};
    ps.setFont(font);
    const auto box = ps.queryTextBox(text);
    return {box[2].x - box[0].x, box[0].y - box[1].y};
  }

  std::shared_ptr<platform::gui::VygDialog> form;
  std::shared_ptr<TestGrid> grid;
};

inline const platform::ClassInfo& TestGrid::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("xgTestGrid", {&platform::gui::VygStatic::staticClassInfo()}).done();
  return info;
}

}  // namespace xgridtest
