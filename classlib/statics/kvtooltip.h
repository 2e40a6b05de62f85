#pragma once
// kvTooltip, the mixin that gives a control its tooltip text. Showing the text is the
// tooltip dispatcher's work; it asks the control through Tooltip from its own thread, so
// the text is kept under a lock and only ever replaced as a whole.

#include <mutex>
#include <string>

#include "platform/core/object.h"

namespace vexa2 {

class kvTooltip {
 public:
  static const platform::ClassInfo& staticClassInfo();
  virtual ~kvTooltip() = default;

  // The text becomes empty, then the argument when it is a text.
  kvTooltip& Init(const platform::Value& text = {});
  // A text argument replaces the text; anything else leaves it.
  kvTooltip& Create(const platform::Value& text = {});
  // The text before the call; an assigned text replaces it, any other value is ignored.
  std::string Tooltip() const;
  std::string Tooltip(const platform::Value& text);

 private:
  mutable std::mutex mutex_;
  std::string cTooltip;
};

// The class table of kvTooltip.
const platform::ClassInfo& KVTOOLTIP();

}  // namespace vexa2
