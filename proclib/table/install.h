#pragma once
// The library's start-up: INSTALL fixes the runtime settings the system relies on and
// creates the library's public settings; LIBVER guards the library version; DBE_TOLT
// loads and selects a table driver.

#include <optional>
#include <string>

#include "platform/core/value.h"

namespace kerno {

// INSTALL([menu table], [catalogue], [list table], [graphic list table]): only a missing
// argument takes its default ("MENUFILE", "NTX", "LISTATAR", "LISTATAR"). Returns 0.
int INSTALL(const std::optional<std::string>& menu = std::nullopt,
            const std::optional<std::string>& ntx = std::nullopt,
            const std::optional<std::string>& lista = std::nullopt,
            const std::optional<std::string>& glista = std::nullopt);

// LIBVER([expected]): "28"; an expected version other than exactly "28" is shown in an
// error box first.
std::string LIBVER(const std::optional<std::string>& expected = std::nullopt);

// DBE_TOLT(kind): "NTX" or "CDX" (trimmed, any case). .T. when the driver was loaded,
// built and set up.
bool DBE_TOLT(const std::string& kind);

}  // namespace kerno
