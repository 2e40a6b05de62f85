#pragma once
// Memvars: PUBLIC ones in one registry for the run, PRIVATE ones dynamically scoped.
// Names are case-insensitive. Resolution: innermost private, then public.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform {

// Creates a public (holding .F. unless a value is given); an existing one keeps its value
// unless a value is given.
void publicDeclare(std::string_view name);
void publicDeclare(std::string_view name, Value value);
void publicRelease(std::string_view name);
bool memvarExists(std::string_view name);

// Reads the visible memvar (innermost private, then public); nullopt when none.
std::optional<Value> memvarGet(std::string_view name);
// Assigns the visible memvar; a name that is neither private nor public becomes a private
// of the innermost frame (a public when no frame is open).
void memvarSet(std::string_view name, Value value);

// A routine's PRIVATE declarations: the variables vanish when the frame is destroyed.
// Frames are per thread and nest; an inner frame may declare a name again (shadowing).
class PrivateFrame {
 public:
  PrivateFrame();
  ~PrivateFrame();
  PrivateFrame(const PrivateFrame&) = delete;
  PrivateFrame& operator=(const PrivateFrame&) = delete;
  void declare(std::string_view name, Value value = {});
};

}  // namespace platform
