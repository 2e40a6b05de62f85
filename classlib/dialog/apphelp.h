#pragma once
// The application help object. Until a help object is installed, APPHELP answers a
// kvDummyHelp, the help that shows nothing.

#include <string>

#include "platform/core/object.h"

namespace vexa2 {

class kvDummyHelp : public platform::Object {
  PLATFORM_CLASS();

 public:
  std::string HelpFile;
};

// The help object (never nullptr).
platform::ObjectPtr APPHELP();
// Installs a help object (answering ShowHelp with a topic id); the previous one.
platform::ObjectPtr setAppHelp(platform::ObjectPtr help);

}  // namespace vexa2
