#pragma once
// The service entries of the main menu: the generic code-table maintenance, the stores of
// saved graphic and character lists, reindexing, and the data browse, which opens the
// interactive table viewer after a warning and a service access code. Each brackets its
// work with MENUTILT / MENUIR and closes every table the tool left open.

#include <memory>
#include <optional>
#include <string>

#include "classlib/dialog/kvdialog.h"
#include "platform/core/value.h"
#include "platform/time/dates.h"

namespace vexa2 {
class kvStatic;
class kvSLE;
class kvPushButton;
}  // namespace vexa2
namespace dorvanw::shell {

// KODTAR([check], [help]): the code-table maintenance; one event per change text it
// returns. .T.; NIL when the task must not start.
platform::Value KODTAR(bool check = true, bool help = false);
// GRAHIV([help]), NYOMTATHIV([help]): the stores of saved graphic and character lists.
// 0; NIL when the task must not start. Nothing is logged.
platform::Value GRAHIV(bool help = false);
platform::Value NYOMTATHIV(bool help = false);
// UJRAINDHIV([task list]): reindexing, logged "Újraindexelés". 0; NIL when refused.
platform::Value UJRAINDHIV(const platform::Value& taskList = {});
// ADATBJAV(): the data browse under the protected-task lock: the warning, the login, the
// table viewer, the event "Adatbázis tallózás". 0; NIL when refused or locked elsewhere.
platform::Value ADATBJAV();
// DBFMUTI(): the login and, when it succeeds, the table viewer.
void DBFMUTI();
// MUTI_JELSZ(): the modal login dialog; .T. when the right code was given.
bool MUTI_JELSZ();

// The service access code of a day: three digits by the rule of the installation settings
// ([Service] in install.ini: code = (day * DayFactor + month * MonthFactor + year *
// YearFactor + Offset) modulo 1000). "" when the installation has no complete rule: then
// no code is accepted.
std::string serviceCode(platform::Date day);

// The layout of the login dialog.
class _MUTIJEL : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  explicit _MUTIJEL(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  platform::gui::Window& create() override;

  std::shared_ptr<vexa2::kvStatic> Static1;
  std::shared_ptr<vexa2::kvSLE> sleszo;
  std::shared_ptr<vexa2::kvPushButton> rendben, megsem;
  std::shared_ptr<vexa2::kvStatic> ikon;
};

// The logic of the login dialog: the safe opens (icon 3005) while the entry holds today's
// code; OK ends with .T. only then, an empty entry does nothing, another one returns the
// focus to the entry.
class MUTIJEL : public _MUTIJEL {
  PLATFORM_CLASS();

 public:
  explicit MUTIJEL(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});
  void billkez();
  void Rendben();
  // The trimmed entry and whether it is today's code (the code is derived anew each time).
  bool entryIsCode() const;
};

// Registers the service entries for evaluated texts.
void registerServiceProcedures();

}  // namespace dorvanw::shell
