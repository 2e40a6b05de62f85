#pragma once
// VygGetColumn, a grid column whose cells are edited in place: while it edits, one VygGet
// lies exactly over the highlighted cell, loaded through the column's data link; the edited
// value is written back through the same link when the grid takes the highlight from the
// cell. Enter, Esc, Tab, Shift+Tab and the row keys become moves of the grid that carry the
// edit from cell to cell. One entry field per column, made on its first edit and reused.
//
// VygEditBrowse is the grid that tells its editable columns when the cursor leaves or
// enters one of their cells (before the source moves, so a leaving edit still writes the
// row it was made on).

#include <memory>
#include <optional>

#include "platform/gui/browse.h"
#include "proclib/tableview/vygget.h"

namespace kerno {

class VygGetColumn : public platform::gui::VygColumn, public VygGetController {
  PLATFORM_CLASS();

 public:
  // The grid is the column's parent; a column made without one has no grid to edit in.
  explicit VygGetColumn(const std::shared_ptr<platform::gui::VygBrowse>& parent, const std::string& heading = {});
  ~VygGetColumn() override;

  // Raises "Illegal parent defined for VygGetColumn" when the column has no grid.
  VygGetColumn& create();
  VygGetColumn& destroy();

  bool preValidate(VygGet&) override { return true; }
  bool postValidate(VygGet&) override { return true; }
  bool keyBoard(int key) override;

  VygGetColumn& read(std::optional<int> row = std::nullopt, std::optional<int> key = std::nullopt);
  VygGetColumn& killRead();
  VygGetColumn& hiliteRow(int row, bool on);
  VygGetColumn& resize();
  // The mouse went down on a row of the column.
  VygGetColumn& _LbDown(int row);

  bool active() const { return active_; }
  platform::gui::VygBrowse* browser() const { return browser_.lock().get(); }
  const std::shared_ptr<VygGet>& vygGet() const { return vygGet_; }
  // The column editing now anywhere in the program (nullptr when none).
  static VygGetColumn* activeColumn();

  std::optional<int> bufferLength;

 private:
  void createVyg();
  void setPosAndSize(int row);

  std::weak_ptr<platform::gui::VygBrowse> browser_;
  std::shared_ptr<VygGet> vygGet_;
  bool active_ = false;
};

class VygEditBrowse : public platform::gui::VygBrowse {
  PLATFORM_CLASS();

 public:
  using VygBrowse::VygBrowse;
  void hiliteRow(int row, bool on) override;
  void widgetResized(int oldW, int oldH, int newW, int newH) override;
};

}  // namespace kerno
