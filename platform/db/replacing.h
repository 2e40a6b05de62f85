#pragma once
// The way the engine puts new files of one folder in place of old ones as one unit (a
// pack's table and its indexes): the procedures library gives its replacement unit here
// (proclib/table/replacement.h), which a start finishes or undoes after a kill. The engine
// alone, without it, puts only the table in place, by one rename.

#include <memory>
#include <string>

namespace platform::db {

class FileReplacement {
 public:
  virtual ~FileReplacement() = default;
  // The work folder the new files are written into (ending in "/"); "" when it could not
  // be made, and why() tells why.
  virtual const std::string& folder() const = 0;
  virtual const std::string& why() const = 0;
  // `incoming` (a file in folder()) takes the place of `target`.
  virtual void add(const std::string& target, const std::string& incoming) = 0;
  // A table the caller holds exclusively itself, old file and new: not held again.
  virtual void heldByCaller(const std::string& target) = 0;
  // Makes the moves: "" when every new file is in, else why not, every old file back (or,
  // when even that failed, left for the next start).
  virtual std::string run() = 0;
};

// Makes a unit of that kind for the folder `dir`. Null: the engine's own single rename.
extern std::unique_ptr<FileReplacement> (*fileReplacementHook)(const std::string& kind, const std::string& dir);

// The kind of a pack's unit.
inline constexpr const char* kPackReplacement = "pack";

}  // namespace platform::db
