#pragma once
// The application object (the program's main window) and the lookups around it: its bars,
// the status-bar message line, the application-wide settings object and data dictionary,
// and the climbs up the window tree to a control's parent, form or dialog.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace vexa2 {

class kvInifile;

// The application object. A candidate that is a dialog (VygDialog) or character-mode window
// (VygCrt) becomes it; anything else is ignored. Before any window registered itself, the
// platform's application window (or, when none is announced, the desktop) is taken and kept.
platform::ObjectPtr GETAPP(platform::ObjectPtr candidate = nullptr);
platform::ObjectPtr APP(platform::ObjectPtr candidate = nullptr);
// Forgets the application object, so that the next GETAPP takes the platform's window or the
// desktop again: a program that ended and is started again in the same process must not reach
// the ended main window (or its destroyed menu) through it.
void forgetApp();
// The same, only when that object is the kept one.
void forgetApp(const platform::ObjectPtr& app);
platform::ObjectPtr APPWINDOW();
// The window handle of the application object (0 when it has no window).
long appWindowHandle();

// The menu bar, tool bar and status bar of the application object while it is a dialog of
// the library in application mode; nullptr otherwise.
platform::ObjectPtr APPMENU();
platform::ObjectPtr APPTOOLBAR();
platform::ObjectPtr APPSTATUSBAR();

// Shows text in the status bar (SetMessageEx with the four arguments as given): a colour
// number for this message only, a display time in hundredths, a tone flag. Without a status
// bar it goes to the installed status handler (a test or a program without a main window
// catches it there), else nowhere.
void SETSTATUSMESSAGE(const std::string& text, std::optional<long> colour = std::nullopt,
                      const platform::Value& time = {}, const platform::Value& tone = {});
using StatusHandler = std::function<void(const std::string& text, std::optional<long> colour,
                                         const platform::Value& time, const platform::Value& tone)>;
StatusHandler setStatusHandler(StatusHandler handler);

// The application's settings object: one given is kept for the rest of the run; asked
// with nothing while none is kept, one with no file is made and kept.
std::shared_ptr<kvInifile> APPINI(std::shared_ptr<kvInifile> ini = nullptr);
// The application's data dictionary (an object given replaces it); nullptr when none.
platform::ObjectPtr APPDIC(platform::ObjectPtr dictionary = nullptr);

// The window tree lookups. Each returns nullptr for a value that is no window or a chain
// of parents that ends without meeting its stop.
// The parent past the dialogs' internal drawing areas.
platform::ObjectPtr GETPARENT(const platform::ObjectPtr& window);
// The dialog, view, tab page or split panel that holds the window (or the window itself).
platform::ObjectPtr KVGETPARENTFORM(const platform::ObjectPtr& window);
// The dialog that holds the window (or the window itself).
platform::ObjectPtr GETPARENTDIALOG(const platform::ObjectPtr& window);
// The dialog or view that holds the focus.
platform::ObjectPtr GETACTIVEDIALOG();
// The dialogs inside the application window's drawing area, in creation order.
std::vector<platform::ObjectPtr> APPCHILDDIALOGS();

}  // namespace vexa2
