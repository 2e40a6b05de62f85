#include <gtest/gtest.h>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/sysutil/inifile.h"
#include "platform/sys/testdir.h"
#include "platform/sys/files.h"
#include "platform/sys/ini.h"
#include "platform/time/dates.h"
#include "writefault.h"

using namespace vexa2;
using platform::Value;
using Lines = std::vector<std::string>;

namespace {
const std::string kSample =
    "; DorvanW settings\r\n"
    "[Data]\r\n"
    "Adat=D:\\ADAT // data directory\r\n"
    "  Index = ntx\t\r\n"
    "Menu=\r\n"
    "x=a=b\r\n"
    "Size\r\n"
    "Flag=00\r\n"
    "\r\n"
    "[Window]\r\n"
    "Top=10\r\n"
    "Left=20\r\n";

std::shared_ptr<kvInifile> load(const testutil::TempDir& dir, const std::string& bytes,
                                const std::string& name = "set.ini") {
  dir.write(name, bytes);
  auto ini = std::make_shared<kvInifile>();
  long n = 0;
  ini->Init(dir / name, &n, false);
  EXPECT_GT(n, 0);
  return ini;
}

Lines lines(const Value& a) {
  Lines out;
  for (const Value& v : a.items()) out.push_back(v.text());
  return out;
}
}  // namespace

TEST(IniFile, ReadsEntriesByCaseInsensitiveNames) {
  testutil::TempDir dir;
  auto ini = load(dir, kSample);
  struct Case {
    const char* section;
    const char* key;
    const char* want;
  } cases[] = {
      {"Data", "Adat", "D:\\ADAT"},  {"DATA", "ADAT", "D:\\ADAT"}, {" data ", "adat", "D:\\ADAT"},
      {"Data", "x", "a=b"},          {"Data", "Size", "Size"},     {"Data", "Menu", ""},
      {"Data", "Index", ""},  // indented: not read
      {"Data", " Adat", ""},  // a key with blanks is never found
      {"window", "LEFT", "20"},      {"Nothing", "Top", ""},       {"", "Top", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ini->GetEntry(c.section, c.key).text(), c.want) << c.section << "/" << c.key;

  EXPECT_EQ(ini->GetEntry("Data", "Menu", "def").text(), "def");
  EXPECT_EQ(ini->GetEntry("Nothing", "Top", 7).num(), 7);  // the default exactly as given
  EXPECT_EQ(ini->GetEntry("Window", "Top", {}, "N").num(), 10);
  EXPECT_EQ(ini->GetEntry("Data", "Menu", {}, "N").num(), 0);
  EXPECT_TRUE(ini->GetEntry("Data", "Flag", {}, "L").logical());
  EXPECT_FALSE(ini->GetEntry("Data", "Menu", {}, "L").logical());
  EXPECT_EQ(ini->GetEntry("Data", "Adat", {}, "D").date(), platform::Date());
  EXPECT_EQ(ini->GetPathEntry("Data", "Adat").text(), "D:\\ADAT\\");
  EXPECT_EQ(ini->GetPathEntry("Window", "Top").text(), "10/");
  EXPECT_EQ(lines(ini->GetPathEntry("Window")), (Lines{"Top=10/", "Left=20/"}));
  EXPECT_EQ(lines(ini->GetEntry("Window")), (Lines{"Top=10", "Left=20"}));
  EXPECT_EQ(ini->GetSection("data")[1], (std::pair<std::string, std::string>{"INDEX", "ntx"}));
  EXPECT_EQ(ini->GetSection("data", false)[4].first, "Size");
  EXPECT_EQ(ini->EntryNev(3), "Adat");
  EXPECT_EQ(ini->EntryNev(99), "");
}

TEST(IniFile, EveryLineEndReadsTheSame) {
  testutil::TempDir dir;
  for (std::string eol : {"\r\n", "\n", "\r"}) {
    std::string bytes = "[A]" + eol + "k=1" + eol + "[B]" + eol + "k=2" + eol;
    auto ini = load(dir, bytes);
    EXPECT_EQ(ini->Lines(), (Lines{"[A]", "k=1", "[B]", "k=2"}));
    EXPECT_EQ(ini->GetEntry("b", "K").text(), "2");
  }
  auto mixed = load(dir, "[A]\nk=1\r\n\rj=2");
  EXPECT_EQ(mixed->Lines(), (Lines{"[A]", "k=1", "", "j=2"}));
  // An old file in code page 852 reads as text.
  auto old = load(dir, std::string("[A]\r\nn=\xA0rv\xA1z\r\n"));
  EXPECT_EQ(old->GetEntry("A", "n").text(), "árvíz");
}

TEST(IniFile, RoundTripKeepsEveryLine) {
  testutil::TempDir dir;
  auto ini = load(dir, kSample);
  ini->SetEntry("Window", "Top", 15);
  long written = 0;
  ini->Write({}, &written);
  std::string want = kSample;
  want.replace(want.find("  Index = ntx\t"), 14, "  Index = ntx");
  want.replace(want.find("Top=10"), 6, "Top=15");
  EXPECT_EQ(dir.read("set.ini"), want);
  EXPECT_EQ(written, static_cast<long>(want.size()));
  // LF-only files come back with CR LF.
  auto lf = load(dir, "[A]\nk=1\n", "lf.ini");
  lf->Write();
  EXPECT_EQ(dir.read("lf.ini"), "[A]\r\nk=1\r\n");
}

TEST(IniFile, EditsLandWhereTheyBelong) {
  testutil::TempDir dir;
  auto ini = load(dir, "[A]\r\na=1\r\n\r\n[B]\r\nb=1\r\n");
  ini->SetEntry("A", "n1", "x");
  ini->SetEntry("a", "N2", true);
  ini->SetEntry("B", "c", platform::STOD("20240205"));
  ini->SetEntry("B", "d", 2.5);
  ini->SetEntry("Window", "Size", "Max");
  EXPECT_EQ(ini->Lines(), (Lines{"[A]", "a=1", "n1=x", "N2=1", "", "[B]", "c=20240205", "d=2.50", "b=1", "",
                                 "[WINDOW]", "Size=Max"}));
  // Replace the first match only; the add flag inserts after the header even when present.
  ini->SetEntry("a", "A", "2");
  ini->SetEntry("A", "a", "3", true);
  EXPECT_EQ(ini->GetEntry("A", "a").text(), "3");
  EXPECT_EQ(ini->Lines()[1], "a=3");
  EXPECT_EQ(ini->Lines()[2], "A=2");
  // A value with line ends cannot forge lines or sections.
  ini->SetEntry("B", "evil", "x\r\n[A]\r\na=9");
  EXPECT_EQ(ini->GetEntry("B", "evil").text(), "x  [A]  a=9");
  EXPECT_EQ(ini->GetEntry("A", "a").text(), "3");

  // Arrays of whole lines; NIL empties a section or creates an empty one.
  auto arr = load(dir, "[S]\r\nk=1\r\nz=0\r\n");
  arr->SetEntry("S", Value::array({"K=2", "", "new=3"}));
  EXPECT_EQ(arr->Lines(), (Lines{"[S]", "K=2", "new=3", "z=0"}));
  arr->SetEntry("S", Value::array({"p=1", "q=2"}), {}, true);
  EXPECT_EQ(arr->Lines(), (Lines{"[S]", "p=1", "q=2", "K=2", "new=3", "z=0"}));
  arr->SetEntry("S", Value());
  EXPECT_EQ(arr->Lines(), (Lines{"[S]"}));
  arr->SetEntry("S", "k", "v");  // header last: straight after it
  EXPECT_EQ(arr->Lines(), (Lines{"[S]", "k=v"}));
  arr->SetEntry("T", Value());
  EXPECT_EQ(arr->Lines(), (Lines{"[S]", "k=v", "", "[T]"}));
  arr->SetEntry("", "k", "v");
  EXPECT_EQ(arr->Lines().size(), 4u);
  // A missing section is appended after an empty line, in a new file too.
  kvInifile fresh;
  fresh.Init(dir / "fresh.ini", nullptr, false);
  fresh.SetEntry("Printer", "DefaultPrinter", "x");
  EXPECT_EQ(fresh.Lines(), (Lines{"", "[PRINTER]", "DefaultPrinter=x"}));
  fresh.Write();
  EXPECT_EQ(dir.read("fresh.ini"), "\r\n[PRINTER]\r\nDefaultPrinter=x\r\n");
}

// Headers are read as the start's reader reads them: blanks around the name or inside the
// brackets, a comment after "]", a missing "]".
TEST(IniFile, BrokenLinesAndHeaderAtTheEnd) {
  testutil::TempDir dir;
  auto ini = load(dir, " [Data]\r\nk=1\r\n[ Other ] ; megjegyzés\r\n=lonely\r\n[unclosed\r\nj=2\r\n[Last]");
  EXPECT_EQ(ini->GetEntry("Data", "k").text(), "1");
  EXPECT_EQ(ini->GetEntry("unclosed", "j").text(), "2");
  EXPECT_EQ(ini->GetEntry("Data", "j", "def").text(), "def") << "a header ends the section before it";
  EXPECT_EQ(ini->GetEntry("Last", "k", "def").text(), "");
  EXPECT_TRUE(ini->GetSection("Last").empty());
  EXPECT_FALSE(ini->DeleteSection("Last", true));
  EXPECT_EQ(ini->EntryNev(4), "=lonely");
  ini->SetEntry("Data", "k", "2");
  ini->SetEntry("other", "pos", "3");
  EXPECT_EQ(ini->Lines(), (Lines{" [Data]", "k=2", "[ Other ] ; megjegyzés", "pos=3", "=lonely", "[unclosed", "j=2",
                                 "[Last]"}));
}

// A hand-edited header, then the letter position saved: the section is the one the start
// reads, no second one is added, and the start finds no repeat.
TEST(IniFile, HandEditedHeadersTakeTheirEntriesWithoutASecondHeader) {
  testutil::TempDir dir;
  auto ini = load(dir, "[Data]\r\ndbf=adat/\r\n\r\n[ Level ]\r\nTop=1\r\n\r\n[Window] ; kézzel\r\nSize=Last\r\n");
  EXPECT_EQ(ini->GetEntry("Window", "Size").text(), "Last");
  ini->SetEntry("LEVEL", "Top", Value(5.0));
  ini->SetEntry("Level", "Left", Value(7.0));
  ini->Write();
  platform::sys::IniFile start;
  ASSERT_TRUE(start.load(dir / "set.ini"));
  EXPECT_TRUE(start.repeats().empty()) << dir.read("set.ini");
  EXPECT_EQ(start.value("Level", "Top"), "5");
  EXPECT_EQ(start.value("Level", "Left"), "7");
  EXPECT_EQ(start.sections(), (std::vector<std::string>{"Data", "Level", "Window"}));
}

// Lines decoded one by one: a CP852 comment leaves the UTF-8 path as written; a line that
// mixes both gives no value and is written back byte for byte.
TEST(IniFile, EachLineIsDecodedOnItsOwn) {
  testutil::TempDir dir;
  const std::string mixed = "ntx=index \xC5\x91\xF5/";
  auto ini = load(dir, "[Data]\r\n; megjegyz\xF5s\r\ndbf=adat \xC5\x91 \xC5\xB1 \xC3\xA9/\r\nlista=\x8B/\r\n" + mixed + "\r\n");
  EXPECT_EQ(ini->GetEntry("Data", "dbf").text(), "adat ő ű é/");
  EXPECT_EQ(ini->GetEntry("Data", "lista").text(), "ő/");
  EXPECT_EQ(ini->GetEntry("Data", "ntx", "nincs").text(), "nincs");
  ini->SetEntry("Data", "ment", "ment/");
  ini->Write();
  EXPECT_NE(dir.read("set.ini").find(mixed + "\r\n"), std::string::npos);
  EXPECT_NE(dir.read("set.ini").find("dbf=adat \xC5\x91 \xC5\xB1 \xC3\xA9/\r\n"), std::string::npos);
}

TEST(IniFile, DefaultsAndDeletes) {
  testutil::TempDir dir;
  auto ini = load(dir, "[A]\r\n; note\r\nk=1\r\n  ind=5\r\nk=2\r\n\r\n[B]\r\nb=1\r\n");
  EXPECT_TRUE(ini->SetDefault("A", "k", "9"));
  EXPECT_TRUE(ini->SetDefault("A", "IND", "9"));
  EXPECT_TRUE(ini->SetDefault("A", "new", "9"));
  EXPECT_FALSE(ini->SetDefault("", "k", "9"));
  EXPECT_EQ(ini->GetEntry("A", "k").text(), "1");
  EXPECT_EQ(ini->GetEntry("A", "new").text(), "9");
  ini->SetDefault("A", Value::array({"k=7", "m=8", ""}));
  EXPECT_EQ(ini->GetEntry("A", "m").text(), "8");
  EXPECT_EQ(lines(ini->GetEntry("A")), (Lines{"k=1", "  ind=5", "k=2", "new=9", "m=8"}));
  ini->DeleteEntry("A", "K");
  EXPECT_EQ(ini->GetEntry("A", "k").text(), "2");
  ini->DeleteEntry("A", "ind");
  ini->DeleteEntry("A", "b");  // never a line of another section
  EXPECT_EQ(ini->GetEntry("B", "b").text(), "1");
  EXPECT_TRUE(ini->DeleteSection("A"));
  EXPECT_EQ(ini->Lines()[0], "[A]");
  EXPECT_EQ(ini->Lines()[1], "[B]");
  EXPECT_TRUE(ini->DeleteSection("b", true));
  EXPECT_EQ(ini->Lines(), (Lines{"[A]"}));
}

TEST(IniFile, FilesMissingCreatedAndUnnamed) {
  testutil::TempDir dir;
  BoxPresenter old = setBoxPresenter([](BoxKind, const std::string&, const std::string&) { return false; });
  kvInifile fresh;
  long n = 5;
  fresh.Init(dir / "New.ini", &n, false);
  EXPECT_EQ(n, 5);  // untouched
  EXPECT_TRUE(fresh.Lines().empty());
  EXPECT_TRUE(platform::sys::FILE(dir / "new.ini"));

  auto ini = load(dir, "[A]\r\nk=1\r\n");
  ini->SetEntry("A", "k", "2");
  ini->Read(dir / "nowhere.ini", &n);  // keeps its file, reads it again
  EXPECT_EQ(n, 2);
  EXPECT_EQ(ini->GetEntry("A", "k").text(), "1");
  EXPECT_EQ(ini->File(), dir / "set.ini");

  kvInifile none;
  none.Init("", &n);
  EXPECT_EQ(n, -1);
  long r = 0;
  none.Write({}, &r);
  EXPECT_EQ(r, -1);
  none.Read({}, &n);
  EXPECT_EQ(n, -1);

  kvInifile nodir;
  nodir.Init(dir / "no/such/dir/x.ini", &n, false);
  EXPECT_EQ(n, -1);
  nodir.SetEntry("A", "k", "v");
  nodir.Write({}, &r);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(nodir.Lines(), (Lines{"", "[A]", "k=v"}));  // still in memory
  setBoxPresenter(std::move(old));
}

TEST(IniFile, SearchedInTheCurrentDirectory) {
  testutil::TempDir dir;
  std::string here = platform::sys::currentDirectory();
  ASSERT_EQ(platform::sys::DIRCHANGE(dir.path()), 0);
  dir.write("DorvanWmar.ini", "[User]\r\nName=Anna\r\n");
  auto ini = APPREADINI("dorvanwmar.ini");
  EXPECT_EQ(ini->GetEntry("user", "name").text(), "Anna");
  EXPECT_EQ(APPINI(), ini);
  EXPECT_EQ(ini->Path(), dir.path());
  platform::sys::DIRCHANGE(here);
}

TEST(IniFile, TypedValuesAndTheirStoredForms) {
  testutil::TempDir dir;
  auto ini = load(dir, "[T]\r\nx=1\r\n");
  ini->SetEntry("T", "on", true);
  ini->SetEntry("T", "off", false);
  ini->SetEntry("T", "day", platform::Date::fromYmd(2024, 3, 9));
  ini->SetEntry("T", "n", 12);
  ini->SetEntry("T", "nil", Value());
  long written = 0;
  ini->Write({}, &written);
  EXPECT_GT(written, 0);
  ini->Read();
  struct Case {
    const char* key;
    const char* type;
    Value expected;
  };
  const Case cases[] = {
      {"on", "", Value("1")},      {"off", "", Value("0")},       {"day", "", Value("20240309")},
      {"n", "", Value("12")},    {"nil", "", Value("")},        {"on", "L", Value(true)},
      {"off", "L", Value(false)},  {"nil", "L", Value(false)},    {"day", "D", Value(platform::Date::fromYmd(2024, 3, 9))},
      {"n", "N", Value(12)},     {"nil", "N", Value(0)},        {"on", "X", Value("1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "/" + c.type);
    EXPECT_TRUE(ini->GetEntry("T", c.key, {}, c.type).identical(c.expected)) << ini->GetEntry("T", c.key, {}, c.type).textOr();
  }
  // An empty value with a default gives the default as it is, untyped.
  EXPECT_EQ(ini->GetEntry("T", "nil", Value("7"), "N").text(), "7");
}

namespace {

// A settings file of 25,000 keys and 20,000 other lines is read, searched, changed and
// written back whole (the settings file benchmark times it: every step linear in the file).
TEST(IniFile, ManyKeysReadSearchChangeAndWriteBack) {
  testutil::TempDir dir;
  std::string text = "; many\r\n[Data]\r\ndbf=adat/\r\n[Big]\r\n";
  for (int i = 0; i < 25000; ++i) {
    text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    if (i % 5 < 4) text += (i % 2 ? "; comment " : "stray ") + std::to_string(i) + "\r\n";
  }
  auto ini = load(dir, text);
  EXPECT_EQ(ini->GetEntry("big", "KEY24999").textOr(), "24999");
  EXPECT_EQ(ini->GetEntry("data", "dbf").textOr(), "adat/");
  EXPECT_EQ(ini->GetSection("Big").size(), 25000u + 20000u);
  ini->SetEntry("Big", Value("Key25000"), Value("new"));
  ini->SetDefault("Data", Value("ntx"), Value("adat/"));
  long written = 0;
  ini->Write({}, &written);
  EXPECT_GT(written, 0);
  EXPECT_EQ(load(dir, dir.read("set.ini"))->GetEntry("Big", "Key25000").textOr(), "new");
}

}  // namespace

namespace {

// A settings file saved on a full disk, into a folder that refuses it or onto a failing
// disk: the user reads why and what to do, and the file keeps what it held.
TEST(IniFile, AFailedSaveTellsWhyAndKeepsTheFile) {
  testutil::TempDir dir;
  auto ini = load(dir, "[Window]\r\nSize=Last\r\n");
  std::vector<std::string> shown;
  auto old = setBoxPresenter([&](BoxKind, const std::string& text, const std::string&) {
    shown.push_back(text);
    return false;
  });
  ini->SetEntry("Window", "Size", "Maximum");
  const struct {
    int err;
    const char* cause;
    const char* remedy;
  } cases[] = {{ENOSPC, "betelt a lemez", "Szabadítson fel helyet a lemezen, majd próbálja újra."},
               {EACCES, "nincs írási jog (", "Az írási jog megadása után próbálja újra."},
               {EROFS, "nincs írási jog (", "Az írási jog megadása után próbálja újra."},
               {EIO, "írási hiba (", "A lemez hibájának elhárítása után próbálja újra."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    shown.clear();
    long written = 0;
    {
      testfault::WriteFault full({1, c.err, true, {}, "set.ini"});
      ini->Write({}, &written);
    }
    EXPECT_EQ(written, -1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Nem tudom létrehozni a fájlt!"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find(c.cause), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find(c.remedy), std::string::npos) << shown[0];
    EXPECT_EQ(dir.read("set.ini"), "[Window]\r\nSize=Last\r\n");
  }
  setBoxPresenter(std::move(old));
}

}  // namespace
