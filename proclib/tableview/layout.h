#pragma once
// Presentation parameters the viewer's windows share: the designer font appended to the
// caller's list, and the system colours of entry fields and push buttons.

#include "platform/core/value.h"

namespace kerno::tableview {

inline platform::Value withFont(const platform::Value& presParam) {
  platform::Value p = presParam.isArray() ? presParam : platform::Value::array();
  p.items().push_back(platform::Value::array({15, "8.Arial"}));
  return p;
}

inline platform::Value entryColours() { return platform::Value::array({platform::Value::array({4, -47})}); }

inline platform::Value buttonColours() {
  return platform::Value::array({platform::Value::array({4, -40}), platform::Value::array({2, -58})});
}

}  // namespace kerno::tableview
