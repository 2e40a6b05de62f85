#pragma once
// What the backup and the restore share: the units a backup can go to (removable drives
// and the installation's backup directory), the GULARD link, and the folder of a unit.

#include <string>
#include <vector>

#include "classlib/sysutil/dirs.h"
#include "platform/core/value.h"
#include "platform/gui/window.h"

namespace dorvanw::upkeep {

// The caption of the installation's backup directory in the unit lists.
inline constexpr const char* kBelsoMentes = "Belső mentés";

// The unit list's {caption, data} pairs, in drive-letter order: every removable drive but
// A: and B: as "E: (Cserélhető lemez)" with 2, and "Belső mentés" with 0 once, at the
// place of the first fixed or network drive. Other drives give nothing.
platform::Value mentesiEgysegek(const std::vector<vexa2::DriveInfo>& drives);

// The folder of a unit caption: pub_mentut for "Be...", else its drive and "\".
std::string egysegMappa(const std::string& caption);

// GULARD's data are linked: pub_csakez .F., pub_direct .T. and pub_gulardut not empty.
bool gulardKapcsolt();

// A text memvar ("" when it is not a text).
std::string pubSzoveg(const char* name);

// The presentation parameters of the backup and restore dialogs: the caller's, then the
// background colour 15, the foreground colour 1 and the forms' font.
platform::Value unitDialogColours(platform::Value presParam);

// Ends a unit dialog's modal run with the result and gives the focus back to the
// application window.
void endUnitDialog(platform::gui::Window& dialog, const platform::Value& result);

// Opens the table file exclusively in a new work area without waiting and adds the area to
// `areas`; false when another workstation holds it. The areas stay open until
// closeAreas(): a task that replaces table files renames over them meanwhile.
bool holdExclusively(const std::string& file, std::vector<int>& areas);
void closeAreas(std::vector<int>& areas);

}  // namespace dorvanw::upkeep
