// The program's start on a fresh data directory, headless: the main window with its menu
// from the installed menu table, the run's settings, the entry in the event log, the
// refusals (a second copy, newer data), the one-time edition marker, and the exit.
// When DORVAN_SHOTS names a directory a picture of the main window is saved there (take it
// under xvfb-run -a with QT_QPA_PLATFORM=xcb, filtering the tests to Startup.*).

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>
#include <tuple>

#include "app/journal/journalunit.h"
#include "app/bank/returnfile.h"
#include "app/calendar/allando.h"
#include "app/letters/felszob.h"
#include "app/common/installdata.h"
#include "app/datadict/tabletext.h"
#include "app/shell/eventlog.h"
#include "app/shell/mainwin.h"
#include "app/shell/menutask.h"
#include "app/shell/startup.h"
#include "app/shell/storage.h"
#include "proclib/table/otherwait.h"
#include "app/upkeep/gulard.h"
#include "app/upkeep/backup.h"
#include "app/upkeep/replacement.h"
#include "eventwait.h"
#include "app/upkeep/restore.h"
#include "killedtask.h"
#include "otherws.h"
#include "programtest.h"
#include "classlib/appsvc/app.h"
#include "classlib/appsvc/waithundredths.h"
#include "classlib/appwin/dynwinmenu.h"
#include "classlib/appwin/kvmenu.h"
#include "classlib/appwin/kvsdiapp.h"
#include "platform/sys/filesystem.h"
#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/inflight.h"
#include "platform/db/ofdlock.h"
#include "platform/db/writehook.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/threads.h"
#include "platform/db/ntx.h"
#include "platform/sys/ini.h"
#include "platform/sys/oscause.h"
#include "platform/sys/pwhash.h"
#include "proclib/table/nyit.h"
#include "proclib/table/progend.h"
#include "proclib/syssvc/error_sys.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/csikboxlog.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/msgbox/msgbox.h"
#include "readfault.h"
#include "returnlines.h"
#include "sessionend.h"
#include "platform/sys/files.h"
#include "platform/sys/winapi.h"
#include "slice.h"
#include "steps.h"
#include "openwindow.h"
#include "app/company/afakep.h"
#include "toldwords.h"
#include "writefault.h"
#include "app/shell/scopeguard.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace shell = dorvanw::shell;
using platform::Value;

namespace {

using apptest::rtrim;

class Startup : public apptest::ProgramTest {
 protected:
  std::shared_ptr<vexa2::kvMenu> menu() const { return std::dynamic_pointer_cast<vexa2::kvMenu>(vexa2::APPMENU()); }
  // The record number of the menu row with a position code.
  double rowOf(const std::string& code) {
    for (const Value& e : platform::pub<Value>("pub_menutomb").items())
      if (e.items()[3].textOr() == code) return e.items()[0].num();
    return 0;
  }
  // The writes, syncs, renames and links of a first start, counted by one that is then
  // undone (wipe()).
  int firstStartPoints() {
    for (const auto& e : std::filesystem::directory_iterator(t.path())) installed_.insert(e.path().filename().string());
    const int points = apptest::filePoints(t.path(), "", [&] { shell::startUp(t.path()); });
    shell::shutDown();
    wipe();
    return points;
  }
  // Removes what a start made beside the installation.
  void wipe() {
    for (const auto& e : std::filesystem::directory_iterator(t.path()))
      if (!installed_.count(e.path().filename().string())) std::filesystem::remove_all(e.path());
  }
  // The start after one broken off, with room: it asks nothing and refuses nothing, and
  // leaves the data directories whole (every table opens, none with records past its
  // count) with the two first users.
  void expectFinishingStart() {
    const auto seen = std::make_shared<apptest::BoxRecorder>();
    const auto before = kerno::setMessageBoxPresenter(seen);
    dorvanw::shell::ScopeExit back([&] { kerno::setMessageBoxPresenter(before); });
    shell::startUp(t.path());
    ASSERT_TRUE(shell::mainWindow());
    for (const auto& box : seen->shown) {
      EXPECT_NE(box.routine, "DONTES") << box.text;
      EXPECT_EQ(box.text.find("mentést"), std::string::npos) << box.text;
    }
    for (const std::string& folder : {data(), t.path() + "lista/"})
      for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".dbf") {
          std::unique_ptr<db::DbfFile> f;
          EXPECT_NO_THROW(f = db::DbfFile::open(e.path().string())) << e.path();
          if (f) { EXPECT_EQ(f->recordsPastCount(), 0u) << e.path(); }
        }
    EXPECT_EQ(db::DbfFile::open(data() + "jelszo.dbf")->readCount(), 2u) << "the first users";
    // No record a broken step appended and never filled is left live.
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + "fixmem.dbf", "FIXCHECK", true, true));
    int blank = 0;
    for (long r = 1; r <= db::LASTREC(); ++r) {
      db::DBGOTO(r);
      if (!db::DELETED() && db::fieldGetByName("ASORSZ").numOr(0) == 0) ++blank;
    }
    db::DBCLOSEAREA();
    EXPECT_EQ(blank, 0) << "a constant without its number in fixmem";
  }
  std::set<std::string> installed_;
};

// The letter texts of szov as the table and its memo file hold them.
std::vector<std::string> letterTexts(const std::string& dir) {
  db::DBCLOSEALL();
  std::vector<std::string> out;
  EXPECT_TRUE(db::DBUSEAREA(true, std::nullopt, dir + "szov", "SZOVTEXT", true, true));
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1))
    out.push_back(db::fieldGetByName("ADAT").textOr() + "|" + db::fieldGetByName("MEMSZOV").textOr());
  db::DBCLOSEAREA();
  return out;
}

std::string fileBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Answers the start's offer of a restore with `offer` (1 restore, 2 quit), every other box
// with its first button.
struct OfferAnswer : apptest::BoxRecorder {
  int offer = 2;
  int show(const kerno::MessageBoxRequest& box) override {
    shown.push_back(box);
    return box.title == "Adatbázis ellenőrzés" ? offer : 1;
  }
};

// A journal the start cannot read stops it with the file and the cause in Hungarian, what
// stands and what to do: never the engine's English line.
TEST_F(Startup, AJournalTheStartCannotReadIsToldInHungarian) {
  shell::startUp(t.path());
  shell::shutDown();
  std::ofstream(data() + "terheles.jnl", std::ios::binary) << "\nUNIT\tbefizet\t20260617 10:00\tMASIK\t\\.\n";
  std::string told;
  {
    testfault::ReadFault fault("terheles.jnl");
    try {
      shell::startUp(t.path());
      ADD_FAILURE() << "the start goes on without its journal";
    } catch (const platform::RuntimeError& e) {
      told = kerno::failureForUser(e.error());
    }
  }
  shell::shutDown();
  EXPECT_EQ(told.rfind("a program munkanaplója (az adatmappában): " + platform::sys::failureCauseOfErrno(EIO) + ".", 0), 0u) << told;
  EXPECT_NE(told.find("Teendő: "), std::string::npos) << told;
  EXPECT_EQ(apptest::englishIn(told), "") << told;
}

// A memo file gone, or cut inside its last block, is told at the start naming it; nothing
// is written over the records that point into it (no new empty memo file, no text
// cleared), and with the memo file put back the letter texts are there as they were.
TEST_F(Startup, AMissingOrCutMemoFileIsToldAndTheTextsComeBackWithIt) {
  shell::startUp(t.path());
  shell::shutDown();
  const std::string dbf = data() + "szov.dbf", dbt = data() + "szov.dbt";
  const auto texts = letterTexts(data());
  ASSERT_GE(texts.size(), 4u);
  const std::string table = fileBytes(dbf), memo = fileBytes(dbt);
  // Where the last memo's end mark stands: a cut there leaves its text without its end.
  std::size_t end = memo.find_last_of('\x1A');
  while (end > 0 && memo[end - 1] == '\x1A') --end;
  ASSERT_GT(end, memo.size() - db::kDbtBlock) << "the end mark lies in the last block";
  struct Case {
    const char* what;
    bool gone;
    std::string told;
  };
  for (const Case& c : {Case{"gone", true, dbt + ": a megjegyzésfájl hiányzik, pedig a(z) SZOV.DBF tábla"},
                        Case{"cut inside its last block", false, dbt + ": a megjegyzésfájl csonka: az utolsó blokkja"}}) {
    SCOPED_TRACE(c.what);
    if (c.gone) std::filesystem::remove(dbt);
    else std::filesystem::resize_file(dbt, end);
    const std::string left = c.gone ? std::string() : fileBytes(dbt);
    const auto quit = std::make_shared<OfferAnswer>();
    const auto before = kerno::setMessageBoxPresenter(quit);
    EXPECT_THROW(shell::startUp(t.path()), kerno::ProgramEnd);
    kerno::setMessageBoxPresenter(before);
    shell::shutDown();
    ASSERT_EQ(quit->shown.size(), 1u);
    EXPECT_EQ(quit->shown[0].text.rfind(c.told, 0), 0u) << quit->shown[0].text;
    EXPECT_EQ(quit->shown[0].buttons, (std::vector<std::string>{"~Visszatöltés", "~Kilépés"}));
    EXPECT_TRUE(fileBytes(dbf) == table) << "the records are left as they are";
    EXPECT_EQ(std::filesystem::exists(dbt), !c.gone) << "no new memo file over them";
    if (!c.gone) { EXPECT_TRUE(fileBytes(dbt) == left); }
    // The memo file put back: the start goes on, the texts as they were.
    std::ofstream(dbt, std::ios::binary | std::ios::trunc) << memo;
    shell::startUp(t.path());
    ASSERT_TRUE(shell::mainWindow());
    shell::shutDown();
    EXPECT_EQ(letterTexts(data()), texts);
  }
}

// A table whose header contradicts its file (a record count past its end) is told at the
// start with the offer of the restore, nothing of it written; the table of owed prints,
// cut inside its header, is set aside under another name and made anew, the clerk told,
// and the start goes on.
TEST_F(Startup, ADamagedTableOffersTheRestoreAndTheOwedPrintsTableIsSetAsideAndMadeAnew) {
  shell::startUp(t.path());
  shell::shutDown();
  const std::string szlafej = data() + "szlafej.dbf";
  const std::string saved = fileBytes(szlafej);
  std::string counted = saved;
  counted[4] = static_cast<char>(static_cast<unsigned char>(counted[4]) + 5);  // five records more than there are
  std::ofstream(szlafej, std::ios::binary | std::ios::trunc) << counted;
  {
    const auto quit = std::make_shared<OfferAnswer>();
    const auto before = kerno::setMessageBoxPresenter(quit);
    EXPECT_THROW(shell::startUp(t.path()), kerno::ProgramEnd);
    kerno::setMessageBoxPresenter(before);
    shell::shutDown();
    ASSERT_EQ(quit->shown.size(), 1u);
    EXPECT_EQ(quit->shown[0].title, "Adatbázis ellenőrzés");
    EXPECT_EQ(quit->shown[0].text.rfind(szlafej + ": sérült tábla: a fejléce szerint", 0), 0u) << quit->shown[0].text;
    EXPECT_EQ(quit->shown[0].buttons, (std::vector<std::string>{"~Visszatöltés", "~Kilépés"}));
    EXPECT_TRUE(fileBytes(szlafej) == counted) << "nothing of it written";
  }
  std::ofstream(szlafej, std::ios::binary | std::ios::trunc) << saved;

  const std::string nyomvar = data() + "nyomvar.dbf";
  std::string cut = fileBytes(nyomvar);
  const std::size_t headerLen = static_cast<unsigned char>(cut[8]) | static_cast<unsigned char>(cut[9]) << 8;
  cut.resize(headerLen - 1);
  std::ofstream(nyomvar, std::ios::binary | std::ios::trunc) << cut;
  const auto told = std::make_shared<OfferAnswer>();
  const auto before = kerno::setMessageBoxPresenter(told);
  shell::startUp(t.path());
  kerno::setMessageBoxPresenter(before);
  EXPECT_TRUE(shell::mainWindow()) << "the start goes on";
  shell::shutDown();
  ASSERT_EQ(told->shown.size(), 1u);
  const std::string& text = told->shown[0].text;
  EXPECT_EQ(text.rfind(nyomvar + ": sérült tábla: a fejléce csonka", 0), 0u) << text;
  EXPECT_NE(text.find("nyomvar_serult1.dbf néven"), std::string::npos) << text;
  EXPECT_NE(text.find("Teendő: "), std::string::npos) << text;
  EXPECT_EQ(apptest::englishIn(text), "") << text;
  EXPECT_TRUE(fileBytes(data() + "nyomvar_serult1.dbf") == cut) << "kept as it was";
  EXPECT_GE(fileBytes(nyomvar).size(), headerLen) << "made anew";
}

// A table another program wrote in another code page, or whose header or values were
// damaged (the index catalogue's count or a width, the invoice counter), ends every start:
// the start offers the restore there and then, which puts the backup's table back and ends
// the program; the next start goes on.
TEST_F(Startup, ATableInAForeignCodePageOrDamagedOffersTheRestoreAtTheStart) {
  shell::startUp(t.path());
  const std::string ment = platform::pub<std::string>("pub_mentut");
  std::filesystem::create_directories(ment);
  const auto made = dorvanw::upkeep::mentesKeszit(ment, "DorvanW_20260601_1200");
  ASSERT_TRUE(made.ok) << made.error;
  shell::shutDown();
  struct Case {
    const char* table;
    const char* told;  // what the box says after the file's name
    std::function<void(std::string&)> damage;
  };
  const std::vector<Case> cases = {
      {"atorzs", "a táblát egy másik program 1250-es kódlappal írta", [](std::string& b) { b[29] = static_cast<char>(0xC8); }},
      {"ntx", "sérült tábla: a fejléce 0 rekordot jelez", [](std::string& b) { std::fill(b.begin() + 4, b.begin() + 8, '\0'); }},
      {"ntx", "sérült tábla: a rekordhossz", [](std::string& b) { b[32 + 16] = static_cast<char>(b[32 + 16] - 1); }},
      {"paramet", "sérült tábla: egyik rekordjában az utoljára kiadott számlaszám helyén", [](std::string& b) {
         std::size_t at = 32, value = 1;
         for (; b.compare(at, 8, std::string("CUTSZLA\0", 8)) != 0; at += 32) value += static_cast<unsigned char>(b[at + 16]);
         b.replace(static_cast<unsigned char>(b[8]) + (static_cast<unsigned char>(b[9]) << 8) + value, 10, "      1?40");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + ": " + c.told);
    const std::string file = data() + c.table + ".dbf";
    const std::string saved = fileBytes(file);
    std::string damaged = saved;
    c.damage(damaged);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;

    const auto answer = std::make_shared<OfferAnswer>();
    answer->offer = 1;
    const auto before = kerno::setMessageBoxPresenter(answer);
    auto restore = apptest::Steps::make();
    bool listed = false;
    restore->add([&] {
      auto found = gui::harness::findWindows([](const gui::Window& w) { return w.Status() == 1 && w.isDerivedFrom("tolt"); });
      ASSERT_FALSE(found.empty());
      auto dlg = std::dynamic_pointer_cast<dorvanw::upkeep::TOLT>(found.front());
      listed = platform::UPPER(ment + dlg->dirtmb.items()[0].items()[0].textOr()) == platform::UPPER(made.archive);
      dlg->indit();
    });
    restore->start();
    EXPECT_THROW(shell::startUp(t.path()), kerno::ProgramEnd);
    restore->release();
    kerno::setMessageBoxPresenter(before);
    shell::shutDown();
    ASSERT_FALSE(answer->shown.empty());
    EXPECT_EQ(answer->shown[0].text.rfind(file + ": " + c.told, 0), 0u) << answer->shown[0].text;
    EXPECT_EQ(answer->shown[0].title, "Adatbázis ellenőrzés");
    EXPECT_TRUE(listed) << "the backup offered";
    bool done = false;
    for (const auto& box : answer->shown) done = done || box.text == "Visszatöltés kész: " + made.archive;
    EXPECT_TRUE(done);
    EXPECT_TRUE(fileBytes(file) == saved) << "the backup's table is back";
    shell::startUp(t.path());
    EXPECT_TRUE(shell::mainWindow());
    shell::shutDown();
  }
}

TEST_F(Startup, FirstStartOpensTheMainWindowWithItsMenuLogsTheEntryAndCloses) {
  shell::startUp(t.path());
  auto app = shell::mainWindow();
  ASSERT_TRUE(app);
  EXPECT_EQ(vexa2::GETAPP(), platform::ObjectPtr(app));
  EXPECT_EQ(app->getTitle(), "DorvanW /v20m    " + std::string(70, ' '));
  EXPECT_TRUE(platform::pub<bool>("kilephet"));
  EXPECT_EQ(platform::pub<std::string>("pub_ver"), "/v20m");
  EXPECT_EQ(platform::pub<std::string>("pub_alaput"), t.path());
  EXPECT_EQ(platform::pub<std::string>("ctargyev"), platform::STR(platform::YEAR(platform::DATE()), 4));
  EXPECT_EQ(platform::pub<Value>("ablakmeret").items().size(), 4u);
  EXPECT_EQ(events(), std::vector<std::string>{"A|Belépés a rendszerbe"});
  EXPECT_EQ(db::SELECT("CNEV"), 0) << "no table is open when the event loop starts";

  // The menu of the installed table: eight bar items, each pull-down built.
  auto m = menu();
  ASSERT_TRUE(m);
  auto bar = std::dynamic_pointer_cast<gui::VygMenuBar>(m->GetMenuBar());
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->numItems(), 8);
  for (const char* code : {"11", "181", "239", "25C", "37", "4K", "52", "64", "7E", "81"})
    EXPECT_NE(m->Id2Pos(Value(rowOf(code))), nullptr) << code;
  // Disabled by their enabling expressions: the table browser and the user maintenance.
  EXPECT_FALSE(m->isItemEnabled(Value(rowOf("54"))));
  EXPECT_FALSE(m->isItemEnabled(Value(rowOf("56"))));
  EXPECT_TRUE(m->isItemEnabled(Value(rowOf("53"))));

  // An entry runs its task (here one that finds nothing to show and says so) and gives the
  // menu back.
  std::vector<std::string> errors;
  {
    platform::ErrorScope scope([&](platform::ErrorObject& e) {
      errors.push_back(e.operation);
      return Value();
    });
    EXPECT_TRUE(m->Activate(Value(rowOf("7A"))));
  }
  EXPECT_TRUE(errors.empty());
  ASSERT_FALSE(boxes->shown.empty());
  EXPECT_EQ(boxes->shown.back().text, "Nincs elutasított tététel!");
  const size_t shown = boxes->shown.size();
  EXPECT_TRUE(m->isItemEnabled(Value(rowOf("53"))));
  EXPECT_EQ(platform::pub<Value>("pub_menukod").num(), rowOf("7A"));

  // A task takes the menu and forbids closing; its end gives both back and leaves the menu
  // closed: no pull-down drops down to swallow the user's next click (the item chosen last
  // was under the bar item with the hot letter B).
  shell::MENUTILT();
  EXPECT_FALSE(m->isItemEnabled(Value(rowOf("53"))));
  EXPECT_FALSE(shell::KILEPFUN()) << "refused while a task runs";
  EXPECT_FALSE(app->WantToClose());
  EXPECT_EQ(events().size(), 1u) << "a refused close writes nothing";
  while (gui::NextAppEvent()) gui::AppEvent();  // drop what is queued, so only MENUIR's key is seen below
  shell::MENUIR();
  EXPECT_TRUE(m->isItemEnabled(Value(rowOf("53"))));
  EXPECT_FALSE(m->isItemEnabled(Value(rowOf("54"))));
  bool anyKey = false;
  for (const auto& e : gui::pendingEvents())
    if (e.code == gui::ev::Keyboard) anyKey = true;
  EXPECT_FALSE(anyKey) << "no Alt key opens a pull-down";
  gui::harness::runUntilIdle();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(platform::pub<Value>("pub_menukod").num(), rowOf("7A")) << "the item chosen last stays remembered";

  if (const char* dir = std::getenv("DORVAN_SHOTS"); dir && *dir) {
    gui::harness::showAndActivate(*app);
    gui::harness::runUntilIdle(300);
    std::filesystem::create_directories(dir);
    const std::string path = std::string(dir) + "/dorvanw_main_window.png";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect r = app->widget()->frameGeometry().adjusted(-2, -2, 2, 2);
    EXPECT_TRUE(screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(QString::fromStdString(path)));
  }

  // The quit question: No keeps the program (the request is logged), Yes ends the loop.
  gui::PostAppEvent(gui::ev::Keyboard, Value(gui::key::altChar('N')), {}, nullptr);
  EXPECT_FALSE(shell::KILEPFUN());
  EXPECT_FALSE(app->WantToClose());
  gui::PostAppEvent(gui::ev::Keyboard, Value(gui::key::altChar('I')), {}, nullptr);
  EXPECT_FALSE(shell::KILEPFUN());
  EXPECT_TRUE(app->WantToClose());
  EXPECT_EQ(events(), (std::vector<std::string>{"A|Belépés a rendszerbe", "A|KILÉPÉS", "A|KILÉPÉS"}));
  platform::sys::IniFile ini;
  ASSERT_TRUE(ini.load(t.path() + "dorvanwmar.ini"));
  EXPECT_EQ(ini.value("Window", "LastWidth"), platform::ALLTRIM(platform::STR(app->currentSize().w, 12)));
  EXPECT_EQ(ini.value("Window", "LastYPos"), platform::ALLTRIM(platform::STR(app->currentPos().y, 12)));
  EXPECT_TRUE(ini.get("User", "Lastuserid").has_value());
  EXPECT_EQ(boxes->shown.size(), shown) << "no unprinted invoice, no reminder";

  // The ended program leaves neither its window nor its menu as the application's.
  shell::shutDown();
  EXPECT_NE(vexa2::GETAPP(), platform::ObjectPtr(app));
  EXPECT_EQ(vexa2::APPMENU(), nullptr);
}

// The desktop's log-out or shutdown: SIGTERM to this process (SIGHUP: the terminal it was
// started from closed), returning once the program has read it.
void signalSessionEnd(int sig = SIGTERM) {
  const int seen = shell::sessionEndsRead();
  ::kill(::getpid(), sig);
  EXPECT_TRUE(testwait::untilEvents([&] { return shell::sessionEndsRead() > seen; }));
}

// The session's end (the desktop's log-out or shutdown sends SIGTERM) ends the program
// without waiting for a click: at an idle window without the reminder of an invoice still to
// print (it stays owed, the next start offers it); during a task once the task has ended;
// at the reminder the box goes as left for later. Each end logs "KILÉPÉS". A closed
// terminal's SIGHUP ends it the same way.
TEST_F(Startup, TheSessionsEndClosesAtAnIdleWindowAtTheReminderAndAfterATask) {
  shell::startUp(t.path());
  shell::shutDown();
  // An invoice prepared and not yet printed: the close reminds of it.
  kerno::NYIT(Value(0), "szlafej");
  ASSERT_TRUE(db::DBAPPEND());
  db::fieldPutByName("EJEL", Value(1));
  db::fieldPutByName("ESORSZ", Value(1));
  db::fieldPutByName("EPER", Value(platform::STR(platform::YEAR(platform::DATE()), 4)));
  db::DBCLOSEALL();
  struct AtTheReminder : kerno::MessageBoxPresenter {
    bool signalThere = false;
    std::vector<std::string> shown;
    int show(const kerno::MessageBoxRequest& box) override {
      shown.push_back(box.text);
      if (signalThere && box.text.rfind("A rendszerben még található", 0) == 0) {
        const int seen = shell::sessionEndsRead();
        ::kill(::getpid(), SIGTERM);
        EXPECT_TRUE(testwait::untilEvents([&] { return shell::sessionEndsRead() > seen; }));
      }
      return box.defaultButton;
    }
  };
  const auto boxesHere = std::make_shared<AtTheReminder>();
  kerno::setMessageBoxPresenter(boxesHere);
  shell::closeOnSessionEnd();
  const std::size_t logged = events().size();
  for (const char* when : {"idle", "during a task", "at the reminder", "idle, SIGHUP", "during a task, SIGHUP"}) {
    SCOPED_TRACE(when);
    std::string w = when;
    const int sig = w.find("SIGHUP") != std::string::npos ? SIGHUP : SIGTERM;
    w = w.substr(0, w.find(','));
    shell::startUp(t.path());
    shell::mainLoopBegins();
    auto app = shell::mainWindow();
    ASSERT_TRUE(app);
    boxesHere->shown.clear();
    const std::size_t before = events().size();
    if (w == "idle") {
      signalSessionEnd(sig);
    } else if (w == "during a task") {
      shell::MENUTILT();
      signalSessionEnd(sig);
      EXPECT_FALSE(app->WantToClose()) << "the task goes on";
      EXPECT_EQ(events().size(), before);
      shell::MENUIR();
    } else {
      boxesHere->signalThere = true;
      gui::PostAppEvent(gui::ev::Keyboard, Value(gui::key::altChar('I')), {}, nullptr);  // the quit question's Yes
      EXPECT_FALSE(shell::KILEPFUN());
      boxesHere->signalThere = false;
    }
    EXPECT_TRUE(app->WantToClose());
    const auto now = events();
    ASSERT_EQ(now.size(), before + 1);
    EXPECT_EQ(now.back(), "A|KILÉPÉS");
    std::size_t reminders = 0;
    for (const auto& text : boxesHere->shown) reminders += text.rfind("A rendszerben még található", 0) == 0;
    EXPECT_EQ(reminders, w == "at the reminder" ? 1u : 0u) << "the reminder waits for nobody";
    shell::shutDown();
  }
  EXPECT_GT(events().size(), logged);
  kerno::setMessageBoxPresenter(boxes);
}

// The display lost while the program works (a log-out whose window system ends the display;
// Qt says so and would end the process at once): the program ends as at the session's end,
// "KILÉPÉS" logged and its single-copy marker let go, so that the next start begins.
TEST_F(Startup, ALostDisplayEndsTheProgramAsTheSessionsEnd) {
  shell::startUp(t.path());
  shell::shutDown();
  const std::size_t before = events().size();
  QThreadPool::globalInstance()->waitForDone();
  const pid_t child = ::fork();
  if (child == 0) {
    kerno::setGiveUpEnd(nullptr);
    shell::startUp(t.path());
    shell::closeOnSessionEnd();
    shell::endOnGiveUp();
    shell::mainLoopBegins();
    qWarning("The X11 connection broke (error 1). Did the X11 server die?");
    ::_exit(77);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const auto now = events();
  ASSERT_GT(now.size(), before);
  EXPECT_EQ(now.back(), "A|KILÉPÉS");
  EXPECT_NO_THROW(shell::startUp(t.path())) << "the marker was let go";
  shell::shutDown();
}

// A program started with the terminal's signals ignored (nohup; a script's background job,
// whose Ctrl+C the shell ignores for it) keeps them so: a SIGHUP or SIGINT then is no end of
// its session, and the box the start shows (a refusal the clerk must read) stays until she
// answers it. Started without them ignored, either ends the session as before.
TEST_F(Startup, TheTerminalsSignalsIgnoredByTheStarterEndNothing) {
  for (const bool ignored : {true, false}) {
    for (const int sig : {SIGHUP, SIGINT}) {
      SCOPED_TRACE(std::string(ignored ? "ignored by the starter, " : "") + (sig == SIGHUP ? "SIGHUP" : "SIGINT"));
      const pid_t child = ::fork();
      if (child == 0) {
        if (ignored) ::signal(sig, SIG_IGN);
        shell::closeOnSessionEnd();
        ::kill(::getpid(), sig);
        gui::harness::runUntilIdle();
        ::_exit(gui::sessionEnding() ? 1 : 0);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), ignored ? 0 : 1) << (ignored ? "no end: the box stays" : "the session's end");
    }
  }
}

// The session's end while a task's window waits for input: the VAT rates' form in the middle
// of a new rate (its Esc does not leave that: only "Mégsem" does, so it is closed as a cancel
// once Esc and its close box have not ended it), and a task's input dialog (answered as its
// Esc, no value). Nothing half typed is saved, the task ends, and the program ends with
// "KILÉPÉS" logged, without a click.
TEST_F(Startup, TheSessionsEndLeavesATasksFormAndInputDialogAndEndsTheProgram) {
  shell::startUp(t.path());
  shell::shutDown();
  shell::closeOnSessionEnd();
  for (const char* when : {"form", "input dialog"}) {
    SCOPED_TRACE(when);
    const std::string w = when;
    shell::startUp(t.path());
    shell::mainLoopBegins();
    auto app = shell::mainWindow();
    ASSERT_TRUE(app);
    const std::size_t before = events().size();
    auto rates = [] {
      kerno::NYIT(Value(0), "afa");
      const long n = db::LASTREC();
      db::DBCLOSEAREA();
      return n;
    };
    const long ratesBefore = rates();
    auto steps = apptest::Steps::make(true);
    if (w == "form") {
      steps->addWhen(apptest::isOpen<dorvanw::company::AFAKEP>, [&] {
        auto form = apptest::window<dorvanw::company::AFAKEP>();
        form->afakarb(0);
        form->g_szov->SetData(Value("5%"));
        signalSessionEnd();
      });
      steps->start();
      platform::evalText("afakarb()");
    } else {
      Value answer("x");
      steps->add([] { signalSessionEnd(); });
      steps->start();
      ASSERT_FALSE(shell::MENUTILT());
      answer = kerno::ADATBE(Value("Melyik évre?"), Value("Év:"), Value("2026"), Value("9999"), Value(4));
      shell::MENUIR();
      EXPECT_TRUE(answer.isNil());
    }
    EXPECT_TRUE(steps->finished());
    EXPECT_FALSE(apptest::isOpen<dorvanw::company::AFAKEP>());
    EXPECT_TRUE(app->WantToClose());
    const auto now = events();
    ASSERT_EQ(now.size(), before + 1);
    EXPECT_EQ(now.back(), "A|KILÉPÉS");
    EXPECT_EQ(rates(), ratesBefore) << "the rate half typed is not saved";
    shell::shutDown();
  }
}

// The session's end while a box of the start waits on the screen (a question nobody will
// answer now): the box goes as its Esc leaves it, a box asked after it answers so at once,
// and the program ends with "KILÉPÉS" logged as the main loop begins. A key that comes
// after the signal was read (the "Igen" a box still on the screen would take) answers none.
TEST_F(Startup, TheSessionsEndAnswersABoxOfTheStartAsItsEsc) {
  shell::startUp(t.path());
  kerno::setMessageBoxPresenter(nullptr);  // the real box window
  shell::closeOnSessionEnd();
  const int seen = shell::sessionEndsRead();
  int keysPosted = 0;
  QTimer prod;
  prod.setInterval(0);
  QObject::connect(&prod, &QTimer::timeout, [&] {
    if (shell::sessionEndsRead() == seen) {
      if (!keysPosted++) ::kill(::getpid(), SIGTERM);
      return;
    }
    prod.stop();
    gui::PostAppEvent(gui::ev::Keyboard, Value(static_cast<double>('i')), {}, gui::SetAppFocus());
  });
  prod.start();
  const std::size_t before = events().size();
  EXPECT_FALSE(kerno::DONTES("Indulhat a beépítés?"));
  EXPECT_FALSE(kerno::DONTES("Nyomtatás kötelező! Nyomtatja most?")) << "answered at once";
  prod.stop();
  gui::REMOVEEVENT({});
  shell::mainLoopBegins();
  auto app = shell::mainWindow();
  ASSERT_TRUE(app);
  EXPECT_TRUE(app->WantToClose());
  const auto now = events();
  ASSERT_EQ(now.size(), before + 1);
  EXPECT_EQ(now.back(), "A|KILÉPÉS");
  kerno::setMessageBoxPresenter(boxes);
  shell::shutDown();
}

// Another workstation at work keeps its tables open (a list of persons or payments reads the
// payment modes, the articles, the parameters, the letter texts; a reindex window or a task
// reads the index catalogue): a start beside it looks at them without an exclusive open and
// never waits for it.
TEST_F(Startup, AStartDoesNotWaitForAnotherWorkstationThatHasTablesOpen) {
  shell::startUp(t.path());
  shell::shutDown();
  db::DBCLOSEALL();
  const std::string dataDir = data();
  apptest::OtherWorkstation other([dataDir] {
    for (const auto& e : std::filesystem::directory_iterator(dataDir)) {
      const std::string name = e.path().filename().string();
      if (e.path().extension() != ".dbf" || name == "menufile.dbf") continue;
      db::DBSELECTAREA(0);
      db::DBUSEAREA(false, std::nullopt, e.path().string(), "", true, false);
    }
  });
  ASSERT_TRUE(other.ready());
  std::string waitedFor;
  const vexa2::StatusHandler previousStatus = vexa2::setStatusHandler(
      [&](const std::string& text, std::optional<long>, const Value&, const Value&) { waitedFor = text; });
  int waits = 0;
  const vexa2::WaitHook previousWait = vexa2::setWaitHook([&](int) {
    if (++waits > 50) throw std::runtime_error("the start waits: " + waitedFor);
  });
  EXPECT_NO_THROW(shell::startUp(t.path()));
  vexa2::setWaitHook(previousWait);
  vexa2::setStatusHandler(previousStatus);
  EXPECT_EQ(events().back(), "A|Belépés a rendszerbe");
}

// A start that must wait (another workstation holds a table alone, as a reindex does) says
// for what under its splash, and goes on once the table is free.
TEST_F(Startup, AStartThatWaitsForATableSaysWhichUnderItsSplash) {
  shell::startUp(t.path());
  shell::shutDown();
  db::DBCLOSEALL();
  const std::string table = data() + "fizmod.dbf";
  std::optional<apptest::OtherWorkstation> other;
  other.emplace([table] { db::DBUSEAREA(true, std::nullopt, table, "ALONE", false, false); });
  ASSERT_TRUE(other->ready());
  std::string shown;
  int waits = 0;
  const vexa2::WaitHook previousWait = vexa2::setWaitHook([&](int) {
    for (QWidget* w : QApplication::allWidgets())
      if (auto* label = qobject_cast<QLabel*>(w); label && label->isVisible() && label->text().contains("foglalt"))
        shown = label->text().toStdString();
    if (++waits == 5) other.reset();  // the other workstation lets the table go
  });
  EXPECT_NO_THROW(shell::startUp(t.path()));
  vexa2::setWaitHook(previousWait);
  EXPECT_NE(shown.find("FIZMOD.DBF: a fájl foglalt, kérem várjon!"), std::string::npos) << shown;
  EXPECT_EQ(events().back(), "A|Belépés a rendszerbe");
}

// A start that waits for an index another workstation holds names the table the index
// belongs to by its file (the index catalogue's own index is the catalogue's, opened by a
// check under another alias), and the other workstation where the register knows it: the
// only other one that has the table open.
TEST_F(Startup, TheWaitBoxOfAStartNamesTheIndexsTableAndTheWorkstationHoldingIt) {
  shell::startUp(t.path());
  shell::shutDown();
  db::DBCLOSEALL();
  const std::string dataDir = data();
  struct Case {
    const char* index;
    bool tableOpen;     // the other workstation's program has the index's table open
    std::string told;   // how the box begins
    std::string after;  // what follows the other's process number ("" no process named)
  };
  const std::string named = " a(z) " + platform::sys::win::GetComputerNameA() + " munkaállomás ";
  const std::vector<Case> cases = {
      {"ntx.ntx", false, "A(z) NTX tábla indexét (ntx.ntx) egy másik munkaállomás éppen használja, a program vár", ""},
      {"ntx.ntx", true, "A(z) NTX tábla indexét (ntx.ntx)" + named, ". folyamata ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    std::optional<apptest::OtherWorkstation> other;
    const std::string index = dataDir + c.index;
    other.emplace([&c, index, dataDir] {
      if (c.tableOpen) db::DBUSEAREA(true, std::nullopt, dataDir + "ntx", "NTX", true, true);
      const int fd = ::open(index.c_str(), O_RDWR);
      if (fd < 0 || !db::ofdTryLock(fd, db::kOpenLock, 1, true)) throw std::runtime_error("not held");
    });
    ASSERT_TRUE(other->ready());
    struct LetGoAtTheBox : apptest::BoxRecorder {
      std::function<void()> letGo;
      int show(const kerno::MessageBoxRequest& box) override {
        shown.push_back(box);
        if (box.title == "Várakozás egy másik munkaállomásra") letGo();
        return box.defaultButton;
      }
    };
    auto seen = std::make_shared<LetGoAtTheBox>();
    seen->letGo = [&] { other.reset(); };
    kerno::setMessageBoxPresenter(seen);
    platform::setVirtualTime(true);
    shell::startUp(t.path());
    platform::setVirtualTime(false);
    kerno::setMessageBoxPresenter(boxes);
    shell::shutDown();
    std::string waitBox;
    for (const auto& b : seen->shown)
      if (b.title == "Várakozás egy másik munkaállomásra") waitBox = b.text;
    EXPECT_EQ(waitBox.rfind(c.told, 0), 0u) << waitBox;
    if (!c.after.empty()) { EXPECT_NE(waitBox.find(c.after), std::string::npos) << waitBox; }
  }
}

// The session's end while a start waits for another workstation that holds the lock byte of
// every index (before the wait's box and while it is on the screen): the start gives up as
// "Kilépés" does, within a second's rounds, "KILÉPÉS" logged, and the next start is not
// refused as a second copy. The event log's indexes and the catalogue's own, which its line
// needs, are left free: held, the line would wait too, and the program ends without it.
TEST_F(Startup, TheSessionsEndWhileAStartWaitsForAnIndexEndsTheProgram) {
  shell::startUp(t.path());
  shell::shutDown();
  db::DBCLOSEALL();
  const std::string dataDir = data();
  for (const auto at : {apptest::SessionEndsAt::WaitsFirstRounds, apptest::SessionEndsAt::TheWaitBox}) {
    SCOPED_TRACE(at == apptest::SessionEndsAt::TheWaitBox ? "at the box" : "before the box");
    std::optional<apptest::OtherWorkstation> other;
    other.emplace([dataDir] {
      for (const auto& e : std::filesystem::directory_iterator(dataDir)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".ntx" || name.rfind("esemeny", 0) == 0 || name == "ntx.ntx") continue;
        const int fd = ::open(e.path().c_str(), O_RDWR);
        if (fd < 0 || !db::ofdTryLock(fd, db::kOpenLock, 1, true)) throw std::runtime_error("not held");
      }
    });
    ASSERT_TRUE(other->ready());
    const std::size_t before = events().size();
    EXPECT_EQ(apptest::sessionEndsInAWait(at, [this] { shell::startUp(t.path()); }), 1);
    other.reset();
    // The start that gave up leaves no presence behind it: the workstation no longer works.
    for (const auto& e : std::filesystem::directory_iterator(dataDir))
      EXPECT_FALSE(shell::isPresenceRecord(e.path().filename().string())) << e.path();
    const auto now = events();
    ASSERT_EQ(now.size(), before + 1);
    EXPECT_EQ(now.back(), "A|KILÉPÉS");
    shell::startUp(t.path());
    EXPECT_TRUE(shell::mainWindow()) << "not refused as a second copy";
    EXPECT_EQ(events().back(), "A|Belépés a rendszerbe");
    shell::shutDown();
  }
}

TEST_F(Startup, EveryEntryOfTheInstalledMenuCallsATaskTheProgramHas) {
  shell::startUp(t.path());
  kerno::NYIT(Value(0), platform::pub<std::string>("pub_menu"), std::nullopt, std::string("MENUROWS"));
  int calls = 0;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    const std::string prc = platform::ALLTRIM(db::FIELDGET(db::FIELDPOS("PRC")).textOr());
    const std::string name = prc.substr(0, prc.find('('));
    if (name.empty()) continue;
    ++calls;
    EXPECT_TRUE(platform::isRegistered(name)) << prc;
  }
  db::DBCLOSEAREA();
  EXPECT_GT(calls, 60);
}

TEST_F(Startup, AnEntryWhoseTaskTheProgramDoesNotHaveTellsTheErrorHandlerAndTheMenuGoesOn) {
  shell::startUp(t.path());
  apptest::addRecord(platform::pub<std::string>("pub_menu"), {{"AZON", Value("7F")},
                                                             {"SZOVEG", Value("~Próba")},
                                                             {"PRC", Value("nincsilyenfeladat()")},
                                                             {"MESSAGE", Value("Próba")}});
  shell::shutDown();
  shell::startUp(t.path());
  auto m = menu();
  ASSERT_TRUE(m);
  std::vector<std::string> errors;
  {
    platform::ErrorScope scope([&](platform::ErrorObject& e) {
      errors.push_back(e.operation);
      return Value();
    });
    EXPECT_TRUE(m->Activate(Value(rowOf("7F"))));
  }
  EXPECT_EQ(errors, std::vector<std::string>{"NINCSILYENFELADAT"});
  EXPECT_EQ(platform::pub<Value>("pub_menukod").num(), rowOf("7F"));
  EXPECT_TRUE(m->isItemEnabled(Value(rowOf("53"))));
  EXPECT_TRUE(m->Activate(Value(rowOf("7A")))) << "the rest of the menu works";
}

TEST_F(Startup, ASecondCopyIsRefusedBeforeAnythingIsWritten) {
  t.write("marfut.txt", "");
  const int fd = ::open((t.path() + "marfut.txt").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(db::ofdTryLock(fd, 0, 1, true));  // the running copy
  try {
    shell::startUp(t.path());
    FAIL() << "the start must stop";
  } catch (const shell::StartupError& e) {
    EXPECT_STREQ(e.what(), "A program már fut egy példányban a gépen!");
  }
  ::close(fd);
  EXPECT_FALSE(t.exists("adat"));
  EXPECT_FALSE(shell::mainWindow());
}

// The first start's settings file whose write or sync fails is told with the file and the
// cause; where the file took its name and only its folder's sync failed, the message says
// so rather than that the file could not be written.
TEST_F(Startup, AFirstStartsSettingsFileIsToldAsWhatTheDiskHolds) {
  static std::string folder;
  folder = t.path();
  for (bool onlyTheFolder : {true, false}) {
    SCOPED_TRACE(onlyTheFolder ? "the folder's sync" : "the file's sync");
    std::string told;
    {
      testfault::WriteFault fault({1, EIO, false, testfault::WriteOp::Sync, "dorvanwmar"});
      if (onlyTheFolder)
        platform::sys::writeFaultHook = [](testfault::WriteOp op, const std::string& path) {
          if (op == testfault::WriteOp::Sync && path == folder) return platform::sys::InjectedFault{testfault::FaultAnswer::Error, EIO};
          return platform::sys::InjectedFault{};
        };
      try {
        shell::readDataDirectories(t.path());
      } catch (const shell::StartupError& e) {
        told = e.what();
      }
    }
    const std::string ini = t.path() + shell::kIniFileName;
    if (onlyTheFolder) {
      EXPECT_EQ(told, "Az INI fájl (" + ini + ") elkészült, de a mappája nem került biztosan a lemezre: " + t.path() +
                          ": " + platform::sys::failureCauseOfErrno(EIO) +
                          ".;A program nem indult el. Az INI fájl a lemezen van, de egy áramszünet még elviheti (akkor "
                          "a következő indítás újra elkészíti).;Teendő: a lemez hibájának elhárítása után indítsa "
                          "újra a programot.");
      EXPECT_TRUE(platform::sys::FILE(ini));
      ASSERT_EQ(platform::sys::FERASE(ini), 0);
    } else {
      EXPECT_EQ(told, "Az INI fájl nem írható: " + ini + ": " + platform::sys::failureCauseOfErrno(EIO) +
                          ".;A program nem indult el. Az adatokon nem változott semmi.;Teendő: a lemez hibájának "
                          "elhárítása után indítsa újra a programot.");
      EXPECT_FALSE(platform::sys::FILE(ini));
    }
  }
}

// Every file under dir (its folders' too) with its bytes, by its path below dir.
std::map<std::string, std::string> filesBelow(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    out[e.path().string().substr(dir.size())] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

// On a file system with no room left the start stops before it writes anything (the
// marker, the settings, a table) and says in Hungarian which disk is full and what to do.
TEST_F(Startup, OnAFullDiskTheStartSaysSoAndWritesNothing) {
  if (::mount("tmpfs", t.path().c_str(), "tmpfs", 0, "size=32m") != 0) GTEST_SKIP() << "no tmpfs of its own (root only)";
  dorvanw::shell::ScopeExit unmount([&] { ::umount2(t.path().c_str(), MNT_DETACH); });
  shell::startUp(t.path());
  shell::shutDown();
  {
    const int fd = ::open((t.path() + "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(1 << 16, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }
  const auto before = filesBelow(t.path());
  try {
    shell::startUp(t.path());
    FAIL() << "the start must stop";
  } catch (const shell::StartupError& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("Betelt a lemez: nincs elég szabad hely a(z) " + t.path() + " mappában", 0), 0u) << text;
    EXPECT_NE(text.find("szabadítson fel helyet"), std::string::npos) << text;
  }
  EXPECT_FALSE(shell::mainWindow());
  EXPECT_EQ(filesBelow(t.path()) == before, true) << "not a byte written";
}

// The file system under the data folder as a test says it is.
struct SaidFileSystem {
  explicit SaidFileSystem(platform::sys::FolderFileSystem fs) {
    platform::sys::fileSystemHook() = [fs](const std::string&, platform::sys::FolderFileSystem& out) {
      out = fs;
      return true;
    };
  }
  ~SaidFileSystem() { platform::sys::fileSystemHook() = nullptr; }
};

// A file system that gives no figure of its room (a FUSE client answering 0 blocks, 0 free)
// is no full disk; one that gives a figure of none free is.
TEST_F(Startup, AFileSystemGivingNoFigureOfItsRoomIsNoFullDisk) {
  {
    platform::sys::FolderFileSystem fs;
    fs.known = true;
    fs.type = "ext4";
    const SaidFileSystem said(fs);
    EXPECT_NO_THROW(shell::startUp(t.path()));
    shell::shutDown();
  }
  platform::sys::FolderFileSystem full;
  full.known = true;
  full.type = "ext4";
  full.blocks = 1000;
  const SaidFileSystem said(full);
  try {
    shell::startUp(t.path());
    ADD_FAILURE() << "a disk with no room left let the start begin";
  } catch (const shell::StartupError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Betelt a lemez", 0), 0u) << e.what();
  }
}

// A data folder on a share whose locks stay on this machine (sshfs, smbnetfs, NFS with
// nolock, SMB with nobrl): the clerk is told before any work, and no second workstation
// joins while one works on it; the mark goes with the program's end.
TEST_F(Startup, AShareWhoseLocksReachNoOtherMachineIsToldAndTakesOneWorkstation) {
  const struct {
    const char* type;
    const char* options;
    bool local;
  } cases[] = {{"fuse.sshfs", "rw,user_id=1000", true}, {"fuse.smbnetfs", "rw", true},
               {"nfs4", "rw,vers=4.2,local_lock=none", false}, {"nfs", "rw,vers=3,nolock", true},
               {"cifs", "rw,vers=3.1.1", false},           {"cifs", "rw,vers=3.1.1,nobrl", true},
               {"fuseblk", "rw", false},                   {"ext4", "rw", false}};
  for (const auto& c : cases) {
    platform::sys::FolderFileSystem fs;
    fs.known = true;
    fs.type = c.type;
    fs.options = c.options;
    fs.magic = std::string(c.type).rfind("fuse", 0) == 0 ? 0x65735546 : 0;
    EXPECT_EQ(platform::sys::locksStayOnThisMachine(fs).empty(), !c.local) << c.type << " " << c.options;
  }
  platform::sys::FolderFileSystem sshfs;
  sshfs.known = true;
  sshfs.magic = 0x65735546;
  sshfs.type = "fuse.sshfs";
  sshfs.blocks = 1000;
  sshfs.freeBytes = std::uint64_t{1} << 30;
  const SaidFileSystem said(sshfs);
  boxes->shown.clear();
  shell::startUp(t.path());
  const std::string mark = t.path() + "adat/" + shell::kOneWorkstationMark;
  ASSERT_FALSE(boxes->shown.empty());
  const std::string told = boxes->shown.front().text;
  EXPECT_NE(told.find("fuse.sshfs"), std::string::npos) << told;
  EXPECT_NE(told.find("csak egy munkahely"), std::string::npos) << told;
  EXPECT_NE(told.find("NFSv4 vagy SMB3"), std::string::npos) << told;
  EXPECT_TRUE(std::filesystem::exists(mark));
  // Another workstation while this one works: refused, the machine named.
  try {
    shell::refuseSecondWorkstation(t.path() + "adat/");
    ADD_FAILURE() << "a second start joined";
  } catch (const shell::StartupError& e) {
    EXPECT_NE(std::string(e.what()).find("nem indul el"), std::string::npos) << e.what();
  }
  shell::shutDown();
  EXPECT_FALSE(std::filesystem::exists(mark)) << "the mark went with the end";
  // A file another member put under the mark's name while this one worked stays at the end.
  shell::startUp(t.path());
  ASSERT_TRUE(std::filesystem::exists(mark));
  std::filesystem::remove(mark);
  {
    std::ofstream swapped(mark);
    swapped << "konyha3 1\n";
  }
  shell::shutDown();
  EXPECT_TRUE(std::filesystem::exists(mark)) << "another member's file under the mark's name went";
  std::filesystem::remove(mark);
  {
    std::ofstream other(mark);
    other << "konyha2 4242\n";
  }
  try {
    shell::startUp(t.path());
    ADD_FAILURE() << "a start joined the workstation konyha2";
  } catch (const shell::StartupError& e) {
    EXPECT_NE(std::string(e.what()).find("a(z) konyha2 gép dolgozik vele"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(shell::mainWindow());
  // A mark the disk would not take: the mark, the cause, that the program did not start,
  // and what to do; no mark is left behind.
  std::filesystem::remove(mark);
  for (const testfault::WriteOp op : {testfault::WriteOp::Write, testfault::WriteOp::Sync}) {
    SCOPED_TRACE(static_cast<int>(op));
    testfault::WriteFault fault({1, ENOSPC, false, op, shell::kOneWorkstationMark});
    try {
      shell::refuseSecondWorkstation(t.path() + "adat/");
      ADD_FAILURE() << "started without its mark";
    } catch (const shell::StartupError& e) {
      const std::string told = e.what();
      EXPECT_NE(told.find("Az egyetlen munkahely jelzőfájlja nem írható: " + mark + ": betelt a lemez"),
                std::string::npos)
          << told;
      EXPECT_NE(told.find(";A program nem indult el, az adatokon nem változott semmi.;Teendő: szabadítson fel helyet "
                          "a lemezen, majd indítsa újra a programot."),
                std::string::npos)
          << told;
      EXPECT_EQ(apptest::notForTheClerkIn(told), "") << told;
    }
    EXPECT_FALSE(std::filesystem::exists(mark));
  }
}

// The user who gives up at every question (Mégse, Nem): on a disk that stays full "Újra"
// would fail for ever.
struct GivingUp : kerno::MessageBoxPresenter {
  std::vector<kerno::MessageBoxRequest> shown;
  int show(const kerno::MessageBoxRequest& box) override {
    shown.push_back(box);
    return static_cast<int>(box.buttons.size());
  }
};

// An error of the start that the user gives up on ("Mégse" at the error box, then no log)
// ends the program with its message shown, never by a terminate: here the parameter table
// could not be made on a full disk, and its open fails after.
TEST_F(Startup, AStartErrorTheUserGivesUpOnEndsTheProgram) {
  const auto user = std::make_shared<GivingUp>();
  const auto recorder = kerno::setMessageBoxPresenter(user);
  dorvanw::shell::ScopeExit answers([&] { kerno::setMessageBoxPresenter(recorder); });
  const std::string cwd = std::filesystem::current_path().string();
  const char* home = std::getenv("DORVANW_HOME");
  const std::string homeWas = home ? home : "";
  dorvanw::shell::ScopeExit back([&] {
    std::filesystem::current_path(cwd);
    if (home) ::setenv("DORVANW_HOME", homeWas.c_str(), 1);
    else ::unsetenv("DORVANW_HOME");
  });
  ::setenv("DORVANW_HOME", t.path().c_str(), 1);
  std::filesystem::current_path(t.path());
  testfault::WriteFault full({1, ENOSPC, true, std::nullopt, "paramet"});
  EXPECT_NE(shell::MAIN(), 0);
  bool gaveUp = false;
  for (const auto& box : user->shown) gaveUp = gaveUp || box.text == "Kilépés naplózással";
  EXPECT_TRUE(gaveUp) << "the error box and its question were shown";
}

// A failed write no task catches (the event log's on a full disk at the entry) ends the
// program through the error handler, its box telling the cause, never by a terminate.
TEST_F(Startup, AFailedWriteOfTheStartEndsThroughTheErrorHandler) {
  shell::startUp(t.path());
  shell::shutDown();
  const std::string cwd = std::filesystem::current_path().string();
  dorvanw::shell::ScopeExit back([&] { std::filesystem::current_path(cwd); });
  std::filesystem::current_path(t.path());
  testfault::WriteFault full({1, ENOSPC, true, std::nullopt, "esemeny"});
  const std::size_t shown = boxes->shown.size();
  EXPECT_NE(shell::MAIN(), 0);
  ASSERT_GT(boxes->shown.size(), shown);
  std::string all;
  for (std::size_t i = shown; i < boxes->shown.size(); ++i) all += boxes->shown[i].text + "\n";
  EXPECT_NE(all.find("esemeny"), std::string::npos) << all;
  EXPECT_NE(all.find("betelt a lemez"), std::string::npos) << all;
}

// A program folder that cannot be made or entered (a file stands where a folder above it
// should be) is told with the folder, the cause, that nothing started, and what to do.
TEST_F(Startup, AProgramFolderThatCannotBeEnteredIsToldForTheClerk) {
  const char* home = std::getenv("DORVANW_HOME");
  const std::string homeWas = home ? home : "";
  dorvanw::shell::ScopeExit back([&] {
    if (home) ::setenv("DORVANW_HOME", homeWas.c_str(), 1);
    else ::unsetenv("DORVANW_HOME");
  });
  { std::ofstream(t.path() + "nemmappa") << "x"; }
  const std::string folder = t.path() + "nemmappa/dorvanw/";
  ::setenv("DORVANW_HOME", folder.c_str(), 1);
  const std::size_t shown = boxes->shown.size();
  EXPECT_NE(shell::MAIN(), 0);
  ASSERT_EQ(boxes->shown.size(), shown + 1);
  const std::string told = boxes->shown.back().text;
  EXPECT_EQ(told.rfind("A program munkamappája nem érhető el: " + folder + ": ", 0), 0u) << told;
  EXPECT_NE(told.find(";A program nem indult el, az adatokon nem változott semmi.;Teendő: gondoskodjon róla, hogy a "
                      "mappa létrehozható legyen"),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("indítsa újra a programot."), std::string::npos) << told;
  EXPECT_EQ(apptest::notForTheClerkIn(told), "") << told;
}

// A text of the installation edited out of shape (the index catalogue, the menu table) stops
// the start before any table is made from it, told in Hungarian: the file, its line and
// what is wrong on it, that the program did not start, and what to do.
TEST_F(Startup, ABrokenInstallationTextIsToldWithItsLineAndNothingIsMade) {
  const std::string cwd = std::filesystem::current_path().string();
  const char* was = std::getenv("DORVANW_DATA");
  const std::string wasValue = was ? was : "";
  const char* home = std::getenv("DORVANW_HOME");
  const std::string homeWas = home ? home : "";
  dorvanw::shell::ScopeExit back([&] {
    std::filesystem::current_path(cwd);
    if (was) ::setenv("DORVANW_DATA", wasValue.c_str(), 1);
    else ::unsetenv("DORVANW_DATA");
    if (home) ::setenv("DORVANW_HOME", homeWas.c_str(), 1);
    else ::unsetenv("DORVANW_HOME");
  });
  // The first line that is no comment takes the broken one's place.
  const struct {
    const char* file;
    const char* broken;
    const char* says;
  } cases[] = {
      {"menufile.txt", "ROW|1", "ROW sor áll az első FIELD sor előtt"},
      {"ntx.txt", "ATORZS|ATORZS1", "a sor nem TÁBLA|INDEX|KULCS alakú"},
  };
  const std::string install = dorvanw::installDataDirectory();
  for (const auto& c : cases) {
    const std::string copy = t.path() + "telepites_" + c.file + "/";
    std::filesystem::copy(install, copy, std::filesystem::copy_options::recursive);
    std::ifstream in(copy + c.file);
    std::string text, line;
    int brokenLine = 0;
    for (int n = 1; std::getline(in, line); ++n) {
      const bool first = brokenLine == 0 && !line.empty() && line[0] != '#';
      if (first) brokenLine = n;
      text += (first ? std::string(c.broken) : line) + "\n";
    }
    in.close();
    ASSERT_GT(brokenLine, 0) << c.file;
    std::ofstream(copy + c.file, std::ios::trunc) << text;
    ::setenv("DORVANW_DATA", copy.c_str(), 1);
    // Each a first start in a folder of its own.
    const std::string program = t.path() + "program_" + c.file + "/";
    ::setenv("DORVANW_HOME", program.c_str(), 1);
    const std::size_t shown = boxes->shown.size();
    EXPECT_NE(shell::MAIN(), 0) << c.file;
    ASSERT_EQ(boxes->shown.size(), shown + 1) << c.file;
    const std::string told = boxes->shown.back().text;
    EXPECT_EQ(told.rfind("A program telepítési adatfájlja hibás: " + copy + c.file + ": " +
                             std::to_string(brokenLine) + ". sor: " + c.says,
                         0),
              0u)
        << told;
    EXPECT_NE(told.find(";A program nem indult el, az adatokon nem változott semmi.;Teendő: tegye vissza a fájlt"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("indítsa újra a programot."), std::string::npos) << told;
    EXPECT_EQ(apptest::notForTheClerkIn(told), "") << told;
    for (const char* table : {"ntx.dbf", "menufile.dbf", "kodtar.dbf", "atorzs.dbf"})
      EXPECT_FALSE(std::filesystem::exists(program + "adat/" + table)) << c.file << ": " << table;
  }
}

TEST_F(Startup, NewerDataAreRefusedNamingTheLowestNewerVersion) {
  t.mkdir("adat");
  db::DbfFile::create(data() + "paramet.dbf", {{"V35", 'L', 1, 0}, {"VALTOZAT", 'C', 5, 0}, {"v21", 'L', 1, 0}});
  try {
    shell::startUp(t.path());
    FAIL() << "the start must stop";
  } catch (const shell::StartupError& e) {
    EXPECT_STREQ(e.what(), "A programnak már futott egy újabb verziója! (v21)");
  }
  EXPECT_FALSE(shell::mainWindow()) << "stopped before the main window";
  EXPECT_FALSE(t.exists("adat/esemeny.dbf"));
}

TEST_F(Startup, EditionMarkerStoredGeometryRestoredAndUnprintedInvoicesRecalled) {
  shell::startUp(t.path());
  apptest::addRecord("szlafej", {{"EJEL", Value(1)}, {"EKAZON", Value("00001")}, {"EFM", Value("3")},
                                 {"ESZLASZ", Value(15)}, {"EPER", Value("2027")}});
  kerno::NYIT(Value(0), "cnev");  // the start gave the table its one record
  kerno::REC_LOCK();
  db::fieldPutByName("CEGNEV", Value("  Ebédház "));
  db::DBUNLOCK();
  db::DBCLOSEAREA();
  EXPECT_TRUE(shell::unprintedInvoicesExist());
  EXPECT_FALSE(shell::KILEPFUN(true));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].routine, "MYMSGBOX");
  EXPECT_EQ(boxes->shown[0].title, "Figyelem!");
  EXPECT_EQ(boxes->shown[0].font, "13.Arial Bold");
  EXPECT_NE(boxes->shown[0].text.find("Kérem ezek mihamarabbi lekezelését!\r\r1 postai csekkes számla vár "
                                      "nyomtatásra (15/2027).\r\rTeendő: Igények és számlázás / Számlák / Csekkes "
                                      "számlák nyomtatása menüpont"),
            std::string::npos)
      << boxes->shown[0].text;
  EXPECT_EQ(events().size(), 1u) << "the forced close writes nothing";
  shell::shutDown();

  // Next start: the window where the INI file says, centred for -100; the edition marker.
  platform::sys::IniFile ini;
  ASSERT_TRUE(ini.load(t.path() + "dorvanwmar.ini"));
  ini.set("Window", "Size", "Last");
  ini.set("Window", "LastWidth", "500");
  ini.set("Window", "LastHeight", "400");
  ini.set("Window", "LastXPos", "-100");
  ASSERT_TRUE(ini.save());
  t.write("EJAV01.DAT", "");
  t.write("ejav02.dat", "");
  shell::startUp(t.path());
  auto app = shell::mainWindow();
  ASSERT_TRUE(app);
  const gui::Size desk = gui::AppDesktop()->currentSize();
  EXPECT_EQ(app->currentSize(), (gui::Size{500, 400}));
  EXPECT_EQ(app->currentPos().x, std::floor((desk.w - 500) / 2));
  EXPECT_EQ(platform::pub<std::string>("p_valtozat"), "QUELM");
  EXPECT_FALSE(t.exists("EJAV01.DAT"));
  EXPECT_FALSE(t.exists("ejav02.dat"));
  EXPECT_EQ(shell::mainTitle(), "DorvanW /v20m    " + platform::PADC("Ebédház", 70));
  EXPECT_EQ(app->getTitle(), shell::mainTitle());
  shell::shutDown();
  EXPECT_EQ(rtrim(dorvanw::shell::readEdition(data())), "QUELM") << "kept in the parameter table";

  // "Last" before any size was kept (the options saved, the program ended by a restore):
  // the whole desktop's width, not a window of no size.
  ASSERT_TRUE(ini.load(t.path() + "dorvanwmar.ini"));
  for (const char* key : {"LastWidth", "LastHeight", "LastXPos", "LastYPos"}) ini.set("Window", key, "");
  ASSERT_TRUE(ini.save());
  shell::startUp(t.path());
  ASSERT_TRUE(shell::mainWindow());
  EXPECT_EQ(shell::mainWindow()->currentSize().w, desk.w);
  shell::shutDown();
}

TEST_F(Startup, TheReminderAnswersNoForAnInvoiceOrderOfAnotherKeyType) {
  // An installation whose third invoice order is on the numeric status itself (its
  // catalogue's key is the installation's own, not a changed byte of it).
  const std::string inst = t.path() + "inst/";
  std::filesystem::copy(DORVAN_DATA_DIR, inst, std::filesystem::copy_options::recursive);
  std::ifstream in(inst + "ntx.txt");
  std::string rows((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string row = "SZLAFEJ|SZLAFEJ3|STR(EJEL,1)+EPER+STR(ESORSZ,10)";
  ASSERT_NE(rows.find(row), std::string::npos);
  rows.replace(rows.find(row), row.size(), "SZLAFEJ|SZLAFEJ3|EJEL");
  t.write("inst/ntx.txt", rows);
  ::setenv("DORVANW_DATA", inst.c_str(), 1);
  struct Unset {
    ~Unset() { ::unsetenv("DORVANW_DATA"); }
  } unset;
  shell::startUp(t.path());
  apptest::addRecord("szlafej", {{"EJEL", Value(1)}});
  EXPECT_FALSE(shell::unprintedInvoicesExist()) << "the text \"1\" is not sought on a numeric order";
  EXPECT_FALSE(shell::KILEPFUN(true));
  EXPECT_TRUE(boxes->shown.empty());
}

}  // namespace

namespace {

// Live rows of a table of the data directory.
long liveRows(const std::string& table) {
  kerno::NYIT(Value(0), table, std::nullopt, std::string("COUNTED"));
  long n = 0;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) ++n;
  db::DBCLOSEAREA();
  return n;
}

// The installation data of the source tree copied into the test's directory, with the
// organisation's name in its settings; $DORVANW_DATA names it while this lives.
struct NamedInstallation {
  explicit NamedInstallation(const apptest::TempDir& t, const std::string& name) : dir(t.path() + "inst/") {
    std::filesystem::copy(DORVAN_DATA_DIR, dir, std::filesystem::copy_options::recursive);
    std::ifstream in(dir + "install.ini");
    std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string key = "[Organisation]\nName=";
    ini.replace(ini.find(key), key.size(), key + name);
    t.write("inst/install.ini", ini);
    ::setenv("DORVANW_DATA", dir.c_str(), 1);
  }
  ~NamedInstallation() { ::unsetenv("DORVANW_DATA"); }
  std::string dir;
};

std::string companyName() {
  kerno::NYIT(Value(0), "cnev");
  const std::string name = rtrim(db::fieldGetByName("CEGNEV").textOr());
  const double records = db::LASTREC();
  db::DBCLOSEAREA();
  return records == 1 ? name : "records: " + std::to_string(records);
}

}  // namespace

// The take-over of ret.txt in a child process, killed at its unit's closing step whatever
// steps come before it.
static bool takeOverKilledAtItsClosingStep(const std::string& folder) {
  const pid_t child = ::fork();
  if (child == 0) {
    dorvanw::journal::JournalUnit::onWrite() = [] {
      if (dorvanw::journal::JournalUnit::writeKind() == "done") ::_exit(apptest::kKilledBeforeWrite);
    };
    dorvanw::bank::takeOverOtp(folder + "ret.txt", "ret.txt", platform::DATE());
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == apptest::kKilledBeforeWrite;
}

// A bank return take-over killed half way (its register row and its items written, its
// event not) is undone by the next start of the program, which says so: the file can be
// taken over again whole.
TEST_F(Startup, ATakeOverBrokenOffIsUndoneByTheNextStart) {
  shell::startUp(t.path());
  shell::shutDown();
  const std::string text = apptest::otpReturnOfTwoStrayItems();
  t.write("ret.txt", text);
  ASSERT_TRUE(takeOverKilledAtItsClosingStep(t.path()));
  EXPECT_EQ(liveRows("vnyilv"), 1);
  EXPECT_EQ(liveRows("otp_vit"), 2);
  const size_t shown = boxes->shown.size();
  shell::startUp(t.path());
  ASSERT_GT(boxes->shown.size(), shown);
  EXPECT_EQ(apptest::timesBlanked(boxes->shown[shown].text), apptest::undoneMessage("Banki visszaigazolás átvétele"));
  EXPECT_EQ(liveRows("vnyilv"), 0);
  EXPECT_EQ(liveRows("otp_vit"), 0);
}

// A task killed half way and undone by another workstation's start is told, once, at the
// next start of the workstation that began it: what, when, who undid it.
TEST_F(Startup, TheWorkstationWhoseTaskAnotherUndidIsToldAtItsNextStartOnce) {
  shell::startUp(t.path());
  shell::shutDown();
  t.write("ret.txt", apptest::otpReturnOfTwoStrayItems());
  const std::string mine = dorvanw::journal::workstation();
  ASSERT_TRUE(takeOverKilledAtItsClosingStep(t.path()));
  // The other workstation: the program started from another folder.
  const auto here = std::filesystem::current_path();
  std::filesystem::create_directories(t.path() + "ws2");
  std::filesystem::current_path(t.path() + "ws2");
  const std::string other = dorvanw::journal::workstation();
  ASSERT_NE(other, mine);
  std::size_t shown = boxes->shown.size();
  shell::startUp(t.path());
  shell::shutDown();
  std::filesystem::current_path(here);
  ASSERT_GT(boxes->shown.size(), shown);
  EXPECT_EQ(apptest::timesBlanked(boxes->shown[shown].text), apptest::undoneMessage("Banki visszaigazolás átvétele"));
  EXPECT_EQ(liveRows("vnyilv"), 0);

  auto told = [&](std::size_t from) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < boxes->shown.size(); ++i)
      if (boxes->shown[i].text.find("egy másik munkahely visszavonta") != std::string::npos)
        out.push_back(apptest::timesBlanked(boxes->shown[i].text));
    return out;
  };
  shown = boxes->shown.size();
  shell::startUp(t.path());
  shell::shutDown();
  EXPECT_EQ(told(shown), std::vector<std::string>{
                             "Ezen a munkahelyen indított, félbeszakadt művelet lépéseit egy másik munkahely "
                             "visszavonta:\r\rBanki visszaigazolás átvétele, indította: " +
                             mine + ", <idő>; visszavonta: " + other +
                             ", <idő>\r\rA félbeszakadt műveletet kérem ismételje meg!\r\rA visszavonás az "
                             "eseménynaplóban is olvasható (\"Karbantartás / Esemény file lekérdezése\" menüpont)."});
  shown = boxes->shown.size();
  shell::startUp(t.path());
  shell::shutDown();
  EXPECT_TRUE(told(shown).empty()) << "told once";
}

// A GULARD take-over killed between its renames (menu new, igenylo and telep old) is
// completed by the next start before any table is read, which says so and leaves no work
// folder behind.
TEST_F(Startup, ATakeOverKilledBetweenItsRenamesIsCompletedByTheNextStart) {
  shell::startUp(t.path());
  shell::shutDown();
  const std::string in = t.path() + "ATVEVO/";
  std::filesystem::create_directories(in);
  for (const char* table : {"menu", "igenylo", "telep"})
    std::filesystem::copy_file(data() + table + ".dbf", in + table + ".dbf");
  ASSERT_EQ(apptest::runKilledBeforeStep(dorvanw::upkeep::CsereEgyseg::onStep(), 4,
                                         [&] { dorvanw::upkeep::gulardAtvetel(in); }),
            apptest::kKilledBeforeWrite);
  auto workFolders = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(data()))
      n += e.path().filename().string().rfind(".atvetel-", 0) == 0;
    return n;
  };
  ASSERT_EQ(workFolders(), 1);
  const size_t shown = boxes->shown.size();
  shell::startUp(t.path());
  ASSERT_GT(boxes->shown.size(), shown);
  EXPECT_EQ(boxes->shown[shown].text, "A félbeszakadt GULARD átvételt befejeztem, minden fájlja a helyére került.");
  EXPECT_EQ(workFolders(), 0);
}

// The first start makes every table and index new: each reaches the disk once before it
// takes its name and each folder once at the end, instead of at syncs of each file, its list and its
// folders for every table; the installation tables are made as the others are, and the
// rows it adds go to the disk at one commit per table, not one per row (the tables'
// commits count too).
TEST_F(Startup, TheFirstStartSyncsItsNewTablesTogether) {
  static int syncs = 0, markSyncs = 0;
  static bool afterMark = false;
  syncs = markSyncs = 0;
  platform::sys::writeFaultHook = [](testfault::WriteOp op, const std::string& path) {
    if (op != testfault::WriteOp::Sync) return platform::sys::InjectedFault{};
    // An in-flight mark's byte, and its folder after it for a mark file made new.
    const bool mark = path.ends_with(".ntm") || (afterMark && path.ends_with("/"));
    afterMark = path.ends_with(".ntm");
    ++(mark ? markSyncs : syncs);
    return platform::sys::InjectedFault{};
  };
  {
    dorvanw::shell::ScopeExit unhook([] { platform::sys::writeFaultHook = nullptr; });
    shell::startUp(t.path());
  }
  ASSERT_TRUE(shell::mainWindow());
  // About one for each of the seventy tables and one for each of the seventy-odd indexes
  // (its contents on the disk before it takes its name), and a few for the journal, the
  // settings file and its key; one sync per file and list of each table would be several
  // hundred.
  EXPECT_LE(syncs, 170) << "syncs of the first start";
  // Two for each of the nine or so tables it writes rows into: its in-flight mark's byte and the
  // mark file's name, on the disk before the first write they guard.
  EXPECT_LE(markSyncs, 20) << "syncs of the in-flight marks";
}

// A start over a finished data directory removes no new-database mark, as there is none,
// and finds no note of an undo for it: it syncs none of its folders and not the notes (on a
// network share each sync is a trip to the server).
TEST_F(Startup, ASecondStartSyncsNothingItChangedNothingIn) {
  shell::startUp(t.path());
  ASSERT_TRUE(shell::mainWindow());
  shell::shutDown();
  static std::vector<std::string> synced;
  static bool afterMark = false;
  synced.clear();
  platform::sys::writeFaultHook = [](testfault::WriteOp op, const std::string& path) {
    if (op != testfault::WriteOp::Sync) return platform::sys::InjectedFault{};
    // The name of an in-flight mark file made new for the event it logs goes to the disk
    // right after the mark's byte.
    const bool markName = afterMark && std::filesystem::is_directory(path);
    afterMark = path.ends_with(".ntm");
    if (!markName && (std::filesystem::is_directory(path) || path.ends_with("visszavont.txt"))) synced.push_back(path);
    return platform::sys::InjectedFault{};
  };
  dorvanw::shell::ScopeExit unhook([] { platform::sys::writeFaultHook = nullptr; });
  shell::startUp(t.path());
  ASSERT_TRUE(shell::mainWindow());
  EXPECT_EQ(synced, std::vector<std::string>{}) << "folders and notes synced by the second start";
}

// The session's event lines are tasks of their own (the start's entry, each window that logs
// its opening, the exit), each opening the log, appending and closing it: only the first one
// waits for the sync of the log's in-flight mark (a trip to the server on a share each), and
// the session's end leaves the mark clear, so that the next start rebuilds nothing.
TEST_F(Startup, TheEventLogsMarkIsSyncedOnceASessionAndClearAtItsEnd) {
  shell::startUp(t.path());
  ASSERT_TRUE(shell::mainWindow());
  shell::shutDown();
  const long before = shell::eventsLogged();
  static int markSyncs = 0;
  markSyncs = 0;
  platform::sys::writeFaultHook = [](testfault::WriteOp op, const std::string& path) {
    if (op == testfault::WriteOp::Sync && path.ends_with("esemeny.ntm")) ++markSyncs;
    return platform::sys::InjectedFault{};
  };
  dorvanw::shell::ScopeExit unhook([] { platform::sys::writeFaultHook = nullptr; });
  shell::startUp(t.path());
  ASSERT_TRUE(shell::mainWindow());
  shell::EESEMIR(std::string("A"), std::string("Csoportok"));
  shell::ESEMIR("Szolgáltató adatai", "A");
  EXPECT_EQ(markSyncs, 1) << "the mark's byte, before the session's first line only";
  shell::shutDown();
  EXPECT_EQ(shell::eventsLogged(), before + 3) << "every line of the session is in the log";
  EXPECT_FALSE(db::inFlightLeft(t.path() + "adat/esemeny.dbf"));
  const std::string marks = t.read("adat/esemeny.ntm");
  EXPECT_EQ(marks.find_first_not_of('\0'), std::string::npos) << "a byte left set at the session's end";
}

// The session's event lines cut by a power cut at any sync, the disk having kept any of the
// states the log's mark file passed through since its last sync, and of every other file the
// state its last sync left or its latest: the log's mark byte stays set between the lines
// and is cleared at the session's end, after the syncs of the line it covered, so the next
// start finds every line whose task had ended, and each of the log's indexes holds every
// record of it.
TEST_F(Startup, TheSessionsEventLinesCutByAPowerCutAtAnySyncLeaveTheLogWhole) {
  shell::startUp(t.path());
  ASSERT_TRUE(shell::mainWindow());
  shell::shutDown();
  shell::startUp(t.path());
  ASSERT_TRUE(shell::mainWindow());
  const std::vector<std::string> lines = {"Első sor", "Második sor"};
  std::vector<int> endedAt;  // the syncs made when each line's task had ended
  int syncs = 0;
  {
    testfault::PowerCut cut(t.path(), true);
    for (const std::string& line : lines) {
      shell::EESEMIR(std::string("A"), line);
      endedAt.push_back(testfault::PowerCut::syncs());
    }
    shell::shutDown();
    syncs = testfault::PowerCut::syncs();
  }
  ASSERT_GT(syncs, 0);
  const std::string mark = "adat/esemeny.ntm";
  for (int at = 1; at <= syncs + 1; ++at) {
    const std::size_t markStates = std::max<std::size_t>(1, testfault::PowerCut::statesAt(at, mark).size());
    for (std::size_t m = 0; m < markStates; ++m)
      for (const bool latest : {false, true}) {
        SCOPED_TRACE("power cut before sync " + std::to_string(at) + " of " + std::to_string(syncs) + ", mark state " +
                     std::to_string(m) + (latest ? ", the other files as last written" : ""));
        testfault::PowerCut::rebuildKeeping(at, t.path(), [&](const std::string& file, std::size_t n) {
          return file == mark ? m : latest ? n - 1 : std::size_t{0};
        });
        shell::startUp(t.path());
        ASSERT_TRUE(shell::mainWindow());
        const std::vector<std::string> logged = events();
        for (std::size_t i = 0; i < lines.size(); ++i)
          if (endedAt[i] < at) {
            EXPECT_NE(std::find(logged.begin(), logged.end(), "A|" + lines[i]), logged.end()) << lines[i];
          }
        ASSERT_TRUE(kerno::NYIT(Value(0), "esemeny", false, std::string("ESEMENY"), true));
        ASSERT_GT(db::ORDCOUNT(), 0);
        for (int order = 1; order <= db::ORDCOUNT(); ++order) {
          db::DBSETORDER(order);
          long walked = 0;
          for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) ++walked;
          EXPECT_EQ(walked, db::LASTREC()) << "order " << order;
        }
        db::DBCLOSEALL();
        shell::shutDown();
      }
  }
}

// Every table's mark file stands beside it from the first start on. A second start's checks
// open each table several times to read its header or count; only the opens in a work area
// look at the marks for gone writers' appends, in one read of the bytes the open saw (a trip
// to the server each on a share). The bound holds the looks of the area opens and the index
// checks (some fifty reads); a look at every open, each read to the file's end, makes over
// four hundred.
TEST_F(Startup, ASecondStartReadsTheMarkFilesOnlyAtItsAreaOpens) {
  shell::startUp(t.path());
  ASSERT_TRUE(shell::mainWindow());
  shell::shutDown();
  static int markReads = 0;
  markReads = 0;
  platform::sys::readFaultHook = [](const std::string& path) {
    if (path.ends_with(".ntm")) ++markReads;
    return platform::sys::InjectedFault{};
  };
  dorvanw::shell::ScopeExit unhook([] { platform::sys::readFaultHook = nullptr; });
  shell::startUp(t.path());
  ASSERT_TRUE(shell::mainWindow());
  EXPECT_LE(markReads, 100) << "reads of the in-flight mark files";
}

// The tables a first start makes stand with their in-flight mark files, whose names reach
// the disk with the tables': the first change of each after the start syncs the mark's byte
// and no folder (on a share each folder sync is a trip to the server, and every table's
// first writer made one).
TEST_F(Startup, TheFirstChangeOfATableTheFirstStartMadeSyncsNoFolder) {
  shell::startUp(t.path());
  ASSERT_TRUE(shell::mainWindow());
  shell::shutDown();
  static std::vector<std::string> folders;
  static int markSyncs = 0;
  folders.clear();
  markSyncs = 0;
  platform::sys::writeFaultHook = [](testfault::WriteOp op, const std::string& path) {
    if (op == testfault::WriteOp::Sync && std::filesystem::is_directory(path)) folders.push_back(path);
    if (op == testfault::WriteOp::Sync && path.ends_with(".ntm")) ++markSyncs;
    return platform::sys::InjectedFault{};
  };
  dorvanw::shell::ScopeExit unhook([] { platform::sys::writeFaultHook = nullptr; });
  for (const char* table : {"atorzs", "szlafej", "befizet"}) {
    kerno::NYIT(Value(0), table);
    ASSERT_TRUE(db::DBAPPEND()) << table;
    db::DBCOMMIT();
    db::DBCLOSEALL();
  }
  EXPECT_EQ(markSyncs, 3) << "each table's mark byte, before the first write it guards";
  EXPECT_EQ(folders, std::vector<std::string>{}) << "folders synced for the mark files";
}

// The first start makes some seventy tables and a hundred and thirty indexes, each aside in
// a work folder: one folder per folder and kind serves them all, and its progress windows
// go to the screen a few times per table, not for every line and every index.
TEST_F(Startup, TheFirstStartMakesEachWorkFolderOnceAndGoesToTheScreenAFewTimes) {
  struct Paints : QObject {
    int n = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) ++n;
      return false;
    }
  } paints;
  qApp->installEventFilter(&paints);
  int folders = 0;
  {
    // A work folder is made from its name pattern.
    testfault::WriteFault count(testfault::WriteFault::countOnly(testfault::WriteOp::Create, "-XXXXXX"));
    // A slower machine would add a trip of each window at each screen step: none passes.
    kernotest::HeldScreenClock clock;
    shell::startUp(t.path());
    folders = testfault::WriteFault::seen();
  }
  qApp->removeEventFilter(&paints);
  ASSERT_TRUE(shell::mainWindow());
  EXPECT_LE(folders, 12) << "work folders made";
  EXPECT_LE(paints.n, 80) << "trips of a window to the screen";
  for (const auto& e : std::filesystem::directory_iterator(data())) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// The first start's two users' passwords are hashed (slow on purpose) beside the making of
// its tables, not on the start's own thread after the user table is made.
TEST_F(Startup, TheFirstStartHashesItsUsersPasswordsBesideMakingItsTables) {
  const auto made = platform::sys::passwordHashesMade();
  const auto madeHere = platform::sys::passwordHashesMadeOnThisThread();
  shell::startUp(t.path());
  ASSERT_TRUE(shell::mainWindow());
  EXPECT_EQ(platform::sys::passwordHashesMade() - made, 2u) << "the two first users' passwords";
  EXPECT_EQ(platform::sys::passwordHashesMadeOnThisThread() - madeHere, 0u) << "hashes made on the start's own thread";
}

// A first start killed while it makes its tables is finished by the next one: every table
// there, no work folder left.
TEST_F(Startup, AFirstStartKilledWhileItMakesItsTablesIsFinishedByTheNext) {
  const pid_t child = ::fork();
  if (child == 0) {
    static int writes = 0;
    db::dbfWriteHook = [] {
      if (++writes == 25) ::_exit(apptest::kKilledBeforeWrite);
    };
    shell::startUp(t.path());
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), apptest::kKilledBeforeWrite);
  shell::startUp(t.path());
  ASSERT_TRUE(shell::mainWindow());
  EXPECT_EQ(events(), std::vector<std::string>{"A|Belépés a rendszerbe"});
  for (const auto& e : std::filesystem::directory_iterator(data()))
    EXPECT_NE(e.path().filename().string().rfind(".strupd-", 0), 0u) << e.path();
}

// A first start killed at any write, sync, rename or link of its files is finished by the
// next: the main window, every table of the data directories whole and openable, the two
// first users there, no work folder left (sampled over every point of the first start).
TEST_F(Startup, AFirstStartKilledAnywhereIsFinishedByTheNext) {
  const int points = firstStartPoints();
  ASSERT_GT(points, 100);
  constexpr int kSamples = 40;
  for (int k = 0; k < kSamples; ++k) {
    // The first points, then spread over the rest.
    const int n = k < 4 ? 1 + k * 3 : 12 + (points - 12) * (k - 3) / (kSamples - 3);
    SCOPED_TRACE("killed before point " + std::to_string(n) + " of " + std::to_string(points));
    ASSERT_EQ(apptest::runKilledBeforeFileWrite(t.path(), n, [&] { shell::startUp(t.path()); }),
              apptest::kKilledBeforeWrite);
    expectFinishingStart();
    for (const std::string& folder : {data(), t.path() + "lista/"})
      for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        // A work folder killed before its lock was in it waits an hour (it may be one just
        // being made); one with its lock is the dead process's and is gone.
        EXPECT_FALSE(name[0] == '.' && std::filesystem::exists(e.path() / ".zar")) << name;
      }
    shell::shutDown();
    wipe();
  }
}

// A power cut at any sync of a first start (sampled over them), once with only the writes
// no sync had made safe taken back, once with the names whose folder was not synced since
// too: the next start finishes it as after a kill, every table and index whole or built
// again (a new index never stands under its name without its contents, and one that does,
// empty or unreadable, is built like a missing one).
TEST_F(Startup, AFirstStartCutByAPowerCutAtAnySyncIsFinishedByTheNext) {
  for (const auto& e : std::filesystem::directory_iterator(t.path())) installed_.insert(e.path().filename().string());
  int syncs = 0;
  {
    testfault::PowerCut cut(t.path());
    shell::startUp(t.path());
    syncs = testfault::PowerCut::syncs();
  }
  shell::shutDown();
  ASSERT_GT(syncs, 50);
  constexpr int kSamples = 24;
  apptest::Slice slice;
  for (const bool namesKept : {true, false})
    for (int k = 0; k < kSamples; ++k) {
      if (!slice.mine()) continue;
      const int at = 1 + (syncs - 1) * k / (kSamples - 1);
      SCOPED_TRACE("power cut before sync " + std::to_string(at) + " of " + std::to_string(syncs) + " (" +
                   testfault::PowerCut::synced(at) + ")" + (namesKept ? ", names kept" : ", unsynced names lost too"));
      testfault::PowerCut::rebuild(at, t.path(), {}, namesKept);
      expectFinishingStart();
      // Every index of the catalogue opens with its table.
      for (const auto& e : std::filesystem::directory_iterator(data()))
        if (e.path().extension() == ".ntx") { EXPECT_NO_THROW(db::NtxFile::open(e.path().string())) << e.path(); }
      shell::shutDown();
      if (::testing::Test::HasFailure()) return;
    }
}

// A power cut at each memo sync of a first start and at the sync after it (the installation
// tables whose records point into their memos: the letter texts, the system constants), with
// the unsynced names kept or lost too: the next start leaves every memo its records point at readable, and the
// letter settings and the system constants open.
TEST_F(Startup, AFirstStartCutAtAMemoSyncLeavesNoRecordPointingAtAMissingMemo) {
  for (const auto& e : std::filesystem::directory_iterator(t.path())) installed_.insert(e.path().filename().string());
  std::vector<int> memoSyncs;
  {
    testfault::PowerCut cut(t.path());
    shell::startUp(t.path());
    for (int n = 1; n <= testfault::PowerCut::syncs(); ++n)
      if (testfault::PowerCut::synced(n).ends_with(".dbt")) memoSyncs.insert(memoSyncs.end(), {n, n + 1});
  }
  shell::shutDown();
  ASSERT_GE(memoSyncs.size(), 4u) << "the letter texts' memo and the constants'";
  apptest::Slice slice;
  for (const bool namesKept : {true, false})
    for (const int at : memoSyncs) {
      if (!slice.mine()) continue;
      SCOPED_TRACE("power cut before sync " + std::to_string(at) + " (" + testfault::PowerCut::synced(at) + ")" +
                   (namesKept ? ", names kept" : ", unsynced names lost too"));
      testfault::PowerCut::rebuild(at, t.path(), {}, namesKept);
      expectFinishingStart();
      for (const char* table : {"szov", "fixmem"}) {
        SCOPED_TRACE(table);
        ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + table + ".dbf", "MEMOCHECK", true, true));
        EXPECT_GT(db::LASTREC(), 0) << "filled by the start";
        if (std::string(table) == "szov") { EXPECT_EQ(db::LASTREC(), 8) << "the two letters' four records each, whole"; }
        for (long r = 1; r <= db::LASTREC(); ++r) {
          db::DBGOTO(r);
          for (int i = 1; i <= db::FCOUNT(); ++i) EXPECT_NO_THROW((void)db::FIELDGET(i)) << r << " " << db::FIELDNAME(i);
        }
        db::DBCLOSEAREA();
      }
      const auto seen = std::make_shared<apptest::BoxRecorder>();
      const auto before = kerno::setMessageBoxPresenter(seen);
      // The menu's call text run with a step that closes the form once it stands.
      const auto opens = [](const std::string& call, const std::function<bool()>& open,
                            const std::function<void()>& close) {
        auto steps = apptest::Steps::make(true);
        bool opened = false;
        steps->addWhen(open, [&] {
          opened = true;
          close();
        });
        steps->start();
        try {
          platform::evalText(call);
        } catch (const std::exception& e) {
          ADD_FAILURE() << e.what();
        }
        steps->release();
        return opened;
      };
      EXPECT_TRUE(opens("felszob('FEL')", apptest::isOpen<dorvanw::letters::FELSZOBE>,
                        [] { apptest::window<dorvanw::letters::FELSZOBE>()->EndDialog(Value(false)); }))
          << "Felszólító levél beállításai";
      EXPECT_TRUE(opens("allandok()", apptest::isOpen<dorvanw::calendar::ALLANDO>,
                        [] { apptest::window<dorvanw::calendar::ALLANDO>()->vege(); }))
          << "Rendszerállandók";
      kerno::setMessageBoxPresenter(before);
      for (const auto& box : seen->shown) EXPECT_EQ(box.text.find("memó"), std::string::npos) << box.text;
      shell::shutDown();
      if (::testing::Test::HasFailure()) return;
    }
}

// A first start killed after it made the user table and before its two first users were in
// leaves the table empty: the next start puts them in. A user table with users keeps them.
// A first start whose disk fails at a write, sync, rename or link (full until room is
// made, or an I/O error once; sampled over every point): the user is told, and the next
// start with room makes the data directory whole.
TEST_F(Startup, AFirstStartWhoseDiskFailsIsToldAndTheNextWithRoomIsWhole) {
  const int points = firstStartPoints();
  constexpr int kSamples = 24;
  for (int k = 0; k < kSamples; ++k) {
    const int n = 1 + (points - 1) * k / (kSamples - 1);
    const bool full = k % 3 != 2;
    SCOPED_TRACE("failed at point " + std::to_string(n) + " of " + std::to_string(points) + (full ? ", full" : ", EIO"));
    const auto user = std::make_shared<GivingUp>();
    const auto recorder = kerno::setMessageBoxPresenter(user);
    bool thrown = false;  // the program's main tells what the start threw
    std::string told;     // every word the user read, or would read from the main
    {
      testfault::WriteFault fault({n, full ? ENOSPC : EIO, full}, t.path());
      try {
        shell::startUp(t.path());
      } catch (const kerno::ProgramEnd&) {
        // The program ends, after the message that says why.
      } catch (const platform::Break&) {
        // The user gave up at the error box: the program ends.
      } catch (const platform::RuntimeError& e) {
        thrown = true;
        told = kerno::failureForUser(e.error());
        EXPECT_NE(told, "") << "told as a failure of its file: " << e.what();
      } catch (const std::exception& e) {
        thrown = true;
        told = e.what();
      }
      EXPECT_GE(testfault::WriteFault::failed(), 1);
    }
    kerno::setMessageBoxPresenter(recorder);
    for (const auto& box : user->shown) told += "\n" + box.text;
    EXPECT_EQ(apptest::englishIn(told), "") << told;
    // A failed removal of a leftover name, or a close of a synced file, loses nothing.
    EXPECT_TRUE(thrown || !user->shown.empty() || testfault::WriteFault::failedOnlyClosesOrRemovals()) << "nobody told";
    shell::shutDown();
    // A start ended half way leaves none of its windows open (the table check's, say).
    for (const QWidget* w : QApplication::topLevelWidgets())
      EXPECT_FALSE(w->isVisible()) << w->windowTitle().toStdString();
    expectFinishingStart();
    shell::shutDown();
    wipe();
  }
}

// A first start broken off by a full disk at any of its writes, syncs, renames or links
// (every point, the disk full until room is made): the next start with room finishes the
// new database, without asking whether to make one and without refusing a table the first
// start left half written.
TEST_F(Startup, AFirstStartStoppedByAFullDiskAtAnyPointIsFinishedByTheNextWithoutAQuestion) {
  const int points = firstStartPoints();
  apptest::Slice slice;
  for (int n = 1; n <= points; ++n) {
    if (!slice.mine()) continue;
    SCOPED_TRACE("disk full from point " + std::to_string(n) + " of " + std::to_string(points));
    {
      const auto user = std::make_shared<GivingUp>();
      const auto recorder = kerno::setMessageBoxPresenter(user);
      dorvanw::shell::ScopeExit back([&] { kerno::setMessageBoxPresenter(recorder); });
      testfault::WriteFault fault({n, ENOSPC, true}, t.path());
      try {
        shell::startUp(t.path());
      } catch (const kerno::ProgramEnd&) {
      } catch (const platform::Break&) {
      } catch (const std::exception&) {
      }
      try {
        shell::shutDown();
      } catch (const std::exception&) {
        // Tables closed on the full disk: the program's main tells it as it ends.
      }
    }
    expectFinishingStart();
    shell::shutDown();
    wipe();
  }
}

// A line of the event log killed at any write of its append (the record, the count, the
// in-flight mark): the next start goes on without telling of records past the count, and
// its own entry takes a record of its own after whatever line was left whole.
TEST_F(Startup, AnEventLineKilledAtAnyWriteStopsNoStart) {
  shell::startUp(t.path());
  shell::shutDown();
  const std::size_t before = events().size();
  int killed = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("killed before write " + std::to_string(n));
    const int rc = apptest::runKilledBeforeFileWrite(data() + "esemeny", n,
                                                     [] { shell::EESEMIR(std::string("A"), std::string("Mentés")); });
    ASSERT_TRUE(rc == 0 || rc == apptest::kKilledBeforeWrite) << rc;
    const std::vector<std::string> left = events();
    boxes->shown.clear();
    shell::startUp(t.path());
    ASSERT_TRUE(shell::mainWindow());
    for (const auto& box : boxes->shown) EXPECT_EQ(box.text.find("mentést"), std::string::npos) << box.text;
    shell::shutDown();
    std::vector<std::string> now = events();
    ASSERT_EQ(now.size(), left.size() + 1);
    EXPECT_EQ(now.back(), "A|Belépés a rendszerbe");
    now.pop_back();
    EXPECT_EQ(now, left) << "the start's entry wrote over no line";
    if (rc == 0) break;
    ++killed;
    EXPECT_GE(events().size(), before);
  }
  EXPECT_GE(killed, 2) << "the record and its count";
}

TEST_F(Startup, AUserTableLeftEmptyGetsTheFirstUsersAtTheNextStart) {
  shell::startUp(t.path());
  shell::shutDown();
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + "jelszo", "J", false, false));
  db::DBZAP();
  db::DBCLOSEAREA();
  ASSERT_EQ(db::DbfFile::open(data() + "jelszo.dbf")->readCount(), 0u);
  shell::startUp(t.path());
  ASSERT_TRUE(shell::mainWindow());
  shell::shutDown();
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + "jelszo", "J", true, true));
  EXPECT_EQ(db::LASTREC(), 2);
  db::DBGOTO(2);
  EXPECT_EQ(platform::ALLTRIM(db::fieldGetByName("NEV").textOr()), "Első felhasználó");
  db::DBCLOSEAREA();
  shell::startUp(t.path());
  EXPECT_EQ(db::DbfFile::open(data() + "jelszo.dbf")->readCount(), 2u) << "kept, not added again";
}

TEST_F(Startup, TheInstallationsOrganisationNameBecomesTheSellerAtTheFirstStartAndWhileTheRecordHasNone) {
  NamedInstallation inst(t, "Kisvárosi Önkormányzat Konyhája");
  shell::startUp(t.path());
  EXPECT_EQ(companyName(), "Kisvárosi Önkormányzat Konyhája") << "one record, holding the name";
  EXPECT_EQ(platform::pub<std::string>("pub_tulaj"), "Kisvárosi Önkormányzat Konyhája");
  EXPECT_NE(shell::mainWindow()->getTitle().find("Kisvárosi Önkormányzat Konyhája"), std::string::npos);

  // A name the record already holds stays: the installation's is taken only into an empty one.
  const auto restartWith = [&](const std::string& name) {
    kerno::NYIT(Value(0), "cnev");
    kerno::REC_LOCK();
    db::fieldPutByName("CEGNEV", Value(name));
    db::DBUNLOCK();
    db::DBCLOSEAREA();
    shell::shutDown();
    shell::startUp(t.path());
  };
  restartWith("Régi Név");
  EXPECT_EQ(companyName(), "Régi Név");
  EXPECT_EQ(platform::pub<std::string>("pub_tulaj"), "Régi Név");
  restartWith("");
  EXPECT_EQ(companyName(), "Kisvárosi Önkormányzat Konyhája");
}

// A new installation is the standard edition in its first session as in every later one:
// the edition code is the one its parameter record holds, not a code of its own before the
// record exists.
TEST_F(Startup, ANewInstallationRunsAsTheStandardEditionFromItsFirstStartOn) {
  for (int session = 1; session <= 2; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    shell::startUp(t.path());
    EXPECT_EQ(platform::pub<std::string>("p_valtozat"), "     ");
    shell::shutDown();
    EXPECT_EQ(shell::readEdition(data()), "     ");
  }
}

namespace {

// The payment modes of the data directory: code, name and bank days per row.
std::vector<std::string> paymentModes(const std::string& dataDir) {
  std::vector<std::string> out;
  std::unique_ptr<db::DbfFile> dbf = db::DbfFile::open(db::existingPath(dataDir + "fizmod", ".dbf"));
  std::string rec(static_cast<std::size_t>(dbf->recordLen()), ' ');
  for (std::uint32_t i = 1; i <= dbf->readCount(); ++i) {
    dbf->readRecord(i, rec.data());
    out.push_back(rtrim(dbf->getField(rec.data(), 0).textOr()) + " " + rtrim(dbf->getField(rec.data(), 1).textOr()) +
                  " " + platform::ALLTRIM(platform::STR(dbf->getField(rec.data(), 2).numOr(0), 3)));
  }
  return out;
}

// Names and bank days of payment modes, written in the started data directory.
void setModes(const std::vector<std::tuple<const char*, const char*, int>>& modes) {
  kerno::NYIT(Value(0), "fizmod");
  for (const auto& [code, name, days] : modes) {
    ASSERT_TRUE(db::DBSEEK(Value(code), false)) << code;
    kerno::REC_LOCK();
    db::fieldPutByName("SESZOV", Value(name));
    db::fieldPutByName("BANKNAP", Value(days));
    db::DBUNLOCK();
  }
  db::DBCLOSEAREA();
}

}  // namespace

// Code 3 is the postal cheque everywhere in the program: a new installation names it so,
// and a data directory that still has the two names the other way round, as once
// delivered, gets them put right by its next start, once, each name with the bank days
// set for it; the persons already paying by either code are counted in a box. A row
// renamed by the user keeps its name, and so does the other one.
TEST_F(Startup, PaymentModesThreeAndFourCarryTheNamesTheProgramTreatsThemBy) {
  const auto delivered = dorvanw::datadict::readTableText(dorvanw::installDataDirectory() + "fizmod.txt").rows;
  ASSERT_EQ(delivered.size(), 4u);
  EXPECT_EQ(delivered[2], (std::vector<std::string>{"3", "Postai csekk", "8"}));
  EXPECT_EQ(delivered[3], (std::vector<std::string>{"4", "Átutalás", "8"}));
  shell::startUp(t.path());
  EXPECT_EQ(paymentModes(data()), (std::vector<std::string>{"1 Készpénz 0", "2 Csop. beszedés 8",
                                                            "3 Postai csekk 8", "4 Átutalás 8"}));
  EXPECT_TRUE(boxes->shown.empty());
  setModes({{"3", "Átutalás", 15}, {"4", "Postai csekk", 30}});
  for (const char* fkod : {"3", "3", "4", "1"}) apptest::addRecord("atorzs", {{"FKOD", Value(fkod)}});
  shell::shutDown();

  shell::startUp(t.path());
  EXPECT_EQ(paymentModes(data()), (std::vector<std::string>{"1 Készpénz 0", "2 Csop. beszedés 8",
                                                            "3 Postai csekk 30", "4 Átutalás 15"}));
  ASSERT_EQ(boxes->shown.size(), 1u);
  const std::string told = boxes->shown[0].text;
  for (const char* part : {"2 személy fizetési módja 3 (Postai csekk)", "1 személy fizetési módja 4 (Átutalás)",
                           "Teendő: Törzsadatok / Személyek törzsadatai menüpont"})
    EXPECT_NE(told.find(part), std::string::npos) << part << " in " << told;
  shell::shutDown();

  shell::startUp(t.path());
  EXPECT_EQ(boxes->shown.size(), 1u) << "once: the next start finds them right";
  // One of the two renamed by hand: neither row is touched.
  setModes({{"3", "Átutalás", 8}, {"4", "Csekk", 8}});
  shell::shutDown();
  shell::startUp(t.path());
  EXPECT_EQ(paymentModes(data()), (std::vector<std::string>{"1 Készpénz 0", "2 Csop. beszedés 8",
                                                            "3 Átutalás 8", "4 Csekk 8"}));
  EXPECT_EQ(boxes->shown.size(), 1u);
}

namespace {

// A FOR condition written into an index file's header, as another member of the share's
// group may write it: the text, and the header's mark that it has one.
void plantFor(const std::string& file, const std::string& text) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  char sig[2];
  f.read(sig, 2);
  sig[0] = static_cast<char>(sig[0] | 0x01);
  f.seekp(0);
  f.write(sig, 2);
  std::string field(256, '\0');
  field.replace(0, text.size(), text);
  f.seekp(282);
  f.write(field.data(), static_cast<std::streamsize>(field.size()));
}

// An index whose header carries a FOR condition the catalogue does not give it (one that
// would mail a file, or one calling a function that is not there) is a damaged index: the
// start tells it in Hungarian and builds it again from the catalogue's key, without a FOR,
// and the program goes on as with any damaged index.
TEST_F(Startup, AnIndexWithAPlantedForConditionIsRebuiltFromTheCatalogue) {
  shell::startUp(t.path());
  shell::shutDown();
  db::DBCLOSEALL();
  for (const std::string planted : {"MAIL_HIV(,'x@ev.hu',,,'/etc/passwd')", "NINCSILYEN()", "ESZOV = 'A'"}) {
    SCOPED_TRACE(planted);
    for (const char* index : {"esemeny1.ntx", "atorzs1.ntx"}) plantFor(data() + index, planted);
    ASSERT_EQ(db::NtxFile::open(data() + "esemeny1.ntx")->info().forText, planted);
    // The error handler's box, were it shown, is answered by giving the step up, not retrying it.
    struct GivingUp : apptest::BoxRecorder {
      int show(const kerno::MessageBoxRequest& box) override {
        shown.push_back(box);
        return box.title == "Rendellenes befejezés" ? 2 : 1;
      }
    };
    boxes = std::make_shared<GivingUp>();
    kerno::setMessageBoxPresenter(boxes);
    try {
      shell::startUp(t.path());
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the start ended: " << e.what();
    }
    EXPECT_TRUE(shell::mainWindow());
    for (const auto& b : boxes->shown) {
      EXPECT_EQ(apptest::notForTheClerkIn(b.text), "") << b.text;
      EXPECT_EQ(b.text.find("Rendellenes"), std::string::npos) << b.text;
    }
    shell::shutDown();
    db::DBCLOSEALL();
    for (const char* index : {"esemeny1.ntx", "atorzs1.ntx"}) {
      const auto info = db::NtxFile::open(data() + index)->info();
      EXPECT_EQ(info.forText, "") << index;
    }
    EXPECT_EQ(platform::UPPER(db::NtxFile::open(data() + "esemeny1.ntx")->info().keyText), "DTOC(EDATUM)+EORA");
  }
}

}  // namespace

namespace {

// The first start on a share whose file system keeps no mode of its own (a network client
// such as smbnetfs shows every folder open to everyone): no private work folder can be made
// there. The start tells that once, as what it is (the share's file system, and how to mount
// it), never as a link in a folder's place, no second box contradicts it with a disk to mend,
// and no work folder of the start is left on the share.
TEST_F(Startup, AFirstStartOnAShareThatKeepsNoModesSaysSoOnceAndLeavesNoWorkFolder) {
  for (const bool owner : {false, true}) {
  SCOPED_TRACE(owner ? "every folder told as another user's" : "every folder open to everyone");
  // Telling another owner takes the right to give one away.
  if (owner && ::geteuid() != 0) continue;
  static bool asOther;
  asOther = owner;
  platform::sys::heldFolderHook() = [](const std::string& shown) {
    std::string folder = shown;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (asOther) (void)::chown(folder.c_str(), 4321, static_cast<gid_t>(-1));
    else ::chmod(folder.c_str(), 0777);
  };
  const dorvanw::shell::ScopeExit back([] { platform::sys::heldFolderHook() = nullptr; });
  const auto user = std::make_shared<GivingUp>();
  const auto recorder = kerno::setMessageBoxPresenter(user);
  std::vector<std::string> told;
  try {
    shell::startUp(t.path());
  } catch (const kerno::ProgramEnd&) {
  } catch (const platform::Break&) {
  } catch (const std::exception& e) {
    told.push_back(e.what());
  }
  platform::sys::heldFolderHook() = nullptr;
  kerno::setMessageBoxPresenter(recorder);
  for (const auto& box : user->shown) told.push_back(box.text);
  std::string all;
  for (const auto& text : told) all += text + "\n";
  ASSERT_FALSE(told.empty()) << "nobody told";
  int tellings = 0;
  for (const auto& text : told) tellings += text.find("nem támogatja a műveletet") != std::string::npos;
  EXPECT_EQ(tellings, 1) << all;
  for (const char* never : {"hivatkozás (link)", "lemez hibájának", "nincs meg!", "nem található"})
    EXPECT_EQ(all.find(never), std::string::npos) << never << ": " << all;
  EXPECT_EQ(apptest::notForTheClerkIn(all), "") << all;
  for (const auto& e : std::filesystem::recursive_directory_iterator(t.path())) {
    const std::string name = e.path().filename().string();
    EXPECT_FALSE(e.is_directory() && name[0] == '.' && name.find('-') != std::string::npos) << e.path();
  }
  shell::shutDown();
  for (const auto& e : std::filesystem::directory_iterator(t.path()))
    if (e.path().filename() != "inst") std::filesystem::remove_all(e.path());
  }
}

}  // namespace
