#pragma once
// The control codes of one character printer, kept in its section of "printer.ini": the
// start and closing codes of a job, the attribute and line-spacing switches and the two
// character-conversion lists that the character print engine reads for every job. The
// form shows the section as it is (no built-in code is filled in) and writes all twenty
// keys back; an empty key makes the engine use its built-in code. _PRTINIT only makes
// and places the controls.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"

namespace dorvanw::options {

// The keys of a printer's section in the order the form reads and writes them.
inline constexpr std::array<const char*, 20> kPrinterIniKeys = {
    "P_INIT",   "P_ITALBE", "P_ITALKI", "P_UNDEBE", "P_UNDEKI", "P_EMPHBE", "P_EMPHKI",
    "P_BOLDBE", "P_BOLDKI", "P_CONDBE", "P_CONDKI", "P_DWIDBE", "P_DWIDKI", "P_DHEIBE",
    "P_DHEIKI", "P_6LPI",   "P_8LPI",   "P_CONVBE", "P_CONVKI", "P_CLOSE"};

class _PRTINIT : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {247, 123}, {444, 369}, hidden; background 15, "8.Arial".
  _PRTINIT(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> Static1, Static2, Static3, Static4, Static5, Static6, Static7, Static8, Static9,
      Static10, Static11, Static12, Static13, Static14, Static15, Static16, Static17, Static18, Static19, Static20,
      Static21;
  std::shared_ptr<vexa2::kvSLE> g_init, g_italbe, g_italki, g_undebe, g_undeki, g_emphbe, g_emphki, g_boldbe,
      g_boldki, g_condbe, g_condki, g_dwidbe, g_dwidki, g_dheibe, g_dheiki, g_6lpi, g_8lpi, g_close, g_convbe,
      g_convki;
  std::shared_ptr<vexa2::kvPushButton> gomb_igen, gomb_nem;

  // The field of each key, in the order of kPrinterIniKeys.
  std::array<std::shared_ptr<vexa2::kvSLE>, 20> keyFields() const;
};

class PRTINIT : public _PRTINIT {
  PLATFORM_CLASS();

 public:
  // The form for the printer's section (the name as the printer list gives it).
  explicit PRTINIT(std::string printer, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                   std::optional<platform::gui::Point> pos = std::nullopt,
                   std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                   bool visible = false);
  // Reads the printer's section into the fields.
  PRTINIT& beol();
  // Writes the fields into the printer's section and closes the form.
  PRTINIT& kiir();
  // Closes the form without writing.
  PRTINIT& vege();

  const std::string& printer() const { return valprt_; }
  // The width of every field in characters.
  int sok = 150;

 private:
  std::string valprt_;
};

// The file the form and the character print engine share.
inline constexpr const char* kPrinterIniName = "printer.ini";

}  // namespace dorvanw::options
