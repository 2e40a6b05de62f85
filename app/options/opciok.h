#pragma once
// The options dialog "Opciók beállítása": the frame colours of entry fields, the default
// printer and graphic or character lists, the main window's size at the next start, and
// the own password change. The settings live in the program's settings file (inifi),
// sections [Color], [Printer] and [Window]; on OK they are written back with the rest of
// the file untouched and take effect at once in the run (pub_graflist, pub_rilograf, the
// frame-colour memvars and the library's frame colours, oIni). _OPCIOK only makes and
// places the controls.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/options/opcpages.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/tabctrl/kvtabcontrol.h"

namespace dorvanw::options {

class _OPCIOK : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {460, 118}, {570, 407}, hidden; background 15, "8.Arial".
  _OPCIOK(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvTabControl> otabctrl;
  std::shared_ptr<vexa2::kvPushButton> rendbengomb, megsemgomb;
};

// One entry of the colour table: the colour's name and its code as text.
struct ColourName {
  const char* name;
  const char* code;
};
// The colours the frame boxes offer, in the order shown.
const std::vector<ColourName>& colourTable();
// The entry (1-based) that shows a stored colour code; 0 for a code outside the table.
int colourEntry(long code);

class OPCIOK : public _OPCIOK {
  PLATFORM_CLASS();

 public:
  OPCIOK(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
         std::optional<platform::gui::Point> pos = std::nullopt,
         std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
         bool visible = false);
  platform::gui::Window& create() override;

  // Reads the settings file into the dialog's values.
  void beolvas();
  // Checks and saves the settings and ends the dialog; clashing colours keep it open.
  void kiir();
  // The colour test with the colours the boxes show now.
  void szinteszt();
  // The own password change over table user.
  void jelmod();
  // The printer marked in the list becomes the current printer.
  void aktiv();
  // The control codes of the marked printer.
  void prtpar();

  long szin1 = 0, szin2 = 0, szin3 = 0, szin4 = 0;
  platform::gui::WindowPtr ablak;
  std::vector<std::string> aprinterlist;
  std::string aktprinter;
  std::string aktablak;
  bool grali = false;

  std::shared_ptr<_OPC2> colourPage() const;
  std::shared_ptr<_OPC3> printerPage() const;
  std::shared_ptr<_OPC4> windowPage() const;
  std::shared_ptr<JMOD> passwordPage() const;

 private:
  template <class P>
  std::shared_ptr<P> page(int id) const;
  std::array<std::shared_ptr<vexa2::kvComboBox>, 4> colourBoxes() const;
  // The printer marked in the list; "" when none is.
  std::string markedPrinter() const;
};

// Where the dialog takes the installed printers from (the print layer's list by default).
void setPrinterSource(std::function<std::vector<std::string>()> source);

// OPCIOKARB(): the options dialog as a menu task.
void OPCIOKARB();

// Registers the options tasks for the menu texts.
void registerOptionsProcedures();

}  // namespace dorvanw::options
