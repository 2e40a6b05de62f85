#pragma once
// A store of values under ids for a whole process: a fixed table of numbered slots and a
// growing list of named values (names upper-cased and trimmed). A set may combine the new
// value with the stored one by an operator ("+", "-", "*", "/"); the store can be saved to a
// variable file and restored, replacing the process's store or merged into one.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/object.h"

namespace vexa2 {

class GlobalVar : public platform::Object {
  PLATFORM_CLASS();

 public:
  // count: the number of slots (1 when not given).
  GlobalVar& Init(std::optional<long> count = std::nullopt);
  GlobalVar& SetVar(const platform::Value& id, const platform::Value& value, const platform::Value& op = {});
  // An empty id: {names {{id, value}...}, slots {{n, value}...}} as copies. With indexes an
  // element of a copy of an array value; without, the stored value itself.
  platform::Value GetVar(const platform::Value& id = {}, const platform::Value& i1 = {},
                         const platform::Value& i2 = {}) const;
  GlobalVar& DelVar(const platform::Value& id = {});
  std::vector<std::string> ListID() const;
  long GetMax() const { return nMax; }
  // Writes the store as the variable "oGlobal"; throws the runtime's error when the file
  // cannot be written.
  GlobalVar& Save(const std::string& file);
  // Reads "oGlobal" back: merged into this store (default), or made the process's store.
  // A missing file or one without the variable changes nothing.
  GlobalVar& Restore(const std::string& file, std::optional<bool> merge = std::nullopt);

 protected:
  std::vector<std::pair<std::string, platform::Value>> aStack;
  std::vector<platform::Value> aNStack;
  long nMax = 1;
};

void GLOBALINIT(std::optional<long> count = std::nullopt);
void GLOBALSETVAR(const platform::Value& id, const platform::Value& value, const platform::Value& op = {});
void SETGLOBALVAR(const platform::Value& id, const platform::Value& value, const platform::Value& op = {});
platform::Value GLOBALGETVAR(const platform::Value& id = {}, const platform::Value& i1 = {},
                             const platform::Value& i2 = {});
platform::Value GETGLOBALVAR(const platform::Value& id = {}, const platform::Value& i1 = {},
                             const platform::Value& i2 = {});
void GLOBALDELVAR(const platform::Value& id = {});
void GLOBALSAVE(const std::string& file);
void GLOBALRESTORE(const std::string& file, std::optional<bool> merge = std::nullopt);
// The names; *count (when given) receives the number of slots.
std::vector<std::string> GLOBALLISTID(long* count = nullptr);

const platform::ClassInfo& GLOBALVAR();

}  // namespace vexa2
