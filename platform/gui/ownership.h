#pragma once
// Which window a top-level window belongs to. A window with an owner of the program is a
// dialog to the window manager, transient for the window the user opened it from, so that
// it stays above that window whatever the user clicks; an application-modal window stays
// above the whole program.

#include <memory>
#include <string>

class QWidget;

namespace platform::gui {

class Window;
class VygDialog;
using WindowPtr = std::shared_ptr<Window>;

// Whether the window belongs to another window of the program: an owner that is neither
// the desktop nor itself.
bool hasOwnerWindow(const Window& w);
// A top-level window with an owner about to be shown: the window manager is told which
// window it stays above (owningTopLevel).
void attachToOwnerTop(Window& w);

// The application-modal windows on screen, innermost last: a modal window announces itself
// while it runs and withdraws when it ends.
void pushModalTop(QWidget* top);
void popModalTop(QWidget* top);
// The innermost application-modal window on screen, nullptr when none runs.
QWidget* innermostModalTop();
// The top-level widget a top-level window being shown belongs to (nullptr: none): the
// program's active window when it takes input (the user opened the window from it: a modal
// dialog, or a window opened from that); else the innermost running modal window, for
// nothing else can be used meanwhile; else its owner; else the application window.
QWidget* owningTopLevel(const QWidget* self, const WindowPtr& owner);

// The outer width a framed top-level window needs for the window manager to show its whole
// title: the title in a bold title-bar font, plus room for the window's icon and buttons.
int titleBarWidth(const std::string& title);
// How much wider than an outer width the dialog must be for its whole title to show.
double titleShortfall(const VygDialog& d, double outerWidth);

}  // namespace platform::gui
