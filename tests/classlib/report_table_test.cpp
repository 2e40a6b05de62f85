// The report table: column layout and groups, headings repeated on new pages, column
// separators, the pending page break that leaves no empty last page, and rules.

#include <QtGui/QImage>

#include "report_fixture.h"

using namespace vexa2;
using platform::Args;
using platform::Value;
namespace print = platform::print;

namespace {

class Table : public reporttest::ReportTest {
 protected:
  std::shared_ptr<kvRepDesign> engine() {
    ps_ = std::make_shared<print::PresSpace>();
    ps_->create(nullptr, {2000, 2870}, print::Unit::LoMetric);
    return std::make_shared<kvRepDesign>(nullptr, ps_);
  }
  // Value blocks answering fixed texts.
  static Value blocks(const std::vector<std::string>& texts, int* calls = nullptr) {
    Value a = Value::array();
    for (const auto& t : texts)
      a.items().push_back(Value::block([t, calls](const Args&) {
        if (calls) ++*calls;
        return Value(t);
      }));
    return a;
  }
  static Value texts(const std::vector<std::string>& t) {
    Value a = Value::array();
    for (const auto& s : t) a.items().push_back(Value(s));
    return a;
  }
  // Page n replayed on a white picture at 100 dpi.
  QImage render(kvRepDesign& e, int n) {
    QImage page(790, 1130, QImage::Format_RGB32);
    page.setDotsPerMeterX(int(100 / 0.0254));
    page.setDotsPerMeterY(int(100 / 0.0254));
    page.fill(Qt::white);
    ps_->configure(&page);
    ps_->setDrawMode(print::DrawMode::Draw);
    e.DrawPage(Value(n));
    ps_->release();
    return page;
  }
  std::shared_ptr<print::PresSpace> ps_;
};

}  // namespace

TEST_F(Table, LayoutColumnsAndGroups) {
  auto e = engine();
  int calls = 0;
  auto t = e->CreateTable(Value(100), texts({"Név", "Összeg;Ft", "Megjegyzés"}), blocks({"Kiss Anna", "1200", "-"}, &calls));
  t->ColSep(Value(true));
  t->Create();
  EXPECT_EQ(calls, 3);  // every value block once
  EXPECT_EQ(t->ColCount(), 3);
  EXPECT_EQ(t->ColBreak(), 0);
  EXPECT_TRUE(t->TwoLineHeading());
  EXPECT_TRUE(t->ColSep(Value()));
  const auto& c = t->Columns();
  EXPECT_EQ(c[0].first, 100);  // the start x handed to CreateTable first
  EXPECT_NEAR(t->Gap(), e->XDistUnit() / 2, 1e-9);
  // "Kiss Anna" is nine characters: at least nine W wide.
  EXPECT_NEAR(c[0].second - c[0].first, std::max(9 * e->XDistUnit(), e->StringWidth("Kiss Anna")), 1e-6);
  EXPECT_NEAR(c[1].first, c[0].second + t->Gap(), 1e-9);
  struct Pos {
    int n;
    std::pair<double, double> expect;
  } cases[] = {
      {0, {0, 0}}, {4, {0, 0}}, {1, {0, c[0].second}}, {2, {c[0].second + t->Gap(), c[1].second}},
  };
  for (const auto& p : cases) EXPECT_EQ(t->ColPos(p.n), p.expect) << p.n;

  // Columns wider than the printable width wrap into groups; separators go off.
  std::vector<std::string> wide(6, std::string(20, 'W'));
  auto w = std::make_shared<kvReportTable>(e, texts(wide), blocks(wide));
  w->ColSep(Value(true));
  w->Create();
  EXPECT_GE(w->ColBreak(), 1);
  EXPECT_FALSE(w->ColSep(Value()));
  const double printable = e->PageRightBorder() - e->PageLeftBorder();
  for (const auto& col : w->Columns()) EXPECT_LE(col.second, printable + 1e-6);
  // A column wider than the page alone ends exactly at the right border.
  auto one = std::make_shared<kvReportTable>(e, Value(), blocks({std::string(80, 'W')}));
  one->Create();
  EXPECT_EQ(one->ColBreak(), 0);
  EXPECT_NEAR(one->Columns()[0].second, printable, 1e-9);
  e->Destroy();  // as the report window does: the tables left open are let go with it
}

TEST_F(Table, HeadingRepeatedWithNotificationNoEmptyLastPage) {
  for (bool notify : {false, true}) {
    SCOPED_TRACE(notify ? "notify" : "plain");
    for (const auto& f : pdfFiles()) std::filesystem::remove(f);
    int row = 0;
    bool pendingOnPage1 = false;
    auto r = report([&](kvRepDesign& e) {
      Value cells = Value::array({Value::block([&](const Args&) { return Value("Sor " + std::to_string(row)); }),
                                  Value::block([&](const Args&) { return Value(row * 10); })});
      e.StartReport();
      auto t = e.CreateTable({}, texts({"Megnevezés", "Összeg"}), cells);
      if (notify) t->ResetNotification();
      t->Create();
      t->PrintHeader();
      // Rows until a page is full: the break waits for the next row.
      while (!t->PendingBreak()) {
        ++row;
        t->PrintRow();
      }
      pendingOnPage1 = e.PageCount() == 1;
      for (int i = 0; i < 2 || !t->PendingBreak(); ++i) {
        ++row;
        t->PrintRow();
      }
      t->Close();
      EXPECT_TRUE(e.Children().empty());
      e.EndReport();
    });
    r->Show();
    EXPECT_TRUE(pendingOnPage1);
    EXPECT_EQ(r->PageCount(), 2);  // the full last page made no empty one
    r->Print();
    ASSERT_EQ(pdfFiles().size(), 1u);
    const auto pages = pdfPages(pdfFiles()[0]);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[0].find("Megnevezés"), std::string::npos);
    EXPECT_EQ(pages[1].find("Megnevezés") != std::string::npos, notify);
    EXPECT_NE(pages[1].find("Sor " + std::to_string(row)), std::string::npos);
    r->destroy();
  }
}

TEST_F(Table, SeparatorsAndHeadingOnThePage) {
  auto e = engine();
  e->StartReport();
  auto t = e->CreateTable({}, texts({"Első", "Második", "Harmadik"}), blocks({"aaaa", "bbbb", "cccc"}));
  t->ColSep(Value(true));
  t->HeadColorBG(Value(15));
  t->Create();
  t->PrintHeader();
  for (int i = 0; i < 5; ++i) t->PrintRow(i % 2 ? Value(15) : Value());
  const double bottom = e->currentRow();
  t->Close();
  e->EndReport();
  const QImage page = render(*e, 1);
  const double dots = 100 / 254.0;  // pixels per unit
  auto dark = [&](double x, double y) {
    const QColor c = page.pixelColor(int(x * dots), page.height() - 1 - int(y * dots));
    return c.lightness() < 128;
  };
  auto darkAround = [&](double x, double y) { return dark(x - 1, y) || dark(x, y) || dark(x + 1, y); };
  const double left = e->PageLeftBorder();
  for (int i = 0; i < 2; ++i) {
    const double x = t->Columns()[std::size_t(i)].second + std::trunc(t->Gap() / 2) + left;
    // Below the heading and down to the last row: a separator; none above the heading.
    EXPECT_TRUE(darkAround(x, t->BodyTop() - 10)) << i;
    EXPECT_TRUE(darkAround(x, bottom + e->RowHeight() + 5)) << i;  // down to the last row
    EXPECT_FALSE(darkAround(x, bottom + e->RowHeight() - 20)) << i;  // and no further
    EXPECT_FALSE(darkAround(x, t->HeadTop() + 30)) << i;
  }
  EXPECT_FALSE(darkAround(t->Columns()[0].first + left - 30, bottom + e->RowHeight() + 5));  // none before the first column
}

TEST_F(Table, RulesMoveTheRow) {
  auto e = engine();
  e->StartReport();
  auto t = e->CreateTable({}, texts({"A"}), blocks({"x"}));
  t->Create();
  const double y = e->currentRow();
  t->PrintLineH({}, {}, Value(3));
  EXPECT_NEAR(e->currentRow(), y - 30, 1e-9);
  t->PrintLineH(Value(500), {}, {}, Value(false));
  EXPECT_EQ(e->currentRow(), 500);
  t->PrintHLine(Value(400));
  EXPECT_EQ(e->currentRow(), 500);
  t->PrintHLine();
  EXPECT_NEAR(e->currentRow(), 500 - e->RowHeight(), 1e-9);
  // Settings refuse values of another kind.
  EXPECT_TRUE(t->HeadColorBG(Value(3)).isNil());
  EXPECT_EQ(t->HeadColorBG(Value()).num(), 3);
  EXPECT_EQ(t->HeadReferenceChar(Value("")), "W");
  t->SetHeader(texts({}));
  t->PrintHeader(Value(false));
  t->Close();
  e->EndReport();
  EXPECT_EQ(e->PageCount(), 1);
}

// A report that stops before closing its table (cancelled half way) leaves the table
// registered: once its owner destroys the engine, neither keeps the other alive.
TEST_F(Table, TableLeftOpenDoesNotKeepTheDestroyedEngine) {
  auto e = engine();
  e->StartReport();
  auto t = e->CreateTable(Value(100), texts({"Név"}), blocks({"Kiss Anna"}));
  t->Create();
  ASSERT_EQ(e->Children().size(), 1u);
  std::weak_ptr<kvRepDesign> engineWatch = e;
  std::weak_ptr<kvReportTable> tableWatch = t;
  t.reset();
  e->Destroy();
  EXPECT_TRUE(e->Children().empty());
  e.reset();
  EXPECT_TRUE(engineWatch.expired());
  EXPECT_TRUE(tableWatch.expired());
}
