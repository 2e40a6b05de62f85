#pragma once
// Tests' injected failures of the program's own writes, syncs, renames and links, so that a
// test can make a chosen one fail as on a full disk (ENOSPC), an I/O error (EIO) or a refused
// permission (EACCES). Every place that writes a table, index, memo, mark, journal or unit file
// asks injectedWriteFault() before the call; a non-zero answer is the errno it then fails with,
// the call not being made. Always null in the program.

#include <string>

namespace platform::sys {

enum class WriteOp { Write, Sync, Rename, Link, Create };

extern int (*writeFaultHook)(WriteOp op, const std::string& path);

inline int injectedWriteFault(WriteOp op, const std::string& path) {
  return writeFaultHook ? writeFaultHook(op, path) : 0;
}

}  // namespace platform::sys
