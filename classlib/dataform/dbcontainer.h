#pragma once
// kvDbContainer: a named list of data servers and work areas, so that a form (or a data
// dictionary) can close what it opened by name or all at once.

#include <string>
#include <string_view>

#include "platform/core/object.h"

namespace vexa2 {

class kvDbContainer : virtual public platform::Object {
  PLATFORM_CLASS();

 public:
  kvDbContainer() = default;
  kvDbContainer& Init();
  // item: a data server object or a work area number; stored under the upper-cased name
  // (an entry of that name is replaced). Anything else, or an empty name, is ignored.
  kvDbContainer& AddDbContainer(std::string_view name, const platform::Value& item, bool flag1 = false,
                                bool flag2 = false, bool flag3 = false);
  // The item of that name (0 when none); with no name, an array of every item.
  platform::Value GetDbContainer(std::string_view name) const;
  platform::Value GetDbContainer() const;
  // Closes the named item and forgets it; with no name every item whose first flag is set
  // (all of them with all), then empties the list.
  kvDbContainer& CloseDbContainer(std::string_view name = {}, bool all = false);

 protected:
  platform::Value aDbContainer;  // {{NAME, item, flag1, flag2, flag3}, ...}
  platform::Value aLock;
};

const platform::ClassInfo& KVDBCONTAINER();

}  // namespace vexa2
