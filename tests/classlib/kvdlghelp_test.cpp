// The help topic dialog and the help key list over a help table built in a temp directory.
#include <gtest/gtest.h>

#include <algorithm>

#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appwin/kvcontextmenu.h"
#include "classlib/dbserver/dbserver.h"
#include "classlib/dialog/apphelp.h"
#include "classlib/dialog/kvdlgallhelp.h"
#include "classlib/dialog/kvdlghelp.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/harness.h"
#include "platform/sys/testdir.h"
#include "platform/text/strings.h"
#include "box_answers.h"

using namespace vexa2;
using platform::Args;
using platform::ObjectPtr;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {

using testbox::Boxes;

// One record of the help table. help1 and topic1 are what language 1 shows, help2 and topic2 what
// language 2 shows; an empty string leaves that field blank.
struct Entry {
  std::string section, id, help1, topic1, help2, topic2;
};

// Fixture for the dialog tests. Each test writes its own table into dir with table(), opens a
// kvDlgHelp over it with dialog() and reads the results back through the static helpers, which
// trim the padding of the fixed-width character fields.
class HelpDialog : public Gui {
 protected:
  // setAppHelp hands back the help object it replaces, so the test starts with none installed and
  // TearDown can restore the earlier one. The base set-up runs first.
  void SetUp() override {
    Gui::SetUp();
    saved = setAppHelp(nullptr);
    db::DBESETDEFAULT("DBFNTX");
  }
  void TearDown() override {
    Gui::TearDown();
    setAppHelp(saved);
  }

  // The help table of two languages with the entries, without an index file.
  std::string table(const std::vector<Entry>& rows, bool withSection = true) {
    Value fields = Value::array();
    if (withSection) fields.items().push_back(Value::array({"SECTION", "C", 3, 0}));
    for (const auto& f : {Value::array({"HELPID", "C", 50, 0}), Value::array({"HELP1", "M", 10, 0}),
                          Value::array({"TOPIC1", "C", 50, 0}), Value::array({"HELP2", "M", 10, 0}),
                          Value::array({"TOPIC2", "C", 50, 0})})
      fields.items().push_back(f);
    const std::string file = dir / "apphelp.dbf";
    EXPECT_TRUE(db::DBCREATE(file, fields, std::string("DBFNTX")));
    // The current work area is noted before DBUSEAREA opens the table in a new one and makes that
    // current. Selecting it again at the end keeps the helper from changing the caller's area.
    const int area = db::SELECT();
    EXPECT_TRUE(db::DBUSEAREA(true, std::string("DBFNTX"), file, "HLP", false));
    // Record numbers follow the order of rows, so the first entry becomes record 1. The tests of
    // record order depend on this. Fields are written by name, so leaving out SECTION shifts
    // nothing.
    for (const auto& r : rows) {
      db::DBAPPEND();
      if (withSection) db::fieldPutByName("SECTION", Value(r.section));
      db::fieldPutByName("HELPID", Value(r.id));
      db::fieldPutByName("HELP1", Value(r.help1));
      db::fieldPutByName("TOPIC1", Value(r.topic1));
      db::fieldPutByName("HELP2", Value(r.help2));
      db::fieldPutByName("TOPIC2", Value(r.topic2));
    }
    // The table is closed before its path is returned, so the dialog or data server under test
    // opens the file itself.
    db::DBCLOSEAREA();
    db::DBSELECTAREA(area);
    return file;
  }

  // The source may be a file path or an open data server. create() runs only when init left lOK
  // true, so a caller that expects success has to check lOK before touching the controls.
  std::shared_ptr<kvDlgHelp> dialog(const Value& source, bool edit, int language = 1) {
    auto d = std::make_shared<kvDlgHelp>();
    d->init(source, Value("DBFNTX"), Value(language), Value(edit), Value("Help"));
    if (d->lOK) d->create();
    return d;
  }

  static std::string topic(kvDlgHelp& d) { return platform::TRIM(d.sleTopic->editBuffer()); }
  // Reads from the record the dialog's data server stands on now, so the answer changes with each
  // move of the list's cursor.
  static std::string field(kvDlgHelp& d, const std::string& name) {
    return platform::TRIM(d.Server()->Fieldget(Value(name)).textOr());
  }
  // The texts of column col in the rows that show a record.
  static std::vector<std::string> column(xgrid::kvXBrowse& grid, int col) {
    std::vector<std::string> out;
    for (int r = 1; r <= filledRows(grid); ++r) out.push_back(cellText(grid, r, col));
    return out;
  }
  // The keys from the first record of the current order on.
  static std::vector<std::string> keysFromTop(xgrid::kvXBrowse& grid) {
    // This moves the grid's cursor to the first record and leaves it there, which matters to a
    // test that goes on to use the current row.
    grid.goTop();
    return column(grid, 2);
  }
  // Element 0 of a row's data is a number above 0 when the row shows a record; nil or 0 counts as
  // an empty row. column() reads rows 1 to this count, so it relies on filled rows standing before
  // empty ones.
  static int filledRows(const xgrid::kvXBrowse& grid) {
    int n = 0;
    for (const Value& row : grid.rowData().items()) n += row.items()[0].numOr(0) > 0 ? 1 : 0;
    return n;
  }
  // Both numbers count from 1. The row is shifted by one, but the column is not, because element 0
  // of a row is not a column: cellText(grid, 1, 2) reads element 2 of row element 0.
  static std::string cellText(const xgrid::kvXBrowse& grid, int row, int col) {
    return platform::TRIM(grid.rowData().items()[std::size_t(row - 1)].items()[std::size_t(col)].textOr());
  }
  static std::string heading(const xgrid::kvXBrowse& grid, int col) { return grid.column(col)->HeadCaption().textOr(); }
  static std::string columnId(const xgrid::kvXBrowse& grid, int col) { return grid.column(col)->ColumnID().textOr(); }
  static long headColour(const xgrid::kvXBrowse& grid, int col) {
    return long(grid.column(col)->HeadColorFG().numOr(0));
  }

  // Declared before the other members and therefore destroyed after them.
  testutil::TempDir dir;
  ObjectPtr saved;
  // Collects the texts of the message boxes. Questions are answered with no until a test sets yes.
  Boxes boxes;
  // Chosen so that three orders differ: by record ORDERS, ORDERS_LIST, INVOICE; by key INVOICE,
  // ORDERS, ORDERS_LIST; by section and key INVOICE, ORDERS_LIST, ORDERS. A new entry has to keep
  // them apart, or the order checks prove less. The blank fields of language 2 serve the tests of
  // missing texts.
  const std::vector<Entry> rows{{"B", "ORDERS", "Orders text", "Orders", "Rendelések szöveg", "Rendelések"},
                                {"A", "ORDERS_LIST", "List text", "Order list", "", ""},
                                {"A", "INVOICE", "Invoice text", "Invoices", "", "Számlák"}};
};

// table() writes no index, so apphelp.ntx can exist afterwards only because init built it. Until
// ShowHelp is called the dialog stays hidden, and without editing the Edit and Save buttons are
// hidden too.
TEST_F(HelpDialog, ShowsATopicByKeyAndLanguageAndBuildsAMissingIndex) {
  const std::string file = table(rows);
  auto d = dialog(Value(file), false);
  ASSERT_TRUE(d->lOK);
  EXPECT_TRUE(dir.exists("apphelp.ntx"));
  EXPECT_TRUE(d->lSection);
  EXPECT_FALSE(d->isVisible());
  EXPECT_FALSE(d->pbEdit->isVisible());
  EXPECT_FALSE(d->pbSave->isVisible());
  EXPECT_FALSE(d->cmbLanguage->isEnabled());

  struct Case {
    const char* id;
    int language;
    const char* topic;
    const char* text;
  };
  // The keys cover lower case, language 2, a key cut short and an empty text. "orders_l" finds
  // ORDERS_LIST by its beginning, while cID keeps the key as asked for, in capitals: ORDERS_L.
  for (const Case& c : {Case{"orders", 1, "Orders", "Orders text"}, Case{"ORDERS", 2, "Rendelések", "Rendelések szöveg"},
                        Case{"orders_l", 1, "Order list", "List text"}, Case{"INVOICE", 2, "Számlák", ""}}) {
    SCOPED_TRACE(c.id);
    d->ShowHelp(Value(c.id), Value(c.language), Value(false), Value("Help"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->cID, platform::UPPER(c.id));
    EXPECT_EQ(topic(*d), c.topic);
    EXPECT_EQ(d->mleText->getData(), c.text);
    EXPECT_EQ(d->txtTopic->caption(), "&Topic:");
    // State 5 is what the dialog reports while no edit is open; the editing test below sees 0
    // after SetEditMode, 2 after a change and 5 again after Save.
    EXPECT_EQ(d->GetChangeState(), 5);
  }
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(HelpDialog, AMissingEntryWithoutEditingShowsTheMessageAndStaysHidden) {
  auto d = dialog(Value(table(rows)), false);
  // A failed seek moves the record pointer, so the position is noted first and the dialog has to
  // return to it. The count of 3 shows that no record was added either.
  const long before = d->Server()->Recno();
  d->ShowHelp(Value("nothing"), Value(1), Value(false), Value("Help"));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], GETSYSMSG(38).textOr());
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->Server()->Recno(), before);
  EXPECT_EQ(d->Server()->LastRec(), 3);
}

// A failed open is reported through lOK alone, without a message box, and the helper then never
// calls create().
TEST_F(HelpDialog, ATableThatCannotBeOpenedIsNotOk) {
  auto d = dialog(Value(dir / "missing.dbf"), false);
  EXPECT_FALSE(d->lOK);
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(HelpDialog, AMissingEntryWithEditingIsCreatedThenEditedAndSaved) {
  auto d = dialog(Value(table(rows)), true);
  d->ShowHelp(Value("new_key"), Value(1), Value(true), Value("Help"));
  EXPECT_TRUE(d->isVisible());
  // Three entries plus the new one. The key is stored in capitals and also fills the topics of
  // both languages, so neither language starts without a title.
  EXPECT_EQ(d->Server()->LastRec(), 4);
  EXPECT_EQ(field(*d, "HELPID"), "NEW_KEY");
  EXPECT_EQ(field(*d, "TOPIC1"), "NEW_KEY");
  EXPECT_EQ(field(*d, "TOPIC2"), "NEW_KEY");
  EXPECT_EQ(topic(*d), "NEW_KEY");
  EXPECT_EQ(d->GetChangeState(), 5);
  EXPECT_TRUE(d->pbEdit->isEnabled());
  EXPECT_FALSE(d->pbSave->isEnabled());
  EXPECT_TRUE(d->cmbLanguage->isEnabled());

  // Nothing has been changed yet, so the button that now reads Undo is still disabled. The
  // language choice is locked while the edit is open.
  ASSERT_TRUE(d->SetEditMode(true));
  EXPECT_EQ(d->GetChangeState(), 0);
  EXPECT_EQ(d->pbEdit->GetCaption(), "&Undo");
  EXPECT_FALSE(d->pbEdit->isEnabled());
  EXPECT_FALSE(d->cmbLanguage->isEnabled());
  EXPECT_TRUE(d->mleText->isEnabled());

  d->mleText->setData("The new text");
  // The text is set from code, so the test runs the change check itself; that takes the state from
  // 0 to 2 and enables Save.
  d->mleText->CheckChangeState(Value(true));
  EXPECT_EQ(d->GetChangeState(), 2);
  EXPECT_TRUE(d->pbSave->isEnabled());
  d->Save();
  EXPECT_EQ(d->GetChangeState(), 5);
  EXPECT_EQ(d->pbEdit->GetCaption(), "&Edit");
  EXPECT_EQ(d->Server()->Fieldget(Value("HELP1")).textOr(), "The new text");

  // Language 2 shows its own topic; the text of language 2 is still empty.
  d->cmbLanguage->SelectItem(Value(2));
  // SelectItem picks the entry in the box; this call applies the choice to nLanguage and the shown
  // fields.
  d->SelectLanguage();
  EXPECT_EQ(d->nLanguage, 2);
  EXPECT_EQ(d->mleText->getData(), "");
  EXPECT_EQ(topic(*d), "NEW_KEY");
}

// A new record from the list starts with a blank key. Save with a blank topic must leave the
// dialog in edit mode and the key unwritten; once a topic is given, its capitals become the key
// while TOPIC1 keeps the spelling.
TEST_F(HelpDialog, ARecordWithoutKeyAndTopicIsRefusedAndTheTopicBecomesItsKey) {
  boxes.yes = true;
  auto d = dialog(Value(table(rows)), true);
  d->ShowHelp(Value("ORDERS"), Value(1), Value(true), Value("Help"));
  d->ShowAll();
  ASSERT_TRUE(d->oDlgAll);
  d->oDlgAll->AppendData(false);
  EXPECT_EQ(d->Server()->LastRec(), 4);
  EXPECT_EQ(field(*d, "HELPID"), "");
  ASSERT_TRUE(d->SetEditMode(true));
  // The list's cursor drives the dialog's record, so the list is disabled during an edit and
  // enabled again after the save.
  EXPECT_FALSE(d->oDlgAll->isEnabled());

  d->mleText->setData("Fresh text");
  d->mleText->CheckChangeState(Value(true));
  d->Save();
  EXPECT_EQ(boxes.texts.back(), "Please enter a value for Topic");
  EXPECT_TRUE(d->IsEditMode());
  EXPECT_EQ(field(*d, "HELPID"), "");

  d->sleTopic->SetData(Value("Fresh topic"));
  // SetData comes from code, so the changed flag that marks an edited field is set by hand.
  d->sleTopic->lChanged = true;
  d->Save();
  EXPECT_FALSE(d->IsEditMode());
  EXPECT_EQ(field(*d, "HELPID"), "FRESH TOPIC");
  EXPECT_EQ(field(*d, "TOPIC1"), "Fresh topic");
  EXPECT_EQ(d->Server()->Fieldget(Value("HELP1")).textOr(), "Fresh text");
  EXPECT_TRUE(d->oDlgAll->isEnabled());
}

// The table with its lookup order and a contents order in a second index file, handed to
// the dialog as an open data server.
class HelpKeyList : public HelpDialog {
 protected:
  // The windows are taken down before the data servers they read from are closed.
  void TearDown() override {
    HelpDialog::TearDown();
    for (const auto& s : servers) s->Close();
  }
  std::vector<std::shared_ptr<kvDbServer>> servers;
  std::shared_ptr<kvDbServer> serverWithBothOrders() {
    const std::string file = table(rows);
    const int area = db::SELECT();
    EXPECT_TRUE(db::DBUSEAREA(true, std::string("DBFNTX"), file, "HLP", false));
    db::ORDCREATE(dir / "apphelp", "HELPID", "upper(HELPID)");
    // SECTION is three characters wide and padded, so the keys begin "A  INVOICE", "A
    // ORDERS_LIST" and "B  ORDERS", and sections stay together whatever their keys.
    db::ORDCREATE(dir / "helpsect", "SECTION", "upper(SECTION+HELPID)");
    db::DBCLOSEAREA();
    db::DBSELECTAREA(area);
    const Value s = OPENDBSERVER(Value(file), true, true, false, "DBFNTX");
    auto server = std::dynamic_pointer_cast<kvDbServer>(s.object());
    const int previous = db::DBSELECTAREA(server->dbSelect());
    // ORDLISTADD works on the current work area, so the server's own area is selected for the call
    // and the previous one put back after it.
    db::ORDLISTADD(dir / "helpsect.ntx");
    db::DBSELECTAREA(previous);
    servers.push_back(server);
    return server;
  }
};

TEST_F(HelpKeyList, ListsTheKeysInBothOrdersBesideTheTopicDialog) {
  auto server = serverWithBothOrders();
  auto d = dialog(Value(server), false);
  d->ShowHelp(Value("ORDERS"), Value(1), Value(false), Value("Help"));
  d->ShowAll();
  auto list = d->oDlgAll;
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->getTitle(), "Help Topics");
  // The list's right edge meets the dialog's left edge, and both have the same height.
  EXPECT_EQ(list->currentPos().x, d->currentPos().x - list->currentSize().w);
  EXPECT_EQ(list->currentSize().h, d->currentSize().h);
  auto& grid = *list->oBrowse;
  ASSERT_EQ(grid.colCount(), 3);
  EXPECT_EQ(heading(grid, 1), "Section");
  EXPECT_EQ(columnId(grid, 3), "TOPIC1");
  // The lookup order, its heading marked.
  EXPECT_EQ(headColour(grid, 2), kvDlgAllHelp::ActiveHeading);
  EXPECT_EQ(headColour(grid, 1), kvDlgAllHelp::OtherHeading);
  // ORDERS comes before ORDERS_LIST because the padding blank sorts below the underscore.
  EXPECT_EQ(keysFromTop(grid), (std::vector<std::string>{"INVOICE", "ORDERS", "ORDERS_LIST"}));

  grid.keyboard(15);  // Ctrl+O: the contents order
  EXPECT_EQ(headColour(grid, 1), kvDlgAllHelp::ActiveHeading);
  EXPECT_EQ(keysFromTop(grid), (std::vector<std::string>{"INVOICE", "ORDERS_LIST", "ORDERS"}));
  grid.keyboard(15);
  EXPECT_EQ(headColour(grid, 2), kvDlgAllHelp::ActiveHeading);
  EXPECT_EQ(keysFromTop(grid), (std::vector<std::string>{"INVOICE", "ORDERS", "ORDERS_LIST"}));

  // The topic heading: record order; no key heading is marked, so Ctrl+O does nothing.
  list->ChangeOrder(3);
  EXPECT_EQ(keysFromTop(grid), (std::vector<std::string>{"ORDERS", "ORDERS_LIST", "INVOICE"}));
  grid.keyboard(15);
  EXPECT_EQ(keysFromTop(grid), (std::vector<std::string>{"ORDERS", "ORDERS_LIST", "INVOICE"}));

  // The cursor drives the topic dialog.
  grid.goBottom();
  EXPECT_EQ(topic(*d), "Invoices");
  // Language 2 replaces the topic column, once.
  d->cmbLanguage->SelectItem(Value(2));
  d->SelectLanguage();
  EXPECT_EQ(columnId(grid, 3), "TOPIC2");
  EXPECT_EQ(grid.colCount(), 3);

  // Without editing: moves and Close only; Ins adds nothing.
  auto menu = std::dynamic_pointer_cast<kvContextMenu>(list->Menu());
  ASSERT_TRUE(menu);
  std::vector<int> ids;
  // The first row is the pop-up itself; then its items, a separator as 0.
  for (const Value& row : menu->GetMenuItems().items()) ids.push_back(int(row.items()[0].numOr(0)));
  // With the pop-up's own row gone, six entries remain, and the size is asserted before positions
  // 0 and 5 are read.
  ids.erase(ids.begin());
  ASSERT_EQ(ids.size(), 6u);
  EXPECT_EQ(ids[0], int(kvDlgAllHelp::ItemTop));
  EXPECT_EQ(ids[5], int(kvDlgAllHelp::ItemClose));
  EXPECT_EQ(std::count(ids.begin(), ids.end(), int(kvDlgAllHelp::ItemNewRecord)), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), int(kvDlgAllHelp::ItemClose)), 1);
  // False means the key is bound to nothing here; the record count confirms that nothing was
  // added.
  EXPECT_FALSE(list->EvalDlgHotkey(65581, list));
  EXPECT_EQ(server->LastRec(), 3);

  // Closing the topic dialog closes the list.
  d->destroy();
  // The local pointer keeps the list object alive past the dialog's end, so its status can still
  // be read.
  EXPECT_NE(list->Status(), 1);
}

// Walks through adding and deleting with one list, so each step depends on the records left by the
// one before. At the first deletion the lookup order is blank key, INVOICE, ORDERS, ORDERS_LIST,
// __SECTION, as the underscore sorts after the capitals.
TEST_F(HelpKeyList, AddsSectionsAndEntriesAndDeletes) {
  auto d = dialog(Value(serverWithBothOrders()), true);
  d->ShowHelp(Value("ORDERS"), Value(1), Value(true), Value("Help"));
  d->ShowAll();
  auto list = d->oDlgAll;
  ASSERT_TRUE(list);
  auto server = d->Server();

  // No: nothing changes.
  list->AppendData(true);
  EXPECT_EQ(server->LastRec(), 3);

  boxes.yes = true;
  list->AppendData(true);
  EXPECT_EQ(server->LastRec(), 4);
  EXPECT_EQ(field(*d, "HELPID"), "__SECTION");
  EXPECT_EQ(d->txtTopic->caption(), "Sec&tion:");

  list->AppendData(false);
  EXPECT_EQ(server->LastRec(), 5);
  EXPECT_EQ(field(*d, "HELPID"), "");

  // Deleting the last row of the lookup order moves the cursor to the row before.
  auto& grid = *list->oBrowse;
  grid.goBottom();
  const int cursor = int(grid.rowPos().num());
  EXPECT_EQ(cellText(grid, cursor, 2), "__SECTION");
  // Hides the fixture's rows within this test. Grid rows are counted instead of LastRec, because a
  // deleted DBF record stays in the file until it is packed.
  const int rows = filledRows(grid);
  list->DeleteData();
  EXPECT_EQ(filledRows(grid), rows - 1);
  EXPECT_EQ(field(*d, "HELPID"), "ORDERS_LIST");
  EXPECT_EQ(cellText(grid, int(grid.rowPos().num()), 2), "ORDERS_LIST");

  // Del is bound to the delete item while editing.
  EXPECT_TRUE(list->EvalDlgHotkey(65582, list));
  EXPECT_EQ(filledRows(grid), rows - 2);

  // A new section's edit still waiting when the dialog closes is dropped with it; closed
  // and let go, the dialog and the list are freed with the list's grid, menu and tool bar
  // (the data server is the fixture's). (The queue remembers the last event it handed out,
  // with its window: one more replaces it.)
  list->AppendData(true);
  // Weak pointers do not keep their objects alive. They are taken while the dialog still exists,
  // since the list, grid, menu and tool bar are reached through it. The reference grid must not be
  // used after the resets below.
  const std::weak_ptr<platform::Object> gone[] = {d, list, list->oBrowse, list->Menu(), list->Toolbar()};
  d->destroy();
  d.reset();
  list.reset();
  gui::PostAppEvent(gui::ev::user(9999));
  gui::harness::runUntilIdle();
  for (std::size_t i = 0; i < std::size(gone); ++i) EXPECT_TRUE(gone[i].expired()) << i;
}

// Without a SECTION field the dialog still works, but its section control has no data block and
// stays disabled even in edit mode.
TEST_F(HelpDialog, ATableWithoutSectionsDisablesTheSectionFieldAndTheTagReferenceHoldsEightTags) {
  auto d = dialog(Value(table(rows, false)), true);
  EXPECT_FALSE(d->lSection);
  EXPECT_FALSE(d->sleSection->isEnabled());
  EXPECT_FALSE(d->sleSection->dataLink.isBlock());
  d->ShowHelp(Value("ORDERS"), Value(1), Value(true), Value("Help"));
  d->SetEditMode(true);
  EXPECT_FALSE(d->sleSection->isEnabled());
  d->DoTagHelp();
  ASSERT_EQ(d->aTagHelp.items().size(), 8u);
  EXPECT_EQ(d->aTagHelp.items()[7].items()[0].textOr(), "<L>");
}

TEST_F(HelpDialog, TheHelpObjectOpensTheRealTopicDialogByName) {
  const std::string file = table(rows);
  // Installs the application's help object, which APPHELP() then returns. TearDown puts the saved
  // one back.
  SETAPPHELP(Value(file), Value("Súgó"), Value(false), Value(1), Value(2), Value("DBFNTX"));
  auto help = std::dynamic_pointer_cast<kvHelp>(APPHELP());
  ASSERT_TRUE(help);
  help->ShowHelp(Value("invoice"));
  auto d = std::dynamic_pointer_cast<kvDlgHelp>(help->topicDialog());
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(topic(*d), "Invoices");
  d->destroy();
  // The help object lets go of its dialog when that is destroyed, although d still holds a pointer
  // to it.
  EXPECT_FALSE(help->topicDialog());
  help->Destroy();
}

}  // namespace
