#pragma once
// The data exchange with the sibling canteen program GULARD through two folders beside the
// data directory: the hand-over writes the day orders of the recent months into
// ATADO/IGTORZS.DBF; the take-over replaces the tables menu, igenylo and telep with the
// copies GULARD's user put into ATVEVO, rebuilds their indexes and empties ATVEVO of table
// files. Both run under the task bracket and the protected-task lock.
//
// Every file is written under a temporary name and renamed over its target, the program's
// tables while this task holds them exclusively, so no other workstation reads half a
// table. The three tables and their old indexes are replaced as one unit (replacement.h):
// a failure leaves the old ones, and a kill between the renames is completed or undone
// by the next start.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvstatic.h"
#include "platform/core/value.h"
#include "platform/time/date.h"

namespace dorvanw::upkeep {

// The first day the hand-over copies: the first of the month five months before today's.
platform::Date atadasKezdete(platform::Date today);

// Copies the day orders from the first day on into ATADO/IGTORZS.DBF (igtorzs open and
// selected); the file written, "" when it could not be written (*why, when given, then
// says which file, why and what to do). *owed, when given: what the clerk reads beside the
// hand-over's closing words of its end left owed (the earlier table's second name that
// would not go: the hand-over stands, the next start removes it); "" where nothing is.
std::string igenyAtadas(platform::Date from, std::string* why = nullptr, std::string* owed = nullptr);

// The take-over from the folder (ending in a separator): "" when done, else the message
// shown (a file that is no sound table of the program, a table held elsewhere, a file that
// could not be read or written). Each file is checked first as a restore checks a table
// of an archive (archivecheck.h): a link, a damaged table, or one with a field the table
// has not or of another type changes nothing. A table held elsewhere, a copy or a rename
// that fails changes nothing either.
// A full data directory is told, naming it, before anything goes in. *owed, when given:
// what the clerk reads beside the closing words of a take-over done whose work folder stays
// for the next start (""; where nothing does).
std::string gulardAtvetel(const std::string& folder, std::string* owed = nullptr);
// The free room of a folder the take-over asks (a test's stand-in for a disk near full).
std::function<std::optional<std::uint64_t>(const std::string&)>& atvetelSzabadHely();

// ATADELSZ(), ATVETEL(): the menu tasks. NIL.
platform::Value ATADELSZ();
platform::Value ATVETEL();

class _ATVEVO : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {517, 85}, {452, 173}, hidden, "8.Arial".
  _ATVEVO(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          std::optional<bool> visible = std::nullopt);
  platform::gui::Window& create() override;

  platform::Value editControls;
  std::shared_ptr<vexa2::kvPushButton> g_meg, g_ren;
  std::shared_ptr<vexa2::kvStatic> Static1;
};

class ATVEVO : public _ATVEVO {
  PLATFORM_CLASS();

 public:
  ATVEVO(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
         std::optional<platform::gui::Point> pos = std::nullopt,
         std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
         std::optional<bool> visible = std::nullopt);
  // The take-over: 0 after it, NIL otherwise.
  platform::Value melo();
};

}  // namespace dorvanw::upkeep
