// The classic browse: geometry with its search window, the first show's fitting, stable
// blocks, the three skippers at the ends of the data, refreshes, child browses, columns from
// field entries, array descriptions and properties, the incremental search and right clicks.

#include <QtGui/QFontMetrics>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <filesystem>

#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appwin/kvcontextmenu.h"
#include "classlib/dialog/kvdialog.h"
#include "kvbrowse_fixture.h"
#include "platform/core/settings.h"
#include "platform/gui/presparam.h"
#include "platform/gui/qtconv.h"

using namespace kvbrowsetest;

TEST_F(ClassicBrowse, GeometryKeepsTheSearchStripUnderTheGridAndFitsColumnsOnce) {
  area();
  // Without search: no strip, the platform's own geometry.
  auto plain = browse({10, 20}, {300, 200});
  plain->ConnectDB(Value(db::SELECT()));
  plain->AddColumnDB(Value::array({"NAME"}));
  plain->Create();
  plain->EnableSearch(Value(true));  // too late: no window
  EXPECT_EQ(plain->searchWin(), nullptr);
  EXPECT_EQ(plain->seekHeight(), 0);
  EXPECT_EQ(plain->currentPos().y, plain->gridPos().y);

  auto b = browse({10, 20}, {300, 200});
  b->EnableSearch(Value(true));
  b->ConnectDB(Value(db::SELECT()));
  b->AddColumnDB(Value::array({"NAME"}));
  b->Create();
  ASSERT_TRUE(b->searchWin());
  EXPECT_EQ(b->gridPos().y, 43);
  EXPECT_EQ(b->gridSize().h, 177);
  EXPECT_EQ(b->searchWin()->currentPos().y, 20);
  EXPECT_EQ(b->searchWin()->currentSize().h, 22);
  EXPECT_EQ(b->currentPos().y, 20);
  EXPECT_EQ(b->currentSize().h, 200);
  b->setSize(gui::Size{400, 250});
  EXPECT_EQ(b->gridSize().w, 400);
  EXPECT_EQ(b->gridSize().h, 227);
  EXPECT_EQ(b->searchWin()->currentSize().w, 400);
  EXPECT_EQ(b->searchWin()->currentSize().h, 22);
  EXPECT_FALSE(b->setSize(Value("no")));
  b->setPos(gui::Point{15, 30});
  EXPECT_EQ(b->gridPos().y, 53);
  EXPECT_EQ(b->searchWin()->currentPos().x, 15);

  // A temporary hide keeps the mark; Show never clears it.
  b->Hide(true);
  EXPECT_FALSE(b->IsHidden());
  b->Hide();
  b->Show();
  EXPECT_TRUE(b->IsHidden());
  EXPECT_TRUE(b->isVisible() || !form->isVisible());

  // Columns 50, 50 and 100 wide in a 400 wide browse without a scroll bar: 100, 100, 200.
  auto fit = browse({10, 20}, {400, 200});
  fit->vScroll = false;
  fit->ConnectDB(Value(db::SELECT()));
  for (int w : {50, 50, 100}) {
    auto c = std::make_shared<gui::VygColumn>(Value::block([](const Args&) { return Value("x"); }), w);
    fit->AddColumn(c);
  }
  fit->Create();
  fit->Show();
  EXPECT_EQ(fit->GetColumn(1)->width, 100);
  EXPECT_EQ(fit->GetColumn(2)->width, 100);
  EXPECT_EQ(fit->GetColumn(3)->width, 200);
  fit->GetColumn(1)->width = 50;
  fit->Show();  // only the first show fits
  EXPECT_EQ(fit->GetColumn(1)->width, 50);
  // Switched off, or wider than the browse: left alone.
  auto wide = browse({10, 20}, {400, 200});
  wide->vScroll = false;
  wide->EnableAutoFit(Value(false));
  wide->AddColumn(std::make_shared<gui::VygColumn>(Value::block([](const Args&) { return Value("x"); }), 50));
  wide->Create();
  wide->Show();
  EXPECT_EQ(wide->GetColumn(1)->width, 50);

  // Anchored to the right and top edges: the browse and its strip keep those distances.
  b->SetResizePos(Value(4));
  b->OrgDistance(Value::array({15, 30, 20, 40}));
  form->setSize(gui::Size{600, 480});
  b->kvDoResize();
  const gui::Size room = form->currentSize();
  EXPECT_EQ(b->currentPos().x, room.w - 20 - b->currentSize().w);
  EXPECT_EQ(b->currentPos().y, room.h - 40 - b->currentSize().h);
  EXPECT_EQ(b->searchWin()->currentPos().y, b->currentPos().y);

  // Presentation parameters: the caller's array gets 115 and keeps its font.
  Value pp = Value::array({Value::array({105, "10.Courier"})});
  auto withFont = browse({10, 20}, {100, 100}, pp);
  EXPECT_EQ(withFont->SetFontCompoundName(), "10.Courier");
  EXPECT_EQ(pp.items().size(), 2u);
  EXPECT_EQ(gui::findPresParam(pp, 115).numOr(0), 515);
}

TEST_F(ClassicBrowse, StableBlocksRunInListOrderAfterTheCallersOwnBlock) {
  area();
  std::string order;
  auto b = browse();
  b->stableBlock = Value::block([&](const Args&) { return order += "0", Value(); });
  b->ConnectDB(Value(db::SELECT()));
  b->AddColumnDB(Value::array({"NAME"}));
  const auto block = [&](const char* tag) { return Value::block([&order, tag](const Args&) { return order += tag, Value(); }); };
  b->AddStableBlock("a", block("1"));
  b->AddStableBlock("B", block("2"));
  b->InsStableBlock("c", block("3"), "b");
  b->AddStableBlock("d", Value(5));  // not a block: nothing
  b->Create();
  const Value ids = b->GetStable();
  ASSERT_EQ(ids.items().size(), 4u);
  EXPECT_EQ(ids.items()[0].items()[0].text(), "");
  EXPECT_EQ(ids.items()[1].items()[0].text(), "A");
  EXPECT_EQ(ids.items()[2].items()[0].text(), "C");
  EXPECT_EQ(ids.items()[3].items()[0].text(), "B");
  EXPECT_FALSE(b->DelStableBlock("x"));
  order.clear();
  b->RefreshAll();
  EXPECT_EQ(order, "0132");
}

// The work-area skipper at the ends of the data, as a table of cases.
TEST_F(ClassicBrowse, TheWorkAreaSkipperAtTheEndsOfTheData) {
  struct Case {
    const char* what;
    bool empty;
    bool enable;
    bool viaDown;
    bool evalPre;  // lEvalPreAppend as left by the caller (false: inside an agreed append)
    Value preAnswer;
    int n;
    int moved;
    bool appendMode, wantAppend;
    int appendArg;  // the pre-append block's second argument; -1 not run
  };
  const std::vector<Case> cases{
      {"empty table, append on", true, true, false, true, Value(), 1, 0, true, false, 0},
      {"empty table, append refused", true, true, false, true, Value(false), 1, 0, false, false, 0},
      {"empty table, append off", true, false, true, true, Value(), 1, 0, false, false, -1},
      {"last record by Down", false, true, true, true, Value(true), 1, 0, false, true, 1},
      {"last record by Down, refused", false, true, true, true, Value(false), 1, 0, false, false, 1},
      {"last record by PgDn or scroll bar", false, true, false, true, Value(), 1, 0, false, false, -1},
      {"last record, append off", false, false, true, true, Value(), 1, 0, false, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    db::DBCLOSEALL();
    if (c.empty) {
      ASSERT_TRUE(db::DBCREATE(dir / "none.dbf", Value::array({Value::array({"NAME", "C", 10, 0})})));
      ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "none.dbf", "NONE", true));
    } else {
      area();
      db::DBGOBOTTOM();
    }
    auto b = browse();
    b->ConnectDB(Value(db::SELECT()));
    b->EnableAppend(Value(c.enable));
    int arg = -1;
    if (!c.preAnswer.isNil() || c.appendArg >= 0)
      b->PreAppendBlock(Value::block([&arg, answer = c.preAnswer](const Args& a) {
        arg = int(a[1].numOr(-1));
        return answer.isNil() ? Value(true) : answer;
      }));
    b->AddColumnDB(Value::array({"NAME"}));
    long before = db::RECNO();
    if (c.viaDown && !c.empty) {
      // Down records its key for the skipper it leads to.
      show(b);
      b->GoBottom();
      arg = -1;
      before = b->Recno();
      b->Down();
    } else {
      EXPECT_EQ(b->DbSkipper(c.n), c.moved);
    }
    EXPECT_EQ(b->IsAppendMode(), c.appendMode);
    EXPECT_EQ(b->wantAppend(), c.wantAppend);
    EXPECT_EQ(arg, c.appendArg);
    if (!c.empty) {
      EXPECT_EQ(b->Recno(), before) << "the pointer stays on the last record";
    }
    EXPECT_EQ(b->lastKey(), 0);
    b->destroy();
  }
}

TEST_F(ClassicBrowse, SkippersCountTheRowsReallyMovedInEachSource) {
  const int a = area();
  auto b = browse();
  b->ConnectDB(Value(a));
  db::DBGOBOTTOM();
  db::DBSKIP(-2);
  EXPECT_EQ(b->DbSkipper(5), 2);
  db::DBGOTOP();
  db::DBSKIP(2);
  EXPECT_EQ(b->DbSkipper(-5), -2);
  EXPECT_EQ(name(), "Name 001") << "on the first record";
  // In append mode a step back leaves it in a work area; a server answers 0.
  b->IsAppendMode(Value(true));
  EXPECT_EQ(b->DbSkipper(-1), 0);  // already on the first record
  EXPECT_FALSE(b->IsAppendMode());
  db::DBCLOSEALL();
  auto s = server();
  ASSERT_TRUE(s);
  auto sb = browse();
  sb->ConnectDB(Value(std::static_pointer_cast<platform::Object>(s)));
  s->Skip(3);
  sb->IsAppendMode(Value(true));
  EXPECT_EQ(sb->DboSkipper(-1), 0);
  EXPECT_TRUE(sb->IsAppendMode());
  sb->IsAppendMode(Value(false));
  EXPECT_EQ(sb->DboSkipper(-1), -1);
  s->GoBottom();
  EXPECT_EQ(sb->DboSkipper(3), 0);
  EXPECT_FALSE(s->Eof()) << "back on the last record";

  // A scoped server: the browse moves inside the scope only.
  s->TopScope(Value("Name 010"));
  s->BottomScope(Value("Name 019"));
  s->GoTop();
  auto scoped = shown(Value(std::static_pointer_cast<platform::Object>(s)));
  scoped->GoTop();
  EXPECT_EQ(cell(*scoped, scoped->rowPos(), 1), "Name 010");
  EXPECT_EQ(scoped->filledRows(), 10);
  scoped->GoBottom();
  EXPECT_EQ(cell(*scoped, scoped->rowPos(), 1), "Name 019");
  scoped->Down();
  EXPECT_EQ(cell(*scoped, scoped->rowPos(), 1), "Name 019");
  EXPECT_FALSE(scoped->IsAppendMode());
  s->ClearScope();

  // Array: from 3 of 10, -5 answers -2, 20 answers 7; Down on the last with append on adds
  // an element to the caller's array.
  Value data = rows(10);
  auto ab = browse();
  ab->ConnectArray(data);
  ab->AddColumnA(Value::array({Value::array({1, "Name", "C", 10, 0}), Value::array({2, "No", "N", 5, 0})}));
  ab->Recno(Value(3));
  EXPECT_EQ(ab->ASkipper(-5), -2);
  EXPECT_EQ(ab->Recno(), 1);
  EXPECT_EQ(ab->ASkipper(20), 9);
  EXPECT_EQ(ab->Recno(), 10);
  show(ab);
  ab->EnableAppend(Value(true));
  int post = -1;
  ab->PostAppendBlock(Value::block([&](const Args& x) { return post = int(x[1].num()), Value(); }));
  ab->GoBottom();
  ab->Down();
  EXPECT_EQ(data.items().size(), 11u);
  EXPECT_EQ(ab->Recno(), 11);
  EXPECT_TRUE(ab->IsAppendMode());
  EXPECT_EQ(post, 1);
  EXPECT_EQ(data.items()[10].items()[0].text(), std::string(10, ' '));
  // The caller's own rows show after a refresh.
  data.items().push_back(Value::array({Value("Late"), Value(99)}));
  ab->GoBottom();
  ab->RefreshAll();
  EXPECT_EQ(cell(*ab, ab->rowPos(), 1), "Late");
  // An empty array is never read outside.
  auto empty = browse();
  empty->ConnectArray(Value::array());
  empty->AddColumnA(Value::array({1, "Name", "C", 10, 0}));
  show(empty);
  EXPECT_EQ(empty->filledRows(), 0);
  EXPECT_EQ(empty->ASkipper(1), 0);
}

TEST_F(ClassicBrowse, RefreshAllExKeepsTheRecordAndChildBrowsesFollow) {
  for (bool viaServer : {false, true}) {
    SCOPED_TRACE(viaServer ? "server" : "work area");
    db::DBCLOSEALL();
    const int a = viaServer ? 0 : area();
    auto s = viaServer ? server() : nullptr;
    auto b = shown(viaServer ? Value(std::static_pointer_cast<platform::Object>(s)) : Value(a));
    for (int i = 0; i < 5; ++i) b->Down();
    const long kept = b->Recno();
    // Rows above the cursor change order: the first two names move to the end.
    {
      vexa2::InArea in(b->dbSelect());
      const long rec = db::RECNO();
      db::DBGOTOP();
      for (int i = 0; i < 2; ++i) {
        const long r = db::RECNO();
        db::fieldPutByName("NAME", Value("Zz " + std::to_string(i)));
        db::DBCOMMIT();
        db::DBGOTO(r);
        db::DBGOTOP();
      }
      db::DBGOTO(rec);
    }
    b->GoTop();
    db::DBSELECTAREA(b->dbSelect());
    db::DBGOTO(kept);
    b->RefreshAllEx();
    EXPECT_EQ(b->Recno(), kept);
    EXPECT_EQ(cell(*b, b->rowPos(), 1), [&] {
      vexa2::InArea in(b->dbSelect());
      return name();
    }());
  }

  // Relations: each child re-reads all rows once the master has settled.
  db::DBCLOSEALL();
  const int a = area();
  auto master = shown(Value(a));
  auto child1 = shown(Value(a));
  auto child2 = shown(Value(a));
  std::vector<int> order;
  child1->AddStableBlock("t", Value::block([&](const Args&) { return order.push_back(1), Value(); }));
  child2->AddStableBlock("t", Value::block([&](const Args&) { return order.push_back(2), Value(); }));
  master->SetBrowseRelation(child1);
  master->AddStableBlock("2", Value::block([](const Args&) { return Value(); }));
  master->SetBrowseRelation(child2);
  order.clear();
  master->Down();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // The caller's own "2" goes first; the second relation stays, no longer counted.
  master->ClearBrowseRelation();
  order.clear();
  master->Down();
  EXPECT_EQ(order, (std::vector<int>{2}));
}

TEST_F(ClassicBrowse, ADateOrANumberShowsWholeWhateverWidthItWasGiven) {
  platform::settings().set(platform::set::Century, Value(true));
  const int a = area();
  auto b = browse();
  b->ConnectDB(Value(a));
  b->AddColumnDB(Value::array({Value::array({"Nap", "DAY", Value(), 4}), Value::array({"Ft", "AMOUNT", Value(), 2})}));
  ASSERT_EQ(b->colCount(), 2);
  const QFontMetrics fm(gui::qtFont(b->SetFontCompoundName()));
  EXPECT_GE(b->columnWidth(1), fm.horizontalAdvance(QStringLiteral("2026.12.17")) + 7);
  EXPECT_GE(b->columnWidth(2), fm.horizontalAdvance(QStringLiteral("88888.88")) + 7);
}

TEST_F(ClassicBrowse, ColumnsFromFieldEntriesNamesAndArrayDescriptions) {
  const int a = area();
  // No argument, no source yet: the current area, every field headed by its name.
  auto all = browse();
  const Value made = all->AddColumnDB();
  EXPECT_EQ(all->Mode(), 1);
  EXPECT_EQ(all->dbSelect(), a);
  ASSERT_EQ(all->colCount(), 4);
  EXPECT_EQ(all->GetColumn(1)->heading(), "NAME");
  EXPECT_EQ(all->GetColumn(4)->heading(), "DAY");
  // A single name is not a field list.
  auto single = browse();
  single->ConnectDB(Value(a));
  single->AddColumnDB(Value("AMOUNT"));
  EXPECT_EQ(single->colCount(), 4);

  // Entries: width, reference text, a field the table lacks (no column), pictures.
  db::DBSELECTAREA(1);
  auto b = browse();
  b->ConnectDB(Value(a));
  const Value res = b->AddColumnDB(Value::array({Value::array({"Név", "NAME", Value(), 12}),
                                                 Value::array({"Összeg", "AMOUNT", Value(), "9999999"}),
                                                 Value::array({"Nincs", "NOSUCH"}), Value("PAID"), Value("DAY")}));
  EXPECT_EQ(db::SELECT(), a) << "the browse's area is left selected";
  ASSERT_EQ(res.items().size(), 5u);
  EXPECT_TRUE(res.items()[2].isNil());
  ASSERT_EQ(b->colCount(), 4);
  auto name = std::dynamic_pointer_cast<kvColumn>(b->GetColumn(1));
  auto amount = std::dynamic_pointer_cast<kvColumn>(b->GetColumn(2));
  ASSERT_TRUE(name && amount);
  {
    // Twelve sample characters of the data font, counted in "W".
    kvColProperty probe;
    probe.SetFont(Value(2), Value(b->SetFontCompoundName()));
    probe.ReferenceString(Args{Value("A")});
    probe.CalcWidth(12);
    EXPECT_EQ(name->widthChars, int(probe.ColWidth().num()));
  }
  EXPECT_EQ(name->heading(), "Név");
  EXPECT_EQ(amount->Property()->ReferenceString().text(), "9999999");
  EXPECT_EQ(amount->picture, "@K 99999.99");
  EXPECT_EQ(std::dynamic_pointer_cast<kvColumn>(b->GetColumn(3))->picture, "L");
  EXPECT_EQ(std::dynamic_pointer_cast<kvColumn>(b->GetColumn(4))->picture, "@D");
  EXPECT_EQ(name->Property()->FIELD().text(), "NAME");
  // Column methods in the wrong mode add nothing.
  EXPECT_TRUE(b->AddColumnA(Value::array({1, "X", "C", 3, 0})).isObject());
  EXPECT_EQ(b->colCount(), 4);

  // Array columns: element 3 of the current row, written through its block; a type the
  // browse does not know shows "<unknown>" and cannot be edited.
  Value data = Value::array({Value::array({"a", 1, "third"}), Value::array({"b", 2, "3rd"})});
  auto ab = browse();
  ab->ConnectArray(data);
  const Value cols = ab->AddColumnA(Value::array({Value::array({3, "Third", "C", 5, 0}),
                                                  Value::array({2, "No", "N", 6, 0}), Value::array({1, "Odd", "Q", 3, 0})}));
  EXPECT_TRUE(ab->AddColumnDB().isObject());
  ASSERT_EQ(ab->colCount(), 3);
  auto third = std::dynamic_pointer_cast<kvColumn>(ab->GetColumn(1));
  EXPECT_EQ(third->dataLink.eval().text(), "third");
  third->dataLink.eval(Args{Value("new")});
  EXPECT_EQ(data.items()[0].items()[2].text(), "new");
  EXPECT_EQ(third->dataLink.eval(Args{Value()}).text(), "new") << "NIL reads";
  EXPECT_EQ(std::dynamic_pointer_cast<kvColumn>(ab->GetColumn(2))->picture, "@K 999999");
  auto odd = std::dynamic_pointer_cast<kvColumn>(ab->GetColumn(3));
  EXPECT_EQ(odd->dataLink.eval().text(), "<unknown>");
  EXPECT_FALSE(odd->Property()->EnableEdit());

  // Captions and colours set before the window exists show once it does; a column
  // beyond the last is ignored.
  auto h = browse();
  h->ConnectDB(Value(a));
  h->AddColumnDB(Value::array({"NAME", "AMOUNT", "PAID"}));
  h->SetHeadCaption(2, "Befizetve");
  h->SetHeadColorBG(2, 4);
  h->SetHeadCaption(9, "none");
  EXPECT_EQ(h->GetColumn(2)->heading(), "AMOUNT");
  h->Create();
  EXPECT_EQ(h->GetColumn(2)->heading(), "Befizetve");
  EXPECT_EQ(h->GetColumn(2)->headingColorBg().numOr(0), 4);
  h->SetHeadCaption(1, "Név");
  EXPECT_EQ(h->GetColumn(1)->heading(), "Név");
  // A property's heading wins over the caller's 123; the caller's font is kept.
  Value pp = Value::array({Value::array({123, "theirs"}), Value::array({105, "12.Courier"})});
  auto p = std::make_shared<kvColProperty>(h, Value("PAID"), Value("ours"), Value(), Value(), Value(a), Value(), pp);
  auto c = p->Create();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->heading(), "ours");
  EXPECT_EQ(c->dataFont, "12.Courier");
  EXPECT_EQ(p->Create(), c) << "built once";
}

TEST_F(ClassicBrowse, IncrementalSearchSeeksTheIndexAndDropsAMiss) {
  const int a = area();
  auto b = shown(Value(a), true);
  ASSERT_TRUE(b->searchWin());
  type(b, "Name 02");
  EXPECT_EQ(b->SeekExp(), "Name 02");
  EXPECT_EQ(cell(*b, b->rowPos(), 1), "Name 020");
  const long at = b->Recno();
  press(b, 'x');  // a miss: dropped
  EXPECT_EQ(b->SeekExp(), "Name 02");
  EXPECT_EQ(b->Recno(), at);
  press(b, key::Backspace);
  EXPECT_EQ(b->SeekExp(), "Name 0");
  // A prefix is sought but not shown.
  b->PreSearch(Value("Name 1"));
  b->ResetSearch();
  type(b, "5");
  EXPECT_EQ(b->SeekExp(), "Name 15");
  EXPECT_EQ(b->searchWin()->GetData(), "5");
  EXPECT_EQ(cell(*b, b->rowPos(), 1), "Name 150");
  b->PreSearch(Value(""));
  // Soft seek: the next greater key, the text not extended.
  b->ResetSearch();
  platform::settings().set(platform::set::Softseek, Value(true));
  press(b, 'O');
  platform::settings().set(platform::set::Softseek, Value(false));
  EXPECT_EQ(b->SeekExp(), "");
  EXPECT_NE(b->Recno(), at);
  // An arrow empties the window and moves; Ctrl+Down gives the window the focus, and Enter
  // there searches its text again (nothing found: emptied).
  type(b, "Name 2");
  press(b, key::Down);
  EXPECT_EQ(b->SeekExp(), "");
  press(b, key::CtrlFlag + key::Down);
  auto entry = b->searchWin()->SLE();
  EXPECT_EQ(gui::SetAppFocus(), std::static_pointer_cast<gui::Window>(entry));
  entry->SetData(Value("Name 299"));
  press(entry, key::Enter);
  EXPECT_EQ(gui::SetAppFocus(), std::static_pointer_cast<gui::Window>(b));
  EXPECT_EQ(cell(*b, b->rowPos(), 1), "Name 299");
  entry->SetData(Value("Nobody"));
  press(entry, key::Enter);
  EXPECT_EQ(b->SeekExp(), "");
  // A block that changes its text shows the change.
  b->SearchBlock([](kvBrowse&, std::string& t) {
    t = platform::UPPER(t);
    return Value(true);
  });
  type(b, "ab");
  EXPECT_EQ(b->SeekExp(), "AB");

  // Text in a numeric order is dropped.
  db::DBCLOSEALL();
  openMeals();
  ASSERT_TRUE(db::DBCREATEINDEX(dir / "amount.ntx", "AMOUNT"));
  auto nb = shown(Value(db::SELECT()), true);
  const long first = nb->Recno();
  press(nb, 'q');
  EXPECT_EQ(nb->SeekExp(), "");
  EXPECT_EQ(nb->Recno(), first);
}

TEST_F(ClassicBrowse, RightClicksGoToTheColumnBlocksOrTheParent) {
  const int a = area();
  auto b = shown(Value(a));
  auto col = std::dynamic_pointer_cast<kvColumn>(b->GetColumn(2));
  int headings = 0;
  col->Property()->HeaderBlock(Args{Value::block([&](const Args& x) {
    EXPECT_TRUE(x[1].isObject());
    return ++headings, Value();
  })});
  b->HeaderRbDown(Value::array({5, 5}), Value::array({2}));
  b->FooterRbDown(Value::array({5, 5}), Value::array({2}));
  b->HeaderRbDown(Value::array({5, 5}), Value::array({1}));
  EXPECT_EQ(headings, 1);
  // No context menu in a plain dialog: the click goes on to the parent, in its coordinates.
  gui::REMOVEEVENT({});
  b->ItemRbDown(Value::array({7, 8}), Value::array({1, 1}));
  const auto pending = gui::pendingEvents();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].code, vexa2::bev::Context);
  EXPECT_EQ(pending[0].mp1.items()[0].num(), 7 + b->currentPos().x);
  gui::harness::runUntilIdle();
  EXPECT_FALSE(b->CallContextMenu());

  // In a dialog with a context menu a right click, or F10, pops it up at the cursor's cell.
  auto d = std::make_shared<vexa2::kvDialog>(gui::AppDesktop(), nullptr, gui::Point{100, 100}, gui::Size{500, 350});
  d->create();
  auto menu = d->CreateContextMenu(Value("Menu"));
  auto* m = dynamic_cast<vexa2::kvContextMenu*>(menu.get());
  ASSERT_NE(m, nullptr);
  m->AddItem({}, 1, "Törlés");
  auto inDialog = std::make_shared<kvBrowse>(d->drawingArea(), nullptr, gui::Point{10, 20}, gui::Size{400, 250});
  inDialog->ConnectDB(Value(a));
  inDialog->AddColumnDB(Value::array({"NAME"}));
  show(inDialog);
  inDialog->ItemRbDown(Value::array({7, 8}), Value::array({1, 1}));
  gui::harness::runUntilIdle();
  auto popup = vexa2::asWindow(m->GetMenuBar());
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->isVisible());
  popup->hide();
  press(inDialog, vexa2::CONTEXTMENUKEY());
  EXPECT_TRUE(popup->isVisible());
  popup->hide();
  d->destroy();
}
