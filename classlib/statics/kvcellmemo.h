#pragma once
// kvCellMemo: the window in which the classic browse edits one memo cell. The browse makes it
// for a memo field, gives it the cell's column, data link and write block, and keeps it among
// its child objects while it exists (it re-reads its field after every move of the browse);
// the window moves the browse when the user asks for another record. See kvMemoDialog for the
// commands and keys.
//
// Saving without a write block of the column writes into the browse's work area: in append
// mode into a record appended for it (nothing when the append failed), else under the
// record's lock (nothing when the lock was not had); in array mode through the data link.

#include <memory>

#include "classlib/statics/kvmemodialog.h"

namespace vexa2 {

class kvBrowse;
class kvColProperty;
class kvColumn;

class kvCellMemo : public kvMemoDialog {
  PLATFORM_CLASS();

 public:
  // new(oBrowse, oProp, aSize): titled by the property's field; {300, 200} without a size.
  kvCellMemo(const std::shared_ptr<kvBrowse>& browse, const std::shared_ptr<kvColProperty>& property,
             const platform::Value& size = {});
  ~kvCellMemo() override;

  platform::gui::Window& create() override;
  void destroy() override;
  // The edit's value (NIL: the field's through the data link, shown as unchanged).
  platform::Value setData(const platform::Value& value = {});

  std::weak_ptr<kvBrowse> oBrowse;
  std::shared_ptr<kvColumn> oCol;
  platform::Value aPara;
  platform::Value Cargo;

 protected:
  ColumnBlocks columnBlocks() override;
  bool writeField(const platform::Value& postWrite, const platform::Args& blockArgs) override;
  void moveBrowse(int action) override;
  void backToBrowse() override;
};

const platform::ClassInfo& KVCELLMEMO();

}  // namespace vexa2
