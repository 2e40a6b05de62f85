#pragma once
// The application-wide objects of the class library: the application object, its
// settings file object and its data dictionary, and the status-bar message line.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/value.h"

namespace vexa2 {

class kvInifile;

// The kept application object; an object given becomes it. Empty until the application
// window keeps one.
platform::ObjectPtr GETAPP(platform::ObjectPtr window = nullptr);
// The window handle of the application object (0 when there is none or it has no window).
long appWindowHandle();

// The application's settings object: one given is kept for the rest of the run; asked
// with nothing while none is kept, one with no file is made and kept.
std::shared_ptr<kvInifile> APPINI(std::shared_ptr<kvInifile> ini = nullptr);
// The application's data dictionary (an object given replaces it); empty when none.
platform::ObjectPtr APPDIC(platform::ObjectPtr dictionary = nullptr);

// Shows text in the status bar (a colour number for this message only). Does nothing
// until the status bar installs its handler.
void SETSTATUSMESSAGE(const std::string& text, std::optional<long> colour = std::nullopt,
                      const platform::Value& third = {}, const platform::Value& fourth = {});
using StatusHandler = std::function<void(const std::string& text, std::optional<long> colour,
                                         const platform::Value& third, const platform::Value& fourth)>;
StatusHandler setStatusHandler(StatusHandler handler);

}  // namespace vexa2
