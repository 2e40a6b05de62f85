#pragma once
// VEXA2, the application class library.

namespace vexa2 {
// The library's version text.
const char* libraryVersion();
}  // namespace vexa2
