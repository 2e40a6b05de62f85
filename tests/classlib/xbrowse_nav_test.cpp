// The drawn grid in use: keys carried out through the navigation event one at a time, rows
// scrolled at the edges, pages and ends, record jumps, Enter and clicks selecting, the
// dialog's hot keys and the key hook, the search strip fed by typing, and the routing of the
// notifications to the form's slots. After every move the source stands on the cursor row.

#include "classlib/xbrowse/kvxsearchwin.h"
#include "classlib/xbrowse/xbrowsem_motion.h"
#include "platform/text/strings.h"
#include "xbrowse_fixture.h"

using namespace xbrowsetest;
using platform::Args;
namespace xkey = vexa2::xgrid::xkey;

TEST_F(XBrowseNav, KeysScrollAWorkAreaAndTheSourceFollowsTheCursor) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = shownGrid(Value(area));
  const int R = g->rowCount();
  ASSERT_GT(R, 5);
  ASSERT_EQ(g->MaxRow(), R);
  struct Step {
    const char* what;
    int key;
    long record;
    int row;
    long first;  // the record of view row 1
  };
  const Step steps[] = {
      {"down inside the view", xkey::Down, 2, 2, 1},
      {"up inside the view", xkey::Up, 1, 1, 1},
      {"up at the first record", xkey::Up, 1, 1, 1},
      {"page up at the top", xkey::PgUp, 1, 1, 1},
      {"page down keeps the view row", xkey::PgDn, 1 + R, 1, 1 + R},
      {"down", xkey::Down, 2 + R, 2, 1 + R},
      {"page up goes back a page", xkey::PgUp, 2, 2, 1},
      {"end of the data", xkey::CtrlPgDn, 300, R, 301 - R},
      {"down at the last record", xkey::Down, 300, R, 301 - R},
      {"page down at the end", xkey::PgDn, 300, R, 301 - R},
      {"up inside the last page", xkey::Up, 299, R - 1, 301 - R},
      {"start of the data", xkey::CtrlPgUp, 1, 1, 1},
  };
  for (const auto& s : steps) {
    marked.clear();
    press(*g, s.key);
    EXPECT_TRUE(g->stable()) << s.what;
    EXPECT_EQ(onCursor(*g), s.record) << s.what;
    EXPECT_EQ(row(*g), s.row) << s.what;
    EXPECT_EQ(key(*g, 1), s.first) << s.what;
    EXPECT_FALSE(marked.empty()) << s.what;
    // Row i of the three buffers describes one record.
    EXPECT_EQ(g->rowData2().items()[0].items()[1].textOr(), text(*g, 1, 1)) << s.what;
  }
  // The vertical scroll bar follows: first and last positions at the ends.
  EXPECT_EQ(g->vScroll()->getData(), 0);
  press(*g, xkey::CtrlPgDn);
  EXPECT_EQ(g->vScroll()->getData(), 1000);
  press(*g, xkey::CtrlPgUp);
  // Down at the last view row scrolls by one row: the first record drops off the view.
  for (int i = 1; i < R; ++i) press(*g, xkey::Down);
  ASSERT_EQ(row(*g), R);
  press(*g, xkey::Down);
  EXPECT_EQ(onCursor(*g), R + 1);
  EXPECT_EQ(key(*g, 1), 2);
  EXPECT_EQ(text(*g, R, 1), "Name " + std::string(R + 1 < 10 ? "00" : "0") + std::to_string(R + 1) + "            ");
  // ...and Up at view row 1 scrolls back.
  for (int i = 1; i < R; ++i) press(*g, xkey::Up);
  press(*g, xkey::Up);
  EXPECT_EQ(onCursor(*g), 1);
  EXPECT_EQ(key(*g, 1), 1);
  EXPECT_EQ(key(*g, R), R);
  // A page move near the end tells the form twice.
  press(*g, xkey::CtrlPgDn);
  press(*g, xkey::Up);
  marked.clear();
  press(*g, xkey::PgDn);
  EXPECT_EQ(marked.size(), 2u);
  EXPECT_EQ(onCursor(*g), 300);
}

TEST_F(XBrowseNav, KeysScrollAnArray) {
  Value rows = Value::array();
  for (int i = 1; i <= 40; ++i) rows.items().push_back(Value::array({"Row " + std::to_string(i), i}));
  auto g = shownGrid(rows);
  const int R = g->rowCount();
  ASSERT_LT(R, 40);
  press(*g, xkey::CtrlPgDn);
  EXPECT_EQ(onCursor(*g), 40);
  EXPECT_EQ(row(*g), R);
  press(*g, xkey::Down);  // no append: stays on the last element
  EXPECT_EQ(onCursor(*g), 40);
  press(*g, xkey::PgUp);
  EXPECT_EQ(onCursor(*g), 40 - R);
  press(*g, xkey::CtrlPgUp);
  EXPECT_EQ(onCursor(*g), 1);
  press(*g, xkey::PgDn);
  EXPECT_EQ(onCursor(*g), 1 + R);
  EXPECT_EQ(key(*g, 1), 1 + R);
}

TEST_F(XBrowseNav, OneNavigationAtATimeAndTheHooksSeeTheRest) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = shownGrid(Value(area));
  // Two Down keys queued before the first move ran: the second is dropped.
  gui::PostAppEvent(gui::ev::Keyboard, Value(xkey::Down), Value(), g);
  gui::PostAppEvent(gui::ev::Keyboard, Value(xkey::Down), Value(), g);
  gui::harness::runUntilIdle();
  EXPECT_EQ(onCursor(*g), 2);

  // The dialog's hot key takes PgDn: no move, and the grid takes the next key.
  std::vector<int> offered;
  g->InternalKeyboard(Value::block([&](const Args& a) {
    offered.push_back(int(a[0].num()));
    return Value(a[0].num() == xkey::PgDn);
  }));
  std::vector<int> hooked;
  g->XKeyboard({Value::block([&](const Args& a) { return hooked.push_back(int(a[0].num())), Value(); })});
  press(*g, xkey::PgDn);
  EXPECT_EQ(onCursor(*g), 2);
  EXPECT_TRUE(g->stable());
  press(*g, xkey::Down);
  EXPECT_EQ(onCursor(*g), 3);
  // Enter selects (from the keyboard: false); the hook never sees Enter or a navigation key.
  press(*g, xkey::Enter);
  press(*g, 'q');
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_FALSE(selected[0].logical());
  EXPECT_EQ(hooked, (std::vector<int>{'q'}));
  // Every cursor notification tells the dialog with key 0 as well.
  std::erase(offered, 0);
  EXPECT_EQ(offered, (std::vector<int>{xkey::PgDn, xkey::Down, xkey::Enter, 'q'}));
  // The hook: NIL removes it, a number keeps it.
  EXPECT_TRUE(g->XKeyboard({Value(5)}).isBlock());
  EXPECT_TRUE(g->XKeyboard({Value()}).isBlock());
  EXPECT_TRUE(g->XKeyboard().isNil());
  // A key callback put on the window is taken over by the grid and called after its keys.
  int slot = 0;
  g->on.keyboard = Value::block([&](const Args&) { return ++slot, Value(); });
  press(*g, 'z');
  EXPECT_EQ(slot, 1);
  EXPECT_TRUE(g->XKeyboard().isBlock());
  // The change flag: the dialog hears nothing while notification is off.
  EXPECT_FALSE(g->Changed());
  g->SetChangeState(Value(true));
  EXPECT_TRUE(g->Changed());
  g->SetChangeState(Value(false));
  EXPECT_TRUE(g->Changed());
  EXPECT_FALSE(g->Changed(Value(false)));
}

TEST_F(XBrowseNav, JumpsRebuildTheViewAroundTheRecord) {
  testutil::TempDir small;
  makeMeals(small, 50, "fifty");
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, small / "fifty.dbf", "FIFTY", true));
  const int area = db::SELECT();
  db::DBGOTOP();
  auto g = shownGrid(Value(area));
  const int R = g->rowCount();
  ASSERT_LT(R, 40);
  // Visible: only the cursor moves, nothing is read, no settle work runs.
  int settles = 0;
  g->StableBlock({Value::block([&](const Args&) { return ++settles, Value(); })});
  g->GoTo(Value(4));
  gui::harness::runUntilIdle();
  EXPECT_EQ(row(*g), 4);
  EXPECT_EQ(onCursor(*g), 4);
  EXPECT_EQ(settles, 0);
  EXPECT_EQ(marked.size(), 1u);
  // Near the end: the last records from view row 1, then a page back and a step down.
  g->rowPos({Value(1)});
  g->GoTo(Value(48));
  EXPECT_EQ(g->MaxRow(), 3);
  EXPECT_EQ(key(*g, 1), 48);
  EXPECT_EQ(key(*g, 4), 0);
  g->Pageup();
  EXPECT_EQ(g->MaxRow(), R);
  EXPECT_EQ(onCursor(*g), 48 - R);
  EXPECT_EQ(key(*g, R), 47);
  g->Down();
  EXPECT_EQ(onCursor(*g), 49 - R);
  EXPECT_EQ(row(*g), 2);
  // Cursor on row 5, only two records before the target: the view starts at the first.
  g->goBottom();
  for (int i = 0; i < 4; ++i) g->Up();
  g->rowPos({Value(5)});
  g->GoTo(Value(3));
  EXPECT_EQ(key(*g, 1), 1);
  EXPECT_EQ(row(*g), 3);
  EXPECT_EQ(onCursor(*g), 3);
  // goBottom without notification; Skip past the end posts every step; Skip(0) none.
  gui::harness::runUntilIdle();
  marked.clear();
  g->goBottom(Value(false));
  gui::harness::runUntilIdle();
  EXPECT_TRUE(marked.empty());
  g->Skip(Value(-3));
  gui::harness::runUntilIdle();
  marked.clear();
  g->Skip(Value(5));
  gui::harness::runUntilIdle();
  EXPECT_EQ(marked.size(), 5u);
  EXPECT_EQ(onCursor(*g), 50);
  marked.clear();
  g->Skip(Value(0));
  gui::harness::runUntilIdle();
  EXPECT_TRUE(marked.empty());
}

TEST_F(XBrowseNav, AShortTableFillsTheViewFromTheTopAtBothEnds) {
  testutil::TempDir small;
  makeMeals(small, 3, "few");
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, small / "few.dbf", "FEW", true));
  const int area = db::SELECT();
  auto g = shownGrid(Value(area));
  for (int key0 : {xkey::CtrlPgDn, xkey::PgDn, xkey::CtrlPgUp, xkey::PgUp}) {
    press(*g, key0);
    EXPECT_EQ(g->MaxRow(), 3) << key0;
    EXPECT_EQ(key(*g, 1), 1) << key0;
    EXPECT_EQ(key(*g, 4), 0) << key0;
    EXPECT_EQ(text(*g, 4, 1), "") << key0;
    EXPECT_EQ(g->rowData2().items()[2].items()[1].textOr(), "Name 003            ") << key0;
  }
  press(*g, xkey::CtrlPgDn);
  EXPECT_EQ(onCursor(*g), 3);
  press(*g, xkey::CtrlPgUp);
  EXPECT_EQ(onCursor(*g), 1);
  // A cell outside the filled rows is ignored; the grid stays stable.
  g->SetRowPos(Value::array({4, 1}));
  EXPECT_TRUE(g->stable());
  EXPECT_EQ(row(*g), 1);
  g->SetRowPos(Value::array({3, 2}));
  EXPECT_EQ(onCursor(*g), 3);
  EXPECT_EQ(g->colPos().num(), 2);
}

TEST_F(XBrowseNav, ClicksMoveTheCursorAndSelectRightClicksReachTheSlots) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = shownGrid(Value(area));
  ASSERT_TRUE(g->focused());
  std::vector<Value> heads;
  g->headerRbDown = Value::block([&](const Args& a) { return heads.push_back(a[1]), Value(); });
  auto at = [&](int r, int c) {
    const auto column = col(*g, c);
    return Value::array({g->rightArea()->currentPos().x + column->currentPos().x + 3, g->yPos()[std::size_t(r - 1)] + 2});
  };
  auto click = [&](const Value& pos, int areaCode) {
    gui::PostAppEvent(gui::ev::LbDown, pos, Value(areaCode), g);
    gui::PostAppEvent(gui::ev::LbUp, pos, Value(areaCode), g);
    gui::harness::runUntilIdle();
  };
  // A grid that lost the focus only takes it back from a click; the next click moves.
  gui::PostAppEvent(gui::ev::KillInputFocus, Value(), Value(), g);
  click(at(3, 2), 2);
  EXPECT_EQ(row(*g), 1);
  EXPECT_TRUE(g->focused());
  click(at(3, 2), 2);
  EXPECT_EQ(row(*g), 3);
  EXPECT_EQ(g->colPos().num(), 2);
  EXPECT_EQ(onCursor(*g), 3);
  ASSERT_FALSE(marked.empty());
  EXPECT_EQ(marked.back().items()[0].num(), 3);
  EXPECT_EQ(marked.back().items()[1].num(), 2);
  EXPECT_TRUE(selected.empty());
  // A click on the cursor cell selects it, as from the mouse.
  click(at(3, 2), 2);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_TRUE(selected[0].logical());
  // The row cursor: any cell of the cursor row selects; another row keeps the column.
  g->CursorMode({Value(3)});
  click(at(3, 1), 2);
  EXPECT_EQ(selected.size(), 2u);
  click(at(5, 1), 2);
  EXPECT_EQ(row(*g), 5);
  EXPECT_EQ(g->colPos().num(), 2);
  // A right click on a heading reaches the form's slot with the column.
  gui::PostAppEvent(gui::ev::RbDown, Value::array({at(1, 2).items()[0], Value(3)}), Value(1), g);
  gui::harness::runUntilIdle();
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].num(), 2);
  // On a data cell, with no context menu, the form's slot gets {row, column}.
  std::vector<Value> cells;
  g->itemRbDown = Value::block([&](const Args& a) { return cells.push_back(a[1]), Value(); });
  gui::PostAppEvent(gui::ev::RbDown, at(4, 1), Value(2), g);
  gui::harness::runUntilIdle();
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].items()[0].num(), 4);
  EXPECT_EQ(cells[0].items()[1].num(), 1);
  // The source moved while the grid had no focus: gaining it reads the view again.
  {
    db::AreaSelect sel(area);
    db::DBGOTO(200);
  }
  gui::PostAppEvent(gui::ev::SetInputFocus, Value(), Value(), g);
  gui::harness::runUntilIdle();
  EXPECT_EQ(onCursor(*g), 200);
  EXPECT_TRUE(g->stable());
}

TEST_F(XBrowseNav, TypingFeedsTheSearchStrip) {
  const int area = openMeals();
  db::DBGOTOP();
  auto g = shownGrid(Value(area), true);
  ASSERT_TRUE(g->Searchwin());
  std::vector<std::string> sought;
  bool found = true;
  // The prefix X is searched but never shown.
  g->PreSearch({Value("X")});
  g->SearchBlock({Value::block([&](const Args& a) {
    sought.push_back(a[1].text());
    a[2].items()[0] = Value(platform::UPPER(a[1].text()));
    return Value(found);
  })});
  press(*g, 'a');
  press(*g, 'b');
  EXPECT_EQ(sought, (std::vector<std::string>{"Xa", "XAb"}));
  EXPECT_EQ(g->Searchwin()->text(), "AB");
  found = false;
  press(*g, 'c');
  EXPECT_EQ(g->Searchwin()->text(), "AB");  // a miss keeps the text
  press(*g, xkey::Backspace);
  EXPECT_EQ(sought.back(), "XA");
  EXPECT_EQ(g->Searchwin()->text(), "A");  // shown, found or not
  // The strip's own re-run: not found, the strip empties.
  gui::PostAppEvent(vexa2::xgrid::xev::SearchAgain, Value(0), Value(), g);
  gui::harness::runUntilIdle();
  EXPECT_EQ(sought.back(), "XA");
  EXPECT_EQ(g->Searchwin()->text(), "");
  // A navigation key ends the search text and moves.
  found = true;
  press(*g, 'k');
  EXPECT_EQ(g->Searchwin()->text(), "K");
  press(*g, xkey::Down);
  EXPECT_EQ(g->Searchwin()->text(), "");
  EXPECT_EQ(onCursor(*g), 2);
}

TEST_F(XBrowseNav, DefaultSearchSeeksTheControllingOrder) {
  const int area = openMeals();
  ASSERT_TRUE(db::DBCREATEINDEX(dir / "mname.ntx", "UPPER(NAME)"));
  ASSERT_TRUE(db::DBCREATEINDEX(dir / "mamount.ntx", "AMOUNT"));
  if (db::ORDCOUNT() < 2) db::ORDLISTADD(dir / "mname.ntx");
  ASSERT_EQ(db::ORDCOUNT(), 2);
  db::ORDSETFOCUS("mname");
  ASSERT_EQ(db::INDEXKEY(), "UPPER(NAME)");
  db::DBGOTOP();
  auto g = shownGrid(Value(area), true);
  // Typed in lower case, sought upper-cased; the strip shows what was typed.
  for (char c : std::string("name 012")) press(*g, c);
  EXPECT_EQ(g->Searchwin()->text(), "name 012");
  EXPECT_EQ(onCursor(*g), 12);
  EXPECT_EQ(g->SeekExp(), "name 012");
  // A miss (no soft seek) keeps the record and the strip.
  press(*g, 'x');
  EXPECT_EQ(g->Searchwin()->text(), "name 012");
  EXPECT_EQ(onCursor(*g), 12);
  // A text in a numeric order finds nothing, and nothing moves.
  {
    db::AreaSelect sel(area);
    db::ORDSETFOCUS("mamount");
  }
  EXPECT_FALSE(g->DefaultSearch(Value("3")));
  EXPECT_EQ(onCursor(*g), 12);
  // No controlling order: found, and nothing moves.
  {
    db::AreaSelect sel(area);
    db::ORDSETFOCUS(0);
  }
  EXPECT_TRUE(g->DefaultSearch(Value("Name 200")));
  EXPECT_EQ(onCursor(*g), 12);
  // The properties.
  EXPECT_EQ(g->SearchPicture({Value("999")}).text(), "");
  EXPECT_EQ(g->SearchPicture({Value("@!")}).text(), "@R 999");
  EXPECT_EQ(g->SearchPicture({Value("")}).text(), "@R!");
  EXPECT_TRUE(g->SearchBlock({Value(3)}).isBlock());
  g->PreSearch({Value("P")});
  EXPECT_EQ(g->PreSearch({Value()}).text(), "P");
  EXPECT_EQ(g->ResetSearch().SeekExp(), "P");
  EXPECT_TRUE(g->EnableSearch({Value(false)}).logical());
  auto bare = shownGrid(Value(area));
  EXPECT_EQ(bare->PreSearch({Value("P")}).text(), "");
  EXPECT_EQ(bare->SeekExp(), "");
}

TEST_F(XBrowseNav, ColumnKeysKeepTheCursorColumnInView) {
  Value rows = Value::array();
  Value defs = Value::array();
  for (int c = 1; c <= 8; ++c) defs.items().push_back(Value::array({c, "Col " + std::to_string(c), "C", 15, 0}));
  for (int r = 1; r <= 30; ++r) {
    Value row = Value::array();
    for (int c = 1; c <= 8; ++c) row.items().push_back(Value("r" + std::to_string(r) + "c" + std::to_string(c)));
    rows.items().push_back(row);
  }
  auto g = grid();
  g->EnableAutoFit({Value(false)});
  g->AddColumnA(defs);
  g->Connect(rows);
  g->itemMarked = Value::block([this](const Args& a) { return marked.push_back(a[0]), Value(); });
  g->Create();
  g->Show();
  paint(*g);
  gui::SetAppFocus(g);
  gui::harness::runUntilIdle();
  const double w = g->rightArea()->currentSize().w;
  auto canvasX = [&] { return g->rightCanvas()->XPos(); };
  auto colRight = [&](int c) { return col(*g, c)->currentPos().x + col(*g, c)->currentSize().w; };
  int firstHidden = 1;
  while (firstHidden <= 8 && colRight(firstHidden) <= w) ++firstHidden;
  ASSERT_GT(firstHidden, 2);
  ASSERT_LE(firstHidden, 8);
  // A visible column: the cursor moves in place and the form hears of the new cell.
  marked.clear();
  press(*g, xkey::Right);
  EXPECT_EQ(g->colPos().num(), 2);
  EXPECT_EQ(canvasX(), 0);
  ASSERT_FALSE(marked.empty());
  EXPECT_EQ(marked.back().items()[1].num(), 2);
  // The first hidden column is right-aligned at the area's edge.
  for (int c = 3; c <= firstHidden; ++c) press(*g, xkey::Right);
  EXPECT_EQ(g->colPos().num(), firstHidden);
  EXPECT_EQ(colRight(firstHidden) + canvasX(), w - 1);
  EXPECT_TRUE(g->stable());
  // End: the last column ends at the right edge; Right there changes nothing.
  press(*g, xkey::End);
  EXPECT_EQ(g->colPos().num(), 8);
  EXPECT_EQ(colRight(8) + canvasX(), w);
  EXPECT_GT(g->leftCol(), 1);
  press(*g, xkey::Right);
  EXPECT_EQ(g->colPos().num(), 8);
  EXPECT_TRUE(g->stable());
  EXPECT_EQ(g->hScroll()->getData(), 1000);
  // Left into a column cut at the left edge left-aligns it.
  const int left = g->leftCol();
  for (int c = 8; c > left - 1; --c) press(*g, xkey::Left);
  EXPECT_EQ(g->colPos().num(), left - 1);
  EXPECT_EQ(col(*g, left - 1)->currentPos().x + canvasX(), 0);
  // Home: column 1 with the view at home.
  press(*g, xkey::Home);
  EXPECT_EQ(g->colPos().num(), 1);
  EXPECT_EQ(canvasX(), 0);
  EXPECT_EQ(g->leftCol(), 1);
  press(*g, xkey::Left);
  EXPECT_EQ(g->hScroll()->getData(), 0);
  EXPECT_TRUE(g->stable());
  // The source never moved.
  EXPECT_EQ(onCursor(*g), 1);
}
