#include "app/shell/mainwin.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>

#include "app/invoices/invoicedoc.h"
#include "app/invoices/szlakep.h"
#include "app/shell/eventlog.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appwin/kvsdiapp.h"
#include "classlib/status/kvitem.h"
#include "classlib/status/kvprogressitem.h"
#include "classlib/status/kvstatusbar.h"
#include "classlib/status/kvtextitem.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "platform/sys/ini.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/myconfirmbox.h"
#include "proclib/table/nyit.h"
#include "proclib/table/otherwait.h"

namespace dorvanw::shell {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Value;

namespace {

std::shared_ptr<vexa2::kvSdiApp>& mainSlot() {
  static std::shared_ptr<vexa2::kvSdiApp> app;
  return app;
}

double pubNumber(const char* name) {
  const auto v = platform::memvarGet(name);
  return v ? v->numOr(0) : 0;
}

std::string pubText(const char* name) {
  const auto v = platform::memvarGet(name);
  return v ? v->textOr() : std::string();
}

// Whole numbers as decimal text without leading blanks.
std::string wholeText(double v) { return platform::ALLTRIM(platform::STR(v, 12, 0)); }

void storeGeometry(const vexa2::kvSdiApp& app) {
  const gui::Size size = app.currentSize();
  const gui::Point pos = app.currentPos();
  platform::sys::IniFile ini;
  ini.load(pubText("inifi"));
  ini.set("User", "Lastuserid", "");
  ini.set("Window", "LastWidth", wholeText(size.w));
  ini.set("Window", "LastHeight", wholeText(size.h));
  ini.set("Window", "LastXPos", wholeText(pos.x));
  ini.set("Window", "LastYPos", wholeText(pos.y));
  ini.save();  // a settings file that cannot be written does not keep the program from ending
}

}  // namespace

std::string mainTitle() {
  return pubText("pub_rendsz") + " " + pubText("pub_ver") + "    " +
         platform::PADC(platform::LEFT(platform::ALLTRIM(pubText("pub_tulaj")), 70), 70);
}

std::shared_ptr<vexa2::kvSdiApp> mainWindow() { return mainSlot(); }

namespace {
bool g_closeAsked = false, g_mainLoop = false;
}  // namespace

void destroyMainWindow() {
  // The run's main loop is over with its window: a program started again in the same process
  // is at its start until its own loop begins.
  g_mainLoop = false;
  if (auto app = mainSlot()) {
    // Destroyed, it is no longer the application object: a program started again in the
    // same process does not find the ended window (and its destroyed menu).
    app->destroy();
    mainSlot().reset();
  }
}

void APPSYS2() {
  const gui::Size size{pubNumber("xindWidth"), pubNumber("xindHeight")};
  gui::Point pos{pubNumber("xindX"), pubNumber("xindY")};
  if (pos.x == -100) {
    const gui::Size desk = gui::AppDesktop()->currentSize();
    pos = {static_cast<double>(static_cast<long>((desk.w - size.w) / 2)),
           static_cast<double>(static_cast<long>((desk.h - size.h) / 2))};
  }
  auto app = vexa2::INITSDIAPP(pos, size);
  app->setTitle(mainTitle());
  app->icon = 2;
  app->SetSplash(Value(2004));
  app->SetQueryClose(Value::block([](const platform::Args&) { return Value(KILEPFUN()); }));
  app->create();
  vexa2::SETINSERTMODE(true);

  auto bar = std::dynamic_pointer_cast<vexa2::kvStatusBar>(app->CreateStatusbar());
  platform::setPub("oSbar", bar ? Value(platform::ObjectPtr(bar)) : Value());
  if (bar) {
    auto progress = std::make_shared<vexa2::kvProgressItem>(bar, Value(200));
    progress->SymName(Value("ProgressBar"));
    progress->Style(Value(3));
    progress->Color(Value(9));
    progress->Tooltip(Value("Folyamatjelző"));
    bar->AddItem(progress);
    auto spacer = std::make_shared<vexa2::kvItem>(bar, Value(15));
    spacer->Style(Value(4));
    bar->AddItem(spacer);
    auto text = std::make_shared<vexa2::kvTextItem>(bar, Value(100));
    text->SymName(Value("TextMsg"));
    text->Style(Value(3));
    bar->AddItem(text);
  }
  mainSlot() = app;
}

bool unprintedInvoicesExist() {
  SelectedAreaGuard back;
  bool prepared = false;
  {
    // A task may still hold szlafej (the preview of a print the exit breaks into): its area
    // is read and left on its order and record.
    const UseTable szlafej("szlafej", true);
    const int order = db::DBSETORDER(3);
    const long here = db::RECNO();
    const ScopeExit restore([&] {
      db::DBSETORDER(order);
      db::DBGOTO(here);
    });
    // The status sought is a text: an order of another key type cannot hold it.
    if (db::ORDSETFOCUS() != 3 || platform::typeOf(db::ORDKEY()) != "C") return false;
    prepared = db::DBSEEK(Value("1"), false);
  }
  return prepared || !invoices::owedPrints().empty();
}

namespace {

int g_closePipe[2] = {-1, -1};
bool g_reminding = false;  // the close handler's reminder is on screen
int g_sessionEnds = 0;     // the session ends read so far

void onSessionEnd(int) {
  const int saved = errno;
  const char c = 1;
  (void)!::write(g_closePipe[1], &c, 1);
  errno = saved;
}

// The session's end: the program ends as its window's close does, without the question
// and without the reminder (what is owed stays owed, and the next start offers it). At the
// reminder the box goes as if left for later, and the close under way ends the program.
// During a task it waits for the task's end (MENUIR), which it does not forget.
void closeAsked() {
  // Nobody is there to answer: every box, of the start, of a task, of the error handler,
  // answers as its Esc does, now and from now on.
  kerno::sessionEnds();
  if (!g_mainLoop) return;
  if (g_reminding) {
    g_closeAsked = false;
    return;
  }
  const auto kilephet = platform::memvarGet("kilephet");
  if (kilephet && !kilephet->logicalOr(true)) return;
  g_closeAsked = false;
  EESEMIR(std::string("A"), std::string("KILÉPÉS"));
  KILEPFUN(true, true, false);
  if (auto app = mainSlot()) app->WantToClose(true);
}

}  // namespace

void closeOnSessionEnd() {
  // The display gone (a log-out whose window system ends the display, its crash): the
  // session's end where no window can be used any more, so the program ends where it stands,
  // as at the session's end in a wait: "KILÉPÉS" logged, its markers let go, and the work in
  // hand left for the next start's journal (what the printer got is marked printed as it
  // gets it). Qt would end the process at once without any of that.
  gui::onDisplayLost([] {
    kerno::sessionEnds();
    kerno::giveUpProgram("A program képernyője megszűnt: a grafikus felülettel a kapcsolat megszakadt.", 1);
  });
  if (g_closePipe[0] >= 0 || !QCoreApplication::instance() || ::pipe2(g_closePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(g_closePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char buf[16];
    while (::read(g_closePipe[0], buf, sizeof buf) > 0) {
    }
    g_closeAsked = true;
    ++g_sessionEnds;
    closeAsked();
  });
  struct sigaction sa{};
  sa.sa_handler = onSessionEnd;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  // The terminal the program was started from closed, or a session that ends so: the same
  // end, not the kill that would leave the work in hand for the next start's undo. A program
  // started with these ignored (nohup, or in the background of a script, which ignores the
  // terminal's Ctrl+C for it) keeps them ignored: its starter said that the terminal's end
  // is not its own. Taken as the session's end, such a signal answered every box of the
  // start as its Esc, and a refusal the clerk had to read closed as it came up.
  for (const int sig : {SIGINT, SIGHUP}) {
    struct sigaction was{};
    if (::sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
  }
}

void mainLoopBegins() {
  g_mainLoop = true;
  if (g_closeAsked) closeAsked();
}

int sessionEndsRead() { return g_sessionEnds; }

void taskEnded() {
  if (g_closeAsked) closeAsked();
}

bool KILEPFUN(bool force, bool tablesReady, bool remind) {
  const auto kilephet = platform::memvarGet("kilephet");
  if (!force && kilephet && !kilephet->logicalOr(true)) return false;
  bool closing = true;
  if (!force) {
    auto app = mainSlot();
    closing = app && app->AppQueryClose();
    EESEMIR(std::string("A"), std::string("KILÉPÉS"));
  }
  if (closing) {
    if (auto app = mainSlot()) storeGeometry(*app);
    if (remind && tablesReady && unprintedInvoicesExist()) {
      const std::string cr = platform::CHR(13);
      g_reminding = true;
      ScopeExit reminded([] { g_reminding = false; });
      kerno::MYMSGBOX("A rendszerben még található már véglegesített tételekről számla," + cr +
                          "ami még nem került kinyomtatásra!" + cr + cr + "Kérem ezek mihamarabbi lekezelését!" +
                          invoices::waitingInvoicesText(),
                      std::nullopt, {}, std::string("13.Arial Bold"), 11);
    }
    db::DBCLOSEALL();
  }
  // Answered No, the program goes on as it was: between tasks no table is open, and the
  // print the start offers keeps the tables of its list on screen.
  return false;
}

void registerMainWindowProcedures() {
  platform::registerFunction("KILEPFUN", 0, 1, 'L', false,
                             [](const platform::Args& a) { return Value(KILEPFUN(a[0].logicalOr(false))); });
}

}  // namespace dorvanw::shell
