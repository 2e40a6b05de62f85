// The names of the files the program hands to people and other programs: the bank files,
// the backup archive, a saved list and a PDF carry on disk exactly the name the program
// shows, also where an older version left the same name in lower case; the tables it makes
// keep lower-case names.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "app/bank/debitfile.h"
#include "app/upkeep/backup.h"
#include "appdata.h"
#include "writefault.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/holders.h"
#include "platform/gui/harness.h"
#include "platform/print/printer.h"
#include "platform/print/pres.h"
#include "platform/core/errorsys.h"
#include "platform/sys/files.h"
#include "platform/sys/ini.h"
#include "platform/sys/path.h"
#include "proclib/textlist/document.h"

namespace fs = std::filesystem;
using platform::Date;
using platform::Value;

namespace {

// The files of a folder, less the table engine's marks of changes in flight beside the
// tables a step wrote (".ntm"): those belong to the tables, not to what goes outside.
std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() != ".ntm" && e.path().filename() != platform::db::kHolderRegister)
      names.insert(e.path().filename().string());
  return names;
}

class OutsideFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::gui::harness::ensureApplication();
    platform::setPub("pub_gulardut", Value(""));
    platform::setPub("pub_direct", Value(false));
    platform::setPub("pub_rilouser", Value(false));  // saved lists without their owner
    fs::create_directories(folder("ment/"));
    fs::create_directories(folder("pdf/"));
    platform::print::setPdfFolder(folder("pdf/"));
  }
  void TearDown() override {
    platform::print::setPdfFolder("");
    platform::db::DBCLOSEALL();
  }
  std::string folder(const std::string& sub) const { return d.base() + sub; }

  apptest::DataDir d;
  apptest::Boxes boxes;
};

const Date kFile = Date::fromYmd(2026, 5, 15);

}  // namespace

TEST_F(OutsideFiles, EachFileForOutsideHasTheShownNameOnDiskAndTablesStayLowerCase) {
  namespace bank = dorvanw::bank;
  const std::vector<std::string> records{"fej", "tétel", "zár"};
  // Each case makes its file in its folder and gives back the path it reports; `shown` is
  // the name the user is shown (for a PDF the part taken from the job's name).
  const struct Case {
    const char* kind;
    std::string folder;
    std::string shown;
    bool older;  // an older file of the name in lower case is there first
    std::function<std::string()> make;
  } cases[] = {
      {"OTP bank file", d.data(), "U1234567.151", true,
       [&] {
         const std::string path = d.data() + bank::otpFileName("ABCD1234567EFGH9", kFile);
         return bank::writeBankFile(path, records) ? path : std::string();
       }},
      {"giro bank file", d.data(), "Giro0515.csb", true,
       [&] {
         const std::string path = d.data() + bank::giroFileName(kFile);
         return bank::writeBankFile(path, records) ? path : std::string();
       }},
      // A backup takes another name beside an older file of its name (the backup's tests).
      {"backup", folder("ment/"), "DorvanW_20261217_2358.ZIP", false,
       [&] { return dorvanw::upkeep::mentesKeszit(folder("ment/"), "DorvanW_20261217_2358").archive; }},
      {"saved list", folder("lista/"), "L1.LST", false,
       [&] {
         kerno::DOCUMENT doc;
         doc.addline("sor");
         return doc.SaveDocument("Lista", false) ? doc.FileName : std::string();
       }},
      {"PDF", folder("pdf/"), "Kisérő_lap_", false,
       [&] {
         platform::print::Printer p;
         platform::print::PresSpace ps;
         if (!p.create(platform::print::kPdfPrinterName) || !ps.create(p, {}, platform::print::Unit::LoMetric) ||
             !p.startDoc("Kisérő lap"))
           return std::string();
         ps.stringAt({200, 2500}, "Kisérő lap");
         return p.endDoc() ? p.outputFile() : std::string();
       }},
      {"copy store (a table)", d.data(), "otpm0515.dbf", true,
       [&] {
         const std::string path = d.data() + "OTPM0515.DBF";
         return bank::writeCopyStore(path, true, records) ? platform::path::resolve(path) : std::string();
       }},
  };
  for (const Case& c : cases) {
    for (const bool older : {false, true}) {
      if (older && !c.older) continue;
      const std::string lower = platform::path::foldCase(c.shown);
      if (older) platform::sys::writeFile(c.folder + lower, "régi");
      std::set<std::string> expected = namesIn(c.folder);
      expected.erase(lower);
      const std::string reported = c.make();
      ASSERT_FALSE(reported.empty()) << c.kind;
      const std::string name = platform::path::fileName(reported);
      EXPECT_EQ(name.rfind(c.shown, 0), 0u) << c.kind << ": " << name;
      EXPECT_EQ(platform::path::dirPart(reported), c.folder) << c.kind;
      expected.insert(name);
      EXPECT_EQ(namesIn(c.folder), expected) << c.kind << (older ? ", over an older file" : "");
      if (name != c.shown) continue;  // a PDF's name goes on with its time
      EXPECT_NE(platform::sys::readFile(reported).value_or("régi"), "régi") << c.kind;
      fs::remove(reported);
    }
  }
  EXPECT_TRUE(boxes.texts().empty());
}

// The bank file and the settings file are written aside, synced, renamed and their folder
// synced: a failure at any of those points (a full disk, an I/O error, a write cut short)
// is told, and the older file stays whole under its name, nothing else left beside it.
TEST_F(OutsideFiles, ABankOrSettingsFileFailingAtAnyPointIsToldAndLeavesTheOlderFile) {
  using testfault::FaultAnswer;
  using testfault::WriteFault;
  using testfault::WriteOp;
  const std::string bankFile = d.data() + dorvanw::bank::giroFileName(kFile);
  const std::string iniFile = folder("beall/") + "dorvanw.ini";
  fs::create_directories(folder("beall/"));
  const struct Writer {
    const char* kind;
    std::string file;
    std::function<bool()> write;
  } writers[] = {
      {"bank file", bankFile, [&] { return dorvanw::bank::writeBankFile(bankFile, {"fej", "tétel", "zár"}); }},
      {"settings file", iniFile,
       [&] {
         platform::sys::IniFile ini;
         ini.load(iniFile);
         ini.set("Beallitas", "Nyomtato", "LPT1");
         return ini.save();
       }},
  };
  struct Kind {
    const char* name;
    int err;
    FaultAnswer answer;
  };
  for (const Writer& w : writers) {
    const std::string dir = platform::path::dirPart(w.file);
    int points = 0, syncs = 0;
    {
      WriteFault count(WriteFault::countOnly(), dir);
      ASSERT_TRUE(w.write()) << w.kind;
      points = WriteFault::seen();
    }
    {
      WriteFault count(WriteFault::countOnly(WriteOp::Sync), dir);
      ASSERT_TRUE(w.write()) << w.kind;
      syncs = WriteFault::seen();
    }
    EXPECT_GE(syncs, 2) << w.kind << ": the file and its folder";
    for (const Kind& k : {Kind{"full disk", ENOSPC, FaultAnswer::Error}, Kind{"I/O error", EIO, FaultAnswer::Error},
                          Kind{"short write", ENOSPC, FaultAnswer::Part}}) {
      for (int at = 1; at <= points; ++at) {
        SCOPED_TRACE(std::string(w.kind) + ", " + k.name + " at point " + std::to_string(at));
        platform::sys::writeFile(w.file, "régi");
        const std::set<std::string> before = namesIn(dir);
        bool ok = true;
        {
          WriteFault fault({at, k.err, false, std::nullopt, "", k.answer}, dir);
          ok = w.write();
          EXPECT_EQ(WriteFault::failed(), 1);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(platform::sys::FERROR(), platform::osCodeFromErrno(k.err));
        EXPECT_EQ(namesIn(dir), before);
        // A failure after the rename (its folder's sync) leaves the new file: whole, but told.
        const std::string now = platform::sys::readFile(w.file).value_or("");
        EXPECT_TRUE(now == "régi" || at == points) << now;
      }
    }
  }
}
