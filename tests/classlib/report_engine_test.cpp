// The report page engine on its own: borders and the first row after construction, the
// strict page-break tests, the order of page callbacks and child notices, the block
// properties, the font table with its reference widths, cell widths, cuts and fits, and
// the proportions of pictures.

#include <QtGui/QImage>

#include "report_fixture.h"

#include "platform/core/object.h"
#include "platform/text/utf8.h"

using namespace vexa2;
using platform::Args;
using platform::Value;
namespace print = platform::print;

namespace {

// A child that logs the notices it gets.
class LogChild : public platform::Object {
  PLATFORM_CLASS();

 public:
  explicit LogChild(std::vector<std::string>* log) : log_(log) {}
  std::vector<std::string>* log_;
};

const platform::ClassInfo& LogChild::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("testLogChild")
          .method("EndPage", platform::MessageFn([](platform::Object& o, const Args&) {
                    dynamic_cast<LogChild&>(o).log_->push_back("child:end");
                    return Value();
                  }))
          .method("NewPage", platform::MessageFn([](platform::Object& o, const Args& a) {
                    dynamic_cast<LogChild&>(o).log_->push_back(a.count() == 1 && a[0].logicalOr(false) ? "child:new"
                                                                                                        : "child:?");
                    return Value();
                  }))
          .done();
  return info;
}

// An object that has neither notice.
class PlainChild : public platform::Object {
  PLATFORM_CLASS();
};
const platform::ClassInfo& PlainChild::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("testPlainChild").done();
  return info;
}

class Engine : public reporttest::ReportTest {
 protected:
  std::shared_ptr<kvRepDesign> engine(platform::Size page = {2000, 2870}) {
    ps_ = std::make_shared<print::PresSpace>();
    ps_->create(nullptr, page, print::Unit::LoMetric);
    return std::make_shared<kvRepDesign>(nullptr, ps_);
  }
  std::shared_ptr<print::PresSpace> ps_;
};

}  // namespace

TEST_F(Engine, BordersAndFirstRowAfterConstruction) {
  auto e = engine();
  const double fh = e->FontHeight();
  ASSERT_GT(fh, 30);  // 10 points are 35.3 units; the cell is taller
  EXPECT_NEAR(e->FirstRow(), 2870 - 4 * fh - 2, 1e-9);
  EXPECT_NEAR(e->currentRow(), e->FirstRow(), 1e-9);
  EXPECT_NEAR(e->PageLeftBorder(), 5 * e->GetRefCharWidth(Value("W")), 1e-9);
  EXPECT_NEAR(e->PageRightBorder(), 2000 - 5 * e->XDistUnit(), 1e-9);
  EXPECT_EQ(e->PageBottomBorder(), 0);
  EXPECT_NEAR(e->XDistUnit(), e->StringWidth("W"), 1e-9);
  EXPECT_NEAR(e->RowHeight(), fh + 2, 1e-9);
  EXPECT_EQ(e->PageCount(), 0);
  e->StartReport().EndReport();
  EXPECT_EQ(e->PageCount(), 1);
  // Refused border values change nothing.
  e->leftBorder(Value(-1));
  e->leftBorder(Value("7"));
  EXPECT_EQ(e->leftBorder(), 5);
  EXPECT_EQ(e->ReferenceChar(Value("  ")), "W");
  EXPECT_EQ(e->ReferenceChar(), "W");
}

TEST_F(Engine, PageBreaksAreStrict) {
  struct Case {
    double bottomChars;
    double pos;
    bool noBreak;
    bool breaks;
  } cases[] = {
      {0, 1, false, true},   // 1 < 0 + 2
      {0, 2, false, false},  // 2 is not below 2
      {2, 15, true, false},  // no-break rows test against 10 only
      {2, 9, true, true},
  };
  for (const auto& c : cases) {
    auto e = engine();
    e->bottomBorder(Value(c.bottomChars));
    e->StartReport();
    e->SetRowPos(Value(c.pos), c.noBreak);
    EXPECT_EQ(e->PageCount(), c.breaks ? 2 : 1) << c.bottomChars << "/" << c.pos << "/" << c.noBreak;
  }
  // rowPos answers the old position and breaks at once.
  auto e = engine();
  e->StartReport();
  const double first = e->currentRow();
  EXPECT_EQ(e->rowPos(Value(1)), first);
  EXPECT_EQ(e->PageCount(), 2);
  EXPECT_EQ(e->rowPos(), e->FirstRow());
  // While the end-page block runs, rows go below the border without a new page.
  e->EndPageBlock(Args{kvRepDesign::block([](kvRepDesign& x) {
    x.SetRowPos(Value(5));
    x.NewRow({}, false, 3);
    x.NewRow({}, true, 3);
  })});
  e->NewPage();
  EXPECT_EQ(e->PageCount(), 3);
}

TEST_F(Engine, CallbacksAndChildNoticesInOrder) {
  std::vector<std::string> log;
  auto e = engine();
  auto child = std::make_shared<LogChild>(&log);
  e->RegisterChild(child).RegisterChild(child).RegisterChild(std::make_shared<PlainChild>());
  EXPECT_EQ(e->Children().size(), 2u);
  e->EndPageBlock(Args{kvRepDesign::block([&](kvRepDesign&) { log.push_back("end"); })});
  e->NewPageBlock(Args{kvRepDesign::block([&](kvRepDesign&) { log.push_back("new"); })});
  struct Step {
    std::function<void()> run;
    std::vector<std::string> expect;
  } steps[] = {
      {[&] { e->StartReport(); }, {"child:end", "new", "child:new"}},
      {[&] { e->NewPage(); }, {"child:end", "end", "new", "child:new"}},
      {[&] { e->NewPage(true, true, false, true); }, {"end", "new", "child:new"}},
      {[&] { e->NewPage(false, false, false, false); }, {}},
      {[&] { e->EndReport(); }, {"end"}},
      {[&] { e->EndReport(false); }, {}},
      {[&] {
         e->UnRegisterChild(child);
         e->NewPage();
       },
       {"end", "new"}},
  };
  int n = 0;
  for (auto& s : steps) {
    log.clear();
    s.run();
    EXPECT_EQ(log, s.expect) << "step " << n++;
  }
  EXPECT_EQ(e->PageCount(), 5);
}

TEST_F(Engine, BlockPropertiesTakeBlocksAndEmptyValues) {
  auto e = engine();
  EXPECT_TRUE(e->NewPageBlock().isNil());
  e->NewPageBlock(Args{Value(5)});
  EXPECT_TRUE(e->NewPageBlock().isNil());
  for (const Value& empty : {Value(0), Value(""), Value()}) {
    auto f = engine();
    f->NewPageBlock(Args{empty});
    f->EndPageBlock(Args{empty});
    EXPECT_TRUE(f->NewPageBlock().isBlock());
    EXPECT_TRUE(f->EndPageBlock().isBlock());
    f->StartReport().NewPage().EndReport();  // the installed blocks do nothing
    EXPECT_EQ(f->PageCount(), 2);
  }
  const double fh = e->FontHeight();
  e->RowStepBlock(Args{});
  EXPECT_NEAR(e->RowHeight(), fh + 2, 1e-9);
  e->RowStepBlock(Args{Value()});
  EXPECT_NEAR(e->RowHeight(), fh - 2, 1e-9);  // without a row-step block
  e->RowStepBlock(Args{kvRepDesign::stepBlock([](kvRepDesign&) { return 50.0; })});
  EXPECT_EQ(e->RowHeight(), 50);
  // PrintColumn keeps its own default step, whatever the row step.
  Value positions = Value::array(2);
  e->PrintColumn(Value(0), Value(1000), {}, Value::array({"a", "b"}), {}, 0, {}, false, positions);
  EXPECT_NEAR(positions.items()[1].items()[1].num(), 1000 - fh - 2, 1e-9);
  e->PrintColumn(Value(0), Value(1000), Value(50), Value::array({"a", "b"}), {}, 0, {}, false, positions);
  EXPECT_EQ(positions.items()[1].items()[1].num(), 950);
}

TEST_F(Engine, FontTableAndReferenceWidths) {
  auto e = engine();
  EXPECT_EQ(e->AddFont(Value(0), Value("12.Arial")), nullptr);
  EXPECT_EQ(e->AddFont(Value(-1), Value("12.Arial")), nullptr);
  EXPECT_EQ(e->FontTable().size(), 1u);
  auto a = e->AddFont(Value(5), Value("12.Arial"));
  auto b = e->AddFont(Value(5), Value("14.Times New Roman"));
  ASSERT_EQ(e->FontTable().size(), 2u);
  EXPECT_EQ(e->GetFont(Value(5)), b);
  EXPECT_NE(a, b);
  for (const Value& std : {Value(), Value(0), Value("x"), Value(-1)}) EXPECT_EQ(e->GetFont(std), e->StandardFont());
  EXPECT_EQ(e->GetFont(Value(99)), nullptr);

  // Each reference width is the measured width of that character in its font.
  e->SelectFont(Value(5));
  for (const auto& [c, w] : e->FontTable()[1].refTable) EXPECT_NEAR(w, e->StringWidth(std::string(1, c)), 1e-6);
  EXPECT_EQ(e->FontTable()[1].refTable.size(), 36u);
  EXPECT_NEAR(e->GetRefCharWidth(Value("w")), e->StringWidth("W"), 1e-6);
  EXPECT_EQ(e->GetRefCharWidth(Value(" ")), e->XDistUnit());
  EXPECT_EQ(e->GetRefCharWidth(Value("WW")), e->XDistUnit());
  e->SelectFont(Value(std::make_shared<platform::gui::VygFont>("20.Arial")));
  EXPECT_EQ(e->GetRefCharWidth(Value("0")), e->XDistUnit());
  e->SelectFont();

  // Fonts described by an array {family, style}.
  Value fontDef = Value::array({"Arial CE", "Bold Italic"});
  auto f = e->CreateFont(fontDef);
  EXPECT_TRUE(f->settings.bold && f->settings.italic);
  EXPECT_EQ(f->nominalPointSize(), 10);
  EXPECT_EQ(fontDef.items()[1].text(), "bold italic");
  e->StandardFont(Value("14.Arial"));
  struct Case {
    Value fontDef;
    bool bold;
    double points;
  } cases[] = {
      {Value::array({"Arial", "Bold+12.pointsize"}), true, 12},
      {Value::array({"Arial", "Boldface"}), true, 14},  // the standard font's size
      {Value::array({"Arial", "pointsize"}), false, 10},  // no ".": the platform's default
      {Value::array({"Arial"}), false, 10},
  };
  for (auto& c : cases) {
    auto g = e->CreateFont(c.fontDef);
    EXPECT_EQ(g->settings.bold, c.bold);
    EXPECT_EQ(g->nominalPointSize(), c.points);
  }
  // The standard font: only a name, an array or a font object is taken.
  auto std14 = e->StandardFont();
  EXPECT_EQ(e->StandardFont(Value(12)), std14);
  EXPECT_EQ(e->FontTable()[0].font, std14);
  EXPECT_NEAR(e->XDistUnit(), e->StringWidth("W"), 1e-6);  // measured in 14 points now
  EXPECT_GT(e->XDistUnit(), engine()->XDistUnit());
}

TEST_F(Engine, CellWidthsCutsAndFits) {
  auto e = engine();
  const double W = e->XDistUnit();
  e->StartReport();
  // Length 5 of an eight-character text: the first five, at least five reference widths.
  Value attrs = Value::array({5});
  const double adv = e->_PrintRow(Value(0), 1000, Value("ABCDEFGH"), attrs, false);
  EXPECT_NEAR(adv, std::max(5 * W, e->StringWidth("ABCDE")), 1e-9);
  EXPECT_EQ(attrs.items().size(), 7u);
  // A gap of 2 characters in the attributes, whatever the cell's font.
  const double plain = e->_PrintRow(Value(0), 1000, Value("ab"), Value::array(), false);
  Value gapAttrs = Value::array({Value(), 2, e->AddFont(Value(3), Value("20.Arial"))});
  const double big = e->_PrintRow(Value(0), 1000, Value("ab"), Value::array({Value(), Value(), Value(3)}), false);
  EXPECT_NEAR(e->_PrintRow(Value(0), 1000, Value("ab"), gapAttrs, false), big + 2 * W, 1e-9);
  EXPECT_GT(big, plain);
  // Logicals print as T and F, other values of no text kind as nothing.
  EXPECT_NEAR(e->_PrintRow(Value(0), 0, Value(true), Value::array(), false, {}, 0, true), e->StringWidth("T"), 1e-9);
  EXPECT_EQ(e->_PrintRow(Value(0), 0, Value::array({1}), Value::array(), false, {}, 0, true), 0);

  struct Cut {
    std::string text;
    double width;
    std::string expect;
  } cuts[] = {
      {"ABCDEF", e->StringWidth("ABC"), "ABC"},
      {"ABC", e->StringWidth("ABC"), "ABC"},  // exactly as wide fits
      {"A B", e->StringWidth("A "), "A "},   // blanks are characters like any other
      {"ABC", 0, ""},
      {"ABC", -5, ""},
  };
  for (const auto& c : cuts) EXPECT_EQ(e->WordCut(c.text, c.width), c.expect) << c.text << " " << c.width;

  // A single left-aligned value in a range is fitted to it character by character.
  for (const Value& range : {Value::array({10, 100}), Value::array({0, -50})}) {
    Value values = Value::array({"Hosszú szöveg, ami nem fér el"});
    e->PrintRow(range, {}, values);
    const std::string fitted = values.items()[0].text();
    const double limit = range.items()[1].num() > 0 ? 90 : 50;
    EXPECT_LE(e->StringWidth(fitted), limit);
    const std::string more = "Hosszú szöveg, ami nem fér el";
    EXPECT_GT(e->StringWidth(more.substr(0, platform::utf8::offset(more, platform::utf8::length(fitted) + 1))), limit);
  }
  // Right alignment: one value measured without its gap, two with the gap after the last.
  const double R = e->PageRightBorder() - e->PageLeftBorder();
  Value pos = Value::array();
  const double endOne = e->PrintRow({}, {}, Value("Ab"), {}, 1, Value(2), false, pos);
  EXPECT_NEAR(endOne, R + W, 1e-9);
  const double endTwo = e->PrintRow({}, {}, Value::array({"Ab", "Cd"}), {}, 1, Value(2), false);
  EXPECT_NEAR(endTwo, R, 1e-9);
  EXPECT_NEAR(e->PrintColumn(Value(0), {}, {}, Value::array({"a", "bbbb"}), {}, 0, Value(2), false), R, 1e-9);
}

TEST_F(Engine, PicturesKeepTheirProportions) {
  auto e = engine();
  e->StartReport();
  QImage img(200, 100, QImage::Format_RGB32);
  img.fill(Qt::red);
  const std::string bmp = (dir_ / "kep.bmp").string();
  ASSERT_TRUE(img.save(QString::fromStdString(bmp), "BMP"));
  ASSERT_TRUE(img.save(QString::fromStdString((dir_ / "kep.jpeg").string()), "JPEG"));
  ASSERT_TRUE(img.save(QString::fromStdString((dir_ / "kep.png").string()), "PNG"));
  std::filesystem::copy_file(bmp, dir_ / "kep.bmp.old");
  struct Case {
    std::string file;
    bool drawn;
  } cases[] = {
      {"kep.bmp", true}, {"kep.jpeg", true}, {"kep.bmp.old", true}, {"kep.png", false}, {"nincs.bmp", false},
  };
  for (const auto& c : cases) {
    Value rect = Value::array({0, 0, 100, 100});
    EXPECT_EQ(e->PrintImage(Value((dir_ / c.file).string()), rect), c.drawn) << c.file;
    if (c.drawn) {
      EXPECT_EQ(rect.items()[3].num(), 50) << c.file;
    }
  }
  Value tall = Value::array({0, 0, 100, 30});
  EXPECT_TRUE(e->PrintImage(Value(bmp), tall));
  EXPECT_EQ(tall.items()[2].num(), 60);
  Value free = Value::array({0, 0, 100, 100});
  EXPECT_TRUE(e->PrintImage(Value(bmp), free, {}, false));
  EXPECT_EQ(free.items()[3].num(), 100);
  EXPECT_FALSE(e->PrintImage(Value(bmp), Value("nem téglalap")));
}

TEST_F(Engine, DrawPageOutsideThePagesDrawsNothing) {
  auto e = engine();
  e->StartReport();
  e->PrintRow(Value(0), {}, Value("X"));
  e->EndReport();
  QImage page(800, 1150, QImage::Format_RGB32);
  page.setDotsPerMeterX(int(100 / 0.0254));
  page.setDotsPerMeterY(int(100 / 0.0254));
  auto blank = [&](const Value& n) {
    page.fill(Qt::white);
    ps_->configure(&page);
    ps_->setDrawMode(print::DrawMode::Draw);
    e->DrawPage(n);
    ps_->release();
    for (int y = 0; y < page.height(); y += 2)
      for (int x = 0; x < page.width(); x += 2)
        if (page.pixelColor(x, y) != Qt::white) return false;
    return true;
  };
  EXPECT_FALSE(blank(Value(1)));
  for (const Value& n : {Value(0), Value(2), Value("1"), Value(1.5)}) EXPECT_TRUE(blank(n));
  EXPECT_FALSE(e->Terminated());  // no run in progress
}
