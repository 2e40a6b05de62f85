#include "app/shell/startup.h"

#include <cerrno>
#include <cmath>
#include <memory>

#include <QtCore/QCoreApplication>

#include "app/shell/eventlog.h"
#include "app/shell/mailsend.h"
#include "app/shell/mainwin.h"
#include "app/shell/menutask.h"
#include "app/shell/procedures.h"
#include "app/shell/storage.h"
#include "app/shell/workfiles.h"
#include "classlib/appsvc/app.h"
#include "classlib/appsvc/eventloop.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appwin/kvsdiapp.h"
#include "classlib/status/eventdispatch.h"
#include "classlib/status/kvstatusbar.h"
#include "classlib/sysutil/winapi.h"
#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/holders.h"
#include "platform/db/inflight.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/controls.h"
#include "platform/gui/window.h"
#include "platform/sys/files.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/ini.h"
#include "platform/sys/mail.h"
#include "platform/sys/oscause.h"
#include "platform/sys/path.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "app/invoices/invoicedoc.h"
#include "app/datadict/dbfell.h"
#include "app/datadict/fieldwords.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/common/installdata.h"
#include "app/datadict/catalogue.h"
#include "app/datadict/installtables.h"
#include "app/options/framecolours.h"
#include "app/company/runsettings.h"
#include "proclib/msgbox/funkbill.h"
#include "proclib/msgbox/helpgomb.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/myconfirmbox.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/syssvc/menubar.h"
#include "proclib/table/install.h"
#include "proclib/table/nyit.h"
#include "app/upkeep/archivecheck.h"
#include "proclib/table/otherwait.h"
#include "proclib/table/reclock.h"
#include "proclib/table/progend.h"
#include "proclib/table/strupd.h"
#include "app/upkeep/restore.h"
#include "proclib/table/wrkfile.h"

namespace dorvanw::shell {

namespace db = platform::db;
namespace gui = platform::gui;
namespace path = platform::path;
using platform::Value;

namespace {

constexpr const char* kMarkerFile = "marfut.txt";

struct RunState {
  std::string baseDir;
  std::shared_ptr<gui::VygStatic> splash;
  // Under the splash: what the start waits for (a table another workstation holds).
  std::shared_ptr<gui::VygStatic> waiting;
  vexa2::StatusHandler previousStatus;
  bool markerHeld = false;
};

RunState& run() {
  static RunState state;
  return state;
}

// Splash: the program's picture in the middle of the desktop until the main window shows.
void showSplash() {
  gui::VygBitmap bmp;
  if (!bmp.load({}, 2004)) return;
  const gui::Size desk = gui::AppDesktop()->currentSize();
  const gui::Size size{static_cast<double>(bmp.xSize()), static_cast<double>(bmp.ySize())};
  auto splash = std::make_shared<gui::VygStatic>(
      gui::AppDesktop(), nullptr,
      gui::Point{std::floor((desk.w - size.w) / 2), std::floor((desk.h - size.h) / 2)}, size);
  splash->type = 5;
  splash->setCaption(2004);
  splash->create();
  splash->show();
  run().splash = splash;
  // The status bar is not on screen before the main window: a start that waits says so
  // under the splash.
  auto waiting = std::make_shared<gui::VygStatic>(
      gui::AppDesktop(), nullptr, gui::Point{std::floor((desk.w - size.w) / 2), std::floor((desk.h - size.h) / 2) - 24},
      gui::Size{size.w, 20});
  waiting->type = 1;
  waiting->create();
  run().waiting = waiting;
  run().previousStatus = vexa2::setStatusHandler([](const std::string& text, std::optional<long>, const Value&,
                                                    const Value&) {
    if (auto w = run().waiting; w && w->Status() == 1) {
      w->setCaption(text);
      if (!text.empty()) w->show();
    }
  });
}

void removeSplash() {
  if (auto s = run().splash) {
    s->destroy();
    run().splash.reset();
  }
  if (auto w = run().waiting) {
    vexa2::setStatusHandler(std::move(run().previousStatus));
    w->destroy();
    run().waiting.reset();
  }
}

std::string iniText(const platform::sys::IniFile& ini, const char* section, const char* key) {
  return platform::ALLTRIM(ini.value(section, key));
}

double iniNumber(const platform::sys::IniFile& ini, const char* section, const char* key) {
  return platform::VAL(iniText(ini, section, key)).numOr(0);
}

// INI settings: those of the INI file beyond its directories.
void readIniSettings() {
  platform::sys::IniFile ini;
  ini.load(platform::pub<std::string>("inifi"));
  platform::setPub("pub_helput", Value(iniText(ini, "Help", "sugo")));
  platform::setPub("pub_MsWord", Value(iniText(ini, "Help", "szerkeszto")));
  for (const options::FrameColour& c : options::kFrameColours)
    platform::setPub(c.memvar, Value(static_cast<double>(options::frameColourOf(ini.value("Color", c.key), c))));
  platform::setPub("pub_graflist", Value(iniText(ini, "Printer", "Grafikus") == "Igen"));
  vexa2::SETFRAMECOLOR(std::vector<long>{static_cast<long>(platform::pub<double>("xfocus_col")),
                                         static_cast<long>(platform::pub<double>("xrequired_col")),
                                         static_cast<long>(platform::pub<double>("xdefault_col"))});

  // Window geometry: where and how large the main window opens.
  // "Last" with no size kept yet (the options saved before the program first ended) would
  // give a window of no size: it opens as for "Maximum".
  if (platform::UPPER(iniText(ini, "Window", "Size")) == "LAST" && iniNumber(ini, "Window", "LastWidth") > 0 &&
      iniNumber(ini, "Window", "LastHeight") > 0) {
    platform::setPub("xindWidth", Value(iniNumber(ini, "Window", "LastWidth")));
    platform::setPub("xindHeight", Value(iniNumber(ini, "Window", "LastHeight")));
    platform::setPub("xindX", Value(iniNumber(ini, "Window", "LastXPos")));
    platform::setPub("xindY", Value(iniNumber(ini, "Window", "LastYPos")));
  } else {
    const gui::Size desk = gui::AppDesktop()->currentSize();
    const double strip = static_cast<double>(vexa2::APIGETSYSTEMMETRICS(1) - vexa2::APIGETSYSTEMMETRICS(17) -
                                             vexa2::APIGETSYSTEMMETRICS(4));
    platform::setPub("xindX", Value(0));
    platform::setPub("xindY", Value(strip));
    platform::setPub("xindWidth", Value(desk.w));
    platform::setPub("xindHeight", Value(desk.h - strip));
  }
  // The mail route is a setting of the same file.
  platform::sys::mail::loadSettings(platform::pub<std::string>("inifi"));
}

// Owner settings: those of the one record of cnev.
void readOwnerSettings() {
  company::openCompanyRecord();
  company::fillOrganisationName(installOrganisationName());
  company::loadRunSettings();
  auto field = [](const char* name) { return db::fieldGetByName(name); };
  platform::setPub("pub_startev", Value(platform::PADR(field("TARGYEV").textOr(), 4)));
  platform::setPub("ctargyev", Value(platform::STR(platform::YEAR(platform::DATE()), 4)));
  db::DBCLOSEAREA();

  // Legal predecessor: whether one is recorded.
  kerno::NYIT(Value(0), "cnevelod");
  if (db::LASTREC() > 0 && !db::DBEOF()) platform::setPub("pub_jogelod", Value(true));
  db::DBCLOSEAREA();
}

// Parameters: the postal-cheque settings, the multi-user switch and the one-time edition mark.
void readParameters(const std::string& baseDir) {
  // Shared: another workstation keeps the parameters open while it works, and a start does
  // not wait for it; only the edition mark is written, under the record's lock.
  kerno::NYIT(Value(0), "paramet");
  platform::setPub("pub_csfaj", db::fieldGetByName("C_TIP"));
  platform::setPub("pub_cseb", db::fieldGetByName("C_VIZ"));
  platform::setPub("pub_csea", db::fieldGetByName("C_FUG"));
  platform::setPub("lWinJel", Value(db::fieldGetByName("WINJEL").logicalOr(false)));
  if (platform::sys::FILE(baseDir + "ejav01.dat")) {
    kerno::REC_LOCK();
    db::fieldPutByName("VALTOZAT", Value("QUELM"));
    db::DBCOMMIT();
    db::DBUNLOCK();
    platform::setPub("p_valtozat", Value("QUELM"));
    kerno::FILTOR("ejav*.dat", baseDir);
  }
  db::DBCLOSEAREA();
}

// Window metrics: those of the screen, for the forms' placing.
void fillWindowMetrics() {
  auto m = [](int i) { return Value(static_cast<double>(vexa2::APIGETSYSTEMMETRICS(i))); };
  double barHeight = 0;
  if (auto app = mainWindow())
    if (auto bar = std::dynamic_pointer_cast<vexa2::kvStatusBar>(app->Statusbar())) barHeight = bar->Height();
  Value rows = platform::pub<Value>("ablakmeret");
  if (!rows.isArray()) rows = Value::array();
  rows.items().push_back(Value::array({m(0), m(1)}));
  rows.items().push_back(Value::array({m(16), m(17)}));
  rows.items().push_back(Value::array({m(7), m(7), m(8), m(8)}));
  rows.items().push_back(Value::array({m(4), Value(0), Value(0), Value(0)}));
  const std::size_t n = rows.items().size();
  Value& third = rows.items()[n - 2].items()[2];
  third = Value(third.numOr(0) + barHeight);
  rows.items()[n - 1].items()[3] = Value(barHeight);
  platform::setPub("ablakmeret", rows);
}

// Function-key texts: those of entry fields, switched on and read from their table.
void loadFunctionKeyTexts() {
  platform::setPub("pub_funkut", platform::pub<Value>("pub_ut"));
  kerno::SETFUNKBILL(true, true);
}

// The help compiler of the developers' help editing is an installation setting; without
// one the feature stays hidden.
void installHelpCompiler() {
  platform::sys::IniFile ini;
  if (ini.load(installDataDirectory() + "install.ini"))
    kerno::setHelpCompiler(platform::ALLTRIM(ini.value("Help", "Compiler")));
}

}  // namespace

void APPSYS() {}

void declareRunSettings() {
  const Value today(platform::DATE());
  const std::pair<const char*, Value> settings[] = {
      {"inifi", Value(kIniFileName)},
      {"pub_rendsz", Value("DorvanW")},
      {"scHtmlFile", Value()},
      {"pub_helput", Value("")},
      {"pub_MsWord", Value("")},
      {"lWinJel", Value(false)},
      {"xfocus_col", Value(0)},
      {"xrequired_col", Value(0)},
      {"xdefault_col", Value(0)},
      {"xerror_col", Value(0)},
      {"xindWidth", Value(0)},
      {"xindHeight", Value(0)},
      {"xindX", Value(-100)},
      {"xindY", Value(0)},
      {"ablakmeret", Value::array()},
      {"pub_ver", Value("")},
      {"pub_spec", Value::array()},
      {"kilephet", Value(true)},
      {"pub_userjog", Value("1")},
      {"pub_userid", Value("")},
      {"pub_dolg", Value(0)},
      {"pub_indsor", Value(1)},
      {"pub_rilograf", Value(false)},
      {"pub_rilouser", Value(false)},
      {"hlp_Key", Value(false)},
      {"pub_bank", Value("OTP ")},
      {"pub_alaput", Value("")},
      {"pub_vankonv", Value(false)},
      {"pub_graflist", Value(false)},
      {"qfej", Value()},
      {"qegy", Value()},
      {"pub_csakez", Value(false)},
      {"pub_direct", Value(false)},
      {"kezd", today},
      {"veg", today},
      {"pub_toki", Value(false)},
      {"ctargyev", Value(platform::STR(platform::YEAR(platform::DATE()), 4))},
      {"pub_csfaj", Value(" ")},
      {"pub_cseb", Value(0)},
      {"pub_csea", Value(0)},
      {"pub_kedvkell", Value(false)},
      {"pub_rezsi", Value(false)},
      {"pub_tkod", Value(" ")},
      {"pub_szlaw", Value(false)},
      {"p_valtozat", Value(" ")},
      {"pub_startev", Value("    ")},
      {"pub_jogelod", Value(false)},
      {"pub_mentut", Value("")},
      {"pub_gulardut", Value("")},
      {"oSbar", Value()},
  };
  for (const auto& [name, value] : settings) platform::publicDeclare(name, value);
}

void startUp(const std::string& baseDirIn) {
  const std::string baseDir = path::withSlash(baseDirIn);
  run().baseDir = baseDir;
  kerno::sessionEnds(false);  // a new run (a test's) has its boxes answered again
  // A failure told by the error handler says whether the billing task it broke off stands;
  // a table the start's check may not use offers the restore before the program ends.
  kerno::brokenWorkText() = journal::brokenUnitText;
  kerno::unusableTableHandler() = upkeep::visszatoltesIndulaskor;
  // Every table opened by name has the fields the dictionary gives it, or is damage.
  kerno::fieldsOfTable() = upkeep::megnyitottMezokHibaja;
  kerno::valuesRelied() = datadict::everyValueRelied;
  // An index is built on no key of the catalogue that is not the installation's.
  // (The start refuses an installation text it cannot read; one gone since is no word on it.)
  // The installation's catalogue is read once for the run: the start's steps and the
  // builders' word on a key share it.
  datadict::runsInstalledCatalogue() = std::make_shared<datadict::InstalledCatalogueKeys>();
  kerno::catalogueKeys() = [keys = datadict::runsInstalledCatalogue()](const std::string& index,
                                                                       const std::string& key) {
    try {
      return keys->foreignKey(installDataDirectory(), index, key);
    } catch (const datadict::DataTextError&) {
      return std::string();
    }
  };
  // A field a message names is named by the clerk's words for it.
  datadict::nameFieldsByTheirWords();
  INIT3_SOCMAPII();
  showSplash();

  // Runtime settings (the library's start-up makes them again).
  auto& s = platform::settings();
  s.set(platform::set::Deleted, Value(true));
  s.set(platform::set::Console, Value(false));
  platform::setDateFormat("yyyy.mm.dd");

  kerno::INSTALL("MENUFILE", "NTX", "DOCUMENT", "GRAFTAR");
  platform::setPub("pub_vastag", Value("9.Arial Bold"));
  kerno::LIBVER("28");

  refuseFullDisk(baseDir);
  if (!F_KEZELO(baseDir + kMarkerFile)) throw StartupError("A program már fut egy példányban a gépen!");
  run().markerHeld = true;

  // Class library behaviour.
  vexa2::SETAUTOACCELERATOR(false);
  vexa2::SLEKEYUP_VALIDATE(true);
  vexa2::ENABLEMESSAGEBEEP(true);
  vexa2::ENABLETOOLTIP(true);
  vexa2::ENABLEFOCUSFRAME(true);
  vexa2::SETTOOLTIP(10, 2, 0);

  declareRunSettings();
  platform::setPub("pub_prevHelp", Value(true));
  if (platform::sys::FILE(baseDir + "fej.dat")) platform::setPub("pub_fejl", Value(true));

  // Directories and settings of the INI file.
  vexa2::OPENAPI();
  const DataDirectories dirs = startDirectories(baseDir);
  applyDirectorySettings(dirs, baseDir);
  readIniSettings();

  // Data-version guard: data written by a newer version of the program are not touched.
  platform::setPub("pub_ver", Value("/v" + std::to_string(kDataVersion) + "m"));
  if (const std::string msg = newerDataVersionMessage(dirs.dbf); !msg.empty()) throw StartupError(msg);

  APPSYS2();
  platform::setPub("p_valtozat", Value(readEdition(dirs.dbf)));
  for (const std::string& n : checkTables().notices)
    kerno::MYMSGBOX(n, std::nullopt, {}, std::nullopt, kerno::icon::Information);
  readOwnerSettings();
  loadFunctionKeyTexts();
  installHelpCompiler();
  readParameters(baseDir);
  fillWindowMetrics();

  // Main menu: every call text reaching a registered routine.
  registerProgramProcedures();
  registerMissingMenuProcedures();
  kerno::CREATESDIMENU(*mainWindow());
  mainWindow()->Show();
  removeSplash();
  mainWindow()->setTitle(mainTitle());
  WORK_TOROL();
  // A billing task or return take-over that died half way is undone before anything else
  // reads its tables, and the user told so, as of a charging run left unfinished.
  journal::recoverAtStart();
  // Every task of the session logs its lines in tasks of their own: the log's writer byte
  // stays set and synced between them, so that only the session's first line waits for the
  // mark's sync.
  db::keepMarkForTheSession(db::existingPath(kerno::tableDirectory("esemeny") + "esemeny", ".dbf"));
  EESEMIR(std::string("A"), std::string("Belépés a rendszerbe"));
  // A storno or correcting invoice whose print a kill or a failure broke off is printed
  // before work goes on, or left for later knowingly. The program may be closed meanwhile
  // (its exit logged after the entry): the main loop then ends as it begins.
  invoices::offerOwedPrints();
  db::DBCLOSEALL();
  MENUIR();
}

void shutDown() {
  db::DBCLOSEALL();
  db::endSessionMarks();
  // The exit procedures (the application printer remembers its name) run while the
  // windows still exist.
  platform::runExitProcedures();
  destroyMainWindow();
  removeSplash();
  releaseSecondWorkstationMark();
  if (run().markerHeld) {
    releaseRunningMarker(run().baseDir + kMarkerFile);
    run().markerHeld = false;
  }
  platform::sys::releaseHeldForTheRun();
  // The installation's word on the catalogue's keys is the started program's: what runs
  // after its end (a test's own index check over another catalogue) builds as it finds.
  kerno::catalogueKeys() = nullptr;
  datadict::runsInstalledCatalogue() = nullptr;
}

namespace {

// An exception that no task caught (a failed write at the start, say) ends the program
// through the error handler as a runtime error does: its box and its log, the exit code
// of its end.
int endByErrorHandler(const std::exception& ex) {
  platform::ErrorObject e;
  if (const auto* r = dynamic_cast<const platform::RuntimeError*>(&ex)) e = r->error();
  else e.description = ex.what();
  e.canRetry = e.canDefault = e.canSubstitute = false;
  try {
    if (platform::errorBlock()) platform::raise(e);
    else kerno::STANDARDEH(e);
  } catch (const kerno::ProgramEnd& end) {
    return end.code() != 0 ? end.code() : 1;
  } catch (...) {
  }
  return 1;
}

}  // namespace

void endOnGiveUp() {
  // Giving up a wait for another workstation ends the program where the wait stands (the
  // library does not unwind the work in hand, which the next start's journal undoes): the
  // event log says so as a window's close does, and the single-copy marker goes, so that
  // the next start is not refused.
  // The marker goes first: a wait in the log's append ends the program at once. So do the
  // lock-less share's mark and this workstation's presence, which a start elsewhere would
  // otherwise have to judge.
  kerno::addGiveUpProcedure([] { EESEMIR(std::string("A"), std::string("KILÉPÉS")); });
  kerno::addGiveUpProcedure([] {
    // The log's byte kept between its tasks covers pages synced at their closes.
    db::endSessionMarks();
    releaseSecondWorkstationMark();
    if (run().markerHeld) {
      releaseRunningMarker(run().baseDir + kMarkerFile);
      run().markerHeld = false;
    }
  });
}

int MAIN() {
  // The program works in its own folder however it was started (from the desktop's menu, or
  // from a terminal standing in another folder): started elsewhere it would make a second,
  // empty database there, and its single-copy lock would not see the first copy.
  if (!platform::sys::enterWorkingDirectory()) {
    const int err = errno;
    kerno::FileFailure f = kerno::fileFailure(
        "A program munkamappája nem érhető el", platform::sys::workingDirectory(), platform::osCodeFromErrno(err),
        "A program nem indult el, az adatokon nem változott semmi.", "indítsa újra a programot",
        kerno::FileFailure::Open);
    // The folder is made when it is missing: what stands in its way is a file in a folder's
    // place above it, or a disk that does not answer.
    if (!platform::sys::isRefused(f.osCode) && !platform::sys::isDiskFull(f.osCode))
      f.todo = "gondoskodjon róla, hogy a mappa létrehozható legyen (a helyén és fölötte mappa álljon, ne fájl, és "
               "a lemez elérhető legyen), majd";
    kerno::HIBAUZ(kerno::failureForUser(f));
    return 1;
  }
  int code = 0;
  closeOnSessionEnd();
  endOnGiveUp();
  try {
    {
      // What another workstation waiting for a table this start holds is told.
      const platform::db::HolderTaskScope starting("a program indítása");
      startUp(platform::sys::currentDirectory());
    }
    mainLoopBegins();
    vexa2::APPEXEC();
  } catch (const StartupError& e) {
    kerno::HIBAUZ(e.what());
    code = 1;
  } catch (const kerno::ProgramEnd& e) {
    code = e.code() != 0 ? e.code() : 1;
  } catch (const platform::Break&) {
    // The error handler's "Mégse", then no log: a break that no sequence of the start or
    // of a task takes leaves the program, as it was told.
    code = 1;
  } catch (const std::exception& e) {
    code = endByErrorHandler(e);
  }
  try {
    shutDown();
  } catch (const std::exception& e) {
    // Closing tables that hold unwritten changes on a full disk, say.
    if (code == 0) code = endByErrorHandler(e);
  }
  // The windows kept for the whole run go while the application object lives, their
  // widgets with them: a window that outlives it leaves its widget alone.
  vexa2::RELEASEAPPTOOLTIP();
  platform::gui::ReleaseAppWindow();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return code;
}

}  // namespace dorvanw::shell
