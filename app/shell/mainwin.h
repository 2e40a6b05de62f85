#pragma once
// The program's one main window: a single-document application window with the menu bar
// built from the menu table, a status bar and the program's picture behind every task's
// dialogs; and its close handler, the only way the window closes.

#include <memory>

namespace vexa2 {
class kvSdiApp;
}

namespace dorvanw::shell {

// APPSYS2(): creates the main window (not shown) at xindX, xindY (centred on the desktop
// when xindX is -100) with the size xindWidth x xindHeight, its title, icon, picture and
// close handler, switches insert mode on, and gives it the status bar oSbar with the
// items "ProgressBar", a spacer and "TextMsg". The window becomes the application object.
void APPSYS2();
// The main window APPSYS2 made (nullptr before).
std::shared_ptr<vexa2::kvSdiApp> mainWindow();
// Destroys the main window (at the end of the program).
void destroyMainWindow();

// The title of the main window: program, version, four blanks and the owner's name
// centred in 70 characters.
std::string mainTitle();

// KILEPFUN([force]): the close handler. Refused while a menu task runs (kilephet .F.)
// unless forced: nothing asked, written or closed. Otherwise the quit question (unless
// forced) and the event "KILÉPÉS"; when the program is to end, the window's geometry and
// an empty last user go to the INI file and prepared invoices not yet printed are
// recalled; all tables are closed. Always .F.: the window's own close path is never taken,
// the event loop ends because the application wants to close. tablesReady false (the end
// after a restore, whose tables the next start brings up to date and whose indexes it may
// have to build first): no table is read for the reminder.
// remind false: no reminder (the session's end).
bool KILEPFUN(bool force = false, bool tablesReady = true, bool remind = true);

// The reminder of the close handler: .T. when szlafej holds a prepared invoice that has not
// been printed (status "1" on its third order). A third order whose key is not text
// answers no.
bool unprintedInvoicesExist();

// A session that ends (the desktop's log-out or shutdown sends SIGTERM), Ctrl+C in the
// terminal that started the program (SIGINT) or that terminal closed (SIGHUP) closes it as
// the window's close does, without
// the question and without the reminder (what is owed is offered at the next start), the
// event "KILÉPÉS" logged all the same; at the reminder the box goes as left for later. While
// a menu task runs it waits for the task's end (taskEnded), as that close does; a wait for
// another workstation gives up as its "Kilépés" does (the program ends there). Asked for
// before the main loop runs (during the start), it is done as the loop begins
// (mainLoopBegins).
// The display lost (its connection closed) is the session's end too: the program ends where
// it stands, as giving up a wait ends it ("KILÉPÉS" logged, its markers let go).
void closeOnSessionEnd();
void mainLoopBegins();
void taskEnded();
// How many session ends (signals) the main loop has read so far.
int sessionEndsRead();

// Registers KILEPFUN for evaluated texts.
void registerMainWindowProcedures();

}  // namespace dorvanw::shell
