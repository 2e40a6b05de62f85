#pragma once
// The records read from DBF files by this process so far (read-ahead included), for
// measuring how many records a move touches.

#include <cstdint>

namespace platform::db {
std::uint64_t recordsRead();
}  // namespace platform::db
