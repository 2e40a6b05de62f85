#include <gtest/gtest.h>

#include "classlib/appsvc/language.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appsvc/textsplit.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/sys/testdir.h"
#include "platform/time/dates.h"

using namespace vexa2;
using platform::Value;
using Lines = std::vector<std::string>;

namespace {
// The procedures library selects the Hungarian column at start-up; every test of the class
// library runs in that state.
class HungarianRun : public ::testing::Environment {
 public:
  void SetUp() override { SETLANGUAGE(Value("HUNGARIAN")); }
};
[[maybe_unused]] ::testing::Environment* const g_hungarian = ::testing::AddGlobalTestEnvironment(new HungarianRun);

Lines texts(const Value& list) {
  Lines out;
  if (list.isArray())
    for (const auto& v : list.items()) out.push_back(v.textOr("<not text>"));
  return out;
}

// Collects the boxes shown during a test.
struct Boxes {
  std::vector<std::string> shown;
  BoxPresenter old;
  Boxes() {
    old = setBoxPresenter([this](BoxKind, const std::string& text, const std::string& title) {
      shown.push_back(title + "|" + text);
      return false;
    });
  }
  ~Boxes() { setBoxPresenter(std::move(old)); }
};
}  // namespace

TEST(AppSvc, AStrExtract) {
  EXPECT_EQ(ASTREXTRACT("a;b;c", ";"), (Lines{"a", "b", "c"}));
  EXPECT_EQ(ASTREXTRACT("a;b;", ";"), (Lines{"a", "b"}));
  EXPECT_EQ(ASTREXTRACT(";a", ";"), (Lines{"", "a"}));
  EXPECT_EQ(ASTREXTRACT("a;;b;", ";"), (Lines{"a", "", "b"}));
  EXPECT_EQ(ASTREXTRACT(";", ";"), (Lines{""}));
  EXPECT_EQ(ASTREXTRACT("abc", ";"), (Lines{"abc"}));
  EXPECT_EQ(ASTREXTRACT("", ";"), Lines{});
  EXPECT_EQ(ASTREXTRACT(" a ; b ", ";"), (Lines{" a", " b"}));
  EXPECT_EQ(ASTREXTRACT(" a ; b ", ";", 2), (Lines{"a ", "b "}));
  EXPECT_EQ(ASTREXTRACT(" a ; b ", ";", 3), (Lines{"a", "b"}));
  EXPECT_EQ(ASTREXTRACT(" a ; b ", ";", 0), (Lines{" a ", " b "}));
  EXPECT_EQ(ASTREXTRACT("x§y", "§"), (Lines{"x", "y"}));
}

TEST(AppSvc, SplitPath) {
  struct Case {
    const char* path;
    PathParts want;
  } cases[] = {
      {"C:\\DIR\\FILE.TXT", {"C:", "\\DIR\\", "FILE", ".TXT"}},
      {"FILE.TXT", {"", "", "FILE", ".TXT"}},
      {"C:FILE.TXT", {"", "", "C:FILE", ".TXT"}},
      {"C:\\DIR\\", {"C:", "\\DIR\\", "", ""}},
      {"C:\\DIR\\SUB", {"C:", "\\DIR\\", "SUB", ""}},
      {"C:\\DIR.X\\FILE", {"C:", "\\DIR.X\\", "FILE", ""}},
      {"A.B.C", {"", "", "A.B", ".C"}},
      {".profile", {"", "", "", ".profile"}},
      {"", {"", "", "", ""}},
      {"/srv/dorvan/adat/menu.dbf", {"", "/srv/dorvan/adat/", "menu", ".dbf"}},
      {"\\\\SERVER\\SHARE\\FILE.TXT", {"\\\\SERVER", "\\SHARE\\", "FILE", ".TXT"}},
      {"\\\\SERVER\\SHARE\\DIR", {"\\\\SERVER", "\\SHARE\\DIR", "", ""}},
      {"\\\\SERVER", {"", "SERVER", "", ""}},
      {"//server/share/a.b", {"//server", "/share/", "a", ".b"}},
  };
  for (const auto& c : cases) {
    PathParts p = SPLITPATH(c.path);
    EXPECT_EQ(p.drive, c.want.drive) << c.path;
    EXPECT_EQ(p.directory, c.want.directory) << c.path;
    EXPECT_EQ(p.name, c.want.name) << c.path;
    EXPECT_EQ(p.extension, c.want.extension) << c.path;
  }
}

TEST(AppSvc, SystemMessageTable) {
  EXPECT_EQ(GETSYSMSG(1, lang::American).textOr(), "Do you really want to close the application ?");
  EXPECT_EQ(GETSYSMSG(1).textOr(), "Valóban kilép a programból?");  // the Hungarian run
  EXPECT_EQ(GETSYSMSG(1, lang::German).textOr(), "Applikation wirklich beenden?");
  EXPECT_EQ(texts(GETSYSMSG(24, lang::Hungarian)), (Lines{"&Rendben", "&Mégsem"}));
  EXPECT_EQ(texts(GETSYSMSG(26, lang::Hungarian)), (Lines{"&Abort", "&Retry", "&Ignore"}));
  EXPECT_EQ(texts(GETSYSMSG(31, lang::German)), (Lines{"&Ok", "&Abbruch"}));
  EXPECT_EQ(texts(GETSYSMSG(49, lang::American))[4], "Zoom &+\t+");
  EXPECT_EQ(texts(GETSYSMSG(49, lang::British))[4], "Zoom &+\t +");
  EXPECT_EQ(GETSYSMSG(22, lang::American).textOr(), "Record has been changed by another user!\rNew data will be read");
  EXPECT_EQ(GETSYSMSG(79, lang::American).textOr(), "Error message was written into file \r");
  EXPECT_EQ(GETSYSMSG(61, lang::Hungarian).textOr(), "Cancel");
  EXPECT_EQ(GETSYSMSG(78).textOr().size(), 21u);
  for (int c = 1; c <= 8; ++c) EXPECT_EQ(GETSYSMSG(80, c).textOr("x"), "") << c;
  // A list is the table's own: a caller that changes it changes the table.
  EXPECT_TRUE(GETSYSMSG(27).identical(GETSYSMSG(27)));

  const Lines names = GETSYSMSGDEF();
  ASSERT_EQ(names.size(), 80u);
  EXPECT_EQ(names[0], "KVMSG_APPCLOSE");
  EXPECT_EQ(names[58], "ERROR_DBE");
  EXPECT_EQ(names[59], "");
  EXPECT_EQ(names[60], "XERR_CANCEL");
  EXPECT_EQ(names[78], "XERR_LOG_WRITTEN_TO");
  EXPECT_EQ(names[79], "KVERRMSG_USER");

  // Replacing a cell; the other columns stay.
  EXPECT_EQ(SETSYSMSG(2, Value("Zár"), lang::Hungarian).textOr(), "Bezár");
  EXPECT_EQ(GETSYSMSG(2, lang::Hungarian).textOr(), "Zár");
  EXPECT_EQ(GETSYSMSG(2, lang::American).textOr(), "Close");
  BUILDSYSMSG();  // a second build keeps what was replaced
  EXPECT_EQ(GETSYSMSG(2, lang::Hungarian).textOr(), "Zár");
  SETSYSMSG(2, Value("Bezár"), lang::Hungarian);

  // Beyond the table: the empty text; setting there grows it with NIL cells.
  const int count = sysMsgRowCount();
  EXPECT_EQ(GETSYSMSG(count + 1).textOr("x"), "");
  EXPECT_TRUE(SETSYSMSG(count + 5, Value("new"), lang::Hungarian).isNil());
  EXPECT_EQ(sysMsgRowCount(), count + 5);
  EXPECT_EQ(GETSYSMSG(count + 5, lang::Hungarian).textOr(), "new");
  EXPECT_TRUE(GETSYSMSG(count + 5, lang::American).isNil());
  EXPECT_TRUE(GETSYSMSG(count + 3).isNil());
  EXPECT_EQ(GETSYSMSG(count + 6).textOr("x"), "");
}

TEST(AppSvc, LanguageSelection) {
  const Value century = platform::settings().get(platform::set::Century);
  struct Case {
    Value arg;
    int column;
    const char* format;
  } cases[] = {
      {Value("hungarian"), 8, "yyyy.mm.dd"}, {Value("HUN"), 8, "yyyy.mm.dd"}, {Value("US"), 7, "mm-dd-yyyy"},
      {Value(""), 1, "mm/dd/yyyy"},          {Value("ENGLISH"), 1, "mm/dd/yyyy"}, {Value(3), 3, "dd/mm/yyyy"},
      {Value(9), 1, "mm/dd/yyyy"},           {Value(), 1, "mm/dd/yyyy"},        {Value("GERMAN"), 4, "dd.mm.yyyy"},
  };
  for (const auto& c : cases) {
    SETLANGUAGE(c.arg);
    EXPECT_EQ(GETLANGUAGE(), c.column) << c.arg.textOr("?");
    EXPECT_EQ(platform::dateFormat(), c.format) << c.arg.textOr("?");
  }
  platform::settings().set(platform::set::Century, false);
  SETLANGUAGE(Value("HUNGARIAN"));
  EXPECT_EQ(platform::dateFormat(), "yy.mm.dd");
  platform::settings().set(platform::set::Century, century);
  SETLANGUAGE(Value("HUNGARIAN"));
  EXPECT_EQ(platform::dateFormat(), "yyyy.mm.dd");
  EXPECT_EQ(GETSYSMSG(13).textOr(), "Hiba");
}

TEST(AppSvc, LanguageDefinitionFile) {
  testutil::TempDir dir;
  dir.write("italian.ldf",
            "; Italian texts\n"
            "LANGUAGEFORMAT = italian\n"
            "[SYSTEM_MSG]\n"
            "KVMSG_APPCLOSE;99;Chiudere l'applicazione?\n"
            "KVTITLE;0;Chiudi   // the first name that begins with it\n"
            "KVMB_YESNO;;{ &Si , &No }\n"
            "KVMSG_LOCK;0;Blocco\n"
            "\tfallito\n"
            "UNKNOWN_KEY;0;nothing\n"
            "/* a block\n"
            "KVMSG_DELETE;0;never\n"
            "end of the block */ KVMSG_FILEFOUND;0;File non trovato\n"
            "KVMSG_NEWREC;0;Nuovo|record?/* cut here\n"
            "*/\n"
            "[STRINGS]\n"
            "S12;12;One^Two#Three\n"
            "S0;0;ignored\n"
            "S5001;5001;ignored\n"
            "S7;7\n");
  Boxes boxes;
  ASSERT_TRUE(LOADLANGUAGE(dir / "italian.ldf"));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(GETLANGUAGE(), lang::Italian);
  EXPECT_EQ(LDF_NAME(), "ITALIAN.LDF");
  EXPECT_EQ(LANGUAGEMODULEHANDLE(), 0);
  EXPECT_EQ(GETSYSMSG(1).textOr(), "Chiudere l'applicazione?");
  EXPECT_EQ(GETSYSMSG(2).textOr(), "Chiudi");
  EXPECT_EQ(texts(GETSYSMSG(27)), (Lines{"&Si", "&No"}));
  EXPECT_EQ(GETSYSMSG(7).textOr(), "Bloccofallito");
  EXPECT_EQ(GETSYSMSG(9).textOr(), "Confirm delete?");  // inside the block comment
  EXPECT_EQ(GETSYSMSG(12).textOr(), "File non trovato");
  EXPECT_EQ(GETSYSMSG(3).textOr(), "Nuovo;record?");
  EXPECT_EQ(GETSYSMSG(1, lang::American).textOr(), "Do you really want to close the application ?");
  EXPECT_EQ(GETSYSMSG(1, lang::Hungarian).textOr(), "Valóban kilép a programból?");

  EXPECT_EQ(GETXSTRING(Value("dflt"), 12).textOr(), "One\tTwo\rThree");
  EXPECT_EQ(GETXSTRING(Value("dflt"), 13).textOr(), "dflt");
  EXPECT_EQ(GETXSTRING(Value(5), 13).textOr("x"), "");
  EXPECT_EQ(GETXSTRING(Value("dflt"), 6000).textOr(), "dflt");
  EXPECT_EQ(GETXSTRING(Value("dflt"), 7).textOr("x"), "");
  EXPECT_EQ(GETSTRINGRES(12).textOr(), "One\tTwo\rThree");
  EXPECT_EQ(GETSTRINGRES(13).textOr("x"), "");
  EXPECT_TRUE(GETSTRINGRES(6000).isNil());

  // A missing file and a library that cannot be loaded change nothing.
  EXPECT_FALSE(LOADLANGUAGE(dir / "none.ldf"));
  dir.write("lang.dll", "MZ");
  EXPECT_FALSE(LOADLANGUAGE(dir / "lang.dll"));
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0], "Error|Can not find Language Definition File;File: " + (dir / "none.ldf"));
  EXPECT_EQ(boxes.shown[1].rfind("Error|Can not load Language DLL;File: ", 0), 0u);
  EXPECT_EQ(LDF_NAME(), "ITALIAN.LDF");
  EXPECT_EQ(GETXSTRING(Value("dflt"), 12).textOr(), "One\tTwo\rThree");
  // Without library loading the same file is read as a definition file.
  dir.write("lang.dll", "[SYSTEM_MSG]\nKVTITLE_CLOSE;0;Fine\n");
  EXPECT_TRUE(LOADLANGUAGE(dir / "lang.dll", std::nullopt, std::nullopt, false));
  EXPECT_EQ(GETSYSMSG(2).textOr(), "Fine");
  EXPECT_EQ(GETXSTRING(Value("dflt"), 12).textOr(), "dflt");  // a new, empty table
  SETLANGUAGE(Value("HUNGARIAN"));
}

TEST(AppSvc, SettingsRoundTrips) {
  EXPECT_EQ(MAXHISTORY(), 10);
  EXPECT_EQ(MAXHISTORY(20), 20);
  EXPECT_EQ(MAXHISTORY(10), 10);
  EXPECT_EQ(CONTEXTMENUKEY(65658), 65657);
  EXPECT_EQ(CONTEXTMENUKEY(), 65658);
  CONTEXTMENUKEY(65657);
  EXPECT_EQ(EDITCONTEXTMENUKEY(), 589945);
  EXPECT_EQ(SELECTIONKEY(), 65659);
  EXPECT_EQ(SETFRAMECOLOR(std::vector<long>{9}), (std::vector<long>{9, 7, -34}));
  std::vector<long> copy = SETFRAMECOLOR();
  copy[0] = 1;
  EXPECT_EQ(SETFRAMECOLOR(std::vector<long>{5, 7, -34, 99}), (std::vector<long>{5, 7, -34}));
  EXPECT_EQ(SETSELECTBITMAPS(std::vector<long>{1}), (std::vector<long>{2064, 2065}));
  EXPECT_EQ(SETSELECTBITMAPS(), (std::vector<long>{2064, 2065}));
  EXPECT_TRUE(SETAUTOACCELERATOR(false));
  EXPECT_FALSE(SETAUTOACCELERATOR(true));
  EXPECT_FALSE(SLEKEYUP_VALIDATE());
  EXPECT_TRUE(ENABLEMESSAGEBEEP());
  EXPECT_TRUE(ENABLEFOCUSFRAME());
  EXPECT_FALSE(ENABLEBUTTONFOCUSFRAME());
  EXPECT_FALSE(SETRECRECYCLING());
  const std::string font = SETDEFAULTEDITFONT();
  EXPECT_FALSE(font.empty());
  EXPECT_EQ(SETDEFAULTEDITFONT("10.Arial"), font);
  EXPECT_EQ(SETDEFAULTEDITFONT(font), "10.Arial");

  auto ctrl = platform::NULLOBJECT();
  EXPECT_EQ(FORCEERRORFOCUS(ctrl), ctrl);
  EXPECT_EQ(FORCEERRORFOCUS(), ctrl);
  clearErrorFocus();
  EXPECT_EQ(FORCEERRORFOCUS(), nullptr);

  // The first query switches insert mode on; a mode given returns the one before and
  // calls the notify callback.
  int notified = 0;
  EXPECT_TRUE(SETINSERTMODE(std::nullopt, [&] { ++notified; }));
  EXPECT_TRUE(SETINSERTMODE(false));
  EXPECT_FALSE(SETINSERTMODE());
  EXPECT_EQ(notified, 1);
  EXPECT_FALSE(SETINSERTMODE(true));
  SETINSERTMODE(std::nullopt, [] {});

  // The first tooltip call starts the dispatcher, whose switch starts off.
  EXPECT_FALSE(ENABLETOOLTIP(true));
  EXPECT_TRUE(ENABLETOOLTIP());
  const std::vector<double> before = SETTOOLTIP(50);
  EXPECT_EQ(before.size(), 3u);
  EXPECT_DOUBLE_EQ(SETTOOLTIP(10, 2, 0)[0], 0.5);
  EXPECT_EQ(SETTOOLTIP(), (std::vector<double>{0.1, 2, 0}));
  ENABLETOOLTIP(false);  // no tips in the tests that follow
}

TEST(AppSvc, TonesAndBoxesWithoutAScreen) {
  std::vector<std::pair<double, double>> played;
  ToneDevice old = setToneDevice([&](double f, double t) { played.emplace_back(f, t); });
  KVTONE();
  KVSOUND(Value::array({Value(440), Value::array({Value(880), Value(3)}), Value::array({Value(660)})}), 2);
  ENABLEMESSAGEBEEP(false);
  KVTONE(1000);
  KVSOUND(Value::array({Value(300)}));
  {
    Boxes boxes;
    EXPECT_FALSE(ERRORBOX("x", std::nullopt, true));  // no tone while tones are off
    EXPECT_EQ(boxes.shown, (Lines{"Error|x"}));
  }
  ENABLEMESSAGEBEEP(true);
  {
    Boxes boxes;
    INFOBOX("i", std::nullopt, true);
    WARNINGBOX("w", "Mine");
    EXPECT_EQ(QUESTIONBOX("q"), 2);
    EXPECT_FALSE(YN_BOX("q"));
    EXPECT_EQ(boxes.shown, (Lines{"Information|i", "Mine|w", "Confirm|q", "Confirm|q"}));
  }
  setToneDevice(std::move(old));
  using P = std::pair<double, double>;
  EXPECT_EQ(played, (std::vector<P>{{440, 1}, {440, 2}, {880, 3}, {660, 2}, {300, 1}, {880, 1}}));
}
