#pragma once
// The DLL-call facility without DLLs: no library is ever loaded. Calls by name go to a
// table of built-in stand-ins keyed "MODULE!function" (case-insensitive, ".DLL" optional);
// a module outside the table cannot be loaded (handle 0) and an unknown function raises
// an error - never a silent 0 that a caller could take for success.
//
// Arguments: numbers as 32-bit integers, texts as texts; a stand-in may write into its
// argument vector to answer by reference (the caller reads the vector back).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::sys {

using DllFunction = std::function<Value(std::vector<Value>& args)>;

inline constexpr int DLL_STDCALL = 32;
inline constexpr int DLL_SYSTEM = 128;

// Adds or replaces a stand-in ("USER32", "GetSystemMetrics"). The GUI layer registers
// the window functions this way.
void registerDllFunction(std::string_view module, std::string_view function, DllFunction fn);
bool dllFunctionExists(std::string_view module, std::string_view function);

// A handle for a module the table knows (any function registered under it), else 0.
std::uintptr_t DllLoad(std::string_view name);
bool DllUnload(std::uintptr_t handle);
// A call template; raises (RuntimeError) for an unknown handle or function.
struct DllTemplate {
  std::string module, function;
  int convention = DLL_STDCALL;
};
DllTemplate DllPrepareCall(std::uintptr_t handle, int convention, std::string_view function);
Value DllExecuteCall(const DllTemplate& t, std::vector<Value>& args);
// Load, call and unload in one: the module by name or by handle.
Value DllCall(const Value& moduleOrHandle, int convention, std::string_view function, std::vector<Value>& args);

}  // namespace platform::sys
