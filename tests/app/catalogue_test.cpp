/*
 * Checks two delivered text formats, the index catalogue and the table texts with their fields and
 * rows, first with small made-up texts and then with the files in the data directory. The made-up
 * texts settle how lines are split, counted and refused. The installed files are then compared
 * with the data dictionary and with lists of expected rows and index orders written out here. The
 * tests on the installed catalogue share one copy of its rows, read at first use, and look up
 * orders through tableOrders. Key expressions are either scanned by checkKey for unknown names or
 * compared as text, some of them with case and blanks taken out.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/datadict/catalogue.h"
#include "app/datadict/dictionary.h"
#include "app/datadict/tabletext.h"
#include "toldwords.h"

using namespace dorvanw::datadict;

namespace {

// File names are appended with a leading "/", so the directory needs no slash at its end.
const std::string kDataDir = DORVAN_DATA_DIR;

// The catalogue is read at the first call and the same rows are handed out afterwards. If reading
// throws, the static stays uninitialised and the next call reads again, so a broken file fails
// every test that asks for it, not just the first.
const std::vector<CatalogueRow>& installed() {
  static const std::vector<CatalogueRow> rows = readCatalogue(kDataDir + "/ntx.txt");
  return rows;
}

std::string upper(std::string s) {
  // toupper is undefined for negative values, and the bytes of accented UTF-8 letters are negative
  // where char is signed, hence the cast.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Key text compared without letter case and blanks.
std::string norm(const std::string& key) {
  // "Str( sor,6)+Str( oldal,5)" becomes "STR(SOR,6)+STR(OLDAL,5)". Blanks inside string literals
  // go as well, so two keys differing just there compare equal.
  std::string out;
  for (char c : key) {
    if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// The names a key expression uses: identifiers followed by "(" are functions, the others
// must be fields. String literals and numbers are skipped. Returns an error text or "".
std::string checkKey(const std::string& key, const TableDef& table) {
  // Names are upper-cased before the lookup, so entries here must be in capitals. A delivered key
  // that uses another function fails until its name is added.
  static const std::set<std::string> functions = {"STR", "DTOC", "DTOS", "VAL", "UPPER", "PADR",
                                                  "INDI6"};
  // Fields are matched against the upper-cased name from the key, so a field name holding a small
  // letter would not be found.
  std::set<std::string> fields;
  for (const auto& f : table.fields) fields.insert(f.name);
  int depth = 0;
  for (std::size_t i = 0; i < key.size();) {
    const char c = key[i];
    if (c == '"' || c == '\'') {
      // A literal ends at the same quote character that opened it, so the other kind may stand
      // inside. An empty literal has its end at i + 1 and is passed over like a longer one.
      const std::size_t end = key.find(c, i + 1);
      if (end == std::string::npos) return "unclosed string";
      i = end + 1;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      // The first character must be a letter or underscore, while digits may follow, which keeps
      // INDI6 one name instead of a name and a number.
      std::size_t j = i;
      while (j < key.size() && (std::isalnum(static_cast<unsigned char>(key[j])) || key[j] == '_'))
        ++j;
      const std::string name = upper(key.substr(i, j - i));
      // Blanks between a name and its parenthesis still make it a call. The scan resumes at j and
      // not at k, so the parenthesis itself reaches the last branch and is counted in depth.
      std::size_t k = j;
      while (k < key.size() && key[k] == ' ') ++k;
      const bool call = k < key.size() && key[k] == '(';
      if (call && !functions.count(name)) return "unknown function " + name;
      if (!call && !fields.count(name)) return "no field " + name;
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      while (i < key.size() && (std::isdigit(static_cast<unsigned char>(key[i])) || key[i] == '.'))
        ++i;
    } else {
      if (c == '(') ++depth;
      // The decrement runs for a closing parenthesis alone. Testing below zero at once refuses
      // ")(", whose count would be back at 0 by the end.
      if (c == ')' && --depth < 0) return "unbalanced parentheses";
      // A point is accepted inside a number but not at the start of a token, so a logical literal
      // such as .T. is refused here.
      if (std::string("()+-,* ").find(c) == std::string::npos)
        return std::string("unexpected character ") + c;
      ++i;
    }
  }
  // A depth above 0 means a parenthesis was left open: "STR(KOD" ends with depth 1.
  return depth == 0 ? "" : "unbalanced parentheses";
}

}  // namespace

TEST(CatalogueText, ParsesRowsCommentsAndLineEnds) {
  // The byte order mark stands before the "#", so the first line counts as a comment only once the
  // mark is dropped. CR LF and LF ends are mixed on purpose.
  const std::string text =
      "\xEF\xBB\xBF# heading\r\n"
      "\r\n"
      "  # indented comment\n"
      "GRAFTAR|GRAFTAR1| Str( sor,6)+Str( oldal,5) \r\n"
      "CNEV||\n"
      "ODD|ODD1|A|B";  // no line end at the end; a "|" inside the key belongs to it
  const auto rows = parseCatalogue(text);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].table, "GRAFTAR");
  EXPECT_EQ(rows[0].index, "GRAFTAR1");
  // Blanks around the key are trimmed and those inside it are kept.
  EXPECT_EQ(rows[0].key, "Str( sor,6)+Str( oldal,5)");
  EXPECT_EQ(rows[0].line, 4);
  // "CNEV||" is a valid row: it lists a table that has no index, with index and key both empty.
  EXPECT_TRUE(rows[1].index.empty());
  EXPECT_TRUE(rows[1].key.empty());
  EXPECT_EQ(rows[2].key, "A|B");
  EXPECT_EQ(rows[2].line, 6);
}

TEST(CatalogueText, ErrorsNameTheLine) {
  // line is the line the error must name, and says is a piece of the message that tells this
  // refusal from the others.
  struct Case {
    std::string text;
    int line;
    const char* says;
  };
  std::string sixteen;
  for (int i = 1; i <= 16; ++i) sixteen += "T|I" + std::to_string(i) + "|K\n";
  const Case cases[] = {
      {"# c\nATORZS|ATORZS1\n", 2, "TÁBLA|INDEX|KULCS"},
      {"ATORZS\n", 1, "TÁBLA|INDEX|KULCS"},
      {"|X|KOD\n", 1, "hiányzik a tábla neve"},
      {"atorzs|ATORZS1|KOD\n", 1, "A-Z"},
      {"ATORZS|atorzs1|KOD\n", 1, "A-Z"},
      {"ATORZSXYZ|A1|KOD\n", 1, "8 karakternél hosszabb"},
      {"ATORZS|ATORZS123|KOD\n", 1, "8 karakternél hosszabb"},
      {"ATORZS|A.B|KOD\n", 1, "A-Z"},
      {"ATORZS|ATORZS1|\n", 1, "indexnek nincs kulcsa"},
      {"ATORZS||KOD\n", 1, "indexnév nélkül"},
      {"ATORZS|ATORZS1|" + std::string(251, 'K') + "\n", 1, "250"},
      {"A|A1|K\n\nA|A1|L\n", 3, "a(z) A|A1 már szerepel a(z) 1. sorban"},
      {"A||\nA||\n", 2, "már szerepel a(z) 1. sorban"},
      {sixteen, 16, "15-nél több indexfájlja"},
      {"A|A1|K\x01\n", 1, "vezérlőkarakter"},
      {"A|A1|K\xC3\n", 1, "UTF-8"},
  };
  for (const auto& c : cases) {
    try {
      parseCatalogue(c.text, "cat.txt");
      // Reached when the parser raised nothing. An exception of another type is not caught below
      // and fails the whole test.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DataTextError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      const std::string what = e.what();
      // The name passed to parseCatalogue comes back in the message, as in "cat.txt, 3. sor: ".
      EXPECT_NE(what.find("cat.txt, " + std::to_string(c.line) + ". sor: "), std::string::npos) << what;
      EXPECT_EQ(apptest::notForTheClerkIn(what), "") << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
  // A file that cannot be found raises the same type as a faulty row, so one handler covers both.
  EXPECT_THROW(readCatalogue(kDataDir + "/no-such-file.txt"), DataTextError);
}

TEST(CatalogueText, OrdersFollowIndexNamesNotTextOrder) {
  const auto rows = parseCatalogue(
      "ATORZS|ATORZS2|IKOD+NEV\n"
      "MENUFILE|MENUFILE|AZON\n"
      "ATORZS|ATORZS1|NEV\n"
      "MENU|MENU2|NEV\n"
      "ATORZS||\n"
      "ATORZS|ATORZS3|KOD\n"
      "MENU|MENU1|MENUK\n"
      "ATORZS|ATORZ|KOD\n");
  // The table name is given in small letters with blanks around it, and must still find the rows
  // of ATORZS.
  const auto a = tableOrders(rows, " atorzs ");
  ASSERT_EQ(a.size(), 4u);  // the row without an index is no order
  EXPECT_EQ(a[0].index, "ATORZ");  // a shorter name sorts first: names are blank-padded
  EXPECT_EQ(a[1].index, "ATORZS1");
  EXPECT_EQ(a[2].index, "ATORZS2");
  EXPECT_EQ(a[3].index, "ATORZS3");
  const auto m = tableOrders(rows, "MENU");
  ASSERT_EQ(m.size(), 2u);  // MENUFILE's rows are not MENU's
  // MENU2 stands before MENU1 in the text, so getting MENUK first shows the sorting by index name.
  EXPECT_EQ(m[0].key, "MENUK");
  // A name that is merely the beginning of a table's name finds nothing.
  EXPECT_TRUE(tableOrders(rows, "MEN").empty());
}

TEST(InstalledCatalogue, EveryRowFitsItsTable) {
  const auto& dict = dictionary(" ");
  const auto& rows = installed();
  ASSERT_FALSE(rows.empty());
  std::set<std::string> listed;
  std::map<std::string, std::string> filesPerDir;  // directory + index name -> table
  // The code table is delivered beside the dictionary, with a structure of its own.
  const TableDef codeTable{kCodeTable, DirKind::Data, readTableText(kDataDir + "/kodtar.txt").fields};
  // So are the giro bank's reject codes.
  const TableDef giroRejects{"gir_hibk", DirKind::Data, readTableText(kDataDir + "/gir_hibk.txt").fields};
  for (const auto& r : rows) {
    // These two tables take their fields from their own text files; the remaining names go through
    // the dictionary.
    const TableDef* t = r.table == "KODTAR"     ? &codeTable
                        : r.table == "GIR_HIBK" ? &giroRejects
                                                : findTable(dict, r.table);
    // Must stop the test here, as t is dereferenced just below.
    ASSERT_NE(t, nullptr) << "line " << r.line << ": no table " << r.table;
    // Takes the name as the definition spells it, not as the catalogue does, because the last loop
    // looks up dictionary names. It comes before the skip below so that a table without an index
    // counts as listed.
    listed.insert(t->name);
    if (r.index.empty()) continue;
    EXPECT_EQ(checkKey(r.key, *t), "") << "line " << r.line << ": " << r.key;
    // Index files lie beside their table: two tables of one directory must not share a name.
    const auto [it, fresh] =
        filesPerDir.emplace(std::string(dirMemvar(t->dir)) + "/" + r.index, r.table);
    // emplace leaves an existing entry alone, so on a clash it still points to the first table and
    // the message can name both.
    EXPECT_TRUE(fresh) << r.index << " of " << r.table << " and " << it->second;
  }
  // Every table appears, so that the reindex window lists it; the lock table never is
  // packed under the lock it carries, and the catalogue is not listed in itself.
  for (const auto& t : dict) {
    // The comparison works both ways: a missing table fails, and so does an excepted one that is
    // listed.
    const bool expected = t.name != "vedo" && t.name != kCatalogueTable;
    EXPECT_EQ(listed.count(t.name) == 1, expected) << t.name;
  }
}

TEST(InstalledCatalogue, OrderNumbersTheTasksRelyOn) {
  struct Expect {
    const char* table;
    // Counted from 1, so order 1 is element 0 of what tableOrders returns.
    int order;
    const char* key;  // whole key, or its beginning when prefix is true
    bool prefix;
  };
  const Expect expects[] = {
      {"atorzs", 2, "IKOD", true},
      {"atorzs", 3, "KOD", false},
      {"atorzs", 6, "INKASZ+INKAKOD", false},
      {"inka", 1, "IG_KOD+DTOC(DATUM)+MENU_K", false},
      {"inka", 2, "INDI6()+IG_KOD+DTOC(DATUM)+MENU_K", false},
      {"inka", 3, "IG_KOD+ZARVA", false},
      {"storno", 1, "IG_KOD+DTOC(DATUM)+MENU_K", false},
      {"ment_ink", 1, "IG_KOD+DTOC(DATUM)", true},
      {"igtorzs", 1, "KOD+DTOC(DAT)", false},
      {"igtorzs", 2, "DTOC(DAT)", true},
      {"szlafej", 1, "STR(ESORSZ,10)", true},
      {"szlafej", 3, "STR(EJEL,1)", true},
      {"szlafej", 4, "EPART+EPER+STR(ESZLASZ,10)", true},
      {"szlafej", 5, "EPER+STR(ESZLASZ,10)", false},
      {"szlafej", 6, "EKAZON+Eper+STR(ESZLASZ,10)", false},
      {"szlatet", 1, "STR(TSORSZ,10)+TEPER+STR(TETSORSZ,3)", false},
      {"szlatet", 2, "str(tsorsz,10)+teper+str(tafasor,2)+str(TETSORSZ,3)", false},
      {"befizet", 1, "BPART+STR(BSZLASZ,10)+BEPER", false},
      {"befizet", 2, "DTOC(BDATUM)", true},
      {"befizet", 3, "NEV", true},
      {"befizet", 4, "BSKOD", true},
      {"teritft", 1, "MKOD+ARTIPUS", true},
      {"archivt", 1, "KOD+TIPUS+DTOC(ERV_TOL)", false},
      {"roro", 1, "IG_KOD+Dtoc(DATUM)", false},
      {"utalvany", 1, "AZON+EVHO", false},
      {"korrek", 1, "AZON", false},
      {"menu", 1, "MENUK", false},
      {"menu", 2, "NEV", false},
      {"rezsimen", 1, "MENUK", false},
      {"igmenu", 1, "IKOD+MENUKOD", false},
      {"igenylo", 1, "KOD", false},
      {"igenylo", 2, "NEV", false},
      {"telep", 1, "KOD", false},
      {"szamla", 1, "SEKUL", false},
      {"terites", 1, "SEKUL", false},
      {"fizmod", 1, "SEKUL", false},
      {"szocgond", 2, "SESZOV", false},
      {"kiszall", 2, "SESZOV", false},
      {"otphibk", 2, "SESZOV", false},
      {"elutasit", 2, "STR(OT11,1)", true},
      {"elutgiro", 2, "HIBAK", true},
      {"afa", 1, "KOD", false},
      {"afa", 2, "STR(SORREND,2)", false},
      {"cikk", 1, "CIKKSZ", false},
      {"cikk", 2, "CISZOV1", false},
      {"bnap", 1, "EVHO", false},
      {"fixmem", 1, "STR(ASORSZ,3)", false},
      {"jelszo", 1, "UPPER(NEV)", false},
      {"graftar", 1, "Str( sor,6)+Str( oldal,5)", false},
      {"document", 1, "STR(ID,8)", false},
      {"document", 2, "OWNER", true},
      {"document", 3, "DTOS(DATE)", true},
      {"menufile", 1, "AZON", false},
      {"esemeny", 1, "DTOC(EDATUM)", true},
      {"esemeny", 2, "ESZOV", false},
  };
  for (const auto& e : expects) {
    const auto orders = tableOrders(installed(), e.table);
    // Guards the indexing below: a table with too few orders ends the test instead of reading past
    // the vector.
    ASSERT_GE(orders.size(), static_cast<std::size_t>(e.order)) << e.table;
    const std::string got = norm(orders[e.order - 1].key);
    const std::string want = norm(e.key);
    if (e.prefix) {
      // A key shorter than the expected beginning yields a shorter piece and simply compares
      // unequal.
      EXPECT_EQ(got.substr(0, want.size()), want) << e.table << " order " << e.order;
    } else {
      EXPECT_EQ(got, want) << e.table << " order " << e.order;
    }
  }
  // The person move rewrites the group code while it walks order 1.
  EXPECT_EQ(norm(tableOrders(installed(), "atorzs")[0].key).find("IKOD"), std::string::npos);
  // The return items are read in appending order.
  EXPECT_TRUE(tableOrders(installed(), "otp_vit").empty());
  EXPECT_TRUE(tableOrders(installed(), "gir_vit").empty());
}

TEST(InstalledCatalogue, RowsTheUpgradeStepsWriteAreDeliveredAlike) {
  // A new installation runs no upgrade step, so it must carry the same rows an upgraded one
  // ends with, under the same names and keys.
  struct Row {
    const char* table;
    const char* index;
    const char* key;
  };
  const Row rows[] = {
      {"SZOCGOND", "SZOCGON1", "SEKUL"},
      {"SZOCGOND", "SZOCGON2", "SESZOV"},
      {"KORREK", "KORREK1", "AZON"},
      {"RORO", "RORO1", "IG_KOD+Dtoc(DATUM)"},
      {"KISZALL", "KISZALL1", "SEKUL"},
      {"KISZALL", "KISZALL2", "SESZOV"},
      {"SZLAFEJ", "SZLAFEJ6", "EKAZON+Eper+STR(ESZLASZ,10)"},
      {"SZLATET", "SZLATET1", "STR(TSORSZ,10)+TEPER+STR(TETSORSZ,3)"},
      {"SZLATET", "SZLATET2", "str(tsorsz,10)+teper+str(tafasor,2)+str(TETSORSZ,3)"},
      {"CNEV", "", ""},
      {"CNEVELOD", "", ""},
  };
  for (const auto& want : rows) {
    bool found = false;
    for (const auto& r : installed()) {
      // Names must match exactly here, and the key is compared without norm, so a difference in
      // case, as in "Eper", fails too.
      if (r.table == want.table && r.index == want.index) {
        found = true;
        EXPECT_EQ(r.key, want.key) << want.table << " " << want.index;
      }
    }
    EXPECT_TRUE(found) << want.table << " " << want.index;
  }
  // The table without an index keeps only that row, as the step adding it expects.
  for (const char* t : {"CNEV", "CNEVELOD"}) {
    int n = 0;
    // Counts every row of the table, with or without an index. As the loop above found the row
    // with an empty index, a count of 1 means it stands alone.
    for (const auto& r : installed()) n += r.table == t;
    EXPECT_EQ(n, 1) << t;
  }
  const auto archivt = tableOrders(installed(), "ARCHIVT");
  ASSERT_FALSE(archivt.empty());
  EXPECT_EQ(archivt[0].key, "KOD+TIPUS+DTOC(ERV_TOL)");
}

TEST(MenuTableText, DeliveredStructureIsTheDictionarysAndItsRowsFormOneMenu) {
  const TableText t = readTableText(kDataDir + "/menufile.txt");
  const TableDef* menu = findTable(dictionary(" "), kMenuTable);
  ASSERT_NE(menu, nullptr);
  // Stops on a different field count, since the loop indexes both lists with one counter.
  ASSERT_EQ(t.fields.size(), menu->fields.size());
  for (std::size_t i = 0; i < t.fields.size(); ++i) {
    EXPECT_EQ(t.fields[i].name, menu->fields[i].name);
    EXPECT_EQ(t.fields[i].type, menu->fields[i].type);
    EXPECT_EQ(t.fields[i].len, menu->fields[i].len);
    EXPECT_EQ(t.fields[i].dec, menu->fields[i].dec);
  }
  // Position codes unique and in the order of the menu's index, every deeper row under a
  // row of its parent's code, and the upgrade steps' rows in their final form.
  ASSERT_FALSE(t.rows.empty());
  std::vector<std::string> codes;
  for (const auto& r : t.rows) {
    const std::string& code = r[0];
    if (!codes.empty()) {
      // Strictly less, so one comparison with the previous code proves both order and uniqueness.
      // Codes compare as text: "16" comes before "4J".
      EXPECT_LT(codes.back(), code);
    }
    if (code.size() > 1) {
      // "23A" needs "23", which in turn needs "2". codes holds just the rows already passed, so a
      // parent must also stand before its children.
      EXPECT_NE(std::find(codes.begin(), codes.end(), code.substr(0, code.size() - 1)), codes.end()) << code;
    }
    codes.push_back(code);
  }
  auto row = [&](const std::string& code) {
    for (const auto& r : t.rows)
      if (r[0] == code) return r;
    return std::vector<std::string>{};
  };
  EXPECT_EQ(row("16")[1], "~Korrekció");
  EXPECT_EQ(row("4J")[1], "Szociális ~gondozás óra/napi díj");
  EXPECT_EQ(row("23A")[2], "felszob('FEL')");
  EXPECT_EQ(row("64")[2], "e_indhiv(.t.)");
  EXPECT_EQ(row("52")[2], "grahiv(.t.)");
  EXPECT_EQ(row("54")[5], ".F.");
}

TEST(MenuTableText, RowsAreCheckedAgainstTheFields) {
  const std::string head =
      "FIELD|AZON|C|3|0\nFIELD|N|N|5|2\nFIELD|OK|L|1|0\nFIELD|D|D|8|0\n";
  // The second row leaves the number and the date empty, which is accepted.
  const TableText ok = parseTableText(head + "ROW|4J|-2.5|T|20240131\nROW|á b||F|\n", "m.txt");
  ASSERT_EQ(ok.rows.size(), 2u);
  EXPECT_EQ(ok.rows[0][1], "-2.5");  // "-2.50" fills the five positions
  EXPECT_EQ(ok.rows[1][0], "á b");  // three characters, four bytes

  struct Case {
    std::string text;
    int line;
  };
  // A field line after a row is refused on its own line, 6. The text without any field has no line
  // to blame and reports 0. The number of width 4 with 3 decimals leaves no place for a digit
  // before the point.
  const Case bad[] = {
      {head + "ROW|ABCD|1|T|\n", 5},          // text too long
      {head + "ROW|A|1000|T|\n", 5},          // 1000.00 needs 7 positions
      {head + "ROW|A|1.234|T|\n", 5},         // too many decimals
      {head + "ROW|A|x|T|\n", 5},             // not a number
      {head + "ROW|A|1|Y|\n", 5},             // not a logical
      {head + "ROW|A|1|T|2024-01-31\n", 5},   // not yyyymmdd
      {head + "ROW|A|1|T\n", 5},              // a value missing
      {"ROW|A\n", 1},                         // a row before the fields
      {head + "ROW|A|1|T|\nFIELD|X|C|1|0\n", 6},
      {"FIELD|AZON|C|3|0\nFIELD|AZON|C|3|0\n", 2},
      {"FIELD|LONGFIELDNAME|C|3|0\n", 1},
      {"FIELD|X|D|10|0\n", 1},
      {"FIELD|X|N|4|3\n", 1},
      {"FIELD|X|Q|4|0\n", 1},
      {"FIELD|X|C|4\n", 1},
      {"FILED|X|C|4|0\n", 1},
      {"# only a comment\n", 0},
  };
  for (const auto& c : bad) {
    try {
      parseTableText(c.text, "m.txt");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DataTextError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_EQ(e.source(), "m.txt");
      if (c.line > 0) {
        // rfind with position 0 can match at the start alone, so the message has to begin with the
        // source and line.
        EXPECT_EQ(std::string(e.what()).rfind("m.txt, " + std::to_string(c.line) + ". sor: ", 0), 0u) << e.what();
      }
      EXPECT_EQ(apptest::notForTheClerkIn(e.what()), "") << e.what();
    }
  }
}
