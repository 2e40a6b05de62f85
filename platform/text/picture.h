#pragma once
// The picture language: TRANSFORM and the parsing shared with the Get edit engine.

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform {

std::string TRANSFORM(const Value& v, std::string_view picture);

}  // namespace platform
