#pragma once
// The invoice-addressee chooser of the person form.

#include <optional>
#include <string>
#include <utility>

#include "platform/gui/window.h"

namespace dorvanw::persons {

// Lets the user pick an addressee of szamla (the selected work area), or add and correct
// one first; the form given is the chooser's parent and owner. {SEKUL, SESZOV} of the one chosen as stored, nothing when left without a choice.
std::optional<std::pair<std::string, std::string>> chooseAddressee(const platform::gui::WindowPtr& form = nullptr);

}  // namespace dorvanw::persons
