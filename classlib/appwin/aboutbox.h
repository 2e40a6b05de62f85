#pragma once
// KVABOUTBOX: the about box of a program. For now a modal box of the box engine with the
// program, version, copyright and further lines under the title; the bitmap and the
// resource library are accepted and not shown.

#include <optional>
#include <string>

namespace vexa2 {

// Shows the box while modal (the default); returns whether it was shown.
bool KVABOUTBOX(const std::string& title, const std::string& program, const std::string& version,
                const std::string& copyright, const std::string& further, long bitmap = 0,
                const std::string& resourceLibrary = {}, std::optional<bool> modal = std::nullopt);

}  // namespace vexa2
