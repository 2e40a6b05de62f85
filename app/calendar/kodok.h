#pragma once
// The program's four small code tables: 1 fee types (terites), 2 social-care hourly or
// daily rates (szocgond), 3 bank reject codes (otphibk, or gir_hibk for a giro bank) and
// 4 lunch-delivery prices (kiszall). KODJAV(n) runs the form KODOK over table n: it browses
// the codes, adds a row under a proposed code (typed for bank codes), changes and deletes
// rows, guards the rows with a fixed meaning and lists the table. _KODOK only makes and
// places the controls.

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dataform/recordstamp.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::calendar {

class _KODOK : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {350, 35}, {559, 494}, hidden; the font "8.Arial" appended.
  _KODOK(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
         std::optional<platform::gui::Point> pos = std::nullopt, std::optional<platform::gui::Size> size = std::nullopt,
         platform::Value presParam = {}, bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::DBR> broz;
  std::shared_ptr<vexa2::kvStatic> Static1, Static2, cim;
  std::shared_ptr<vexa2::kvSLE> kod, megn, oraber;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg, g_lis, g_fel, g_del, g_mod, g_kil;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
  std::shared_ptr<vexa2::kvStatic> Static3;
};

// The title of code table 1 to 4 ("" for any other number).
std::string codeTableTitle(int progi);

// The lowest free code of the sequence "1" to "9", "A" to "Z" in the selected work area
// (codes before "1" passed over), nullopt when all 35 are taken. The area's order and
// record are the same afterwards.
std::optional<std::string> proposeCode();

class KODOK : public _KODOK {
  PLATFORM_CLASS();

 public:
  // Over the selected work area, which holds code table progi (1 to 4).
  KODOK(int progi, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
        std::optional<platform::gui::Point> pos = std::nullopt, std::optional<platform::gui::Size> size = std::nullopt,
        platform::Value presParam = {}, bool visible = false);
  platform::gui::Window& create() override;

  // Shows the current row in the fields.
  void stabil();
  // Ends an edit: true writes it, false drops it.
  void ok(bool save);
  // Starts an edit: true adds a row, false changes the current one.
  void mod(bool add);
  // Prints the table in the browse's order: a graphic list when pub_graflist is set.
  void list();
  // Deletes the current row after the question.
  void torol();

  const int progi;
  bool fut = false;
  bool felvitel = false;

 private:
  // The row as the fields show it, so that a change is written over it only as it was.
  vexa2::kvRecordStamp stamp_;
  bool hasAmount() const { return progi == 2 || progi == 4; }
  const char* amountField() const { return progi == 2 ? "ORABER" : "AR"; }
  std::string currentCode();
  bool atEnd();
  void browseState();
  void emptyTableButtons();
  bool appendGenerated(std::string& notice);
  void graphicList(const std::string& title);
  void textList(const std::string& title);
  platform::Value self();
};

// KODJAV(progi): the menu task of code table progi. NIL.
platform::Value KODJAV(int progi);

}  // namespace dorvanw::calendar
