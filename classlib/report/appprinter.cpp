/*
 * Keeps the one printer object the program prints with. APPPRINTER makes it on first demand from
 * the device name in the ini file, SELECTAPPPRINTER replaces it by the user's choice and stores
 * the new name, and an exit procedure saves the name once more and destroys the printer. These
 * functions share the printer through slot().
 */
#include "classlib/report/appprinter.h"

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/report/kvreport.h"
#include "classlib/report/printchoice.h"
#include "classlib/sysutil/inifile.h"
#include "platform/core/errorsys.h"

namespace vexa2 {

namespace print = platform::print;
using platform::Value;

namespace {

std::shared_ptr<print::Printer>& slot() {
  static std::shared_ptr<print::Printer> printer;
  return printer;
}

bool lAppPrinterSelectActive = false;

const char* kSection = "REPORT";
const char* kEntry = "PRINTER";

// The exit procedure is registered once, the first time the printer is touched.
void registerClose() {
  static const bool registered = [] {
    platform::addExitProcedure([] { KVCLOSEPRINTER(); });
    return true;
  }();
  (void)registered;
}

void dropSlot() {
  // Only a printer that was really created is destroyed, but the slot is emptied in either case.
  if (slot() && slot()->Status() == 1) slot()->destroy();
  slot().reset();
}

}  // namespace

std::shared_ptr<print::Printer> APPPRINTER(std::optional<bool> create, std::shared_ptr<kvInifile> ini,
                                           std::optional<std::string> section, std::optional<std::string> entry) {
  registerClose();
  // With create false the call only reports the present printer, which may be null.
  if (!slot() && create.value_or(true)) {
    if (!ini) ini = APPINI();
    const std::string name =
        ini ? ini->GetEntry(section.value_or(kSection), entry.value_or(kEntry), Value("")).textOr() : std::string();
    if (reportPrinterList().empty()) {
      ERRORBOX(sysMsgItem(52, 1), sysMsgItem(52, 3));
      return nullptr;
    }
    auto printer = std::make_shared<print::Printer>();
    // A printer that fails to open never enters the slot, so the next call tries again.
    if (!printer->create(name) || printer->Status() != 1) return nullptr;
    slot() = printer;
  }
  return slot();
}

std::string APPPRINTERNAME() {
  auto p = APPPRINTER();
  return p ? p->devName() : std::string();
}

void DEFAULTAPPPRINTER(std::shared_ptr<print::Printer> printer) {
  registerClose();
  dropSlot();
  // The slot now shares ownership; a null printer leaves it empty, and APPPRINTER makes a new one
  // when next asked.
  slot() = std::move(printer);
}

void DEFAULTAPPPRINTER(std::optional<std::string> deviceName) {
  registerClose();
  dropSlot();
  auto printer = std::make_shared<print::Printer>();
  // The earlier printer is already gone here, so a failure leaves the slot empty.
  if (printer->create(deviceName.value_or(std::string())) && printer->Status() == 1) slot() = printer;
}

void DESTROYAPPPRINTER() {
  if (slot() && slot()->Status() == 1) {
    slot()->destroy();
    slot().reset();
  }
}

bool DOPRNCREATE(kvListBox& list, std::shared_ptr<print::Printer>& newPrinter) {
  auto created = createChosenPrinter(list);
  // newPrinter is touched only on success.
  if (!created) return false;
  newPrinter = created;
  return true;
}

bool SELECTAPPPRINTER(std::shared_ptr<kvInifile> ini, std::optional<std::string> section,
                      std::optional<std::string> entry) {
  if (lAppPrinterSelectActive) return false;
  // Cleared however the choice ends, so that an error in it never blocks later choices.
  BusyFlag busy(lAppPrinterSelectActive);
  const std::string sec = section.value_or(kSection), key = entry.value_or(kEntry);
  if (!ini) ini = APPINI();
  // The choice starts from the current printer's name, so there has to be one first.
  if (!slot()) APPPRINTER(true, ini, sec, key);
  if (!slot()) return false;
  std::shared_ptr<print::Printer> chosen;
  const bool ok = printerChoice(reportPrinterList(), slot()->devName(),
                                [&chosen](kvListBox& list) { return DOPRNCREATE(list, chosen); });
  // The current printer stays in place until a new one has been created; a cancelled choice
  // changes nothing.
  if (!ok || !chosen) return false;
  dropSlot();
  slot() = chosen;
  if (ini) {
    ini->SetEntry(sec, Value(key), Value(chosen->devName()));
    ini->Write();
    ini->Read();
  }
  return true;
}

bool SETUPAPPPRINTER(std::optional<bool> create, std::shared_ptr<kvInifile> ini, std::optional<std::string> section) {
  auto p = APPPRINTER(create, std::move(ini), std::move(section));
  // The entry name is not passed, so the default one applies.
  if (!p) return false;
  p->setupDialog();
  return true;
}

void KVCLOSEPRINTER(std::shared_ptr<kvInifile> ini, std::optional<std::string> section,
                    std::optional<std::string> entry) {
  if (!ini) ini = APPINI();
  // The name has to be saved before the printer is destroyed, as it is read from the printer
  // itself.
  if (slot() && ini) {
    ini->SetEntry(section.value_or(kSection), Value(entry.value_or(kEntry)), Value(slot()->devName()));
    ini->Write();
  }
  DESTROYAPPPRINTER();
}

}  // namespace vexa2
