// The record choice over a work area, a data server and an array, driven as a user drives
// it. RecordChoicePicture saves a picture of a choice with marks when DORVAN_SHOTS names a
// directory (take it under a real X server: QT_QPA_PLATFORM=xcb xvfb-run -a).

#include <cstdlib>
#include <filesystem>

#include "classlib/appsvc/app.h"
#include "classlib/dataform/kvdatadialog.h"
#include "classlib/select/kvdlgselect.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "dbserver_fixture.h"
#include "platform/db/workspace.h"
#include "platform/gui/gui_fixture.h"
#include "select_fixture.h"

namespace {

using platform::Value;
using vexa2::kvDlgSelect;
namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = gui::harness;

// Keys as control codes: Enter is carriage return, 13, and Ctrl+O is 15 because O is the fifteenth
// letter.
constexpr int kEnter = 13, kCtrlO = 15;

Value rows(std::initializer_list<long> numbers) {
  Value out = Value::array();
  for (long n : numbers) out.items().push_back(Value(n));
  return out;
}

// An element that is not a number becomes 0 and stays in the list, so a wrong answer shows up as a
// mismatch and not as a shorter list.
std::vector<long> numbers(const Value& v) {
  std::vector<long> out;
  for (const auto& n : v.items()) out.push_back(long(n.numOr(0)));
  return out;
}

// Each test starts with the items table open in its own area and the code order in focus. Calls
// run through choose(), which returns once the dialog has closed, so each action must end by
// closing it.
class RecordChoice : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    area = selecttest::openItemsWithNameOrder(dir);
  }
  void TearDown() override {
    // The tables are closed while their directory still exists; dir goes only with the fixture
    // object, after TearDown.
    db::DBCLOSEALL();
    Gui::TearDown();
  }
  // Two columns, code and name. In the choosing modes a mark column stands before them, so in the
  // browse the code is column 2 and the name column 3.
  static Value columns() {
    return vexa2::xgrid::XBUILDCOLUMN(Value::array({"Kód", "Név"}), Value::array({"CODE", "NAME"}));
  }
  static long recno() { return db::RECNO(); }
  // The choice runs while the steps act on it; the result of the call.
  static Value choose(const std::function<Value()>& call, std::function<void(kvDlgSelect&)> act) {
    return selecttest::choose<kvDlgSelect>(call, std::move(act));
  }
  // The button press is posted to the queue, so the dialog handles it after the action has
  // returned to the modal run.
  static void ok(kvDlgSelect& d) { gui::PostAppEvent(gui::ev::Activate, Value(), Value(), d.pbOK); }
  static void cancel(kvDlgSelect& d) { gui::PostAppEvent(gui::ev::Activate, Value(), Value(), d.pbCancel); }
  // The queue is emptied after the moves so that the cursor has settled before the row is taken.
  // ItemSelected() is called directly, without a key event.
  static void enterOn(kvDlgSelect& d, int downs) {
    for (int i = 0; i < downs; ++i) d.oBrowse->Down();
    harness::runUntilIdle();
    d.ItemSelected();
  }
  testutil::TempDir dir;
  int area = 0;
};

TEST_F(RecordChoice, MarkAndConfirmMovesTheMarkAndClosesOnTheMarkedRow) {
  // Index order: A01(2) A02(6) B01(4) B02(1) B03(7) ...
  db::DBGOTOP();
  const Value chosen = choose([&] { return vexa2::KVBROWSECHOICE({}, Value(1), Value(area), columns()); },
                              [](kvDlgSelect& d) {
                                EXPECT_EQ(d.getTitle(), "&Választ");
                                EXPECT_EQ(d.pbOK->caption(), "&Rendben");
                                EXPECT_EQ(d.pbCancel->caption(), "&Mégsem");
                                EXPECT_EQ(d.Selected().numOr(-1), 0) << "nothing chosen yet";
                                EXPECT_EQ(d.oBrowse->colCount(), 3) << "the mark column first";
                                // Marks the first row, A01(2), without closing the dialog. The
                                // next call steps to A02(6) and the mark goes with it: aSelected
                                // holds only 6, and the mark column, 2065 on a marked row, reads
                                // 2064 back on A01.
                                enterOn(d, 0);
                                EXPECT_EQ(d.Selected().numOr(-1), 2);
                                EXPECT_EQ(d.EvalMarkCol(), 2065);
                                enterOn(d, 1);
                                EXPECT_EQ(d.aSelected, std::vector<long>{6});
                                d.oBrowse->Up();
                                harness::runUntilIdle();
                                EXPECT_EQ(d.EvalMarkCol(), 2064);
                                d.oBrowse->Down();
                                harness::runUntilIdle();
                                selecttest::press(d.oBrowse, kEnter);  // Enter on the marked row
                              });
  EXPECT_EQ(chosen.numOr(-1), 6);
  EXPECT_EQ(recno(), 6) << "the table stays on the chosen record";

  // OK takes the cursor row whatever is marked.
  db::DBGOTOP();
  const Value byOk = choose([&] { return vexa2::KVBROWSECHOICE({}, Value("x"), Value(area), columns()); },
                            [](kvDlgSelect& d) {
                              // Marks A02(6); the step after it puts the cursor on B01(4). Mark
                              // and cursor are then on different rows, so an answer of 4 can only
                              // come from the cursor.
                              enterOn(d, 1);
                              d.oBrowse->Down();
                              harness::runUntilIdle();
                              ok(d);
                            });
  EXPECT_EQ(byOk.numOr(-1), 4) << "a mode given as text is mode 1";
}

TEST_F(RecordChoice, MultipleChoiceKeepsTheMarksInMarkingOrder) {
  db::DBGOTOP();
  const Value marked = choose(
      [&] { return vexa2::KVBROWSEMULTICHOICE({}, Value(area), columns(), rows({4, 2})); },
      [](kvDlgSelect& d) {
        EXPECT_EQ(d.SelectMode(), 3);
        EXPECT_EQ(d.oBrowse->Recno(), 4) << "the first preselected record is current";
        // Moves from the preselected B01(4) to the top row, which is the other preselected record.
        d.oBrowse->goTop();
        harness::runUntilIdle();
        // A01(2) is marked: Enter takes the mark away and moves down to A02(6).
        d.ItemSelected();
        EXPECT_EQ(d.aSelected, std::vector<long>{4});
        EXPECT_EQ(db::RECNO(), 6);
        // From {4} the list goes to {4, 6}, {6}, {6, 1} and {6, 1, 7}. Each call also moves one
        // row down, so the four calls work on four consecutive rows without any cursor keys.
        d.ItemSelected();  // marks 6, moves to B01(4)
        d.ItemSelected();  // unmarks 4
        d.ItemSelected();  // marks B02(1)
        d.ItemSelected();  // marks B03(7)
        ok(d);
      });
  EXPECT_EQ(numbers(marked), (std::vector<long>{6, 1, 7}));

  // Cancel discards the preselected 4 as well. The multiple choice then answers an empty array,
  // while the single choice below answers 0.
  const Value cancelled = choose([&] { return vexa2::KVBROWSEMULTICHOICE({}, Value(area), columns(), rows({4})); }, cancel);
  EXPECT_TRUE(cancelled.isArray() && cancelled.items().empty());
  const Value single = choose([&] { return vexa2::KVBROWSESINGLECHOICE({}, Value(area), columns(), rows({5, 9})); },
                              [](kvDlgSelect& d) {
                                // A single choice given two records keeps the first and drops 9.
                                EXPECT_EQ(d.aSelected, std::vector<long>{5});
                                cancel(d);
                              });
  EXPECT_EQ(single.numOr(-1), 0);
}

TEST_F(RecordChoice, BrowseOnlyPutsTheTableBackAndChoosesNothing) {
  db::DBGOTO(3);
  const Value result = choose([&] { return vexa2::KVBROWSENOCHOICE({}, Value(area), columns()); },
                              [](kvDlgSelect& d) {
                                EXPECT_FALSE(d.pbOK->isEnabled());
                                EXPECT_EQ(d.oBrowse->colCount(), 2) << "no mark column";
                                // Nil here, where the choosing mode in the first test starts from
                                // 0.
                                EXPECT_TRUE(d.Selected().isNil());
                                // Two rows down from C01(3) in code order is D01(8), so finding
                                // record 3 after the call shows that the position was restored.
                                d.oBrowse->Down();
                                d.oBrowse->Down();
                                harness::runUntilIdle();
                                d.ItemSelected();
                                EXPECT_TRUE(d.aSelected.empty());
                                selecttest::press(d.oBrowse, 27);
                              });
  EXPECT_EQ(result.numOr(-1), 0);
  EXPECT_EQ(recno(), 3);
}

TEST_F(RecordChoice, OrdersSwitchByCtrlOAndHeadingClicks) {
  db::DBGOTOP();
  // The pairs count the columns without the mark column: {2, 2} belongs to browse column 3, the
  // name.
  const Value orders = Value::array({Value::array({1, 1}), Value::array({2, 2})});
  choose([&] { return vexa2::KVBROWSECHOICE({}, Value(1), Value(area), columns(), {}, Value(true), orders); },
         [](kvDlgSelect& d) {
           // A heading without a colour gives 0, which matches neither expected value. The heading
           // of the order in use has 3, the other one 2.
           auto colour = [&](int col) { return long(d.oBrowse->column(col)->HeadColorFG().numOr(0)); };
           EXPECT_EQ(colour(2), 3);
           EXPECT_EQ(colour(3), 2);
           EXPECT_EQ(db::INDEXORD(), 1);
           selecttest::press(d.oBrowse, kCtrlO);
           harness::runUntilIdle();
           EXPECT_EQ(colour(2), 2);
           EXPECT_EQ(colour(3), 3);
           EXPECT_EQ(db::INDEXORD(), 2);
           d.ChangeOrder();  // from the last order back to the first
           EXPECT_EQ(db::INDEXORD(), 1);
           // The heading block is evaluated directly, with the browse column as its second
           // argument.
           d.oBrowse->headerRbDown.eval({Value(), Value(3), Value()});  // right click on the name heading
           EXPECT_EQ(db::INDEXORD(), 2);
           d.oBrowse->headerRbDown.eval({Value(), Value(1), Value()});  // the mark column: nothing
           EXPECT_EQ(db::INDEXORD(), 2);
           EXPECT_EQ(colour(3), 3);
           cancel(d);
         });
  EXPECT_EQ(db::INDEXORD(), 2) << "the order chosen last stays";

  // One pair given alone is a list of one pair; the search upper-cases what is typed.
  db::ORDSETFOCUS(2);
  choose([&] { return vexa2::KVBROWSECHOICE({}, Value(0), Value(area), columns(), {}, Value::array({Value(), Value()}),
                                            Value::array({1, 1})); },
         [](kvDlgSelect& d) {
           EXPECT_EQ(d.aOrder.size(), 1u);
           EXPECT_EQ(db::INDEXORD(), 1);
           // The text is changed in place to C0, and that beginning of a code is enough to find
           // C01, record 3. No code begins with X, so the second search fails.
           Value text("c0");
           EXPECT_TRUE(d.DoStdSearch(*d.oBrowse, text));
           EXPECT_EQ(text.textOr(), "C0");
           EXPECT_EQ(db::RECNO(), 3);
           Value missing("x");
           EXPECT_FALSE(d.DoStdSearch(*d.oBrowse, missing));
           EXPECT_EQ(db::RECNO(), 3) << "back on the record before";
           cancel(d);
         });
}

TEST_F(RecordChoice, SizesFollowTheRequestAndTheLayoutOtherwise) {
  // The grid is expected 35 narrower and 80 lower than the dialog: 500 by 600 gives 465 by 520. A
  // height of 0 becomes 400, and a size that is 0 or negative gives 350 by 400.
  struct Case {
    Value size;
    // The row with this set expects a grid 4 lower still, 316 and not 320.
    bool childResize;
    gui::Size dialog, grid;
  } cases[] = {
      {Value::array({500, 600}), false, {500, 600}, {465, 520}},
      {Value::array({500, 0}), false, {500, 400}, {465, 320}},
      {Value(0), false, {350, 400}, {315, 320}},
      {Value(-5), true, {350, 400}, {315, 316}},
  };
  for (const auto& c : cases) {
    auto d = std::make_shared<kvDlgSelect>(Value(area), columns(), Value(), Value(), c.size, Value(1));
    d->EnableChildResize(c.childResize);
    d->create();
    EXPECT_EQ(d->currentSize().w, c.dialog.w);
    EXPECT_EQ(d->currentSize().h, c.dialog.h);
    EXPECT_EQ(d->oBrowse->currentSize().w, c.grid.w);
    EXPECT_EQ(d->oBrowse->currentSize().h, c.grid.h);
    d->destroy();
  }
  // This dialog is never created: mode and selection can be set without a window. A refused mode
  // leaves the old one in force and returns it, and a text given as selection marks nothing.
  kvDlgSelect d(Value(area), columns());
  EXPECT_EQ(d.SelectMode(Value(4)), 1);
  EXPECT_EQ(d.SelectMode(), 1) << "a mode beyond 3 is refused";
  d.Selected(Value("x"));
  EXPECT_TRUE(d.aSelected.empty());
}

TEST_F(RecordChoice, AServerAndAnArrayAnswerTheirRowsAndANestedCallAnswersZero) {
  db::DBCLOSEALL();
  auto server = dbfix::openServer(dir);
  ASSERT_TRUE(server);
  // No preselection is passed below, so the mark starts on the server's current record, 5, and a
  // single Enter confirms it.
  server->Goto(5);
  Value nested = Value("unset");
  const Value single = choose([&] { return vexa2::KVBROWSESINGLECHOICE({}, Value(server), columns()); },
                              [&](kvDlgSelect& d) {
                                EXPECT_EQ(d.aSelected, std::vector<long>{5});
                                EXPECT_EQ(d.EvalMarkCol(), 2065);
                                // Called while the outer dialog is in its modal run, this returns
                                // 0 without disturbing it: the Enter that follows still closes the
                                // outer one with 5.
                                nested = vexa2::KVBROWSECHOICE({}, Value(1), Value(server), columns());
                                selecttest::press(d.oBrowse, kEnter);
                              });
  EXPECT_EQ(single.numOr(-1), 5);
  EXPECT_EQ(nested.numOr(-1), 0);

  // A data form keeps the choice as its selection child while it is open.
  auto form = std::make_shared<vexa2::kvDataEditDialog>(gui::AppDesktop(), nullptr, gui::Point{20, 20}, gui::Size{300, 200});
  form->create();
  std::size_t children = 0;
  choose([&] { return vexa2::KVBROWSESINGLECHOICE(Value(platform::ObjectPtr(form)), Value(server), columns()); },
         [&](kvDlgSelect& d) {
           // Counted during the run, because the form drops the child again before the call
           // returns.
           children = form->selectChildren().size();
           EXPECT_EQ(form->selectChildren().front(), d.shared_from_this());
           cancel(d);
         });
  EXPECT_EQ(children, 1u);
  EXPECT_TRUE(form->selectChildren().empty());

  const Value list = Value::array({Value::array({"alma", 1}), Value::array({"körte", 2}), Value::array({"szilva", 3})});
  const Value arrayColumns = Value::array({Value::array({1, "Gyümölcs", "C", 10, 0, 10})});
  // In mode 2 one Enter on an unmarked row both chooses and closes, and an array answers with the
  // row's number: one step down gives 2. The empty first caption leaves the default title, the
  // second replaces the OK text.
  const Value row = choose(
      [&] { return vexa2::KVBROWSECHOICE({}, Value(2), list, arrayColumns, {}, {}, {}, {}, {}, {},
                                         Value::array({Value(), Value("Ezt")})); },
      [](kvDlgSelect& d) {
        EXPECT_EQ(d.pbOK->caption(), "Ezt");
        EXPECT_EQ(d.getTitle(), "&Választ");
        d.oBrowse->Down();
        harness::runUntilIdle();
        selecttest::press(d.oBrowse, kEnter);
      });
  EXPECT_EQ(row.numOr(-1), 2);
}

TEST_F(RecordChoice, RecordChoicePicture) {
  db::DBGOTOP();
  choose([&] { return vexa2::KVBROWSEMULTICHOICE({}, Value(area), columns(), rows({2, 4}), {},
                                                 Value::array({Value::array({1, 1}), Value::array({2, 2})})); },
         [](kvDlgSelect& d) {
           d.setTitle("Tételek választása");
           // Lets the new title be drawn before the picture is taken.
           harness::runUntilIdle();
           // Unset and empty both mean no picture; the dialog is still opened and cancelled.
           if (const char* shots = std::getenv("DORVAN_SHOTS"); shots && *shots) {
             std::filesystem::create_directories(shots);
             EXPECT_TRUE(harness::saveGrab(d, std::string(shots) + "/record_choice.png"));
           }
           cancel(d);
         });
}

}  // namespace
