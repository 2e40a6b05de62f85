#pragma once
// The records read from DBF files by this process so far (read-ahead included), and the
// reads that fetched them, for measuring how many records a move touches and how often it
// goes to the file.

#include <cstdint>

namespace platform::db {
std::uint64_t recordsRead();
std::uint64_t recordReadCalls();
}  // namespace platform::db
