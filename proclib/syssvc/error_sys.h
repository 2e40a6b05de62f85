#pragma once
// ERROR_SYS: installs the library's standard error handler. Until the error dialog and
// the error log exist, the handler does what the runtime's own default did: an open
// refused because another workstation holds the file, and an append refused by a lock,
// take the default answer with NETERR() set; every other error is thrown on as a
// RuntimeError to the caller.

#include "platform/core/errorsys.h"

namespace kerno {

// Sets pub_error to .F. and installs the handler. Returns NIL.
platform::Value ERROR_SYS();

// The handler ERROR_SYS installs.
platform::ErrorHandler standardErrorHandler();

}  // namespace kerno
