#pragma once
// KERNO, the procedures library.

namespace kerno {
// The library's version text, as LIBVER checks it.
const char* libraryVersion();
}  // namespace kerno
