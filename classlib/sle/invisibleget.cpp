#include "classlib/sle/invisibleget.h"

namespace vexa2 {

InvisibleGet::InvisibleGet(const platform::Value&, const platform::Value&, platform::Value block, std::string name,
                           std::string picture)
    : GetEngine(std::move(block), std::move(name), std::move(picture)) {
  setDecimalSign(U',');
}

std::shared_ptr<InvisibleGet> INVISIBLEGET(platform::Value block, const std::string& picture) {
  return std::make_shared<InvisibleGet>(platform::Value(), platform::Value(), std::move(block), std::string(), picture);
}

}  // namespace vexa2
