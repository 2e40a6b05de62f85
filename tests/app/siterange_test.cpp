// Sites are optional: the lists that select by a range of site codes, run as the menu runs
// them with the filter they start with, on data whose meal group has no site; and the one
// rule by which every such list takes a site into its range.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/common/siterange.h"
#include "app/orderlists/lisfiz.h"
#include "app/orderlists/lisossz.h"
#include "app/orderlists/lisrezs.h"
#include "app/orderlists/szurok2.h"
#include "app/vatlists/lisafa.h"
#include "app/vatlists/lisafa2.h"
#include "appdata.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "previewcapture.h"
#include "steps.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = platform::gui::harness;
using apptest::ymd;
using dorvanw::orderlists::SZUROK2;
using platform::Value;

namespace {

TEST(SiteRange, ABlankSiteIsTakenByARangeFromTheFirstCodeOnly) {
  struct Case {
    const char *site, *from, *to;
    bool in;
  };
  for (const Case& c : std::vector<Case>{{"  ", "00", "99", true},
                                          {"  ", "  ", "99", true},
                                          {"", "00", "99", true},
                                          {"  ", "01", "99", false},
                                          {"  ", "00", "  ", false},
                                          {"01", "00", "99", true},
                                          {"01", "  ", "99", true},
                                          {"05", "01", "04", false},
                                          {"04", "01", "04", true},
                                          {"01", "02", "01", false}})
    EXPECT_EQ(dorvanw::siteInRange(c.site, c.from, c.to), c.in)
        << "'" << c.site << "' in '" << c.from << "'-'" << c.to << "'";
}

class SitelessLists : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::ensureApplication();
    steps = apptest::Steps::make(true);
    platform::setPub("hlp_Key", Value(false));
    platform::setPub("pub_graflist", Value(true));
    platform::setPub("pub_temput", Value(d.base()));
    platform::setPub("pub_kedvkell", Value(true));
    platform::setPub("pub_rezsi", Value(true));
    platform::setPub("pub_tkod", Value("1"));
    // The order lists take the charging period; the VAT lists their own days about today.
    d.param({{"E_KEZD", Value(ymd(2024, 3, 1))}, {"E_VEG", Value(ymd(2024, 3, 31))}});
    // A kitchen without sites: the group's TELEP stays blank.
    d.group("001", "Napközi");
    d.menu("0001", "EBED A");
    d.feeType("1", "Teljes");
    d.addressee("00001", "Kiss Szülő");
    d.person("00001", "KISS ANNA", "001", {{"FKOD", Value("1")}, {"TKOD", Value("1")}, {"SKOD", Value("00001")}});
    // Orders of the period and their billing lines.
    d.siteDayRecord("00001", "001", "", ymd(2024, 3, 4), {"0001"}, {300});
    d.rate("0001", "1", 300, ymd(2024, 1, 1));
    d.add("rezsimen", {{{"MENUK", Value("0001")}, {"REZSISZAZ", Value(10.0)}}});
    d.feeLine("00001", ymd(2024, 3, 4), "0001", "1", 300);
    // An invoice of this month with its item, paid today.
    const platform::Date today = platform::DATE(), first = platform::BOM(today);
    const std::string year = platform::STR(platform::YEAR(today), 4);
    d.vatRate("Q", 1, "25%", "Huszonöt százalék", 25);
    d.article("0001", "Ebéd");
    d.owedInvoice("00001", year, 1, first, first, 125, 125, 5);
    d.articleItem(1, year, 1, "0001", "Q", 125);
    d.paymentOn("00001", year, 1, today, 125);
  }
  void TearDown() override {
    steps->release();
    harness::runUntilIdle(50);
    db::DBCLOSEALL();
  }

  // The filter dialog not answered yet (an ended one may still be found a moment).
  std::shared_ptr<SZUROK2> fresh() const {
    for (const auto& w : harness::findWindows([](const gui::Window& w) { return w.Status() == 1; })) {
      auto f = std::dynamic_pointer_cast<SZUROK2>(w);
      auto same = [&f](const auto& s) { return !s.owner_before(f) && !f.owner_before(s); };
      if (f && std::none_of(seen->begin(), seen->end(), same)) return f;
    }
    return nullptr;
  }
  // Answers the next filter dialog: Rendben on its start values, or cancel.
  void filter(bool ok) {
    steps->addWhen([this] { return fresh() != nullptr; }, [this, ok] {
      auto f = fresh();
      if (!f) return;
      seen->push_back(f);
      if (ok) f->melo();
      else f->EndDialog(Value(false));
    });
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
  std::shared_ptr<apptest::Steps> steps;
  std::shared_ptr<std::vector<std::weak_ptr<SZUROK2>>> seen = std::make_shared<std::vector<std::weak_ptr<SZUROK2>>>();
};

TEST_F(SitelessLists, EveryListBySiteTakesThePersonsOfAGroupWithoutASiteOnItsStartFilter) {
  struct Case {
    const char* name;
    std::function<void()> task;
    bool asksAgain;     // the filter comes back after the list
    const char* shows;  // a text of the person or the group on the list
  };
  const std::vector<Case> cases{
      {"amounts payable", [] { dorvanw::orderlists::LIS_FIZ(1); }, true, "KISS ANNA"},
      {"daily order summary", [] { dorvanw::orderlists::LIS_OSSZ(1, "Igénylések napi összesítője"); }, true,
       "Napközi"},
      {"order value by fee type", [] { dorvanw::orderlists::LIS_OSSZ(2, "Igénylések értéke díjfajtánként"); }, true,
       "Napközi"},
      {"order fees by meal", [] { dorvanw::orderlists::LIS_OSSZ(3, "Igénylések díja étkezésenként"); }, true,
       "Napközi"},
      {"menu costs", [] { dorvanw::orderlists::LIS_REZS(); }, false, "Napközi"},
      {"VAT of the payments", [] { dorvanw::vatlists::LIS_AFA(1); }, true, "KISS ANNA"},
      {"monthly VAT by invoices", [] { dorvanw::vatlists::LIS_AFA2(); }, true, "Napközi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    steps = apptest::Steps::make(true);
    seen->clear();
    std::vector<std::vector<std::string>> pages;
    filter(true);
    // An empty selection shows its message instead of the list: nothing to read then.
    steps->addWhen(
        [] {
          auto view = apptest::openPreview();
          return view && view->maxoldal > 0;
        },
        [&pages] {
          auto view = apptest::openPreview();
          if (!view || view->maxoldal == 0) return;
          auto list = view->szulo.lock();
          for (int p = 1; p <= view->maxoldal; ++p) pages.push_back(list->wrkkeptolt(p));
          harness::postKey(gui::key::Esc);
        });
    if (c.asksAgain) filter(false);
    steps->start();
    c.task();
    EXPECT_TRUE(steps->finished()) << steps->done() << " steps run";
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{}) << "no message of an empty selection";
    std::vector<std::string> drawn;
    for (const auto& p : pages)
      for (const auto& t : apptest::drawnLines(p)) drawn.push_back(t);
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                            [&c](const std::string& t) { return t.find(c.shows) != std::string::npos; }))
        << ::testing::PrintToString(drawn);
    steps->release();
    boxes.shown().clear();
    harness::runUntilIdle(50);
  }
}

}  // namespace
