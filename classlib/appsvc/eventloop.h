#pragma once
// The one GUI event loop of the program and the small queue services around it.

#include <optional>
#include <vector>

#include "platform/core/value.h"

namespace vexa2 {

// Runs until the application object reports WantToClose (read before each wait); an
// application object without WantToClose ends the loop after the first close event has
// been dispatched. Exec codes given replace the exec-event list first. F1 and Ctrl+F1 show
// the help of the target's form or of the target itself when a real help object is
// installed and the subject has a help link.
void APPEXEC(const std::optional<std::vector<int>>& execCodes = std::nullopt);
// Whether the application object has accepted its close (it reports WantToClose): the
// program is ending, and a window with a loop of its own (a list's preview) leaves it.
bool appWantsToClose();
// A copy of the exec-event list before the call; a list given replaces it (a copy). An
// event of a listed code whose first parameter is a code block runs that block with (second
// parameter, target) instead of being dispatched.
std::vector<int> SETAPPEXECEVENT(const std::optional<std::vector<int>>& codes = std::nullopt);
// The help keys of the program's event loops. F1 shows the help of the target's form (as
// formOf finds it), Ctrl+F1 that of the target itself, when a real help object is installed
// and the subject has a help link; the help request that follows a help key is dropped
// while helpFlag (the loop's own, true at its start) says so. True when the loop is to take
// the event no further.
bool takeHelpKey(int code, const platform::Value& mp1, const platform::ObjectPtr& target, bool& helpFlag,
                 platform::ObjectPtr (*formOf)(const platform::ObjectPtr&));
// Dispatches every waiting event, also those posted meanwhile, and returns when nothing
// waits; waiting events of the listed codes are dropped.
void YIELDEVENTLOOP(const std::optional<std::vector<int>>& dropCodes = std::nullopt);
// Drops the waiting events of the listed codes (an empty list: all); the others keep their
// order. Without a list nothing happens.
void REMOVEEVENT(const std::optional<std::vector<int>>& codes);
// Drops waiting keystrokes.
void CLEARKEYBUFFER();

}  // namespace vexa2
