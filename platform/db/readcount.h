#pragma once
// The records read from DBF files by this process so far (read-ahead included), and the
// reads that fetched them, for measuring how many records a move touches and how often it
// goes to the file; the index pages read from the files of its trees (read-ahead
// included); and how often it waits for the disk.

#include <cstdint>

namespace platform::db {
std::uint64_t recordsRead();
std::uint64_t recordReadCalls();
std::uint64_t indexPagesRead();
// The reads that fetched them.
std::uint64_t indexReadCalls();
// The waits for a table's data to reach the disk (the syncs of commits and closes).
std::uint64_t tableSyncs();
// The looks at a mark file's path (inflight.h) to see that it still stands.
std::uint64_t markFileLooks();
}  // namespace platform::db
