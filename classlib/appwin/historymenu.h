#pragma once
// The application's one history menu (made by the menu classes when they build a history
// submenu). Until they exist, a program or test may register an object that answers
// AddItem and DelItem with a history entry.

#include "platform/core/value.h"

namespace vexa2 {

// The history menu, nullptr when there is none.
platform::ObjectPtr GETHISTORYMENU();
// Registers (or, with nullptr, forgets) the history menu; the previous one.
platform::ObjectPtr setHistoryMenu(platform::ObjectPtr menu);

}  // namespace vexa2
