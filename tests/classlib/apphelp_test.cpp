/*
 * Tests how SETAPPHELP installs, adjusts or replaces the application's one help object, how that
 * object shows topics, and which defaults two help dialogs start with. The help object is shared
 * by the whole process, so the fixtures take it out before a test and put the old one back
 * afterwards. Questions go to Boxes, whose yes flag decides whether a missing table is created, so
 * tests that need a new table set it first. ShowHelp gets its topic dialog from the function given
 * to setDlgHelpMaker, which lets tests hand it a recording double.
 */
#include <gtest/gtest.h>

#include "classlib/appsvc/msgbox.h"
#include "classlib/dbserver/dbserver.h"
#include "classlib/dialog/_kvdlgallhelp.h"
#include "classlib/dialog/_kvdlghelp.h"
#include "classlib/dialog/apphelp.h"
#include "platform/core/errorsys.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/presparam.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "platform/sys/testdir.h"
#include "box_answers.h"

using namespace vexa2;
using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {

using testbox::Boxes;

// Every test starts with no help installed, in a directory of its own.
class AppHelp : public ::testing::Test {
 protected:
  // setAppHelp returns the object it replaces, and that is what TearDown puts back.
  void SetUp() override { saved = setAppHelp(nullptr); }
  void TearDown() override {
    setAppHelp(saved);
    // The makers set by the tests capture locals by reference, so none may outlive its test.
    setDlgHelpMaker({});
  }
  // Null when the object APPHELP returns is not a kvHelp.
  std::shared_ptr<kvHelp> installed() { return std::dynamic_pointer_cast<kvHelp>(APPHELP()); }
  // The name the help keeps for a table given without a path in the current directory.
  static std::string inCurrentDir(const std::string& name) {
    // Joins drive, directory and name with backslashes: drive C and directory tmp/x give
    // C:\tmp\x\NAME. In the root the directory is empty, and no second backslash is added.
    std::string dir = platform::sys::CURDIR();
    for (char& c : dir)
      if (c == '/') c = '\\';
    return platform::sys::CURDRIVE() + ":\\" + (dir.empty() ? "" : dir + "\\") + name;
  }
  ObjectPtr saved;
  testutil::TempDir dir;
  Boxes boxes;
};

TEST_F(AppHelp, WithoutArgumentsAMissingTableIsOfferedAndCreated) {
  // Makes the temporary directory current, so the bare default name APPHELP.DBF lands there. It
  // has to come before SETAPPHELP and before inCurrentDir is asked for the expected name.
  testutil::CwdGuard cwd(dir.path());
  boxes.yes = true;
  auto help = std::dynamic_pointer_cast<kvHelp>(SETAPPHELP());
  ASSERT_TRUE(help);
  EXPECT_EQ(help, installed());
  EXPECT_EQ(help->HelpFile().textOr(), inCurrentDir("APPHELP.DBF"));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0], "Error|DBF-Helpfile not found!;File: " + inCurrentDir("APPHELP.DBF") + "; Create it?");
  EXPECT_TRUE(help->tableMode());
  EXPECT_TRUE(help->lOK);
  EXPECT_FALSE(help->editEnabled());
  EXPECT_EQ(help->language(), 1);
  EXPECT_EQ(help->helpTitle(), "Help");
  const Value langs = help->LangData();
  // Without a language argument the help assumes two languages and makes up their names, each
  // entry being a pair of name and number.
  ASSERT_EQ(langs.items().size(), 2u);
  EXPECT_EQ(langs.items()[1].items()[0].textOr(), "Language2");
  EXPECT_EQ(langs.items()[1].items()[1].numOr(), 2);

  // The table has the section, the id and a pair per language, and the index its lookup order.
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "apphelp.dbf"));
  std::vector<std::string> names;
  for (int i = 1; i <= db::FCOUNT(); ++i) names.push_back(db::FIELDNAME(i));
  // Two languages give two leading columns and two pairs, six in all.
  EXPECT_EQ(names, (std::vector<std::string>{"SECTION", "HELPID", "HELP1", "TOPIC1", "HELP2", "TOPIC2"}));
  ASSERT_TRUE(db::ORDLISTADD(dir / "apphelp.ntx"));
  // The key is upper-cased before comparing, so the test does not depend on how its expression was
  // spelled.
  EXPECT_EQ(platform::UPPER(db::ORDKEY(1)), "UPPER(HELPID)");
  db::DBCLOSEAREA();
}

TEST_F(AppHelp, AMissingTableRefusedLeavesTheHelpOutOfTableMode) {
  testutil::CwdGuard cwd(dir.path());
  // boxes.yes is not set here, so the offer to create the table is declined. A help object is
  // still returned, and callers have to look at lOK or tableMode to learn that it has no table.
  auto help = std::dynamic_pointer_cast<kvHelp>(SETAPPHELP(Value("apphelp.Dbf")));
  ASSERT_TRUE(help);
  EXPECT_FALSE(help->tableMode());
  EXPECT_FALSE(help->lOK);
  EXPECT_FALSE(dir.exists("apphelp.dbf"));
}

TEST_F(AppHelp, LanguagesAreCountedFromTheColumnsWithOrWithoutSection) {
  // Six columns are section, id and two pairs; five are id and two pairs. Both make two languages,
  // because the odd or even count tells whether the section is there.
  EXPECT_EQ(kvHelp::languagesOfFields(6), 2);
  EXPECT_EQ(kvHelp::languagesOfFields(5), 2);
  ASSERT_TRUE(db::DBCREATE(dir / "old.dbf", Value::array({Value::array({"HELPID", "C", 50, 0}),
                                                           Value::array({"HELP1", "M", 10, 0}),
                                                           Value::array({"TOPIC1", "C", 50, 0}),
                                                           Value::array({"HELP2", "M", 10, 0}),
                                                           Value::array({"TOPIC2", "C", 50, 0})})));
  // Five languages are asked for, but the table exists and holds two pairs, so its columns win and
  // the count is 2. No question is shown either, since nothing has to be created.
  auto help = std::dynamic_pointer_cast<kvHelp>(SETAPPHELP(Value(dir / "old.dbf"), {}, {}, {}, Value(5)));
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->tableMode());
  EXPECT_EQ(help->LanguageCount(), 2);
  EXPECT_TRUE(boxes.shown.empty());

  // A data server given as the source is counted the same way and stays open after Destroy.
  auto server = std::make_shared<kvDbServer>();
  ASSERT_TRUE(server->Use(Value(dir / "old.dbf")).logicalOr(false));
  auto served = std::dynamic_pointer_cast<kvHelp>(SETAPPHELP(Value(ObjectPtr(server))));
  ASSERT_TRUE(served);
  // A different source replaces the installed object, even though the server has the same table
  // open.
  EXPECT_NE(served, help);
  EXPECT_TRUE(served->tableMode());
  EXPECT_EQ(served->LanguageCount(), 2);
  EXPECT_EQ(served->HelpFile().object(), ObjectPtr(server));
  EXPECT_EQ(SETAPPHELP(Value(ObjectPtr(server))), ObjectPtr(served));  // the same server: kept
  served->Destroy();
  // The server belongs to the caller: the help's Destroy must leave it usable, so it still reports
  // its five columns and the test closes it itself.
  EXPECT_EQ(server->FCount(), 5);
  server->Close();
}

TEST_F(AppHelp, LanguageListsFromACountOrFromNames) {
  boxes.yes = true;
  // A number as the language argument yields that many generated entries, here Language1 to
  // Language3 numbered 1 to 3.
  SETAPPHELP(Value(dir / "a.dbf"), {}, {}, {}, Value(3));
  const Value three = installed()->LangData();
  ASSERT_EQ(three.items().size(), 3u);
  EXPECT_EQ(three.items()[2].items()[0].textOr(), "Language3");
  EXPECT_EQ(three.items()[2].items()[1].numOr(), 3);

  // Not const, because SETAPPHELP rewrites the caller's array: the plain string English becomes a
  // pair of that name and the number 2.
  Value names = Value::array({"Magyar", "English"});
  SETAPPHELP(Value(dir / "b.dbf"), {}, {}, {}, names);
  EXPECT_EQ(names.items()[0].items()[0].textOr(), "Magyar");  // changed in place
  EXPECT_EQ(names.items()[1].items()[1].numOr(), 2);
  EXPECT_EQ(installed()->LanguageCount(), 2);
}

TEST_F(AppHelp, TheSameSourceKeepsTheObjectAndAdjustsIt) {
  boxes.yes = true;
  const std::string file = dir / "help.dbf";
  auto first = SETAPPHELP(Value(file), Value("Súgó"), Value(true), Value(2));
  auto help = installed();
  EXPECT_EQ(help->helpTitle(), "Súgó");
  EXPECT_TRUE(help->editEnabled());
  EXPECT_EQ(help->language(), 2);
  // The arguments are treated differently when the same file is given again. An empty title leaves
  // the old one, a value that is not logical switches editing off, and a valid language is taken
  // over.
  auto again = SETAPPHELP(Value(file), Value(""), Value("no logical"), Value(1));
  EXPECT_EQ(again, first);
  EXPECT_EQ(help->helpTitle(), "Súgó");
  EXPECT_FALSE(help->editEnabled());
  EXPECT_EQ(help->language(), 1);
  auto other = SETAPPHELP(Value(dir / "other.dbf"));
  EXPECT_NE(other, first);
}

TEST_F(AppHelp, AccessorsIgnoreWrongArguments) {
  boxes.yes = true;
  SETAPPHELP(Value(dir / "h.dbf"), Value("Cím"));
  auto help = installed();
  // The help has two languages here, so 1 and 2 are valid. 0 and 3 are out of range, "2" is text
  // and 1.5 is not whole; each leaves language 1 in force.
  for (const Value& v : {Value(0), Value(3), Value("2"), Value(1.5)}) {
    EXPECT_EQ(help->SetLanguage(v), 1);
    EXPECT_EQ(help->language(), 1);
  }
  // The return value is the language before the call, so setting 2 still answers 1.
  EXPECT_EQ(help->SetLanguage(Value(2)), 1);
  EXPECT_EQ(help->HelpTitle().textOr(), "Cím");
  EXPECT_EQ(help->helpTitle(), "Cím");
  EXPECT_FALSE(help->EnableEdit(Value(1)));
  EXPECT_FALSE(help->EnableEdit());
}

TEST_F(AppHelp, FileModeWarnsAboutAMissingFile) {
  // An array as the source selects file mode, where no table is opened and none is offered for
  // creation.
  auto help = std::dynamic_pointer_cast<kvHelp>(SETAPPHELP(Value::array({dir / "nincs.chm", "<", ">"})));
  ASSERT_TRUE(help);
  EXPECT_FALSE(help->tableMode());
  EXPECT_FALSE(help->lOK);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0], "Hiba|Nem találom a Súgó fájlt! (" + platform::UPPER(dir / "nincs.chm") +
                                ")\rA súgó funkció nem használható.");
  // Asking for a topic without a usable file must still return, and with a logical value instead
  // of an object.
  EXPECT_TRUE(help->ShowHelp(Value("TOPIC")).isLogical());
}

TEST_F(AppHelp, TheDummyStandsInUntilHelpIsInstalled) {
  auto dummy = APPHELP();
  EXPECT_TRUE(dummy->isDerivedFrom("kvDummyHelp"));
  EXPECT_EQ(GETAPPHELP(), dummy);
  // The dummy answers ShowHelp with itself and HelpFile with an empty text, so callers can send
  // messages to whatever APPHELP returns without checking first that help is installed.
  EXPECT_EQ(dummy->send("ShowHelp", {Value("X"), Value(1)}).object(), dummy);
  EXPECT_EQ(dummy->send("HelpFile").textOr("?"), "");
  boxes.yes = true;
  auto help = SETAPPHELP(Value(dir / "h.dbf"));
  EXPECT_TRUE(help->isDerivedFrom("kvHelp"));
}

TEST_F(AppHelp, HelpLabelsTakeTheIdOrTheCallingRoutine) {
  auto window = std::make_shared<gui::VygStatic>();
  // The first argument must be a window; a number gives an empty id and no label.
  EXPECT_EQ(SETHELPLABEL(Value(5), Value("x")), "");
  {
    // Names the calling routine for this block. With no id passed, SETHELPLABEL takes that name
    // and turns its colon into an underscore.
    PLATFORM_FRAME("KVREPORT:INIT");
    EXPECT_EQ(SETHELPLABEL(Value(ObjectPtr(window))), "KVREPORT_INIT");
  }
  auto label = std::dynamic_pointer_cast<kvHelpLabel>(window->helpLink.object());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->helpID, "KVREPORT_INIT");
  EXPECT_FALSE(label->help());  // made before any help was installed
  // A given id goes through the same change and is upper-cased too, so ab:c becomes AB_C. A new
  // call replaces the id, and a number is written as text.
  EXPECT_EQ(SETHELPLABEL(Value(ObjectPtr(window)), Value("ab:c")), "AB_C");
  EXPECT_EQ(SETHELPLABEL(Value(ObjectPtr(window)), Value(12)), "12");

  // APPHELP has run by now, so a label created after it finds the dummy where the earlier label
  // found nothing.
  auto dummy = APPHELP();
  kvHelpLabel later;
  later.Create(Value("id"));
  EXPECT_EQ(later.uID(), "ID");
  EXPECT_EQ(later.help(), dummy);
}

// A topic dialog that records what the help object asks of it.
class TopicDialog : public Object, public std::enable_shared_from_this<TopicDialog> {
  PLATFORM_CLASS();

 public:
  // Reported through the lOK message; set to false, it plays a dialog that failed to open its
  // table.
  bool ok = true;
  int created = 0, hidden = 0, destroyed = 0;
  std::vector<Args> shown;
};
// The help object reaches its dialog by message name, so the names registered here have to match
// what kvHelp sends. Each handler only counts the call or keeps its arguments.
const platform::ClassInfo& TopicDialog::staticClassInfo() {
  // Handlers receive a plain Object; the reference cast throws if it is of another class.
  auto self = [](Object& o) -> TopicDialog& { return dynamic_cast<TopicDialog&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvDlgHelpDouble")
          .member("lOK", platform::MessageFn([=](Object& o, const Args&) { return Value(self(o).ok); }))
          .method("create", platform::MessageFn([=](Object& o, const Args&) {
                    ++self(o).created;
                    return Value();
                  }))
          .method("ShowHelp", platform::MessageFn([=](Object& o, const Args& a) {
                    self(o).shown.push_back(a);
                    return Value();
                  }))
          .method("Hide", platform::MessageFn([=](Object& o, const Args&) {
                    ++self(o).hidden;
                    return Value();
                  }))
          .method("Destroy", platform::MessageFn([=](Object& o, const Args&) {
                    ++self(o).destroyed;
                    return Value();
                  }))
          .done();
  return info;
}

TEST_F(AppHelp, TableHelpOpensOneTopicDialogAndReusesIt) {
  boxes.yes = true;
  SETAPPHELP(Value(dir / "h.dbf"), Value("Súgó"), Value(true), Value(2), Value(2), Value("DBFNTX"));
  auto help = installed();
  std::vector<Args> made;
  auto dlg = std::make_shared<TopicDialog>();
  // Every call is recorded, so the size of made tells how often the help asked for a new dialog.
  // The same double is handed out each time.
  setDlgHelpMaker([&](const Args& a) {
    made.push_back(a);
    return dlg;
  });
  help->ShowHelp(Value("first"));
  help->ShowHelp(Value("second"));
  ASSERT_EQ(made.size(), 1u);
  // The maker gets the upper-cased table name, the driver, the language, the edit flag and the
  // title, in that order.
  EXPECT_EQ(made[0][0].textOr(), platform::UPPER(dir / "h.dbf"));
  EXPECT_EQ(made[0][1].textOr(), "DBFNTX");
  EXPECT_EQ(made[0][2].numOr(), 2);
  EXPECT_TRUE(made[0][3].logicalOr(false));
  EXPECT_EQ(made[0][4].textOr(), "Súgó");
  EXPECT_EQ(dlg->created, 1);
  ASSERT_EQ(dlg->shown.size(), 2u);
  EXPECT_EQ(dlg->shown[1][0].textOr(), "second");
  // ShowHelp passes the language along with the topic, here the 2 chosen at installation.
  EXPECT_EQ(dlg->shown[1][1].numOr(), 2);
  EXPECT_TRUE(dlg->cargo.isArray());
  EXPECT_EQ(help->topicDialog(), ObjectPtr(dlg));

  // After this the help no longer holds the dialog, so the third topic goes to the maker again and
  // made grows to 2.
  help->RemoveDlgHelp();
  EXPECT_FALSE(help->topicDialog());
  help->ShowHelp(Value("third"));
  EXPECT_EQ(made.size(), 2u);
  help->Destroy();
  // These counts span both RemoveDlgHelp and Destroy: the double is hidden and destroyed once in
  // all, not once for each.
  EXPECT_EQ(dlg->hidden, 1);
  EXPECT_EQ(dlg->destroyed, 1);
  EXPECT_FALSE(help->topicDialog());
}

TEST_F(AppHelp, ATopicDialogThatCannotOpenTheTableIsNotKept) {
  boxes.yes = true;
  SETAPPHELP(Value(dir / "h.dbf"));
  auto dlg = std::make_shared<TopicDialog>();
  dlg->ok = false;
  setDlgHelpMaker([&](const Args&) { return dlg; });
  installed()->ShowHelp(Value("x"));
  // lOK is asked before create is sent, so a dialog that reports failure never gets its window.
  EXPECT_EQ(dlg->created, 0);
  EXPECT_FALSE(installed()->topicDialog());
}

// A stand-in of the help topic dialog's window, known by its class name only (its parent
// table is not registered, so the class registry keeps the real kvDlgHelp).
class TopicWindow : public gui::VygDialog {
  PLATFORM_CLASS();

 public:
  using VygDialog::VygDialog;
};
const platform::ClassInfo& TopicWindow::staticClassInfo() {
  // Allocated once and never freed, because the class info below keeps pointing to it for the rest
  // of the run.
  static const platform::ClassInfo* topicKind = [] {
    auto* i = new platform::ClassInfo;
    i->name = "kvDlgHelp";
    return i;
  }();
  // Listing topicKind as a second parent is what makes the window count as a kvDlgHelp when its
  // class is checked by name.
  static const platform::ClassInfo& info =
      platform::ClassDef("TestTopicWindow", {&gui::VygDialog::staticClassInfo(), topicKind}).done();
  return info;
}

class HelpFocus : public Gui {
 protected:
  void TearDown() override {
    setAppHelp(saved);
    setDlgHelpMaker({});
    Gui::TearDown();
  }
  // Takes the installed help out while the fixture is being constructed, so no SetUp of its own is
  // needed.
  ObjectPtr saved = setAppHelp(nullptr);
  testutil::TempDir dir;
  Boxes boxes;
};

TEST_F(HelpFocus, TheAskingFormAndControlAreRememberedAndTheTopicDialogAsksNothing) {
  boxes.yes = true;
  SETAPPHELP(Value(dir / "h.dbf"));
  auto help = std::dynamic_pointer_cast<kvHelp>(APPHELP());
  auto dlg = std::make_shared<TopicDialog>();
  int made = 0;
  setDlgHelpMaker([&](const Args&) {
    ++made;
    return dlg;
  });

  auto form = std::make_shared<gui::VygDialog>(gui::AppDesktop(), nullptr, gui::Point{50, 50}, gui::Size{300, 200});
  form->create();
  auto field = std::make_shared<gui::VygSLE>(form->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{80, 20});
  field->create();
  // ShowHelp finds the asking form and control through the focus, so the form must be active, the
  // field focused and the pending events handled before it is called.
  gui::harness::showAndActivate(*form);
  gui::SetAppFocus(field);
  gui::harness::runUntilIdle();
  help->ShowHelp(Value("FORM"));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(help->oDlg, ObjectPtr(form));
  EXPECT_EQ(help->oCtrl, ObjectPtr(field));
  ASSERT_TRUE(dlg->cargo.isArray());
  // The dialog's cargo is an array whose first item is the form that asked.
  EXPECT_EQ(dlg->cargo.items()[0].object(), ObjectPtr(form));

  // Asked inside the topic dialog itself: nothing happens.
  auto topic = std::make_shared<TopicWindow>(gui::AppDesktop(), nullptr, gui::Point{400, 50}, gui::Size{300, 200});
  topic->create();
  auto text = std::make_shared<gui::VygSLE>(topic->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{80, 20});
  text->create();
  gui::harness::showAndActivate(*topic);
  gui::SetAppFocus(text);
  gui::harness::runUntilIdle();
  help->ShowHelp(Value("INSIDE"));
  // The one entry is the earlier FORM request; INSIDE never reached the dialog.
  EXPECT_EQ(dlg->shown.size(), 1u);
}

// The dialogs are built directly here, so no help object or maker has to be set up.
class HelpLayouts : public Gui {};

TEST_F(HelpLayouts, TopicDialogDefaultsAndItsElevenControls) {
  // Parent, position and size are left out to get the defaults, while one font is passed to see
  // how it mixes with the dialog's own entries.
  auto d = std::make_shared<_kvDlgHelp>(nullptr, nullptr, std::nullopt, std::nullopt,
                                        Value::array({Value::array({gui::pp::Font, "10.Courier"})}));
  EXPECT_EQ(d->parent(), gui::AppDesktop());
  EXPECT_EQ(d->currentPos(), (gui::Point{567, 259}));
  EXPECT_EQ(d->currentSize(), (gui::Size{613, 520}));
  EXPECT_TRUE(d->taskList);
  EXPECT_EQ(d->getTitle(), "New form");
  // The two entries are appended even behind a font of the caller's.
  const auto& pp = d->presParam().items();
  // The caller's font stays at index 0, followed by the background 15 and the font 8.Arial, which
  // makes at least three entries.
  ASSERT_GE(pp.size(), 3u);
  EXPECT_EQ(pp[1].items()[0].numOr(), gui::pp::Bg);
  EXPECT_EQ(pp[1].items()[1].numOr(), 15);
  EXPECT_EQ(pp[2].items()[1].textOr(), "8.Arial");
  EXPECT_TRUE(d->editControls.isArray());
  ASSERT_TRUE(d->cmbLanguage);  // the logic class reaches the controls before create
  EXPECT_EQ(d->sleTopic->bufferLength, 50);

  d->create();
  EXPECT_FALSE(d->isVisible());
  const auto controls = d->layoutControls();
  // Compares the order as well as the members, so the controls have to be created in the order
  // layoutControls lists them.
  EXPECT_EQ(d->drawingArea()->childList(), controls);
  for (const auto& c : controls) EXPECT_EQ(c->Status(), 1);
  EXPECT_EQ(d->pbCancel->caption(), "C&ancel");
  EXPECT_EQ(d->pbCancel->currentPos(), (gui::Point{472, 8}));
  EXPECT_EQ(d->mleText->currentSize(), (gui::Size{588, 368}));
  EXPECT_TRUE(d->mleText->tabStop);
  EXPECT_TRUE(d->sleSection->tabStop);
  EXPECT_EQ(d->txtTopic->caption(), "Topic:");
  EXPECT_EQ(d->cmbLanguage->currentSize(), (gui::Size{100, 92}));
  EXPECT_TRUE(d->cmbLanguage->isDerivedFrom("kvComboBox"));
  // Controls can also be fetched by name through send, and the answer is the same object as the
  // field.
  EXPECT_EQ(d->send("pbSave").object(), ObjectPtr(d->pbSave));
}

TEST_F(HelpLayouts, KeyListDefaultsAndItsGrid) {
  auto d = std::make_shared<_kvDlgAllHelp>();
  EXPECT_EQ(d->currentPos(), (gui::Point{542, 317}));
  EXPECT_EQ(d->currentSize(), (gui::Size{306, 503}));
  const auto& pp = d->presParam().items();
  ASSERT_EQ(pp.size(), 3u);
  EXPECT_EQ(pp[0].items()[1].numOr(), -12);
  EXPECT_EQ(pp[1].items()[0].numOr(), gui::pp::Fg);
  EXPECT_EQ(pp[1].items()[1].numOr(), -11);
  EXPECT_EQ(pp[2].items()[1].textOr(), "8.Arial");

  // Unlike the topic dialog, this one adds only what the caller left out: one font given plus two
  // colours makes three, and 9.Arial is not joined by 8.Arial.
  auto withFont = std::make_shared<_kvDlgAllHelp>(nullptr, nullptr, std::nullopt, std::nullopt,
                                                  Value::array({Value::array({gui::pp::Font, "9.Arial"})}));
  ASSERT_EQ(withFont->presParam().items().size(), 3u);
  EXPECT_EQ(withFont->presParam().items()[0].items()[1].textOr(), "9.Arial");
  // All three kinds are given, so nothing is added.
  auto full = std::make_shared<_kvDlgAllHelp>(
      nullptr, nullptr, std::nullopt, std::nullopt,
      Value::array({Value::array({gui::pp::Fg, 1}), Value::array({gui::pp::Bg, 2}), Value::array({gui::pp::Font, "x"})}));
  EXPECT_EQ(full->presParam().items().size(), 3u);

  d->create();
  ASSERT_TRUE(d->oBrowse);
  // The grid sits in the drawing area and not directly in the dialog, so its position is counted
  // from there.
  EXPECT_EQ(d->oBrowse->parent(), d->drawingArea());
  EXPECT_EQ(d->oBrowse->currentPos(), (gui::Point{8, 4}));
  EXPECT_EQ(d->oBrowse->currentSize(), (gui::Size{232, 468}));
  EXPECT_EQ(d->oBrowse->Status(), 1);
}

}  // namespace
