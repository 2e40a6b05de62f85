#pragma once
// Error objects of the table engine: the codes it raises and small helpers that fill an
// ErrorObject naming the file and what is wrong.

#include <string>
#include <string_view>

#include "platform/core/error.h"
#include "platform/core/errorsys.h"

namespace platform::db {

// Generic codes the engine raises besides those of platform::gen (numbers of the classic
// runtime family where platform::gen has none).
namespace dbgen {
inline constexpr int Corruption = 32;   // damaged file contents
inline constexpr int NoOrder = 36;      // seek without a controlling order
inline constexpr int Shared = 37;       // PACK/ZAP need an exclusive open
inline constexpr int ReadOnly = 39;     // write to a read-only area
inline constexpr int DupAlias = 18;     // alias already in use
inline constexpr int NoTable = 35;      // operation on an area without a table
inline constexpr int Create = 20;       // a file cannot be created
inline constexpr int Write = 24;        // a write failed
inline constexpr int Read = 23;         // a read failed
}  // namespace dbgen

// The sub-code of a failed write (dbgen::Write) that was a sync of a file or a folder: what
// it covered may never reach the disk though its pages count as written, and a later sync of
// the file would answer as if they had (Linux reports a writeback error once). Callers judge
// a failure by this kind, never by the words of its description.
namespace dbsub {
inline constexpr int Sync = 1;
}  // namespace dbsub
// Whether e is a failed sync.
inline bool isFailedSync(const ErrorObject& e) { return e.genCode == dbgen::Write && e.subCode == dbsub::Sync; }

// The beginning of the description of a table the engine will not open because its file
// contradicts itself (its header, its fields, its size); the file's name stands before it.
inline constexpr const char* kDamagedTable = "sérült tábla: ";
// Whether e is such an error.
inline bool isDamagedTable(const ErrorObject& e) {
  return e.genCode == platform::gen::OpenError && e.description.find(kDamagedTable) != std::string::npos;
}

// The words in the description of an index whose header holds a key or FOR text that a
// text read from a file may not be (one with effects, an unknown function, no expression):
// what follows them says which text and why, in the clerk's words.
inline constexpr const char* kRefusedIndexText = "a fejlécében álló ";
// That part of e's description, "" for any other error.
inline std::string refusedIndexTextOf(const ErrorObject& e) {
  const auto at = e.description.find(kRefusedIndexText);
  return at == std::string::npos ? std::string() : e.description.substr(at);
}

// The memo file a table's open did not find (the table itself is there): its path, "" for
// any other error. The engine names it in the description: "memo file <path> not found".
inline std::string missingMemoOf(const ErrorObject& e) {
  constexpr std::string_view head = "memo file ", tail = " not found";
  if (e.genCode != platform::gen::OpenError) return {};
  const auto at = e.description.find(head);
  if (at == std::string::npos) return {};
  const auto from = at + head.size();
  const auto end = e.description.rfind(tail);
  if (end == std::string::npos || end < from) return {};
  return e.description.substr(from, end - from);
}

ErrorObject makeError(int genCode, std::string description, std::string fileName = {},
                      int osCode = 0, std::string operation = {});
// Throws RuntimeError at once (faults with no sensible default: damaged data, I/O).
[[noreturn]] void fail(int genCode, std::string description, std::string fileName = {},
                       int osCode = 0);
// The same for a sync of a file or a folder that failed (isFailedSync).
[[noreturn]] void failSync(std::string description, std::string fileName, int osCode);
// The Windows-style OS code of an errno value.
int osCodeOf(int err);

}  // namespace platform::db
