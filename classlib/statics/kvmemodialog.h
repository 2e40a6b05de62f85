#pragma once
// kvMemoDialog: the window in which one memo cell of a browse is edited, shared by the classic
// browse (kvCellMemo) and the drawn grid (kvXCellMemo). A data dialog titled "Field: <name>"
// filled by a multi-line edit, with a context menu "Memo Activities" and a tool bar offering
// the same commands: save the text into the field, go to the first, previous, next or last
// record of the browse, return to the browse, close the window. The commands have Alt keys:
// Alt+S save, Alt+PgUp, Alt+Up, Alt+Down, Alt+PgDown the records, Alt+B the browse; F10 pops
// the menu up over the edit.
//
// Before a record command a changed text is offered for saving; a save that is refused keeps
// the record and the text where they are. Saving runs the column's post-validation, then its
// write block, or else the browse's own write (the part a derived class supplies).

#include <memory>
#include <string>

#include "classlib/dataform/kvdatadialog.h"
#include "classlib/listbox/kvmle.h"

namespace vexa2 {

class kvMemoDialog : public kvDataDialog {
  PLATFORM_CLASS();

 public:
  // The context menu's item ids.
  static constexpr int IdSave = 1001, IdFirst = 1002, IdPrev = 1003, IdNext = 1004, IdLast = 1005, IdClose = 1009,
                       IdBack = 1010, IdSwitch = 1011;

  kvMemoDialog(platform::gui::WindowPtr parent, platform::gui::Point pos, platform::gui::Size size);

  kvDialog& Keyboard(int key) override;
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;

  // Writes the text: false when there is no column, the column's validation or write block
  // refused, or the browse's own write failed.
  virtual bool Save();
  // Asks about a changed text (saving on yes): false when the save was refused, so that the
  // caller stays where it is with the text.
  bool CheckChanged(const std::string& question);
  platform::Value getdata(const platform::Value& write = {});
  std::string getValue();
  platform::Value DataLink(const platform::Args& a = {});
  platform::Value WriteBlock(const platform::Args& a = {});
  const std::string& FieldName() const { return cFName; }
  const std::shared_ptr<kvMLE>& Mle() const { return oMle; }
  // Runs a command: 1 first, 2 previous, 3 next, 4 last record, 5 back to the browse, 6 save.
  virtual kvMemoDialog& Action(int n);

 protected:
  // The blocks of the cell's column (NIL where it has none) and whether there is a column.
  struct ColumnBlocks {
    bool column = false;
    platform::Value postValidate, write, postWrite;
    platform::Args args;  // (browse, column, edit)
  };
  virtual ColumnBlocks columnBlocks() = 0;
  // The browse's own write of the text (no write block): false when nothing was written and
  // the text should stay to be saved again.
  virtual bool writeField(const platform::Value& postWrite, const platform::Args& blockArgs) = 0;
  // The record moves of commands 1 to 4, and the way back to the browse.
  virtual void moveBrowse(int action) = 0;
  virtual void backToBrowse() = 0;
  // Runs when a record command may go on (the text saved or given up).
  virtual void beforeMove() {}
  // The menu and tool bar (with the mode switch when asked); made before the window.
  void buildMenu(bool withSwitch);
  // Keys the window takes whichever of its controls has the focus.
  virtual bool windowKey(int key) const;
  // The edit control, made in the drawing area with the data link and write block held.
  std::shared_ptr<kvMLE> makeMle(platform::gui::Point pos, platform::gui::Size size);
  static std::string sysText(int row, int item);

  std::string cFName;
  platform::Value bWBlock;
  platform::Value bLink;
  platform::Value bXKeyboard;
  std::shared_ptr<kvMLE> oMle;
  // The question's title (none: the message box's own).
  std::string cQuestionTitle;
};

}  // namespace vexa2
