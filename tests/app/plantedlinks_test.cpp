// The shared folders as someone with write access to them uses them: a link or a FIFO
// planted under a name the program reads or writes (the journal, the undo notes, a table
// among those a backup takes, the GULARD hand-over's table, the new database's mark, a bank
// return) is never followed; the file it names stays byte for byte, and the user is told
// which file stands in the way.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/bank/returnfile.h"
#include "app/journal/undo.h"
#include "app/journal/undonenotes.h"
#include "app/shell/storage.h"
#include "app/upkeep/backup.h"
#include "app/upkeep/gulard.h"
#include "appdata.h"
#include "platform/core/error.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/sys/files.h"
#include "platform/sys/oscause.h"
#include "platform/sys/writefault.h"
#include "platform/sys/zip.h"
#include "proclib/table/nyit.h"
#include "toldwords.h"

namespace fs = std::filesystem;
using platform::Value;

namespace {

constexpr const char* kSecret = "export TOKEN=the victim's own\n";

class PlantedLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::gui::harness::ensureApplication();
    platform::setPub("pub_rendsz", Value("DorvanW"));
    platform::setPub("pub_gulardut", Value(""));
    platform::setPub("pub_direct", Value(false));
    d.person("00001", "Kiss Anna", "001");
    fs::create_directories(d.base() + "kint/");
    victim = d.base() + "kint/.bashrc";
    std::ofstream(victim, std::ios::binary) << kSecret;
    ::chmod(victim.c_str(), 0600);
  }
  void TearDown() override { platform::db::DBCLOSEALL(); }

  // Plants under name a link to the victim, or a FIFO.
  void plant(const std::string& name, bool fifo) {
    fs::remove(name);
    if (fifo) ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0) << name;
    else ASSERT_EQ(::symlink(victim.c_str(), name.c_str()), 0) << name;
  }
  void expectVictimWhole() {
    std::ifstream in(victim, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kSecret);
    struct stat st;
    ASSERT_EQ(::stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
  static bool saysLinkOf(const std::string& told, const std::string& file) {
    return told.find(file) != std::string::npos && told.find("hivatkozás (link) vagy különleges fájl") != std::string::npos;
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
  std::string victim;
};

// The start reads the journal (and empties it when no unit is open) and rewrites the undo
// notes: neither is done through what is planted under their names, and the start stops
// naming the file.
TEST_F(PlantedLinks, TheStartNeitherEmptiesNorRewritesAFileALinkUnderTheJournalOrTheNotesNames) {
  for (const char* name : {"terheles.jnl", "visszavont.txt"})
    for (const bool fifo : {false, true}) {
      SCOPED_TRACE(std::string(name) + (fifo ? " FIFO" : " link"));
      fs::remove(d.data() + "terheles.jnl");
      fs::remove(d.data() + "visszavont.txt");
      plant(d.data() + name, fifo);
      try {
        dorvanw::journal::recoverAtStart();
        ADD_FAILURE() << "the start went on";
      } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.error().osCode, platform::os::NotRegularFile);
        EXPECT_TRUE(saysLinkOf(platform::sys::failedWriteCause(e.error().fileName, e.error().osCode), d.data() + name))
            << e.error().fileName;
      }
      expectVictimWhole();
      EXPECT_TRUE(fs::is_symlink(d.data() + name) || fs::is_fifo(d.data() + name));
    }
}

// A link among the tables a backup takes would carry a file from elsewhere into an archive
// others read and a restore brings back as data: the backup refuses it, naming it.
TEST_F(PlantedLinks, ABackupTakesNoLinkAmongTheTables) {
  const std::string ment = d.base() + "ment/";
  fs::create_directories(ment);
  plant(d.data() + "zzlop.dbf", false);
  const auto made = dorvanw::upkeep::mentesKeszit(ment, "DorvanW_20240101_1200");
  EXPECT_FALSE(made.ok);
  EXPECT_TRUE(saysLinkOf(made.error, d.data() + "zzlop.dbf")) << made.error;
  EXPECT_NE(made.error.find("indítsa újra a mentést"), std::string::npos) << made.error;
  for (const auto& e : fs::directory_iterator(ment)) {
    std::ifstream in(e.path(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}).find("victim"), std::string::npos) << e.path();
  }
  expectVictimWhole();
}

// The hand-over writes its table under a work name nobody can foresee and renames it over
// GULARD's name, never writing through a link planted under either: the one under the old,
// foreseeable work name and the one under IGTORZS.DBF reach nothing.
TEST_F(PlantedLinks, TheHandOverToGulardWritesThroughNoLink) {
  const std::string atado = d.base() + "ATADO/";
  fs::create_directories(atado);
  plant(atado + "~IGTORZS-" + std::to_string(::getpid()) + ".dbf", false);
  plant(atado + "IGTORZS.DBF", false);
  kerno::NYIT(Value(0), "igtorzs", false, std::string("igtorzs"), true);
  std::string why;
  const std::string file = dorvanw::upkeep::igenyAtadas(platform::Date::fromYmd(2024, 1, 1), &why);
  platform::db::DBCLOSEALL();
  EXPECT_EQ(file, atado + "IGTORZS.DBF") << why;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(atado + "IGTORZS.DBF")));
  expectVictimWhole();
  std::size_t workNames = 0;
  for (const auto& e : fs::directory_iterator(atado)) workNames += e.path().filename().string()[0] == '~';
  EXPECT_EQ(workNames, 1u) << "only the planted link stays beside it";
}

// A link or a FIFO put under the hand-over's own work name while it writes there (after the
// name was taken, before the table's file is made) is told as what it is, in Hungarian: the
// file, that nothing of the hand-over went out, and what to do; nothing is written through it.
TEST_F(PlantedLinks, ALinkOrFifoSwappedInUnderTheHandOversWorkNameIsToldAsSuch) {
  const std::string atado = d.base() + "ATADO/";
  fs::create_directories(atado);
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "FIFO" : "link");
    static std::string target;
    static bool asFifo;
    static std::string swapped;
    target = victim;
    asFifo = fifo;
    swapped.clear();
    platform::sys::writeFaultHook = [](platform::sys::WriteOp op, const std::string& path) {
      if (op == platform::sys::WriteOp::Create && swapped.empty() && path.find("/ATADO/~IGTORZS-") != std::string::npos &&
          fs::exists(fs::symlink_status(path))) {
        swapped = path;
        fs::remove(path);
        if (asFifo) ::mkfifo(path.c_str(), 0666);
        else fs::create_symlink(target, path);
      }
      return platform::sys::InjectedFault{};
    };
    kerno::NYIT(Value(0), "igtorzs", false, std::string("igtorzs"), true);
    std::string why;
    std::string file;
    try {
      file = dorvanw::upkeep::igenyAtadas(platform::Date::fromYmd(2024, 1, 1), &why);
    } catch (const std::exception& e) {
      why = std::string("raised: ") + e.what();
    }
    platform::sys::writeFaultHook = nullptr;
    platform::db::DBCLOSEALL();
    ASSERT_NE(swapped, "") << "the copy made its table under the work name";
    EXPECT_EQ(file, "");
    const auto told = boxes.texts().empty() ? why : boxes.texts().back() + " / " + why;
    EXPECT_TRUE(saysLinkOf(why, swapped)) << told;
    EXPECT_NE(why.find("Teendő: "), std::string::npos) << why;
    for (const char* never : {"nem található", "betelt", "failed", "/proc/self/fd"})
      EXPECT_EQ(told.find(never), std::string::npos) << never << ": " << told;
    EXPECT_FALSE(fs::exists(atado + "IGTORZS.DBF"));
    expectVictimWhole();
    boxes.shown().clear();
    fs::remove(swapped);
  }
}

// The hand-over's folder ATADO renamed away while the table is written, and a link to a
// folder of the user's own (or another folder) put under its name: nothing of the hand-over
// goes there, what was written is taken away, and the clerk reads that the folder was
// swapped and to put it back, not that a file is missing or that the disk is to be mended.
// A link standing there before the hand-over is refused as a folder swapped for a link.
TEST_F(PlantedLinks, TheHandOverToASwappedAtadoFolderLeavesNothingThereAndSaysSo) {
  const std::string atado = d.base() + "ATADO", kint = d.base() + "kint";
  for (const bool asLink : {true, false}) {
    SCOPED_TRACE(asLink ? "a link" : "another folder");
    fs::remove_all(atado + ".regi");
    fs::remove_all(atado);
    fs::create_directories(atado);
    static std::string from, to;
    static bool link, swapped;
    from = atado;
    to = kint;
    link = asLink;
    swapped = false;
    platform::sys::writeFaultHook = [](platform::sys::WriteOp op, const std::string& path) {
      if (op == platform::sys::WriteOp::Write && !swapped && path.find("IGTORZS") != std::string::npos) {
        swapped = true;
        fs::rename(from, from + ".regi");
        if (link) fs::create_directory_symlink(to, from);
        else fs::create_directory(from);
      }
      return platform::sys::InjectedFault{};
    };
    kerno::NYIT(Value(0), "igtorzs", false, std::string("igtorzs"), true);
    std::string why;
    const std::string file = dorvanw::upkeep::igenyAtadas(platform::Date::fromYmd(2024, 1, 1), &why);
    platform::sys::writeFaultHook = nullptr;
    platform::db::DBCLOSEALL();
    ASSERT_TRUE(swapped);
    EXPECT_EQ(file, "") << why;
    for (const std::string& folder : {kint, atado + ".regi", atado})
      for (const auto& e : fs::directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().find("IGTORZS"), std::string::npos) << e.path();
    EXPECT_EQ(why.rfind("Az átadás nem fejeződhetett be: " + atado + "/: a mappa", 0), 0u) << why;
    EXPECT_NE(why.find(asLink ? "helyén hivatkozás (link)" : "egy másik mappához vezet"), std::string::npos) << why;
    EXPECT_NE(why.find(";Teendő: tegye vissza az ATADO mappát a nevére"), std::string::npos) << why;
    for (const char* never : {"nem található", "lemez hibájának", "/proc/self/fd"})
      EXPECT_EQ(why.find(never), std::string::npos) << never << ": " << why;
    expectVictimWhole();
    fs::remove(atado);
  }
  // Linked before the hand-over begins.
  fs::remove_all(atado);
  fs::create_directory_symlink(kint, atado);
  std::string why;
  kerno::NYIT(Value(0), "igtorzs", false, std::string("igtorzs"), true);
  EXPECT_EQ(dorvanw::upkeep::igenyAtadas(platform::Date::fromYmd(2024, 1, 1), &why), "");
  platform::db::DBCLOSEALL();
  EXPECT_NE(why.find("a mappa helyén hivatkozás (link)"), std::string::npos) << why;
  EXPECT_EQ(why.find("a fájl helyén"), std::string::npos) << why;
  for (const auto& e : fs::directory_iterator(kint))
    EXPECT_EQ(e.path().filename().string().find("IGTORZS"), std::string::npos) << e.path();
  expectVictimWhole();
  fs::remove(atado);
}

// The new database's mark is written at the first start: a link under its name is refused
// with the file named and the way out.
TEST_F(PlantedLinks, TheNewDatabaseMarkIsNotWrittenThroughALink) {
  plant(d.data() + "ujadatb.jel", false);
  try {
    dorvanw::shell::markNewDatabase(d.data());
    ADD_FAILURE() << "written";
  } catch (const std::exception& e) {
    EXPECT_TRUE(saysLinkOf(e.what(), d.data() + "ujadatb.jel")) << e.what();
  }
  expectVictimWhole();
}

// A return offered for the take-over is read only when it is a regular file a return's size
// can be: a FIFO does not hold the program in its open, a link to a device that reads
// without end (or to anything) is refused, and so is a file larger than any return.
TEST_F(PlantedLinks, AReturnOfferedIsReadOnlyWhenItIsARegularFileOfAReturnsSize) {
  const std::string fifo = d.base() + "fifo.txt", zero = d.base() + "zero.txt", huge = d.base() + "huge.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  {
    std::ofstream out(huge, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(dorvanw::bank::ReturnBytes::kMaxReturnBytes));
    out.put('x');
  }
  const struct {
    std::string file, told;
  } cases[] = {
      {fifo, "hivatkozás (link) vagy különleges fájl"},
      {zero, "hivatkozás (link) vagy különleges fájl"},
      {huge, "A visszaállomány túl nagy"},
      {d.base() + "eltunt.txt", "nem található"},  // gone since it was chosen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string otp = dorvanw::bank::takeOverOtp(c.file, "visszaig.txt", platform::Date::fromYmd(2026, 5, 21));
    EXPECT_NE(otp.find(c.told), std::string::npos) << otp;
    EXPECT_NE(otp.find(c.file), std::string::npos) << otp;
    const std::string giro = dorvanw::bank::takeOverGiro(c.file);
    EXPECT_NE(giro.find(c.told), std::string::npos) << giro;
    if (c.file == huge) continue;
    // A file that cannot be opened: whether anything was taken over, and what to do.
    for (const std::string& told : {otp, giro}) {
      EXPECT_NE(told.find("nem került átvételre"), std::string::npos) << told;
      EXPECT_NE(told.find(";Teendő: "), std::string::npos) << told;
      EXPECT_EQ(apptest::notForTheClerkIn(told), "") << told;
    }
  }
  EXPECT_TRUE(d.rows("otp_vit").empty());
}

}  // namespace
