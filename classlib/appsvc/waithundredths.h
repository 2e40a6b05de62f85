#pragma once
// waitHundredths: the pause of the waiting loops (locks, busy files). On the GUI thread it
// keeps paint and timer events flowing (without taking user input), so a window never
// freezes while a lock is awaited; elsewhere it sleeps. Tests install their own hook.

#include <functional>

namespace vexa2 {

using WaitHook = std::function<void(int hundredths)>;

// Pauses for n hundredths of a second through the installed hook.
void waitHundredths(int n);
// Installs a hook (empty: the plain sleep); returns the previous one.
WaitHook setWaitHook(WaitHook hook);

}  // namespace vexa2
