#pragma once
// InvisibleGet, the edit engine under every entry field: the Get that holds the value, the
// picture, the edit buffer and the cursor, and draws nothing. The field shows the buffer
// itself. Numbers are kept with a decimal comma, the way the forms show amounts.

#include <memory>
#include <string>

#include "platform/core/value.h"
#include "platform/text/getengine.h"

namespace vexa2 {

class InvisibleGet : public platform::GetEngine {
 public:
  // Row and column are taken for the runtime's signature only: the engine has no place on
  // a screen.
  InvisibleGet(const platform::Value& row, const platform::Value& col, platform::Value block, std::string name,
               std::string picture);

  // The engine never draws.
  InvisibleGet& display() override { return *this; }
  // A value other than NIL becomes Original, the value Undo returns to.
  InvisibleGet& SetOriginal(const platform::Value& v) {
    GetEngine::SetOriginal(v);
    return *this;
  }
};

// Makes a new engine, as the class function's New does.
std::shared_ptr<InvisibleGet> INVISIBLEGET(platform::Value block, const std::string& picture);

}  // namespace vexa2
