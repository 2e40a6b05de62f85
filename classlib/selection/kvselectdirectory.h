#pragma once
// The folder dialog of the forms: the user picks a folder (any file in it will do).

#include <string>

#include "platform/core/value.h"

namespace vexa2 {

// KVSELECTDIRECTORY(parent, title, start folder, three network-drive flags): the chosen
// folder ending in "/", or "" when the user cancels. The parent defaults to the application
// window, the title to "Mappa kijelölése", the start folder to the root. While one call's
// dialog is open, another call answers "" at once.
std::string KVSELECTDIRECTORY(const platform::Value& parent = {}, const std::string& title = "Mappa kijelölése",
                              const std::string& start = "/", bool flag1 = false, bool flag2 = false,
                              bool flag3 = false);

}  // namespace vexa2
