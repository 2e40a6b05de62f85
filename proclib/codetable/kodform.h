#pragma once
// What the code table's forms share: their presentation (pale grey, "8.Arial") and the
// blocks their buttons run.

#include <functional>

#include "platform/core/value.h"
#include "platform/gui/presparam.h"

namespace kerno::kodform {

inline constexpr long kBackground = 15;

// The caller's presentation parameters with the forms' background and font appended.
inline platform::Value params(platform::Value pp) {
  if (!pp.isArray()) pp = platform::Value::array();
  pp.items().push_back(platform::Value::array({platform::Value(platform::gui::pp::Bg), platform::Value(kBackground)}));
  pp.items().push_back(platform::Value::array({platform::Value(platform::gui::pp::Font), platform::Value("8.Arial")}));
  return pp;
}

// A block that runs f and answers NIL.
inline platform::Value action(std::function<void()> f) {
  return platform::Value::block([f = std::move(f)](const platform::Args&) {
    f();
    return platform::Value();
  });
}

}  // namespace kerno::kodform
