#pragma once
// The application printer: one printer object for the whole program, made on first use from
// the device name kept in the application's settings (section "REPORT", key "PRINTER"),
// chosen anew in the printer choice dialog, set up in its own setup dialog, replaced or
// destroyed on request, and written back to the settings when the program ends. It is
// independent of the report windows' printers.

#include <memory>
#include <optional>
#include <string>

#include "platform/print/printer.h"

namespace vexa2 {

class kvInifile;
class kvListBox;

// The application printer, made from the settings when missing and create is on (default);
// nullptr when there is none (no printer installed: an error box; the remembered printer
// cannot be made: silently).
std::shared_ptr<platform::print::Printer> APPPRINTER(std::optional<bool> create = std::nullopt,
                                                     std::shared_ptr<kvInifile> ini = nullptr,
                                                     std::optional<std::string> section = std::nullopt,
                                                     std::optional<std::string> entry = std::nullopt);
// Its device name (made first when missing), "" when there is none.
std::string APPPRINTERNAME();
// Replaces the printer: a printer object is taken as it is; a name (nothing: the default
// printer) is created and kept only when that succeeds. The settings are not written.
void DEFAULTAPPPRINTER(std::shared_ptr<platform::print::Printer> printer);
void DEFAULTAPPPRINTER(std::optional<std::string> deviceName = std::nullopt);
void DESTROYAPPPRINTER();
// The choice dialog over the installed printers; a new choice replaces the printer and is
// written to the settings at once. true when a new printer was chosen.
bool SELECTAPPPRINTER(std::shared_ptr<kvInifile> ini = nullptr, std::optional<std::string> section = std::nullopt,
                      std::optional<std::string> entry = std::nullopt);
// The printer's setup dialog; false when there is no application printer.
bool SETUPAPPPRINTER(std::optional<bool> create = std::nullopt, std::shared_ptr<kvInifile> ini = nullptr,
                     std::optional<std::string> section = std::nullopt);
// The choice dialog's creation step: the printer chosen in the list into newPrinter.
bool DOPRNCREATE(kvListBox& list, std::shared_ptr<platform::print::Printer>& newPrinter);
// Run once at program end: writes the printer's device name to the settings (when there is
// a printer) and destroys it. Registered as an exit procedure on the first use.
void KVCLOSEPRINTER(std::shared_ptr<kvInifile> ini = nullptr, std::optional<std::string> section = std::nullopt,
                    std::optional<std::string> entry = std::nullopt);

}  // namespace vexa2
