/*
 * Prepares the runtime and the table engine for the rest of the program. INSTALL puts in the error
 * handling, language, engine hooks and xBase settings, then declares public variables with their
 * starting values, which other code looks up by name. sharedFolder is handed to the engine as a
 * callback and reads four of those variables at each call, so it follows later changes to them.
 * LIBVER and DBE_TOLT do not depend on INSTALL's variables; each shows its own message when its
 * check or a driver step fails.
 */
#include "proclib/table/install.h"

#include <sys/stat.h>

#include <array>

#include "classlib/appsvc/setlanguage.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/holders.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/otherwait.h"
#include "proclib/table/staleindex.h"

namespace kerno {
namespace {

using platform::publicDeclare;
using platform::Value;

constexpr const char* kLibraryVersion = "28";
// The code of the running system until the program puts its own name there.
constexpr const char* kMakersCode = "KERNO";

// Function keys: F1..F12 are 65648..65659; Ctrl, Alt and Shift add their bits.
constexpr int kF1 = 65648;
// Each modifier is a single bit above those the F key codes use, so adding one to a code cannot
// run into another combination.
constexpr int kCtrl = 524288;
constexpr int kAlt = 262144;
constexpr int kShift = 131072;

// Builds 48 rows of {key code, label, empty text}: plain F1 to F12 first, then the same twelve
// under Ctrl, Alt and Shift. Ctrl+F3 has i = 2, so its code is 65648 + 2 + 524288 = 589938.
Value functionKeyRows() {
  Value rows = Value::array();
  struct Mod {
    const char* prefix;
    int add;
  };
  const std::array<Mod, 4> mods = {{{"", 0}, {"Ctrl+", kCtrl}, {"Alt+", kAlt}, {"Shift+", kShift}}};
  for (const Mod& m : mods) {
    for (int i = 0; i < 12; ++i) {
      // Nine is the length of the longest label, "Shift+F12"; shorter ones are filled with blanks
      // to the same width.
      std::string label = platform::PADR(std::string(m.prefix) + "F" + std::to_string(i + 1), 9);
      rows.items().push_back(Value::array({Value(kF1 + i + m.add), Value(label), Value("")}));
    }
  }
  return rows;
}

// The folders the program's tables are shared in (the data, the index catalogue's, the
// menu's and the saved lists'), the same folder however its name is spelt: only those get a
// register of who holds their tables, no folder of work tables nor one handed to another
// program.
bool sharedFolder(const std::string& folder) {
  struct stat at {};
  if (platform::sys::io::statNamed(folder, at) != 0) return false;
  // The test is registered before INSTALL declares these variables, so a name not there yet, or
  // holding no text, is passed over.
  for (const char* name : {"pub_ut", "pub_ntxut", "pub_menuut", "pub_listaut"}) {
    const auto dir = platform::memvarGet(name);
    if (!dir || !dir->isText()) continue;
    std::string d = platform::ALLTRIM(dir->text());
    // An empty setting stands for the current folder. INSTALL leaves all four empty, so until they
    // are filled the current folder counts as shared.
    if (d.empty()) d = ".";
    struct stat st {};
    // Device and inode together identify a folder, so "data" and "./data" match although their
    // texts differ.
    if (platform::sys::io::statNamed(d, st) == 0 && st.st_dev == at.st_dev && st.st_ino == at.st_ino) return true;
  }
  return false;
}

std::string argOr(const std::optional<std::string>& a, const char* def) { return a ? *a : std::string(def); }

}  // namespace

int INSTALL(const std::optional<std::string>& menu, const std::optional<std::string>& ntx,
            const std::optional<std::string>& lista, const std::optional<std::string>& glista) {
  // The runtime's switch 48 has no counterpart here.
  ERROR_SYS();
  vexa2::SETLANGUAGE(Value("HUNGARIAN"));
  watchIndexesOutOfStep();
  installEngineLockWait();
  platform::db::setSharedFolderTest(sharedFolder);

  publicDeclare("pub_menu", argOr(menu, "MENUFILE"));
  publicDeclare("pub_ntx", argOr(ntx, "NTX"));
  publicDeclare("pub_lista", argOr(lista, "LISTATAR"));
  publicDeclare("pub_glista", argOr(glista, "LISTATAR"));

  auto& s = platform::settings();
  s.set(platform::set::Scoreboard, false);
  s.set(platform::set::Confirm, true);
  s.set(platform::set::Bell, false);
  s.set(platform::set::Deleted, true);
  s.set(platform::set::Wrap, true);
  s.set(platform::set::Century, true);
  s.set(platform::set::Exclusive, false);
  s.set(platform::set::Console, false);
  s.set(platform::set::Charset, 1);
  // Character comparison is byte order throughout the platform: nothing to select.
  platform::setDateFormat("yyyy.mm.dd");

  publicDeclare("pub_ut", "");
  publicDeclare("pub_menuut", "");
  // NTXELL puts this text directly before the name in pub_ntx, adding no separator: a folder
  // stored here must end with its own.
  publicDeclare("pub_ntxut", "");
  publicDeclare("pub_listaut", "");
  publicDeclare("pub_ver", "");
  // Only the single letter "I" or "i" gives true; the text is not trimmed here, so a blank beside
  // it gives false.
  publicDeclare("pub_fejl", platform::UPPER(platform::sys::GETENV("MSFEJL")) == "I");
  publicDeclare("pub_azon", 0);
  publicDeclare("pub_tulaj", "");
  publicDeclare("pub_rilouser", true);
  publicDeclare("pub_tiltmen", Value::array());
  publicDeclare("pub_menutomb", Value::array());
  publicDeclare("pub_validuzen", true);
  publicDeclare("pub_hlpkey", false);
  publicDeclare("pub_error", false);
  publicDeclare("pub_rilograf", false);
  publicDeclare("pub_rendsz", kMakersCode);
  publicDeclare("pub_prev", true);
  publicDeclare("pub_prtvi", false);
  publicDeclare("pub_userid", "    ");
  publicDeclare("pub_pshow", true);
  publicDeclare("pub_menukod", 0);
  publicDeclare("pub_vastag", Value());
  publicDeclare("pub_temput", Value());
  publicDeclare("xfocus_col");
  publicDeclare("xrequired_col");
  publicDeclare("xdefault_col");
  publicDeclare("xerror_col");
  publicDeclare("pub_kodkar", true);
  publicDeclare("ablakmeret", Value::array());
  publicDeclare("pub_exeut", platform::sys::programDirectory());

  publicDeclare("pub_kelpar", 53);
  publicDeclare("pub_graflist", true);
  publicDeclare("pub_lislab", ".");
  publicDeclare("pub_lablec", false);
  publicDeclare("pub_lablogo", false);
  publicDeclare("pub_prevHelp", false);
  publicDeclare("pub_lidokell", false);
  publicDeclare("pub_lido", "");
  publicDeclare("pub_lapsz", 0);
  publicDeclare("lapdob", "\f");
  publicDeclare("sorem", "\n");
  // Several variable names share one mark, and each opening mark has its closing one in a loop of
  // its own: change the two together.
  for (const char* n : {"kondbe", "p_condbe"}) publicDeclare(n, "<C+>");
  for (const char* n : {"kondki", "p_condki"}) publicDeclare(n, "<C->");
  for (const char* n : {"dupnobe", "boldbe", "p_boldbe"}) publicDeclare(n, "<B+>");
  for (const char* n : {"dupnoki", "boldki", "p_boldki"}) publicDeclare(n, "<B->");
  publicDeclare("pub_porge", 0);
  publicDeclare("pub_porjel", "-");

  publicDeclare("pub_funkbill", functionKeyRows());
  publicDeclare("pub_vanfunkbill", false);
  // By the codes above these are F1 (65648), F10 (65657) and Ctrl+F1 (589936); the key set in the
  // next line is F2 (65649).
  publicDeclare("pub_funkkizar", Value::array({Value(kF1), Value(kF1 + 9), Value(kF1 + kCtrl)}));
  publicDeclare("pub_funkkarb", kF1 + 1);
  publicDeclare("pub_funkfun", "funkbill_karb(.t.)");
  publicDeclare("pub_funkut", Value());
  return 0;
}

std::string LIBVER(const std::optional<std::string>& expected) {
  // The texts are compared exactly: "28.0" or "28 " counts as different. Without an argument
  // nothing is compared.
  if (expected && *expected != kLibraryVersion)
    HIBAUZ(std::string("A LIB verziószáma: ") + kLibraryVersion + " A program verziószáma ettől eltér: " + *expected,
           "Eltérő LIB verzió!");
  return kLibraryVersion;
}

// A load or build that fails shows its box and turns the result false, but the later steps still
// run, so one call can show several boxes. Only an unknown kind returns early, before anything is
// loaded or the default driver is changed.
bool DBE_TOLT(const std::string& kind) {
  namespace db = platform::db;
  std::string k = platform::UPPER(platform::ALLTRIM(kind));
  bool result = true;
  auto plainBox = [](const std::string& text) { MYMSGBOX(text, std::string(), Value(), std::nullopt, icon::Information); };
  std::string order, driver;
  if (k == "NTX") {
    order = "NTXDBE";
    driver = "DBFNTX";
  } else if (k == "CDX") {
    order = "CDXDBE";
    driver = "DBFCDX";
  } else {
    plainBox("DBE_TOLT - Hibás paraméter");
    return false;
  }
  // Both parts are loaded before DBEBUILD joins them under the driver's name: for " cdx ", DBFDBE
  // and CDXDBE become DBFCDX.
  for (const std::string& c : {std::string("DBFDBE"), order}) {
    if (!db::DBELOAD(c, true)) {
      plainBox(c + " adatbázis motor nincs betöltve");
      result = false;
    }
  }
  if (!db::DBEBUILD(driver, "DBFDBE", order)) {
    plainBox(driver + " adatbázis motor nincs létrehozva");
    result = false;
  }
  db::DBESETDEFAULT(driver);
  // The engine has no numbered buffer settings; loading, messages and result are all.
  return result;
}

}  // namespace kerno
