// The data forms over a customer table: the database action functions they lock and append
// with, the data container, record navigation, the data dialog and the data edit dialog.
#include <gtest/gtest.h>

#include "classlib/dbserver/dbactions.h"
#include "dataform_fixture.h"
#include "platform/core/settings.h"
#include "platform/gui/keys.h"
#include "eventwait.h"

using namespace vexa2;
using namespace dftest;
using platform::Args;
using platform::ObjectPtr;
using platform::Value;

namespace dftest {
const platform::ClassInfo& CustDialog::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("dfCustDialog", {&kvDataDialog::staticClassInfo()}).done();
  return info;
}
const platform::ClassInfo& CustEditDialog::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("dfCustEditDialog", {&kvDataEditDialog::staticClassInfo()}).done();
  return info;
}
}  // namespace dftest

namespace {

const std::string kLockBox = "Zárolási hiba|Rekord zárolás sikertelen!";

// ---- database action functions ---------------------------------------------------------

using DbActions = DataFormTest;

TEST_F(DbActions, RecordLockRetriesAndGivesUpAndALockOnAnotherRecordIsNoShortcut) {
  openCust();
  db::DBGOTO(1);
  ASSERT_TRUE(DBRECLOCK());
  EXPECT_TRUE(ISLOCKED());
  // The current record is locked, record 2 is not: it is locked, not taken for granted.
  EXPECT_TRUE(DBRECLOCK(2));
  EXPECT_TRUE(ISLOCKED(2));
  EXPECT_FALSE(otherCanLock(2));
  DOUNLOCK();
  EXPECT_TRUE(otherCanLock(2));

  otherHolds(3);
  db::DBGOTO(3);
  platform::setVirtualTime(true);
  const long long start = platform::virtualNow();
  EXPECT_FALSE(DBRECLOCK(std::nullopt, 10));  // 12 attempts, 11 waits of a second
  EXPECT_EQ(platform::virtualNow() - start, 1100);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0], kLockBox);

  // With the question, the user's No ends the retries.
  boxes.yes = false;
  EXPECT_FALSE(DBRECLOCK(std::nullopt, 0, true));
  ASSERT_EQ(boxes.shown.size(), 3u);
  EXPECT_EQ(boxes.texts[1], "Rekord zárolás sikertelen. Újra?");
  EXPECT_EQ(boxes.shown[2], kLockBox);

  // Inside the action bracket the failure unwinds with the record number.
  DBBEGINACTION();
  try {
    DBRECLOCK(std::nullopt, 1);
    ADD_FAILURE() << "no unwinding";
  } catch (const DbActionFailure& f) {
    EXPECT_EQ(f.value.numOr(0), 3);
  }
  DBRECOVERACTION();
  EXPECT_FALSE(dbActionActive());
}

TEST_F(DbActions, AppendReusesADeletedRecordWhenRecyclingAndDeleteTellsTheNextRecord) {
  openCust();
  ASSERT_TRUE(db::DBCREATEINDEX(dir / "cust.ntx", "NAME"));
  db::DBGOTO(2);
  ASSERT_TRUE(DBRECDELETE(false, 0, Value(), true, Value::array({"CITY"})));
  EXPECT_TRUE(db::DELETED());
  EXPECT_EQ(trimmed(db::fieldGetByName("NAME")), "");  // emptied: it sorts first
  EXPECT_FALSE(ISLOCKED(2));

  const bool hidden = platform::settings().deleted();
  ASSERT_TRUE(DBRECAPPEND(false, std::nullopt, true, Value::array({"city"})));
  EXPECT_EQ(db::RECNO(), 2);
  EXPECT_FALSE(db::DELETED());
  EXPECT_TRUE(ISLOCKED());
  EXPECT_EQ(db::LASTREC(), 3);
  EXPECT_EQ(trimmed(db::fieldGetByName("CITY")), "Győr");  // kept
  EXPECT_EQ(platform::settings().deleted(), hidden);
  ASSERT_TRUE(DBRECAPPEND(false, std::nullopt, false));  // nothing to reuse: a new record
  EXPECT_EQ(db::RECNO(), 4);
  EXPECT_EQ(db::LASTREC(), 4);
  db::DBUNLOCK();
  db::ORDLISTCLEAR();

  long next = -1;
  db::DBGOTO(4);
  ASSERT_TRUE(DBRECDELETEEX(next));
  EXPECT_EQ(next, 3);  // the last record: the one before it
  db::DBGOTO(1);
  ASSERT_TRUE(DBRECDELETEEX(next));
  EXPECT_EQ(next, 2);
  db::DBGOTO(2);
  ASSERT_TRUE(DBRECDELETEEX(next));
  db::DBGOTO(3);
  ASSERT_TRUE(DBRECDELETEEX(next));
  EXPECT_EQ(next, 0);  // the only record left
  boxes.yes = false;
  db::DBGOTO(0);
  EXPECT_TRUE(DBRECDELETE());  // at the end of the file: nothing to do
  EXPECT_EQ(CLEARVAR(Value("abc")).text(), "   ");
  EXPECT_EQ(CLEARVAR(Value(12.5)).num(), 0);
}

// ---- the data container ----------------------------------------------------------------

using DbContainer = DataFormTest;

TEST_F(DbContainer, MembersByNameWithTheirFlags) {
  auto c = std::make_shared<kvDbContainer>();
  c->Init();
  const int a = openCust("A1");
  const int b = openCust("B1");
  c->AddDbContainer("first", Value(a), true);
  c->AddDbContainer("FIRST", Value(b), false, true);  // replaces the entry in place
  c->AddDbContainer("second", Value(a));
  c->AddDbContainer("", Value(a));
  c->AddDbContainer("third", Value("no member"));
  EXPECT_EQ(c->GetDbContainer().items().size(), 2u);
  EXPECT_EQ(c->GetDbContainer("first").num(), b);
  for (const Value& missing : {Value("FIRS"), Value("first "), Value(""), Value(5)})
    EXPECT_EQ(c->send("GetDbContainer", {missing}).num(), 0);
  EXPECT_TRUE(c->send("SetDbContainer", {Value("none")}).isNil());
  const Value before = c->send("SetDbContainer", {Value("First"), Value(true), Value(3)});
  EXPECT_FALSE(before.items()[2].logical());
  EXPECT_TRUE(c->GetDbAllContainer().items()[0].items()[2].logical());
  EXPECT_TRUE(c->GetDbAllContainer().items()[0].items()[3].logical());  // 3 is no logical: kept

  // Closing without a name closes the members with the close flag, and forgets them all.
  c->CloseDbContainer();
  EXPECT_TRUE(c->GetDbContainer().items().empty());
  EXPECT_FALSE(db::Workspace::current().area(b) && db::Workspace::current().area(b)->used());
  EXPECT_TRUE(db::Workspace::current().area(a)->used());

  // Moving leaves the source empty and the members open.
  auto d = std::make_shared<kvDbContainer>();
  d->Init();
  c->AddDbContainer("A", Value(a), true);
  d->send("MoveDbContainer", {Value(ObjectPtr(c)), Value(false)});
  EXPECT_TRUE(c->GetDbContainer().items().empty());
  EXPECT_EQ(d->GetDbContainer("a").num(), a);
  EXPECT_FALSE(d->GetDbAllContainer().items()[0].items()[2].logical());
  d->DeleteDbContainer("A", false);
  EXPECT_TRUE(db::Workspace::current().area(a)->used());
}

TEST_F(DbContainer, ALockPassThatFailsHalfWayReleasesWhatItTook) {
  const int a = openCust("A1");
  db::DBGOTO(1);
  const int b = openCust("B1");
  db::DBGOTO(2);
  otherHolds(2);
  auto c = std::make_shared<kvDbContainer>();
  c->Init();
  c->AddDbContainer("A", Value(a), false, true);
  c->AddDbContainer("B", Value(b), false, true);
  c->AddDbContainer("C", Value(a), false, false);
  // Nobody takes part in a selective pass without the flag.
  auto empty = std::make_shared<kvDbContainer>();
  empty->Init();
  empty->AddDbContainer("C", Value(a));
  EXPECT_TRUE(empty->LockDbContainer(true));
  EXPECT_TRUE(empty->lockList().items().empty());

  platform::setVirtualTime(true);
  EXPECT_FALSE(c->LockDbContainer(true, Value(1)));
  EXPECT_TRUE(c->lockList().items().empty());
  EXPECT_TRUE(otherCanLock(1));  // A's record is free again
  EXPECT_EQ(boxes.shown, std::vector<std::string>{kLockBox});

  // Without the other member the pass holds A's record until the unlock.
  c->RemoveDbContainer("B");
  EXPECT_TRUE(c->LockDbContainer(true));
  ASSERT_EQ(c->lockList().items().size(), 1u);
  EXPECT_EQ(c->lockList().items()[0].items()[1].num(), 1);
  EXPECT_FALSE(otherCanLock(1));
  c->UnlockDbContainer(true);
  EXPECT_TRUE(otherCanLock(1));
}

// ---- record navigation -------------------------------------------------------------------

using Navigate = DataFormTest;

TEST_F(Navigate, AnUnboundNavigatorAnswersItsDefaults) {
  auto n = std::make_shared<kvNavigateDB>();
  n->Init();
  const ObjectPtr o = n;
  EXPECT_FALSE(n->IsConnected());
  struct Case {
    const char* message;
    Value args;
    Value expected;
  };
  for (const Case& c : {Case{"Skip", Value(), Value(false)}, Case{"Goto", Value(5), Value(true)},
                        Case{"EOF", Value(), Value(true)}, Case{"BOF", Value(), Value(true)},
                        Case{"Recno", Value(), Value(0)}, Case{"Append", Value(), Value(false)},
                        Case{"DbSelect", Value(), Value(0)}})
    EXPECT_TRUE(o->send(c.message, c.args.isNil() ? Args{} : Args{c.args}).identical(c.expected)) << c.message;
  // A property keeps its value when given one of the wrong kind and answers it.
  const Value block = Value::block([](const Args&) { return Value(); });
  o->send("SkipBlock", {block});
  EXPECT_TRUE(o->send("SkipBlock", {Value(3)}).identical(block));
  EXPECT_TRUE(o->send("SkipBlock").identical(block));
  EXPECT_FALSE(o->send("EnableAppend", {Value("yes")}).logical());
  EXPECT_FALSE(o->send("EnableAppend").logical());
}

TEST_F(Navigate, SkipStopsAtTheEndsAndTellsTheStatusBar) {
  const int area = openCust();
  auto n = std::make_shared<kvNavigateDB>();
  n->Init();
  ASSERT_TRUE(n->UseNavigator(Value(area)));
  EXPECT_FALSE(n->UseNavigator(Value(area)));  // bound already
  n->GoBottom();
  EXPECT_FALSE(n->Skip());
  EXPECT_EQ(n->Recno(), 3);
  n->EnableAppend(Value(true));
  EXPECT_TRUE(n->Skip());
  EXPECT_TRUE(n->Eof());
  EXPECT_FALSE(n->Skip());  // at the end of the file nothing moves, nothing is said
  n->GoTop();
  EXPECT_FALSE(n->Skip(Value(-1)));
  EXPECT_EQ(n->Recno(), 1);
  EXPECT_EQ(status, (std::vector<std::string>{"Utolsó rekord", "Új rekord létrehozása", "Fájl eleje"}));

  // The skip block sees every movement; an answer other than none stops the navigator.
  std::vector<std::pair<int, double>> asked;
  Value answer;
  n->SkipBlock(Value::block([&](const Args& a) {
    asked.emplace_back(int(a[1].num()), a[2].num());
    return answer;
  }));
  n->Goto(2);
  EXPECT_EQ(n->Recno(), 2);
  answer = Value(true);
  n->Goto(3);
  EXPECT_EQ(n->Recno(), 2);
  answer = Value(false);
  EXPECT_FALSE(n->Skip());
  EXPECT_EQ(n->Recno(), 2);
  answer = Value();
  n->GoTop();
  n->GoBottom();
  n->EnableAppend(Value(false));
  EXPECT_TRUE(n->Append());  // through Goto(0): the block sees action 3 with 0
  EXPECT_TRUE(n->Eof());
  EXPECT_EQ(asked, (std::vector<std::pair<int, double>>{{3, 2}, {3, 3}, {4, 1}, {1, 0}, {2, 0}, {3, 0}}));
}

TEST_F(Navigate, UseOpensATableFileAndConnectRebinds) {
  auto n = std::make_shared<kvNavigateDB>();
  n->Init();
  EXPECT_FALSE(n->UseNavigator(Value(dir / "missing.dbf")));
  EXPECT_FALSE(n->IsConnected());
  ASSERT_TRUE(n->UseNavigator(Value(file()), Value(true)));
  const int opened = n->DbSelect();
  EXPECT_GT(opened, 0);
  EXPECT_EQ(db::SELECT(), opened);  // the bound area stays selected
  EXPECT_EQ(trimmed(n->DbAlias()), "CUST");
  const int other = openCust("OTHERCUST");
  db::DBSELECTAREA(opened);
  EXPECT_EQ(n->ConnectNavigator(Value("othercust")).num(), other);
  EXPECT_EQ(db::SELECT(), opened);  // Connect leaves the selection as it was
  EXPECT_EQ(n->DbSelect(), other);
  n->ConnectNavigator(Value(opened));
  n->DestroyNavigator();  // auto-close closes what it is bound to
  const db::WorkArea* closed = db::Workspace::current().area(opened);
  EXPECT_TRUE(!closed || !closed->used());
}

// ---- the data dialog ----------------------------------------------------------------------

using DataDialog = DataFormTest;

TEST_F(DataDialog, ReadsTypesAndWritesOnlyTheChangedFieldsUnderTheRecordLock) {
  const int area = openCust();
  db::DBGOTO(2);
  auto d = form<CustDialog>(area);
  EXPECT_FALSE(d->isVisible());
  d->Show();
  EXPECT_EQ(CustDialog::shown(*d->name), "Bela");
  EXPECT_EQ(CustDialog::shown(*d->city), "Győr");
  EXPECT_EQ(d->GetChangeState(), 0);

  std::vector<std::string> written;
  d->WriteBlock = Value::block([&](const Args& a) {
    auto c = std::dynamic_pointer_cast<kvSLE>(a[1].object());
    written.push_back(c == d->name ? "NAME" : c == d->age ? "AGE" : "CITY");
    EXPECT_TRUE(ISLOCKED());
    EXPECT_FALSE(a[2].logical());
    c->GetData();
    return Value();
  });
  CustDialog::type(*d->name, "X");
  EXPECT_EQ(d->GetChangeState(), 2);
  ASSERT_TRUE(d->WriteData());
  EXPECT_EQ(written, std::vector<std::string>{"NAME"});
  EXPECT_EQ(trimmed(stored(2, "NAME")), "XBela");
  EXPECT_EQ(d->GetChangeState(), 0);
  EXPECT_FALSE(ISLOCKED());
  EXPECT_TRUE(otherCanLock(2));

  // Saving all writes every field.
  written.clear();
  d->SaveAllCtrl(Value(true));
  ASSERT_TRUE(d->WriteData());
  EXPECT_EQ(written.size(), 3u);
}

TEST_F(DataDialog, AnotherUsersChangeBetweenReadAndWriteIsReportedAndRead) {
  const int area = openCust();
  db::DBGOTO(1);
  auto d = form<CustDialog>(area);
  d->Show();
  CustDialog::type(*d->name, "Z");
  otherWrites(1, "CITY", Value("Szeged"));
  answerNextBox();
  EXPECT_FALSE(d->WriteData());
  EXPECT_EQ(boxTitle, "Access");
  EXPECT_EQ(CustDialog::shown(*d->city), "Szeged");
  EXPECT_EQ(CustDialog::shown(*d->name), "Anna");  // what was typed is replaced
  EXPECT_EQ(trimmed(stored(1, "NAME")), "Anna");   // nothing written
  // Read again, the record can be written.
  CustDialog::type(*d->name, "Z");
  EXPECT_TRUE(d->WriteData());
  EXPECT_EQ(trimmed(stored(1, "NAME")), "ZAnna");
  EXPECT_EQ(trimmed(stored(1, "CITY")), "Szeged");
}

TEST_F(DataDialog, AppendUndoAndDelete) {
  const int area = openCust();
  db::DBGOTO(2);
  auto d = form<CustDialog>(area);
  d->Show();
  std::vector<std::string> written;
  d->WriteBlock = Value::block([&](const Args& a) {
    written.push_back(a[2].logical() ? "append" : "update");
    a[1].object()->send("GetData");
    return Value();
  });

  // A new record: typed values, the first undo empties them, the second leaves the record.
  EXPECT_TRUE(d->AppendData());
  EXPECT_EQ(d->GetChangeState(), 3);
  EXPECT_EQ(CustDialog::shown(*d->name), "");
  CustDialog::type(*d->name, "Dora");
  EXPECT_EQ(d->GetChangeState(), 4);
  d->UndoAll();
  EXPECT_EQ(d->GetChangeState(), 3);
  EXPECT_EQ(CustDialog::shown(*d->name), "");
  EXPECT_TRUE(d->Eof());
  d->UndoAll();
  EXPECT_EQ(d->Recno(), 2);
  EXPECT_EQ(CustDialog::shown(*d->name), "Bela");
  EXPECT_EQ(d->GetChangeState(), 0);

  // Appended and written: every field, the dialog stays on the new record.
  d->AppendData();
  CustDialog::type(*d->name, "Dora");
  ASSERT_TRUE(d->WriteData());
  EXPECT_EQ(written, std::vector<std::string>(3, "append"));
  EXPECT_EQ(d->Recno(), 4);
  EXPECT_EQ(trimmed(stored(4, "NAME")), "Dora");
  EXPECT_EQ(d->GetChangeState(), 0);

  // Deleting the last record shows the one before; deleting the only one the new record.
  ASSERT_TRUE(d->DeleteData());
  EXPECT_EQ(d->Recno(), 3);
  EXPECT_EQ(CustDialog::shown(*d->name), "Cecil");
  for (long r : {1, 2}) {
    d->Goto(r);
    ASSERT_TRUE(d->DeleteData());
  }
  EXPECT_EQ(d->Recno(), 3);
  ASSERT_TRUE(d->DeleteData());
  EXPECT_TRUE(d->Eof());
  EXPECT_EQ(d->GetChangeState(), 3);
  EXPECT_TRUE(d->IsAppendMode());
  // A No to the question deletes nothing.
  d->AppendData();
  CustDialog::type(*d->name, "Emil");
  ASSERT_TRUE(d->WriteData());
  boxes.yes = false;
  EXPECT_FALSE(d->DeleteData(Value(true)));
  EXPECT_EQ(boxes.texts.back(), "Valóban törli?");
  EXPECT_FALSE(db::DELETED());
}

TEST_F(DataDialog, FollowsMovesOfItsTableByOthers) {
  const int area = openCust();
  db::DBGOTO(1);
  auto first = form<CustDialog>(area);
  first->Show();
  auto second = form<CustDialog>(area);
  second->Show();
  int reads = 0;
  first->ReadBlock(Value::block([&](const Args& a) {
    ++reads;
    a[1].object()->send("SetData");
    return Value();
  }));
  // Code 9: the other dialog moves the table; the first reads once the event is done.
  second->Skip();
  EXPECT_EQ(reads, 0);
  testwait::settle();
  EXPECT_EQ(CustDialog::shown(*first->name), "Bela");
  EXPECT_EQ(reads, 3);
  // Code 11: the record is refreshed; several moves give one reading.
  db::DBSELECTAREA(area);
  db::DBSKIP(0);
  db::DBSKIP(0);
  testwait::settle();
  EXPECT_EQ(reads, 6);
  // Code 10: an append.
  db::DBAPPEND();
  testwait::settle();
  EXPECT_EQ(reads, 9);
  db::DBUNLOCK();
  // Other code leaves the table at the end of the file: the dialog turns back to the last
  // record and says so.
  status.clear();
  db::DBGOTO(0);
  testwait::settle();
  EXPECT_EQ(first->Recno(), 4);
  EXPECT_EQ(status, std::vector<std::string>{"Utolsó rekord"});
  // Code 8 and other events change nothing; neither does a muted dialog.
  reads = 0;
  first->Notify(db::kDbNotifyEvent, 8);
  first->Notify(12345, 9);
  first->SuspendNotifications();
  db::DBGOTO(1);
  testwait::settle();
  EXPECT_EQ(reads, 0);
  first->ResetNotifications();
  first->Notify(db::kDbNotifyEvent, 9);
  testwait::settle();
  EXPECT_EQ(reads, 3);
}

TEST_F(DataDialog, AFieldThatFailsValidationGetsTheFocusAndNothingIsWritten) {
  const int area = openCust();
  db::DBGOTO(3);
  auto d = form<CustDialog>(area);
  d->Show();
  d->city->on.validate = Value::block([](const Args&) { return Value(false); });
  CustDialog::type(*d->name, "Q");
  gui::REMOVEEVENT({});
  EXPECT_FALSE(d->WriteData());
  EXPECT_EQ(trimmed(stored(3, "NAME")), "Cecil");
  bool posted = false;
  for (const auto& e : gui::pendingEvents())
    if (e.code == kvDialog::EvRefocus && e.mp1.isObject() && e.mp1.object() == ObjectPtr(d->city)) posted = true;
  EXPECT_TRUE(posted);
  EXPECT_EQ(CustDialog::shown(*d->name), "QCecil");  // the typed value stays
}

TEST_F(DataDialog, AReadOnlyDialogAppendsAndDeletesNothingAndServerNilDetaches) {
  const int area = openCust();
  db::DBGOTO(1);
  auto d = form<CustDialog>(area);
  d->Show();
  EXPECT_FALSE(d->SetReadOnly(Value(true)));
  EXPECT_EQ(d->GetChangeState(), 5);
  EXPECT_FALSE(d->name->isEnabled());
  EXPECT_TRUE(d->AppendData());
  EXPECT_TRUE(d->DeleteData());
  EXPECT_FALSE(d->Eof());
  EXPECT_EQ(db::LASTREC(), 3);
  EXPECT_FALSE(db::DELETED());
  EXPECT_EQ(d->GetChangeState(), 5);
  // Server() answers the binding; NIL detaches without closing.
  EXPECT_EQ(d->send("Server").num(), area);
  EXPECT_EQ(d->Server(Value()).num(), area);
  EXPECT_FALSE(d->IsConnected());
  EXPECT_FALSE(d->AppendData());
  EXPECT_FALSE(d->DeleteData());
  EXPECT_TRUE(db::Workspace::current().area(area)->used());
}

TEST_F(DataDialog, WorksOverADataServer) {
  auto server = std::dynamic_pointer_cast<kvDbServer>(OPENDBSERVER(Value(file())).object());
  ASSERT_TRUE(server);
  server->Goto(2);
  auto d = std::make_shared<CustDialog>();
  d->link(*server);
  d->Connect(server, true);
  d->create();
  d->Show();
  EXPECT_EQ(CustDialog::shown(*d->name), "Bela");
  CustDialog::type(*d->name, "W");
  ASSERT_TRUE(d->WriteData());
  EXPECT_EQ(trimmed(stored(2, "NAME")), "WBela");
  server->Skip(1);  // the server's move reaches the dialog
  testwait::settle();
  EXPECT_EQ(CustDialog::shown(*d->name), "Cecil");
  ASSERT_TRUE(d->DeleteData());
  EXPECT_EQ(d->Recno(), 2);
  EXPECT_EQ(CustDialog::shown(*d->name), "WBela");
  d->destroy();  // auto-close
  EXPECT_FALSE(server->Used());
}

// ---- the data edit dialog ---------------------------------------------------------------------

using DataEditDialog = DataFormTest;

TEST_F(DataEditDialog, OpensReadOnlyLocksOnEditAndLeavesOnEscAndOnWrite) {
  const int area = openCust();
  db::DBGOTO(2);
  auto d = form<CustEditDialog>(area);
  d->Show();
  EXPECT_EQ(d->GetChangeState(), 5);
  EXPECT_FALSE(d->IsEditMode());
  EXPECT_FALSE(d->name->editAble);
  EXPECT_TRUE(d->name->isEnabled());
  CustEditDialog::type(*d->name, "X");
  EXPECT_EQ(CustEditDialog::shown(*d->name), "Bela");  // read-only: the key does nothing

  ASSERT_TRUE(d->SetEditMode());
  EXPECT_TRUE(d->IsEditMode());
  EXPECT_TRUE(d->name->editAble);
  EXPECT_EQ(d->GetChangeState(), 0);
  EXPECT_FALSE(otherCanLock(2));
  CustEditDialog::type(*d->name, "X");
  EXPECT_EQ(d->GetChangeState(), 2);
  d->Keyboard(gui::key::Esc);
  EXPECT_FALSE(d->IsEditMode());
  EXPECT_EQ(d->Status(), 1);  // Esc in edit mode does not close
  EXPECT_EQ(CustEditDialog::shown(*d->name), "Bela");
  EXPECT_TRUE(otherCanLock(2));

  ASSERT_TRUE(d->SetEditMode());
  CustEditDialog::type(*d->city, "N");
  ASSERT_TRUE(d->WriteData());
  EXPECT_FALSE(d->IsEditMode());
  EXPECT_EQ(trimmed(stored(2, "CITY")), "NGyőr");
  EXPECT_EQ(d->GetChangeState(), 5);
  EXPECT_TRUE(otherCanLock(2));

  // A record held by another user: the lock question, No, and the dialog stays read-only.
  otherHolds(2);
  boxes.yes = false;
  EXPECT_FALSE(d->SetEditMode());
  EXPECT_FALSE(d->IsEditMode());
  EXPECT_EQ(boxes.texts.back(), "Rekord zárolás sikertelen!");
}

TEST_F(DataEditDialog, AWriteWhoseLockFailsKeepsEditModeAndWhatWasTyped) {
  const int area = openCust();
  db::DBGOTO(1);
  auto d = form<CustEditDialog>(area);
  d->SetEditLock(Value(true));
  EXPECT_TRUE(d->SetEditLock(Value(false)));
  EXPECT_FALSE(d->SetEditLock(Value("no")));
  d->Show();
  ASSERT_TRUE(d->SetEditMode());
  EXPECT_TRUE(otherCanLock(1));  // no edit lock
  CustEditDialog::type(*d->name, "K");
  otherHolds(1);
  platform::setVirtualTime(true);
  EXPECT_FALSE(d->WriteData());
  EXPECT_TRUE(d->IsEditMode());
  EXPECT_EQ(CustEditDialog::shown(*d->name), "KAnna");
  EXPECT_EQ(trimmed(stored(1, "NAME")), "Anna");
  EXPECT_EQ(boxes.shown.back(), kLockBox);
}

TEST_F(DataEditDialog, TheIdleTimeOutEndsEditModeOnceAndOnlyItsOwn) {
  platform::setVirtualTime(true);
  const int area = openCust();
  db::DBGOTO(3);
  auto d = form<CustEditDialog>(area);
  d->Timeout = 3;
  EXPECT_EQ(d->TimeoutValue(Value("x")), 3);  // the wrong kind is ignored
  d->Show();
  ASSERT_TRUE(d->SetEditMode());
  EXPECT_TRUE(d->counting());
  CustEditDialog::type(*d->name, "T");
  platform::advanceVirtualTime(200);
  EXPECT_EQ(d->secondsLeft(), 1);
  CustEditDialog::type(*d->city, "U");  // a key in the dialog restarts the count
  EXPECT_EQ(d->secondsLeft(), 3);
  platform::advanceVirtualTime(200);
  testwait::settle();
  EXPECT_TRUE(d->IsEditMode());
  platform::advanceVirtualTime(120);
  testwait::settle();
  EXPECT_FALSE(d->IsEditMode());
  EXPECT_FALSE(d->counting());
  EXPECT_EQ(CustEditDialog::shown(*d->name), "Cecil");  // nothing written, the record re-read
  EXPECT_EQ(trimmed(stored(3, "NAME")), "Cecil");
  EXPECT_TRUE(otherCanLock(3));

  // A time-out posted for an earlier edit mode does not end a new one; entering again
  // restarts the one counter.
  ASSERT_TRUE(d->SetEditMode());
  platform::advanceVirtualTime(310);  // the event is queued, not yet handled
  d->SetEditMode(Value(false));
  ASSERT_TRUE(d->SetEditMode());
  EXPECT_EQ(d->secondsLeft(), 3);
  testwait::settle();
  EXPECT_TRUE(d->IsEditMode());
  platform::advanceVirtualTime(310);
  testwait::settle();
  EXPECT_FALSE(d->IsEditMode());

  // No time-out: no counter.
  d->Timeout = 0;
  ASSERT_TRUE(d->SetEditMode());
  EXPECT_FALSE(d->counting());
  d->SetEditMode(Value(false));
}

TEST_F(DataEditDialog, AnActivationAppliedByTheFirstShowAndAnAbandonedAppend) {
  const int area = openCust();
  db::DBGOTO(2);
  auto d = form<CustEditDialog>(area);
  EXPECT_TRUE(d->SetEditMode());  // before the first show: only kept
  EXPECT_FALSE(d->IsEditMode());
  EXPECT_TRUE(otherCanLock(2));
  d->Show();
  EXPECT_TRUE(d->IsEditMode());
  EXPECT_FALSE(otherCanLock(2));
  d->SetEditMode(Value(false));

  ASSERT_TRUE(d->AppendData());
  EXPECT_TRUE(d->IsEditMode());
  EXPECT_TRUE(d->Eof());
  EXPECT_EQ(d->GetChangeState(), 3);
  d->Keyboard(gui::key::Esc);
  EXPECT_EQ(d->Recno(), 2);  // back to the record before the append
  EXPECT_FALSE(d->IsAppendMode());
  ASSERT_TRUE(d->AppendData());
  CustEditDialog::type(*d->name, "Fred");
  ASSERT_TRUE(d->WriteData());
  EXPECT_EQ(d->Recno(), 4);  // an append written stays on the new record
  EXPECT_EQ(CustEditDialog::shown(*d->name), "Fred");
  EXPECT_FALSE(d->IsEditMode());
}

// Last: it leaves the application object set.
TEST_F(DataEditDialog, TheModalBackgroundEnablesExactlyTheWindowsItDisabled) {
  const int area = openCust();
  auto app = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{800, 600}, Value(),
                                        true, 2);
  app->create();
  GETAPP(app);
  auto other = std::make_shared<kvDialog>(app->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{200, 100});
  other->create();
  auto disabled = std::make_shared<kvDialog>(app->drawingArea(), nullptr, gui::Point{10, 200}, gui::Size{200, 100});
  disabled->create();
  disabled->disable();
  auto d = std::make_shared<CustEditDialog>();
  d->setParent(app->drawingArea());
  d->link(area);
  d->Connect(Value(area));
  d->create();
  d->Show();
  ASSERT_TRUE(d->SetEditMode());
  EXPECT_FALSE(other->isEnabled());
  EXPECT_TRUE(d->isEnabled());
  EXPECT_EQ(d->disabledBehind().size(), 1u);
  d->Keyboard(gui::key::Esc);
  EXPECT_TRUE(other->isEnabled());
  EXPECT_FALSE(disabled->isEnabled());
  // Without the background nothing is touched.
  ASSERT_TRUE(d->SetEditMode(Value(true), Value(false)));
  EXPECT_TRUE(other->isEnabled());
  d->SetEditMode(Value(false));
  d->destroy();
  other->destroy();
  disabled->destroy();
  app->destroy();
  forgetApp();
}

}  // namespace
