// Cells of the drawn grid edited in place over a table of a few hundred records and over an
// array: the editing switches, the editors that open on Enter, a typed key or an append, the
// write-back (nothing for an unchanged value; a changed one locked, written, released and
// committed; refused by post-validation; cancelled by Esc), new rows kept or dropped, a
// record another workstation holds, and the memo window.

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <filesystem>

#include "classlib/sysutil/convert.h"
#include "classlib/xbrowse/kvxcell.h"
#include "classlib/xbrowse/kvxcellmemo.h"
#include "dbserver_fixture.h"
#include "platform/gui/keys.h"
#include "platform/text/strings.h"
#include "xbrowse_fixture.h"
#include "eventwait.h"

using namespace xbrowsetest;
using platform::Args;
namespace key = platform::gui::key;
namespace xkey = vexa2::xgrid::xkey;
using vexa2::xgrid::kvXCellMemo;
using vexa2::xgrid::kvXCellSLE;

namespace {

// Drives the grid the way a user does: keys and typed text are posted as events to the grid or its
// open editor, and the results are read back from the grid, the array or the table file. Each step
// lets the posted events run before it returns, so a test can check the outcome on its next line.
// An editor may be gone after a key press, which is why tests ask the grid for it again.
class XBrowseEdit : public XBrowse {
 protected:
  // A shown, painted, focused grid with editing on: over a work area the name, amount and
  // paid columns, over an array the name and number columns.
  std::shared_ptr<kvXBrowse> editGrid(const Value& source, const Value& names = {}) {
    auto g = grid();
    g->EnableCellEdit({Value(true)});
    // The two sources are set up in opposite orders: an array gets its column descriptions
    // (position, heading, type, width, decimals) before it is connected, a work area is connected
    // first and its columns are then added by field name.
    if (source.isArray()) {
      g->AddColumnA(Value::array({Value::array({1, "Name", "C", 10, 0}), Value::array({2, "No", "N", 6, 2})}));
      g->Connect(source);
    } else {
      g->Connect(source);
      g->AddColumnDB(names.isArray() ? names : Value::array({"NAME", "AMOUNT", "PAID"}));
    }
    g->Create();
    g->Show();
    paint(*g);
    gui::SetAppFocus(g);
    testwait::settle();
    return g;
  }
  static void press(const platform::ObjectPtr& target, int k) {
    gui::PostAppEvent(gui::ev::Keyboard, Value(k), Value(), target);
    testwait::settle();
  }
  static void type(const platform::ObjectPtr& target, const std::string& text) {
    // The cast goes through unsigned char because a plain char may be signed, and a byte above 127
    // would then be posted as a negative key code.
    for (char c : text) gui::PostAppEvent(gui::ev::Keyboard, Value(int(static_cast<unsigned char>(c))), Value(), target);
    testwait::settle();
  }
  // Enter on the grid: the editor of the cursor cell.
  static platform::ObjectPtr open(kvXBrowse& g) {
    press(g.shared_from_this(), key::Enter);
    return g.editor();
  }
  // The NAME of a record as stored, read through an area of its own.
  std::string stored(long record, const char* field = "NAME") {
    // The table is opened a second time under its own alias, so the check sees what reached the
    // file and not what the grid's area holds. Closing acts on the selected area, so it comes
    // before the caller's area is selected again.
    const int before = db::SELECT();
    EXPECT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "meals.dbf", "CHECK", true));
    db::DBGOTO(record);
    const std::string v = platform::TRIM(vexa2::ASSTRING(db::fieldGetByName(field)));
    db::DBCLOSEAREA();
    db::DBSELECTAREA(before);
    return v;
  }
  static bool lockedHere(int area, long record) {
    db::AreaSelect sel(area);
    return vexa2::ISLOCKED(record);
  }
  static Value rows() {
    // A new array is built on each call, so a test can let the grid change its rows without
    // touching another test's data.
    return Value::array({Value::array({"Anna", 10}), Value::array({"Bela", 20}), Value::array({"Cili", 30})});
  }
};

}  // namespace

TEST_F(XBrowseEdit, SwitchesAnswerTheirValueAndTakeOnlyLogicals) {
  auto g = grid();
  EXPECT_FALSE(g->EnableCellEdit().logical());
  // Called with an argument, these switches store it; called without one, they report the current
  // value. Here quick edit is set to false and cell editing still comes on.
  g->QuickEdit({Value(false)});
  EXPECT_TRUE(g->EnableEdit({}).logical()) << "QuickEdit switches cell editing on, whatever its value";
  g->EnableEdit({Value(false)});
  g->SetQuickEdit(Value(true));
  EXPECT_FALSE(g->EnableCellEdit().logical()) << "SetQuickEdit leaves cell editing alone";
  EXPECT_TRUE(g->QuickCellEdit().logical());
  for (auto prop : {&kvXBrowse::EnableColMove, &kvXBrowse::EnableColResize, &kvXBrowse::EnableRowBreak}) {
    // The setter answers the value from before the call. The first call stores false and returns
    // the old true; the second returns that false, and the number it was given changes nothing.
    EXPECT_TRUE(((*g).*prop)({Value(false)}).logical());
    EXPECT_FALSE(((*g).*prop)({Value(7)}).logical()) << "a number is ignored";
  }
  const Value block = Value::block([](const Args&) { return Value(true); });
  g->PostAppendBlock({block});
  EXPECT_TRUE(g->PostAppendBlock({Value(3)}).isBlock());
  // An empty argument list just reads the block, which shows that the number 3 passed before did
  // not replace it. A list that holds a NIL is a different call and clears it.
  EXPECT_TRUE(g->PostAppendBlock().isBlock());
  g->PostAppendBlock({Value()});
  EXPECT_TRUE(g->PostAppendBlock().isNil()) << "an explicit NIL removes the callback";
  EXPECT_EQ(g->EditRowCol().items()[0].num(), 1);
}

TEST_F(XBrowseEdit, EnterOnAnUnchangedCellWritesNothingAndAChangedOneIsLockedWrittenAndReleased) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = editGrid(Value(area));
  int writes = 0;
  col(*g, 1)->PostWriteBlock({Value::block([&](const Args&) { return ++writes, Value(); })});
  std::vector<double> closes;
  // The fourth argument of the block tells how the edit ended. The tests here see 2 after Enter or
  // an arrow key, 1 when the focus goes elsewhere and 0 after Esc.
  col(*g, 1)->CloseEdit({Value::block([&](const Args& a) { return closes.push_back(a[3].num()), Value(); })});
  // The cursor moves to row 2 first, so the row, the record number and the stored name checked
  // below all refer to record 2 and cannot pass by matching the starting position.
  press(g->shared_from_this(), xkey::Down);

  auto editor = open(*g);
  ASSERT_TRUE(std::dynamic_pointer_cast<kvXCellSLE>(editor)) << "a character cell opens the entry field";
  EXPECT_TRUE(g->EditMode());
  EXPECT_EQ(g->EditRowCol().items()[0].num(), 2);
  EXPECT_EQ(g->EditRowCol().items()[1].num(), 1);
  press(editor, key::Enter);
  EXPECT_FALSE(g->EditMode());
  EXPECT_EQ(g->editor(), nullptr);
  EXPECT_EQ(writes, 0) << "an unchanged value is not written";
  EXPECT_FALSE(g->Changed());
  EXPECT_EQ(closes, std::vector<double>{2});

  editor = open(*g);
  // Typing into the freshly opened field replaces its contents: the stored name becomes \"Zed\",
  // with nothing left of the old one.
  type(editor, "Zed");
  press(editor, key::Enter);
  EXPECT_EQ(writes, 1);
  // The lock and the file are checked separately: the second area proves that the write was
  // committed, and the grid's own area proves that the record lock was given back.
  EXPECT_EQ(stored(2), "Zed");
  EXPECT_FALSE(lockedHere(area, 2)) << "the record is released after the write";
  EXPECT_TRUE(g->Changed());
  EXPECT_EQ(platform::TRIM(text(*g, 2, 1)), "Zed");
  EXPECT_EQ(g->Recno(), 2) << "the source stays on the cursor row";
  EXPECT_EQ(g->Pos4Edit(1), true);
}

TEST_F(XBrowseEdit, RefusedValueKeepsTheEditorAndEscCancels) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = editGrid(Value(area));
  bool validating = false;
  bool accept = false;
  // Both flags are captured by reference. The block records whether the grid's validation mark was
  // set while it ran, and the test can later turn refusal into acceptance without installing a new
  // block.
  col(*g, 1)->PostValidate({Value::block([&](const Args&) {
    validating = g->lValidMode;
    return Value(accept);
  })});
  std::vector<double> closes;
  col(*g, 1)->CloseEdit({Value::block([&](const Args& a) { return closes.push_back(a[3].num()), Value(); })});

  auto editor = open(*g);
  type(editor, "Bad");
  press(editor, key::Enter);
  EXPECT_TRUE(validating) << "the grid knows a validation runs";
  EXPECT_FALSE(g->lValidMode);
  EXPECT_EQ(g->editor(), editor) << "a refused value keeps the editor open";
  EXPECT_EQ(platform::TRIM(std::dynamic_pointer_cast<kvXCellSLE>(editor)->GetValue().textOr()), "Bad");
  EXPECT_EQ(stored(1), "Name 001");

  press(editor, key::Esc);
  EXPECT_EQ(g->editor(), nullptr);
  EXPECT_FALSE(g->EditMode());
  // The refused Enter did not count as a close. The list holds a single 0 from Esc, and the
  // accepted edit further down adds the 2.
  EXPECT_EQ(closes, std::vector<double>{0});
  EXPECT_EQ(stored(1), "Name 001") << "Esc writes nothing";
  EXPECT_EQ(platform::TRIM(text(*g, 1, 1)), "Name 001");

  accept = true;
  editor = open(*g);
  type(editor, "Good");
  // Up ends the edit as Enter does: the value passes validation and is written before the editor
  // closes.
  press(editor, key::Up);
  EXPECT_EQ(stored(1), "Good");
  EXPECT_EQ(closes, (std::vector<double>{0, 2}));
}

TEST_F(XBrowseEdit, ARecordAnotherWorkstationHoldsIsWaitedForThenTheLockMessage) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = editGrid(Value(area));
  testbox::Boxes boxes;
  dbfix::CountedWaits waits;
  // The holder keeps record 1 locked until the test ends, so no retry can succeed. The waits are
  // counted to show that the lock was tried repeatedly before the single message came up.
  dbfix::Holder holder(dir / "meals.dbf", 1);
  auto editor = open(*g);
  type(editor, "Mine");
  press(editor, key::Enter);
  EXPECT_GT(waits.count, 5) << "the lock is tried again";
  ASSERT_EQ(boxes.shown.size(), 1u) << "then the lock routine gives up with its message";
  // Reading needs no lock, so the stored name can be checked while the record is still held
  // elsewhere.
  EXPECT_EQ(stored(1), "Name 001") << "nothing written";
  EXPECT_EQ(g->editor(), nullptr) << "the edit ends as usual";
  EXPECT_EQ(platform::TRIM(text(*g, 1, 1)), "Name 001") << "the cell shows the stored value";
}

TEST_F(XBrowseEdit, NewRowsOfATableAreAppendedOnlyWhenWritten) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = editGrid(Value(area));
  g->EnableAppend({Value(true)});
  int postAppend = 0;
  // The block adds up its second argument instead of counting calls. A sum of 0 after the
  // abandoned row and 1 after the written one shows that a dropped row is not reported as
  // appended.
  g->PostAppendBlock({Value::block([&](const Args& a) { return postAppend += int(a[1].num()), Value(); })});
  // The cursor has to stand on the last record, 300, for the next Down to be a step past the end.
  press(g->shared_from_this(), xkey::CtrlPgDn);

  // Down past the last row opens the editor on an empty row; Down there changes nothing.
  press(g->shared_from_this(), xkey::Down);
  auto editor = g->editor();
  ASSERT_TRUE(editor);
  EXPECT_TRUE(g->IsAppendMode());
  press(editor, key::Down);
  EXPECT_EQ(g->editor(), editor);
  // Up leaves the new row: it is dropped, nothing appended.
  press(editor, key::Up);
  EXPECT_EQ(g->editor(), nullptr);
  EXPECT_FALSE(g->IsAppendMode());
  // The empty row lived in the view alone: the table still has 300 records, and the cursor is back
  // on the last of them.
  EXPECT_EQ(db::LASTREC(), 300);
  EXPECT_EQ(g->Recno(), 300);
  EXPECT_EQ(postAppend, 0);

  press(g->shared_from_this(), xkey::Down);
  editor = g->editor();
  ASSERT_TRUE(editor);
  type(editor, "Newcomer");
  press(editor, key::Enter);
  EXPECT_EQ(db::LASTREC(), 301) << "exactly one record appended";
  EXPECT_EQ(stored(301), "Newcomer");
  EXPECT_FALSE(lockedHere(area, 301));
  EXPECT_FALSE(g->IsAppendMode());
  EXPECT_EQ(postAppend, 1);
  EXPECT_EQ(g->Recno(), 301);
}

TEST_F(XBrowseEdit, ALogicalCellFlipsAndIsWrittenAtOnce) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = editGrid(Value(area));
  // The column change is left to settle before Enter is pressed, and the check that follows makes
  // sure the key reaches the paid column and not the name.
  g->colPos({Value(3)});
  testwait::settle();
  ASSERT_EQ(g->colPos().num(), 3);
  press(g->shared_from_this(), key::Enter);
  EXPECT_EQ(g->editor(), nullptr) << "Enter was handed to the check box, which wrote and closed";
  EXPECT_EQ(stored(1, "PAID"), ".T.");
  EXPECT_FALSE(lockedHere(area, 1));
}

TEST_F(XBrowseEdit, ArrayRowsAreWrittenOnEveryEndAndNewOnesKeptOrDropped) {
  // The grid works on this same array, not on a copy, so its writes and appended rows can be read
  // straight from data.
  Value data = rows();
  auto g = editGrid(data);
  int writes = 0;
  col(*g, 2)->PostWriteBlock({Value::block([&](const Args&) { return ++writes, Value(); })});

  // Quick edit: a typed character opens the editor of the next editable cell with it.
  g->SetQuickEdit(Value(true));
  g->colPos({Value(2)});
  testwait::settle();
  // The typed 7 both opens the editor and becomes its first input, so Enter stores 7 over Anna's
  // 10.
  press(g->shared_from_this(), '7');
  auto editor = g->editor();
  ASSERT_TRUE(editor);
  press(editor, key::Enter);
  EXPECT_EQ(data.items()[0].items()[1].num(), 7);
  EXPECT_EQ(writes, 1);
  // No editable column is left in the row: the edit goes on in the next row's first one.
  ASSERT_TRUE(g->editor());
  EXPECT_EQ(g->EditRowCol().items()[0].num(), 2);
  EXPECT_EQ(g->EditRowCol().items()[1].num(), 1);
  // Quick edit has already opened the name cell of row 2. Esc leaves that edit without a write, so
  // the counter for column 2 stays at 1.
  press(g->editor(), key::Esc);
  g->SetQuickEdit(Value(false));
  g->colPos({Value(2)});
  testwait::settle();
  // Unchanged, an array cell is written all the same.
  editor = open(*g);
  // Compare the table case, where an unchanged value is skipped: here the counter goes from 1 to 2
  // although nothing was typed.
  press(editor, key::Enter);
  EXPECT_EQ(writes, 2);

  // A new row: the columns' empty values, then kept when written...
  g->AppendEx();
  testwait::settle();
  // The element is added to the array when the edit starts, not when it is written. Its blanks
  // come from the column descriptions: ten spaces for the character column of width 10, and 0 for
  // the numeric one.
  ASSERT_EQ(data.items().size(), 4u);
  EXPECT_EQ(data.items()[3].items()[0].text(), std::string(10, ' '));
  EXPECT_EQ(data.items()[3].items()[1].num(), 0);
  editor = g->editor();
  ASSERT_TRUE(editor);
  EXPECT_TRUE(g->IsAppendMode());
  EXPECT_EQ(g->EditRowCol().items()[0].num(), 4);
  type(editor, "Dani");
  press(editor, key::Enter);
  ASSERT_EQ(data.items().size(), 4u);
  EXPECT_EQ(platform::TRIM(data.items()[3].items()[0].text()), "Dani");
  EXPECT_FALSE(g->IsAppendMode());

  // ...dropped when the edit is abandoned: the element added, the last, whatever row the
  // cursor stands on by then.
  g->AppendEx();
  testwait::settle();
  ASSERT_EQ(data.items().size(), 5u);
  ASSERT_TRUE(g->editor());
  // The cursor is moved away from the new row on purpose. If the drop went by the cursor, Anna's
  // row would be lost instead of the fifth element.
  g->Recno(Value(1));
  press(g->editor(), key::Esc);
  ASSERT_EQ(data.items().size(), 4u);
  EXPECT_EQ(platform::TRIM(data.items()[3].items()[0].text()), "Dani");
  EXPECT_EQ(platform::TRIM(data.items()[0].items()[0].text()), "Anna");
  EXPECT_FALSE(g->IsAppendMode());
  EXPECT_FALSE(g->WantAppend());
}

TEST_F(XBrowseEdit, AnEmptyArrayShowsItsVirtualRowAgainAfterAnAbandonedAppend) {
  Value data = Value::array();
  auto g = editGrid(data);
  // The array passed in was empty, so this one element was put there by the grid to have a row to
  // draw.
  ASSERT_EQ(data.items().size(), 1u) << "the virtual row";
  auto editor = open(*g);
  ASSERT_TRUE(editor);
  EXPECT_TRUE(g->IsAppendMode()) << "an empty source is edited as a new row";
  press(editor, key::Esc);
  // Esc drops the row being edited and a virtual one takes its place, so the size is 1 again, and
  // the grid still reports both ends because there is no real data.
  ASSERT_EQ(data.items().size(), 1u);
  EXPECT_TRUE(g->EOF_() && g->BOF_());
  // Written, the virtual row becomes a real one.
  editor = open(*g);
  type(editor, "Erna");
  press(editor, key::Enter);
  // The size stays at 1: the written row takes the place of the virtual one and is not added after
  // it.
  ASSERT_EQ(data.items().size(), 1u);
  EXPECT_EQ(platform::TRIM(data.items()[0].items()[0].text()), "Erna");
  EXPECT_FALSE(g->EOF_());
}

TEST_F(XBrowseEdit, MemoWindowSavesUnderTheLockAndKeepsARefusedText) {
  ASSERT_TRUE(db::DBCREATE(dir / "notes.dbf", Value::array({Value::array({"NAME", "C", 10, 0}),
                                                            Value::array({"NOTE", "M", 10, 0})})));
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "notes.dbf", "NOTES", true));
  const int area = db::SELECT();
  for (const char* n : {"first", "second", "third"}) {
    db::DBAPPEND();
    db::fieldPutByName("NAME", Value(n));
    db::fieldPutByName("NOTE", Value(std::string("memo of ") + n));
  }
  db::DBCOMMIT();
  // Appending in shared mode leaves the new record locked. The locks are released here so that the
  // holder below can take record 1 and the later lock check starts from a clean state.
  db::DBUNLOCKALL();
  db::DBGOTOP();
  auto g = grid();
  g->EnableCellEdit({Value(true)});
  g->Connect(Value(area));
  g->AddColumnDB(Value::array({"NAME", "NOTE"}));
  // Edit type 2 gives the memo window for this column, which opens in read mode, unlike the other
  // cell editors.
  col(*g, 2)->CellEditType(Value(2));
  g->Create();
  g->Show();
  paint(*g);
  gui::SetAppFocus(g);
  testwait::settle();
  g->colPos({Value(2)});
  testwait::settle();

  auto memo = std::dynamic_pointer_cast<kvXCellMemo>(open(*g));
  ASSERT_TRUE(memo);
  EXPECT_EQ(memo->getTitle(), "Field: <NOTE>");
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_EQ(memo->getValue(), "memo of first");
  const auto mle = memo->Mle();
  // This reads through the grid's own area and moves its record pointer to the record asked for;
  // the call below asks for record 1, where the grid already stands.
  auto readNote = [&](long record) {
    db::AreaSelect sel(area);
    db::DBGOTO(record);
    return vexa2::ASSTRING(db::fieldGetByName("NOTE"));
  };

  EXPECT_EQ(mle->currentPos().x, 5);
  if (const char* shots = std::getenv("DORVAN_SHOTS"); shots && *shots) {
    std::filesystem::create_directories(shots);
    ASSERT_TRUE(memo->widget()->grab().save(QString::fromStdString(std::string(shots) + "/classlib_xbrowse_memo.png")));
  }

  testbox::Boxes boxes;
  // Alt+Enter: edit mode; typed text, Alt+S saves it under the record's lock.
  press(mle, key::Virtual + key::AltFlag + key::Enter);
  ASSERT_FALSE(memo->ReadOnly());
  // The text goes in at the start of the memo and does not replace it, so \"memo of first\"
  // becomes \"new memo of first\".
  type(mle, "new ");
  EXPECT_TRUE(memo->cellChanged());
  {
    // The inner block limits the life of the holder: its lock is gone at the closing brace, and
    // the same Save, tried again with the text still in the window, then succeeds.
    dbfix::CountedWaits waits;
    dbfix::Holder holder(dir / "notes.dbf", 1);
    EXPECT_FALSE(memo->Save()) << "the lock was not had: nothing saved";
    EXPECT_FALSE(memo->ReadOnly());
  }
  ASSERT_EQ(boxes.texts.size(), 1u) << "the lock message";
  // The list is emptied so that the counts below start from zero and refer to the unsaved-text
  // question alone.
  boxes.texts.clear();
  EXPECT_TRUE(memo->Save());
  EXPECT_EQ(readNote(1), "new memo of first");
  EXPECT_FALSE(lockedHere(area, 1));

  // A refused save inside the unsaved-text question keeps the window where it was.
  col(*g, 2)->PostValidate({Value::block([](const Args&) { return Value(false); })});
  type(mle, "x");
  // Answering yes asks for a save, which the validation block just installed refuses. The step to
  // the next record therefore has to be called off, or the typed text would be lost.
  boxes.yes = true;
  press(mle, key::alt(key::Down));
  EXPECT_EQ(boxes.texts.size(), 1u) << "the question is asked";
  EXPECT_FALSE(memo->ReadOnly()) << "still in edit mode";
  EXPECT_EQ(g->Recno(), 1) << "the grid did not move";
  EXPECT_EQ(memo->getValue().substr(0, 1), "x");

  // Alt+B asks before it leaves edit mode; answered no, the text is dropped.
  boxes.yes = false;
  press(mle, key::altChar('B'));
  EXPECT_EQ(boxes.texts.size(), 2u);
  EXPECT_TRUE(memo->ReadOnly());
  // What comes back is the text of the last successful save, not the memo as it was when the
  // window opened.
  EXPECT_EQ(memo->getValue(), "new memo of first");

  // Esc in edit mode drops the text without a question; Esc in read mode closes.
  press(mle, key::Virtual + key::AltFlag + key::Enter);
  type(mle, "y");
  press(mle, key::Esc);
  // The count is still 2, one question from the record step and one from Alt+B, so Esc asked
  // nothing.
  EXPECT_EQ(boxes.texts.size(), 2u);
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_EQ(memo->getValue(), "new memo of first");
  // The record steps follow the grid.
  press(mle, key::alt(key::Down));
  EXPECT_EQ(g->Recno(), 2);
  EXPECT_EQ(memo->getValue(), "memo of second");
  press(mle, key::Esc);
  testwait::settle();
  EXPECT_NE(memo->Status(), 1);
  EXPECT_EQ(g->editor(), nullptr);
  EXPECT_FALSE(g->EditMode());
  // An open memo window goes with its grid.
  memo = std::dynamic_pointer_cast<kvXCellMemo>(open(*g));
  ASSERT_TRUE(memo);
  EXPECT_EQ(memo->getValue(), "memo of second");
  // Destroying the grid has to close the window too, since the window edits a cell of that grid.
  g->Destroy();
  EXPECT_NE(memo->Status(), 1);
}

TEST_F(XBrowseEdit, XBrowseEditPictureOfAnOpenEditor) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = editGrid(Value(area));
  press(g->shared_from_this(), xkey::Down);
  auto editor = open(*g);
  ASSERT_TRUE(editor);
  type(editor, "Zed");
  auto w = std::dynamic_pointer_cast<gui::Window>(editor);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  // The editor lies over the cell: inside the column, on the cursor row.
  const Value para = g->EditPara();
  // The first pair of the edit parameters is the position. Its x lies one unit to the right of the
  // column's left edge, which leaves the cell's border visible.
  EXPECT_EQ(para.items()[1].items()[0].num(), col(*g, 1)->currentPos().x + 1);
  if (const char* shots = std::getenv("DORVAN_SHOTS"); shots && *shots) {
    std::filesystem::create_directories(shots);
    const std::string path = std::string(shots) + "/classlib_xbrowse_cell_editor.png";
    ASSERT_TRUE(form->widget()->grab().save(QString::fromStdString(path))) << path;
  }
  press(editor, key::Esc);
  (void)area;
}

TEST_F(XBrowseEdit, AppendAddsThroughTheSourceAndAStepPastTheEndNeedsAnEditableColumn) {
  // Rows longer than the columns: a new row is as long as the first one.
  Value data = Value::array({Value::array({"Anna", 10, "x"}), Value::array({"Bela", 20, "y"})});
  auto g = editGrid(data);
  std::vector<double> pre, post;
  // The block before the append answers true to let it go ahead, and both blocks note their second
  // argument, so the lists show how often they ran and with what value.
  g->PreAppendBlock({Value::block([&](const Args& a) { return pre.push_back(a[1].num()), Value(true); })});
  g->PostAppendBlock({Value::block([&](const Args& a) { return post.push_back(a[1].num()), Value(); })});
  g->Append(Value(false));
  ASSERT_EQ(data.items().size(), 3u);
  // The columns describe two elements but the first row has three. The new row gets three as well,
  // and the third stays NIL because no column supplies an empty value for it.
  EXPECT_EQ(data.items()[2].items().size(), 3u);
  EXPECT_TRUE(data.items()[2].items()[2].isNil()) << "no column, no value";
  EXPECT_EQ(pre, std::vector<double>{1});
  EXPECT_EQ(post, std::vector<double>{1});
  EXPECT_EQ(key(*g, int(g->rowPos().num())), 1) << "Append(false) leaves the cursor";
  g->Append();
  // Two rows were there at the start and two have been appended, so the new row is number 4.
  EXPECT_EQ(g->Recno(), 4) << "Append moves onto the new row";

  // With appending on but no editable column, a step past the end adds no row.
  g->PreAppendBlock({Value()});
  g->EnableAppend({Value(true)});
  col(*g, 1)->EnableEdit({Value(false)});
  col(*g, 2)->EnableEdit({Value(false)});
  press(g->shared_from_this(), xkey::CtrlPgDn);
  press(g->shared_from_this(), xkey::Down);
  EXPECT_EQ(data.items().size(), 4u);
  EXPECT_EQ(g->editor(), nullptr);
  EXPECT_EQ(g->Recno(), 4);
}

TEST_F(XBrowseEdit, ComboReachesOverTheRowsBelowAndSpinTakesItsRangeFromTheSelectBlock) {
  Value data = rows();
  auto g = editGrid(data);
  // Edit type 4 opens a combo box and type 5 a spin button. The 60 is extra height for the list:
  // with a CellHeight of 20, the editor may be at most 18 + 60 = 78 high and has to be at least
  // 60.
  col(*g, 1)->CellEditType(Value(4), Value(3), Value(60));
  col(*g, 1)->SelectBlock({Value::block([](const Args&) { return Value::array({"Anna", "Zoe"}); })});
  col(*g, 2)->CellEditType(Value(5));
  // The same kind of block serves both editors, but the array is read differently: as the list of
  // choices for the combo box, as lower and upper bound for the spin button.
  col(*g, 2)->SelectBlock({Value::block([](const Args&) { return Value::array({1, 50}); })});

  auto combo = std::dynamic_pointer_cast<vexa2::xgrid::kvXCellCombo>(open(*g));
  ASSERT_TRUE(combo);
  const double cellHeight = g->CellHeight() - 2;
  EXPECT_GE(combo->currentSize().h, 60) << "the editor reaches down over the rows below";
  EXPECT_EQ(g->EditPara().items()[2].items()[1].num(), combo->currentSize().h);
  EXPECT_LE(g->EditPara().items()[2].items()[1].num(), cellHeight + 60);
  // In the entry field an arrow key ends the edit; here it has to reach the list, so the editor
  // must still be the same object afterwards.
  press(combo, key::Down);
  EXPECT_EQ(g->editor(), combo) << "the arrows stay in the list";
  combo->SelectItem(Value(2));
  press(combo, key::Enter);
  EXPECT_EQ(g->editor(), nullptr);
  EXPECT_EQ(platform::TRIM(data.items()[0].items()[0].textOr()), "Zoe");

  g->colPos({Value(2)});
  testwait::settle();
  auto spin = std::dynamic_pointer_cast<vexa2::xgrid::kvXCellSpinButton>(open(*g));
  ASSERT_TRUE(spin);
  EXPECT_EQ(spin->aRange[0], 1);
  EXPECT_EQ(spin->aRange[1], 50);
  spin->SetData(Value(42));
  press(spin, key::Tab);
  EXPECT_EQ(data.items()[0].items()[1].num(), 42);
}

TEST_F(XBrowseEdit, LeavingTheCellWritesAndAKeyFieldKeepsTheCursorOnItsRecord) {
  const int area = openMeals();
  // With the index in force the rows follow the names. These start out in record order, so Down
  // still reaches record 2, but \"Zzz\" sorts behind \"Name 300\" and sends it to the end.
  ASSERT_TRUE(db::DBCREATEINDEX(dir / "meals.ntx", "NAME"));
  db::DBGOTOP();
  auto g = editGrid(Value(area));
  std::vector<double> closes;
  col(*g, 1)->CloseEdit({Value::block([&](const Args& a) { return closes.push_back(a[3].num()), Value(); })});
  press(g->shared_from_this(), xkey::Down);
  auto editor = open(*g);
  type(editor, "Zzz");
  // A click elsewhere takes the focus: the value is written as on Enter.
  gui::PostAppEvent(gui::ev::KillInputFocus, Value(), Value(), editor);
  testwait::settle();
  EXPECT_EQ(g->editor(), nullptr);
  EXPECT_EQ(closes, std::vector<double>{1});
  EXPECT_EQ(stored(2), "Zzz");
  // The record moved to the end of the name order; the cursor went with it.
  EXPECT_EQ(g->Recno(), 2);
  EXPECT_EQ(platform::TRIM(text(*g, int(g->rowPos().num()), 1)), "Zzz");
  // The row above the cursor is checked as well, since a cursor that kept its record in a view not
  // read again would still have record 1 there.
  EXPECT_EQ(key(*g, int(g->rowPos().num()) - 1), 300) << "the view was read again: record 300 now comes before it";
}

TEST_F(XBrowseEdit, AnAbandonedNewRowBelowAShortTableIsTakenOffTheView) {
  makeMeals(dir, 3, "few");
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "few.dbf", "FEW", true));
  const int area = db::SELECT();
  auto g = editGrid(Value(area));
  g->EnableAppend({Value(true)});
  // With three records the view is not full, so the new row needs a row of its own, which has to
  // go away again when the edit is abandoned. In the long table the row count would not show this.
  ASSERT_EQ(g->MaxRow(), 3);
  press(g->shared_from_this(), xkey::CtrlPgDn);
  press(g->shared_from_this(), xkey::Down);
  ASSERT_TRUE(g->editor());
  EXPECT_EQ(g->MaxRow(), 4) << "the new row is shown below the data";
  EXPECT_EQ(g->EditRowCol().items()[0].num(), 4);
  press(g->editor(), key::Esc);
  EXPECT_EQ(g->editor(), nullptr);
  EXPECT_EQ(g->MaxRow(), 3);
  EXPECT_EQ(g->Recno(), 3);
  EXPECT_EQ(db::LASTREC(), 3);
}

TEST_F(XBrowseEdit, EditFindsTheNextEditableColumnAndSomeStartsOpenNothing) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = editGrid(Value(area));
  // Column 2 stays switched off to the end of the test; the last of the cases below relies on
  // that.
  col(*g, 2)->EnableEdit({Value(false)});
  // Edit(1) skips to the next editable column to the right: past AMOUNT to PAID, whose
  // check box flips and writes at once.
  g->Edit(Value(1));
  testwait::settle();
  EXPECT_EQ(g->colPos().num(), 3);
  EXPECT_EQ(g->editor(), nullptr);
  EXPECT_EQ(stored(1, "PAID"), ".T.");
  // Edit() opens on the cursor column itself.
  g->colPos({Value(1)});
  testwait::settle();
  g->Edit();
  testwait::settle();
  ASSERT_TRUE(std::dynamic_pointer_cast<kvXCellSLE>(g->editor()));
  EXPECT_EQ(g->colPos().num(), 1);
  // Tab writes and, with quick edit off, stays on the cell.
  press(g->editor(), key::Tab);
  EXPECT_EQ(g->editor(), nullptr);
  EXPECT_EQ(g->colPos().num(), 1);

  struct Case {
    const char* what;
    std::function<void()> set, reset;
  };
  // Each entry blocks the start of an edit in one way and then undoes it, so that the next entry
  // fails for its own reason. The last one gives back column 1 but not column 3, so an entry added
  // after it would start with two columns off.
  const Case cases[] = {
      {"stop switch", [&] { g->StopEdit({Value(true)}); }, [&] { g->StopEdit({Value(false)}); }},
      {"no cursor", [&] { g->CursorMode({Value(1)}); }, [&] { g->CursorMode({Value(2)}); }},
      {"refusing pre-validation",
       [&] { col(*g, 1)->PreValidate({Value::block([](const Args&) { return Value(false); })}); },
       [&] { col(*g, 1)->PreValidate({Value()}); }},
      {"no editable column left", [&] { col(*g, 1)->EnableEdit({Value(false)}); col(*g, 3)->EnableEdit({Value(false)}); },
       [&] { col(*g, 1)->EnableEdit({Value(true)}); }},
  };
  for (const auto& c : cases) {
    c.set();
    // The editor returned here is ignored; the grid is asked instead, and it must also not be left
    // in edit mode by a start that came to nothing.
    open(*g);
    EXPECT_EQ(g->editor(), nullptr) << c.what;
    EXPECT_FALSE(g->EditMode()) << c.what;
    c.reset();
  }
}
