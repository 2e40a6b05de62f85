#pragma once
// The library's own error system for programs built on it: an installer that puts the
// library's handler (or a caller's, or the one in force at the first call) into force and
// sets the folder of the error logs; the handler, which settles a few recoverable errors
// silently and otherwise offers the choices the error allows; and numbered error logs
// "xerr000.txt" to "xerr999.txt".

#include <optional>
#include <string>

#include "platform/core/errorsys.h"

namespace vexa2 {

// choice: a code block is installed; "VEXA" installs VEXAERROR, "NATIVE" the handler that
// was in force at the first call (case and blanks ignored); anything else installs nothing.
// folder: an existing folder becomes the log folder. Returns the handler in force before.
platform::ErrorHandler SETERRORSYSTEM(const platform::Value& choice = {}, const std::optional<std::string>& folder = std::nullopt);
// The handler: true retries, false takes the default, a number is the operation's result;
// it may also raise the error to the innermost recovery scope or end the program.
platform::Value VEXAERROR(platform::ErrorObject& e);
// The message text of the error (";" separates its lines).
std::string ERRORMESSAGE(const platform::ErrorObject& e);
// Writes one error log; its file name, "" when none could be created.
std::string ERRORLOG(const platform::ErrorObject& e, int skip = 2);
// The log folder ("" for the current folder).
std::string errorLogFolder();

}  // namespace vexa2
