#pragma once
// The outside helper library of the data server stack is bound but never loaded: there is
// nothing to load, and the answer is always true.

namespace vexa2 {
bool LOADVQEBASE();
}  // namespace vexa2
