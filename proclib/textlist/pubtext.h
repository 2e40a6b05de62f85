#pragma once
// Small helpers of the text list engine: memvars of the run read as a text or a logical,
// and a code block that runs an action.

#include <functional>
#include <string>

#include "platform/core/value.h"

namespace kerno::textlist {

// "" when the memvar is missing or not a text.
std::string pubText(const char* name);
// false when the memvar is missing or not a logical.
bool pubLogical(const char* name);
// A block that runs the action and answers NIL (button activations, callbacks).
platform::Value action(std::function<void()> f);

}  // namespace kerno::textlist
