#pragma once
// The firm that makes the program, as the printed documents name it: every invoice's makers'
// line and every drawn list's footer say who made the program they came from.

namespace kerno {

inline constexpr const char* kMakerName = "TAVO Szoftverház Kft";

}  // namespace kerno
