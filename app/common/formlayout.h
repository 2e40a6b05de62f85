#pragma once
// What the program's form layouts share.

#include "platform/core/value.h"
#include "platform/gui/presparam.h"

namespace dorvanw {

// The presentation parameters of a form layout with the forms' font "8.Arial" added.
inline platform::Value withFormFont(platform::Value presParam) {
  if (!presParam.isArray()) presParam = platform::Value::array();
  presParam.items().push_back(platform::Value::array({platform::Value(platform::gui::pp::Font), platform::Value("8.Arial")}));
  return presParam;
}

}  // namespace dorvanw
