// The charging run: open day lines of a period become invoices with their items, the
// lines and vouchers are marked, balances rise, bank payers get a direct-debit item, the
// rejected debits are re-sent or dropped, and the parameter record moves on.
#include <gtest/gtest.h>

#include <link.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include "app/charging/chargelist.h"
#include "app/common/printparams.h"
#include "app/charging/chargerun.h"
#include "app/charging/fields.h"
#include "app/journal/billinghold.h"
#include "app/journal/deadunits.h"
#include "app/journal/journalfile.h"
#include "app/common/period.h"
#include "app/orders/igenykarb.h"
#include "app/orders/igenysave.h"
#include "app/shell/scopeguard.h"
#include "appdata.h"
#include "slice.h"
#include "heldrecords.h"
#include "killedtask.h"
#include "toldfailure.h"
#include "platform/db/inflight.h"
#include "writefault.h"
#include "formcapture.h"
#include "ordertask.h"
#include "otherws.h"
#include "previewcapture.h"
#include "steps.h"
#include "platform/core/error.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dberror.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/ntx.h"
#include "platform/db/readcount.h"
#include "platform/gui/harness.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/nyit.h"
#include "proclib/table/progend.h"

namespace db = platform::db;
using apptest::Row;
using apptest::ymd;
using platform::Value;
using namespace dorvanw::charging;
using namespace dorvanw::journal;

namespace {

std::string str(const Row& r, const char* f) { return apptest::rtrim(r.at(f).textOr()); }
double num(const Row& r, const char* f) { return r.at(f).numOr(0); }
std::string n(double x, int decimals = 0) { return platform::ALLTRIM(platform::STR(x, 15, decimals)); }

// Settings, payment modes, VAT, fee rates and addressees of every case: March 2024, menu
// 0001 with full price 500 and fee type "3" 250.
void fixture(apptest::DataDir& d) {
  platform::gui::harness::ensureApplication();
  platform::setPub("pub_kedvkell", Value(false));
  platform::setPub("pub_szlaw", Value(false));
  platform::setPub("pub_tkod", Value("1"));
  platform::setPub("p_valtozat", Value(" "));
  platform::setPub("pub_bank", Value("OTP "));
  platform::setPub("ctargyev", Value("2024"));
  platform::setPub("pub_graflist", Value(false));
  for (const char* code : {"1", "2", "3", "4"}) d.paymentMode(code, std::string("Mód ") + code, 0);
  d.vatRate("F", 1, "27%", "27 %", 27);
  d.vatRate("8", 2, "18%", "18 %", 18);
  d.feeType("1", "Teljes árú");
  d.feeType("3", "Kedvezményes");
  d.menu("0001", "Ebéd");
  d.rate("0001", "1", 500, ymd(2000, 1, 1));
  d.rate("0001", "3", 250, ymd(2000, 1, 1));
  d.param({{"CUTSZLA", Value(100)}, {"UTINKA", Value(ymd(2024, 2, 29))}, {"TVZAR", Value(ymd(2024, 4, 10))}});
  d.addressee("S0001", "Kiss Anna", "1234  ", "Pécs", "Fő utca 1.");
  d.addressee("S0002", "Nagy Béla szülője", "7600  ", "Pécs", "Kert utca 2.");
}

void line(apptest::DataDir& d, const std::string& person, int day, double tadag, const std::string& tmod = "1",
          const std::string& utalt = " ", const std::string& zarva = " ", double stadag = 0, int month = 3) {
  d.add("inka", {{{"IG_KOD", Value(person)},
                  {"DATUM", Value(ymd(2024, month, day))},
                  {"MENU_K", Value("0001")},
                  {"TMOD", Value(tmod)},
                  {"TADAG", Value(tadag)},
                  {"STADAG", Value(stadag)},
                  {"UTALT", Value(utalt)},
                  {"ZARVA", Value(zarva)}}});
}

// Cash, bank and cheque payers, a missing addressee, a voucher larger than the charges, a
// person with only a later line, corrections, and a rejected debit.
void mainRoad(apptest::DataDir& d) {
  d.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
  d.person("00002", "Nagy Béla", "001",
           {{"FKOD", Value("2")}, {"SKOD", Value("S0002")}, {"INKASZ", Value("11111111-22222222")},
            {"INKAKOD", Value("ABCDEFGHIJKLMNOPQRSTUVWX")}, {"PASZKI", Value(1000)}, {"PADBKI", Value(2)}});
  d.person("00003", "Tóth Cili", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S9999")}});
  d.person("00004", "Vas Dani", "001", {{"FKOD", Value("3")}, {"SKOD", Value("S0001")}});
  d.person("00005", "Zöld Ede", "001", {{"FKOD", Value("7")}, {"SKOD", Value("S0001")}});
  for (int day : {4, 5, 6}) line(d, "00001", day, 500);
  line(d, "00002", 4, 400);
  line(d, "00002", 5, 400);
  d.voucher("00002", "202403", 300);
  line(d, "00003", 4, 500);  // addressee missing
  line(d, "00004", 4, 200);  // voucher larger than the charges
  d.voucher("00004", "202403", 500);
  line(d, "00005", 2, 500, "1", " ", " ", 0, 4);  // only a line after the period: skipped
  d.add("korrek", {{{"AZON", Value("00001")}, {"FT", Value(100)}, {"AFA", Value("F")}, {"CIKK", Value("0001")},
                    {"CIKKN", Value("Korrekció")}},
                   {{"AZON", Value("00005")}, {"FT", Value(50)}, {"AFA", Value("F")}, {"CIKK", Value("0001")},
                    {"CIKKN", Value("Korrekció")}}});
}

class Charging : public ::testing::Test {
 protected:
  void SetUp() override { fixture(d); }
  // The charge lists of runs that do not read them go nowhere (no print dialog waits).
  apptest::CapturedLists unread;
  void line(const std::string& person, int day, double tadag, const std::string& tmod = "1",
            const std::string& utalt = " ", const std::string& zarva = " ", double stadag = 0, int month = 3) {
    ::line(d, person, day, tadag, tmod, utalt, zarva, stadag, month);
  }
  void run() {
    ChargeRun r;
    r.kezd = ymd(2024, 3, 1);
    r.veg = ymd(2024, 3, 31);
    r.run();
    db::DBCLOSEALL();
  }
  // "number/code quantity net gross|..." of the items in record order.
  std::string items() const {
    std::string out;
    for (const auto& r : d.rows("szlatet"))
      out += n(num(r, "TSZLASZ")) + "/" + str(r, "TCIKKSZ") + " " + n(num(r, "TMENNY")) + " " +
             n(num(r, "TELAD"), 2) + " " + n(num(r, "BELAD")) + "|";
    return out;
  }
  apptest::DataDir d;
  apptest::Boxes boxes;
};

// A day line whose portion or day is none its field can hold (bytes another program put
// there) would be charged as its leading digits or on no day: the run stops at it as the
// day lines' damage, told with the way back, and charges nothing from it.
TEST_F(Charging, ADayLineHoldingNoValueStopsTheRunAndNothingIsChargedFromIt) {
  mainRoad(d);
  db::DBCLOSEALL();
  const auto files = d.files();
  struct Case {
    std::string field, bytes, words;  // words: what the clerk knows the field by
  };
  for (const auto& [field, bytes, words] : std::vector<Case>{{"TADAG", "    5?0.00", "az igénylés térítési díja"},
                                                             {"DATUM", "20240340", "az igénylés napja"}}) {
    SCOPED_TRACE(field);
    d.fieldBytes("inka", 1, field, bytes);
    const std::string damaged = d.files().at("inka.dbf");
    std::string told;
    try {
      run();
    } catch (const platform::RuntimeError& e) {
      told = kerno::failureForUser(e.error());
    }
    db::DBCLOSEALL();
    EXPECT_NE(told.find("inka.dbf: sérült tábla: egyik rekordjában " + words + " helyén \"" + bytes + "\""),
              std::string::npos) << told;
    EXPECT_EQ(told.find(field), std::string::npos) << told;
    EXPECT_NE(told.find("Teendő: "), std::string::npos) << told;
    for (const auto& r : d.rows("szlafej")) EXPECT_NE(str(r, "EKAZON"), "00001") << "charged from the damaged line";
    EXPECT_TRUE(d.files().at("inka.dbf") == damaged) << "nothing of it written";
    d.putBack(files);
  }
}

// The run's marks go onto each settled day line with the line's own refund mark (VIFI)
// as the line holds it, whatever the mark of the person's other lines of the same kind.
TEST_F(Charging, ASettledLineKeepsItsOwnRefundMarkBesideTheRunsMarks) {
  d.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
  for (int day : {4, 5, 6, 7, 8}) d.feeLine("00001", ymd(2024, 3, day), "0001", "1", 500, " ", " ", day % 3 == 2);
  run();
  int settled = 0;
  for (const auto& r : d.rows("inka")) {
    const int day = r.at("DATUM").date().day();
    EXPECT_EQ(r.at("VIFI").logicalOr(false), day % 3 == 2) << day;
    EXPECT_EQ(str(r, "ZARVA"), "*") << day;
    EXPECT_EQ(str(r, "UTALT"), "") << day;
    EXPECT_EQ(num(r, "STADAG"), 500) << day;
    EXPECT_EQ(r.at("OKSZLA").text(), "       101/2024") << day;
    ++settled;
  }
  EXPECT_EQ(settled, 5);
}

TEST_F(Charging, InvoicesMarksBalancesAndDebitItemsOfTheMainRoad) {
  mainRoad(d);
  run();

  const auto heads = d.rows("szlafej");
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(str(heads[0], "EKAZON"), "00001");
  EXPECT_EQ(num(heads[0], "ESZLASZ"), 101);
  EXPECT_EQ(num(heads[0], "ESZOSSZ"), 1600);
  EXPECT_EQ(num(heads[0], "ETETEL"), 2);
  EXPECT_EQ(num(heads[0], "EJEL"), 1);
  EXPECT_EQ(str(heads[0], "EPART"), "S0001");
  EXPECT_EQ(str(heads[1], "EKAZON"), "00002");
  EXPECT_EQ(num(heads[1], "ESZLASZ"), 102);
  EXPECT_EQ(num(heads[1], "ESZOSSZ"), 500);
  EXPECT_EQ(items(), "101/0001 1 1181.10 1500|101/0001 0 78.74 100|102/0001 1 629.92 800|102/0004 0 -236.00 -300|");
  EXPECT_EQ(str(d.rows("szlatet")[0], "TNEV1"), "Étkezési térítési díj- március (Kiss Anna)");

  int marked = 0, open = 0;
  for (const auto& r : d.rows("inka")) {
    if (str(r, "ZARVA") == "*") {
      ++marked;
      EXPECT_EQ(r.at("OKSZLA").text(), str(r, "IG_KOD") == "00001" ? "       101/2024" : "       102/2024");
      EXPECT_EQ(num(r, "STADAG"), num(r, "TADAG"));
    } else {
      ++open;
    }
  }
  EXPECT_EQ(marked, 5);
  EXPECT_EQ(open, 3) << "missing addressee, negative estimate and the line after the period stay open";
  const auto vouchers = d.rows("utalvany");
  EXPECT_EQ(str(vouchers[0], "ZARVA"), "*");
  EXPECT_EQ(str(vouchers[1], "ZARVA"), "") << "the voucher of a person not charged waits";

  const auto persons = d.rows("atorzs");
  EXPECT_EQ(num(persons[0], "PASZKI"), 1600);
  EXPECT_EQ(num(persons[0], "PADBKI"), 1);
  EXPECT_EQ(num(persons[1], "PASZKI"), 1500);
  EXPECT_EQ(num(persons[1], "PADBKI"), 3);
  EXPECT_EQ(num(persons[2], "PADBKI"), 0);
  EXPECT_EQ(num(persons[3], "PADBKI"), 0);

  const auto debits = d.rows("otp_tet");
  ASSERT_EQ(debits.size(), 1u);
  std::string bytes;
  for (const char* f : {"OT1", "OT2", "OT3", "OT3A", "OT4", "OT5", "OT6", "OT7", "OT8", "OT8A", "OT11", "OT12", "OT13",
                        "OT14", "OT15"})
    bytes += debits[0].at(f).text();
  EXPECT_EQ(bytes, "88000" "0000001" "00000000000500" "000" "HUF " "         " "ABCDEFGHIJKLMNOPQRST"
                   "11111111-22222222       " + platform::PADR("Nagy Béla", 32) + "        " "0" "00" +
                       std::string(21, ' ') + "UVWX" + std::string(24, ' '));

  const auto corrections = d.rows("korrek");
  ASSERT_EQ(corrections.size(), 1u) << "only the invoiced person's correction goes";
  EXPECT_EQ(str(corrections[0], "AZON"), "00005");

  const auto param = d.rows("paramet")[0];
  EXPECT_EQ(param.at("UTINKA").date(), ymd(2024, 3, 31));
  EXPECT_EQ(param.at("EUTINKA").date(), ymd(2024, 2, 29));
  EXPECT_EQ(param.at("TVZAR").date(), ymd(2024, 4, 10)) << "never moves backwards";
  EXPECT_EQ(num(param, "CUTSZLA"), 102);
  const auto log = d.rows("esemeny");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(str(log[0], "ESZOV"), "Terhelés véglegesités 2024.03.01-2024.03");
}

// The estimate walks each side table from the person's code while the rows hold it: the
// next person's rows, under a code that differs only in its last byte, are none of hers. A
// person whose voucher is larger than her charges stays uncharged beside a neighbour with a
// large correction, and each voucher and correction stays with its own person.
TEST_F(Charging, TheEstimateTakesNoRowOfTheNextCodeThatDiffersOnlyInItsLastByte) {
  for (const char* code : {"00011", "00012"})
    d.person(code, std::string("Személy ") + code, "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
  line("00011", 4, 200);
  d.voucher("00011", "202403", 500);
  line("00012", 4, 500);
  const auto correction = [](const char* person, double ft) {
    return Row{{"AZON", Value(person)}, {"FT", Value(ft)}, {"AFA", Value("F")}, {"CIKK", Value("0001")},
               {"CIKKN", Value("Korrekció")}};
  };
  d.add("korrek", {correction("00011", 10), correction("00012", 1000)});
  run();
  const auto heads = d.rows("szlafej");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(str(heads[0], "EKAZON"), "00012");
  EXPECT_EQ(num(heads[0], "ESZOSSZ"), 1500);
  for (const auto& r : d.rows("inka"))
    EXPECT_EQ(str(r, "ZARVA"), str(r, "IG_KOD") == "00012" ? "*" : "") << str(r, "IG_KOD");
  ASSERT_EQ(d.rows("utalvany").size(), 1u);
  EXPECT_EQ(str(d.rows("utalvany")[0], "ZARVA"), "") << "the uncharged person's voucher waits";
  const auto corrections = d.rows("korrek");
  ASSERT_EQ(corrections.size(), 1u);
  EXPECT_EQ(str(corrections[0], "AZON"), "00011");
}

// One person per case, each with one line: the breakdown's items add up to the line's fee.
// A settled line's STADAG is its TADAG as a write of the number puts it. The run settles a
// person's lines kind by kind (lines alike in their bytes): a kind whose TADAG bytes are
// not in that form (another program's leading zero, a shorter or trailing decimal part)
// has its number printed again, one in that form has its bytes copied.
TEST_F(Charging, ASettledLinesStadagIsItsTadagAsAWriteOfTheNumberPutsIt) {
  d.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
  for (int day = 4; day <= 10; ++day) line("00001", day, 500);
  const std::string other[] = {"   0500.00", "     500.0", "  500.00  ", "500.000000"};
  kerno::NYIT(Value(0), "inka");
  {
    auto& a = db::Workspace::current().currentArea();
    for (std::size_t i = 0; i < std::size(other); ++i) {
      db::DBGOTO(static_cast<long>(4 + i));
      kerno::REC_LOCK();
      ASSERT_TRUE(a.fieldPutBytes(a.fieldPos("TADAG"), other[i]));
      db::DBCOMMIT();
      db::DBUNLOCK();
    }
  }
  db::DBCLOSEALL();
  run();

  kerno::NYIT(Value(0), "inka");
  auto& a = db::Workspace::current().currentArea();
  int settled = 0;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    EXPECT_EQ(std::string(a.fieldBytes(a.fieldPos("ZARVA"))), "*") << db::RECNO();
    EXPECT_EQ(std::string(a.fieldBytes(a.fieldPos("STADAG"))), "    500.00") << db::RECNO();
    ++settled;
  }
  EXPECT_EQ(settled, 7);
  db::DBCLOSEALL();
}

TEST_F(Charging, TheChargeListShowsEachPersonsLinesTotalsAndTheSummary) {
  apptest::CapturedLists lists;
  mainRoad(d);
  run();
  ASSERT_EQ(lists.lists.size(), 1u);
  const auto& l = lists.lists[0];
  auto item = [](const std::string& name, double q, double unit, double amount) {
    return "  " + platform::PADR(name, 44) + platform::STR(q, 5) + platform::STR(unit, 10, 2) + platform::STR(amount, 10);
  };
  const std::string total = std::string(35, ' ') + " Összesen: " + "  - - - - - - -";
  for (const std::string& line : std::vector<std::string>{
           std::string("<BS>Kiss Anna   (2024.03.01 - 2024.03.31)"),
           item("Ebéd", 3, 500, 1500),
           item("  Korrekció", 1, 100, 100),
           total + platform::STR(1600, 10) + "<BE>",
           std::string("<FF><BS>Nagy Béla   (2024.03.01 - 2024.03.31)"),  // a new payment class: a new page
           item("  Étkezési utalvány", 1, -300, -300),
           std::string("<BS>Tóth Cili   (2024.03.01 - 2024.03.31) ** számla cimzett hiány, kimarad **"),
           total + platform::STR(500, 10) + " -nincs terhelés-<BE>",
           total + platform::STR(-300, 10) + " -nincs terhelés-<BE>",
           "Létszám                          Mód 1        Mód 2        Mód 3        Mód 4",
           std::string(25, ' ') + platform::STR(2, 13) + platform::STR(1, 13) + platform::STR(1, 13) + platform::STR(0, 13),
           "Számlázásra átkerült     " + platform::STR(1, 13) + platform::STR(1, 13) + platform::STR(0, 13) +
               platform::STR(0, 13),
       })
    EXPECT_TRUE(std::find(l.begin(), l.end(), line) != l.end()) << line;
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("<BS>Zöld", 0) == 0; }), 0)
      << "a skipped person is not listed";
}

// The summary's heading names each payment mode whole over its column of counters: a name
// too wide for the column breaks between words onto a line above, never inside a word.
TEST(ChargeSummary, PaymentModeNamesStandWholeOverTheirColumns) {
  const std::array<std::string, 4> delivered{"       Készpénz", " Csop. beszedés", "   Postai csekk", "       Átutalás"};
  const auto col = [](const std::string& s) { return platform::PADL(s, 13); };
  struct Case {
    std::array<std::string, 4> names;
    std::vector<std::string> lines;
  } cases[] = {
      {delivered,
       {std::string(25, ' ') + col("") + col("Csop."),
        platform::PADR("Létszám", 25) + col("Készpénz") + col("beszedés") + col("Postai csekk") + col("Átutalás")}},
      {{"A", "B", "C", "D"}, {platform::PADR("Létszám", 25) + col("A") + col("B") + col("C") + col("D")}},
      // A single word wider than the column keeps every letter.
      {{"Kp", "Csoportosbeszedés", "", "Át"},
       {platform::PADR("Létszám", 25) + col("Kp") + " Csoportosbeszedés" + col("") + col("Át")}},
  };
  for (const Case& c : cases) EXPECT_EQ(paymentModeHeading("Létszám", c.names, 25), c.lines);
  for (const std::string& line : paymentModeHeading("Létszám", delivered, 25))
    EXPECT_EQ(line.find("beszedésstai"), std::string::npos) << line;
}

// The drawn form: the name in bold with the period beside it, the no-charge mark beside the
// total at 152 mm, a page per payment class under the class's name.
TEST_F(Charging, TheDrawnChargeListPutsThePeriodBesideTheNameAndTheMarkBesideTheTotal) {
  platform::setPub("pub_graflist", Value(true));
  platform::setPub("pub_temput", Value(d.base()));
  mainRoad(d);
  auto steps = apptest::Steps::make(true);
  std::vector<std::vector<std::string>> pages;
  apptest::readPreview(*steps, &pages, "app_charge_list_preview");
  steps->start();
  run();
  EXPECT_TRUE(steps->finished());
  ASSERT_GE(pages.size(), 2u);
  auto at = [&](const std::string& text) -> std::pair<int, apptest::Drawn> {
    for (std::size_t p = 0; p < pages.size(); ++p)
      for (const auto& t : apptest::drawnTexts(pages[p]))
        if (platform::ALLTRIM(t.text) == platform::ALLTRIM(text)) return {static_cast<int>(p), t};
    ADD_FAILURE() << "not drawn: " << text;
    return {-1, {}};
  };
  const auto [namePage, name] = at("Kiss Anna");
  const auto period = at("(2024.03.01 - 2024.03.31)").second;
  EXPECT_EQ(period.y, name.y) << "the period on the name's line";
  EXPECT_GT(period.x, name.x + 100);
  EXPECT_EQ(at("Mód 1").first, namePage) << "the class's name heads its page";
  EXPECT_EQ(at("  Megnevezés                               Mennyiség  Egységár    Bruttó").first, namePage);
  const std::string total = std::string(35, ' ') + " Összesen: " + "  - - - - - - -";
  const auto mark = at("-nincs terhelés-").second;
  const auto cili = at(total + platform::STR(500, 10)).second;
  EXPECT_EQ(mark.y, cili.y) << "the mark on the total's line";
  EXPECT_EQ(mark.x - cili.x, 1520);
  EXPECT_NE(at("Nagy Béla").first, namePage) << "another payment class begins a new page";
  EXPECT_GE(at("Számlázásra átkerült     " + platform::STR(1, 13) + platform::STR(1, 13) + platform::STR(0, 13) +
               platform::STR(0, 13))
                .first,
            0);
}

// An item line: the name cut to its column by characters, the quantity (with decimals for
// care), the unit price and the amount; a supplement or cancellation shortens the name to
// make room for its mark and ends with its day. A row of quantity 0 gives no line.
TEST_F(Charging, ItemLinesCutTheNameToItsColumnAndDateSupplementsAndCancellations) {
  apptest::CapturedLists lists;
  const std::string longName = "Őszi különleges étkezés ünnepi menüvel, levessel és desszerttel";
  const struct {
    ListRow row;
    std::string suffix, line;
  } cases[] = {
      {{"", "Ebéd", 3, cents(1500), {}}, "         ", "  " + platform::PADR("Ebéd", 44) + "    3    500.00      1500"},
      {{"", longName, 1, cents(1000), {}}, " ", "  " + platform::LEFT(longName, 44) + "    1   1000.00      1000"},
      {{"*", "Szociális gondozás", 12, cents(3600), {}}, " ",
       "  " + platform::PADR("Szociális gondozás", 43) + " 12.00    300.00      3600"},
      {{"", longName, 2, cents(1000), ymd(2024, 2, 27)}, " (pót)   ",
       "  " + platform::LEFT(longName, 20) + " (pót)   " + std::string(15, ' ') + "    2    500.00      1000  (2024.02.27)"},
      {{"", "Menü 0001", -3, cents(-1000), ymd(2024, 2, 5)}, " (lemond)",
       "  " + platform::PADR("Menü 0001", 20) + " (lemond)" + std::string(15, ' ') + "   -3    333.33     -1000  (2024.02.05)"},
      {{"", "Semmi", 0, cents(500), {}}, " ", ""},
  };
  ChargeList list;
  list.personBlock({"Mód 1", "Mód 2", "Mód 3", "Mód 4"}, "1", "1", "001", "Csoport", "Kiss Anna", "(március)");
  for (const auto& c : cases) list.S_LISTAIR(c.row, c.suffix);
  list.closeBlock(true);
  list.end();
  ASSERT_EQ(lists.lists.size(), 1u);
  const auto& l = lists.lists[0];
  const auto first = std::find(l.begin(), l.end(), "<BS>Kiss Anna   (március)");
  ASSERT_NE(first, l.end());
  std::vector<std::string> want;
  for (const auto& c : cases)
    if (!c.line.empty()) want.push_back(c.line);
  want.push_back(std::string(35, ' ') + " Összesen: " + "  - - - - - - -" + platform::STR(6100, 10) + "<BE>");
  ASSERT_GE(static_cast<std::size_t>(l.end() - first), want.size() + 1);
  EXPECT_EQ(std::vector<std::string>(first + 1, first + 1 + static_cast<long>(want.size())), want);
}

// The text list asks about the default printer's paper once, as its print dialog comes:
// the question needs the print support, which nothing before printing needs, so the
// persons are listed without it. A list with nobody on it shows nothing and asks nothing.
TEST_F(Charging, TheListAsksAboutThePaperOnceAsItsPrintDialogComes) {
  apptest::CapturedLists lists;
  int asked = 0;
  std::size_t shownBefore = 0;  // lists shown when it asked
  const dorvanw::PaperQuery previous = dorvanw::setPaperQuery([&](const std::string&) {
    ++asked;
    shownBefore = lists.lists.size();
    return std::pair<double, double>{2100, 2970};
  });
  const auto person = [](ChargeList& list, const char* name) {
    list.personBlock({"Mód 1", "Mód 2", "Mód 3", "Mód 4"}, "1", "1", "001", "Csoport", name, "(március)");
    list.S_LISTAIR({"", "Ebéd", 3, cents(1500), {}}, " ");
    list.closeBlock(true);
  };
  {
    ChargeList list;
    person(list, "Kiss Anna");
    person(list, "Nagy Béla");
    person(list, "Tóth Cili");
    EXPECT_EQ(asked, 0) << "not while the persons are listed";
    list.end();
    EXPECT_EQ(asked, 1) << "once";
    EXPECT_EQ(shownBefore, 0u) << "before the list shows";
  }
  {
    ChargeList list;
    list.end();
  }
  EXPECT_EQ(asked, 1) << "nothing listed, nothing asked";
  EXPECT_EQ(lists.lists.size(), 1u);
  dorvanw::setPaperQuery(previous);
}

// The trial lists the same persons its own way and writes nothing but its event.
TEST_F(Charging, TheTrialListListsWithoutWriting) {
  apptest::CapturedLists lists;
  mainRoad(d);
  d.add("korrek", {{{"AZON", Value("00001")}, {"FT", Value(0)}, {"CIKKN", Value("Nulla")}}});
  d.add("elutasit", {{{"OT3", Value(900)}, {"OT6", Value("P9")}, {"OT8", Value("Régi Cili")}, {"OT11", Value(1)}}});
  auto unchanged = [&] {
    auto f = d.files();
    for (auto it = f.begin(); it != f.end();) it = it->first.rfind("esemeny", 0) == 0 ? f.erase(it) : std::next(it);
    return f;
  };
  const auto before = unchanged();
  trialList(ymd(2024, 3, 1), ymd(2024, 3, 31));
  db::DBCLOSEALL();
  EXPECT_TRUE(unchanged() == before) << "nothing but the event log changes";
  const auto log = d.rows("esemeny");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(str(log[0], "ESZOV"), "Próba terhelés 2024.03.01-2024.03.31");
  ASSERT_EQ(lists.lists.size(), 1u);
  auto item = [](const std::string& name, double q, double unit, double amount) {
    return "  " + platform::PADR(name, 44) + platform::STR(q, 5) + platform::STR(unit, 10, 2) + platform::STR(amount, 10);
  };
  for (const std::string& line : std::vector<std::string>{
           "<BS>Kiss Anna 00001 (2024.03.01 - 2024.03.31)",
           item("  Nulla", 1, 0, 0),  // a correction of 0 is listed
           "<BS>Tóth Cili 00003 (2024.03.01 - 2024.03.31) *** hiányzó számla cimzett ***",
           std::string(35, ' ') + " Összesen: " + "  - - - - - - -" + platform::STR(-300, 10) + " -nincs terhelés-<BE>",
           "      Létszám: " + platform::STR(2, 13) + platform::STR(1, 13) + platform::STR(1, 13) + platform::STR(0, 13),
           "cimzett hiány: " + platform::STR(1, 13) + platform::STR(0, 13) + platform::STR(0, 13) + platform::STR(0, 13),
           "<B+>" + std::string(34, ' ') + " Fizetendő: " + platform::STR(900, 10) + "<B-> ..............",
           platform::REPLICATE("- ", 35) + "<BE>",
       })
    EXPECT_TRUE(lists.has(line)) << line;
}

// An order of a day before the period left uncharged is charged by the next run: the trial
// list and the charge list name every such day under the person, before the invoices are final.
TEST_F(Charging, TheTrialListAndTheChargeListNameTheDaysTakenFromBeforeThePeriod) {
  mainRoad(d);
  line("00001", 27, 500, "1", " ", " ", 0, 2);
  line("00001", 28, 500, "1", " ", " ", 0, 2);
  line("00001", 29, 500, "1", " ", " ", 0, 2);
  const std::string named = "  Az időszak előtti napok (3): 2024.02.27 28 29";
  {
    apptest::CapturedLists lists;
    trialList(ymd(2024, 3, 1), ymd(2024, 3, 31));
    db::DBCLOSEALL();
    EXPECT_TRUE(lists.has(named));
  }
  apptest::CapturedLists lists;
  run();
  EXPECT_TRUE(lists.has(named));
  EXPECT_TRUE(lists.has("<BS>Kiss Anna   (2024.03.01 - 2024.03.31)"));
  EXPECT_FALSE(lists.has("  Az időszak előtti napok (3): 2024.03.04 05 06"));
  for (const auto& l : lists.lists)
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.find("időszak előtti") != std::string::npos; }), 1)
        << "only Anna took days from before the period";
}

// The rejected debits' section begins its page with its first debit: a list without any
// ends on the summary's page, not on a page of headings alone; with one, the section still
// has a page of its own.
TEST_F(Charging, TheRejectedDebitsPageBeginsOnlyWithADebit) {
  mainRoad(d);
  const auto pageBreaks = [](const std::vector<std::string>& l) {
    std::size_t last = 0, n = 0;
    for (std::size_t i = 0; i < l.size(); ++i)
      if (l[i].find("<FF>") != std::string::npos) last = i, ++n;
    return std::pair{n, last};
  };
  std::size_t without = 0;
  {
    apptest::CapturedLists lists;
    trialList(ymd(2024, 3, 1), ymd(2024, 3, 31));
    db::DBCLOSEALL();
    ASSERT_EQ(lists.lists.size(), 1u);
    const auto& l = lists.lists[0];
    const auto summary = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("cimzett hiány:", 0) == 0; });
    ASSERT_NE(summary, l.end());
    EXPECT_LT(pageBreaks(l).second, static_cast<std::size_t>(summary - l.begin())) << "no page after the summary";
    without = pageBreaks(l).first;
  }
  d.add("elutasit", {{{"OT3", Value(900)}, {"OT6", Value("P9")}, {"OT8", Value("Régi Cili")}, {"OT11", Value(1)}}});
  apptest::CapturedLists lists;
  trialList(ymd(2024, 3, 1), ymd(2024, 3, 31));
  db::DBCLOSEALL();
  ASSERT_EQ(lists.lists.size(), 1u);
  EXPECT_EQ(pageBreaks(lists.lists[0]).first, without + 1) << "the section's own page";
}

TEST_F(Charging, DiscountsShownSplitTheFeeIntoFullPriceFeeTypeAndCommitteeDiscount) {
  platform::setPub("pub_kedvkell", Value(true));
  const struct {
    const char* person;
    const char* feeType;
    double fee;
    const char* items;
  } cases[] = {
      {"00001", "1", 500, "0001 1 394.00 500|"},
      {"00002", "3", 250, "0001 1 394.00 500|0002 0 -197.00 -250|"},
      {"00003", "1", 250, "0001 1 394.00 500|0011 0 -197.00 -250|"},
      {"00004", "3", 125, "0001 1 394.00 500|0002 0 -197.00 -250|0011 0 -98.00 -125|"},
  };
  for (const auto& c : cases) {
    d.person(c.person, std::string("Név ") + c.person, "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
    line(c.person, 4, c.fee, c.feeType);
  }
  run();
  const auto heads = d.rows("szlafej");
  ASSERT_EQ(heads.size(), 4u);
  std::map<double, std::string> byInvoice;
  for (const auto& r : d.rows("szlatet"))
    byInvoice[num(r, "TSZLASZ")] += str(r, "TCIKKSZ") + " " + n(num(r, "TMENNY")) + " " + n(num(r, "TELAD"), 2) + " " +
                                    n(num(r, "BELAD")) + "|";
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].person);
    EXPECT_EQ(byInvoice[101 + static_cast<double>(i)], cases[i].items);
    EXPECT_EQ(num(heads[i], "ESZOSSZ"), cases[i].fee) << "the total is the sum of the items' gross";
  }
  EXPECT_EQ(str(d.rows("szlatet")[0], "TNEV1"), "Étkezési térítési díj- március (Név 00001)");
}

// Supplements, cancellations and fee changes after invoicing, in an edition that writes the
// meals per kind, with lunch delivery and care hours.
TEST_F(Charging, SupplementsCancellationsDeliveryAndCareInAnEditionWithMealKinds) {
  platform::setPub("p_valtozat", Value("BELLO"));
  d.delivery("1", "Alap", 100);
  d.delivery("2", "Kedvezményes", 80);
  d.person("00001", "Kiss Anna", "001",
           {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}, {"KISZALL", Value("2")}, {"GONDOZAS", Value(true)}});
  line("00001", 20, 500, "1", " ", " ", 0, 2);  // never invoiced, before the period: supplement
  line("00001", 4, 500);
  line("00001", 5, 0, "1", "L", "*", 500);      // cancelled after invoicing: goes
  line("00001", 6, 600, "1", "M", "*", 500);    // fee only, higher: supplement without delivery
  line("00001", 7, 400, "1", "V", "*", 500);    // lower: cancellation with delivery
  line("00001", 8, 500);
  d.careRow("00001", ymd(2024, 3, 1), "1", 10, 300);
  run();
  EXPECT_EQ(items(),
            "101/0001 2 393.70 1000|101/0001 -2 236.22 -600|101/0001 2 236.22 600|101/0005 1 62.99 80|"
            "101/0006 10 25.42 300|");
  std::vector<std::string> names;
  for (const auto& r : d.rows("szlatet")) names.push_back(str(r, "TNEV1"));
  EXPECT_EQ(names[0], "Étkezési térítési díj- március (Kiss Anna)");
  EXPECT_EQ(names[1], "Étkezési térítési díj- 03 havi lemond");
  EXPECT_EQ(names[2], "Étkezési térítési díj- 03 havi pót");
  const auto head = d.rows("szlafej").at(0);
  EXPECT_EQ(num(head, "ESZOSSZ"), 1380);
  EXPECT_EQ(head.at("ETDAT").date(), ymd(2024, 3, 31)) << "the completion date is the period's end";
  EXPECT_EQ(d.rows("inka").size(), 5u) << "the cancelled line with fee 0 is deleted";
  EXPECT_EQ(str(d.rows("roro").at(0), "ZARVA"), "*");
}

// A hundred persons of every payment mode with ten lines each and a voucher for every
// third: each gets its invoice, bank payers their items numbered in walk order.
TEST_F(Charging, AHundredPersons) {
  std::vector<Row> persons, lines, vouchers;
  double expected = 0;
  for (int i = 1; i <= 100; ++i) {
    const std::string code = platform::STRZERO(i, 5);
    const std::string mode = std::to_string(1 + i % 4);
    persons.push_back({{"KOD", Value(code)}, {"NEV", Value("Személy " + code)}, {"IKOD", Value("001")},
                       {"FKOD", Value(mode)}, {"SKOD", Value("S0001")}, {"INKASZ", Value("ACC" + code)}});
    for (int day = 1; day <= 10; ++day)
      lines.push_back({{"IG_KOD", Value(code)}, {"DATUM", Value(ymd(2024, 3, day))}, {"MENU_K", Value("0001")},
                       {"TMOD", Value("1")}, {"TADAG", Value(100.0 + i)}, {"ZARVA", Value(" ")}, {"UTALT", Value(" ")}});
    expected += 10 * (100.0 + i);
    if (i % 3 == 0) {
      vouchers.push_back({{"AZON", Value(code)}, {"EVHO", Value("202403")}, {"UTALVANY", Value(250)}});
      expected -= 250;
    }
  }
  d.add("atorzs", persons);
  d.add("inka", lines);
  d.add("utalvany", vouchers);
  run();
  const auto heads = d.rows("szlafej");
  ASSERT_EQ(heads.size(), 100u);
  double total = 0;
  for (const auto& h : heads) total += num(h, "ESZOSSZ");
  EXPECT_EQ(total, expected);
  const auto debits = d.rows("otp_tet");
  ASSERT_EQ(debits.size(), 25u);
  for (std::size_t k = 0; k < debits.size(); ++k) EXPECT_EQ(debits[k].at("OT2").text(), platform::STRZERO(k + 1.0, 7));
  for (const auto& r : d.rows("inka")) ASSERT_EQ(str(r, "ZARVA"), "*");
}

// What a reader of the classic index layout from outside meets in an index file: it walks
// the tree from the root and takes the record of every item of a page up to the one after
// the last key (that one leads to the rightmost child; its record is 0 when it carries
// none). The records it met more than once, as "page @offset recno"; `met` counts them all.
std::string recordsMetTwice(const std::string& path, std::size_t& met) {
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto u16 = [&](std::size_t o) { return static_cast<unsigned>(static_cast<unsigned char>(b[o]) | static_cast<unsigned char>(b[o + 1]) << 8); };
  const auto u32 = [&](std::size_t o) { return u16(o) | static_cast<std::uint32_t>(u16(o + 2)) << 16; };
  std::map<std::uint32_t, int> seen;
  std::string twice;
  std::vector<std::uint32_t> pages{u32(4)};
  for (std::size_t guard = 0; !pages.empty() && guard < b.size() / 1024; ++guard) {
    const std::uint32_t page = pages.back();
    pages.pop_back();
    if (page < 1024 || page + 1024 > b.size()) return "page @" + std::to_string(page) + " out of the file";
    const unsigned n = u16(page);
    for (unsigned j = 0; j <= n; ++j) {
      const std::size_t item = page + u16(page + 2 + 2 * j);
      if (const std::uint32_t child = u32(item)) pages.push_back(child);
      if (const std::uint32_t rec = u32(item + 4); rec != 0) {
        ++met;
        if (seen[rec]++ == 1) twice += "page @" + std::to_string(page) + " " + std::to_string(rec) + "\n";
      }
    }
  }
  return twice;
}

// A run of many persons changes the indexes page after page (the day lines' marks, the
// invoices and items appended): a reader from outside then meets every indexed record once,
// and as many as the index holds.
TEST_F(Charging, AfterARunOfManyPersonsOutsideReadersMeetEveryIndexedRecordOnce) {
  std::vector<Row> persons, lines;
  constexpr int kPersons = 1000;
  for (int i = 1; i <= kPersons; ++i) {
    const std::string code = platform::STRZERO(i, 5);
    persons.push_back({{"KOD", Value(code)}, {"NEV", Value("Személy " + code)}, {"IKOD", Value("001")},
                       {"FKOD", Value(std::to_string(1 + i % 4))}, {"SKOD", Value("S0001")}, {"INKASZ", Value("ACC" + code)}});
    for (int day = 1; day <= 3; ++day)
      lines.push_back({{"IG_KOD", Value(code)}, {"DATUM", Value(ymd(2024, 3, day))}, {"MENU_K", Value("0001")},
                       {"TMOD", Value("1")}, {"TADAG", Value(500)}, {"ZARVA", Value(" ")}, {"UTALT", Value(" ")}});
  }
  d.add("atorzs", persons);
  d.add("inka", lines);
  run();
  ASSERT_EQ(d.rows("szlafej").size(), static_cast<std::size_t>(kPersons));
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(d.data())) {
    const std::string name = e.path().filename().string();
    if (platform::UPPER(e.path().extension().string()) != ".NTX") continue;
    ++files;
    std::size_t met = 0;
    EXPECT_EQ(recordsMetTwice(e.path().string(), met), "") << name;
    EXPECT_EQ(met, db::NtxFile::verify(e.path().string(), 1000000)) << name;
  }
  EXPECT_GT(files, 10);
}

// Edition "RORO ": the full-price item per portion, and the fee-type discount named with
// the fee type in force in the month and its valid-from date.
TEST_F(Charging, PortionPricesAndNamedDiscountsInTheRoroEdition) {
  platform::setPub("pub_kedvkell", Value(true));
  platform::setPub("p_valtozat", Value("RORO "));
  d.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
  d.history("00001", "ETKEZES", "3", ymd(2024, 3, 1));
  d.history("00001", "ETKEZES", "1", ymd(2024, 4, 1));  // after the month: not shown
  line("00001", 4, 250, "3");
  line("00001", 5, 250, "3");
  run();
  EXPECT_EQ(items(), "101/0001 2 393.70 1000|101/0002 0 -394.00 -500|");
  const auto rows = d.rows("szlatet");
  EXPECT_EQ(str(rows[0], "TNEV1"), "Étkezési térítési díj- március (Kiss Anna)");
  EXPECT_EQ(str(rows[1], "TNEV1"), "Étkezési térítési díj kedvezménye Kedvezményes 2024.03.01-től");
  EXPECT_EQ(d.rows("szlafej")[0].at("ETDAT").date(), ymd(2024, 3, 31)) << "the completion date is the period's end";
}

TEST_F(Charging, RoundingToFiveForintsAndTheNoInvoiceList) {
  d.constant(70, "I");
  d.constant(60, "S0002,S0003");
  const struct {
    const char* person;
    double fee;
    const char* addressee;
    double total;
  } cases[] = {{"00001", 1232, "S0001", 1230}, {"00002", 1233, "S0001", 1235}, {"00003", 1235, "S0001", 1235},
               {"00004", 1232, "S0002", 0}};
  for (const auto& c : cases) {
    d.person(c.person, std::string("Név ") + c.person, "001", {{"FKOD", Value("1")}, {"SKOD", Value(c.addressee)}});
    line(c.person, 4, c.fee);
  }
  run();
  const auto heads = d.rows("szlafej");
  ASSERT_EQ(heads.size(), 3u) << "no header for an addressee on the no-invoice list";
  std::string rounding;
  for (const auto& r : d.rows("szlatet"))
    if (str(r, "TCIKKSZ") == "0010") rounding += n(num(r, "TSZLASZ")) + ":" + n(num(r, "BELAD")) + " ";
  EXPECT_EQ(rounding, "101:-2 102:2 ");
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(num(heads[i], "ESZOSSZ"), cases[i].total);
  EXPECT_EQ(num(d.rows("paramet")[0], "CUTSZLA"), 103) << "no number is taken for the no-invoice list";
  const auto persons = d.rows("atorzs");
  EXPECT_EQ(num(persons[3], "PASZKI"), 1232) << "the balance rises by the unrounded total";
  EXPECT_EQ(num(persons[3], "PADBKI"), 1);
  for (const auto& r : d.rows("inka"))
    EXPECT_EQ(r.at("OKSZLA").text(), str(r, "IG_KOD") == "00004" ? "         0/2024"
                                                                  : "       10" + std::to_string(std::stoi(str(r, "IG_KOD"))) + "/2024");
}

TEST_F(Charging, RejectedOtpDebitsAreResentAfterTheRunsOwnItemsOrLeftForCash) {
  apptest::CapturedLists lists;
  d.person("00001", "Kiss Anna", "001",
           {{"FKOD", Value("2")}, {"SKOD", Value("S0001")}, {"INKASZ", Value("1")}, {"INKAKOD", Value("K1")}});
  line("00001", 4, 500);
  d.add("elutasit", {{{"OT3", Value(700)}, {"OT6", Value("P2")}, {"OT7", Value("A2")}, {"OT8", Value("Régi Béla")},
                      {"OT11", Value(0)}, {"OT14", Value("T2")}},
                     {{"OT3", Value(900)}, {"OT8", Value("Régi Cili")}, {"OT11", Value(1)}}});
  run();
  const auto items = d.rows("otp_tet");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].at("OT2").text(), "0000001");
  EXPECT_EQ(items[1].at("OT2").text(), "0000002");
  EXPECT_EQ(items[1].at("OT3").text(), "00000000000700");
  EXPECT_EQ(str(items[1], "OT8"), "Régi Béla");
  EXPECT_EQ(str(items[1], "OT14"), "T2");
  EXPECT_TRUE(d.rows("elutasit").empty());
  ASSERT_EQ(lists.lists.size(), 1u);
  for (const std::string& line : std::vector<std::string>{
           "<B+>Elutasitott terhelés újra küldése a banknak<B->",
           "<B+>" + platform::PADR("Régi Béla", 32) + "<B->  P2" + platform::STR(700, 10) + " Ft",
           "<B+>Elutasitott terhelés befizetése készpénzzel<B->",
           "<BS><B+>Régi Cili<B->  ",
           "<B+>" + std::string(34, ' ') + " Fizetendő: " + platform::STR(900, 10) + "<B-> ................",
       })
    EXPECT_TRUE(lists.has(line)) << line;
}

// Many refused debits sent again in one run over a large debit record book: each finds its
// refused record (the one its row names, or the oldest refused of its person, format and
// amount) without the book being read once for every row.
TEST_F(Charging, ManyRefusedDebitsSentAgainReadTheDebitRecordBookOnceAndEachTakesItsOwnRecord) {
  constexpr int kBook = 3000, kRows = 12;
  const auto person = [](int i) { return platform::STRZERO(i, 5); };
  long refused[kRows + 1] = {};
  {
    apptest::DataDir::Bulk bulk(d);
    std::vector<Row> book;
    for (int i = 1; i <= kBook; ++i)
      book.push_back({{"TAZON", Value(platform::STRZERO(20000 + i, 5))}, {"TFORMA", Value("O")},
                      {"TOSSZ", Value(700)}, {"TSZLASZ", Value(9000 + i)}, {"TEPER", Value("2024")},
                      {"TALLAP", Value("E")}});
    const auto record = [&](int i, const char* format, const char* state, int invoice, platform::Date filed) {
      book.push_back({{"TAZON", Value(person(i))}, {"TFORMA", Value(format)}, {"TOSSZ", Value(700 + i)},
                      {"TSZLASZ", Value(invoice)}, {"TEPER", Value("2024")}, {"TALLAP", Value(state)},
                      {"TFDAT", Value(filed)}});
      return static_cast<long>(book.size());
    };
    for (int i = 1; i <= kRows; ++i) {
      // Beside each refused record: one sent again already, one of the other format, and a
      // later refusal of the same amount that an unnamed row does not take.
      record(i, "O", "U", 100 + i, ymd(2024, 1, 5));
      record(i, "G", "E", 200 + i, ymd(2024, 1, 5));
      refused[i] = record(i, "O", "E", 300 + i, ymd(2024, 1, 10));
      record(i, "O", "E", 400 + i, ymd(2024, 2, 10));
      d.person(person(i), "Fizető " + std::to_string(i), "001",
               {{"FKOD", Value("2")}, {"SKOD", Value("S0001")}, {"INKASZ", Value("ACC" + std::to_string(i))},
                {"INKAKOD", Value("PAY" + std::to_string(i))}});
    }
    d.add("terhtet", book);
    std::vector<Row> rows;
    for (int i = 1; i <= kRows; ++i)
      rows.push_back({{"OT3", Value(700 + i)}, {"OT6", Value("PAY" + std::to_string(i))},
                      {"OT7", Value("ACC" + std::to_string(i))}, {"OT8", Value("Fizető " + std::to_string(i))},
                      {"OT11", Value(0)}, {"TERHKOD", Value(i % 2 == 0 ? static_cast<double>(refused[i]) : 0.0)}});
    d.add("elutasit", rows);
  }
  line("00001", 4, 500);
  const std::uint64_t before = db::recordsRead();
  run();
  const std::uint64_t read = db::recordsRead() - before;
  const auto book = d.rows("terhtet");
  ASSERT_EQ(book.size(), kBook + 4u * kRows + 1 + kRows) << "the run's own record and one for each row";
  for (int i = 1; i <= kRows; ++i) {
    const Row& old = book[static_cast<std::size_t>(refused[i] - 1)];
    EXPECT_EQ(str(old, "TALLAP"), "U") << i;
    const auto next = static_cast<std::size_t>(num(old, "TUJKOD"));
    ASSERT_GT(next, static_cast<std::size_t>(kBook + 4 * kRows)) << i;
    ASSERT_LE(next, book.size()) << i;
    EXPECT_EQ(str(book[next - 1], "TAZON"), person(i));
    EXPECT_EQ(num(book[next - 1], "TSZLASZ"), 300 + i) << "it pays what the refused record paid";
    EXPECT_EQ(str(book[static_cast<std::size_t>(refused[i])], "TALLAP"), "E") << "the later refusal stays";
  }
  EXPECT_EQ(d.rows("otp_tet").size(), kRows + 1u);
  // Each row reading the book would read it twelve times.
  EXPECT_LT(read, 2u * kBook) << "records read by the run";
}

TEST_F(Charging, GiroItemsAndRejectedGiroDebitsByFate) {
  platform::setPub("pub_bank", Value("GIRO"));
  d.addressee("S0003", std::string(40, 'N'), "7600  ", "Pécs", std::string(30, 'u'));
  d.person("00001", "Kiss Anna", "001",
           {{"FKOD", Value("2")}, {"SKOD", Value("S0003")}, {"INKASZ", Value("ACC1")}, {"INKAKOD", Value("PAY1")}});
  d.person("00002", "Nagy Béla", "001",
           {{"FKOD", Value("2")}, {"SKOD", Value("S0001")}, {"INKASZ", Value(" ")}});  // no account: no item
  line("00001", 4, 500);
  line("00002", 4, 500);
  d.add("elutgiro", {{{"TAZON", Value("00002")}, {"TFT", Value("0000000800")}, {"TNEV", Value("Nagy Béla")},
                      {"HIBAK", Value("00")}},
                     {{"TAZON", Value("99999")}, {"TFT", Value("0000000300")}, {"TNEV", Value("Senki")},
                      {"HIBAK", Value("00")}},
                     {{"TAZON", Value("00001")}, {"TFT", Value("0000000200")}, {"TNEV", Value("Kiss Anna")},
                      {"HIBAK", Value("AA")}}});
  run();
  const auto items = d.rows("gir_tet");
  ASSERT_EQ(items.size(), 2u) << "the run's item and the one re-sent to a known person";
  std::string bytes;
  for (const char* f : {"TTIP", "TSOR", "TNAP", "TFT", "TBANK", "TAZON", "TNEV", "TCIM", "TKOTNEV", "TMEGJ"})
    bytes += items[0].at(f).text();
  EXPECT_EQ(bytes, "02" "000001" + platform::DTOS(platform::DATE()) + "0000000500" + platform::PADR("ACC1", 24) +
                       platform::PADR("00001", 24) + platform::PADR("Kiss Anna", 35) +
                       platform::LEFT("7600  Pécs " + std::string(30, 'u'), 35) + std::string(35, 'N') +
                       platform::PADR("PAY1", 70));
  EXPECT_EQ(items[1].at("TSOR").text(), "000002");
  EXPECT_EQ(items[1].at("TFT").text(), "0000000800");
  EXPECT_EQ(str(items[1], "TAZON"), "00002");
  EXPECT_EQ(items[1].at("TCIM").text() + "|" + items[1].at("TKOTNEV").text(),
            platform::PADR("1234  Pécs Fő utca 1.", 35) + "|" + platform::PADR("Kiss Anna", 35))
      << "the re-sent item names its own person's addressee";
  EXPECT_TRUE(d.rows("elutgiro").empty());
  EXPECT_EQ(num(d.rows("atorzs")[1], "PASZKI"), 500) << "a bank payer without an account is still invoiced";
}

// A run of a few persons among many addressees seeks each person's addressee instead of
// reading them all: it names the same addressee, and leaves out a person whose is missing.
TEST_F(Charging, AFewPersonsAmongManyAddresseesAreGivenTheirAddresseesOneByOne) {
  platform::setPub("pub_bank", Value("GIRO"));
  {
    apptest::DataDir::Bulk bulk(d);
    for (int i = 1; i <= 40; ++i) d.addressee(platform::STRZERO(i, 4) + "P", "Más " + std::to_string(i), "1000  ", "Győr", "Út 1.");
  }
  d.addressee("S0003", "Kovács Ödön", "7600  ", "Pécs", "Rét utca 3.");
  d.person("00001", "Kiss Anna", "001",
           {{"FKOD", Value("2")}, {"SKOD", Value("S0003")}, {"INKASZ", Value("ACC1")}, {"INKAKOD", Value("PAY1")}});
  d.person("00002", "Nagy Béla", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S9999")}});
  line("00001", 4, 500);
  line("00002", 4, 500);
  run();
  const auto heads = d.rows("szlafej");
  ASSERT_EQ(heads.size(), 1u) << "the person without an addressee is left out";
  EXPECT_EQ(str(heads[0], "EPART"), "S0003");
  const auto items = d.rows("gir_tet");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].at("TCIM").text() + "|" + items[0].at("TKOTNEV").text(),
            platform::PADR("7600  Pécs Rét utca 3.", 35) + "|" + platform::PADR("Kovács Ödön", 35));
}

// An addressee another workstation adds while the run goes is found for the persons after
// it, as the register stood when the run reached them: the run reads the register once at
// its start, and an addressee not in what it read is sought in the file.
TEST_F(Charging, AnAddresseeAddedWhileTheRunGoesIsFoundForTheLaterPersons) {
  d.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
  d.person("00002", "Nagy Béla", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0077")}});
  line("00001", 4, 500);
  line("00002", 4, 500);
  int read = 0;
  ChargeRun::onPersonRead() = [&] {
    if (++read == 2) d.addressee("S0077", "Új Címzett", "7600  ", "Pécs", "Új utca 7.");
  };
  dorvanw::shell::ScopeExit noHook([] { ChargeRun::onPersonRead() = nullptr; });
  run();
  const auto heads = d.rows("szlafej");
  ASSERT_EQ(heads.size(), 2u) << "the second person's addressee came after the run read the register";
  EXPECT_EQ(str(heads[1], "EPART"), "S0077");
}

TEST_F(Charging, NothingChargeableIsReportedAndTheParameterRecordStillMovesOn) {
  d.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
  line("00001", 4, 500, "1", " ", "*", 500);  // settled already
  run();
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Nincs elszámolható tétel!"});
  EXPECT_TRUE(d.rows("esemeny").empty());
  EXPECT_TRUE(d.rows("szlafej").empty());
  EXPECT_EQ(d.rows("paramet")[0].at("UTINKA").date(), ymd(2024, 3, 31));
}

// A care home's residents eat every day: their group named in the system constant a new
// data directory has (53, empty), the order calendar takes Saturdays and Sundays, a right
// click on the first of September fills the whole month, and the run charges 30 days.
TEST_F(Charging, AnEveryDayGroupsResidentOrderedForSeptemberIsChargedForThirtyDays) {
  const auto constants = d.rows("fixmem");
  ASSERT_TRUE(std::any_of(constants.begin(), constants.end(), [](const Row& r) {
    return num(r, "ASORSZ") == 53 && str(r, "AMEGN").rfind("Minden napra fözős csoportok", 0) == 0;
  })) << "a new data directory has the every-day groups' constant";
  d.constant(53, "002,003");
  d.group("003", "Idősek otthona");
  d.groupMenu("003", "0001");
  d.workMonth(2024, 9);
  d.param({{"UTINKA", Value(ymd(2024, 8, 31))}});
  d.person("00007", "Kovács Teréz", "003", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}, {"TKOD", Value("1")}});

  dorvanw::orders::OrderTask t;
  ASSERT_EQ(apptest::loadOrderTask(t, "00007", ymd(2024, 9, 1), ymd(2024, 9, 30)),
            dorvanw::orders::LoadResult::Ready);
  {
    auto form = std::make_shared<dorvanw::orders::IGENYKARB>(t, platform::gui::AppDesktop());
    form->create();
    platform::gui::harness::showAndActivate(*form);
    platform::gui::harness::click(*form->adat, {9, 12}, 2);  // lunch from Sunday the 1st on
    platform::gui::harness::runUntilIdle(100);
    EXPECT_EQ(t.tossz[0], 30);
    form->destroy();
  }
  EXPECT_FALSE(dorvanw::orders::saveOrderDays(t)) << "nothing of it was invoiced";
  db::DBCLOSEALL();

  ChargeRun r;
  r.kezd = ymd(2024, 9, 1);
  r.veg = ymd(2024, 9, 30);
  r.run();
  db::DBCLOSEALL();
  const auto heads = d.rows("szlafej");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(num(heads[0], "ESZOSSZ"), 30 * 500);
  EXPECT_EQ(items(), "101/0001 1 11811.02 15000|") << "one item of the month's 30 lunches";
}

// The menu task from the period dialog (the stored March taken) through the backup
// question to the list; a calendar that cannot give a bank payer's due date stops it.
TEST_F(Charging, TheMenuTaskEndToEndAndTheCalendarCheck) {
  d.workMonth(2024, 3);
  d.param({{"E_KEZD", Value(ymd(2024, 3, 1))}, {"E_VEG", Value(ymd(2024, 3, 31))}});
  mainRoad(d);
  auto confirmPeriod = [] {
    auto steps = apptest::Steps::make(true);
    auto period = [] {
      return platform::gui::harness::findWindows([](const platform::gui::Window& w) {
        return w.Status() == 1 && dynamic_cast<const dorvanw::DATUM*>(&w);
      });
    };
    steps->addWhen([period] { return !period().empty(); },
                   [period] { std::dynamic_pointer_cast<dorvanw::DATUM>(period().back())->vege(); });
    steps->start();
    return steps;
  };
  d.paymentMode("2", "Mód 2", 3);  // bank days, and no calendar of today's month
  boxes.answer(1);
  auto steps = confirmPeriod();
  EXPECT_EQ(S_AUTO().logicalOr(true), false);
  steps->release();
  EXPECT_EQ(boxes.texts().back(), "Hiányos a naptár file!\r\rValószinüleg hiányzik a következő év adatai.\r\rTeendő: Karbantartás / Naptár menüpont");
  EXPECT_TRUE(d.rows("szlafej").empty());

  d.paymentMode("2", "Mód 2", 0);
  apptest::CapturedLists lists;
  boxes.answer(1);
  steps = confirmPeriod();
  EXPECT_EQ(S_AUTO().numOr(-1), 0);
  steps->release();
  // The backup reminder names the menu item that makes a backup.
  const auto told = boxes.texts();
  EXPECT_NE(std::find_if(told.begin(), told.end(),
                         [](const std::string& t) {
                           return t.find("készítsen mentést az\r\"Adatbázis / Mentés\" pontjában") != std::string::npos;
                         }),
            told.end())
      << ::testing::PrintToString(told);
  EXPECT_EQ(d.rows("szlafej").size(), 2u);
  EXPECT_EQ(lists.lists.size(), 1u);
  EXPECT_EQ(d.rows("paramet")[0].at("UTINKA").date(), ymd(2024, 3, 31));
}

TEST_F(Charging, AnArticleWhoseVatCodeNamesNoRateRefusesTheRunNamingIt) {
  d.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
  line("00001", 4, 500);
  // As on a new installation whose administrator entered a 27% rate under a code of its own.
  d.remove("afa", "KOD", "F");
  d.remove("cikk", "CIKKSZ", "0004");
  d.vatRate("1", 3, "27%", "27 %", 27);
  EXPECT_EQ(articlesWithoutVat(),
            (std::vector<std::string>{"0001 Étkezési térítési díj (F)", "0002 Étkezési térítési díj kedvezménye (F)",
                                      "0004 (nincs ilyen cikk)", "0005 Ebédszállítás (F)",
                                      "0008 Ebédszállítás kedvezménye (F)", "0009 Szállítási költség (F)",
                                      "0011 Étkezés bizottsági kedv. (F)", "0012 Ebédszállítás biz.kedv. (F)"}));
  EXPECT_EQ(db::SELECT("CIKK"), 0) << "the tables it opened are closed again";
  EXPECT_TRUE(S_AUTO().isNil());
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(boxes.texts()[0].rfind("Az alábbi cikkek ÁFA kódjához nincs ÁFA kulcs", 0), 0u);
  EXPECT_NE(boxes.texts()[0].find("\r0001 Étkezési térítési díj (F)\r"), std::string::npos);
  EXPECT_TRUE(d.rows("szlafej").empty());
  EXPECT_EQ(d.rows("inka")[0].at("ZARVA").text(), " ");
  EXPECT_TRUE(platform::pub<bool>("kilephet")) << "the menu bracket is closed again";

  // With every code naming a rate nothing is missing.
  for (const char* code : {"0001", "0002", "0005", "0008", "0009", "0011", "0012"}) {
    d.remove("cikk", "CIKKSZ", code);
    d.add("cikk", {{{"CIKKSZ", Value(code)}, {"CISZOV1", Value("Cikk")}, {"CAFASZ", Value("1")}}});
  }
  d.add("cikk", {{{"CIKKSZ", Value("0004")}, {"CISZOV1", Value("Utalvány")}, {"CAFASZ", Value("8")}}});
  EXPECT_TRUE(articlesWithoutVat().empty());
}

// The refusal names the waiting invoices by the print row that prints them, and the rows.
TEST_F(Charging, AnUnprintedInvoiceRefusesTheRunBeforeAnythingIsWritten) {
  d.invoiceHead(15, "2027", "00001", "S0001", "3", 100, 1);
  d.invoiceHead(16, "2027", "00002", "S0001", "2", 100, 1);
  d.invoiceHead(17, "2027", "00003", "S0001", "1", 100, 1);
  d.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
  line("00001", 4, 500);
  EXPECT_TRUE(S_AUTO().isNil());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            "A rendszerben még található már véglegesített tételekről számla,\rami még nem került kinyomtatásra!\r\r"
            "Amíg ílyen számla található, addig nem leget véglegesíteni!\r\r"
            "1 postai csekkes számla vár nyomtatásra (15/2027).\r2 nem csekkes számla vár nyomtatásra (16/2027, "
            "17/2027).\r\rTeendő: Igények és számlázás / Számlák / Csekkes számlák nyomtatása menüpont, Igények és "
            "számlázás / Számlák / Számlák nyomtatása menüpont");
  EXPECT_EQ(d.rows("szlafej").size(), 3u);
  EXPECT_EQ(d.rows("inka")[0].at("ZARVA").text(), " ");
  EXPECT_TRUE(platform::pub<bool>("kilephet")) << "the menu bracket is closed again";
}

// The tables a run writes, each as its sorted rows, so that two runs compare whatever
// the order of their appends; asStored: every record in record order, the deleted ones
// marked, so that two runs compare record by record.
std::string rowText(const Row& r) {
  std::string row;
  for (const auto& [f, v] : r)
    row += f + "=" + (v.isDate() ? platform::DTOS(v.date()) : v.isNumber() ? n(v.num(), 2)
                                                         : v.isLogical() ? (v.logical() ? "T" : "F") : v.textOr()) + ";";
  return row;
}

std::vector<std::string> rowsText(const std::vector<Row>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(rowText(r));
  return out;
}

std::map<std::string, std::vector<std::string>> written(const apptest::DataDir& d, bool asStored = false) {
  std::map<std::string, std::vector<std::string>> out;
  const auto read = [&](const char* t) { return asStored ? d.records(t) : d.rows(t); };
  for (const char* t : {"szlafej", "szlatet", "inka", "utalvany", "atorzs", "otp_tet", "korrek", "paramet", "elutasit"}) {
    out[t] = rowsText(read(t));
    if (!asStored) std::sort(out[t].begin(), out[t].end());
  }
  // The note of an undo is the break's own, which a run never broken does not leave.
  for (const auto& r : read("esemeny"))
    if (str(r, "ESZOV").rfind("Visszavonva: ", 0) != 0)
      out["esemeny"].push_back(str(r, "ESZOV") + (r.count("*") && r.at("*").logical() ? " *" : ""));
  return out;
}

// The rows by which two states of written() differ, table by table ("" when equal).
std::string differences(const std::map<std::string, std::vector<std::string>>& got,
                        const std::map<std::string, std::vector<std::string>>& want) {
  std::string out;
  for (const auto& [table, rows] : want) {
    const auto it = got.find(table);
    const std::vector<std::string> none;
    const auto& have = it == got.end() ? none : it->second;
    for (std::size_t i = 0; i < std::max(rows.size(), have.size()); ++i) {
      const std::string a = i < have.size() ? have[i] : "(none)", b = i < rows.size() ? rows[i] : "(none)";
      if (a != b) out += table + " #" + std::to_string(i + 1) + ": " + a + "\n   wanted: " + b + "\n";
    }
  }
  return out;
}

void chargeWithJournal(const std::optional<RunJournal::Pending>& resume = std::nullopt) {
  RunJournal journal;
  ChargeRun r;
  r.kezd = resume ? resume->kezd : ymd(2024, 3, 1);
  r.veg = resume ? resume->veg : ymd(2024, 3, 31);
  r.run(&journal, resume);
  db::DBCLOSEALL();
}

// The first persons whose charges differ from those wanted ("" when none does).
std::string wronglyCharged(const std::map<std::string, std::string>& now, const std::map<std::string, std::string>& want) {
  std::string wrong;
  int shown = 0;
  for (const auto& [person, charged] : want) {
    const std::string got = now.count(person) ? now.at(person) : "(none)";
    if (got != charged && shown++ < 5) wrong += person + ": " + got + " wanted " + charged + "\n";
  }
  return wrong;
}

// A run in a process of its own killed (exit code 9) before its n-th journalled write; its
// wait status.
int chargeKilledBeforeWrite(int n) {
  const pid_t child = ::fork();
  if (child == 0) {
    int writes = 0;
    RunJournal::onWrite() = [&] {
      if (++writes == n) ::_exit(9);
    };
    chargeWithJournal();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// A batch's journal lines go to the file together, before the writes they cover, not one
// write per line: forty persons of ten day lines each, charged in one batch, take a few
// writes for the batch. The invoice numbers' lines go with them, and the counter, held by
// the batch, reaches its table with the batch's other records, not once per person.
TEST_F(Charging, TheJournalLinesOfABatchGoToTheFileTogether) {
  std::vector<Row> persons, lines;
  for (int i = 1; i <= 40; ++i) {
    const std::string code = platform::STRZERO(i, 5);
    persons.push_back({{"KOD", Value(code)}, {"NEV", Value("Személy " + code)}, {"IKOD", Value("001")},
                       {"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
    for (int day = 1; day <= 10; ++day)
      lines.push_back({{"IG_KOD", Value(code)}, {"DATUM", Value(ymd(2024, 3, day))}, {"MENU_K", Value("0001")},
                       {"TMOD", Value("1")}, {"TADAG", Value(500)}, {"ZARVA", Value(" ")}, {"UTALT", Value(" ")}});
  }
  d.add("atorzs", persons);
  d.add("inka", lines);
  int steps = 0;
  RunJournal::onWrite() = [&] { ++steps; };
  dorvanw::shell::ScopeExit noHook([] { RunJournal::onWrite() = nullptr; });
  static int journalWrites, counterWrites;
  journalWrites = counterWrites = 0;
  platform::sys::writeFaultHook = [](testfault::WriteOp op, const std::string& path) {
    if (op == testfault::WriteOp::Write && path.ends_with("terheles.jnl")) ++journalWrites;
    if (op == testfault::WriteOp::Write && path.ends_with("paramet.dbf")) ++counterWrites;
    return platform::sys::InjectedFault{};
  };
  dorvanw::shell::ScopeExit unhook([] { platform::sys::writeFaultHook = nullptr; });
  chargeWithJournal();
  ASSERT_EQ(d.rows("szlafej").size(), 40u);
  EXPECT_GT(steps, 800);  // each day line's before and after images, the invoices' records
  EXPECT_LE(journalWrites, 15);
  EXPECT_LE(counterWrites, 4) << "writes of the parameter record (the counter, the period's end)";
  EXPECT_EQ(d.rows("paramet")[0].at("CUTSZLA").numOr(0), 140);
}

// A person's corrections and voucher are on her invoice whether the run reached her at a
// batch's start or inside it, where it holds the tables; those another workstation adds
// after the run read the first person and before her invoice are on that invoice too.
TEST_F(Charging, CorrectionsAndVouchersAreInvoicedInsideABatchAndWhenAddedAfterTheFirstPersonWasRead) {
  for (const char* code : {"00001", "00002", "00003"}) {
    d.person(code, std::string("Személy ") + code, "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
    line(code, 4, 500);
  }
  const auto correction = [](const char* person, double ft) {
    return Row{{"AZON", Value(person)}, {"FT", Value(ft)}, {"AFA", Value("F")}, {"CIKK", Value("0001")},
               {"CIKKN", Value("Korrekció")}};
  };
  d.add("korrek", {correction("00003", 100)});
  d.voucher("00003", "202403", 300);
  int read = 0;
  ChargeRun::onPersonRead() = [&] {
    if (++read > 1) return;
    d.add("korrek", {correction("00001", 200)});
    d.voucher("00001", "202403", 250);
  };
  dorvanw::shell::ScopeExit noHook([] { ChargeRun::onPersonRead() = nullptr; });
  chargeWithJournal();
  const auto heads = d.rows("szlafej");
  ASSERT_EQ(heads.size(), 3u);
  const std::string first = n(num(heads[0], "ESZLASZ")), third = n(num(heads[2], "ESZLASZ"));
  std::vector<std::string> got;
  for (const auto& r : d.rows("szlatet"))
    if (str(r, "TNEV1").rfind("Korrekció", 0) == 0 || str(r, "TCIKKSZ") == "0004")
      got.push_back(n(num(r, "TSZLASZ")) + " " + n(num(r, "BELAD")));
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{first + " -250", first + " 200", third + " -300", third + " 100"}));
  EXPECT_TRUE(d.rows("korrek").empty()) << "each correction went with the invoice that settled it";
  for (const auto& v : d.rows("utalvany")) EXPECT_EQ(str(v, "ZARVA"), "*") << str(v, "AZON");
}

// Inside a batch the run knows which persons its side tables hold anything of (read once at
// the batch's hold) and seeks only those: a person there with care hours, a dated delivery
// history, a saved line with its changed-line copy, a voucher or a correction is charged as
// a run without a journal (which seeks every person) charges her, a code of letters too.
TEST_F(Charging, APersonsSideRowsInsideABatchAreChargedAsPersonByPerson) {
  const auto fill = [](apptest::DataDir& dd) {
    fixture(dd);
    platform::setPub("pub_kedvkell", Value(true));
    dd.delivery("1", "Alap", 100);
    dd.delivery("2", "Kedvezményes", 80);
    for (const char* code : {"00001", "00002", "00003", "0A004", "00005"}) {
      dd.person(code, std::string("Személy ") + code, "001",
                {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}, {"KISZALL", Value("2")},
                 {"GONDOZAS", Value(std::string(code) == "00002")}});
      for (int day : {4, 5, 6}) ::line(dd, code, day, 500);
    }
    dd.careRow("00002", ymd(2024, 3, 1), "1", 10, 300);
    dd.history("00002", "EBEDSZA", "1", ymd(2024, 3, 5));
    ::line(dd, "00003", 7, 250, "3", "M", "*", 500);  // its fee changed after invoice 90
    dd.add("ment_ink", {{{"IG_KOD", Value("00003")}, {"DATUM", Value(ymd(2024, 3, 7))}, {"MENU_K", Value("0001")},
                         {"TADAG", Value(500)}, {"STADAG", Value(500)}, {"ALAPFT", Value(500)}, {"KEDV", Value(0)},
                         {"KEDV2", Value(0)}, {"SZLASZ", Value("        90/2024")}}});
    dd.add("storno", {{{"IG_KOD", Value("00003")}, {"DATUM", Value(ymd(2024, 3, 7))}, {"MENU_K", Value("0001")},
                       {"OKSZLA", Value("        90/2024")}}});
    for (const char* code : {"0A004", "00005"}) {
      dd.voucher(code, "202403", 200);
      dd.add("korrek", {{{"AZON", Value(code)}, {"FT", Value(70)}, {"AFA", Value("F")}, {"CIKK", Value("0001")},
                         {"CIKKN", Value("Korrekció")}}});
    }
  };
  // Every record of the tables the run writes, in record order.
  const auto outcome = [](const apptest::DataDir& dd) {
    std::string out;
    for (const char* table : {"szlafej", "szlatet", "inka", "roro", "ment_ink", "storno", "utalvany", "korrek", "atorzs"}) {
      out += std::string(table) + ":\n";
      for (const Row& r : dd.rows(table)) {
        for (const auto& [field, v] : r) out += field + "=" + (v.isText() ? v.text() : v.isNumber() ? n(v.num(), 2) : v.isDate() ? platform::DTOS(v.date()) : "") + " ";
        out += "\n";
      }
    }
    return out;
  };
  std::string alone;
  {
    apptest::DataDir dd;
    fill(dd);
    ChargeRun r;
    r.kezd = ymd(2024, 3, 1);
    r.veg = ymd(2024, 3, 31);
    r.run();
    db::DBCLOSEALL();
    alone = outcome(dd);
  }
  apptest::DataDir dd;
  fill(dd);
  chargeWithJournal();
  EXPECT_EQ(outcome(dd), alone);
  // The rows it found: the care hours, the history's delivery price (the full one from the
  // 5th: a discount of 20 for the 4th alone) and the resettled line.
  std::string items;
  for (const auto& r : dd.rows("szlatet")) items += n(num(r, "TSZLASZ")) + "/" + str(r, "TCIKKSZ") + " " + n(num(r, "BELAD")) + "|";
  EXPECT_NE(items.find("102/0007 300|"), std::string::npos) << items;
  EXPECT_NE(items.find("102/0008 -20|"), std::string::npos) << items;
  EXPECT_NE(items.find("103/0002 -250|"), std::string::npos) << items;
  EXPECT_EQ(str(dd.rows("ment_ink").at(0), "LEKEZELT"), "       103/2024");
  EXPECT_EQ(str(dd.rows("roro").at(0), "ZARVA"), "*");
  EXPECT_TRUE(dd.rows("korrek").empty());
}

// Whatever path a change takes to the table (here a plain commit and an append of a shared
// table, not the unit's own store), the lines a gathering unit keeps back are in the journal
// file before the record they cover is in the table's, so that a kill finds them to undo it.
TEST_F(Charging, AGatheringUnitsLinesReachTheFileBeforeTheRecordsTheyCover) {
  d.add("atorzs", {{{"KOD", Value("00077")}, {"NEV", Value("Régi Név")}}});
  const std::string journal = platform::memvarGet("pub_ut")->text() + "terheles.jnl";
  const auto inFile = [&](const std::string& kind) {
    std::ifstream in(journal, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.find("\n" + kind + "\t") != std::string::npos || all.rfind(kind + "\t", 0) == 0;
  };
  JournalUnit unit;
  unit.gather();
  unit.begin("befiz");
  kerno::NYIT(Value(0), "atorzs", false, std::string("GATHER"));
  for (db::DBGOTOP(); !db::DBEOF() && platform::TRIM(db::fieldGetByName("KOD").textOr()) != "00077"; db::DBSKIP(1)) {
  }
  ASSERT_FALSE(db::DBEOF());
  kerno::REC_LOCK();
  unit.before();
  ASSERT_FALSE(inFile("RAW") || inFile("BEFORE")) << "kept back until a write it covers";
  db::fieldPutByName("NEV", Value("Új Név"));
  db::DBCOMMIT();
  EXPECT_TRUE(inFile("RAW") || inFile("BEFORE")) << "the record was committed ahead of its line";
  db::DBUNLOCK();
  unit.adding(false);
  ASSERT_FALSE(inFile("ADDING"));
  db::DBAPPEND();
  EXPECT_TRUE(inFile("ADDING")) << "the record was appended ahead of its line";
  unit.appended();
  unit.done();
  unit.close();
  db::DBCLOSEALL();
}

// A gathering unit's append under a kept file lock journals the record once, by its own line
// with its bytes, when that line follows at once; where the lines go out before it (the
// record's fill broken off, say), the intention goes out ahead of them, so that the record
// never reaches the table with nothing of it in the journal.
TEST_F(Charging, AnAppendWhoseOwnLineFollowsAtOnceWritesNoIntentionLineOfItsOwn) {
  const std::string journal = platform::memvarGet("pub_ut")->text() + "terheles.jnl";
  const auto count = [&](const std::string& kind) {
    std::ifstream in(journal, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = all.rfind(kind + "\t", 0) == 0 ? 1 : 0;
    for (auto at = all.find("\n" + kind + "\t"); at != std::string::npos; at = all.find("\n" + kind + "\t", at + 1)) ++n;
    return n;
  };
  JournalUnit unit;
  unit.gather();
  unit.begin("befiz");
  kerno::NYIT(Value(0), "atorzs", false, std::string("GATHER"));
  auto& area = db::Workspace::current().currentArea();
  ASSERT_TRUE(db::FLOCK());
  area.keepFileLock(true);
  for (const char* code : {"00081", "00082"}) {
    unit.adding(false);
    ASSERT_TRUE(db::DBAPPEND());
    db::fieldPutByName("KOD", Value(code));
    if (std::string(code) == "00082") unit.flush();  // the lines go out before the record's own
    area.flush();
    unit.appended(true);
  }
  unit.flush();
  EXPECT_EQ(count("APPENDH"), 2);
  EXPECT_EQ(count("ADDING"), 1) << "only the append whose own line came after the lines went out";
  area.keepFileLock(false);
  db::DBUNLOCK();
  unit.done();
  unit.close();
  db::DBCLOSEALL();
}

// A person's listing written straight onto its journal line is the line its list of fields
// makes, byte for byte, whatever its texts hold.
TEST(ChargingJournal, AListingWrittenStraightIsTheLineOfItsFields) {
  apptest::DataDir d;
  PersonListing p;
  p.person = "00012";
  p.fkod = "1";
  p.ikod = "K1";
  p.group = "Tab\there";
  p.name = "Back\\slash \"Kovács\"";
  p.detail = "two\nlines";
  p.charged = true;
  p.tmb = {{"M1", "Menü\tA", 21, 1234567, ymd(2026, 3, 31)}, {"", "", 0.1, -5, platform::Date()}};
  p.ltmb = {{"M2", "\\", 1e21, 0, ymd(2026, 3, 1)}};
  p.other = {{"*", "Pótlás\\n", -2.5, 99, ymd(2026, 2, 28)}};
  p.earlierDays = {ymd(2026, 2, 27), platform::Date()};
  struct Case {
    const char* what;
    PersonListing listing;
  };
  for (const Case& c : {Case{"awkward texts", p}, Case{"nothing filled in", PersonListing{}}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(platform::memvarGet("pub_ut")->text() + "terheles.jnl");
    JournalUnit unit;
    unit.begin("terh");
    unit.note("ONE", c.listing.fields());
    unit.note("TWO", [&](NoteFields& out) { c.listing.writeFields(out); });
    unit.close();
    std::ifstream in(platform::memvarGet("pub_ut")->text() + "terheles.jnl", std::ios::binary);
    std::string line, one, two;
    while (std::getline(in, line)) {
      if (line.rfind("ONE\t", 0) == 0) one = line.substr(4);
      if (line.rfind("TWO\t", 0) == 0) two = line.substr(4);
    }
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(two, one);
  }
}

// A text goes onto a journal line with its tabs, line feeds and backslashes escaped and
// every other byte as it is, wherever those bytes stand in it and however long it is (a
// record's bytes are looked at many at a time).
TEST(ChargingJournal, TextOnALineIsEscapedWhereverItsSpecialBytesStand) {
  const auto escaped = [](const std::string& s) {
    std::string out;
    for (const char c : s) out += c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\\' ? "\\\\" : std::string(1, c);
    return out;
  };
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string plain;
    for (std::size_t i = 0; i < length; ++i) plain += static_cast<char>(i % 3 == 0 ? '\xa0' + i % 7 : 'a' + i % 26);
    std::vector<std::string> texts{plain};
    for (std::size_t at = 0; at < length; ++at)
      for (const char c : {'\t', '\n', '\\'}) {
        std::string t = plain;
        t[at] = c;
        texts.push_back(t);
        if (at + 9 < length) t[at + 9] = '\\';  // a second one further on
        texts.push_back(t);
      }
    for (const std::string& t : texts) {
      dorvanw::journal::LineBuffer line;
      line.append("HEAD");
      NoteFields out(line);
      out.text(t);
      EXPECT_EQ(line.view(), "HEAD" + escaped(t)) << "[" << escaped(t) << "]";
    }
  }
}

// A run of many batches (a person each), each a unit with its synced commit, waits for each
// table's in-flight mark once, not once a batch: the marks stay set on the disk from one
// batch to the next and are settled at the run's end.
TEST(ChargingJournal, ARunOfManyBatchesWaitsForEachTablesMarkOnce) {
  const int batch = ChargeRun::batchSize();
  dorvanw::shell::ScopeExit back([&] { ChargeRun::batchSize() = batch; });
  ChargeRun::batchSize() = 1;
  apptest::Boxes boxes;
  apptest::CapturedLists lists;
  apptest::DataDir d;
  fixture(d);
  mainRoad(d);
  std::map<std::string, int> syncs;
  {
    const testfault::MarkSyncs count;
    chargeWithJournal();
    syncs = testfault::MarkSyncs::counted();
  }
  ASSERT_EQ(lists.lists.size(), 1u);
  EXPECT_GT(syncs["szlafej.ntm"], 0);
  for (const auto& [mark, n] : syncs) {
    EXPECT_LE(n, 1) << mark;
    EXPECT_FALSE(platform::db::inFlightLeft(d.data() + mark.substr(0, mark.size() - 4) + ".dbf")) << mark << ": settled at the end";
  }
}

// A run killed before its n-th journalled write, for a table of n, leaves no half-written
// invoice: the next run undoes the open unit (cutting back what it appended) and ends with
// the tables of a run never broken, record by record,
// and its charge list shows the whole run, the persons and debits settled before the break
// and the summary's counters included.
// The persons go in one batch (one unit), and each in a unit of their own, where the next
// run lists what the closed units did.
TEST(ChargingJournal, AKilledRunIsUndoneToItsLastUnitAndFinishedByTheNext) {
  const int batch = ChargeRun::batchSize();
  dorvanw::shell::ScopeExit back([&] { ChargeRun::batchSize() = batch; });
  apptest::Slice slice;
  for (int size : {batch, 1}) {
    SCOPED_TRACE("batches of " + std::to_string(size));
    ChargeRun::batchSize() = size;
    apptest::Boxes boxes;
    apptest::CapturedLists lists;
    std::map<std::string, std::vector<std::string>> whole;
    int total = 0;
    std::vector<std::string> kinds;
    {
      apptest::DataDir d;
      fixture(d);
      mainRoad(d);
      d.add("elutasit", {{{"OT3", Value(700)}, {"OT8", Value("Régi Béla")}, {"OT11", Value(0)}}});
      RunJournal::onWrite() = [&] {
        ++total;
        kinds.push_back(JournalUnit::writeKind());
      };
      chargeWithJournal();
      RunJournal::onWrite() = nullptr;
      whole = written(d, true);
      ASSERT_EQ(lists.lists.size(), 1u);
      EXPECT_FALSE(RunJournal().unfinished()) << "a finished run leaves no journal";
    }
    ASSERT_GT(total, 10);
    // The first write, the last (the closing step, after its event), writes inside persons
    // and debits, and the moments between an append and its journal line: the first
    // invoice's and the closing event's.
    std::vector<int> points{1, 2, 3, total / 4, total / 2, total * 3 / 4, total - 1, total};
    const auto firstAppend = std::find(kinds.begin(), kinds.end(), "appended");
    const auto lastAppend = std::find(kinds.rbegin(), kinds.rend(), "appended");
    ASSERT_NE(firstAppend, kinds.end());
    points.push_back(static_cast<int>(firstAppend - kinds.begin()) + 1);
    points.push_back(static_cast<int>(kinds.rend() - lastAppend));
    // Each unit's end, when everything it appended is in the tables.
    for (std::size_t i = 0; i < kinds.size(); ++i)
      if (kinds[i] == "done") points.push_back(static_cast<int>(i) + 1);
    EXPECT_EQ(kinds.back(), "done") << "the closing unit is marked done after its event";
    for (int n : points) {
      if (!slice.mine()) continue;
      SCOPED_TRACE("killed before write " + std::to_string(n));
      apptest::DataDir d;
      fixture(d);
      mainRoad(d);
      d.add("elutasit", {{{"OT3", Value(700)}, {"OT8", Value("Régi Béla")}, {"OT11", Value(0)}}});
      const int status = chargeKilledBeforeWrite(n);
      ASSERT_TRUE(WIFEXITED(status));
      const auto pending = RunJournal().unfinished();
      ASSERT_EQ(WEXITSTATUS(status), 9) << "the run has more writes than that";
      ASSERT_TRUE(pending);
      lists.lists.resize(1);
      chargeWithJournal(pending);
      EXPECT_EQ(written(d, true), whole) << "record by record, deleted ones included";
      ASSERT_EQ(lists.lists.size(), 2u);
      EXPECT_EQ(lists.lists[1], lists.lists[0]);
    }
  }
}

// A run stopped on another workstation before its first step, in the middle, and before each
// unit's closing line (its batch's tables let go by then), in batches and person by person:
// while its process lives, every record its open unit journalled is refused to this one; once
// it is dead, this one's first lock undoes the unit, nothing is left open, and the next run
// finishes the run as one never broken.
TEST(ChargingJournal, EveryRecordARunsOpenUnitJournalledIsHeldWhileItLives) {
  const int batch = ChargeRun::batchSize();
  dorvanw::shell::ScopeExit back([&] { ChargeRun::batchSize() = batch; });
  apptest::Boxes boxes;
  apptest::CapturedLists lists;
  for (int size : {batch, 1}) {
    SCOPED_TRACE("batches of " + std::to_string(size));
    ChargeRun::batchSize() = size;
    std::map<std::string, std::vector<std::string>> whole;
    std::vector<std::string> kinds;
    {
      apptest::DataDir d;
      fixture(d);
      mainRoad(d);
      RunJournal::onWrite() = [&] { kinds.push_back(JournalUnit::writeKind()); };
      chargeWithJournal();
      RunJournal::onWrite() = nullptr;
      whole = written(d);
    }
    const int total = static_cast<int>(kinds.size());
    ASSERT_GT(total, 10);
    std::vector<int> points{1, total / 2};
    for (int i = 0; i < total; ++i)
      if (kinds[std::size_t(i)] == "done") points.push_back(i + 1);
    for (int n : points) {
      SCOPED_TRACE("stopped before step " + std::to_string(n) + " (" + kinds[std::size_t(n - 1)] + ")");
      apptest::DataDir d;
      fixture(d);
      mainRoad(d);
      apptest::PausedTask other(n, [] { chargeWithJournal(); });
      ASSERT_TRUE(other.paused());
      const auto journalled = apptest::recordsOfOpenUnits();
      for (const auto& [table, recno] : journalled) {
        // One try, as the wait's first round: a table the run holds alone is held whole.
        bool locked = false;
        if (db::DBUSEAREA(true, std::nullopt, d.data() + table, "OTHER", true, false) && db::USED()) {
          locked = db::DBRLOCK(recno);
          db::DBCLOSEAREA();
        }
        EXPECT_FALSE(locked) << table << " " << recno << " held while the run's workstation lives";
      }
      other.kill();
      const std::pair<std::string, long> first =
          journalled.empty() ? std::pair<std::string, long>{"szlafej", 1} : *journalled.begin();
      kerno::NYIT(Value(0), first.first, false, std::string("OTHER"));
      EXPECT_TRUE(db::DBRLOCK(first.second)) << first.first << " " << first.second;
      db::DBCLOSEALL();
      EXPECT_FALSE(dorvanw::journal::brokenUnits()) << "undone before the lock";
      (void)dorvanw::journal::takeUndoneBeforeLocks();
      const auto pending = RunJournal().unfinished();
      ASSERT_TRUE(pending);
      chargeWithJournal(pending);
      EXPECT_EQ(differences(written(d), whole), "") << "as a run never broken";
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// A power cut at any sync of a run whose batch keeps back more appends under its tables'
// file locks than an area holds, so that the kept records, their count and index pages
// reach the shared tables in the middle of the batch. The kernel wrote back every table
// page written before the cut (the journal kept only what was synced), or only the syncs
// reached the disk. After the next start and the finishing run every person is charged
// once, whole: no charge stood on file without the journal line that undoes it, and no
// batch's closing line stood on the disk without the tables it closes.
// What the run charged each person: the invoices, their totals, the person's balance and
// the day lines marked, and the items beyond one an invoice. The invoice numbers are left
// out: a batch's counter goes to the file as each number is taken, and numbers a cut lost
// are skipped.
std::map<std::string, std::string> chargesOf(apptest::DataDir& d) {
  std::map<std::string, std::string> out;
  for (const Row& r : d.rows("szlafej")) out[str(r, "EKAZON")] += "invoice " + n(num(r, "ESZOSSZ")) + "; ";
  for (const Row& r : d.rows("atorzs")) out[str(r, "KOD")] += "balance " + n(num(r, "PASZKI")) + " " + n(num(r, "PADBKI")) + "; ";
  for (const Row& r : d.rows("inka")) out[str(r, "IG_KOD")] += "line " + str(r, "ZARVA") + "; ";
  // One item an invoice: the items beyond the invoices.
  out["items"] = std::to_string(static_cast<long>(d.rows("szlatet").size()) - static_cast<long>(d.rows("szlafej").size()));
  return out;
}

// The run under a power cut at each of its syncs (with the tables' writes since the last
// sync of each kept or lost; dayLinesAlone: also with only the day lines' kept, the worst
// for a write of them ahead of their journal lines), the next start and the finishing run:
// every person is charged once, whole, as the run without a cut charged them. syncs: the
// run's syncs.
void powerCutAtEverySyncOfTheRun(apptest::DataDir& d, std::size_t persons, int& syncs, bool dayLinesAlone = false) {
  {
    testfault::PowerCut cut(d.data());
    chargeWithJournal();
    syncs = testfault::PowerCut::syncs();
  }

  const auto whole = chargesOf(d);
  ASSERT_EQ(d.rows("szlafej").size(), persons);
  ASSERT_GT(syncs, 4);
  apptest::Slice slice;
  enum Back { Tables, None, DayLines };
  std::vector<Back> modes{Tables, None};
  if (dayLinesAlone) modes.push_back(DayLines);
  for (const Back back : modes) {
    for (int at = 1; at <= syncs + 1; ++at) {
      if (!slice.mine()) continue;
      SCOPED_TRACE(std::string(back == Tables ? "tables written back, " : back == None ? "only the syncs, " : "day lines written back, ") +
                   "cut before sync " + std::to_string(at) +
                   (at <= syncs ? " of " + testfault::PowerCut::synced(at) : std::string()));
      testfault::PowerCut::rebuild(at, d.data(), [&](const std::string& file) {
        return back == Tables ? file != "terheles.jnl" : back == DayLines && file == "inka.dbf";
      });
      // The next start, then the finishing run (or a new one where the run's start never
      // reached the disk).
      dorvanw::journal::recoverAtStart();
      db::DBCLOSEALL();
      chargeWithJournal(RunJournal().unfinished());
      // Also where only the syncs reached the disk: no batch's closing line is there before
      // the tables it closes, so every person is charged once, whole.
      EXPECT_EQ(wronglyCharged(chargesOf(d), whole), "");
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(ChargingJournal, APowerCutAtAnySyncOfARunSpillingKeptAppendsChargesEveryPersonOnce) {
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  apptest::DataDir d;
  fixture(d);
  std::vector<Row> persons, lines;
  constexpr int kPersons = 820;
  for (int i = 1; i <= kPersons; ++i) {
    const std::string code = platform::STRZERO(i, 5);
    persons.push_back({{"KOD", Value(code)}, {"NEV", Value("Személy " + code)}, {"IKOD", Value("001")},
                       {"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
    lines.push_back({{"IG_KOD", Value(code)}, {"DATUM", Value(ymd(2024, 3, 4))}, {"MENU_K", Value("0001")},
                     {"TMOD", Value("1")}, {"TADAG", Value(500)}, {"ZARVA", Value(" ")}, {"UTALT", Value(" ")}});
  }
  d.add("atorzs", persons);
  d.add("inka", lines);
  int syncs = 0;
  powerCutAtEverySyncOfTheRun(d, kPersons, syncs);
}

// The same where the batch writes what its tables kept back to their files after every
// few persons (a bound of a few bytes), between syncs of its lines.
TEST(ChargingJournal, APowerCutAtAnySyncOfABatchWritingWhatItKeptMidwayChargesEveryPersonOnce) {
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  apptest::DataDir d;
  fixture(d);
  const std::size_t bound = ChargeRun::keptBound();
  dorvanw::shell::ScopeExit back([&] { ChargeRun::keptBound() = bound; });
  ChargeRun::keptBound() = 200;
  std::vector<Row> persons, lines;
  constexpr int kPersons = 24;
  for (int i = 1; i <= kPersons; ++i) {
    const std::string code = platform::STRZERO(i, 5);
    persons.push_back({{"KOD", Value(code)}, {"NEV", Value("Személy " + code)}, {"IKOD", Value("001")},
                       {"FKOD", Value(i % 3 ? "1" : "2")}, {"SKOD", Value("S0001")}});
    for (int day : {4, 5, 6})
      lines.push_back({{"IG_KOD", Value(code)}, {"DATUM", Value(ymd(2024, 3, day))}, {"MENU_K", Value("0001")},
                       {"TMOD", Value("1")}, {"TADAG", Value(500)}, {"ZARVA", Value(" ")}, {"UTALT", Value(" ")}});
  }
  d.add("atorzs", persons);
  d.add("inka", lines);
  int syncs = 0;
  powerCutAtEverySyncOfTheRun(d, kPersons, syncs, true);
  // The batch's lines were synced before each of its writes in the middle, a sync a person.
  EXPECT_GT(syncs, kPersons);
}

// A run killed before each write and sync of the parameter record (where its invoice
// numbers are taken), another workstation taking a number before the undo: after the
// undo and the finishing run every number from the counter's first on stands on one
// invoice, is the other workstation's, or is missing, told so in the event log and in
// the message of the undo.
// A run killed in its batch, then a power cut at every sync of the next start's undo of it
// (only what each sync made safe kept, the names as they stood or as the folders' syncs
// left them): the start after the cut leaves no index disagreeing with its table unless a
// mark leaves it to the index check, and the finishing run charges every person once,
// whole, the last day's lines included.
TEST(ChargingJournal, APowerCutInTheUndoOfAKilledRunLeavesTheFinishingRunEveryPersonWhole) {
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  constexpr int kPersons = 120;
  const auto fill = [](apptest::DataDir& d) {
    fixture(d);
    std::vector<Row> persons, lines;
    for (int i = 1; i <= kPersons; ++i) {
      const std::string code = platform::STRZERO(i, 5);
      persons.push_back({{"KOD", Value(code)}, {"NEV", Value("Személy " + code)}, {"IKOD", Value("001")},
                         {"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
      for (int day : {4, 5, 31})
        lines.push_back({{"IG_KOD", Value(code)}, {"DATUM", Value(ymd(2024, 3, day))}, {"MENU_K", Value("0001")},
                         {"TMOD", Value("1")}, {"TADAG", Value(day == 31 ? 500.0 : 5000.0)}, {"ZARVA", Value(" ")},
                         {"UTALT", Value(" ")}});
    }
    d.add("atorzs", persons);
    d.add("inka", lines);
  };
  const auto charges = [](const apptest::DataDir& d) {
    std::map<std::string, std::string> out;
    for (const Row& r : d.rows("szlafej")) out[str(r, "EKAZON")] += "invoice " + n(num(r, "ESZOSSZ")) + "; ";
    for (const Row& r : d.rows("atorzs")) out[str(r, "KOD")] += "balance " + n(num(r, "PASZKI")) + " " + n(num(r, "PADBKI")) + "; ";
    for (const Row& r : d.rows("inka"))
      out[str(r, "IG_KOD")] += "line " + platform::DTOS(r.at("DATUM").date()) + " " + str(r, "ZARVA") + " " +
                               n(num(r, "STADAG")) + "; ";
    return out;
  };
  std::map<std::string, std::string> whole;
  std::vector<int> points;
  {
    apptest::DataDir d;
    fill(d);
    int total = 0;
    RunJournal::onWrite() = [&] {
      ++total;
      if (JournalUnit::writeKind() == "done") points.push_back(total);
    };
    chargeWithJournal();
    RunJournal::onWrite() = nullptr;
    whole = charges(d);
    ASSERT_EQ(d.rows("szlafej").size(), static_cast<std::size_t>(kPersons));
    // At the batch's end, where its writes are out and its closing line is not, and just
    // before it.
    ASSERT_FALSE(points.empty());
    points = {points.front() - 1, points.front()};
  }
  apptest::Slice slice;
  int undos = 0;
  for (int kill : points) {
    apptest::DataDir d;
    fill(d);
    const int status = chargeKilledBeforeWrite(kill);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    int syncs = 0;
    {
      testfault::PowerCut cut(d.data());
      dorvanw::journal::recoverAtStart();
      db::DBCLOSEALL();
      syncs = testfault::PowerCut::syncs();
    }
    // The undo puts each record back on its own: every sync of the day lines' indexes, and
    // some spread over the rest.
    std::vector<int> cuts;
    for (int at = 1; at <= syncs; ++at)
      if (testfault::PowerCut::synced(at).rfind("inka", 0) == 0 && testfault::PowerCut::synced(at).ends_with(".ntx"))
        cuts.push_back(at);
    constexpr std::size_t kSome = 6;
    if (cuts.size() > kSome) {
      std::vector<int> some;
      for (std::size_t k = 0; k < kSome; ++k) some.push_back(cuts[k * cuts.size() / kSome]);
      cuts = some;
    }
    for (std::size_t k = 0; k < kSome; ++k) cuts.push_back(1 + static_cast<int>(k * syncs / kSome));
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (const bool namesKept : {true, false})
      for (int at : cuts) {
        if (!slice.mine()) continue;
        ++undos;
        SCOPED_TRACE("killed before write " + std::to_string(kill) + ", the undo cut before its sync " +
                     std::to_string(at) + " of " + std::to_string(syncs) + " (" + testfault::PowerCut::synced(at) +
                     ")" + (namesKept ? ", names kept" : ", unsynced names lost too"));
        db::DBCLOSEALL();
        testfault::PowerCut::rebuild(at, d.data(), {}, namesKept);
        dorvanw::journal::recoverAtStart();
        db::DBCLOSEALL();
        for (const char* t : {"inka", "szlafej", "atorzs", "szlatet"})
          EXPECT_EQ(d.indexFaults(t, false), "") << t << " after the next start";
        chargeWithJournal(RunJournal().unfinished());
        EXPECT_EQ(wronglyCharged(charges(d), whole), "");
        if (::testing::Test::HasFailure()) return;
      }
  }
  RecordProperty("cuts", undos);
}

TEST(ChargingJournal, ARunKilledAtAnyWriteOfItsNumbersLosesNoNumberWithoutARecord) {
  apptest::Boxes boxes;
  apptest::CapturedLists lists;
  auto prepared = [](apptest::DataDir& d) {
    fixture(d);
    mainRoad(d);
  };
  int points = 0;
  {
    apptest::DataDir d;
    prepared(d);
    points = apptest::filePoints(d.data(), "paramet", [] { chargeWithJournal(); });
  }
  // The last batch's numbers and the run's period go to the parameters in the same writes
  // (the closing work joins the batch's unit).
  ASSERT_GE(points, 3);
  for (int n = 1; n <= points; ++n) {
    SCOPED_TRACE("killed before paramet write " + std::to_string(n) + " of " + std::to_string(points));
    apptest::DataDir d;
    prepared(d);
    const double from = d.rows("paramet")[0].at("CUTSZLA").numOr(0);
    const std::size_t before = d.rows("szlafej").size();
    ASSERT_EQ(apptest::runKilledBeforeFileWrite(d.data() + "paramet", n, [] { chargeWithJournal(); }),
              apptest::kKilledBeforeWrite);
    JournalUnit other;
    other.begin("sztorno");
    const double theirs = other.takeNumber();
    other.done();
    db::DBCLOSEALL();
    boxes.shown().clear();
    dorvanw::journal::recoverBrokenUnits();
    const std::string shown = boxes.texts().empty() ? std::string() : boxes.texts().back();
    const auto pending = RunJournal().unfinished();
    if (pending) chargeWithJournal(pending);
    else if (d.rows("szlafej").size() == before) chargeWithJournal();
    const double counter = d.rows("paramet")[0].at("CUTSZLA").numOr(0);
    std::map<double, int> times;
    for (const auto& r : d.rows("szlafej")) ++times[r.at("ESORSZ").numOr(0)];
    ++times[theirs];
    const std::string event = "Kimaradt számlaszám (";
    for (const auto& r : d.rows("esemeny")) {
      const std::string e = r.at("ESZOV").textOr();
      if (e.rfind(event, 0) != 0) continue;
      const double missed = std::strtod(e.c_str() + event.size(), nullptr);
      ++times[missed];
      EXPECT_NE(shown.find(platform::ALLTRIM(platform::STR(missed, 10))), std::string::npos) << shown;
    }
    EXPECT_GT(counter, from + 1);
    for (double k = from + 1; k <= counter; ++k) EXPECT_EQ(times[k], 1) << "number " << k;
    if (::testing::Test::HasFailure()) return;
  }
}

// A journal whose lines another tool gave CR LF ends is read as the lines it holds: a run
// killed half way, its journal so converted, is finished by the next to the tables of a
// run never broken, no invoice number skipped.
TEST(ChargingJournal, AJournalWithCrLfLineEndsIsReadAsItsLines) {
  const int batch = ChargeRun::batchSize();
  dorvanw::shell::ScopeExit back([&] { ChargeRun::batchSize() = batch; });
  ChargeRun::batchSize() = 1;
  apptest::Boxes boxes;
  apptest::CapturedLists lists;
  std::map<std::string, std::vector<std::string>> whole;
  int total = 0;
  {
    apptest::DataDir d;
    fixture(d);
    mainRoad(d);
    RunJournal::onWrite() = [&] { ++total; };
    chargeWithJournal();
    RunJournal::onWrite() = nullptr;
    whole = written(d, true);
  }
  apptest::DataDir d;
  fixture(d);
  mainRoad(d);
  ASSERT_EQ(apptest::runKilledBeforeWrite(total / 2, [] { chargeWithJournal(); }), apptest::kKilledBeforeWrite);
  std::string text;
  {
    std::ifstream in(journalFile(), std::ios::binary);
    for (char c; in.get(c);) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  std::ofstream(journalFile(), std::ios::binary | std::ios::trunc) << text;
  EXPECT_EQ(journalFault(journalFile()), "");
  const auto pending = RunJournal().unfinished();
  ASSERT_TRUE(pending);
  chargeWithJournal(pending);
  EXPECT_EQ(differences(written(d, true), whole), "");
  for (const auto& r : d.rows("esemeny")) EXPECT_EQ(r.at("ESZOV").textOr().rfind("Kimaradt", 0), std::string::npos);
}

// The faults of every table the run writes, each index compared entry by entry with its
// records ("" when sound).
std::string indexFaults(const apptest::DataDir& d) {
  std::string out;
  for (const char* t : {"szlafej", "szlatet", "inka", "utalvany", "atorzs", "korrek", "esemeny"})
    if (const std::string f = d.indexFaults(t); !f.empty()) out += f + "\n";
  return out;
}

// A write or sync that fails (a full disk, an I/O error) at any point of a run stops the run
// there: the change it was to cover is not made, the open unit is undone at once (or, while
// the disk stays full and the undo cannot close it, by the retry), and the user reads what
// failed, what stays and what to do. With room again, the menu task's retry (the broken
// units undone, a broken-off run finished, else a new run) ends with the tables of a run
// never broken, record by record, and their indexes sound: every person billed once, every
// number used once. The fault is the journal's, then a table's, an index's or a memo's of
// the data directory; the persons go in one batch and each in a unit of their own.
TEST(ChargingJournal, AFailedJournalWriteStopsTheRunAndARetryWithRoomEndsAsARunWithRoom) {
  const int batch = ChargeRun::batchSize();
  dorvanw::shell::ScopeExit back([&] { ChargeRun::batchSize() = batch; });
  const auto prepare = [](apptest::DataDir& d) {
    fixture(d);
    mainRoad(d);
  };
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  // The run with the fault of the plan (in the data directory's files), then the retry.
  const auto stoppedAndRetried = [&](const testfault::WriteFault::Plan& plan,
                                     const std::map<std::string, std::vector<std::string>>& whole) {
    SCOPED_TRACE(apptest::describe(plan));
    apptest::DataDir d;
    const bool journal = plan.pathPart == "terheles.jnl";
    prepare(d);
    const std::size_t shown = boxes.texts().size();
    bool quiet = false;
    {
      testfault::WriteFault fault(plan, d.data());
      // A disk that stays full soon fails a table write too, which the engine raises:
      // here at the run's next step after the journal's failure, if the run gets there.
      if (plan.stays && journal)
        RunJournal::onWrite() = [&] {
          if (testfault::WriteFault::failed() > 0)
            db::fail(db::dbgen::Write, "write failed: No space left on device", d.data() + "szlatet.dbf",
                     db::osCodeOf(ENOSPC));
        };
      dorvanw::shell::ScopeExit noHook([] { RunJournal::onWrite() = nullptr; });
      chargeWithJournal();
      ASSERT_EQ(testfault::WriteFault::failed() > 0, true);
      quiet = testfault::WriteFault::failedOnlyClosesOrRemovals();
    }
    const bool told = boxes.texts().size() > shown &&
                      boxes.texts()[shown].rfind("A terhelés véglegesítése megszakadt: ", 0) == 0;
    // A table's failure is the run's first: always told (a close of a synced file, or a
    // leftover's removal, loses nothing).
    if (!journal && !quiet) {
      EXPECT_TRUE(told) << (boxes.texts().size() > shown ? boxes.texts()[shown] : "nothing told");
    }
    if (told && plan.err == ENOSPC) {
      EXPECT_NE(boxes.texts()[shown].find("betelt a lemez: nincs elég szabad hely a(z) " + d.data() + " mappában"), std::string::npos)
          << boxes.texts()[shown];
    }
    if (told && plan.err == EIO && !journal) {
      EXPECT_NE(boxes.texts()[shown].find("megszakadt: " + d.data()), std::string::npos) << boxes.texts()[shown];
      EXPECT_TRUE(testfault::toldByTheDescriber(boxes.texts()[shown], d.data(), EIO));
    }
    // The menu task's retry, after the undo of the next billing task.
    undoBrokenUnits();
    db::DBCLOSEALL();
    // The records the broken step appended past a count it never wrote went with its undo:
    // none stands there for an open to take for a count lowered.
    for (const auto& e : std::filesystem::directory_iterator(d.data()))
      if (e.path().extension() == ".dbf") {
        EXPECT_EQ(db::DbfFile::open(e.path().string(), true)->recordsPastCount(), 0u) << e.path();
      }
    const auto pending = RunJournal().unfinished();
    // What the clerk read stands: the persons of the closed steps, undone or not the broken one.
    if (told) {
      int kept = 0;
      if (pending)
        for (const auto& fields : pending->listed) kept += PersonListing::from(fields) ? 1 : 0;
      const std::string said = "(" + std::to_string(kept) + " személy számlája) megmaradtak";
      EXPECT_EQ(boxes.texts()[shown].find(said) != std::string::npos, kept > 0) << said << "\n" << boxes.texts()[shown];
    }
    if (pending || told) chargeWithJournal(pending);
    EXPECT_EQ(differences(written(d, true), whole), "");
    EXPECT_FALSE(RunJournal().unfinished());
    EXPECT_EQ(indexFaults(d), "");
  };
  apptest::Slice slice;
  for (int size : {batch, 1}) {
    SCOPED_TRACE("batches of " + std::to_string(size));
    ChargeRun::batchSize() = size;
    std::map<std::string, std::vector<std::string>> whole;
    int points = 0;
    std::map<std::string, int> filePoints;
    {
      apptest::DataDir d;
      prepare(d);
      points = apptest::journalPoints([] { chargeWithJournal(); });
      whole = written(d, true);
      EXPECT_EQ(indexFaults(d), "");
    }
    for (const char* part : {".dbf", ".ntx", ".dbt"}) {
      apptest::DataDir d;
      prepare(d);
      filePoints[part] = apptest::filePoints(d.data(), part, [] { chargeWithJournal(); });
    }
    // A batch's lines go out together: its unit's opening, its invoice numbers, the lines
    // before its tables are let go, and its end.
    ASSERT_GT(points, 10);
    ASSERT_GT(filePoints[".dbf"], 20);
    ASSERT_GT(filePoints[".ntx"], 20);
    // Every point of the one batch, a full disk and an I/O error at each point of the
    // files; every third of the persons' own units, one of the two in turn.
    for (int n = 1; n <= points; n += size == 1 ? 3 : 1)
      if (slice.mine()) stoppedAndRetried(apptest::faultAtJournalWrite(n), whole);
    for (const auto& [part, count] : filePoints)
      for (int n = 1; n <= count; n += size == 1 ? 3 : 1)
        for (bool fullDisk : {true, false})
          if ((size != 1 || fullDisk == (n % 2 == 1)) && slice.mine())
            stoppedAndRetried(apptest::faultAtFileWrite(n, part, fullDisk), whole);
  }
}

// A line a full disk cut off half way is no line to the process that wrote it, and only
// that line: the journal of another data directory, where the very same run writes the same
// lines at the same places, reads every line whole. A write failing in the run's closing unit
// there is undone, and the retry ends as a run never broken (the closing unit's opening
// line, hidden as the earlier cut one, left the closing undone and then done twice).
TEST(ChargingJournal, ALineCutInOneJournalHidesNoLineOfAnother) {
  const int batch = ChargeRun::batchSize();
  dorvanw::shell::ScopeExit back([&] { ChargeRun::batchSize() = batch; });
  ChargeRun::batchSize() = 1;
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  const auto prepared = [](apptest::DataDir& d) {
    fixture(d);
    mainRoad(d);
  };
  std::map<std::string, std::vector<std::string>> whole;
  int points = 0;
  {
    apptest::DataDir d;
    prepared(d);
    points = apptest::journalPoints([] { chargeWithJournal(); });
    whole = written(d, true);
  }
  // The closing unit's points are the run's last ones.
  apptest::Slice slice;
  for (int cut = points - 8; cut < points; ++cut)
    for (int later = cut + 1; later <= std::min(points, cut + 6); ++later) {
      if (!slice.mine()) continue;
      SCOPED_TRACE("cut at " + std::to_string(cut) + ", full disk at " + std::to_string(later));
      {
        apptest::DataDir d;
        prepared(d);
        testfault::WriteFault fault({cut, ENOSPC, false, std::nullopt, "terheles.jnl", testfault::FaultAnswer::Part},
                                    d.data());
        chargeWithJournal();
      }
      apptest::DataDir d;
      prepared(d);
      {
        testfault::WriteFault fault({later, ENOSPC, false, std::nullopt, "terheles.jnl"}, d.data());
        chargeWithJournal();
      }
      undoBrokenUnits();
      db::DBCLOSEALL();
      if (const auto pending = RunJournal().unfinished()) chargeWithJournal(pending);
      EXPECT_EQ(differences(written(d, true), whole), "");
      EXPECT_FALSE(RunJournal().unfinished());
    }
}

// A line of this process that a full disk cut off is no line to it anywhere: not to its undo,
// nor to its look at whether anything stands open. Once the retry with room has ended the run,
// nothing is open and the journal is emptied, wherever the cut fell.
TEST(ChargingJournal, AnOwnCutLineLeavesNothingOpenOnceTheRunIsOver) {
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  int points = 0;
  {
    apptest::DataDir d;
    fixture(d);
    mainRoad(d);
    points = apptest::journalPoints([] { chargeWithJournal(); });
  }
  for (int cut = 1; cut <= std::min(points, 10); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    apptest::DataDir d;
    fixture(d);
    mainRoad(d);
    {
      testfault::WriteFault fault({cut, ENOSPC, false, testfault::WriteOp::Write, "terheles.jnl",
                                   testfault::FaultAnswer::Part},
                                  d.data());
      chargeWithJournal();
      if (testfault::WriteFault::failed() == 0) continue;  // a sync's point
    }
    undoBrokenUnits();
    db::DBCLOSEALL();
    if (const auto pending = RunJournal().unfinished()) chargeWithJournal(pending);
    EXPECT_FALSE(RunJournal().unfinished());
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(dorvanw::journal::journalFile(), ec), 0u) << "the journal is emptied";
  }
}

// The invoice headers' count as the header of szlafej.dbf holds it on file.
std::uint32_t countOnFile(const std::string& dbf) {
  std::ifstream in(dbf, std::ios::binary);
  unsigned char b[8] = {};
  in.read(reinterpret_cast<char*>(b), 8);
  return b[4] | b[5] << 8 | b[6] << 16 | std::uint32_t(b[7]) << 24;
}

// An index write that fails when the batch lets its tables go comes after the batch's
// records reached the table: the run was told the write failed, and the records on file are
// the journal's to take back. The undo leaves none of the batch's invoices, and the retry
// bills every person once.
TEST(ChargingJournal, RecordsOnFileWhoseIndexWriteFailedAreUndone) {
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  std::map<std::string, std::vector<std::string>> whole;
  int points = 0;
  {
    apptest::DataDir d;
    fixture(d);
    mainRoad(d);
    testfault::WriteFault count(testfault::WriteFault::countOnly(testfault::WriteOp::Write, "szlafej"), d.data());
    chargeWithJournal();
    points = testfault::WriteFault::seen();
    whole = written(d, true);
  }
  static std::string data;
  static int at = 0, seen = 0;
  static std::uint32_t onFile = 0;
  int bit = 0;
  for (at = 1; at <= points; ++at) {
    SCOPED_TRACE("szlafej write " + std::to_string(at));
    apptest::DataDir d;
    fixture(d);
    mainRoad(d);
    data = d.data();
    const std::size_t invoices = d.rows("szlafej").size();
    seen = 0;
    onFile = 0;
    platform::sys::writeFaultHook = [](platform::sys::WriteOp op, const std::string& path) {
      using platform::sys::InjectedFault;
      if (op != testfault::WriteOp::Write || path.rfind(data, 0) != 0 || path.find("szlafej") == std::string::npos ||
          ++seen != at)
        return InjectedFault{};
      if (path.find(".ntx") == std::string::npos) return InjectedFault{};
      onFile = countOnFile(data + "szlafej.dbf");
      return InjectedFault{platform::sys::FaultAnswer::Error, EIO};
    };
    chargeWithJournal();
    platform::sys::writeFaultHook = nullptr;
    if (onFile == 0) continue;  // not an index write
    ASSERT_EQ(boxes.texts().empty(), false);
    EXPECT_EQ(boxes.texts().back().rfind("A terhelés véglegesítése megszakadt: " + d.data() + "szlafej", 0), 0u)
        << boxes.texts().back();
    EXPECT_TRUE(testfault::toldByTheDescriber(boxes.texts().back(), d.data(), EIO));
    if (onFile > invoices) {
      ++bit;
      EXPECT_EQ(d.rows("szlafej").size(), invoices) << "the batch's invoices on file are undone";
    }
    const auto pending = RunJournal().unfinished();
    chargeWithJournal(pending);
    EXPECT_EQ(differences(written(d, true), whole), "");
    EXPECT_EQ(d.indexFaults("szlafej"), "");
  }
  EXPECT_GT(bit, 0) << "no index write failed after its records were on file";
}

// What the user reads when the journal finds no room (or a read-only medium) at the run's
// first write: the describer's words of the failed file, and the next run, with room, is a
// new one.
TEST(ChargingJournal, ARunStoppedByAFullDiskBeforeAnyInvoiceSaysNothingWasCharged) {
  for (int err : {ENOSPC, EROFS}) {
    SCOPED_TRACE(err);
    apptest::Boxes boxes;
    apptest::CapturedLists unread;
    apptest::DataDir d;
    fixture(d);
    mainRoad(d);
    const auto before = written(d, true);
    {
      testfault::WriteFault fault({1, err, true, std::nullopt, "terheles.jnl"});
      chargeWithJournal();
    }
    ASSERT_EQ(boxes.texts().size(), 1u);
    const std::string told = boxes.texts()[0];
    EXPECT_EQ(told.rfind("A terhelés véglegesítése megszakadt: a program munkanaplója (az adatmappában): ", 0), 0u) << told;
    EXPECT_TRUE(testfault::toldByTheDescriber(told, d.data(), err));
    EXPECT_NE(told.find(";Semmit nem terheltem: a megkezdett lépéseket visszavontam.;Teendő: "), std::string::npos) << told;
    EXPECT_TRUE(told.ends_with(" indítsa újra a \"Terhelés véglegesítése\" menüpontot.")) << told;
    EXPECT_EQ(written(d, true), before);
    EXPECT_FALSE(RunJournal().unfinished()) << "the next run asks for its period";
  }
}

// A disk holding the data and the program's scratch folder, full (or failing) from any one
// write, sync, create or close of a run on: the run stops and tells it, while its way out
// closes tables whose writes fail as well (the charge list's work table among them). A
// close failing while the first failure unwinds is kept, never thrown: a second exception
// out of a destructor would end the program with no word. Each point runs in a child
// process, whose abort is seen as its end by a signal. (What a failure of the journal's own
// file tells is the journal's matter: there only the abort is looked for.)
// Also where the batch writes what its tables kept in its middle (a kept bound of a few
// records): a failure at those writes is told as any other.
TEST(ChargingJournal, ARunFailingAtAnyPointOfEveryFileIsToldAndNeverAborts) {
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  static std::vector<std::string> points;
  const std::size_t bound = ChargeRun::keptBound();
  dorvanw::shell::ScopeExit back([&] { ChargeRun::keptBound() = bound; });
  for (const std::size_t kept : {bound, std::size_t{200}}) {
    SCOPED_TRACE("kept bound " + std::to_string(kept));
    ChargeRun::keptBound() = kept;
    points.clear();
    {
      apptest::DataDir d;
      fixture(d);
      mainRoad(d);
      platform::sys::writeFaultHook = [](testfault::WriteOp, const std::string& path) {
        points.push_back(path);
        return platform::sys::InjectedFault{};
      };
      dorvanw::shell::ScopeExit unhook([] { platform::sys::writeFaultHook = nullptr; });
      chargeWithJournal();
    }
    ASSERT_GT(points.size(), 50u);
    enum Outcome { Told, Untold, Escaped };
    apptest::Slice slice;
    for (int n = 1; n <= static_cast<int>(points.size()); ++n) {
      if (!slice.mine()) continue;
      apptest::DataDir d;
      fixture(d);
      mainRoad(d);
      const testfault::WriteFault::Plan plan{n, n % 3 == 2 ? EIO : ENOSPC, true, std::nullopt, ""};
      const pid_t child = ::fork();
      if (child == 0) {
        const std::size_t shown = boxes.texts().size();
        Outcome outcome = Told;
        try {
          testfault::WriteFault fault(plan);
          chargeWithJournal();
          // A close of a synced or read-only file, or a leftover's removal, loses nothing.
          if (testfault::WriteFault::failed() > 0 && boxes.texts().size() == shown &&
              !testfault::WriteFault::failedOnlyClosesOrRemovals())
            outcome = Untold;
        } catch (const kerno::ProgramEnd&) {
          // The error handler's way out: its box was shown first.
          if (boxes.texts().size() == shown) outcome = Untold;
        } catch (...) {
          outcome = Escaped;
        }
        ::_exit(outcome);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      SCOPED_TRACE(apptest::describe(plan) + " (" + points[static_cast<std::size_t>(n - 1)] + ")");
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      if (points[static_cast<std::size_t>(n - 1)].find("terheles.jnl") != std::string::npos && WEXITSTATUS(status) == Untold)
        continue;
      EXPECT_EQ(WEXITSTATUS(status), Told) << (WEXITSTATUS(status) == Escaped ? "the failure left the run" : "nothing told");
    }
  }
}

// The closing unit's last sync failing (once, or on a disk that stays broken): the run is
// not over, as its closing line may not be on the disk, and nothing syncs it again to call
// it done. The closing line is withdrawn and the closing unit undone, with the last batch
// whose unit the closing work joined. Where earlier batches stand (or the undo cannot be
// written), the user reads that the run stopped and that "Terhelés véglegesítése" finishes
// it, which it does; where the run was one batch, undone, that nothing was charged, and the
// next run charges everyone.
TEST(ChargingJournal, ARunWhoseClosingSyncFailsStopsAndTheNextRunFinishesIt) {
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  const int batch = ChargeRun::batchSize();
  dorvanw::shell::ScopeExit back([&] { ChargeRun::batchSize() = batch; });
  for (const int size : {1, batch}) {
    ChargeRun::batchSize() = size;
    const bool earlierStand = size == 1;
    std::map<std::string, std::vector<std::string>> whole;
    int syncs = 0;
    {
      apptest::DataDir d;
      fixture(d);
      mainRoad(d);
      testfault::WriteFault count(testfault::WriteFault::countOnly(testfault::WriteOp::Sync, "terheles.jnl"), d.data());
      chargeWithJournal();
      syncs = testfault::WriteFault::seen();
      whole = written(d, true);
    }
    ASSERT_GT(syncs, 1);
    for (bool stays : {false, true}) {
      SCOPED_TRACE(std::string(stays ? "the disk stays broken" : "one failed sync") +
                   (earlierStand ? ", earlier batches standing" : ", the run one batch"));
      apptest::DataDir d;
      fixture(d);
      mainRoad(d);
      const std::size_t shown = boxes.texts().size(), invoices = d.rows("szlafej").size();
      {
        testfault::WriteFault fault({syncs, EIO, stays, testfault::WriteOp::Sync, "terheles.jnl"}, d.data());
        chargeWithJournal();
        EXPECT_GE(testfault::WriteFault::failed(), 1);
      }
      ASSERT_EQ(boxes.texts().size(), shown + 1);
      EXPECT_EQ(boxes.texts().back().rfind("A terhelés véglegesítése megszakadt: a program munkanaplója (az adatmappában): ", 0), 0u)
          << boxes.texts().back();
      EXPECT_TRUE(testfault::toldByTheDescriber(boxes.texts().back(), d.data(), EIO));
      const auto pending = RunJournal().unfinished();
      // A disk that stays broken takes no undo either: the next task undoes, and finishes.
      if (earlierStand || stays) {
        EXPECT_NE(boxes.texts().back().find("az befejezi a futást"), std::string::npos) << boxes.texts().back();
        ASSERT_TRUE(pending) << "the run's closing is undone, not taken for done";
      } else {
        EXPECT_NE(boxes.texts().back().find("Semmit nem terheltem"), std::string::npos) << boxes.texts().back();
        EXPECT_EQ(d.rows("szlafej").size(), invoices) << "what the clerk read: nothing charged";
        ASSERT_FALSE(pending) << "a run undone whole is no run to finish";
      }
      chargeWithJournal(pending);
      EXPECT_EQ(differences(written(d, true), whole), "");
      EXPECT_FALSE(RunJournal().unfinished());
    }
  }
}

// The run waits for the disk for every file it wrote, after the last write of the unit that
// wrote it and before that unit's closing line, and for no file it only read or has synced
// already since: a batch's tables once at the batch's end, the parameter record (the
// invoice numbers and the run's period: the closing work joins the last batch's unit) once.
TEST(ChargingJournal, TheRunSyncsWhatEachUnitWroteOnceBeforeItsClosingLineAndNothingElse) {
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  apptest::DataDir d;
  fixture(d);
  mainRoad(d);
  const std::size_t invoices = d.rows("szlafej").size();
  // The journal the data directory's first billing task made (and synced its folder for).
  std::ofstream(d.data() + "terheles.jnl", std::ios::app).flush();
  {
    testfault::WriteLog log(d.data());
    chargeWithJournal();
    // The journal's end line is no promise: a run whose end line is lost is over all the same.
    EXPECT_EQ(testfault::WriteLog::wrongSync({"terheles.jnl"}), "");
    const auto synced = testfault::WriteLog::synced();
    for (const char* file : {"szlafej.dbf", "inka.dbf", "atorzs.dbf"}) EXPECT_EQ(synced.count(file), 1u) << file;
    EXPECT_EQ(synced.count("paramet.dbf"), 1u);
    // Each unit's closing line follows the syncs of every table it wrote.
    const auto& calls = testfault::WriteLog::calls();
    for (const char* file : {"szlafej.dbf", "inka.dbf", "atorzs.dbf"}) {
      const auto sync = std::find(calls.begin(), calls.end(), std::make_pair('S', std::string(file)));
      const auto laterJournalSync = std::find(sync, calls.end(), std::make_pair('S', std::string("terheles.jnl")));
      EXPECT_NE(laterJournalSync, calls.end()) << file << " synced after the last sync of the journal";
    }
  }
  EXPECT_GT(d.rows("szlafej").size(), invoices);
  EXPECT_FALSE(RunJournal().unfinished());
}

// The syncs of a unit's tables that wait for the disk side by side, on helper threads beside
// the run, have all answered before the journal takes another line, the unit's closing line
// among them: a line written while one of them is still out could reach the disk before the
// table it closes. Here the first helpers' syncs are held back until the run either waits
// for them (it writes nothing meanwhile, and each goes on after a while) or writes a line of
// its journal, which would be the fault.
TEST(ChargingJournal, NoJournalLineIsWrittenWhileASyncOfItsTablesWaitsBesideTheRun) {
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  apptest::DataDir d;
  fixture(d);
  mainRoad(d);
  std::ofstream(d.data() + "terheles.jnl", std::ios::app).flush();
  struct Watch {
    std::mutex m;
    std::condition_variable lineWritten;
    int out = 0, held = 0, early = 0;
    std::uint64_t lines = 0;
  };
  static Watch* w = nullptr;
  Watch watch;
  w = &watch;
  platform::sys::sideSyncHook = [](int) {
    std::unique_lock<std::mutex> lock(w->m);
    if (w->held >= 4) return;
    ++w->held;
    ++w->out;
    const std::uint64_t seen = w->lines;
    w->lineWritten.wait_for(lock, std::chrono::milliseconds(200), [&] { return w->lines != seen; });
    --w->out;
  };
  platform::sys::writeFaultHook = [](platform::sys::WriteOp op, const std::string& path) {
    if (op == platform::sys::WriteOp::Write && path.ends_with("terheles.jnl")) {
      const std::lock_guard<std::mutex> lock(w->m);
      if (w->out > 0) ++w->early;
      ++w->lines;
      w->lineWritten.notify_all();
    }
    return platform::sys::InjectedFault{};
  };
  dorvanw::shell::ScopeExit unhook([] {
    platform::sys::writeFaultHook = nullptr;
    platform::sys::sideSyncHook = nullptr;
  });
  chargeWithJournal();
  EXPECT_GT(watch.held, 0) << "the tables' syncs waited side by side";
  EXPECT_EQ(watch.early, 0) << "a line of the journal written while a sync of its tables was out";
  EXPECT_FALSE(RunJournal().unfinished());
}

// The marks a batch's tables need on the disk before its first write (of changes in flight,
// and of records past a table's count: the invoices, their items and the debit items the
// run appends, and the event log its closing unit appends to) wait for the disk together at
// the batch's start: none of them waits alone between the run's lines and its tables, where
// each such wait adds to the run's.
TEST(ChargingJournal, ABatchsMarksWaitForTheDiskTogetherBeforeItsLines) {
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  apptest::DataDir d;
  fixture(d);
  mainRoad(d);
  std::ofstream(d.data() + "terheles.jnl", std::ios::app).flush();
  std::vector<std::string> synced;
  {
    testfault::PowerCut cut(d.data());
    chargeWithJournal();
    for (int at = 1; at <= testfault::PowerCut::syncs(); ++at) synced.push_back(testfault::PowerCut::synced(at));
  }
  const auto firstLines = std::find(synced.begin(), synced.end(), "terheles.jnl");
  ASSERT_NE(firstLines, synced.end());
  std::set<std::string> before, after;
  for (auto f = synced.begin(); f != synced.end(); ++f)
    if (f->ends_with(".ntm")) (f < firstLines ? before : after).insert(*f);
  EXPECT_EQ(after, std::set<std::string>{});
  // The event log's among them, for the closing unit's line.
  for (const char* mark : {"szlafej.ntm", "szlatet.ntm", "inka.ntm", "terhtet.ntm", "otp_tet.ntm", "esemeny.ntm"})
    EXPECT_EQ(before.count(mark), 1u) << mark;
  // The closing unit's tables, the parameters and the event log, wait for the disk
  // together: no sync of the journal between them.
  const auto log = std::find(synced.begin(), synced.end(), "esemeny.dbf");
  const auto params = std::find(synced.rbegin(), synced.rend(), "paramet.dbf").base() - 1;
  ASSERT_NE(log, synced.end());
  EXPECT_EQ(std::count(synced.begin(), synced.end(), "esemeny.dbf"), 1);
  EXPECT_EQ(std::find(std::min(log, params), std::max(log, params), "terheles.jnl"), std::max(log, params));
}

// A batch whose day lines outgrow what a table keeps back (a month of lines for each of
// 20,000 persons: 35 MiB of changed records) goes on: the table writes what it kept to its
// file in the middle of the batch, each time after the journal's lines are on the disk, and
// the batch's close syncs it once, before its closing line.
TEST(ChargingJournal, ABatchOutgrowingWhatATableKeepsBackWritesItMidwayAndSyncsItOnce) {
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  apptest::DataDir d;
  fixture(d);
  constexpr int kPersons = 20000;
  std::vector<Row> persons, lines;
  for (int i = 1; i <= kPersons; ++i) {
    const std::string code = platform::STRZERO(i, 5);
    persons.push_back({{"KOD", Value(code)}, {"NEV", Value("Személy " + code)}, {"IKOD", Value("001")},
                       {"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
    for (int day = 1; day <= 31; ++day)
      lines.push_back({{"IG_KOD", Value(code)}, {"DATUM", Value(ymd(2024, 3, day))}, {"MENU_K", Value("0001")},
                       {"TMOD", Value("1")}, {"TADAG", Value(500)}, {"ZARVA", Value(" ")}, {"UTALT", Value(" ")}});
  }
  {
    apptest::DataDir::Bulk bulk(d);
    d.add("atorzs", persons);
    d.add("inka", lines);
  }
  std::ofstream(d.data() + "terheles.jnl", std::ios::app).flush();
  testfault::WriteLog log(d.data());
  chargeWithJournal();
  ASSERT_EQ(d.rows("szlafej").size(), static_cast<std::size_t>(kPersons));
  EXPECT_EQ(testfault::WriteLog::wrongSync({"terheles.jnl"}), "");
  const auto synced = testfault::WriteLog::synced();
  for (const char* file : {"inka.dbf", "atorzs.dbf", "szlafej.dbf"}) EXPECT_EQ(synced.count(file), 1u) << file;
  // Every write of the day lines finds the journal's lines written before it on the disk.
  int linesWrites = 0;
  bool journalDue = false;
  for (const auto& [kind, file] : testfault::WriteLog::calls()) {
    if (file == "terheles.jnl") journalDue = kind == 'W';
    if (file != "inka.dbf" || kind != 'W') continue;
    ++linesWrites;
    EXPECT_FALSE(journalDue) << "a write of the day lines ahead of the journal's lines";
    if (journalDue) break;
  }
  EXPECT_GT(linesWrites, 1) << "the day lines kept back all the batch";
  EXPECT_FALSE(RunJournal().unfinished());
}

// The closing work (the parameter record's new period and the event log's line) joins the
// last batch's unit: every line of both reaches the disk before either table is written, the
// parameters and the event log are synced in the one round with the batch's tables, and one
// closing line, synced once after that round, ends the batch and the run together. (A unit
// of its own waited for the batch's closing line, for its own lines and for the batch's
// tables each in a sync of its own.)
TEST(ChargingJournal, TheClosingWorkJoinsTheLastBatchItsTablesSyncedInTheBatchsRound) {
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  apptest::DataDir d;
  fixture(d);
  mainRoad(d);
  const std::size_t events = d.rows("esemeny").size();
  std::ofstream(d.data() + "terheles.jnl", std::ios::app).flush();
  {
    testfault::WriteLog log(d.data());
    chargeWithJournal();
    const auto& calls = testfault::WriteLog::calls();
    const auto lastAt = [&](char kind, const char* file) {
      return calls.rend() - std::find(calls.rbegin(), calls.rend(), std::make_pair(kind, std::string(file))) - 1;
    };
    const std::pair<char, std::string> journalSync('S', "terheles.jnl");
    // The last batch's invoices and the closing work's tables are synced with no sync of the
    // journal between them, and only the closing line's follows.
    const auto invoices = lastAt('S', "szlafej.dbf");
    ASSERT_GE(invoices, 0);
    for (const char* file : {"esemeny.dbf", "paramet.dbf"}) {
      const auto written = lastAt('W', file), synced = lastAt('S', file);
      ASSERT_GE(written, 0) << file;
      ASSERT_GT(synced, written) << file;
      // Written after a sync of the lines covering it.
      EXPECT_NE(std::find(calls.begin(), calls.begin() + written, journalSync), calls.begin() + written) << file;
      const auto from = std::min(invoices, synced), to = std::max(invoices, synced);
      EXPECT_EQ(std::find(calls.begin() + from, calls.begin() + to, journalSync), calls.begin() + to)
          << file << " synced in a round of its own";
    }
    const auto rest = std::max({invoices, lastAt('S', "esemeny.dbf"), lastAt('S', "paramet.dbf")});
    EXPECT_EQ(std::count(calls.begin() + rest, calls.end(), journalSync), 1);
  }
  EXPECT_EQ(d.rows("esemeny").size(), events + 1);
  EXPECT_FALSE(RunJournal().unfinished());
}

// A run killed in its second unit: the other workstation's billing task (here the start's
// recovery, as "Befizetések karbantartása" does it) undoes the open unit and says whose
// task it was, when it was started and where to finish it; the killed workstation's next
// start, with nothing left to undo, says that its run waits to be finished and who undid
// its broken-off step. The run's first unit stays.
TEST(ChargingJournal, AfterAKilledRunTheUndoAndEveryStartSayWhoseRunItWasAndWhereToFinishIt) {
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  apptest::DataDir d;
  fixture(d);
  mainRoad(d);
  const int batch = ChargeRun::batchSize();
  dorvanw::shell::ScopeExit back([&] { ChargeRun::batchSize() = batch; });
  ChargeRun::batchSize() = 1;
  int numbers = 0;
  ASSERT_EQ(apptest::runKilledBeforeStep(RunJournal::onWrite(), 1 << 20,
                                         [&] {
                                           RunJournal::onWrite() = [&] {
                                             if (JournalUnit::writeKind() == "number" && ++numbers == 2)
                                               ::_exit(apptest::kKilledBeforeWrite);
                                           };
                                           chargeWithJournal();
                                         }),
            apptest::kKilledBeforeWrite);
  const std::string ws = workstation();
  const std::string notice = "A terhelés véglegesítése (2024.03.01 - 2024.03.31) félbeszakadt; indította: " + ws +
                             ", <idő>.";
  const std::string finish = "\r\rA már lezárt lépései megmaradtak. A futást a \"Igények és számlázás / Terhelés "
                             "véglegesítése\" menüpont fejezi be.";
  recoverAtStart();
  ASSERT_EQ(boxes.texts().size(), 2u);
  EXPECT_EQ(apptest::timesBlanked(boxes.texts()[0]),
            "Egy félbeszakadt művelet lépéseit visszavontam:\r\rTerhelés véglegesítése, indította: " + ws +
                ", <idő>\r\rA terhelés véglegesítésének már lezárt lépései megmaradtak; a futást a \"Igények és "
                "számlázás / Terhelés véglegesítése\" menüpont fejezi be.\r\rA visszavonás az eseménynaplóban is "
                "olvasható (\"Karbantartás / Esemény file lekérdezése\" menüpont).");
  EXPECT_EQ(apptest::timesBlanked(boxes.texts()[1]),
            notice + "\rFélbemaradt lépését visszavonta: " + ws + ", <idő>." + finish);
  EXPECT_EQ(d.rows("szlafej").size(), 1u) << "the first person's invoice stays";
  // The killed workstation's next start.
  recoverAtStart();
  ASSERT_EQ(boxes.texts().size(), 3u);
  EXPECT_EQ(apptest::timesBlanked(boxes.texts()[2]), apptest::timesBlanked(boxes.texts()[1]));
  EXPECT_EQ(str(d.rows("esemeny").back(), "ESZOV"), "Visszavonva: Terhelés véglegesítése");
}

// The closing's event record joins the last batch's writes: kept back with them, it reaches
// the event log whole after the sync of the journal that the batch's invoices wait for,
// where its intention and then its filled record each waited for a sync of their own.
TEST(ChargingJournal, TheClosingsEventRecordWaitsForNoJournalSyncOfItsOwn) {
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  apptest::DataDir d;
  fixture(d);
  mainRoad(d);
  std::pair<int, int> log, invoices;
  {
    const testfault::CallOrder order;
    chargeWithJournal();
    log = order.syncsBeforeWrites("esemeny.dbf", "terheles.jnl");
    invoices = order.syncsBeforeWrites("szlafej.dbf", "terheles.jnl");
  }
  EXPECT_EQ(d.rows("esemeny").size(), 1u);
  ASSERT_GE(invoices.second, 1);
  EXPECT_EQ(log.first, log.second) << "the record's writes wait for no sync between them";
  EXPECT_EQ(log.second, invoices.second);
}

// The run's end empties the journal; a unit another process opened during the run and left
// open when it died keeps it, for the next billing task to undo.
TEST(ChargingJournal, TheRunsEndEmptiesTheJournalUnlessAnotherUnitIsOpen) {
  for (bool other : {false, true}) {
    SCOPED_TRACE(other ? "another unit left open" : "the run alone");
    apptest::Boxes boxes;
    apptest::CapturedLists lists;
    apptest::DataDir d;
    fixture(d);
    mainRoad(d);
    // Another workstation's unit, open while the run ends (one whose workstation died would
    // be undone at the run's next lock).
    std::optional<testproc::OtherWorkstation> elsewhere;
    if (other)
      RunJournal::onWrite() = [&] {
        if (elsewhere) return;
        elsewhere.emplace([] { (new JournalUnit)->begin("befiz"); });
      };
    chargeWithJournal();
    RunJournal::onWrite() = nullptr;
    const std::string journal = platform::memvarGet("pub_ut")->text() + "terheles.jnl";
    EXPECT_EQ(std::filesystem::file_size(journal) == 0, !other);
    EXPECT_FALSE(RunJournal().unfinished());
    if (other) {
      elsewhere.reset();
      EXPECT_TRUE(undoBrokenUnits());
    }
  }
}

// While another workstation holds a day line and an invoice item, the run cannot hold those
// tables whole and locks each record it writes in turn: the tables end as without it.
TEST(ChargingJournal, WithRecordsHeldElsewhereTheRunLocksRecordByRecordToTheSameEnd) {
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  auto prepare = [](apptest::DataDir& d) {
    fixture(d);
    mainRoad(d);
    d.add("szlatet", {{{"TSZLASZ", Value(50)}, {"TSORSZ", Value(50)}, {"TNEV1", Value("Régi tétel")}}});
  };
  std::map<std::string, std::vector<std::string>> alone;
  {
    apptest::DataDir d;
    prepare(d);
    chargeWithJournal();
    alone = written(d);
  }
  apptest::DataDir d;
  prepare(d);
  {
    // Zöld Ede's April line, which the run leaves, and the earlier invoice's item.
    apptest::OtherWorkstation other([] {
      for (const auto& [table, record] : {std::pair<const char*, long>{"inka", 8}, {"szlatet", 1}}) {
        kerno::NYIT(Value(0), table, false, "OTHER" + std::string(table));
        db::DBGOTO(record);
        db::DBRLOCK(record);
      }
    });
    ASSERT_TRUE(other.ready());
    chargeWithJournal();
  }
  EXPECT_EQ(written(d), alone);
}

// An order save as the calendar makes it: Kiss Anna's record locked (waiting) first, then her
// lines of the 4th and the 6th each locked, changed to 300 and written; `between` runs
// between the two lines, with the person still locked.
void orderSave(const std::function<void()>& between) {
  kerno::NYIT(Value(0), "atorzs", false, std::string("OSAVE"));
  for (db::DBGOTOP(); !db::DBEOF() && platform::TRIM(db::fieldGetByName("KOD").textOr()) != "00001"; db::DBSKIP(1)) {
  }
  kerno::REC_LOCK();
  kerno::NYIT(Value(0), "inka", false, std::string("OSAVEI"));
  const auto saveLine = [](int day) {
    db::DBSELECTAREA("OSAVEI");
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1))
      if (platform::TRIM(db::fieldGetByName("IG_KOD").textOr()) == "00001" &&
          db::fieldGetByName("DATUM").date() == ymd(2024, 3, day))
        break;
    kerno::REC_LOCK();
    db::fieldPutByName("TADAG", Value(300));
    db::DBCOMMIT();
    db::DBRUNLOCK(db::RECNO());
  };
  saveLine(4);
  between();
  saveLine(6);
  db::DBCLOSEAREA();
  db::DBSELECTAREA("OSAVE");
  db::DBUNLOCK();
  db::DBCLOSEAREA();
}

// A run that charges record by record (here without a journal; with one, while another
// workstation holds one of the tables) meets an order save of another workstation half
// way: it waits for the person the save holds, and charges the calendar as the save leaves
// it, never half saved, nor finalises a line the save is still to change.
TEST(ChargingOrders, ARunChargesACalendarSavedMeanwhileWholeNeverHalf) {
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  std::map<std::string, std::vector<std::string>> saved;
  const auto charge = [] {
    ChargeRun r;
    r.kezd = ymd(2024, 3, 1);
    r.veg = ymd(2024, 3, 31);
    r.run();
    db::DBCLOSEALL();
  };
  {
    apptest::DataDir d;
    fixture(d);
    mainRoad(d);
    orderSave([] {});
    charge();
    saved = written(d);
  }
  apptest::DataDir d;
  fixture(d);
  mainRoad(d);
  int half[2], go[2];
  ASSERT_EQ(::pipe(half), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    orderSave([&] {
      (void)!::write(half[1], "h", 1);
      // Until the run has read the person, or for a second where the run waits for her.
      pollfd p{go[0], POLLIN, 0};
      ::poll(&p, 1, 1000);
    });
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(half[0], &c, 1), 1);
  bool told = false;
  ChargeRun::onPersonRead() = [&] {
    if (!told) (void)!::write(go[1], "g", 1);
    told = true;
  };
  dorvanw::shell::ScopeExit noHook([] { ChargeRun::onPersonRead() = nullptr; });
  charge();
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {half[0], half[1], go[0], go[1]}) ::close(fd);
  EXPECT_EQ(differences(written(d), saved), "");
}

// Runs steps in a child process inside an open unit of a run that holds the table whole,
// and ends the child there: a run broken off at that point.
void brokenOffHolding(const char* table, const std::function<void(RunJournal&)>& steps) {
  const pid_t child = ::fork();
  if (child == 0) {
    RunJournal journal;
    journal.start(ymd(2024, 3, 1), ymd(2024, 3, 31), "2024");
    journal.begin();
    kerno::NYIT(Value(0), table);
    if (!db::FLOCK()) ::_exit(1);
    steps(journal);
    ::_exit(9);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 9);
}

// Items appended under the table's file lock get their numbers only at the unlock: a run
// killed after journalling them but before the unlock leaves those numbers free, and the
// record another workstation appends under one meanwhile is not the run's to undo.
TEST(ChargingJournal, ARecordAppendedUnderAnUnwrittenItemsNumberStays) {
  apptest::Boxes boxes;
  apptest::DataDir d;
  fixture(d);
  const std::size_t before = d.rows("szlatet").size();
  // Broken off before the unlock writes the item.
  brokenOffHolding("szlatet", [](RunJournal& journal) {
    journal.adding(false);
    kerno::ADD_REC();
    db::fieldPutByName("TNEV1", Value("Félbemaradt tétel"));
    db::Workspace::current().currentArea().flush();
    journal.appended(true);
    journal.flush();
  });
  ASSERT_EQ(d.rows("szlatet").size(), before) << "the item never reached the table";
  {
    // As a workstation of an earlier version appends it, which does not undo a dead unit
    // before it writes (this one's would have undone the run's step first).
    const auto hook = std::exchange(db::beforeLockHook, nullptr);
    d.add("szlatet", {{{"TNEV1", Value("Másik gép tétele")}}});
    db::beforeLockHook = hook;
  }
  EXPECT_TRUE(undoBrokenUnits());
  db::DBCLOSEALL();
  kerno::NYIT(Value(0), "szlatet");
  db::DBGOTO(static_cast<long>(before) + 1);
  EXPECT_EQ(platform::TRIM(db::fieldGetByName("TNEV1").textOr()), "Másik gép tétele");
  EXPECT_FALSE(db::DELETED()) << "another workstation's record under the same number";
  db::DBCLOSEALL();
}

// An item the broken-off unit appended and wrote is cut back when the undo has the table
// alone, index keys and all; while another workstation has the table open, the table
// cannot shrink under it and the item is only deleted.
TEST(ChargingJournal, AnAppendedItemIsCutBackWhenTheUndoHasTheTableAlone) {
  apptest::Boxes boxes;
  for (bool elsewhere : {false, true}) {
    SCOPED_TRACE(elsewhere ? "open on another workstation" : "the table alone");
    apptest::DataDir d;
    fixture(d);
    const auto before = d.records("szlatet");
    brokenOffHolding("szlatet", [](RunJournal& journal) {
      journal.adding(false);
      kerno::ADD_REC();
      db::fieldPutByName("TSZLASZ", Value(77));
      db::fieldPutByName("TNEV1", Value("Félbemaradt tétel"));
      db::Workspace::current().currentArea().flush();
      journal.appended(true);
      journal.flush();
      db::DBCOMMIT();
    });
    ASSERT_EQ(d.records("szlatet").size(), before.size() + 1) << "the item reached the table";
    {
      std::optional<apptest::OtherWorkstation> other;
      if (elsewhere) other.emplace([] { kerno::NYIT(Value(0), "szlatet"); });
      EXPECT_TRUE(undoBrokenUnits());
    }
    auto after = d.records("szlatet");
    if (elsewhere) {
      ASSERT_EQ(after.size(), before.size() + 1);
      EXPECT_TRUE(after.back().at("*").logical());
      after.pop_back();
    }
    EXPECT_EQ(rowsText(after), rowsText(before));
    if (!elsewhere) {
      kerno::NYIT(Value(0), "szlatet");
      EXPECT_EQ(db::ORDKEYCOUNT(), static_cast<long>(before.size())) << "the item's keys went with it";
      db::DBCLOSEALL();
    }
  }
}

// The first day line charged by the run, journalled before and after.
void chargeTheDayLine(RunJournal& journal) {
  db::DBGOTO(1);
  journal.before();
  db::fieldPutByName("ZARVA", Value("*"));
  db::fieldPutByName("STADAG", Value(500));
  db::fieldPutByName("OKSZLA", Value("1/2024"));
  journal.after();
}

// A day line the run changed under its file lock reaches the file at the unlock. Broken off
// before it, the line is as it was, and another workstation may change it before the undo:
// the undo leaves that change; broken off after it, the undo puts the line back.
// The journal of an earlier version, which kept the record as the unit left it as a copy of
// its bytes rather than their hash, is undone alike (copied).
TEST(ChargingJournal, TheUndoPutsBackOnlyDayLinesStillAsTheRunLeftThem) {
  apptest::Boxes boxes;
  for (const auto& [copied, written] : {std::pair{false, false}, {false, true}, {true, false}, {true, true}}) {
    SCOPED_TRACE(std::string(written ? "the change was written" : "the change was not written") +
                 (copied ? ", a copy in the journal" : ""));
    apptest::DataDir d;
    const std::string left = platform::memvarGet("pub_ut")->text() + "left.bin";
    line(d, "00001", 4, 500);
    // Bytes the journal escapes come back as they were.
    kerno::NYIT(Value(0), "inka");
    ASSERT_TRUE(db::DBRLOCK(1));
    db::fieldPutByName("OKSZLA", Value("a\\b\tc"));
    db::DBCOMMIT();
    db::DBCLOSEALL();
    brokenOffHolding("inka", [&](RunJournal& journal) {
      chargeTheDayLine(journal);
      std::ofstream(left, std::ios::binary) << db::Workspace::current().currentArea().fieldsBytes();
      db::Workspace::current().currentArea().flush();
      journal.flush();
      if (written) db::DBUNLOCK();
    });
    if (copied) {
      // The hash line becomes the copy line an earlier version wrote.
      const std::string path = platform::memvarGet("pub_ut")->text() + "terheles.jnl";
      std::stringstream in, bytes;
      in << std::ifstream(path, std::ios::binary).rdbuf();
      bytes << std::ifstream(left, std::ios::binary).rdbuf();
      std::string escaped;
      for (const char c : bytes.str()) escaped += c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\\' ? "\\\\" : std::string(1, c);
      std::string text = in.str(), out;
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        std::string line = text.substr(at, end - at);
        if (line.rfind("AFTERH\t", 0) == 0) {
          // Its end mark stays at its end.
          const std::string_view mark = dorvanw::journal::kLineEnd;
          line.resize(line.size() - mark.size());
          line = "AFTER" + line.substr(6, line.rfind('\t') - 6) + "\t" + escaped + std::string(mark);
        }
        out += line + "\n";
        at = end + 1;
      }
      ASSERT_NE(out.find("\nAFTER\t"), std::string::npos);
      std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
    }
    ASSERT_EQ(platform::TRIM(d.rows("inka")[0]["ZARVA"].textOr()), written ? "*" : "");
    if (!written) {
      // Another workstation (of an earlier version) cancels the meal meanwhile.
      const apptest::EarlierVersion earlier;
      kerno::NYIT(Value(0), "inka");
      db::DBGOTO(1);
      ASSERT_TRUE(db::DBRLOCK(1));
      db::fieldPutByName("TADAG", Value(0));
      db::DBCOMMIT();
      db::DBCLOSEALL();
    }
    EXPECT_TRUE(undoBrokenUnits());
    db::DBCLOSEALL();
    const auto rows = d.rows("inka");
    EXPECT_EQ(platform::TRIM(rows[0].at("ZARVA").textOr()), "");
    EXPECT_EQ(rows[0].at("STADAG").numOr(-1), 0);
    EXPECT_EQ(platform::TRIM(rows[0].at("OKSZLA").textOr()), "a\\b\tc");
    EXPECT_EQ(rows[0].at("TADAG").numOr(-1), written ? 500 : 0) << "the other workstation's change stays";
  }
}

// A day line the run changed while the table keeps it back (its file lock kept) is
// journalled by the fields the change made, their old and new bytes, never by the whole
// record twice. A write of it that a full disk cut short (its first bytes new, the rest
// old) is put back whole by the undo; one written whole, as it was.
TEST(ChargingJournal, AKeptBackDayLineIsJournalledByTheFieldsItsChangeMadeAndACutWriteOfItIsPutBackWhole) {
  apptest::Boxes boxes;
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "its write cut short" : "written whole");
    apptest::DataDir d;
    line(d, "00001", 4, 500);
    db::DBCLOSEALL();
    const std::string table = platform::memvarGet("pub_ut")->text() + "inka.dbf";
    const auto fileBytes = [&] {
      std::stringstream in;
      in << std::ifstream(table, std::ios::binary).rdbuf();
      return in.str();
    };
    const std::string old = fileBytes();
    brokenOffHolding("inka", [](RunJournal& journal) {
      db::Workspace::current().currentArea().keepFileLock(true);
      chargeTheDayLine(journal);
      db::Workspace::current().currentArea().flush();
      journal.flush();
      db::Workspace::current().currentArea().keepFileLock(false);
      db::DBUNLOCK();
    });
    const std::string journalText = [] {
      std::stringstream in;
      in << std::ifstream(platform::memvarGet("pub_ut")->text() + "terheles.jnl", std::ios::binary).rdbuf();
      return in.str();
    }();
    EXPECT_NE(journalText.find("\nCHG\t"), std::string::npos);
    EXPECT_EQ(journalText.find("\nRAW\t"), std::string::npos) << "no whole before-image";
    EXPECT_EQ(journalText.find("1/2024"), journalText.rfind("1/2024")) << "the new bytes once";
    std::string now = fileBytes();
    ASSERT_EQ(now.size(), old.size());
    ASSERT_NE(now, old) << "the change reached the table";
    if (cut) {
      // The record's bytes from the middle of what the change made on as they were.
      const std::size_t header = static_cast<unsigned char>(old[8]) | static_cast<unsigned char>(old[9]) << 8;
      const std::size_t length = static_cast<unsigned char>(old[10]) | static_cast<unsigned char>(old[11]) << 8;
      std::size_t first = header + length, last = header;
      for (std::size_t i = header; i < header + length; ++i)
        if (now[i] != old[i]) {
          first = std::min(first, i);
          last = i;
        }
      ASSERT_LT(first, last);
      for (std::size_t i = (first + last) / 2 + 1; i < header + length; ++i) now[i] = old[i];
      std::ofstream(table, std::ios::binary | std::ios::trunc) << now;
    }
    EXPECT_TRUE(undoBrokenUnits());
    db::DBCLOSEALL();
    const auto rows = d.rows("inka");
    EXPECT_EQ(platform::TRIM(rows[0].at("ZARVA").textOr()), "");
    EXPECT_EQ(rows[0].at("STADAG").numOr(-1), 0);
    EXPECT_EQ(platform::TRIM(rows[0].at("OKSZLA").textOr()), "");
    EXPECT_EQ(rows[0].at("TADAG").numOr(-1), 500);
    EXPECT_EQ(fileBytes().substr(0, old.size() - 1).substr(32), old.substr(0, old.size() - 1).substr(32))
        << "the record as it was, byte for byte";
  }
}

TEST(ChargingJournal, TheMenuTaskFinishesABrokenOffRunPastItsOwnUnprintedInvoices) {
  apptest::Boxes boxes;
  apptest::CapturedLists unread;
  apptest::DataDir d;
  fixture(d);
  mainRoad(d);
  const pid_t child = ::fork();
  if (child == 0) {
    int numbers = 0;
    ChargeRun::batchSize() = 1;  // each person a unit of their own
    RunJournal::onWrite() = [&] {
      // The second person's number is taken: the first person's invoice is complete.
      if (JournalUnit::writeKind() == "number" && ++numbers == 2) ::_exit(9);
    };
    chargeWithJournal();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 9);
  ASSERT_FALSE(d.rows("szlafej").empty()) << "an unprinted invoice of the broken-off run";
  EXPECT_EQ(S_AUTO().numOr(-1), 0);
  ASSERT_FALSE(boxes.texts().empty());
  EXPECT_EQ(boxes.texts()[0],
            "A legutóbbi terhelés véglegesítése félbeszakadt. A félbemaradt lépést visszavontam, a futást most "
            "befejezem.");
  const auto heads = d.rows("szlafej");
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(num(heads[0], "ESZOSSZ"), 1600);
  EXPECT_EQ(num(heads[1], "ESZOSSZ"), 500);
  EXPECT_EQ(num(heads[1], "ESZLASZ"), 102) << "the undone unit's number was given back";
  const auto events = d.rows("esemeny");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(str(events[0], "ESZOV"), "Visszavonva: Terhelés véglegesítése");
  EXPECT_FALSE(RunJournal().unfinished());
}


// The names of the item lines of the invoices in record order.
std::vector<std::string> itemNames(const apptest::DataDir& d) {
  std::vector<std::string> out;
  for (const auto& r : d.rows("szlatet")) out.push_back(str(r, "TNEV1"));
  return out;
}

// Edition "QUELM": the meal item names the menu beside the person and is priced per
// portion when discounts are shown; the discount items carry no text of their own.
TEST_F(Charging, TheQuelmEditionNamesTheMenuAndPricesPerPortion) {
  platform::setPub("pub_kedvkell", Value(true));
  platform::setPub("p_valtozat", Value("QUELM"));
  d.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
  line("00001", 4, 250, "3");
  line("00001", 5, 250, "3");
  run();
  EXPECT_EQ(items(), "101/0001 2 393.70 1000|101/0002 0 -394.00 -500|");
  EXPECT_EQ(itemNames(d), (std::vector<std::string>{"Étkezési térítési díj- március (Ebéd-menü Kiss Anna)",
                                                    "Étkezési térítési díj kedvezménye"}));
  EXPECT_EQ(d.rows("szlafej").at(0).at("ETDAT").date(), ymd(2024, 3, 31));
}

// A lunch and a snack of one month are two items: each names its menu, so that a parent can
// tell them apart; an invoice of one menu names none.
TEST_F(Charging, TwoMenusOfOneMonthNameTheirMenuOnTheInvoice) {
  platform::setPub("pub_kedvkell", Value(true));
  d.menu("0002", "Tízórai");
  d.rate("0002", "1", 200, ymd(2000, 1, 1));
  d.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
  d.person("00002", "Nagy Béla", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0002")}});
  for (int day : {4, 5}) {
    line("00001", day, 500);
    d.add("inka", {{{"IG_KOD", Value("00001")}, {"DATUM", Value(ymd(2024, 3, day))}, {"MENU_K", Value("0002")},
                    {"TMOD", Value("1")}, {"TADAG", Value(200)}}});
    line("00002", day, 500);
  }
  run();
  EXPECT_EQ(itemNames(d), (std::vector<std::string>{"Étkezési térítési díj- március (Ebéd-menü Kiss Anna)",
                                                    "Étkezési térítési díj- március (Tízórai-menü Kiss Anna)",
                                                    "Étkezési térítési díj- március (Nagy Béla)"}));
  EXPECT_EQ(items(), "101/0001 1 787.00 1000|101/0001 1 315.00 400|102/0001 1 787.00 1000|");
}

// Days of a charged month cancelled and credited on the next invoice beside its meals: each
// of the invoice's lines can be told from the others. The credit and meal items name their
// menu where the person had two, and each discount item names the month and menu it goes
// with; a discount item of an invoice's one meal item stays bare.
TEST_F(Charging, CreditsAndDiscountItemsNameTheirMenuAndMonthWhereTwoWouldReadTheSame) {
  platform::setPub("pub_kedvkell", Value(true));
  d.menu("0002", "Kiszállít.");
  d.rate("0002", "1", 200, ymd(2000, 1, 1));
  d.rate("0002", "3", 100, ymd(2000, 1, 1));
  const auto day = [&](const std::string& person, int month, int dayOfMonth, const std::string& menu, double fee,
                       bool cancelled) {
    d.add("inka", {{{"IG_KOD", Value(person)}, {"DATUM", Value(ymd(2024, month, dayOfMonth))}, {"MENU_K", Value(menu)},
                    {"TMOD", Value("3")}, {"TADAG", Value(cancelled ? 0 : fee)}, {"STADAG", Value(cancelled ? fee : 0)},
                    {"UTALT", Value(cancelled ? "L" : " ")}, {"ZARVA", Value(cancelled ? "*" : " ")},
                    {"OKSZLA", Value(cancelled ? "90/2024" : "")}}});
  };
  // Lunch and delivery of February cancelled, both ordered in March; one menu over two months;
  // one menu in March alone.
  d.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}, {"TKOD", Value("3")}});
  d.person("00002", "Nagy Béla", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0002")}, {"TKOD", Value("3")}});
  d.person("00003", "Tóth Cili", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}, {"TKOD", Value("3")}});
  for (const auto& [menu, fee] : {std::pair{"0001", 250.0}, std::pair{"0002", 100.0}}) {
    day("00001", 2, 5, menu, fee, true);
    day("00001", 3, 4, menu, fee, false);
  }
  day("00002", 2, 5, "0001", 250, true);
  day("00002", 3, 4, "0001", 250, false);
  day("00003", 3, 4, "0001", 250, false);
  run();
  std::vector<std::string> got;
  for (const auto& r : d.rows("szlatet")) got.push_back(n(num(r, "BELAD")) + " " + str(r, "TNEV1"));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "-500 Étkezési térítési díj- február (Ebéd-menü Kiss Anna)",
                     "250 Étkezési térítési díj kedvezménye- február (Ebéd-menü)",
                     "-200 Étkezési térítési díj- február (Kiszállít.-menü Kiss Anna)",
                     "100 Étkezési térítési díj kedvezménye- február (Kiszállít.-menü)",
                     "500 Étkezési térítési díj- március (Ebéd-menü Kiss Anna)",
                     "-250 Étkezési térítési díj kedvezménye- március (Ebéd-menü)",
                     "200 Étkezési térítési díj- március (Kiszállít.-menü Kiss Anna)",
                     "-100 Étkezési térítési díj kedvezménye- március (Kiszállít.-menü)",
                     "-500 Étkezési térítési díj- február (Nagy Béla)",
                     "250 Étkezési térítési díj kedvezménye- február",
                     "500 Étkezési térítési díj- március (Nagy Béla)",
                     "-250 Étkezési térítési díj kedvezménye- március",
                     "500 Étkezési térítési díj- március (Tóth Cili)",
                     "-250 Étkezési térítési díj kedvezménye"}))
      << ::testing::PrintToString(got);
}

// Lines alike in every field the price reads, on days of two months and on both sides of a
// price change, each go to the breakdown row of their own month and full price.
TEST_F(Charging, LinesAlikeAcrossMonthsAndAPriceChangeAreBrokenDownByMonthAndFullPrice) {
  platform::setPub("pub_kedvkell", Value(true));
  d.rate("0001", "1", 600, ymd(2024, 3, 15));
  d.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
  line("00001", 20, 500, "1", " ", " ", 0, 2);  // never invoiced, before the period
  for (int day : {4, 14, 15, 20}) line("00001", day, 500);
  line("00001", 27, 500, "1", " ", " ", 0, 2);
  run();
  EXPECT_EQ(items(), "101/0001 1 787.00 1000|101/0001 1 787.00 1000|101/0001 1 945.00 1200|101/0011 0 -157.00 -200|");
}

// Without discounts shown the editions with meal kinds name supplements and cancellations
// by month, "OSTRA" with its own words.
TEST_F(Charging, TheMealKindsAreNamedByEdition) {
  const struct {
    const char* edition;
    const char* supplement;
    const char* cancellation;
  } cases[] = {{"QUELM", "- 02 havi pót", "- 03 havi lemond"}, {"OSTRA", "- 02 havi hátralék", "- 03 havi túlfizetés"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edition);
    apptest::DataDir dd;
    fixture(dd);
    platform::setPub("p_valtozat", Value(c.edition));
    dd.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
    ::line(dd, "00001", 4, 500);
    ::line(dd, "00001", 20, 500, "1", " ", " ", 0, 2);  // never invoiced, before the period
    ::line(dd, "00001", 5, 0, "1", "L", "*", 500);
    run();
    EXPECT_EQ(itemNames(dd), (std::vector<std::string>{"Étkezési térítési díj- március (Kiss Anna)",
                                                       std::string("Étkezési térítési díj") + c.cancellation,
                                                       std::string("Étkezési térítési díj") + c.supplement}));
    EXPECT_EQ(num(dd.rows("szlafej").at(0), "ESZOSSZ"), 500);
  }
}

// A committee's delivery discount (the person's step, or the step of a dated history row
// from its day on) shows as two discount items after the full delivery price, named by the
// delivery and by the step in force at the last delivered meal.
TEST_F(Charging, DeliveryDiscountStepsByPersonAndByDatedHistory) {
  platform::setPub("pub_kedvkell", Value(true));
  d.delivery("1", "Alap", 100);
  d.delivery("2", "Kedvezményes", 80);
  for (const char* person : {"00001", "00002"}) {
    d.person(person, std::string("Név ") + person, "001",
             {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}, {"KISZALL", Value("2")}, {"BIZEBED", Value(3)}});
    for (int day : {4, 5, 6}) line(person, day, 500);
  }
  d.history("00002", "EBEDBIZ", "5", ymd(2024, 3, 5));  // free delivery from the 5th
  run();
  std::map<std::string, std::vector<std::string>> discounts;  // by invoice: "code amount name"
  for (const auto& r : d.rows("szlatet"))
    if (str(r, "TCIKKSZ") == "0008" || str(r, "TCIKKSZ") == "0012")
      discounts[n(num(r, "TSZLASZ"))].push_back(str(r, "TCIKKSZ") + " " + n(num(r, "BELAD")) + " " + str(r, "TNEV1"));
  ASSERT_EQ(discounts.size(), 2u);
  // Full price 3 x 100, the delivery's own 3 x 80, half of it by the step: 3 x 40.
  EXPECT_EQ(discounts["101"], (std::vector<std::string>{"0008 -60 Ebédszállítás kedvezménye- Kedvezményes a kezdetektől",
                                                         "0012 -120 Ebédszállítás biz.kedv.- 50% kedv. a kezdetektől"}));
  // 40 on the 4th, nothing from the 5th.
  EXPECT_EQ(discounts["102"], (std::vector<std::string>{"0008 -60 Ebédszállítás kedvezménye- Kedvezményes a kezdetektől",
                                                         "0012 -200 Ebédszállítás biz.kedv.- 100% kedv. 2024.03.05-tól"}));
}

// Persons one after the other, each priced by their own delivery and committee step, whether
// their price is the same on every day (no dated row) or follows a dated row: nothing of one
// person's delivery price is taken for the next.
TEST_F(Charging, EachPersonsDeliveryIsPricedByTheirOwnRows) {
  platform::setPub("pub_kedvkell", Value(true));
  d.delivery("1", "Alap", 100);
  d.delivery("2", "Kedvezményes", 80);
  const struct {
    const char *person, *delivery;
    int step;
  } persons[] = {{"00001", "2", 3}, {"00002", "1", 4}, {"00003", "2", 5}, {"00004", "1", 2}};
  for (const auto& p : persons) {
    d.person(p.person, std::string("Név ") + p.person, "001",
             {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}, {"KISZALL", Value(p.delivery)}, {"BIZEBED", Value(p.step)}});
    for (int day : {4, 5, 6}) line(p.person, day, 500);
  }
  d.history("00003", "EBEDBIZ", "1", ymd(2024, 3, 5));  // no step from the 5th
  run();
  std::map<std::string, std::string> discounts;  // by invoice: "code amount name|"
  for (const auto& r : d.rows("szlatet"))
    if (str(r, "TCIKKSZ") == "0008" || str(r, "TCIKKSZ") == "0012")
      discounts[n(num(r, "TSZLASZ"))] += str(r, "TCIKKSZ") + " " + n(num(r, "BELAD")) + " " + str(r, "TNEV1") + "|";
  EXPECT_EQ(discounts, (std::map<std::string, std::string>{
                           {"101", "0008 -60 Ebédszállítás kedvezménye- Kedvezményes a kezdetektől|"
                                   "0012 -120 Ebédszállítás biz.kedv.- 50% kedv. a kezdetektől|"},
                           {"102", "0012 -225 Ebédszállítás biz.kedv.- 75% kedv. a kezdetektől|"},
                           {"103", "0008 -60 Ebédszállítás kedvezménye- Kedvezményes a kezdetektől|"
                                   "0012 -80 Ebédszállítás biz.kedv.- 100% kedv. a kezdetektől|"},
                           {"104", "0012 -75 Ebédszállítás biz.kedv.- 25% kedv. a kezdetektől|"},
                       }));
}

// A person whose delivery and committee step both change within the month: each day's
// delivery is priced by the rows in force that day, and the items are named by those in
// force at the last delivered meal.
TEST_F(Charging, DeliveryPricedByTheHistoryRowsInForceOnEachDay) {
  platform::setPub("pub_kedvkell", Value(true));
  d.delivery("1", "Alap", 100);
  d.delivery("2", "Kedvezményes", 80);
  d.person("00001", "Kiss Anna", "001",
           {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}, {"KISZALL", Value("2")}, {"BIZEBED", Value(3)}});
  for (int day : {4, 5, 6, 7, 8}) line("00001", day, 500);
  d.history("00001", "EBEDBIZ", "4", ymd(2024, 3, 5));
  d.history("00001", "EBEDSZA", "1", ymd(2024, 3, 7));
  d.history("00001", "EBEDBIZ", "3", ymd(2024, 3, 8));
  run();
  std::vector<std::string> delivery;  // "code amount name"
  for (const auto& r : d.rows("szlatet"))
    if (str(r, "TCIKKSZ") >= "0007")
      delivery.push_back(str(r, "TCIKKSZ") + " " + n(num(r, "BELAD")) + " " + str(r, "TNEV1"));
  // The delivery's own 80 to the 6th, the full 100 from the 7th; the step 50 % on the 4th,
  // 75 % from the 5th, 50 % again on the 8th: 40 + 2 x 60 + 75 + 50.
  EXPECT_EQ(delivery, (std::vector<std::string>{"0008 -60 Ebédszállítás kedvezménye- Alap 2024.03.07-tól",
                                                "0012 -285 Ebédszállítás biz.kedv.- 50% kedv. 2024.03.08-tól"}));
}

// A fee lowered by a fee-only change ("M") is a cancellation without a delivered meal; a
// fee raised by a change with delivery ("V") a supplement with one. With discounts shown
// both count in the month's breakdown row with their sign.
TEST_F(Charging, AFeeOnlyChangeDownAndAChangeWithDeliveryUp) {
  const struct {
    bool kedvkell;
    const char* items;
  } cases[] = {
      {false, "101/0001 1 393.70 500|101/0001 -1 78.74 -100|101/0001 1 78.74 100|101/0005 2 62.99 160|"},
      {true, "101/0001 1 394.00 500|101/0005 2 78.74 200|101/0008 0 -31.00 -40|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kedvkell ? "discounts shown" : "without discounts");
    apptest::DataDir dd;
    fixture(dd);
    platform::setPub("p_valtozat", Value("BELLO"));
    platform::setPub("pub_kedvkell", Value(c.kedvkell));
    dd.delivery("1", "Alap", 100);
    dd.delivery("2", "Kedvezményes", 80);
    dd.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}, {"KISZALL", Value("2")}});
    ::line(dd, "00001", 4, 500);
    ::line(dd, "00001", 6, 400, "1", "M", "*", 500);
    ::line(dd, "00001", 7, 600, "1", "V", "*", 500);
    run();
    std::string got;
    for (const auto& r : dd.rows("szlatet"))
      got += n(num(r, "TSZLASZ")) + "/" + str(r, "TCIKKSZ") + " " + n(num(r, "TMENNY")) + " " + n(num(r, "TELAD"), 2) +
             " " + n(num(r, "BELAD")) + "|";
    EXPECT_EQ(got, c.items);
    EXPECT_EQ(num(dd.rows("szlafej").at(0), "ESZOSSZ"), 660);
    if (!c.kedvkell) {
      const auto names = itemNames(dd);
      EXPECT_EQ(names.at(1), "Étkezési térítési díj- 03 havi lemond");
      EXPECT_EQ(names.at(2), "Étkezési térítési díj- 03 havi pót");
    } else {
      EXPECT_EQ(itemNames(dd).at(2), "Ebédszállítás kedvezménye- Kedvezményes a kezdetektől");
    }
    for (const auto& r : dd.rows("inka")) EXPECT_EQ(r.at("OKSZLA").text(), "       101/2024");
  }
}

// A line invoiced earlier whose fee changed has its saved fee settled once: the discount
// items of the difference name the earlier invoice, the saved line and the changed-line
// copy carry the new mark. A person not invoiced still has the saved line marked, with
// the number 0, and a later run charges that line as an ordinary one.
TEST_F(Charging, ASavedLineIsResettledOnceAndTheChangedLineCopyRemembersItsInvoice) {
  platform::setPub("pub_kedvkell", Value(true));
  const std::string earlier = "       100/2024";
  for (const char* person : {"00001", "00002"}) {
    d.person(person, std::string("Név ") + person, "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}});
    line(person, 4, 250, "3", "M", "*", 500);  // fee type changed after invoice 100
    line(person, 5, 500);
    d.add("ment_ink", {{{"IG_KOD", Value(person)}, {"DATUM", Value(ymd(2024, 3, 4))}, {"MENU_K", Value("0001")},
                        {"TADAG", Value(500)}, {"STADAG", Value(500)}, {"ALAPFT", Value(500)}, {"KEDV", Value(0)},
                        {"KEDV2", Value(0)}, {"SZLASZ", Value(earlier)}}});
    d.add("storno", {{{"IG_KOD", Value(person)}, {"DATUM", Value(ymd(2024, 3, 4))}, {"MENU_K", Value("0001")},
                      {"OKSZLA", Value(earlier)}}});
  }
  d.voucher("00002", "202403", 1000);  // more than the charges: not invoiced
  run();
  EXPECT_EQ(items(), "101/0002 0 -197.00 -250|101/0001 1 394.00 500|");
  EXPECT_EQ(itemNames(d).at(0), "Étkezési térítési díj kedvezménye- korrekció (" + earlier + ")");
  EXPECT_EQ(num(d.rows("szlafej").at(0), "ESZOSSZ"), 250);
  auto saved = d.rows("ment_ink");
  EXPECT_EQ(saved.at(0).at("LEKEZELT").text(), "       101/2024");
  EXPECT_EQ(saved.at(1).at("LEKEZELT").text(), "         0/2024") << "marked although not invoiced";
  const auto copies = d.rows("storno");
  EXPECT_EQ(copies.at(0).at("ELOZOSZLA").text(), earlier);
  EXPECT_EQ(copies.at(0).at("OKSZLA").text(), "       101/2024");
  EXPECT_EQ(copies.at(1).at("OKSZLA").text(), earlier) << "the copy of a person not invoiced waits";
  EXPECT_EQ(str(copies.at(1), "ELOZOSZLA"), "");

  d.remove("utalvany", "AZON", "00002");
  run();
  const auto heads = d.rows("szlafej");
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(num(heads[1], "ESZOSSZ"), 250);
  const auto second = d.rows("szlatet");
  EXPECT_EQ(std::count_if(second.begin(), second.end(),
                          [](const Row& r) {
                            return num(r, "TSZLASZ") == 102 && str(r, "TNEV1").find("korrekció") != std::string::npos;
                          }),
            0)
      << "settled once: the second run charges the line as an ordinary one";
  EXPECT_EQ(d.rows("ment_ink").at(1).at("LEKEZELT").text(), "         0/2024");
  EXPECT_EQ(d.rows("storno").at(1).at("OKSZLA").text(), "       102/2024");
}

// The cheque cost goes on every invoice of a postal-cheque payer that is not 0; an
// invoice of 0 gets none and is paid by transfer instead ("2"). An addressee on the
// no-invoice list gets no item, but the balance carries the cost.
TEST_F(Charging, TheChequeCostAndAChequeInvoiceOfNothing) {
  apptest::CapturedLists lists;
  d.constant(50, "150");
  d.constant(60, "S0002");
  const struct {
    const char* person;
    const char* mode;
    const char* addressee;
    double fee, voucher;
    double balance;
  } cases[] = {{"00001", "3", "S0001", 500, 0, 650},
               {"00002", "3", "S0001", 500, 500, 0},
               {"00003", "1", "S0001", 500, 0, 500},
               {"00004", "3", "S0002", 500, 0, 650}};
  for (const auto& c : cases) {
    d.person(c.person, std::string("Név ") + c.person, "001", {{"FKOD", Value(c.mode)}, {"SKOD", Value(c.addressee)}});
    line(c.person, 4, c.fee);
    if (c.voucher > 0) d.voucher(c.person, "202403", c.voucher);
  }
  run();
  // The walk goes by payment mode: the cash payer first.
  EXPECT_EQ(items(), "101/0001 1 393.70 500|102/0001 1 393.70 500|102/0003 1 127.00 150|103/0001 1 393.70 500|"
                     "103/0004 0 -394.00 -500|");
  const auto heads = d.rows("szlafej");
  ASSERT_EQ(heads.size(), 3u);
  EXPECT_EQ(str(heads[0], "EFM"), "1");
  EXPECT_EQ(str(heads[1], "EFM"), "3");
  EXPECT_EQ(num(heads[1], "ESZOSSZ"), 650);
  EXPECT_EQ(str(heads[2], "EFM"), "2") << "a cheque invoice of 0";
  EXPECT_EQ(num(heads[2], "ESZOSSZ"), 0);
  const auto persons = d.rows("atorzs");
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(num(persons[i], "PASZKI"), cases[i].balance) << cases[i].person;
  ASSERT_EQ(lists.lists.size(), 1u);
  const auto& l = lists.lists[0];
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.find("Csekk költség") != std::string::npos; }),
            2)
      << "listed for the invoiced payer and the one on the no-invoice list";
}


// The run reads its day lines' codes, flags and dates from the record's bytes and writes
// their flags, marks and amounts as bytes: each gives what the read or write by value
// gives, for accented and blank texts, empty dates, texts cut or padded to the field, and
// amounts in and out of the form a write gives them.
TEST(ChargingFields, ReadsAndWritesByBytesGiveWhatTheyGiveByValue) {
  platform::gui::harness::ensureApplication();
  apptest::DataDir d;
  d.add("inka", {{{"IG_KOD", Value("Ő0001")}, {"DATUM", Value(ymd(2024, 3, 9))}, {"MENU_K", Value("É1")},
                  {"TMOD", Value("1")}, {"UTALT", Value("L")}},
                 {{"IG_KOD", Value("00002")}, {"MENU_K", Value("0001")}, {"TMOD", Value(" ")}, {"UTALT", Value(" ")}}});
  kerno::NYIT(Value(0), "inka");
  auto& a = db::Workspace::current().currentArea();
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    EXPECT_EQ(fields::text<"IG_KOD">(a), fields::field<"IG_KOD">(a));
    EXPECT_EQ(fields::text<"MENU_K">(a), fields::field<"MENU_K">(a));
    EXPECT_EQ(fields::text<"UTALT">(a), fields::field<"UTALT">(a));
    EXPECT_EQ(fields::day<"DATUM">(a), fields::date<"DATUM">(a));
  }
  // Dates read from their bytes are kept by them: the same day of other months and years,
  // and an empty date, each read as itself, also when read again after the others.
  const platform::Date days[] = {ymd(2024, 3, 9), ymd(2024, 4, 9), ymd(2023, 3, 9), ymd(2024, 5, 9), platform::Date(),
                                 ymd(2024, 3, 31), ymd(2024, 2, 29), ymd(1999, 12, 9), ymd(2024, 3, 10)};
  for (int round = 0; round < 2; ++round)
    for (const platform::Date& day : days) {
      db::DBGOTO(1);
      fields::put<"DATUM">(a, Value(day));
      EXPECT_EQ(fields::day<"DATUM">(a), day) << platform::DTOS(day) << " round " << round;
    }
  // Short texts are kept by their bytes: more of one length than are kept, texts differing
  // only in their last byte or in a byte past the first eight, met again after the others.
  const std::string texts[] = {"*", " ", "", "0000001234/2024", "0000001234/2024 and more than fits", "Ő",
                               "0001", "0002", "0011", "0012", "0001", "000", "0000001234/2025", "0000001235/2024",
                               "0000001234/2024", "Ő1", "Ő2", "*"};
  for (int round = 0; round < 2; ++round)
    for (const std::string& t : texts) {
      db::DBGOTO(1);
      fields::put<"OKSZLA">(a, Value(t));
      fields::put<"ZARVA">(a, Value(t));
      const std::string byValue = std::string(a.fieldBytes(a.fieldPos("OKSZLA"))) + "|" +
                                  std::string(a.fieldBytes(a.fieldPos("ZARVA")));
      db::DBGOTO(2);
      fields::putText<"OKSZLA">(a, t);
      fields::putText<"ZARVA">(a, t);
      EXPECT_EQ(std::string(a.fieldBytes(a.fieldPos("OKSZLA"))) + "|" + std::string(a.fieldBytes(a.fieldPos("ZARVA"))),
                byValue)
          << t;
    }
  // A settled line's STADAG takes its TADAG: as the number's text where TADAG holds just
  // that, else the number printed again. Its amount read from the bytes is the one read by
  // value.
  const std::string amounts[] = {"    600.00", "    -12.50", "      0.00", "     -0.00", "       .50", "   0600.00",
                                 "          ", "  600.5   ", "     600.5", "  12345678", "-999999.99", "      1e+3",
                                 "9999999.99", "      0.07", "    -80.01", "   600.555", "  -.5     "};
  const int tadag = a.fieldPos("TADAG"), stadag = a.fieldPos("STADAG");
  for (const std::string& t : amounts) {
    db::DBGOTO(1);
    ASSERT_TRUE(a.fieldPutBytes(tadag, t));
    fields::put<"STADAG">(a, a.fieldGet(tadag));
    const std::string byValue(a.fieldBytes(stadag));
    db::DBGOTO(2);
    ASSERT_TRUE(a.fieldPutBytes(tadag, t));
    const std::string prior(a.fieldBytes(stadag));
    fields::copyNumber<"TADAG", "STADAG">(a);
    EXPECT_EQ(std::string(a.fieldBytes(stadag)), byValue) << "[" << t << "]";
    EXPECT_EQ(fields::amount<"TADAG">(a), cents(a.fieldGet(tadag).numOr(0))) << "[" << t << "]";
    // Read again, and copied again, from the same bytes.
    EXPECT_EQ(fields::amount<"TADAG">(a), cents(a.fieldGet(tadag).numOr(0))) << "[" << t << "] again";
    ASSERT_TRUE(a.fieldPutBytes(stadag, prior));
    fields::copyNumber<"TADAG", "STADAG">(a);
    EXPECT_EQ(std::string(a.fieldBytes(stadag)), byValue) << "[" << t << "] again";
  }
  // An invoice item's numbers and dates written as bytes: rounded to the field's decimals,
  // negative, zero of either sign, as wide as the field holds; an empty date as blanks.
  d.add("szlatet", {{{"TETSORSZ", Value(1)}}, {{"TETSORSZ", Value(2)}}});
  kerno::NYIT(Value(0), "szlatet");
  auto& t = db::Workspace::current().currentArea();
  const int row = t.fieldPos("TETSORSZ"), quantity = t.fieldPos("TMENNY"), net = t.fieldPos("TELAD"),
            day = t.fieldPos("TSZALLD");
  const double numbers[] = {0, -0.0, 1, 7.5, -12.345, 0.0005, 1.0005, 999, -99, 2.675, 99.9996, 1e-12};
  for (const double v : numbers) {
    db::DBGOTO(1);
    fields::put<"TETSORSZ">(t, Value(v));
    fields::put<"TMENNY">(t, Value(v));
    fields::put<"TELAD">(t, Value(v));
    const std::string byValue = std::string(t.fieldBytes(row)) + "|" + std::string(t.fieldBytes(quantity)) + "|" +
                                std::string(t.fieldBytes(net));
    db::DBGOTO(2);
    fields::putNumber<"TETSORSZ">(t, v);
    fields::putNumber<"TMENNY">(t, v);
    fields::putNumber<"TELAD">(t, v);
    // The same number again, into a field changed meanwhile.
    fields::put<"TELAD">(t, Value(5));
    fields::putNumber<"TELAD">(t, v);
    EXPECT_EQ(std::string(t.fieldBytes(row)) + "|" + std::string(t.fieldBytes(quantity)) + "|" +
                  std::string(t.fieldBytes(net)),
              byValue)
        << v;
  }
  // An item's name: texts alike at both ends, met again after others, cut to the field, of
  // the lengths about those whose codings are kept.
  const int name = t.fieldPos("TNEV1");
  std::vector<std::string> names;
  for (const char* middle : {"ő", "ű", "é", "xx"}) names.push_back(std::string("Étkezési díj ") + middle + " (Kiss Anna)");
  for (std::size_t n : {7u, 8u, 9u, 70u, 71u, 79u, 80u, 81u, 120u}) names.push_back("Ő" + std::string(n - 2, 'e'));
  names.push_back(std::string(75, 'a') + "éé");
  for (int round = 0; round < 2; ++round)
    for (const std::string& v : names) {
      db::DBGOTO(1);
      fields::put<"TNEV1">(t, Value(v));
      const std::string byValue(t.fieldBytes(name));
      db::DBGOTO(2);
      fields::putText<"TNEV1">(t, v);
      EXPECT_EQ(std::string(t.fieldBytes(name)), byValue) << v;
    }
  for (const platform::Date v : {platform::Date(), ymd(2024, 3, 9), ymd(1999, 12, 31)}) {
    db::DBGOTO(1);
    fields::put<"TSZALLD">(t, Value(v));
    const std::string byValue(t.fieldBytes(day));
    db::DBGOTO(2);
    fields::putDate<"TSZALLD">(t, v);
    EXPECT_EQ(std::string(t.fieldBytes(day)), byValue) << platform::DTOS(v);
  }
  db::DBCLOSEALL();
}

// An invoice item's neighbouring fields made as one stretch of bytes and written at once
// hold what their writes one by one write: names accented, short, cut to the field; numbers
// rounded, negative; a number its field cannot hold makes no stretch (the run then writes
// the fields one by one, and the write by value raises its error). Fields that are not
// neighbours make none either.
TEST(ChargingFields, AnItemsFieldsMadeAsOneStretchAreTheirWritesOneByOne) {
  platform::gui::harness::ensureApplication();
  apptest::DataDir d;
  d.add("szlatet", {{{"TETSORSZ", Value(1)}}, {{"TETSORSZ", Value(2)}}});
  kerno::NYIT(Value(0), "szlatet");
  auto& t = db::Workspace::current().currentArea();
  using ItemStretch = fields::Stretch<"TNEV1", "TETSORSZ", "TCIKKSZ", "TAFA", "TMENNY">;
  struct Case {
    double row;
    std::string code, name, vat;
    double quantity;
    bool fits;
  };
  const Case cases[] = {
      {1, "0001", "Étkezési térítési díj- március (Kiss Anna)", "F", 1, true},
      {12, "0002", "Ő", " ", -7.5, true},
      {3, "00011", std::string(75, 'a') + "éé", "", 0.0005, true},
      {2.675, "", "Ebédszállítás kedvezménye- Kedvezményes a kezdetektől", "ű", -99999.999, true},
      {1000, "0001", "x", "F", 1, false},
      {1, "0001", "x", "F", 1e12, false},
  };
  const int from = t.fieldPos("TETSORSZ"), to = t.fieldPos("TMENNY");
  const auto stretchOf = [&] {
    std::string out;
    for (int f = from; f <= to; ++f) out.append(t.fieldBytes(f)).append("|");
    return out;
  };
  for (const Case& c : cases) {
    ItemStretch stretch(t);
    ASSERT_TRUE(stretch.usable());
    db::DBGOTO(2);
    const bool made = stretch.text<"TNEV1">(0, t, c.name) && stretch.number<"TETSORSZ">(1, t, c.row) &&
                      stretch.text<"TCIKKSZ">(2, t, c.code) && stretch.text<"TAFA">(3, t, c.vat) &&
                      stretch.number<"TMENNY">(4, t, c.quantity);
    EXPECT_EQ(made, c.fits) << c.name;
    if (!made) continue;
    stretch.put(t);
    db::DBGOTO(1);
    fields::putNumber<"TETSORSZ">(t, c.row);
    fields::putText<"TCIKKSZ">(t, c.code);
    fields::putText<"TNEV1">(t, c.name);
    fields::putText<"TAFA">(t, c.vat);
    fields::putNumber<"TMENNY">(t, c.quantity);
    const std::string oneByOne = stretchOf();
    db::DBGOTO(2);
    EXPECT_EQ(stretchOf(), oneByOne) << c.name;
  }
  EXPECT_FALSE((fields::Stretch<"TETSORSZ", "TNEV1">(t).usable())) << "not neighbours";
  db::DBCLOSEALL();
}

// Each thread the process starts (a sync's helpers: some hundreds in a bank day) has every
// loaded object's thread-local block written at its start, and each stack the system keeps
// for a later thread keeps those pages in the process's memory: the blocks stay small, the
// charging run's kept codings of long texts (some twenty fields' 5 KiB) in the heap.
TEST(ChargingFields, EveryThreadsOwnBlocksStaySmall) {
  std::size_t bytes = 0;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* sum) {
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_TLS) *static_cast<std::size_t*>(sum) += info->dlpi_phdr[i].p_memsz;
        return 0;
      },
      &bytes);
  EXPECT_LT(bytes, std::size_t{128} << 10) << "thread-local bytes of the loaded objects";
}

}  // namespace
