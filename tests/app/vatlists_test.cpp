// The VAT and payment statements: the selection of each mode read back from the work table,
// and the task run as the menu runs it (filter and days question answered, the statement's
// first page read from the preview).
#include <gtest/gtest.h>

#include <algorithm>

#include "app/common/codelookup.h"
#include "app/orderlists/listparts.h"
#include "app/orderlists/szurok2.h"
#include "app/vatlists/lisafa.h"
#include "app/vatlists/lisafa2.h"
#include "appdata.h"
#include "previewcapture.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/preview/mypreview.h"
#include "proclib/preview/vygpreview.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "steps.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = platform::gui::harness;
using platform::Value;
using namespace dorvanw::vatlists;

namespace {

template <class T>
std::shared_ptr<T> openWindow() {
  auto found = harness::findWindows(
      [](const gui::Window& w) { return w.Status() == 1 && w.isVisible() && dynamic_cast<const T*>(&w) != nullptr; });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<T>(found.back());
}

// Whether the texts follow each other in this order (others between them allowed).
bool inOrder(const std::vector<std::string>& all, const std::vector<std::string>& want) {
  auto at = all.begin();
  for (const auto& w : want) {
    at = std::find(at, all.end(), w);
    if (at == all.end()) return false;
    ++at;
  }
  return true;
}

platform::Date daysAgo(int n) { return platform::DATE().plusDays(-n); }

struct WorkRow {
  std::string kod, article, vat;
  double szlasz = 0, belad = 0;
  bool resz = false;
  platform::Date befidat;
  bool operator==(const WorkRow&) const = default;
};

std::ostream& operator<<(std::ostream& o, const WorkRow& r) {
  return o << r.kod << " " << r.szlasz << " " << r.article << r.vat << " " << r.belad << (r.resz ? " rész " : " ")
           << platform::DTOC(r.befidat);
}

class VatLists : public ::testing::Test {
 protected:
  // The statements' days are counted back from a day in the middle of the invoices' year:
  // the filter starts at the year's first day.
  const apptest::FixedClock midYear{platform::Date::fromYmd(2026, 9, 16)};
  void SetUp() override {
    harness::ensureApplication();
    steps = apptest::Steps::make(true);
    platform::setPub("hlp_Key", Value(false));
    platform::setPub("pub_temput", Value(d.base()));
    d.site("01", "Fő utca");
    d.site("02", "Kert utca");
    d.group("001", "Napközi", "01");
    d.group("002", "Konyha", "02");
    d.person("00001", "KISS ANNA", "001", {{"SKOD", Value("00001")}});
    d.person("00002", "NAGY BELA", "002", {{"SKOD", Value("00002")}});
    d.vatRate("Q", 1, "25%", "Huszonöt százalék", 25);
    d.article("0001", "Ebéd");
    d.article("0003", "Reggeli");
    d.article("0099", "Ajándék");
  }
  void TearDown() override {
    steps->release();
    harness::runUntilIdle(50);
    db::DBCLOSEALL();
  }

  // The selection of one mode over the filter's ranges, read back from the work table.
  std::vector<WorkRow> selected(int mode, double knapok = 45) {
    AfaRun run;
    run.mode = mode;
    run.knapok = knapok;
    run.f.kezd = daysAgo(30);
    run.f.veg = platform::DATE();
    for (const char* t : {"telep", "igenylo", "szlatet", "befizet"})
      kerno::NYIT(Value(0), t, std::nullopt, std::nullopt, true);
    kerno::NYIT(Value(0), "szlafej", std::nullopt, std::nullopt, true);
    db::DBSETORDER(4);
    kerno::NYIT(Value(0), "atorzs", std::nullopt, std::nullopt, true);
    db::DBSETORDER(3);
    EXPECT_TRUE(createAfaWorkTable());
    kerno::CSIKBOX bar;
    selectRows(run, bar);
    std::vector<WorkRow> rows;
    db::DBSELECTAREA("WORK");
    db::DBSETORDER(0);
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1))
      rows.push_back({dorvanw::orderlists::fieldText("KOD"), dorvanw::orderlists::fieldText("TCIKKSZ"),
                      dorvanw::orderlists::fieldText("TAFA"), dorvanw::orderlists::fieldNumber("SZLASZ"),
                      dorvanw::orderlists::fieldNumber("BELAD"), db::fieldGetByName("RESZ").logicalOr(false),
                      db::fieldGetByName("BEFIDAT").date()});
    dorvanw::orderlists::closeListTables();
    return rows;
  }

  // Each pass opens a new filter dialog; the ones ended before may still be found a moment
  // (held weakly, so that a new dialog cannot take the place of one seen).
  std::shared_ptr<dorvanw::orderlists::SZUROK2> fresh() const {
    for (const auto& w : harness::findWindows([](const gui::Window& w) { return w.Status() == 1; })) {
      auto f = std::dynamic_pointer_cast<dorvanw::orderlists::SZUROK2>(w);
      auto same = [&f](const auto& s) { return !s.owner_before(f) && !f.owner_before(s); };
      if (f && std::none_of(seen->begin(), seen->end(), same)) return f;
    }
    return nullptr;
  }
  void filterOk(std::function<void(dorvanw::orderlists::SZUROK2&)> look = {}) {
    steps->addWhen([this] { return fresh() != nullptr; }, [this, look] {
      auto f = fresh();
      ASSERT_TRUE(f);
      seen->push_back(f);
      if (look) look(*f);
      f->melo();
    });
  }
  // The filter again, with the last values: cancelled, the task ends.
  void endFilter() {
    steps->addWhen([this] { return fresh() != nullptr; }, [this] {
      auto f = fresh();
      ASSERT_TRUE(f);
      f->EndDialog(Value(false));
    });
  }
  // The preview empties the event queue as it first shows; its page is read and the key
  // sent after that.
  void readPreview(std::vector<std::string>& page) {
    steps->addWhen([] { return apptest::shownPreviewList() != nullptr; }, [] {});
    steps->add([] {});
    steps->add([&page] {
      page = apptest::drawnLines(apptest::shownPreviewList()->shown);
      harness::postKey(gui::key::Esc);
    });
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
  std::shared_ptr<apptest::Steps> steps;
  std::shared_ptr<std::vector<std::weak_ptr<dorvanw::orderlists::SZUROK2>>> seen =
      std::make_shared<std::vector<std::weak_ptr<dorvanw::orderlists::SZUROK2>>>();
};

// ---------------------------------------------------------------- the selection

TEST_F(VatLists, APaymentIsSpreadOverTheItemsAndItsRoundingDifferencePlacedOnItsArticleGroup) {
  const platform::Date issued = daysAgo(20);
  // Three items of 100 and a payment of 200: shares of 67, the last one lowered to 66.
  d.owedInvoice("00001", "2026", 1, issued, issued, 300, 200, 5);
  for (int i = 1; i <= 3; ++i) d.articleItem(1, "2026", i, "0001", "Q", 100);
  d.paymentOn("00001", "2026", 1, daysAgo(2), 200);
  // A payment equal to the total: the items as they are, no partial mark; an article
  // outside the system's codes takes its share but no correction.
  d.owedInvoice("00001", "2026", 2, issued, issued, 150, 150, 5);
  d.articleItem(2, "2026", 1, "0003", "Q", 125);
  d.articleItem(2, "2026", 2, "0099", "Q", 25);
  d.paymentOn("00001", "2026", 2, daysAgo(1), 150);
  // An invoice of total 0 paid 500: every share 0, the difference placed nowhere.
  d.owedInvoice("00002", "2026", 3, issued, issued, 0, 500, 5);
  d.articleItem(3, "2026", 1, "0001", "Q", 100);
  d.paymentOn("00002", "2026", 3, daysAgo(1), 500);
  // A payment before the period and one without its invoice add nothing.
  d.paymentOn("00001", "2026", 1, daysAgo(40), 100);
  d.paymentOn("00001", "2026", 77, daysAgo(1), 100);
  const std::vector<WorkRow> want{
      {"00001", "0001", "Q", 1, 67, true, {}},   {"00001", "0001", "Q", 1, 67, true, {}},
      {"00001", "0001", "Q", 1, 66, true, {}},   {"00001", "0003", "Q", 2, 125, false, {}},
      {"00001", "0099", "Q", 2, 25, false, {}},  {"00002", "0001", "Q", 3, 0, true, {}},
  };
  EXPECT_EQ(selected(1), want);
}

TEST_F(VatLists, TheInvoiceModesSelectZeroTotalsLateInvoicesAndLatePaymentsByTheDays) {
  const platform::Date issued = daysAgo(20);
  d.owedInvoice("00001", "2026", 1, issued, daysAgo(45), 0, 0);        // zero total
  d.owedInvoice("00001", "2026", 2, issued, daysAgo(45), 100, 0);      // due exactly 45 days ago
  d.owedInvoice("00001", "2026", 3, issued, daysAgo(44), 100, 0);      // one day short
  d.owedInvoice("00001", "2026", 4, issued, daysAgo(60), 100, 100, 5); // fully paid
  d.owedInvoice("00001", "2026", 5, issued, daysAgo(60), 100, 94, 5);  // 6 short: not partial
  d.owedInvoice("00001", "2026", 6, issued, daysAgo(60), 100, 93, 5);  // 7 short: partial
  d.owedInvoice("00001", "2026", 7, daysAgo(40), daysAgo(60), 100, 0); // issued before the period
  for (int n = 1; n <= 7; ++n) d.articleItem(n, "2026", 1, "0001", "Q", 100);
  d.paymentOn("00001", "2026", 4, daysAgo(10), 60);
  d.paymentOn("00001", "2026", 4, daysAgo(5), 40);
  d.paymentOn("00001", "2026", 5, daysAgo(50), 94);  // ten days late only
  auto numbers = [](const std::vector<WorkRow>& rows) {
    std::vector<double> n;
    for (const auto& r : rows) n.push_back(r.szlasz);
    return n;
  };
  EXPECT_EQ(numbers(selected(2)), (std::vector<double>{1}));
  EXPECT_EQ(numbers(selected(3)), (std::vector<double>{2, 5, 6}));
  const std::vector<WorkRow> late = selected(4, 45);
  ASSERT_EQ(numbers(late), (std::vector<double>{4, 6}));
  EXPECT_EQ(late[0].befidat, daysAgo(10)) << "the first of the payments";
  EXPECT_FALSE(late[0].resz);
  EXPECT_EQ(late[1].befidat, platform::Date::fromYmd(2222, 12, 31)) << "paid without a payment record";
  EXPECT_TRUE(late[1].resz);
}

// ---------------------------------------------------------------- the task and its statement

TEST_F(VatLists, TheTaskAsksTheDaysPrintsNetFromGrossAndTotalsAndGoesBackToTheFilter) {
  const platform::Date issued = daysAgo(20);
  d.owedInvoice("00001", "2026", 6, issued, daysAgo(60), 150, 143, 5);
  d.articleItem(6, "2026", 1, "0001", "Q", 125);
  d.articleItem(6, "2026", 2, "0099", "Q", 25);
  d.paymentOn("00001", "2026", 6, daysAgo(10), 143);
  std::vector<std::string> page;
  // The first pass: the days question cancelled, back to the filter.
  filterOk([](dorvanw::orderlists::SZUROK2& f) {
    EXPECT_EQ(f.getTitle(), "Beállítások -ÁFA kimutatás -- késve de befizett számlák");
    EXPECT_EQ(f.kezd->GetData().date(), platform::BOY(platform::DATE()));
  });
  steps->addWhen([] { return openWindow<kerno::ABE>() != nullptr; },
                 [] { openWindow<kerno::ABE>()->bezar(Value()); });
  // The second: 45 days, the statement.
  filterOk();
  steps->addWhen([] { return openWindow<kerno::ABE>() != nullptr; }, [] {
    auto a = openWindow<kerno::ABE>();
    EXPECT_EQ(a->get->GetData().numOr(0), 45);
    a->abevalid();
  });
  readPreview(page);
  endFilter();
  steps->start();
  LIS_AFA(4);
  EXPECT_TRUE(steps->finished()) << steps->done() << " steps run";
  const std::string first = platform::DTOC(daysAgo(10));
  EXPECT_TRUE(inOrder(page, {"ÁFA kimutatás -- késve de befizett számlák",
                             "45 nap vagy több késéssel befizetett számlák", "S z á m l a      a d a t o k",
                             "Befizetés.", "01 Fő utca", "001 Napközi", "(00001)", "KISS ANNA", "Huszonöt százalék",
                             // 125 gross at 25 percent: 100 net and 25 VAT; rész; the first payment.
                             "Ebéd", platform::DTOC(issued), "6/2026", "rész", first, "100", "25", "125",
                             // The other article's slot, without a first payment date.
                             "egyéb", "6/2026", "rész", "20", "5", "25",
                             // The date's subtotal with the amount paid.
                             platform::DTOC(issued) + " *", "143", "120", "30", "150",
                             "** 001 Napközi", "Huszonöt százalék", "Ebéd", "100", "25", "125", "egyéb", "20", "5",
                             "25", "*** 01 Fő utca", "****  Cég összesen", "Huszonöt százalék", "Ebéd", "100",
                             "egyéb", "25"}))
      << ::testing::PrintToString(page);
}

TEST_F(VatLists, TheMonthlyStatementListsTheItemsUnderTheCurrentAddresseeWithSumsByArticleAndRate) {
  d.vatRate("P", 2, "27%", "Huszonhét százalék", 27);
  d.addressee("00009", "Új Szülő", "7100", "Szekszárd", "Fő utca 9.");
  // The person's addressee is now 00009, whatever the invoices recorded.
  d.remove("atorzs", "KOD", "00001");
  d.person("00001", "KISS ANNA", "001", {{"SKOD", Value("00009")}});
  const platform::Date first = platform::BOM(platform::DATE()), last = platform::EOM(platform::DATE());
  d.owedInvoice("00001", platform::STR(platform::YEAR(first), 4), 1, first, last, 1370, 0);
  d.articleItem(1, platform::STR(platform::YEAR(first), 4), 1, "0001", "P", 1270);
  d.articleItem(1, platform::STR(platform::YEAR(first), 4), 2, "0003", "P", 100);
  d.owedInvoice("00001", platform::STR(platform::YEAR(first), 4), 2, last, last, 125, 0);
  d.articleItem(2, platform::STR(platform::YEAR(first), 4), 1, "0001", "Q", 125);
  // A day outside the period.
  d.owedInvoice("00001", platform::STR(platform::YEAR(first), 4), 3, first.plusDays(-1), last, 999, 0);
  d.articleItem(3, platform::STR(platform::YEAR(first), 4), 1, "0001", "Q", 999);
  std::vector<std::string> page;
  filterOk([&](dorvanw::orderlists::SZUROK2& f) {
    EXPECT_EQ(f.getTitle(), "Beállítások -Havi ÁFA kimutatás számlák szerint");
    EXPECT_EQ(f.kezd->GetData().date(), first);
    EXPECT_EQ(f.veg->GetData().date(), last);
  });
  readPreview(page);
  endFilter();
  steps->start();
  LIS_AFA2();
  EXPECT_TRUE(steps->finished()) << steps->done() << " steps run";
  const std::string year = platform::STR(platform::YEAR(first), 4);
  EXPECT_TRUE(inOrder(
      page, {"Havi ÁFA kimutatás számlák szerint", "Számla szám", "Szolgáltatás", "01 Fő utca", "001 Napközi",
             "(00009)", "Új Szülő", "7100 Szekszárd Fő utca 9.", "1/" + year, platform::DTOC(first),
             // 1270 at 27 percent: 1000 and 270; 100: 79 and 21.
             "Ebéd", "1 000", "270", "1 270", "Reggeli", "79", "21", "100", "* számla összesen *", "1/" + year,
             "1 079", "291", "1 370", "2/" + year, "Ebéd", "100", "25", "125",
             // The addressee's articles, then its rates in the order of their texts.
             "** Új Szülő összesen **", "Ebéd", "1 100", "295", "1 395", "Reggeli", "79", "21", "100",
             "Huszonhét százalék", "1 079", "291", "1 370", "Huszonöt százalék", "100", "25", "125",
             "*** 001 Napközi összesen ***", "Ebéd", "1 100", "**** 01 Fő utca öszesen ****",
             "*****  Cég összesen  *****", "Ebéd", "1 100", "Reggeli", "79", "Huszonhét százalék", "1 370",
             "Huszonöt százalék", "125"}))
      << ::testing::PrintToString(page);
  EXPECT_FALSE(inOrder(page, {"3/" + year})) << "the invoice of the day before";
}

// The invoice's remark is cut at the service column instead of running into the service's
// name, and a summary heading never ends a page whose turn sends its lines to the next:
// persons are added one by one so that the headings fall at every place of a page's end.
TEST_F(VatLists, TheMonthlyStatementKeepsTheRemarkOutOfTheServiceAndEachHeadingWithItsLines) {
  const platform::Date first = platform::BOM(platform::DATE());
  const std::string year = platform::STR(platform::YEAR(first), 4);
  const std::string remark = "Fizetési határidő: a számla keltétől 8 nap.";
  d.remove("atorzs", "KOD", "00002");
  int pagesSeen = 0;
  for (int n = 1; n <= 45; ++n) {
    const std::string kod = platform::STRZERO(n, 5);
    if (n > 1) {
      d.addressee(kod, "CÍMZETT " + kod, "7100", "Szekszárd", "Fő utca " + std::to_string(n) + ".");
      d.person(kod, "SZEMÉLY " + kod, "001", {{"SKOD", Value(kod)}});
    }
    // Every third person has two invoices, so that the lines a person adds vary.
    const int invoices = n % 3 == 0 ? 2 : 1;
    for (int i = 0; i < invoices; ++i) {
      d.owedInvoice(kod, year, 100 * n + i, first, first, 1250, 0);
      d.articleItem(100 * n + i, year, 1, "0001", "Q", 1250);
    }
    {
      kerno::NYIT(Value(0), "szlafej");
      for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1))
        if (platform::ALLTRIM(db::fieldGetByName("ESZOVEG1").textOr()).empty()) {
          kerno::REC_LOCK();
          db::fieldPutByName("ESZOVEG1", Value(remark));
          db::DBCOMMIT();
          db::DBUNLOCK();
        }
      db::DBCLOSEALL();
    }
    std::vector<std::vector<std::string>> pages;
    filterOk();
    apptest::readPreview(*steps, &pages);
    endFilter();
    steps->start();
    LIS_AFA2();
    ASSERT_TRUE(steps->finished()) << n << ": " << steps->done() << " steps run";
    pagesSeen = std::max(pagesSeen, int(pages.size()));
    for (std::size_t p = 0; p < pages.size(); ++p) {
      const auto drawn = apptest::drawnTexts(pages[p]);
      for (const auto& t : drawn) {
        const std::string text = platform::ALLTRIM(t.text);
        if (text.rfind("Fizetési", 0) == 0) {
          EXPECT_NE(text, remark) << n << " persons: the whole remark reaches the service column";
          EXPECT_EQ(remark.rfind(text, 0), 0u) << text;
        }
        if (text.find("összesen") == std::string::npos && text.find("öszesen") == std::string::npos) continue;
        if (text.rfind("**", 0) != 0 || text.rfind("** SZEMÉLY", 0) == 0) continue;
        const bool withLine = std::any_of(drawn.begin(), drawn.end(), [&t](const apptest::Drawn& o) {
          return o.y == t.y && platform::ALLTRIM(o.text) == "Ebéd";
        });
        EXPECT_TRUE(withLine) << n << " persons, page " << p + 1 << ": \"" << text << "\" without its lines";
      }
    }
  }
  EXPECT_GE(pagesSeen, 2) << "the persons fill more than a page";
}

// A VAT rate's name and the first article stand on one line only where the name ends
// before the article's place: a long name puts the articles on the lines below it, in the
// person's rows and in the totals, instead of printing the two texts over each other.
TEST_F(VatLists, ALongRateNameKeepsTheArticleOffItsLine) {
  d.vatRate("L", 2, "27%", "27 szazalekos AFA", 27);
  d.vatRate("R", 3, "5%", "5 %", 5);
  d.article("0001", "Étkezési térítési díj");
  const platform::Date issued = daysAgo(3);
  d.owedInvoice("00001", "2026", 1, issued, issued, 1270, 1270, 5);
  d.articleItem(1, "2026", 1, "0001", "L", 1270);
  d.paymentOn("00001", "2026", 1, daysAgo(2), 1270);
  d.owedInvoice("00001", "2026", 2, issued, issued, 125, 125, 5);
  d.articleItem(2, "2026", 1, "0001", "R", 125);
  d.paymentOn("00001", "2026", 2, daysAgo(2), 125);
  std::vector<apptest::Drawn> drawn;
  filterOk();
  steps->addWhen([] { return apptest::shownPreviewList() != nullptr; }, [] {});
  steps->add([] {});
  steps->add([&drawn] {
    drawn = apptest::drawnTexts(apptest::shownPreviewList()->shown);
    harness::postKey(gui::key::Esc);
  });
  endFilter();
  steps->start();
  LIS_AFA(1);
  EXPECT_TRUE(steps->finished()) << steps->done() << " steps run";
  // Each rate name with the article text printed next after it.
  std::vector<std::pair<const apptest::Drawn*, const apptest::Drawn*>> pairs;
  for (std::size_t i = 0; i + 1 < drawn.size(); ++i) {
    const std::string t = platform::ALLTRIM(drawn[i].text);
    if (t != "27 szazalekos AFA" && t != "5 %") continue;
    for (std::size_t j = i + 1; j < drawn.size(); ++j)
      if (platform::ALLTRIM(drawn[j].text) == "Étkezési térítési díj") {
        pairs.push_back({&drawn[i], &drawn[j]});
        break;
      }
  }
  ASSERT_EQ(pairs.size(), 8u) << "the person's block and the three totals, for each rate";
  for (const auto& [rate, article] : pairs) {
    SCOPED_TRACE(rate->text + " at " + std::to_string(rate->x));
    if (platform::ALLTRIM(rate->text) == "5 %")
      EXPECT_EQ(article->y, rate->y) << "a short name keeps its article on its line";
    else
      EXPECT_NE(article->y, rate->y) << "a long name sends the article to the next line";
  }
}

}  // namespace
