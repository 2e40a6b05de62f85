// The classic browse's cell editing: the switches and the cell-edit request, quick edit and
// Tab across columns and rows, each editor's ending keys, Esc with its close block, focus
// loss and right click, write-back by data link and by write block, a record another
// process holds, a key field that moves the row, the append cycle in each mode, and the
// memo dialog's save, moves and question. Pictures of the browse and the memo dialog go to
// DORVAN_SHOTS when it names a directory (take them under xvfb-run -a with
// QT_QPA_PLATFORM=xcb, filtering the tests to ClassicBrowsePicture*).

#include <QtWidgets/QWidget>

#include <cstdlib>
#include <filesystem>

#include "box_answers.h"
#include "classlib/statics/kvcellmemo.h"
#include "dbserver_fixture.h"
#include "kvbrowse_fixture.h"

using namespace kvbrowsetest;
using vexa2::kvCellCheckBox;
using vexa2::kvCellCombo;
using vexa2::kvCellMemo;
using vexa2::kvCellSLE;

namespace {

class ClassicEdit : public ClassicBrowse {
 protected:
  // A shown browse with editable name and amount columns over the source.
  std::shared_ptr<kvBrowse> editable(const Value& source, bool quick = false) {
    auto b = browse();
    b->EnableCellEdit(Value(true));
    if (quick) b->QuickEdit(Value(true));
    if (source.isArray()) {
      b->ConnectArray(source);
      b->AddColumnA(Value::array({Value::array({1, "Name", "C", 10, 0}), Value::array({2, "No", "N", 5, 0})}));
    } else {
      b->ConnectDB(source);
      b->AddColumnDB(Value::array({"NAME", "AMOUNT"}));
    }
    return show(b);
  }
  static std::shared_ptr<gui::Window> editor(const kvBrowse& b) {
    return std::dynamic_pointer_cast<gui::Window>(b.EditCtrl());
  }
  // Opens the editor of the current cell as choosing it does.
  static std::shared_ptr<gui::Window> open(kvBrowse& b) {
    b.ItemSelected(Value::array({b.rowPos(), b.colPos()}));
    gui::harness::runUntilIdle();
    return editor(b);
  }
  static kvColProperty& prop(kvBrowse& b, int col) {
    return *std::dynamic_pointer_cast<kvColumn>(b.GetColumn(col))->Property();
  }
  static std::string stored(kvBrowse& b) {
    vexa2::InArea in(b.dbSelect());
    return name();
  }
};

}  // namespace

TEST_F(ClassicEdit, SwitchesAndTheCellEditRequest) {
  auto b = browse();
  EXPECT_FALSE(b->QuickEdit(Value(false)));
  EXPECT_TRUE(b->EnableCellEdit());
  EXPECT_TRUE(b->EnableEdit(Value(false)));
  EXPECT_FALSE(b->EnableCellEdit());
  EXPECT_FALSE(b->EnableAppend(Value(5)));
  EXPECT_FALSE(b->EnableAppend());

  const int a = area();
  auto e = editable(Value(a));
  EXPECT_EQ(e->cellEditRequest(e->rowPos() + 1, 1).items().size(), 0u) << "another row";
  const Value req = e->cellEditRequest(e->rowPos(), 1);
  ASSERT_EQ(req.items().size(), 5u);
  const Value rect = e->GetColumn(1)->CellRect(e->rowPos());
  EXPECT_EQ(req.items()[2].items()[0].num(), rect.items()[2].num() - rect.items()[0].num());
  // Cursor mode 3, or a stopped edit: no route opens an editor.
  e->cursorMode = 3;
  EXPECT_EQ(open(*e), nullptr);
  e->cursorMode = 2;
  e->StopCellEdit(Value(true));
  EXPECT_EQ(open(*e), nullptr);
  e->StopCellEdit(Value(false));
  // Edit() needs quick edit; choosing the cell does not.
  e->Edit();
  gui::harness::runUntilIdle();
  EXPECT_EQ(editor(*e), nullptr);
  EXPECT_TRUE(std::dynamic_pointer_cast<kvCellSLE>(open(*e)));
}

TEST_F(ClassicEdit, QuickEditTypesTabsAcrossColumnsAndRowsAndShiftTabGoesBack) {
  Value data = rows(3);
  auto b = editable(data, true);
  press(b, 'Q');
  auto ed = std::dynamic_pointer_cast<kvCellSLE>(editor(*b));
  ASSERT_TRUE(ed) << "a printable key opens the editor";
  EXPECT_EQ(ed->GetValue().textOr().substr(0, 1), "Q") << "with that key as its first input";
  press(ed, key::Tab);
  EXPECT_EQ(data.items()[0].items()[0].textOr().substr(0, 1), "Q");
  EXPECT_EQ(b->colPos(), 2);
  auto next = editor(*b);
  ASSERT_TRUE(next) << "the next editable cell opens";
  EXPECT_NE(next, ed);
  press(next, key::Tab);  // last column: the next row's first editable cell
  EXPECT_EQ(b->Recno(), 2);
  EXPECT_EQ(b->colPos(), 1);
  ASSERT_TRUE(editor(*b));
  press(editor(*b), key::Tab);
  press(editor(*b), key::ShiftFlag + key::Tab);
  EXPECT_EQ(b->colPos(), 1);
  ASSERT_TRUE(editor(*b));
  EXPECT_TRUE(b->Changed());
  // On the last row without append, Tab in the last column ends there.
  press(editor(*b), key::Esc);
  b->GoBottom();
  b->right();
  b->Edit();
  gui::harness::runUntilIdle();
  ASSERT_TRUE(editor(*b));
  press(editor(*b), key::Tab);
  EXPECT_EQ(b->Recno(), 3);
  EXPECT_EQ(editor(*b), nullptr);
}

TEST_F(ClassicEdit, EndingKeysEscFocusLossAndRefusedValues) {
  const int a = area();
  auto b = editable(Value(a));
  std::vector<double> closes;
  prop(*b, 1).CloseEdit(Args{Value::block([&](const Args& x) { return closes.push_back(x[3].num()), Value(); })});

  // Esc: nothing written, the close block told 0, the focus back on the browse.
  auto ed = open(*b);
  ASSERT_TRUE(ed);
  type(ed, "Gone");
  press(ed, key::Esc);
  EXPECT_EQ(editor(*b), nullptr);
  EXPECT_EQ(stored(*b), "Name 001");
  EXPECT_EQ(gui::SetAppFocus(), std::static_pointer_cast<gui::Window>(b));

  // Enter writes under the record's lock, marks the browse changed and moves right.
  ed = open(*b);
  std::static_pointer_cast<kvCellSLE>(ed)->SetData(Value("Anna"));
  press(ed, key::Enter);
  EXPECT_EQ(stored(*b), "Anna");
  EXPECT_TRUE(b->Changed());
  EXPECT_EQ(b->colPos(), 2);
  {
    vexa2::InArea in(b->dbSelect());
    EXPECT_TRUE(db::DBRLOCKLIST().empty()) << "the lock is released";
  }

  // Focus lost: written, close block 1, no move.
  b->left();
  ed = open(*b);
  std::static_pointer_cast<kvCellSLE>(ed)->SetData(Value("Bea"));
  gui::PostAppEvent(gui::ev::KillInputFocus, Value(), Value(), ed);
  gui::harness::runUntilIdle();
  EXPECT_EQ(stored(*b), "Bea");
  EXPECT_EQ(b->colPos(), 1);

  // Down ends the edit, then moves the browse.
  const long rec = b->Recno();
  ed = open(*b);
  press(ed, key::Down);
  EXPECT_EQ(editor(*b), nullptr);
  EXPECT_NE(b->Recno(), rec);
  EXPECT_EQ(closes, (std::vector<double>{0, 2, 1, 2}));

  // A refused value keeps the editor with it; so does a refusing write block.
  bool accept = false;
  prop(*b, 1).PostValidate(Args{Value::block([&](const Args&) { return Value(accept); })});
  ed = open(*b);
  std::static_pointer_cast<kvCellSLE>(ed)->SetData(Value("Nope"));
  press(ed, key::Enter);
  EXPECT_EQ(editor(*b), ed);
  EXPECT_TRUE(b->lValidMode) << "a later focus loss does not end it";
  accept = true;
  std::string written;
  prop(*b, 1).WriteBlock(Args{Value::block([&](const Args& x) {
    written = platform::TRIM(std::static_pointer_cast<kvCellSLE>(x[2].object())->GetValue().textOr());
    return Value(written != "Nope");
  })});
  press(ed, key::Enter);
  EXPECT_EQ(editor(*b), ed);
  std::static_pointer_cast<kvCellSLE>(ed)->SetData(Value("Cili"));
  press(ed, key::Enter);
  EXPECT_EQ(editor(*b), nullptr);
  EXPECT_EQ(platform::TRIM(written), "Cili");
  EXPECT_NE(stored(*b), "Cili") << "the write block wrote, not the browse";
}

TEST_F(ClassicEdit, CheckBoxComboAndSpinButtonKeepTheirOwnKeys) {
  Value data = Value::array({Value::array({Value(true), Value("b"), Value(3)}), Value::array({Value(false), Value("a"), Value(4)})});
  auto b = browse();
  b->EnableCellEdit(Value(true));
  b->ConnectArray(data);
  b->AddColumnA(Value::array({Value::array({1, "Paid", "L", 1, 0}), Value::array({2, "Kind", "C", 1, 0}),
                              Value::array({3, "Count", "N", 3, 0})}));
  prop(*b, 2).Celltype(Value(4));
  prop(*b, 2).SelectBuffer(Args{Value::array({"a", "b"})});
  prop(*b, 3).Celltype(Value(5));
  prop(*b, 3).SelectBuffer(Args{Value::array({1, 9})});
  show(b);

  auto box = std::dynamic_pointer_cast<kvCellCheckBox>(open(*b));
  ASSERT_TRUE(box) << "a logical value gets a check box";
  box->SetData(Value(false));
  press(box, key::Down);  // ends, writes, then moves
  EXPECT_FALSE(data.items()[0].items()[0].logical());
  EXPECT_EQ(b->Recno(), 2);

  b->Up();
  b->right();
  const Value rect = b->GetColumn(2)->CellRect(b->rowPos());
  auto combo = std::dynamic_pointer_cast<kvCellCombo>(open(*b));
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->currentSize().h, rect.items()[3].num() - rect.items()[1].num() + 80) << "taller by its list";
  EXPECT_EQ(combo->TransferType(), 1);
  press(combo, key::Down);
  EXPECT_EQ(editor(*b), combo) << "Down stays in the combo box";
  // A right click ends it with writing, without moving.
  gui::PostAppEvent(gui::ev::RbDown, Value::array({1, 1}), Value(), combo);
  gui::harness::runUntilIdle();
  EXPECT_EQ(editor(*b), nullptr);
  EXPECT_EQ(b->Recno(), 1);

  b->right();
  auto spin = open(*b);
  ASSERT_TRUE(std::dynamic_pointer_cast<vexa2::kvCellSpinButton>(spin));
  press(spin, key::Esc);
  EXPECT_EQ(data.items()[0].items()[2].num(), 3);
}

TEST_F(ClassicEdit, ARecordAnotherProcessHoldsIsWaitedForThenWritten) {
  const int a = area();
  auto b = editable(Value(a));
  const long rec = b->Recno();
  dbfix::Holder holder(dir / "meals.dbf", rec);
  dbfix::CountedWaits waits([&](int n) {
    if (n == 3) holder.go();
  });
  auto ed = open(*b);
  std::static_pointer_cast<kvCellSLE>(ed)->SetData(Value("Mine"));
  press(ed, key::Enter);
  EXPECT_GE(waits.count, 3);
  EXPECT_EQ(stored(*b), "Mine");
}

TEST_F(ClassicEdit, AWrittenKeyFieldMovesTheRowAndTheCursorFollows) {
  const int a = area();
  auto b = editable(Value(a));
  b->Down();
  const long rec = b->Recno();
  auto ed = open(*b);
  std::static_pointer_cast<kvCellSLE>(ed)->SetData(Value("Name 003x"));
  press(ed, key::Enter);
  EXPECT_EQ(b->Recno(), rec) << "the same record under the cursor";
  EXPECT_EQ(cell(*b, b->rowPos(), 1), "Name 003x");
  EXPECT_EQ(cell(*b, b->rowPos() - 1, 1), "Name 003");
}

TEST_F(ClassicEdit, TheAppendCycleInEachMode) {
  // Work area: Down on the last row asks, the post-append block follows, the record is
  // appended only when the first value is written.
  {
    const int a = area();
    auto b = editable(Value(a), true);
    b->EnableAppend(Value(true));
    std::vector<int> pre, post;
    b->PreAppendBlock(Value::block([&](const Args& x) { return pre.push_back(int(x[1].num())), Value(true); }));
    b->PostAppendBlock(Value::block([&](const Args& x) { return post.push_back(int(x[1].num())), Value(); }));
    b->GoBottom();
    b->Down();
    gui::harness::runUntilIdle();
    EXPECT_EQ(pre, (std::vector<int>{1}));
    EXPECT_TRUE(b->IsAppendMode());
    EXPECT_EQ(post.size(), 1u);
    auto ed = editor(*b);
    ASSERT_TRUE(ed) << "quick edit opens the append row";
    EXPECT_EQ(db::LASTREC(), 300);
    std::static_pointer_cast<kvCellSLE>(ed)->SetData(Value("Zoe"));
    press(ed, key::Enter);
    EXPECT_EQ(db::LASTREC(), 301);
    EXPECT_FALSE(b->IsAppendMode());
    db::DBGOTO(301);
    EXPECT_EQ(name(), "Zoe");
    // Leaving the append row with Up before typing adds nothing.
    press(editor(*b), key::Esc);
    b->GoBottom();
    b->Down();
    gui::harness::runUntilIdle();
    ASSERT_TRUE(b->IsAppendMode());
    press(editor(*b), key::Esc);
    press(b, key::Up);
    EXPECT_FALSE(b->IsAppendMode());
    EXPECT_EQ(db::LASTREC(), 301);
    // A refusing pre-append block: nothing, the cursor on the last record.
    b->PreAppendBlock(Value::block([](const Args&) { return Value(false); }));
    b->GoBottom();
    const long last = b->Recno();
    b->Down();
    gui::harness::runUntilIdle();
    EXPECT_FALSE(b->wantAppend());
    EXPECT_EQ(b->Recno(), last);
  }
  db::DBCLOSEALL();
  // Data server: the same cycle through the server's append.
  {
    auto s = server();
    ASSERT_TRUE(s);
    auto b = editable(Value(std::static_pointer_cast<platform::Object>(s)), true);
    const long records = s->LastRec();
    b->EnableAppend(Value(true));
    b->GoBottom();
    b->Down();
    gui::harness::runUntilIdle();
    auto ed = editor(*b);
    ASSERT_TRUE(ed);
    std::static_pointer_cast<kvCellSLE>(ed)->SetData(Value("Srv"));
    press(ed, key::Enter);
    EXPECT_EQ(s->LastRec(), records + 1);
    s->Goto(records + 1);
    EXPECT_EQ(platform::TRIM(s->Fieldget(Value("NAME")).textOr()), "Srv");
  }
  // Array: Append() builds the new row from the first row and the columns' structures.
  {
    Value data = Value::array({Value::array({Value("ab"), Value(3), Value(true), Value(platform::Date::fromYmd(2026, 1, 2))})});
    auto b = browse();
    b->ConnectArray(data);
    b->AddColumnA(Value::array({1, "Name", "C", 5, 0}));
    b->Append();
    ASSERT_EQ(data.items().size(), 2u);
    const auto& row = data.items()[1].items();
    EXPECT_EQ(row[0].text(), "     ");
    EXPECT_EQ(row[1].num(), 0);
    EXPECT_FALSE(row[2].logical());
    EXPECT_TRUE(row[3].date().isEmpty());
    EXPECT_FALSE(b->IsAppendMode());
    // An empty array of rows gets a row as wide as the highest element shown.
    Value none = Value::array();
    auto e = browse();
    e->ConnectArray(none);
    e->AddColumnA(Value::array({Value::array({3, "C", "C", 2, 0}), Value::array({1, "N", "N", 4, 1})}));
    e->Append();
    ASSERT_EQ(none.items().size(), 1u);
    ASSERT_TRUE(none.items()[0].isArray());
    EXPECT_EQ(none.items()[0].items().size(), 3u);
    EXPECT_EQ(none.items()[0].items()[2].text(), "  ");
  }
}

namespace {

// memos.dbf: NAME C10, NOTE M; three records "one", "two", "three" with notes.
void makeMemos(const testutil::TempDir& dir) {
  ASSERT_TRUE(db::DBCREATE(dir / "memos.dbf",
                           Value::array({Value::array({"NAME", "C", 10, 0}), Value::array({"NOTE", "M", 10, 0})})));
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "memos.dbf", "MEMOS", true));
  for (const char* n : {"one", "two", "three"}) {
    db::DBAPPEND();
    db::fieldPutByName("NAME", Value(n));
    db::fieldPutByName("NOTE", Value(std::string("Note of ") + n));
  }
  db::DBCOMMIT();
  db::DBUNLOCK();
  db::DBGOTOP();
}

// The note of a record, read without moving the browse's record pointer.
std::string note(long record) {
  const long at = db::RECNO();
  db::DBGOTO(record);
  std::string text = db::fieldGetByName("NOTE").textOr();
  db::DBGOTO(at);
  return text;
}

}  // namespace

TEST_F(ClassicEdit, TheMemoDialogSavesMovesAndAsks) {
  makeMemos(dir);
  auto b = browse();
  b->EnableCellEdit(Value(true));
  b->ConnectDB(Value(db::SELECT()));
  b->AddColumnDB(Value::array({"NAME", "NOTE"}));
  show(b);
  b->right();
  auto memo = std::dynamic_pointer_cast<kvCellMemo>(open(*b));
  ASSERT_TRUE(memo) << "a memo field opens the memo dialog";
  EXPECT_EQ(memo->getTitle(), "Field: <NOTE>");
  EXPECT_EQ(memo->currentSize().w, 300);
  EXPECT_EQ(memo->Mle()->currentPos().x, 5);
  EXPECT_EQ(memo->getValue(), "Note of one");
  // A second request for the same field brings the same dialog back.
  EXPECT_EQ(open(*b), memo);

  testbox::Boxes boxes;
  const auto mle = memo->Mle();
  // Unchanged: Alt+Down moves without a question.
  press(mle, key::alt(key::Down));
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(b->Recno(), 2);
  EXPECT_EQ(memo->getValue(), "Note of two");
  // Changed, Yes: saved, then moved.
  type(mle, "New ");
  boxes.yes = true;
  press(mle, key::alt(key::Down));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "A szöveg megváltozott. Menti?");
  EXPECT_EQ(b->Recno(), 3);
  EXPECT_EQ(note(2), "New Note of two");
  // Changed, No: moved, the text dropped.
  type(mle, "Lost ");
  boxes.yes = false;
  press(mle, key::alt(key::Up));
  EXPECT_EQ(b->Recno(), 2);
  EXPECT_EQ(note(3), "Note of three");
  // Changed, Yes, but the save is refused: the record and the text stay.
  prop(*b, 2).PostValidate(Args{Value::block([](const Args&) { return Value(false); })});
  type(mle, "Kept ");
  boxes.yes = true;
  press(mle, key::alt(key::PgUp));
  EXPECT_EQ(b->Recno(), 2);
  EXPECT_EQ(memo->getValue().substr(0, 5), "Kept ");
  EXPECT_FALSE(memo->Save());
  prop(*b, 2).PostValidate(Args{Value("")});

  // Save writes under the record's lock, and again without a change test.
  EXPECT_TRUE(memo->Save());
  EXPECT_EQ(note(2).substr(0, 5), "Kept ");
  EXPECT_TRUE(memo->Save());
  // A move in the browse itself is followed.
  b->Down();
  EXPECT_EQ(memo->getValue(), "Note of three");
  b->Up();

  // Append mode while another process holds the file: no append, nothing written, .F.
  {
    dbfix::Holder holder(dir / "memos.dbf", 0);
    b->IsAppendMode(Value(true));
    memo->Mle()->SetData(Value("Lost?"));
    EXPECT_FALSE(memo->Save());
    EXPECT_EQ(db::LASTREC(), 3);
    b->IsAppendMode(Value(false));
  }
  press(mle, key::altChar('B'));
  EXPECT_EQ(memo->Status(), 1) << "the dialog stays";
  // An open memo dialog goes with its browse; let go with the form, both are freed with
  // the memo dialog's menu and tool bar. (The queue remembers the last event it handed
  // out, with its window: one more replaces it.)
  b->Destroy();
  EXPECT_NE(memo->Status(), 1);
  const std::weak_ptr<platform::Object> gone[] = {b, memo, memo->Menu(), memo->Toolbar()};
  b.reset();
  memo.reset();
  form->destroy();
  form.reset();
  gui::PostAppEvent(gui::ev::user(9999));
  gui::harness::runUntilIdle();
  for (std::size_t i = 0; i < std::size(gone); ++i) EXPECT_TRUE(gone[i].expired()) << i;
}

namespace {
void shot(const gui::Window& w, const std::string& file) {
  const char* dir = std::getenv("DORVAN_SHOTS");
  if (!dir || !*dir) return;
  std::filesystem::create_directories(dir);
  const std::string path = std::string(dir) + "/" + file;
  EXPECT_TRUE(w.widget()->grab().save(QString::fromStdString(path))) << path;
}
}  // namespace

TEST_F(ClassicEdit, ClassicBrowsePictureTableSearchEditorAndMemo) {
  const int a = area();
  auto b = browse({10, 20}, {480, 300});
  b->EnableSearch(Value(true));
  b->EnableCellEdit(Value(true));
  b->ConnectDB(Value(a));
  b->AddColumnDB(Value::array({Value::array({"Név", "NAME"}), Value::array({"Összeg", "AMOUNT"}),
                               Value::array({"Fizetve", "PAID"}), Value::array({"Nap", "DAY"})}));
  b->SetHeadColorBG(2, 4);
  show(b);
  type(b, "Name 12");
  EXPECT_EQ(b->searchWin()->GetData(), "Name 12");
  int total = 0;
  for (int i = 1; i <= b->colCount(); ++i) total += b->columnWidth(i);
  EXPECT_LE(total, b->dataAreaWidth()) << "the fitted columns all show";
  EXPECT_GE(total, b->dataAreaWidth() - 4);
  auto ed = open(*b);
  ASSERT_TRUE(ed);
  gui::harness::runUntilIdle();
  shot(*form, "classlib_kvbrowse.png");
  press(ed, key::Esc);
  b->destroy();

  db::DBCLOSEALL();
  makeMemos(dir);
  auto m = browse({10, 20}, {480, 300});
  m->EnableCellEdit(Value(true));
  m->ConnectDB(Value(db::SELECT()));
  m->AddColumnDB(Value::array({"NAME", "NOTE"}));
  show(m);
  m->right();
  auto memo = std::dynamic_pointer_cast<kvCellMemo>(open(*m));
  ASSERT_TRUE(memo);
  gui::harness::runUntilIdle();
  EXPECT_EQ(memo->getValue(), "Note of one");
  shot(*memo, "classlib_kvbrowse_memo.png");
}
