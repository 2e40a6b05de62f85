#include "app/persons/scval.h"

namespace dorvanw::persons {

std::optional<std::pair<std::string, std::string>> chooseAddressee(const platform::gui::WindowPtr&) { return std::nullopt; }

}  // namespace dorvanw::persons
