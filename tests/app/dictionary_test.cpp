/*
 * Checks the table dictionary that dictionary(edition) returns: which tables it holds and in what
 * order, the layout of their fields, and what differs between editions. Most tests fetch a
 * dictionary, pick a table out of it with findTable and compare it with figures written into the
 * test. Fields are also reached by position, so a field inserted in the middle of cnev or paramet
 * breaks these tests just as a renamed one does. Tests that index a list first assert its size,
 * because a failed ASSERT ends the test before anything is read past the end.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/datadict/dictionary.h"

using dorvanw::datadict::dictionary;
using dorvanw::datadict::DirKind;
using dorvanw::datadict::FieldDef;
using dorvanw::datadict::findTable;
using dorvanw::datadict::TableDef;

namespace {

// Adds the field lengths with no separators and no room for a deletion mark, so the sum is the
// length of the fields joined end to end. Decimals are not added, as len already covers them.
int lineWidth(const TableDef& t) {
  int w = 0;
  for (const auto& f : t.fields) w += f.len;
  return w;
}

// The comparison depends on order: the same fields in another sequence count as different. Sizes
// are compared first, which keeps b[i] in range. Table name and directory are left out, so two
// tables can share one structure.
bool sameFields(const std::vector<FieldDef>& a, const std::vector<FieldDef>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].len != b[i].len ||
        a[i].dec != b[i].dec)
      return false;
  }
  return true;
}

}  // namespace

TEST(Dictionary, TablesInCheckOrderWithTheirFieldCountsAndDirectories) {
  const std::vector<std::pair<std::string, std::size_t>> expected = {
      {"vedo", 1},     {"rezsimen", 2},  {"funkbill", 1},  {"gir_vit", 14},  {"elutgiro", 14},
      {"gir_fej", 10}, {"gir_tet", 10},  {"gir_zar", 3},   {"archivt", 4},   {"menu", 11},
      {"telep", 5},    {"igenylo", 6},   {"igtorzs", 15},  {"inka", 10},     {"storno", 11},
      {"roro", 10},    {"utalvany", 5},  {"korrek", 7},    {"ment_ink", 10}, {"atorzs", 19},
      {"igmenu", 2},   {"teritft", 5},   {"szamla", 7},    {"szocgond", 3},  {"kiszall", 3},
      {"terites", 2},  {"fizmod", 3},    {"vnyilv", 4},    {"otphibk", 2},   {"otp_cnev", 4},
      {"otp_fej", 11}, {"otp_tet", 15},  {"otp_vit", 19},  {"terhtet", 13}, {"elutasit", 19}, {"otp_zar", 13},
      {"cnev", 24},    {"cnevelod", 9},  {"esemeny", 4},   {"szlafej", 40},  {"szlatet", 15},
      {"befizet", 11}, {"nyomvar", 2},  {"afa", 6},       {"cikk", 6},      {"szov", 2},      {"bnap", 5},
      {"paramet", 35}, {"fixmem", 9},    {"graftar", 9},   {"document", 6},  {"menufile", 7},
      {"ntx", 3},      {"jelszo", 4},
  };
  for (const char* edition : {" ", "MURVA", "QUELM"}) {
    const auto& dict = dictionary(edition);
    ASSERT_EQ(dict.size(), 54u) << edition;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(dict[i].name, expected[i].first) << "position " << i + 1;
      EXPECT_EQ(dict[i].fields.size(), expected[i].second) << dict[i].name;
      // Data is the default and four names override it. The jelszo table after ntx therefore has
      // to be Data again.
      DirKind want = DirKind::Data;
      if (dict[i].name == "graftar" || dict[i].name == "document") want = DirKind::List;
      if (dict[i].name == "menufile") want = DirKind::Menu;
      if (dict[i].name == "ntx") want = DirKind::Catalogue;
      EXPECT_EQ(dict[i].dir, want) << dict[i].name;
    }
  }
}

TEST(Dictionary, EveryFieldIsAValidDbfField) {
  for (const char* edition : {" ", "MURVA"}) {
    for (const auto& t : dictionary(edition)) {
      // The set is new for each table: a name may recur in another table but not within one.
      std::set<std::string> names;
      for (const auto& f : t.fields) {
        const std::string where = t.name + "." + f.name;
        EXPECT_FALSE(f.name.empty()) << t.name;
        EXPECT_LE(f.name.size(), 10u) << where;
        EXPECT_EQ(f.name.find(' '), std::string::npos) << where;
        for (char c : f.name) {
          EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') << where;
        }
        EXPECT_TRUE(names.insert(f.name).second) << "duplicate " << where;
        switch (f.type) {
          case 'D':
            EXPECT_EQ(f.len, 8) << where;
            break;
          case 'L':
            EXPECT_EQ(f.len, 1) << where;
            break;
          case 'M':
            EXPECT_EQ(f.len, 10) << where;
            break;
          case 'C':
            EXPECT_GE(f.len, 1) << where;
            EXPECT_LE(f.len, 254) << where;
            break;
          case 'N':
            EXPECT_GE(f.len, 1) << where;
            EXPECT_LE(f.len, 19) << where;
            break;
          default:
            ADD_FAILURE() << where << " has type " << f.type;
        }
        if (f.type == 'N') {
          // Decimals need a digit and the point in front of them.
          if (f.dec > 0) {
            // With a length of 5 the limit is 3 decimals, as in 9.999; a fourth would leave no
            // digit before the point.
            EXPECT_LE(f.dec, f.len - 2) << where;
          }
        } else {
          EXPECT_EQ(f.dec, 0) << where;
        }
      }
    }
  }
}

TEST(Dictionary, GameszkodWidthFollowsTheEdition) {
  struct Case {
    const char* edition;
    int width;
  };
  // A trailing blank does not matter, but case and the full name do: "MURVA " gives 3, while
  // "murva" and "MURV" fall back to 5.
  const Case cases[] = {{"MURVA", 3}, {"QUELM", 5}, {" ", 5}, {"", 5},
                        {"RORO ", 5}, {"murva", 5}, {"MURV", 5}, {"MURVA ", 3}};
  for (const auto& c : cases) {
    // The pointer is used after this statement and alongside one from another edition, so
    // dictionary() has to return an object that outlives the call and is not overwritten by the
    // next one.
    const TableDef* cnev = findTable(dictionary(c.edition), "cnev");
    ASSERT_NE(cnev, nullptr);
    EXPECT_EQ(cnev->fields[14].name, "GAMESZKOD");
    EXPECT_EQ(cnev->fields[14].len, c.width) << '"' << c.edition << '"';
    // Only that one field differs between the editions.
    const TableDef* other = findTable(dictionary(c.width == 3 ? " " : "MURVA"), "cnev");
    for (std::size_t i = 0; i < cnev->fields.size(); ++i) {
      if (i == 14) continue;
      EXPECT_EQ(cnev->fields[i].len, other->fields[i].len) << cnev->fields[i].name;
    }
  }
}

TEST(Dictionary, SharedListsKeepOneStructure) {
  const auto& dict = dictionary(" ");
  EXPECT_TRUE(sameFields(findTable(dict, "gir_vit")->fields, findTable(dict, "elutgiro")->fields));
  EXPECT_TRUE(sameFields(findTable(dict, "otp_vit")->fields, findTable(dict, "elutasit")->fields));
  // This is a copy, so the pop_back below leaves the dictionary untouched. Without its eleventh
  // field, storno must equal the ten of inka.
  auto storno = findTable(dict, "storno")->fields;
  ASSERT_EQ(storno.size(), 11u);
  EXPECT_EQ(storno.back().name, "ELOZOSZLA");
  EXPECT_EQ(storno.back().type, 'C');
  EXPECT_EQ(storno.back().len, 15);
  storno.pop_back();
  EXPECT_TRUE(sameFields(storno, findTable(dict, "inka")->fields));
}

TEST(Dictionary, ExportLinesHaveTheirFileWidths) {
  // The direct-debit file tables are laid out as the file's lines: every field is text and
  // the fields joined give one line of the format's width.
  const std::pair<const char*, int> lines[] = {{"otp_fej", 178}, {"otp_tet", 178}, {"otp_zar", 178},
                                               {"gir_fej", 174}, {"gir_tet", 249}, {"gir_zar", 24}};
  const auto& dict = dictionary(" ");
  for (const auto& [name, width] : lines) {
    const TableDef* t = findTable(dict, name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(lineWidth(*t), width) << name;
    for (const auto& f : t->fields) EXPECT_EQ(f.type, 'C') << name << "." << f.name;
  }
}

TEST(Dictionary, ParametHasTheTwentyVersionFieldsLast) {
  const TableDef* p = findTable(dictionary(" "), "paramet");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->fields.size(), 35u);
  for (int i = 1; i <= 20; ++i) {
    // The version fields start at index 15: i = 1 reads fields[15] as V01 and i = 20 reads
    // fields[34], the last, as V20.
    const FieldDef& f = p->fields[14 + i];
    const std::string want = std::string("V") + (i < 10 ? "0" : "") + std::to_string(i);
    EXPECT_EQ(f.name, want);
    EXPECT_EQ(f.type, 'L');
  }
  const auto& codes = dorvanw::datadict::upgradeStepCodes();
  ASSERT_EQ(codes.size(), 15u);
  EXPECT_EQ(codes.front(), "V04");
  // The codes jump from V13 at index 9 to V16 at index 10, so fifteen upgrade steps stand against
  // twenty version fields.
  EXPECT_EQ(codes[9], "V13");
  EXPECT_EQ(codes[10], "V16");
  EXPECT_EQ(codes.back(), "V20");
}

TEST(Dictionary, FindTableIgnoresCaseAndBlanks) {
  const auto& dict = dictionary(" ");
  ASSERT_NE(findTable(dict, " ATORZS "), nullptr);
  EXPECT_EQ(findTable(dict, "Atorzs")->name, "atorzs");
  EXPECT_EQ(findTable(dict, "MENUFILE")->dir, DirKind::Menu);
  // Names match as a whole: neither a longer name nor a mere beginning finds a table, and a miss
  // gives a null pointer.
  EXPECT_EQ(findTable(dict, "menufile2"), nullptr);
  EXPECT_EQ(findTable(dict, "men"), nullptr);
  EXPECT_STREQ(dorvanw::datadict::dirMemvar(DirKind::Catalogue), "pub_ntxut");
  EXPECT_STREQ(dorvanw::datadict::dirMemvar(DirKind::List), "pub_listaut");
}
