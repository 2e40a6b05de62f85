#pragma once
// The server stack: the process-wide registry of the live data servers and their aliases.
// The original reached an outside helper library for it that was never loaded; here the
// registry lives inside the class library, which is all its callers rely on: add an
// (alias, server) entry, remove a server (one that is absent too), and hand out every
// registered server.

#include "platform/core/value.h"

namespace vexa2 {

// Registers the server under the alias (one entry per call).
void ADDSRVSTACK(const platform::Value& alias, const platform::Value& server);
// Forgets every entry of the server; a server never added is no error.
void DELSRVSTACK(const platform::Value& server);
// The number of the alias's newest entry (1-based, in registration order); 0 when none.
platform::Value GETALIASID(const platform::Value& alias);
// Every registered server, oldest first; with an alias, only the servers registered under
// it (compared without regard to case).
platform::Value GETALLSERVER(const platform::Value& alias = {});
platform::Value GETSRVSTACK(const platform::Value& alias = {});

}  // namespace vexa2
