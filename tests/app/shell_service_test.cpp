// The service entries on a started data directory: the code-table maintenance logs each
// change, the list stores log nothing, reindexing logs itself, a tool the program does not
// have is reported and the menu freed; the data browse waits for another workstation's
// protected task; the login accepts only the day's code of the installation's rule. And
// the about box: its version line, its width and its mail list.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <QtWidgets/QLineEdit>

#include "app/shell/about.h"
#include "app/shell/service.h"
#include "app/shell/startup.h"
#include "app/upkeep/vedo.h"
#include "programtest.h"
#include "classlib/appsvc/app.h"
#include "classlib/appwin/dynwinmenu.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/gui/harness.h"
#include "platform/gui/multicell.h"
#include "platform/gui/ownership.h"
#include "proclib/table/ujraind.h"
#include "platform/text/numbers.h"
#include "platform/time/dates.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace shell = dorvanw::shell;
using platform::Args;
using platform::Value;

namespace {

class Service : public apptest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    shell::startUp(t.path());
  }
};

TEST_F(Service, EntriesLogWhatTheyShouldAndAlwaysFreeTheMenu) {
  platform::registerFunction("KODKARBHIV", 0, 3, 'A', false, [](const Args&) {
    return Value::array({Value("Kód felvitel 01"), Value("Kód módosítás 02"), Value("Kód törlés 03")});
  });
  platform::registerFunction("GRAFTAR", 0, 1, 'U', false, [](const Args&) { return Value(); });
  // The reindex window's stand-in: one run, which its bracket logs when done, and one
  // window closed without a run.
  int runs = 1;
  platform::registerFunction("UJRAIND", 0, 2, 'U', false, [&runs](const Args&) {
    const kerno::ReindexRun run = kerno::reindexRun();
    for (; runs > 0; --runs) {
      if (run.begin) { EXPECT_TRUE(run.begin()); }
      if (run.end) run.end(1);
    }
    return Value();
  });
  EXPECT_TRUE(shell::KODTAR().logicalOr(false));
  EXPECT_EQ(shell::GRAHIV(true).numOr(-1), 0);
  EXPECT_EQ(shell::UJRAINDHIV().numOr(-1), 0);
  EXPECT_EQ(shell::UJRAINDHIV().numOr(-1), 0);
  EXPECT_EQ(events(), (std::vector<std::string>{"A|Belépés a rendszerbe", "|Kód felvitel 01", "|Kód módosítás 02",
                                                 "|Kód törlés 03", "|Újraindexelés"}));
  EXPECT_TRUE(platform::pub<bool>("kilephet"));

  // The saved-list manager is reached with the help flag; nothing goes to the handler.
  std::vector<std::string> errors;
  std::vector<bool> helps;
  platform::registerFunction("NYOMTAT", 0, 1, 'U', false, [&helps](const Args& a) {
    helps.push_back(a[0].logicalOr(false));
    return Value();
  });
  {
    platform::ErrorScope scope([&](platform::ErrorObject& e) {
      errors.push_back(e.operation);
      return Value();
    });
    EXPECT_EQ(shell::NYOMTATHIV(true).numOr(-1), 0);
  }
  EXPECT_EQ(helps, std::vector<bool>{true});
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(platform::pub<bool>("kilephet"));
  EXPECT_EQ(events().size(), 5u);
}

TEST_F(Service, TheDataBrowseWaitsForAnotherWorkstationsProtectedTask) {
  int toParent[2], toChild[2];
  ASSERT_EQ(::pipe(toParent), 0);
  ASSERT_EQ(::pipe(toChild), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    char c = 0;
    (void)!::write(toParent[1], dorvanw::upkeep::VEDO() ? "1" : "0", 1);
    (void)!::read(toChild[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(toParent[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  EXPECT_TRUE(shell::ADATBJAV().isNil());
  (void)!::write(toChild[1], "x", 1);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_EQ(boxes->shown.size(), 1u) << "only the lock's message";
  EXPECT_NE(boxes->shown[0].text.find("védett feladaton"), std::string::npos);
  EXPECT_EQ(events().size(), 1u) << "no event";
  EXPECT_TRUE(platform::pub<bool>("kilephet"));
}

TEST_F(Service, TheLoginTakesOnlyTheDaysCodeOfTheInstallationsRule) {
  const platform::Date today = platform::DATE();
  const std::string code = shell::serviceCode(today);
  // The rule of data/install.ini: (day * 37 + month * 211 + year * 7 + 509) mod 1000.
  const long n = (platform::DAY(today) * 37L + platform::MONTH(today) * 211L + platform::YEAR(today) * 7L + 509) % 1000;
  EXPECT_EQ(code, platform::STRZERO(static_cast<double>(n), 3));

  auto dlg = std::make_shared<shell::MUTIJEL>(std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP()));
  dlg->SetModal();
  dlg->create();
  EXPECT_EQ(dlg->getTitle(), "DBFmuti Bejelentkezés");
  EXPECT_EQ(dlg->sleszo->bufferLength, 6);
  EXPECT_TRUE(dlg->sleszo->unReadable);
  // What the user sees: the field on screen masks the code and takes six characters.
  auto* shown = qobject_cast<QLineEdit*>(dlg->sleszo->widget());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->echoMode(), QLineEdit::Password);
  EXPECT_EQ(shown->maxLength(), 6);
  std::vector<std::string> icons;
  int stillOpen = 0;
  const Value result = dlg->ShowModal(Value::block([&](const Args&) {
    dlg->Rendben();  // empty: nothing happens
    stillOpen += dlg->Status() == 1;
    dlg->sleszo->SetData(Value(code == "000" ? "001" : "000"));
    dlg->billkez();
    icons.push_back(dlg->ikon->caption());
    dlg->Rendben();  // wrong: the dialog stays
    stillOpen += dlg->Status() == 1;
    dlg->sleszo->SetData(Value(" " + code + " "));
    dlg->billkez();
    icons.push_back(dlg->ikon->caption());
    dlg->Rendben();
    return Value();
  }));
  EXPECT_EQ(stillOpen, 2);
  EXPECT_EQ(icons, (std::vector<std::string>{"3004", "3005"}));
  EXPECT_TRUE(result.logicalOr(false)) << "the trimmed entry is compared";
}

TEST_F(Service, AboutBoxVersionLineWidthAndMailList) {
  platform::setPub("p_valtozat", Value("RORO "));
  EXPECT_EQ(shell::aboutVersionLine(), "Ver: /v20m (Tarvisk változata)");
  platform::setPub("p_valtozat", Value("BELLO"));
  EXPECT_EQ(shell::aboutVersionLine(), "Ver: /v20m  (Bellomir változata)");
  platform::setPub("p_valtozat", Value("XXXXX"));
  EXPECT_EQ(shell::aboutVersionLine(), "Ver: /v20m ");

  shell::AboutTexts texts;
  texts.program = "DorvanW";
  texts.mail = {"a@b.hu", "c@d.hu"};
  auto box = shell::makeAboutBox(texts);
  EXPECT_EQ(box->getTitle(), "Program Információ");
  EXPECT_GE(box->nWidth, 200);
  // As wide as its texts need, or as its title needs when that is wider.
  EXPECT_EQ(box->currentSize().w, std::max(box->nWidth + 40, double(gui::titleBarWidth(box->getTitle()))));
  EXPECT_EQ(box->oMail->currentSize().h, 42);
  EXPECT_EQ(box->oMail->currentPos().y, 61);
  EXPECT_EQ(box->oMail->getCell(2, 1), "c@d.hu");
  // Its texts and its button stand in the middle of the frame (within the two pixels its
  // layout leaves), however the title widened it.
  auto centreOffset = [](const shell::JIXABOUT& b, const gui::Window& w) {
    const int left = w.widget()->mapTo(b.widget(), QPoint(0, 0)).x();
    return left + w.widget()->width() / 2 - b.widget()->width() / 2;
  };
  for (const gui::Window* w : {(const gui::Window*)box->oProg.get(), (const gui::Window*)box->oCim.get(),
                               (const gui::Window*)box->oMail.get()})
    EXPECT_NEAR(centreOffset(*box, *w), 0, 2);
  EXPECT_NEAR(centreOffset(*box, *box->pbCancel), 0, 3);
  const double narrow = box->nWidth;
  box->destroy();
  texts.firm = std::string(90, 'W');
  auto wide = shell::makeAboutBox(texts);
  EXPECT_GT(wide->nWidth, narrow) << "a long firm name widens the box";
  EXPECT_EQ(wide->oProg->currentSize().w, wide->nWidth);
  EXPECT_NEAR(centreOffset(*wide, *wide->oProg), 0, 2);
  EXPECT_NEAR(centreOffset(*wide, *wide->pbCancel), 0, 3);
  wide->destroy();

  // The time limit closes the box by itself; the entry closes the tables and frees the menu.
  texts.firm = "TAVO Szoftverház Kft.";
  texts.seconds = 1;
  auto timed = shell::JIXABOUTBOX(texts);
  EXPECT_TRUE(timed->WantToClose());
  EXPECT_NE(timed->Status(), 1);
}

}  // namespace
