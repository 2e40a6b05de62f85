#pragma once
// kvXCellMemo: the memo window of the drawn grid. A memo field holds text of any length, so
// its cell opens a data dialog of its own on the desktop, bound to the grid's source, with a
// multi-line edit that shows the memo of the grid's current record. It opens in read mode;
// Alt+Enter switches to edit mode, Alt+S saves, the Alt arrows step the grid through its
// records and Alt+B (or Enter in read mode) returns to the grid, all also from the window's
// context menu and tool bar. The window stays open behind the grid, following its record,
// until it is closed; the grid keeps it among its child objects meanwhile.
//
// Saving goes through the column's blocks when it has them (post-validation, write block,
// post-write block), else through the edit control's data link: an existing record under its
// lock, released right after; a new row appended (and left locked, as appended records are).

#include <memory>
#include <string>

#include "classlib/statics/kvmemodialog.h"
#include "classlib/xbrowse/kvxcell.h"

namespace vexa2::xgrid {

class kvXCellMemo : public kvMemoDialog, public kvXCell {
  PLATFORM_CLASS();

 public:
  // new(oBrowse, oCol, aPos, aSize, lWordWrap): a position that is not {x, y} centres the
  // window over the application window; the size defaults to {300, 200}, word wrap to on.
  kvXCellMemo(const std::shared_ptr<kvXBrowse>& browse, const std::shared_ptr<kvXColumn>& column,
              const platform::Value& pos = {}, const platform::Value& size = {},
              const platform::Value& wordWrap = {});
  ~kvXCellMemo() override;

  platform::gui::Window& create() override;
  void destroy() override;
  kvDialog& Keyboard(int key) override;

  // Writes the text: false when the column's validation or write block refused, a new row
  // could not be appended, or the record's lock was not had; true in read mode.
  bool Save() override;
  kvXCellMemo& setMleMode(bool edit);
  bool ReadOnly() const { return lRO; }
  // Read mode, then the edit control shows the value (NIL: the current record's memo).
  platform::Value setData(const platform::Value& value = {});
  // Runs action n (1 first, 2 previous, 3 next, 4 last record, 5 back to the grid, 6 save,
  // 7 switch mode).
  kvXCellMemo& Action(int n) override;

  bool cellChanged() override;
  void cellWrite() override { getdata(); }
  void cellLoad(const platform::Value& value) override;
  platform::Value cellValue() override { return platform::Value(getValue()); }
  void cellLink(const platform::Value& link) override { DataLink({link}); }

 protected:
  ColumnBlocks columnBlocks() override;
  bool writeField(const platform::Value& postWrite, const platform::Args& blockArgs) override;
  void moveBrowse(int action) override;
  void backToBrowse() override;
  void beforeMove() override { setMleMode(false); }
  bool windowKey(int key) const override;

  bool lRO = true;

 private:
  bool lWordWrap = true;
};

const platform::ClassInfo& KVXCELLMEMO();

}  // namespace vexa2::xgrid
