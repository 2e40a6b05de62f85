#pragma once
// A text memvar of the run for the text list engine ("" when it is missing or not a text).

#include <string>

namespace kerno::textlist {

std::string pubText(const char* name);

}  // namespace kerno::textlist
