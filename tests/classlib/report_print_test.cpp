// Reports run through the report window on the PDF printer and read back with pdftotext:
// where the first row lands and how wide its text is, a Cancel on page 3, and printing the
// whole report, one page, a range and one job per page.

#include <regex>

#include "report_fixture.h"

#include "classlib/appsvc/sysmsg.h"
#include "classlib/appwin/kvmenu.h"
#include "classlib/report/nytolig.h"
#include "classlib/status/progress.h"

using namespace vexa2;
using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {

class ReportPrint : public reporttest::ReportTest {
 protected:
  // n pages, "Oldal k" on the first row of page k.
  std::shared_ptr<kvReport> pages(int n, bool preview = true) {
    return report(
        [n](kvRepDesign& e) {
          e.StartReport();
          for (int k = 1; k <= n; ++k) {
            if (k > 1) e.NewPage();
            e.PrintRow(Value(0), {}, Value("Oldal " + std::to_string(k)));
          }
          e.EndReport();
        },
        preview);
  }

  // Words of a PDF with their boxes in points (pdftotext -bbox).
  struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;
  };
  static std::vector<Word> words(const std::string& file) {
    const std::string html = file + ".html";
    platform::sys::runProgram("pdftotext", {"-bbox", file, html});
    const std::string all = platform::sys::readFile(html).value_or("");
    std::vector<Word> out;
    const std::regex re(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (std::sregex_iterator it(all.begin(), all.end(), re), end; it != end; ++it)
      out.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return out;
  }
  static double pt(double units) { return units * 72.0 / 254.0; }
};

}  // namespace

TEST_F(ReportPrint, FirstRowAndCellsLandWhereMeasured) {
  double left = 0, first = 0, width = 0, numberEnd = 0;
  auto r = report([&](kvRepDesign& e) {
    e.StartReport();
    left = e.PageLeftBorder();
    first = e.currentRow();
    width = e.StringWidth("Elsősor");
    e.PrintRow(Value(0), {}, Value("Elsősor"));
    e.NewRow();
    // A number is right-aligned in its cell even when the row asks for centring.
    numberEnd = e.PrintRow(Value(0), {}, Value(12345), Value::array({10}), 0, Value(1), false);
    e.PrintRow(Value(0), {}, Value(12345), Value::array({10}), 0, Value(1));
    e.EndReport();
  });
  ASSERT_FALSE(r->Error());
  r->Show();
  ASSERT_EQ(r->PageCount(), 1);
  r->Print();
  const auto files = pdfFiles();
  ASSERT_EQ(files.size(), 1u);
  const auto ws = words(files[0]);
  const auto paper = r->Printer()->paperSize();
  auto find = [&](const std::string& t) {
    for (const auto& w : ws)
      if (w.text == t) return w;
    ADD_FAILURE() << t << " not in the PDF";
    return Word{};
  };
  const Word w = find("Elsősor");
  // 3 units from the left border; the text as wide in the PDF as measured.
  EXPECT_NEAR(w.xMin, pt(paper.left + left + 3), 0.6);
  EXPECT_NEAR(w.xMax - w.xMin, pt(width), 0.6);
  // The baseline of the first row: the bottom of the box less the descent.
  const double pageTopPt = pt(paper.height);
  EXPECT_NEAR(pageTopPt - pt(paper.bottom + first), w.yMax - 2.2, 1.2);
  const Word n = find("12345");
  EXPECT_NEAR(n.xMax, pt(paper.left + left + numberEnd - 3), 0.6);
}

TEST_F(ReportPrint, CancelOnPage3KeepsThePagesMade) {
  bool cancelled = false;
  auto r = report([&](kvRepDesign& e) {
    e.StartReport();
    for (int k = 1; k <= 10; ++k) {
      if (k > 1) e.NewPage();
      e.PrintRow(Value(0), {}, Value("Oldal " + std::to_string(k)));
      if (k == 3) {
        EXPECT_EQ(e.Progress()->Message(2), sysMsgItem(53, 3) + "3");
        e.Progress()->Cancel();
      }
      if (e.Terminated()) {
        cancelled = true;
        break;
      }
    }
    e.EndReport();
  });
  r->Show();
  ASSERT_TRUE(r->Design());
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(r->PageCount(), 3);
  EXPECT_FALSE(r->Design()->Terminated());  // the run is over
  ASSERT_TRUE(r->oPreView);
  EXPECT_EQ(r->oPreView->pageCount(), 3);
}

TEST_F(ReportPrint, WholeCurrentPageRangeAndJobs) {
  struct Case {
    const char* name;
    int pages;
    std::optional<int> page;
    std::optional<std::pair<int, int>> range;  // answered in the range dialog
    bool perPage;
    std::vector<std::vector<std::string>> files;  // first rows per page per file
  } cases[] = {
      {"whole", 3, std::nullopt, std::nullopt, false, {{"Oldal 1", "Oldal 2", "Oldal 3"}}},
      {"current", 3, 2, std::nullopt, false, {{"Oldal 2"}}},
      {"range", 4, std::nullopt, std::pair{2, 3}, false, {{"Oldal 2", "Oldal 3"}}},
      // The range is not clamped: pages past the count print empty.
      {"beyond", 2, std::nullopt, std::pair{1, 4}, false, {{"Oldal 1", "Oldal 2", "", ""}}},
      {"jobs", 5, std::nullopt, std::pair{3, 5}, true, {{"Oldal 3"}, {"Oldal 4"}, {"Oldal 5"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& f : pdfFiles()) std::filesystem::remove(f);
    auto r = pages(c.pages);
    r->Show();
    std::vector<std::string> calls;
    if (c.perPage)
      r->PrintEval(Args{Value::block([&](const Args& a) {
        calls.push_back(std::to_string(int(a[1].num())) + "/" + std::to_string(int(a[2].num())));
        return Value();
      })});
    if (c.range) {
      r->EnableTolIg(Value(true));
      const auto range = *c.range;
      whenOpen<NYTOLIG>("nytolig", [range](NYTOLIG& d) {
        EXPECT_EQ(d.wtol->GetData().numOr(-1), 1);
        d.wtol->SetData(Value(range.first));
        d.wig->SetData(Value(range.second));
        d.bezar(true);
      });
    }
    r->Print(c.page);
    const auto files = pdfFiles();
    ASSERT_EQ(files.size(), c.files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      const auto texts = pdfPages(files[i]);
      ASSERT_EQ(texts.size(), c.files[i].size()) << files[i];
      for (std::size_t p = 0; p < texts.size(); ++p) {
        if (c.files[i][p].empty())
          EXPECT_EQ(texts[p].find_first_not_of(" \n"), std::string::npos);
        else
          EXPECT_NE(texts[p].find(c.files[i][p]), std::string::npos) << texts[p];
      }
    }
    if (c.perPage) {
      EXPECT_EQ(calls, (std::vector<std::string>{"3/5", "4/5", "5/5"}));
    }
    r->destroy();
  }
}

TEST_F(ReportPrint, NothingPrintsWithoutPagesOrPermission) {
  auto empty = report([](kvRepDesign&) {});  // never starts a report
  empty->Show();
  EXPECT_EQ(empty->PageCount(), 0);
  empty->Print();
  auto refused = pages(2);
  refused->Show();
  refused->Enableprint(Value::block([](const Args&) { return Value(false); }));
  refused->Print();
  // Cancel in the range dialog ends the job holding only the fill: nothing of the report.
  auto cancelled = pages(2);
  cancelled->Show();
  cancelled->EnableTolIg(Value(true));
  whenOpen<NYTOLIG>("nytolig", [](NYTOLIG& d) { d.bezar(false); });
  cancelled->Print();
  for (const auto& f : pdfFiles())
    for (const auto& page : pdfPages(f)) EXPECT_EQ(page.find("Oldal"), std::string::npos);
  // Closed and let go, each window is freed with its menu and tool bar. (The queue
  // remembers the last event it handed out, with its window: one more replaces it.)
  std::vector<std::weak_ptr<platform::Object>> gone;
  for (auto* r : {&empty, &refused, &cancelled}) {
    gone.insert(gone.end(), {*r, (*r)->Menu(), (*r)->Toolbar()});
    (*r)->destroy();
    r->reset();
  }
  platform::gui::PostAppEvent(platform::gui::ev::user(9999));
  platform::gui::harness::runUntilIdle();
  for (std::size_t i = 0; i < gone.size(); ++i) EXPECT_TRUE(gone[i].expired()) << "window " << i / 3 << " part " << i % 3;
}

TEST_F(ReportPrint, DirectPrintingEndsTheWindow) {
  auto r = pages(2, false);
  r->Show();
  EXPECT_NE(r->kvDialog::Status(), 1);
  ASSERT_EQ(pdfFiles().size(), 1u);
  EXPECT_EQ(pdfPages(pdfFiles()[0]).size(), 2u);
  // Show again finds nothing to show.
  r->Show();
  EXPECT_EQ(pdfFiles().size(), 1u);
}

TEST_F(ReportPrint, MenuMovesZoomsAndPrintsTheCurrentPage) {
  auto r = pages(4);
  r->Show();
  auto menu = std::dynamic_pointer_cast<kvMenu>(r->Menu());
  ASSERT_TRUE(menu && r->oPreView);
  struct Step {
    std::function<void()> run;
    int page;
  } steps[] = {
      {[&] { menu->Activate(Value(1004)); }, 4},  // last page
      {[&] { menu->Activate(Value(1001)); }, 1},  // first page
      {[&] { menu->Activate(Value(1003)); }, 2},  // next page
      {[&] { r->Skip(Value(2)); }, 4},
      {[&] { r->Skip(Value(-2)); }, 2},
      {[&] { r->Skip(Value(0)); }, 2},
      {[&] { menu->Activate(Value(1002)); }, 1},  // previous page
      {[&] { menu->Activate(Value(1003)); }, 2},
  };
  for (auto& s : steps) {
    s.run();
    EXPECT_EQ(r->oPreView->currentPage(), s.page);
  }
  const double z = r->oPreView->zoom();
  r->Zoom(Value(2));
  EXPECT_EQ(r->oPreView->zoom(), z);
  menu->Activate(Value(1005));
  EXPECT_EQ(r->oPreView->zoom(), z + 0.25);
  menu->Activate(Value(1006));
  EXPECT_EQ(r->oPreView->zoom(), z);
  // The engine hears of a new animation file too.
  r->AviFile(Value("keszul.avi"));
  EXPECT_EQ(r->Design()->AviFile(), "keszul.avi");
  // "Print current page" prints the page the preview shows, without asking the range.
  r->EnableTolIg(Value(true));
  menu->Activate(Value(1008));
  ASSERT_EQ(pdfFiles().size(), 1u);
  const auto texts = pdfPages(pdfFiles()[0]);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("Oldal 2"), std::string::npos);
}
