#pragma once
// The application's one window-list menu: the menu that lists the modeless dialogs on
// screen. Dialogs reach it here to add, check, grey and remove their entries.
//
// The window-list menu class itself comes with the menu classes; until then the list is
// whatever object a menu bar hands in (it answers addItem, GetItemNumber, checkItem,
// enableItem, disableItem and DelItem with a dialog or an entry number).

#include "platform/core/value.h"

namespace vexa2 {

// __CREATEDYNAMICWINMENU (a C++ name may not begin with two underscores). With a window-list
// object while none is kept: it is kept. With a text: the kept one is forgotten. Always the
// one kept (nullptr while there is none).
platform::ObjectPtr CREATEDYNAMICWINMENU(const platform::Value& menu = {});

}  // namespace vexa2
