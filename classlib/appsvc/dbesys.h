#pragma once
// Database-engine start-up: the engines a program names are loaded (and the compound ones
// built from a data and an order component) in one go, one of them becomes the default;
// and the library's version.
//
// The engines of the table are known by name; which of them this runtime can really give
// is the engine driver's answer: the built-in driver loads the DBF, NTX, SDF and delimited
// components and builds DBFNTX, and refuses the others.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vexa2 {

// Names an engine for the start-up (all eight without a name); false for an unknown name.
bool USEDBE(const std::optional<std::string>& dbe = std::nullopt, std::optional<bool> makeDefault = std::nullopt);
// A copy of the names of the engines that are ready.
std::vector<std::string> GETDBELIST();
// After the start-up: adds a name to, or removes one from, the ready list.
void ADDDBE(const std::string& dbe);
void REMOVEDBE(const std::string& dbe);
// The default engine's name before the call; a listed name becomes the default.
std::string DEFAULTDBE(const std::optional<std::string>& dbe = std::nullopt);
// Sets up every named engine; false when one failed (after its error box).
bool KVDBESYS();

std::string KVVERSION();
// Shows the library's version box.
void KVVERSIONINFO();

// The runtime's engine functions.
struct DbeDriver {
  std::function<bool(const std::string& name, bool component)> load;
  std::function<bool(const std::string& name, const std::string& data, const std::string& order)> build;
  std::function<void(const std::string& name)> setDefault;
};
DbeDriver setDbeDriver(DbeDriver driver);
// Back to the state before any engine was named (tests).
void resetDbeState();

}  // namespace vexa2
