#pragma once
// The console's display form of a value, as the runtime's line output shows it: texts as
// they are, numbers by the default number-to-text conversion, dates in the run's format,
// .T./.F., NIL, "{...}" for an array, "{||...}" for a block, an object's class name.

#include <string>

#include "platform/core/value.h"

namespace platform {

std::string displayForm(const Value& v);

}  // namespace platform
