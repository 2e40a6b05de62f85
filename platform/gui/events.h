#pragma once
// The program's event queue. Qt's input events (keys, mouse, wheel, close requests, focus,
// activation) are translated to {code, mp1, mp2, target} and appended here; the program reads
// the queue (AppEvent) and dispatches (target->handleEvent), and the default handleEvent
// replays the original Qt event to the widget. Paint and resize go to the windows directly.
// Posting (PostAppEvent, postToGui) is allowed from any thread; everything else belongs to
// the GUI thread.

#include <cstddef>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "platform/core/value.h"

namespace platform::gui {

class Window;

namespace ev {
inline constexpr int Base = 1048576;
inline constexpr int User = 134217728;  // user events: User + n
inline constexpr int Keyboard = 1048580;
inline constexpr int LbDown = 1048583;
inline constexpr int LbDblClick = 1048584;  // proposal: not given by the program
inline constexpr int RbDown = 1048585;
inline constexpr int LbUp = 1048586;
inline constexpr int RbUp = 1048588;         // proposal
inline constexpr int LbClick = 1048589;
inline constexpr int RbClick = 1048590;      // proposal
inline constexpr int Motion = 1048598;
inline constexpr int Wheel = 1048600;        // proposal: mp2 {modifier flags, rotation}
inline constexpr int Enter = 1048601;        // proposal: the mouse entered the window
inline constexpr int Leave = 1048602;        // proposal: the mouse left it
inline constexpr int Activate = 1048609;     // push button activation
inline constexpr int Resize = 1048625;
inline constexpr int Paint = 1048626;
inline constexpr int SetInputFocus = 1048628;
inline constexpr int KillInputFocus = 1048629;
inline constexpr int SetDisplayFocus = 1048630;   // top-level window activated
inline constexpr int KillDisplayFocus = 1048631;  // top-level window deactivated
inline constexpr int Close = 1048632;
inline constexpr int ItemMarked = 1048848;
inline constexpr int ItemSelected = 1048850;
inline constexpr int Selected = 1048912;  // option control selected / toggled
inline constexpr int SpinUp = 1048928;
inline constexpr int SpinDown = 1048929;
inline constexpr int Scroll = 1048992;    // proposal: mp1 {pos, command}
inline constexpr int BrowseItemMarked = 1048976;
inline constexpr int BrowseItemSelected = 1048977;
inline constexpr int BrowseRbDown = 1048978;
inline constexpr int BrowseHeaderRbDown = 1048979;
inline constexpr int BrowseFooterRbDown = 1048980;
inline constexpr int TreeItemMarked = 1049088;
inline constexpr int TreeItemSelected = 1049089;
inline constexpr int TreeItemExpanded = 1049090;
inline constexpr int TreeItemCollapsed = 1049091;
inline constexpr int MenuItemSelected = 1049344;  // proposal: mp1 item position
inline constexpr int MenuItemMarked = 1049345;    // proposal
inline constexpr int DbNotify = 1049600;
constexpr int user(int n) { return User + n; }
}  // namespace ev

// The original Qt event behind a queued input event (opaque outside the layer).
struct NativeEvent;

struct QueuedEvent {
  int code = 0;
  Value mp1;
  Value mp2;
  ObjectPtr target;
  std::shared_ptr<NativeEvent> native;
};

// Waits (processing Qt's events) until the queue has an event and takes it; with a time-out
// in hundredths of a second, 0 when it passes. No time-out (0) waits as long as it takes.
// An event whose code (or, for keys, whose key code) has a block bound by SetAppEvent runs
// that block with (mp1, mp2, target) and is not returned.
int AppEvent(Value& mp1, Value& mp2, ObjectPtr& target, int timeoutHs = 0);
int AppEvent(int timeoutHs = 0);
// Makes the AppEvent that waits now (or else the next one called) return 0 at once, as on a
// time-out, so that its loop looks at its end condition again: for a loop ended from a timer
// or another handler run while it waits. Callable from any thread.
void wakeAppEvent();
// The session ends (a log-out or a shutdown): nobody is there to answer. The program's
// windows that wait for input leave as their Esc leaves them, and the waits they run are
// woken to see it. Callable from any thread (a signal's notifier); false takes it back
// (tests, a new run).
void setSessionEnding(bool ending);
bool sessionEnding();
// The same, with what came meanwhile and is no input handled first (the notifier of a
// session-end signal among it): a long loop on the GUI thread asks this at each step, so
// that a log-out ends it at its next step and not at its end.
bool sessionEndingNow();
// The display's connection closed (a log-out whose window system ends the display, the
// display server's crash): Qt tells it by its warning and ends the process right after it,
// from inside its event processing. lost runs first, once, on the GUI thread, where no
// window can be used any more, and may end the process itself (the program ends there as at
// the session's end in a wait). Empty: Qt's end as it is.
void onDisplayLost(std::function<void()> lost);
// Whether Qt's message is that warning (the X11 or the Wayland connection broke).
bool isDisplayLostMessage(const std::string& message);
// The wait cursor of a task: shown from the task's start while it works without a window of
// its own, taken away whenever the program waits for input (a modal window's loop, the main
// loop), and shown again when a modal window the task opened has ended. GUI thread only.
void setTaskBusy(bool running);
void resumeTaskBusy();
bool busyCursorShown();
// The code of the next event without taking it; 0 when the queue is empty.
int NextAppEvent();
int NextAppEvent(Value& mp1, Value& mp2, ObjectPtr& target);
// Appends an event; callable from any thread; events are read in posting order.
bool PostAppEvent(int code, Value mp1 = {}, Value mp2 = {}, ObjectPtr target = {});
// Drops the pending events of the listed codes (an empty list: all of them); the rest keep
// their order.
void REMOVEEVENT(const std::vector<int>& codes);
// Drops the pending key events only.
void CLEARKEYBUFFER();
// The codes of the user's input: keys, mouse buttons, wheel turns.
const std::vector<int>& inputEventCodes();
// Appends an event ahead of the user's input still waiting (keys, clicks, wheel turns): a
// focus change the program made, handled before the keys typed ahead of it reach the window
// that got the focus. Callable from any thread.
bool PostAppEventAheadOfInput(int code, Value mp1 = {}, Value mp2 = {}, ObjectPtr target = {});
// Drops the pending key events but the characters typed: a focus move leaves the repeats of a
// key that moves the focus (a held Tab or Down) behind, and the text typed ahead for the next
// field (each key goes to the field with the focus when it is taken).
void dropKeysButCharacters();
// Drops the input typed or clicked before now that nothing has read yet: what Qt held back
// while a wait took no user input (delivered into nothing here) and the keys, clicks and
// wheel turns waiting in the queue. For a window that must take its answer only from what
// is pressed while it is on the screen.
void dropTypeAhead();
// Refuses the user's input for the next hs hundredths (on the clock the waits run on, the
// tests' virtual one while it is on): the keys, clicks and wheel turns pressed meanwhile go
// nowhere, and so do the keys held down now until they are let go (their repeats
// included). For a window that comes up unasked, whose first moment's keys were meant for
// the window behind it, and for the window behind one that went by itself, whose next keys
// were meant for the one that went.
void refuseInputFor(int hs);
// Dispatches every event pending now (Qt's included), dropping the listed codes; no wait.
void YIELDEVENTLOOP(const std::vector<int>& skipCodes = {});
// Takes and dispatches at most one event, waiting for it at most maxWaitHs (0: only one
// pending now); its code or 0.
int processOnePending(int maxWaitHs = 1);
// Processes pending input for up to hs hundredths (Qt's events and the queue).
void pollKeyboard(int hs);
// Puts what a window shows on the screen now, for a window that a long loop on the GUI
// thread keeps changing (a progress window): its title and its pending drawing. A window
// just shown is first waited for until the window manager has mapped it (a second at most;
// meanwhile paint, timer and queued calls go on, no user input and no event of the queue).
void showNow(Window& w);
// Runs fn on the GUI thread from its event loop; callable from any thread.
void postToGui(std::function<void()> fn);
// Runs fn on the GUI thread and waits until it has run (on the GUI thread itself, or without
// a GUI: at once); what fn throws is thrown here. For a worker that needs the user's answer
// (an error box): the GUI thread must not be waiting for that worker meanwhile.
void runOnGuiAndWait(const std::function<void()>& fn);

// Sends an event to its target: a window's handleEvent, or the method "handleEvent" of any
// other object that has one. Used by the program's loops.
void dispatchEvent(int code, const Value& mp1, const Value& mp2, const ObjectPtr& target);

// The application event table: the block bound to a code or key code (NIL when none), and
// binding one (NIL unbinds); returns the previous block.
Value SetAppEvent(int code);
Value SetAppEvent(int code, Value block);

// The last event the GUI thread took from the queue.
QueuedEvent lastEvent();

// The main loop: reads and dispatches until wantToClose answers true.
void APPEXEC(const std::function<bool()>& wantToClose);
// The application type: 3, a window application.
int APPTYPE();

// A snapshot of the pending events (for tests and diagnostics).
std::vector<QueuedEvent> pendingEvents();

// Appends an event made by the layer's input translation (GUI thread).
void enqueue(QueuedEvent e);

// Whether the calling thread is the GUI thread; the layer asserts it in debug builds.
bool isGuiThread();
void assertGuiThread();

// An exception thrown by program code run from inside a Qt handler (paint, resize, a queued
// call) cannot cross Qt's frames: it is kept and rethrown by the next AppEvent or
// YIELDEVENTLOOP of the GUI thread.
void keepCallbackError(std::exception_ptr e);
void rethrowCallbackError();
// Runs fn and keeps what it throws.
void runGuarded(const std::function<void()>& fn);

}  // namespace platform::gui
