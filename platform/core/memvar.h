#pragma once
// Memvars: PUBLIC ones in one registry for the run, PRIVATE ones dynamically scoped.
// Names are case-insensitive. Resolution: innermost private, then public.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

 private:
  std::size_t depth_;  // the number of frames of the thread below this one
};

// Typed access for C++ code. pub<T> reads a PUBLIC, memvar<T> the visible memvar (innermost
// private, then public). A name that does not exist throws RuntimeError (genCode 902), a
// value of another type TypeMismatch. Provided for Value, std::string, double, int, bool
// and Date.
template <class T>
T pub(std::string_view name);
template <class T>
T memvar(std::string_view name);
template <> Value pub<Value>(std::string_view name);
template <> std::string pub<std::string>(std::string_view name);
template <> double pub<double>(std::string_view name);
template <> int pub<int>(std::string_view name);
template <> bool pub<bool>(std::string_view name);
template <> Date pub<Date>(std::string_view name);
template <> Value memvar<Value>(std::string_view name);
template <> std::string memvar<std::string>(std::string_view name);
template <> double memvar<double>(std::string_view name);
template <> int memvar<int>(std::string_view name);
template <> bool memvar<bool>(std::string_view name);
template <> Date memvar<Date>(std::string_view name);
// Assigns a PUBLIC, creating it when absent.
void setPub(std::string_view name, Value value);

// SAVE TO path: writes the named visible memvars (names that do not exist are skipped) to a
// variable file as typed JSON. Texts, numbers with their width and decimals, dates,
// logicals, NIL, nested arrays, and objects whose class can be created by name (their
// members are written through the member accessors) are kept; code blocks are written as
// NIL. An array that contains itself cannot be saved. Throws RuntimeError on failure; the
// file is replaced only when the new one was written completely.
void memvarSave(const std::string& path, const std::vector<std::string>& names);
// RESTORE FROM path ADDITIVE: assigns every variable of the file as memvarSet does and
// returns their names. Throws RuntimeError when the file cannot be read or is not a
// variable file.
std::vector<std::string> memvarRestore(const std::string& path);

}  // namespace platform
