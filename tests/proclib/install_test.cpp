// The library's start-up, its version guard and driver loading.

#include <cstdlib>

#include "kernotest.h"
#include "platform/core/settings.h"
#include "platform/sys/files.h"
#include "platform/time/dates.h"

namespace {

using platform::pub;
using platform::Value;

// The inherited SetUp has already run INSTALL once, so the start-up tests call it again to check
// what that call itself sets.
class InstallTest : public kernotest::KernoTest {};

TEST_F(InstallTest, SettingsAndDefaults) {
  kerno::INSTALL();
  EXPECT_EQ(pub<std::string>("pub_menu"), "MENUFILE");
  EXPECT_EQ(pub<std::string>("pub_ntx"), "NTX");
  EXPECT_EQ(pub<std::string>("pub_lista"), "LISTATAR");
  EXPECT_EQ(pub<std::string>("pub_glista"), "LISTATAR");
  EXPECT_EQ(pub<std::string>("pub_userid"), "    ");
  EXPECT_EQ(pub<std::string>("pub_exeut"), platform::sys::programDirectory());
  EXPECT_EQ(pub<std::string>("pub_exeut").back(), '/');
  EXPECT_TRUE(pub<Value>("pub_vastag").isNil());
  EXPECT_FALSE(pub<bool>("xfocus_col"));
  EXPECT_EQ(pub<int>("pub_kelpar"), 53);
  EXPECT_EQ(pub<std::string>("lapdob"), "\f");
  EXPECT_EQ(pub<std::string>("p_boldki"), "<B->");
  EXPECT_TRUE(platform::settings().deleted());
  EXPECT_FALSE(platform::settings().exclusive());
  EXPECT_EQ(platform::dateFormat(), "yyyy.mm.dd");

  const auto& rows = pub<Value>("pub_funkbill").items();
  // Stops the test on a wrong size, because the loop below indexes up to row 47.
  ASSERT_EQ(rows.size(), 48u);
  struct Row {
    std::size_t i;
    int code;
    const char* label;
  };
  // The rows form four runs of twelve keys: plain, Ctrl, Alt, Shift. The picked indexes sit at run
  // edges: 35 ends Alt, 36 starts Shift. Within a run the code grows by one per key, so Shift+F12
  // is 196720 + 11 = 196731. Labels are padded with blanks to nine characters.
  for (const Row& r : {Row{0, 65648, "F1       "}, Row{12, 589936, "Ctrl+F1  "}, Row{35, 327803, "Alt+F12  "},
                       Row{36, 196720, "Shift+F1 "}, Row{47, 196731, "Shift+F12"}}) {
    EXPECT_EQ(rows[r.i].items()[0].num(), r.code) << r.i;
    EXPECT_EQ(rows[r.i].items()[1].text(), r.label) << r.i;
    EXPECT_EQ(rows[r.i].items()[2].text(), "");
  }
  // By the same numbering 65657 is 65648 + 9, the plain F10, and 65649 below is F2.
  EXPECT_EQ(pub<Value>("pub_funkkizar").items()[1].num(), 65657);
  EXPECT_EQ(pub<int>("pub_funkkarb"), 65649);

  // Only a missing argument takes its default.
  kerno::INSTALL(std::string("MENUFILE"), std::string(""), std::string("DOCUMENT"), std::string("GRAFTAR"));
  // An empty string counts as given, so it replaces NTX.
  EXPECT_EQ(pub<std::string>("pub_ntx"), "");
  EXPECT_EQ(pub<std::string>("pub_glista"), "GRAFTAR");
}

TEST_F(InstallTest, DeveloperModeFromTheEnvironment) {
  struct Case {
    const char* value;
    bool on;
  };
  // Letter case is ignored but a trailing blank is not: "I " leaves the mode off.
  for (const Case& c : {Case{"i", true}, Case{"I", true}, Case{"I ", false}, Case{nullptr, false}}) {
    // A null value stands for an unset variable, since setenv needs a real string.
    if (c.value) ::setenv("MSFEJL", c.value, 1);
    else ::unsetenv("MSFEJL");
    kerno::INSTALL();
    EXPECT_EQ(pub<bool>("pub_fejl"), c.on) << (c.value ? c.value : "unset");
  }
  ::unsetenv("MSFEJL");
}

TEST_F(InstallTest, LibverAndDriverLoading) {
  EXPECT_EQ(kerno::LIBVER(), "28");
  EXPECT_EQ(kerno::LIBVER(std::string("28")), "28");
  EXPECT_TRUE(boxes->shown.empty());
  // The comparison is exact, so "28 " counts as another version. A mismatch shows a box, yet the
  // library's own version is still returned.
  for (const char* other : {"27", "28 "}) EXPECT_EQ(kerno::LIBVER(std::string(other)), "28");
  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[1].text, "A LIB verziószáma: 28 A program verziószáma ettől eltér: 28 ");
  EXPECT_EQ(boxes->shown[1].title, "Eltérő LIB verzió!");

  // The recorder keeps adding to its list, so it is emptied before the next count.
  boxes->shown.clear();
  // A leading blank and lower case are accepted.
  EXPECT_TRUE(kerno::DBE_TOLT(" ntx"));
  EXPECT_EQ(platform::db::DBESETDEFAULT(), "DBFNTX");
  EXPECT_TRUE(boxes->shown.empty());
  EXPECT_FALSE(kerno::DBE_TOLT("DBF"));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, "DBE_TOLT - Hibás paraméter");
  boxes->shown.clear();
  // A missing driver gives one box for the engine that is not loaded and a later one for the
  // driver that was not created.
  EXPECT_FALSE(kerno::DBE_TOLT("cdx"));  // this engine has no CDX driver
  EXPECT_EQ(boxes->shown.front().text, "CDXDBE adatbázis motor nincs betöltve");
  EXPECT_EQ(boxes->shown.back().text, "DBFCDX adatbázis motor nincs létrehozva");
}

}  // namespace
