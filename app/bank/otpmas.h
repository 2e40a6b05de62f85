#pragma once
// The choice of a bank file in a folder: a list of the files (name, date, time, size) with
// "~Választ" and "~Mégsem". OTPVISSZA offers the files of a folder that the administrator
// chooses and takes the chosen one over as the bank's return; OTPMASOLAT offers the copy
// stores of the data directory and writes the chosen file again for the bank. _OTP_MAS only makes and places
// the controls; OTP_MAS fills the list and does the work on the chosen row.

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/core/value.h"
#include "proclib/browse/abr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::bank {

class _OTP_MAS : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {342, 47}, {545, 367}, hidden; the font "8.Arial" appended.
  _OTP_MAS(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::ABR> broz;
  std::shared_ptr<vexa2::kvPushButton> g_meg, g_ren;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class OTP_MAS : public _OTP_MAS {
  PLATFORM_CLASS();

 public:
  static constexpr int Copy = 1, TakeOver = 2;

  // files: one row per file {name in upper case, date, "hh:mm:ss", size, name as the file
  // system spells it}; folder: where they lie, ending in "/"; title: the dialog's title.
  OTP_MAS(int progi, platform::Value files, std::string folder, const std::string& title,
          platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {});

  // The work of the mode on the list's current row; no row ends the dialog.
  void rend(int progi);

  platform::Value tmb;
  std::string mh;

 private:
  // Writes the store's file again, prints its cover sheet and copies it to a folder the
  // user chooses; false when the dialog stays open (the store busy, the dates cancelled).
  bool copyFromStore(const std::string& storeName);
};

// The report of a return taken over.
inline constexpr const char* kTakenOver = " Az adatok beolvasása elkészült!";
// The message when another workstation holds the chosen copy store.
inline constexpr const char* kStoreBusy = "Az állomány foglalt, próbálja később!";

// The files of a folder (ending in "/") matching the mask as the list shows them, in the
// listing's order.
platform::Value folderFiles(const std::string& folder, const std::string& mask = "*.*");

// OTPVISSZA(): takes a bank return over from a file that the administrator chooses; refused
// while a taken-over return waits for its posting.
void OTPVISSZA();

// OTPMASOLAT(): writes a bank file again from its copy store (a giro file with new dates)
// and copies it to a folder for the bank.
void OTPMASOLAT();

}  // namespace dorvanw::bank
