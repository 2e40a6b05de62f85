#pragma once
// The program's about box: program name, version line with the customer edition, build
// date, the maker's firm, address, telephone and web address, and the maker's e-mail
// addresses, each of which starts a mail when clicked. Application-modal over the main
// window; closed by "Ok", Enter, Esc, the close box or after a number of seconds.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/gui/controls.h"

namespace platform::gui {
class VygMultiCellGroup;
}

namespace dorvanw::shell {

// The edition text of the version line for an edition code ("" for any other code).
std::string editionText(const std::string& edition);
// The version line of the about box: "Ver: " + pub_ver + " " + the edition text.
std::string aboutVersionLine();

// ABOUT(): the menu entry; after the box has closed every table is closed and the menu
// re-armed (MENUIR).
void ABOUT();

class JIXABOUT : public platform::gui::VygDialog {
  PLATFORM_CLASS();

 public:
  JIXABOUT();
  platform::gui::Window& create() override;
  // Shows the box application-modal until it is to close (seconds: closes by itself when
  // more whole seconds than that have passed; 0 never), then destroys it.
  JIXABOUT& Show(int seconds = 0);
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  void destroy() override;
  bool WantToClose() const { return lExit; }
  void WantToClose(const platform::Value& v) {
    if (v.isLogical()) lExit = v.logical();
  }
  // Centres the box over the application window's drawing area.
  void Center();
  // The mail link: the address of the clicked row.
  void levelezo(int row, int col);

  std::string cProgram, cVersion, cDate, cCegname, cCim, cTel, cWeb;
  std::vector<std::string> aMail;
  int nBitmap = 0;
  int nSec = 0;
  double nWidth = 200;
  std::shared_ptr<platform::gui::VygStatic> oProg, oVer, oDat, oName, oLine, oCim, oTel, oWeb, oXx, oFrame, oCanvas;
  std::shared_ptr<platform::gui::VygMultiCellGroup> oMail;
  std::shared_ptr<platform::gui::VygPushButton> pbCancel;

 private:
  void CalcBmpPos();
  void ChangePos(platform::gui::Point delta);
  bool lExit = false;
};

// JIXABOUTBOX(...): a new box filled with the texts (the defaults of the maker for those
// not given), shown for seconds (0: until closed); the box, already destroyed.
struct AboutTexts {
  std::string title = "Program Információ";
  std::string program, version, date;
  std::string firm = "TAVO Szoftverház Kft.";
  std::string address = "1146 Budapest, Hermina út 17.";
  std::string telephone = "Telefon: (1) 555-0142, (1) 555-0143";
  std::string web = "web cím: www.tavo.hu";
  std::vector<std::string> mail{"tavo@tavo.hu"};
  int bitmap = 0;
  int seconds = 0;
};
std::shared_ptr<JIXABOUT> JIXABOUTBOX(const AboutTexts& texts);
// Lays the box out without showing it (for the entry and the tests).
std::shared_ptr<JIXABOUT> makeAboutBox(const AboutTexts& texts);

void registerAboutProcedures();

}  // namespace dorvanw::shell
