#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/core/error.h"
#include "platform/sys/files.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/path.h"
#include "platform/sys/zip.h"
#include "../../readfault.h"
#include "swappedfolder.h"
#include "testdir.h"

namespace sys = platform::sys;
using platform::Value;
using testutil::TempDir;

namespace {

// A minimal ZIP writer (stored entries) so that the tests can build archives that the
// archiver itself would never write.
struct RawEntry {
  std::string name, data;
  std::uint32_t externalAttr = 0;
};

std::uint32_t crc32(const std::string& s) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : s) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}
void le16(std::string& o, std::uint32_t v) { o += char(v & 0xFF), o += char((v >> 8) & 0xFF); }
void le32(std::string& o, std::uint32_t v) { le16(o, v & 0xFFFF), le16(o, v >> 16); }

std::string rawZip(const std::vector<RawEntry>& entries) {
  std::string out, central;
  for (const auto& e : entries) {
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size()), crc = crc32(e.data);
    const auto size = static_cast<std::uint32_t>(e.data.size());
    le32(out, 0x04034b50), le16(out, 20), le16(out, 0), le16(out, 0), le16(out, 0), le16(out, 0x21);
    le32(out, crc), le32(out, size), le32(out, size), le16(out, e.name.size()), le16(out, 0);
    out += e.name + e.data;
    le32(central, 0x02014b50), le16(central, (3 << 8) | 20), le16(central, 20), le16(central, 0);
    le16(central, 0), le16(central, 0), le16(central, 0x21), le32(central, crc), le32(central, size);
    le32(central, size), le16(central, e.name.size()), le16(central, 0), le16(central, 0), le16(central, 0);
    le16(central, 0), le32(central, e.externalAttr), le32(central, offset);
    central += e.name;
  }
  const auto cdOffset = static_cast<std::uint32_t>(out.size());
  out += central;
  le32(out, 0x06054b50), le16(out, 0), le16(out, 0), le16(out, entries.size()), le16(out, entries.size());
  le32(out, central.size()), le32(out, cdOffset), le16(out, 0);
  return out;
}

struct Recorder {
  std::vector<std::pair<int, std::string>> calls;  // message, info[2]
  std::string errorText;
  Value answer24;
  sys::ArchiveCallback block() {
    return [this](int msg, const Value& info, const std::string&) -> Value {
      const auto& it = info.items();
      calls.emplace_back(msg, it.size() > 1 ? it[1].textOr() : std::string());
      if (msg == sys::zipmsg::Error) errorText = it[2].text();
      if (msg == sys::zipmsg::FileExists) return answer24;
      return Value();
    };
  }
  int count(int msg) const {
    int n = 0;
    for (const auto& c : calls) n += c.first == msg;
    return n;
  }
};

// Names of every entry below dir, relative, hidden temporaries included.
std::vector<std::string> tree(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    out.push_back(std::filesystem::relative(e.path(), dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(Zip, RoundTripWithCallbacksAndExclusions) {
  TempDir t;
  const std::string big(300000, 'x');
  t.write("adat/MENU.DBF", big);
  t.write("adat/igenylo.dbf", "igenylo");
  t.write("adat/esemeny.dbf", "log");
  t.write("adat/Menu1.NTX", "index");
  t.write("adat/notes.txt", "not included");
  t.mkdir("mentes");

  Recorder rec;
  {
    testutil::CwdGuard cwd(t / "adat");
    sys::ZIP z;
    z.includefiles = {"*.db*", "*.ntx"};
    z.archivename = t / "mentes/DorvanW_20240101_1200";
    z.zipcallback = rec.block();
    ASSERT_TRUE(z.dozip()) << z.lastError();
    EXPECT_EQ(z.archivePath(), t / "mentes/dorvanw_20240101_1200.zip");
  }
  EXPECT_EQ(tree(t / "mentes"), std::vector<std::string>{"dorvanw_20240101_1200.zip"});
  // Each file: one or more 12s, then one 13; the big file reports several progress steps.
  EXPECT_EQ(rec.count(sys::zipmsg::FileDone), 4);
  EXPECT_GT(rec.count(sys::zipmsg::Compressing), 5);
  EXPECT_EQ(rec.count(sys::zipmsg::Error), 0);
  for (std::size_t i = 0; i + 1 < rec.calls.size(); ++i) {
    if (rec.calls[i].first == sys::zipmsg::FileDone) {
      EXPECT_EQ(rec.calls[i + 1].first, sys::zipmsg::Compressing);
    }
  }
  EXPECT_EQ(rec.calls.back().first, sys::zipmsg::FileDone);

  // Readable by a common tool.
  if (sys::findProgram("unzip")) {
    std::string out;
    EXPECT_EQ(sys::runProgramIO("unzip", {"-tq", t / "mentes/dorvanw_20240101_1200.zip"}, "", &out), 0) << out;
  }

  t.write("vissza/menu.dbf", "older contents");
  Recorder urec;
  sys::UNZIP u;
  u.archivename = t / "MENTES/DORVANW_20240101_1200.ZIP";
  u.restorestructure = 1;
  u.excludefiles = {"nothing*.*"};
  u.setExcludefiles("esemeny*.*|igenylo*.*");  // the last assignment wins
  u.extractto = t / "vissza";
  u.unzipcallback = urec.block();
  ASSERT_TRUE(u.dounzip()) << u.lastError();
  EXPECT_EQ(tree(t / "vissza"), (std::vector<std::string>{"menu.dbf", "menu1.ntx"}));
  EXPECT_EQ(t.read("vissza/menu.dbf"), big);  // replaced without a question
  EXPECT_EQ(t.read("vissza/menu1.ntx"), "index");
  EXPECT_EQ(urec.count(sys::zipmsg::Extracting), 2);
  EXPECT_EQ(urec.count(sys::zipmsg::FileExists), 0);
}

TEST(Zip, SaveStructureTwoRoundTripsThroughTheDriveRoot) {
  TempDir base;
  base.mkdir("real");
  std::filesystem::create_directory_symlink(base / "real", base / "link");
  // The files live below the link: the drive root is a symbolic link.
  platform::path::setDriveMap({{"D", base / "link/"}});
  struct Files {
    std::string root;
    void write(const std::string& n, const std::string& b) const {
      std::filesystem::create_directories(std::filesystem::path(root + n).parent_path());
      std::ofstream(root + n, std::ios::binary) << b;
    }
    std::string read(const std::string& n) const {
      std::ifstream in(root + n, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }
  } t{base / "link/"};
  t.write("X/ADAT/menu.dbf", "m1");
  t.write("X/ADAT/telep.dbf", "t1");
  sys::ZIP z;
  z.includefiles = {"D:\\X\\ADAT\\MENU.DBF", "D:\\X\\ADAT\\telep.dbf"};
  z.SaveStructure = 2;
  z.archivename = "D:\\gulard";
  ASSERT_TRUE(z.dozip()) << z.lastError();

  t.write("X/ADAT/menu.dbf", "changed");
  t.write("X/ADAT/telep.dbf", "changed");
  Recorder rec;
  rec.answer24 = Value(2);  // "Nem": keep this one
  sys::UNZIP u;
  u.archivename = "D:\\GULARD.ZIP";
  u.restorestructure = 1;
  u.extractto = "D:\\";
  u.queryoverwrite = true;
  u.unzipcallback = rec.block();
  ASSERT_TRUE(u.dounzip()) << u.lastError();
  EXPECT_EQ(t.read("X/ADAT/menu.dbf"), "changed");
  EXPECT_EQ(t.read("X/ADAT/telep.dbf"), "changed");
  EXPECT_EQ(rec.count(sys::zipmsg::FileExists), 2);

  Recorder all;
  all.answer24 = Value(1);  // "Mindet": this one and all further ones, without asking again
  u.unzipcallback = all.block();
  ASSERT_TRUE(u.dounzip());
  EXPECT_EQ(t.read("X/ADAT/menu.dbf"), "m1");
  EXPECT_EQ(t.read("X/ADAT/telep.dbf"), "t1");
  EXPECT_EQ(all.count(sys::zipmsg::FileExists), 1);
  EXPECT_EQ(tree(base / "real"), (std::vector<std::string>{"X", "X/ADAT", "X/ADAT/menu.dbf", "X/ADAT/telep.dbf",
                                                           "gulard.zip"}));
  platform::path::setDriveMap({});
}

// The answers to "file exists" (24): 0 replace, 1 replace all, 2 skip, 3 skip all; no
// answer or another number skips. The size and time come with the question.
TEST(Zip, OverwriteQuestionAnswers) {
  TempDir t;
  t.write("a.dbf", "new a");
  t.write("b.dbf", "new b");
  sys::ZIP z;
  z.includefiles = {t / "a.dbf", t / "b.dbf"};
  z.archivename = t / "x";
  ASSERT_TRUE(z.dozip()) << z.lastError();
  struct Case {
    Value answer;
    bool replaced;
    int questions;
  } cases[] = {{Value(0), true, 2},  {Value(1), true, 1},  {Value(2), false, 2},
               {Value(3), false, 1}, {Value(), false, 2}, {Value(7), false, 2}};
  for (const Case& c : cases) {
    t.write("cel/a.dbf", "old a");
    t.write("cel/b.dbf", "old b");
    Recorder rec;
    rec.answer24 = c.answer;
    std::vector<Value> infos;
    sys::UNZIP u;
    u.archivename = t / "x.zip";
    u.extractto = t / "cel";
    u.queryoverwrite = true;
    u.unzipcallback = [&](int msg, const Value& info, const std::string& text) {
      if (msg == sys::zipmsg::FileExists) infos.push_back(info);
      return rec.block()(msg, info, text);
    };
    ASSERT_TRUE(u.dounzip()) << u.lastError();
    const std::string label = c.answer.isNil() ? "NIL" : std::to_string(int(c.answer.num()));
    EXPECT_EQ(t.read("cel/a.dbf"), c.replaced ? "new a" : "old a") << label;
    EXPECT_EQ(t.read("cel/b.dbf"), c.replaced ? "new b" : "old b") << label;
    EXPECT_EQ(rec.count(sys::zipmsg::FileExists), c.questions) << label;
    ASSERT_FALSE(infos.empty());
    const auto& it = infos[0].items();
    EXPECT_EQ(it[1].text().substr(it[1].text().size() - 6), "\\a.dbf") << label;
    EXPECT_EQ(it[2].text(), "5");
    EXPECT_FALSE(it[3].text().empty());
  }
}

TEST(Zip, ZipSlipArchivesAreRefusedAndWriteNothing) {
  TempDir t;
  t.mkdir("target");
  const std::vector<std::vector<RawEntry>> archives = {
      {{"ok.txt", "fine"}, {"../evil.txt", "escaped"}},
      {{"ok.txt", "fine"}, {"sub/../../evil.txt", "escaped"}},
      {{"ok.txt", "fine"}, {"..\\evil.txt", "escaped"}},
      {{"ok.txt", "fine"}, {"/tmp/evil-dorvan.txt", "escaped"}},
      {{"ok.txt", "fine"}, {"C:\\evil.txt", "escaped"}},
      {{"ok.txt", "fine"}, {"link", t / "outside", (0120777u << 16)}},  // a symbolic link
  };
  for (std::size_t i = 0; i < archives.size(); ++i) {
    t.write("slip.zip", rawZip(archives[i]));
    Recorder rec;
    sys::UNZIP u;
    u.archivename = t / "slip.zip";
    u.restorestructure = 1;
    u.extractto = t / "target";
    u.unzipcallback = rec.block();
    EXPECT_FALSE(u.dounzip()) << i;
    EXPECT_EQ(rec.count(sys::zipmsg::Error), 1) << i;
    // The message names the refused entry (read before the archive handle is let go).
    EXPECT_NE(rec.errorText.find(archives[i][1].name), std::string::npos) << i << ": " << rec.errorText;
    EXPECT_TRUE(tree(t / "target").empty()) << i;
    EXPECT_FALSE(t.exists("evil.txt")) << i;
    EXPECT_FALSE(std::filesystem::exists("/tmp/evil-dorvan.txt"));
  }
  // The same writer's harmless archive is extracted, so the refusals above are the names'.
  t.write("good.zip", rawZip({{"ok.txt", "fine"}, {"./sub/x.txt", "x"}}));
  sys::UNZIP u;
  u.archivename = t / "good";
  u.restorestructure = 1;
  u.extractto = t / "target";
  ASSERT_TRUE(u.dounzip()) << u.lastError();
  EXPECT_EQ(tree(t / "target"), (std::vector<std::string>{"ok.txt", "sub", "sub/x.txt"}));
}

TEST(Zip, CorruptArchiveGivesAnErrorAndLeavesNothing) {
  TempDir t;
  t.write("src/a.dbf", std::string(5000, 'a'));
  t.write("src/b.dbf", std::string(5000, 'b'));
  t.mkdir("target");
  t.write("target/b.dbf", "existing");
  sys::ZIP z;
  z.includefiles = {t / "src/*.dbf"};
  z.archivename = t / "good";
  ASSERT_TRUE(z.dozip()) << z.lastError();
  std::string bytes = t.read("good.zip");

  // Damage the second entry's data: the first entry reads intact, the second does not.
  std::string bad = bytes;
  auto second = bad.find("b.dbf");
  ASSERT_NE(second, std::string::npos);
  bad[second + 5 + 4] ^= 0x55;
  t.write("bad.zip", bad);

  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"bad.zip", bad},
      {"junk.zip", "this is not an archive at all"},
      {"cut.zip", bytes.substr(0, bytes.size() / 2)},
  };
  for (const auto& c : cases) {
    t.write(c.name, c.bytes);
    Recorder rec;
    sys::UNZIP u;
    u.archivename = t / c.name;
    u.extractto = t / "target";
    u.unzipcallback = rec.block();
    EXPECT_FALSE(u.dounzip()) << c.name;
    EXPECT_EQ(rec.count(sys::zipmsg::Error), 1) << c.name;
    EXPECT_FALSE(rec.errorText.empty());
    // The library's own English never reaches the clerk.
    for (const char* english : {"Not a zip", "inconsistent", "CRC error", "Read error", "Premature", "No such file",
                                "Zip archive"})
      EXPECT_EQ(rec.errorText.find(english), std::string::npos) << c.name << ": " << rec.errorText;
    if (std::string(c.name) == "junk.zip") {
      EXPECT_NE(rec.errorText.find("nem ZIP-archívum"), std::string::npos) << rec.errorText;
    }
    EXPECT_EQ(tree(t / "target"), std::vector<std::string>{"b.dbf"}) << c.name;
    EXPECT_EQ(t.read("target/b.dbf"), "existing");
  }
}

TEST(Zip, FailuresReportMessage22AndLeaveNoArchive) {
  TempDir t;
  t.write("a.dbf", "a");
  t.write("old.zip", "previous archive");
  struct Case {
    std::vector<std::string> include;
    std::string archive;
    int span;
    bool unreadable = false;  // the disk gives none of the file's bytes
  };
  const Case cases[] = {
      {{t / "missing.dbf"}, t / "old", 0},     // a named file that does not exist
      {{t / "*.none"}, t / "old", 0},          // nothing to archive
      {{t / "a.dbf"}, t / "no/dir/x", 0},      // target folder missing
      {{t / "a.dbf"}, t / "old", 1},           // spanning
      {{t / "a.dbf"}, "Q:\\x", 0},             // a drive the map does not know
      {{t / "a.dbf"}, t / "old", 0, true},     // a file the disk will not give back
  };
  for (const auto& c : cases) {
    std::optional<testfault::ReadFault> refused;
    if (c.unreadable) refused.emplace(t / "a.dbf");
    Recorder rec;
    sys::ZIP z;
    z.includefiles = c.include;
    z.archivename = c.archive;
    z.span = c.span;
    z.zipcallback = rec.block();
    EXPECT_FALSE(z.dozip()) << c.archive;
    EXPECT_EQ(rec.count(sys::zipmsg::Error), 1);
  }
  EXPECT_EQ(t.read("old.zip"), "previous archive");
  EXPECT_EQ(tree(t.path()), (std::vector<std::string>{"a.dbf", "old.zip"}));
}

TEST(Zip, ABlockThatBreaksLeavesNothingBehind) {
  TempDir t;
  t.write("src/a.dbf", std::string(100000, 'a'));
  t.write("src/b.dbf", "b");
  t.mkdir("target");
  sys::ZIP z;
  z.includefiles = {t / "src/*.dbf"};
  z.archivename = t / "arch";
  int calls = 0;
  z.zipcallback = [&](int msg, const Value&, const std::string&) -> Value {
    if (msg == sys::zipmsg::Compressing && ++calls == 2) throw platform::Break{Value(1)};
    return Value();
  };
  EXPECT_THROW(z.dozip(), platform::Break);
  EXPECT_EQ(tree(t.path()), (std::vector<std::string>{"src", "src/a.dbf", "src/b.dbf", "target"}));

  z.zipcallback = nullptr;
  ASSERT_TRUE(z.dozip());
  sys::UNZIP u;
  u.archivename = t / "arch.zip";
  u.extractto = t / "target";
  u.unzipcallback = [&](int msg, const Value& info, const std::string&) -> Value {
    if (msg == sys::zipmsg::Extracting && info.items()[1].text() == "b.dbf") throw platform::Break{Value(1)};
    return Value();
  };
  EXPECT_THROW(u.dounzip(), platform::Break);
  EXPECT_TRUE(tree(t / "target").empty());
}

// Archives and extracted files are created 0666 less the umask; an archive or a file
// that is replaced keeps the mode it had.
TEST(Zip, NewFilesFollowTheUmaskReplacedOnesKeepTheirMode) {
  TempDir t;
  testutil::UmaskGuard umask(002);
  t.write("a.dbf", "a");
  t.write("b.dbf", "b");
  sys::ZIP z;
  z.includefiles = {t / "a.dbf", t / "b.dbf"};
  z.archivename = t / "ment";
  ASSERT_TRUE(z.dozip()) << z.lastError();
  EXPECT_EQ(testutil::modeOf(t / "ment.zip"), 0664u);
  ::chmod((t / "ment.zip").c_str(), 0600);
  ASSERT_TRUE(z.dozip()) << z.lastError();
  EXPECT_EQ(testutil::modeOf(t / "ment.zip"), 0600u);

  t.write("cel/b.dbf", "old b");
  ::chmod((t / "cel/b.dbf").c_str(), 0640);
  sys::UNZIP u;
  u.archivename = t / "ment.zip";
  u.extractto = t / "cel";
  ASSERT_TRUE(u.dounzip()) << u.lastError();
  EXPECT_EQ(t.read("cel/b.dbf"), "b");
  EXPECT_EQ(testutil::modeOf(t / "cel/a.dbf"), 0664u);
  EXPECT_EQ(testutil::modeOf(t / "cel/b.dbf"), 0640u);
}

namespace {

TEST(Zip, EntryNamesAsStoredAndATestReadOfEveryEntry) {
  TempDir t;
  t.write("good.zip", rawZip({{"A\\B\\PARAMET.DBF", "tábla"}, {"idx/", ""}, {"x.ntx", "index"}}));
  const auto names = sys::archiveEntryNames(t.path() + "good.zip");
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (std::vector<std::string>{"A\\B\\PARAMET.DBF", "idx/", "x.ntx"}));
  std::string error;
  EXPECT_TRUE(sys::testArchive(t.path() + "good.zip", &error)) << error;

  // A data byte changed after the CRC was taken: the names still read, the test read fails.
  std::string bad = rawZip({{"ok.dbf", "rendben"}, {"rossz.dbf", "eredeti"}});
  bad[bad.find("eredeti")] = 'E';
  t.write("bad.zip", bad);
  EXPECT_TRUE(sys::archiveEntryNames(t.path() + "bad.zip"));
  EXPECT_FALSE(sys::testArchive(t.path() + "bad.zip", &error));
  EXPECT_NE(error.find("rossz.dbf"), std::string::npos) << error;

  t.write("none.zip", "nem archívum");
  EXPECT_FALSE(sys::archiveEntryNames(t.path() + "none.zip", &error));
  EXPECT_FALSE(sys::testArchive(t.path() + "none.zip"));
}

}  // namespace

// An extraction takes no more than its entries declare, and what they declare must fit the
// room of the target's disk: a zip bomb stops before it fills the disk, and nothing is left.
TEST(Zip, ExtractionStaysWithinDeclaredSizesAndTheRoom) {
  TempDir t;
  t.write("src/kicsi.dbf", "kicsi");
  t.write("src/nagy.dbf", std::string(1 << 20, '\0'));
  t.mkdir("target");
  sys::ZIP z;
  z.includefiles = {t / "src/*.dbf"};
  z.archivename = t / "bomba";
  ASSERT_TRUE(z.dozip()) << z.lastError();
  const std::string good = t.read("bomba.zip");

  // The big entry declares 1000 bytes and inflates to a mebibyte (both of its headers lie alike).
  std::string lying = good;
  int patched = 0;
  auto patchSize = [&](std::size_t at) {
    lying[at] = char(1000 & 0xFF), lying[at + 1] = char(1000 >> 8), lying[at + 2] = 0, lying[at + 3] = 0;
    ++patched;
  };
  for (std::size_t at = lying.find("PK\x03\x04"); at != std::string::npos; at = lying.find("PK\x03\x04", at + 4))
    if (lying.compare(at + 30, 8, "nagy.dbf") == 0) patchSize(at + 22);
  for (std::size_t at = lying.find("PK\x01\x02"); at != std::string::npos; at = lying.find("PK\x01\x02", at + 4))
    if (lying.compare(at + 46, 8, "nagy.dbf") == 0) patchSize(at + 24);
  ASSERT_EQ(patched, 2);
  t.write("hazug.zip", lying);

  struct Case {
    const char* archive;
    std::optional<std::uint64_t> room;
  };
  for (const Case& c : {Case{"hazug.zip", std::nullopt}, Case{"bomba.zip", std::uint64_t(4096)}}) {
    SCOPED_TRACE(c.archive);
    Recorder rec;
    sys::UNZIP u;
    u.archivename = t / c.archive;
    u.extractto = t / "target";
    u.room = c.room;
    u.unzipcallback = rec.block();
    EXPECT_FALSE(u.dounzip());
    EXPECT_NE(rec.errorText.find("nagy.dbf"), std::string::npos) << rec.errorText;
    EXPECT_TRUE(tree(t / "target").empty());
  }
  // With room for both, the honest archive extracts.
  sys::UNZIP u;
  u.archivename = t / "bomba.zip";
  u.extractto = t / "target";
  u.room = std::uint64_t(2 << 20);
  ASSERT_TRUE(u.dounzip()) << u.lastError();
  EXPECT_EQ(tree(t / "target"), (std::vector<std::string>{"kicsi.dbf", "nagy.dbf"}));
}

// A disk without room for the whole extraction says what the whole needs, naming the first
// entry past the room, not only what the entries up to it need.
TEST(Zip, AnExtractionWithoutRoomSaysWhatTheWholeNeeds) {
  TempDir t;
  t.write("harom.zip", rawZip({{"a.dbf", std::string(3000, 'a')}, {"b.dbf", std::string(3000, 'b')},
                               {"c.dbf", std::string(3000, 'c')}}));
  t.mkdir("target");
  Recorder rec;
  sys::UNZIP u;
  u.archivename = t / "harom.zip";
  u.extractto = t / "target";
  u.room = std::uint64_t(4000);
  u.unzipcallback = rec.block();
  EXPECT_FALSE(u.dounzip());
  EXPECT_NE(rec.errorText.find("(a művelethez legalább 9 000 bájt kell): a(z) b.dbf már nem fér el (szabad 4000 bájt)"),
            std::string::npos)
      << rec.errorText;
  EXPECT_TRUE(tree(t / "target").empty());
}

// Another member of the group at work in the shared work folder an archive is extracted into:
// a folder of the archive the extraction made, swapped for a link to the user's own folder,
// is never gone through; a work file swapped for a FIFO or a link is never put in place, and
// the message names the file as the user sees it and the cause as it is.
TEST(Zip, ALinkOrFifoPutUnderANameTheExtractionMadeIsNeverFollowedNorPutInPlace) {
  TempDir t;
  const std::string shared = t / "adat/";
  std::filesystem::create_directories(shared);
  ::chmod(shared.c_str(), 02770);
  const testswap::OwnFolder own(t / "anna/");
  t.write("mentes.zip", rawZip({{"adat/", ""}, {"adat/afa.dbf", "table"}, {"adat/cikk1.ntx", "index"}}));
  enum class Swap { Folder, WorkFileByFifo, WorkFileByLink };
  for (const Swap how : {Swap::Folder, Swap::WorkFileByFifo, Swap::WorkFileByLink}) {
    SCOPED_TRACE(static_cast<int>(how));
    sys::HeldFolder f;
    ASSERT_EQ(f.make(shared, ".visszatoltes-", 02770), 0);
    const std::string shown = f.shown();
    bool swapped = false;
    sys::heldFolderHook() = [&](const std::string& held) {
      if (swapped || held != shown) return;
      namespace fs = std::filesystem;
      if (!fs::is_directory(shown + "adat") || fs::is_symlink(shown + "adat")) return;
      if (how == Swap::Folder) {
        fs::rename(shown + "adat", shown + "adat.elvitt");
        fs::create_directory_symlink(own.path(), shown + "adat");
        swapped = true;
        return;
      }
      for (const auto& e : fs::directory_iterator(shown + "adat")) {
        const std::string name = e.path().filename().string();
        if (name.rfind(".afa.dbf.", 0) != 0) continue;
        fs::remove(e.path());
        if (how == Swap::WorkFileByFifo) ::mkfifo(e.path().c_str(), 0666);
        else fs::create_symlink(own.path() + "id_rsa", e.path());
        swapped = true;
        return;
      }
    };
    sys::UNZIP u;
    u.archivename = t / "mentes.zip";
    u.restorestructure = 1;
    u.extractto = f.path();
    const bool done = u.dounzip();
    sys::heldFolderHook() = nullptr;
    ASSERT_TRUE(swapped);
    EXPECT_EQ(own.missing(), "");
    EXPECT_FALSE(std::filesystem::exists(own.path() + "afa.dbf"));
    EXPECT_FALSE(std::filesystem::exists(own.path() + "cikk1.ntx"));
    if (how == Swap::Folder) {
      // The files went on into the folder the extraction made, wherever it stands now.
      EXPECT_TRUE(done) << u.lastError();
      EXPECT_EQ(t.read("adat/" + std::filesystem::path(shown.substr(0, shown.size() - 1)).filename().string() + "/adat.elvitt/afa.dbf"),
                "table");
    } else {
      EXPECT_FALSE(done);
      struct stat st;
      EXPECT_NE(::lstat((shown + "adat/afa.dbf").c_str(), &st), 0) << "what stood under the work name was put in place";
      EXPECT_NE(u.lastError().find(shown + "adat/afa.dbf"), std::string::npos) << u.lastError();
      EXPECT_NE(u.lastError().find("munkafájl helyén"), std::string::npos) << u.lastError();
      EXPECT_EQ(u.lastError().find("/proc/self/fd"), std::string::npos) << u.lastError();
    }
    std::filesystem::remove(shown + "adat");
    std::filesystem::remove_all(shown);
  }
}
