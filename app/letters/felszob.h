#pragma once
// The settings form of the window-envelope letters: FELSZOB shows FELSZOBE for the reminder
// letter ("FEL") or the balance letter, with the letter's four texts from szov and the
// address position from the INI file. "~Rendben" writes all of them back (a text another
// workstation saved meanwhile only after asking); "~Mégsem" and closing the window change nothing.
// _FELSZOBE only makes and places the controls.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/letters/lettertexts.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dataform/recordstamp.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/listbox/kvmle.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/sysutil/inifile.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::letters {

class _FELSZOBE : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {338, 75}, {805, 531}, hidden; the font "8.Arial" appended.
  _FELSZOBE(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
            std::optional<platform::gui::Point> pos = std::nullopt,
            std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
            bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> Static1;
  std::shared_ptr<vexa2::kvMLE> fej;
  std::shared_ptr<vexa2::kvStatic> Static11;
  std::shared_ptr<vexa2::kvMLE> lab;
  std::shared_ptr<vexa2::kvStatic> Static12;
  std::shared_ptr<vexa2::kvSLE> alair;
  std::shared_ptr<vexa2::kvStatic> Static2;
  std::shared_ptr<vexa2::kvSLE> beo;
  std::shared_ptr<vexa2::kvStatic> Static3, Static21;
  std::shared_ptr<vexa2::kvSLE> xpoz;
  std::shared_ptr<vexa2::kvStatic> Static5, Static4;
  std::shared_ptr<vexa2::kvSLE> ypoz;
  std::shared_ptr<vexa2::kvStatic> Static51;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class FELSZOBE : public _FELSZOBE {
  PLATFORM_CLASS();

 public:
  // szov is open and selected; ini is the settings file read, which ok() changes and writes.
  FELSZOBE(LetterKind kind, std::shared_ptr<vexa2::kvInifile> ini, double xpos, double ypos,
           platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  // Creates the controls and shows the letter's four texts.
  platform::gui::Window& create() override;
  // Writes the texts into the letter's szov records (each locked first, and over a text
  // another workstation saved meanwhile only after asking) and the position into the INI
  // file, then ends the form.
  void ok();

 private:
  // Goes to the letter's first szov record.
  void firstRecord();

  LetterKind kind_;
  std::shared_ptr<vexa2::kvInifile> ini_;
  int area_ = 0;
  // The four texts' records as the form read them.
  std::array<vexa2::kvRecordStamp, 4> stamps_;
};

// Appends blank records to the selected szov, under a file lock, until it holds the eight
// records of the two letters, so that the form never reads or writes past the table's end.
void ensureLetterRecords();

// FELSZOB(which): the menu task; "FEL" the reminder letter, anything else the balance letter.
void FELSZOB(const std::string& which);

}  // namespace dorvanw::letters
