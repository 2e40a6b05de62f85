// Bulk operations: SDF and delimited text, COPY TO, APPEND FROM, DBEVAL.
#include <gtest/gtest.h>

#include "dbtest.h"
#include "platform/core/settings.h"
#include "platform/text/cp852.h"

using namespace platform;
using namespace platform::db;

namespace {

// A 178-character bank record layout.
const std::vector<FieldSpec> kBank = {{"REKTIP", 'C', 2, 0}, {"SZLA", 'C', 24, 0}, {"NEV", 'C', 32, 0},
                                      {"OSSZEG", 'N', 15, 2}, {"DATUM", 'D', 8, 0}, {"JEL", 'L', 1, 0},
                                      {"KOZL", 'C', 96, 0}};

// Gives each test an empty directory of its own. TearDown runs before dir is destroyed, so the
// areas have let go of their files by then, and SET DELETED is on again for the next test, whose
// counts rely on deleted rows being hidden.
class Bulk : public ::testing::Test {
 protected:
  void TearDown() override {
    DBCLOSEALL();
    settings().set(set::Deleted, true);
  }
  // Appends one record to the selected area and fills it by field position, so the calls must stay
  // in the order of kBank. A failed ASSERT returns from this helper but not from the calling test.
  void bankRow(const std::string& tip, const std::string& nev, double osszeg, Date d, bool jel) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(tip));
    FIELDPUT(2, Value("11773016-12345678-00000000"));
    FIELDPUT(3, Value(nev));
    FIELDPUT(4, Value(osszeg));
    FIELDPUT(5, Value(d));
    FIELDPUT(6, Value(jel));
    FIELDPUT(7, Value("közlemény " + nev));
  }
  dbtest::TempDir dir;
};

}  // namespace

TEST_F(Bulk, SdfRoundTripOf178CharacterRecords) {
  ASSERT_TRUE(DBCREATE(dir / "otp_tet", kBank));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "otp_tet", "src"));
  bankRow("01", "Kovács Éva", 12345.5, Date::fromYmd(2024, 3, 31), true);
  bankRow("02", "Őri Ödön", -7.25, Date(), false);
  bankRow("03", "Törölt", 1, Date::fromYmd(2024, 1, 2), false);
  // Acts on the current record, which is the third one, just appended.
  DBDELETE();
  DBUNLOCK();
  // A Scope left as it is sets no limits, and the empty field list in the call below means all
  // fields.
  Scope all;
  EXPECT_EQ(_DBEXPORT(dir / "bank.txt", {}, all, "SDFDBE"), 2) << "SET DELETED hides the deleted row";
  std::string text = dir.read("bank.txt");
  // The widths 2+24+32+15+8+1+96 make 178, and CR LF brings a record to 180 bytes. The offsets
  // used below are running sums of these widths: NEV starts at 2+24=26, OSSZEG at 58, DATUM at 73
  // and JEL at 81.
  ASSERT_EQ(text.size(), 2u * 180) << "178 characters and CR LF per record, no end byte";
  std::string line1 = text.substr(0, 178);
  EXPECT_EQ(text.substr(178, 2), "\r\n");
  EXPECT_EQ(line1.substr(0, 2), "01");
  // The name has 10 characters, one byte each in CP852, so 22 blanks fill the field of 32. In
  // UTF-8 its two accented letters would take two bytes each and shift the columns after it.
  EXPECT_EQ(line1.substr(26, 32), cp852::encodeLossy("Kovács Éva") + std::string(22, ' '));
  EXPECT_EQ(line1.substr(58, 15), "       12345.50");
  EXPECT_EQ(line1.substr(73, 8), "20240331");
  EXPECT_EQ(line1.substr(81, 1), "T");
  std::string line2 = text.substr(180, 178);
  EXPECT_EQ(line2.substr(58, 15), "          -7.25");
  // Nine characters cover the blank date and the logical right after it.
  EXPECT_EQ(line2.substr(73, 9), std::string(8, ' ') + "F") << "an empty date is blanks";

  ASSERT_TRUE(DBCREATE(dir / "back", kBank));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "back", "back"));
  EXPECT_EQ(_DBIMPORT(dir / "bank.txt", {}, all, "SDFDBE"), 2);
  // The deleted row was the last one, so records 1 and 2 have the same numbers in both tables.
  for (long r = 1; r <= 2; ++r) {
    for (int f = 1; f <= FCOUNT(); ++f) {
      // FIELDGET reads from the selected area, so the area has to be switched before each side is
      // read.
      DBSELECTAREA("src");
      DBGOTO(r);
      Value want = FIELDGET(f);
      DBSELECTAREA("back");
      DBGOTO(r);
      Value got = FIELDGET(f);
      // For numbers an equal value is enough, even where identical says no.
      EXPECT_TRUE(got.identical(want) || (got.isNumber() && got.num() == want.num()))
          << "record " << r << " field " << FIELDNAME(f);
    }
  }
  // The back area is still selected here, so HEADER and RECSIZE are its own. The extra byte is the
  // end mark after the last record.
  EXPECT_EQ(dir.size("back.dbf"), static_cast<std::uintmax_t>(HEADER() + RECSIZE() * 2 + 1));
}

TEST_F(Bulk, SdfImportLineEnds) {
  ASSERT_TRUE(DBCREATE(dir / "otpm0331", std::vector<FieldSpec>{{"ADATOK", 'C', 178, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "otpm0331"));
  // The four lines cover a full, a short and an overlong line, plus one with a byte above ASCII.
  // l4 is two characters longer than the field.
  std::string l1(178, 'a'), l2 = "short line", l3(178, 'c'), l4(180, 'd');
  l3[5] = static_cast<char>(0x82);  // "é" in CP852
  // CR LF, LF, CR LF and a last line ended by CR alone; a longer line is cut.
  dir.write("in.txt", l1 + "\r\n" + l2 + "\n" + l4 + "\r\n" + l3 + "\r");
  EXPECT_EQ(_DBIMPORT(dir / "in.txt", {}, Scope{}, "SDFDBE"), 4);
  EXPECT_EQ(LASTREC(), 4);
  DBGOTO(1);
  EXPECT_EQ(FIELDGET(1).text(), l1);
  DBGOTO(2);
  // The short line has 10 characters, so 168 blanks follow it.
  EXPECT_EQ(FIELDGET(1).text(), l2 + std::string(178 - l2.size(), ' '));
  DBGOTO(3);
  // The two surplus characters are dropped; they do not spill into a record of their own.
  EXPECT_EQ(FIELDGET(1).text(), std::string(178, 'd'));
  DBGOTO(4);
  // The single byte 0x82 comes back as two bytes of UTF-8, so five letters, the accented one and
  // the next c make 8 bytes. The literal is split because "\xA9c" would be read as one longer hex
  // escape.
  EXPECT_EQ(FIELDGET(1).text().substr(0, 8), "ccccc\xC3\xA9" "c");
  // A file that ends with a line end and an end byte adds no empty record.
  dir.write("in2.txt", std::string("x\r\ny\r\n\x1A"));
  EXPECT_EQ(_DBIMPORT(dir / "in2.txt", {}, Scope{}, "SDFDBE"), 2);
  // Four records from the first import and two from this one: an import appends to what is there.
  EXPECT_EQ(LASTREC(), 6);
}

TEST_F(Bulk, DelimitedRoundTrip) {
  ASSERT_TRUE(DBCREATE(dir / "people", std::vector<FieldSpec>{{"NAME", 'C', 12, 0}, {"AGE", 'N', 3, 0},
                                                               {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0}}));
  // The last argument opens the table exclusively, which DBZAP below needs.
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "people", "", false));
  ASSERT_TRUE(DBAPPEND());
  // The comma inside the name makes the quotes matter: without them the line would split into five
  // fields.
  FIELDPUT(1, Value("Doe, John"));
  FIELDPUT(2, Value(42));
  FIELDPUT(3, Value(Date::fromYmd(1982, 6, 1)));
  FIELDPUT(4, Value(true));
  DBUNLOCK();
  EXPECT_EQ(_DBEXPORT(dir / "people.csv", {"name", "AGE", "born", "ok"}, Scope{}, "DELDBE"), 1);
  // Only the text is quoted, and its trailing blanks are gone. The field names in the call above
  // match whatever their case.
  EXPECT_EQ(dir.read("people.csv"), "\"Doe, John\",42,19820601,T\r\n");
  // Empties the table, so that the values read further down can come from the text file alone.
  DBZAP();
  DBCLOSEAREA();
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "people"));
  EXPECT_EQ(_DBIMPORT(dir / "people.csv", {}, Scope{}, "DELDBE"), 1);
  // The nine characters are padded back to the field's width of 12.
  EXPECT_EQ(FIELDGET(1).text(), "Doe, John   ");
  EXPECT_EQ(FIELDGET(2).num(), 42);
  EXPECT_EQ(FIELDGET(3).date(), Date::fromYmd(1982, 6, 1));
  EXPECT_TRUE(FIELDGET(4).logical());
}

TEST_F(Bulk, CopyToAppendFromAndEval) {
  ASSERT_TRUE(DBCREATE(dir / "src", std::vector<FieldSpec>{{"ID", 'N', 4, 0}, {"NAME", 'C', 10, 0},
                                                            {"NOTE", 'M', 10, 0}, {"KIND", 'C', 1, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "src", "src"));
  for (int i = 1; i <= 6; ++i) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(i));
    FIELDPUT(2, Value("name" + std::to_string(i)));
    FIELDPUT(3, Value("memo of " + std::to_string(i)));
    FIELDPUT(4, Value(i % 2 ? "o" : "e"));
  }
  // With SET DELETED on, the deleted record 6 drops out of the counts below, so two even records
  // remain, 2 and 4.
  DBGOTO(6);
  DBDELETE();
  DBUNLOCK();
  // DBEVAL over visible records with FOR; REPLACE ALL through it.
  long sum = 0;
  EXPECT_EQ(DBEVAL(Value::block([&](const Args&) {
                     sum += static_cast<long>(FIELDGET(1).num());
                     return Value();
                   }),
                   Value::block([](const Args&) { return Value(FIELDGET(4).text() == "o"); })),
            3);
  EXPECT_EQ(sum, 1 + 3 + 5);
  DBGOTO(2);
  // The count limits the walk to records 2 and 3, and the area is left on the record after them,
  // which is 4.
  EXPECT_EQ(DBEVAL(Value::block([](const Args&) { return Value(); }), Value(), Value(), 2), 2) << "NEXT 2 from here";
  EXPECT_EQ(RECNO(), 4);
  // COPY TO with a field list and FOR.
  Scope odd;
  odd.forBlock = Value::block([](const Args&) { return Value(FIELDGET(4).text() == "o"); });
  // The new table takes its fields in the order of this list, not in that of the source, as the
  // FIELDNAME check below shows.
  EXPECT_EQ(DBCOPYTO(dir / "Odd", {"NAME", "NOTE", "ID"}, odd), 3);
  ASSERT_TRUE(dir.exists("Odd.dbf"));
  // The memo file exists because NOTE is among the copied fields.
  ASSERT_TRUE(dir.exists("Odd.dbt"));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "odd", "odd"));
  EXPECT_EQ(FCOUNT(), 3);
  EXPECT_EQ(FIELDNAME(1), "NAME");
  EXPECT_EQ(LASTREC(), 3);
  DBGOTO(3);
  // The third copied record is the source's fifth, since 1, 3 and 5 passed the FOR block.
  EXPECT_EQ(FIELDGET(1).text(), "name5     ");
  EXPECT_EQ(FIELDGET(2).text(), "memo of 5");
  DBCLOSEAREA();
  // APPEND FROM: fields sharing name and type; a same-name field of another type is skipped.
  ASSERT_TRUE(DBCREATE(dir / "dest", std::vector<FieldSpec>{{"ID", 'C', 4, 0}, {"NAME", 'C', 6, 0}, {"NOTE", 'M', 10, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "dest", "dest"));
  int here = SELECT();
  Scope even;
  // KIND exists in the source but not in dest, so this block works only if it is evaluated on the
  // source record.
  even.forBlock = Value::block([](const Args&) { return Value(fieldGetByName("KIND").text() == "e"); });
  EXPECT_EQ(DBAPPENDFROM(dir / "SRC.DBF", {}, even), 2) << "the deleted 6 stays out";
  EXPECT_EQ(SELECT(), here);
  EXPECT_EQ(LASTREC(), 2);
  DBGOTO(2);
  // ID is numeric in the source and character here, so it is skipped and stays blank.
  EXPECT_EQ(FIELDGET(1).text(), "    ");
  // The name is cut from the source's 10 characters to the 6 of this field.
  EXPECT_EQ(FIELDGET(2).text(), "name4 ");
  EXPECT_EQ(FIELDGET(3).text(), "memo of 4");
  EXPECT_TRUE(DBRLOCKLIST().empty()) << "appended records are not left locked";
  EXPECT_EQ(SELECT("APPEND_FROM_3"), 0) << "the source area is closed again";
}

TEST_F(Bulk, ImportForAndWhileSeeTheIncomingRecord) {
  ASSERT_TRUE(DBCREATE(dir / "giro", std::vector<FieldSpec>{{"TIP", 'C', 2, 0}, {"OSSZEG", 'N', 6, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "giro"));
  dir.write("giro.txt", "01   100\r\n02   200\r\n01   300\r\n99     0\r\n01   400\r\n");
  Scope s;
  s.forBlock = Value::block([](const Args&) { return Value(FIELDGET(1).text() == "01"); });
  // WHILE ends the import at the first record that fails it, FOR merely skips one. 200 is skipped,
  // 99 stops the import, and the 400 after it is never taken although its type is "01".
  s.whileBlock = Value::block([](const Args&) { return Value(FIELDGET(1).text() != "99"); });
  EXPECT_EQ(_DBIMPORT(dir / "giro.txt", {}, s, "SDFDBE"), 2);
  EXPECT_EQ(LASTREC(), 2);
  DBGOTOP();
  EXPECT_EQ(FIELDGET(2).num(), 100);
  DBSKIP();
  EXPECT_EQ(FIELDGET(2).num(), 300);
}

namespace {
// Every record of the selected area as "field|field|..." texts (numbers by STR of the field).
std::vector<std::string> rows() {
  // Moves the selected area's record pointer to the end and follows its current order, so callers
  // must select the area and order first.
  std::vector<std::string> out;
  for (DBGOTOP(); !DBEOF(); DBSKIP()) {
    std::string r;
    for (int i = 1; i <= FCOUNT(); ++i) {
      Value v = FIELDGET(i);
      // Numbers are multiplied by 100 and cut to whole ones, so that two decimals show without a
      // point: a price of 1.5 reads "150" and a quantity of 4 reads "400".
      r += (i > 1 ? "|" : "") + (v.isNumber() ? std::to_string(static_cast<long>(v.num() * 100)) : v.isText() ? v.text() : "?");
    }
    out.push_back(r);
  }
  return out;
}
}  // namespace

TEST_F(Bulk, SortTotalJoinAndUpdate) {
  ASSERT_TRUE(DBCREATE(dir / "sales", std::vector<FieldSpec>{{"CODE", 'C', 3, 0}, {"NAME", 'C', 4, 0},
                                                             {"QTY", 'N', 4, 0}, {"PRICE", 'N', 6, 2},
                                                             {"NOTE", 'M', 10, 0}}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "sales", "sales"));
  // Codes A and B occur twice and apart from each other, and the names mix upper and lower case,
  // so that the order of a sort and the runs of a total become visible.
  struct Row {
    const char* code;
    const char* name;
    int qty;
    double price;
  } data[] = {{"B", "bob", 2, 1.5}, {"A", "Ann", 1, 2.25}, {"B", "Bea", 3, 1.5}, {"C", "cid", 4, 9},
              {"A", "amy", 5, 0.5}, {"X", "del", 7, 7}};
  for (const auto& r : data) {
    ASSERT_TRUE(DBAPPEND());
    FIELDPUT(1, Value(r.code));
    FIELDPUT(2, Value(r.name));
    FIELDPUT(3, Value(r.qty));
    FIELDPUT(4, Value(r.price));
    FIELDPUT(5, Value(std::string("memo of ") + r.name));
  }
  DELETED();
  DBDELETE();  // "del" stays out of every result while SET DELETED is on
  DBUNLOCK();

  // SORT: descending code, then name without regard to case; ties in walk order.
  EXPECT_EQ(DBSORT(dir / "sorted", {"code/D", " NAME /C"}), 5);
  Scope big;
  // Bea (3), cid (4) and amy (5) pass. The row with 7 would too, but it is deleted.
  big.forBlock = Value::block([](const Args&) { return Value(FIELDGET(3).num() > 2); });
  EXPECT_EQ(DBSORT(dir / "byqty", {"QTY"}, big), 3);
  EXPECT_THROW(DBSORT(dir / "bad", {"NOSUCH"}), RuntimeError);
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "sorted", "sorted"));
  // Within code A, amy stands before Ann because case is ignored; by byte value the capital A
  // would come first.
  EXPECT_EQ(rows(), (std::vector<std::string>{"C  |cid |400|900|memo of cid", "B  |Bea |300|150|memo of Bea",
                                              "B  |bob |200|150|memo of bob", "A  |amy |500|50|memo of amy",
                                              "A  |Ann |100|225|memo of Ann"}));
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "byqty", "byqty"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"B  |Bea |300|150|memo of Bea", "C  |cid |400|900|memo of cid",
                                              "A  |amy |500|50|memo of amy"}));

  // TOTAL over the sorted table (runs of equal CODE): QTY summed, PRICE from the first of
  // the run, NAME of the first, no memo field.
  DBSELECTAREA("sorted");
  // A total is made for each run of equal keys that follow one another, so the area has to be in
  // key order. B gives 3+2=5 and A gives 5+1=6. NAME is a text, so listing it adds nothing up.
  EXPECT_EQ(DBTOTAL(dir / "totals", FIELDBLOCK("CODE"), {"QTY", "NAME"}), 3);
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "totals", "totals"));
  EXPECT_EQ(FCOUNT(), 4);
  EXPECT_EQ(rows(), (std::vector<std::string>{"C  |cid |400|900", "B  |Bea |500|150", "A  |amy |600|50"}));

  // JOIN: each sale with each total of the same code; fields from both sides.
  DBSELECTAREA("sales");
  // The walk goes over this area's records, and the alias prefix picks the other area's field.
  // Each of the five visible sales matches one total, so there are five pairs, with the total's
  // QTY in place of the sale's.
  EXPECT_EQ(DBJOIN("totals", dir / "joined", {"NAME", "totals->QTY", "PRICE"},
                   Value::block([](const Args&) { return Value(fieldGetByName("CODE").text() == fieldGetByName("TOTALS->CODE").text()); })),
            5);
  EXPECT_EQ(RECNO(), 7) << "this area ends past its last record";
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "joined", "joined"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"bob |500|150", "Ann |600|225", "Bea |500|150", "cid |400|900",
                                              "amy |600|50"}));
  DBSELECTAREA("sales");
  // Five visible sales times three totals.
  EXPECT_EQ(DBJOIN("totals", dir / "everything", {}, {}), 15) << "without FOR every pair";
  ASSERT_TRUE(DBUSEAREA(true, std::nullopt, dir / "everything", "everything"));
  EXPECT_EQ(FCOUNT(), 5) << "this area's fields, then none of the other's (all names taken)";
  DBSELECTAREA("sales");
  EXPECT_THROW(DBJOIN("nosuch", dir / "x", {}, {}), RuntimeError);

  // UPDATE: the totals table takes each sale's QTY added, found by seek (RANDOM) and by
  // walking both in key order.
  DBSELECTAREA("totals");
  // The random update finds its target by a seek in the controlling order, so totals needs this
  // index. It also makes rows() list A, B, C from here on.
  ASSERT_TRUE(DBCREATEINDEX(dir / "totcode", "CODE", FIELDBLOCK("CODE")));
  // Runs with totals selected and positioned on the match, and reads the sale through its alias.
  // It adds to the stored QTY, so each further run adds the sales again.
  auto addQty = Value::block([](const Args&) {
    fieldPutByName("QTY", Value(fieldGetByName("QTY").num() + fieldGetByName("SALES->QTY").num()));
    return Value();
  });
  EXPECT_EQ(UPDATE("sales", FIELDBLOCK("CODE"), true, addQty), 5);
  // Totals of 6, 5 and 4 each take their sales once more: A becomes 6+1+5=12, B 10 and C 8.
  EXPECT_EQ(rows(), (std::vector<std::string>{"A  |amy |1200|50", "B  |Bea |1000|150", "C  |cid |800|900"}));
  DBSELECTAREA("sales");
  // Without RANDOM both areas are walked side by side, so the sales must come in CODE order as
  // well.
  ASSERT_TRUE(DBCREATEINDEX(dir / "salecode", "CODE", FIELDBLOCK("CODE")));
  DBSELECTAREA("totals");
  EXPECT_EQ(UPDATE("sales", FIELDBLOCK("CODE"), false, addQty), 5);
  EXPECT_EQ(rows(), (std::vector<std::string>{"A  |amy |1800|50", "B  |Bea |1500|150", "C  |cid |1200|900"}));
  // Turns the controlling order off, which leaves the random update below nothing to seek in.
  ORDSETFOCUS(0);
  {
    // Answers the error in place of a user and counts it, so UPDATE returns with 0 records instead
    // of throwing.
    dbtest::DefaultAnswers answers;
    EXPECT_EQ(UPDATE("sales", FIELDBLOCK("CODE"), true, addQty), 0);
    EXPECT_EQ(answers.count, 1) << "RANDOM without a controlling order is an error";
  }
}
