#include <gtest/gtest.h>

#include <QtGui/QFontInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>
#include <cstdlib>

#include "platform/print/pres.h"
#include "platform/print/printer.h"
#include "platform/text/cp852.h"
#include "platform/sys/testdir.h"
#include "qtapp.h"

using namespace platform::print;

namespace {

// A white image at a given resolution (dots per inch).
QImage blank(int w, int h, double dpi = 96) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
  img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
  return img;
}

bool isWhite(const QImage& img, int x, int y) { return img.pixel(x, y) == qRgb(255, 255, 255); }

int inkCount(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (!isWhite(img, x, y)) ++n;
  return n;
}

class PresSpaceTest : public ::testing::Test {
 protected:
  void SetUp() override { testutil::ensureGuiApp(); }
};

}  // namespace

TEST(PrintUnits, ConversionTable) {
  struct Case {
    double units, dpi, pixels;
  } cases[] = {
      {254, 96, 96}, {254, 1200, 1200}, {2100, 300, 2480.315}, {10, 1200, 47.244}, {0, 600, 0}, {-254, 72, -72},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(loMetricToPixels(c.units, c.dpi), c.pixels, 0.001) << c.units << " @" << c.dpi;
    EXPECT_NEAR(pixelsToLoMetric(c.pixels, c.dpi), c.units, 0.001) << c.pixels << " @" << c.dpi;
  }
  EXPECT_NEAR(pointsToLoMetric(72), 254, 1e-9);
  EXPECT_NEAR(pointsToLoMetric(10), 35.2778, 1e-4);
  EXPECT_EQ(unitFromCode(12), Unit::LoMetric);
  EXPECT_EQ(unitFromCode(1), Unit::Pixel);
}

TEST(PrintColors, PaletteAndRgb) {
  EXPECT_EQ(colorOf(0), QColor(255, 255, 255));
  EXPECT_EQ(colorOf(1), QColor(0, 0, 0));
  EXPECT_EQ(colorOf(2), QColor(0, 0, 255));
  EXPECT_EQ(colorOf(3), QColor(255, 0, 0));
  EXPECT_EQ(colorOf(14), QColor(128, 128, 0));
  EXPECT_EQ(colorOf(15), QColor(192, 192, 192));
  EXPECT_EQ(colorOf(rgbColor(225, 10, 3)), QColor(225, 10, 3));
  EXPECT_FALSE(colorOf(16).isValid());
  EXPECT_FALSE(colorOf(-999).isValid());
}

// Pixel spaces: y counts from the bottom row, and a box includes both corners.
TEST_F(PresSpaceTest, PixelSpaceIsYUpWithInclusiveBoxes) {
  QImage img = blank(100, 80);
  PresSpace ps;
  ps.create(&img);
  EXPECT_EQ(ps.pageSize(), (Size{100, 80}));
  ps.box({0, 0}, {9, 9}, 1);
  ps.setColor(3);
  ps.line({20, 79}, {29, 79});
  ps.release();
  EXPECT_EQ(img.pixel(0, 79), qRgb(0, 0, 0));   // bottom-left corner
  EXPECT_EQ(img.pixel(9, 70), qRgb(0, 0, 0));   // the far corner is inside
  EXPECT_TRUE(isWhite(img, 10, 79));
  EXPECT_TRUE(isWhite(img, 0, 69));
  EXPECT_EQ(inkCount(img), 100 + 10);
  EXPECT_EQ(img.pixel(20, 0), qRgb(255, 0, 0));  // y 79 is the top row
  EXPECT_EQ(img.pixel(29, 0), qRgb(255, 0, 0));
}

// 0.1 mm spaces: at 254 dpi one unit is one pixel; the page's lower-left is the device's.
TEST_F(PresSpaceTest, PageUnitsMapThroughTheViewport) {
  QImage img = blank(300, 400, 254);
  PresSpace ps;
  ps.create(&img, {300, 400}, Unit::LoMetric);
  EXPECT_EQ(ps.viewport(), (Rect{0, 0, 300, 400}));
  ps.box({100, 50}, {200, 150}, 1);
  ps.release();
  EXPECT_FALSE(isWhite(img, 150, 300));  // y 100 from the bottom is row 300
  EXPECT_TRUE(isWhite(img, 150, 240));
  EXPECT_TRUE(isWhite(img, 90, 300));
  EXPECT_NEAR(inkCount(img), 100 * 100, 250);

  // Zoom: the page laid onto a viewport twice as large.
  QImage big = blank(600, 800, 254);
  ps.configure(&big);
  const Rect before = ps.setViewport({0, 0, 600, 800});
  EXPECT_EQ(before, (Rect{0, 0, 300, 400}));
  ps.box({100, 50}, {200, 150}, 1);
  ps.release();
  EXPECT_NEAR(inkCount(big), 200 * 200, 900);
  EXPECT_FALSE(isWhite(big, 300, 600));
  EXPECT_NEAR(ps.toPage(300, 600).x, 150, 1e-9);
  EXPECT_NEAR(ps.toPage(300, 600).y, 100, 1e-9);
}

TEST_F(PresSpaceTest, AttributeSettersReturnThePreviousSet) {
  PresSpace ps;
  ps.create(nullptr, {2100, 2970}, Unit::LoMetric);
  LineAttrs prev = ps.setLineAttrs({3, {}, 5, 2});
  EXPECT_EQ(prev.color, 1);
  EXPECT_EQ(prev.width, 1);
  prev = ps.setLineAttrs({{}, {}, 8, {}});  // empty elements keep what is in force
  EXPECT_EQ(prev.color, 3);
  EXPECT_EQ(prev.width, 5);
  EXPECT_EQ(prev.type, 2);
  EXPECT_EQ(ps.lineAttrs().color, 3);
  EXPECT_EQ(ps.setColor(4), 1);
  EXPECT_EQ(ps.areaAttrs().color, 4);
  EXPECT_EQ(ps.setBackColor(7), 0);
  EXPECT_EQ(ps.stringAttrs().bgColor, 7);
}

namespace {

// A small invoice-like page in 0.1 mm: frames, two fonts, a rule, right-aligned amounts.
void drawInvoicePage(PresSpace& ps) {
  ps.setColor(1);
  ps.setLineAttrs({{}, {}, 5, {}});
  ps.box({100, 2500}, {2000, 2870}, 2);
  ps.setAreaAttrs({15, {}, {}, {}, {}});
  ps.box({100, 2200}, {2000, 2300}, 3);
  ps.setFont(Font("16.Arial Bold"));
  ps.stringAt({150, 2780}, "SZÁMLA");
  ps.setFont(Font("10.Times New Roman"));
  ps.stringAt({150, 2700}, "Vevő: Kovács Éva, 8200 Veszprém, Fő utca 1.");
  ps.stringAt({150, 2640}, "Számlaszám: 2026/000123");
  ps.setFont(Font("10.Arial"));
  ps.stringAt({150, 2235}, "Megnevezés");
  StringAttrs right;
  right.hAlign = 2;
  ps.setStringAttrs(right);
  ps.stringAt({1950, 2235}, "Összeg (Ft)");
  ps.stringAt({1950, 2120}, "12 345");
  ps.stringAt({1950, 2060}, "3 333");
  right.hAlign = 0;
  ps.setStringAttrs(right);
  ps.stringAt({150, 2120}, "Ebéd, 2026. november");
  ps.stringAt({150, 2060}, "ÁFA 27%");
  ps.setLineAttrs({2, {}, 1, 2});
  ps.line({100, 2020}, {2000, 2020});
  ps.setLineAttrs({1, {}, 3, 0});
  ps.setFont(Font("12.Courier New Bold"));
  ps.stringAt({150, 1950}, "Fizetendő:");
  right.hAlign = 2;
  ps.setStringAttrs(right);
  ps.stringAt({1950, 1950}, "15 678 Ft");
  ps.arc({1800, 2700}, 80, 0, 360, 2);
  StringAttrs turned;
  turned.hAlign = 0;
  turned.angle = 90;
  ps.setStringAttrs(turned);
  ps.setFont(Font("8.Arial"));
  ps.stringAt({70, 1950}, "Készült a DorvanW programmal");
}

}  // namespace

// A page recorded without drawing replays identically on other devices, whatever the
// space's attributes are at replay time.
TEST_F(PresSpaceTest, RecordedPageReplaysIdentically) {
  const int w = 2100 * 72 / 254, h = 2970 * 72 / 254;  // A4 at 72 dpi
  QImage first = blank(w, h, 72), second = blank(w, h, 72), third = blank(w, h, 72);

  PresSpace ps;
  ps.create(&first, {2100, 2970}, Unit::LoMetric);
  ps.setDrawMode(DrawMode::Record);
  const int id = ps.openSegment();
  EXPECT_GT(id, 0);
  drawInvoicePage(ps);
  EXPECT_TRUE(ps.closeSegment());
  ps.release();
  EXPECT_EQ(inkCount(first), 0) << "mode 2 records without drawing";

  ps.setColor(3);  // must not leak into the replay
  ps.setFont(Font("30.Courier New"));
  EXPECT_TRUE(ps.drawSegment(id));
  EXPECT_EQ(ps.stringAttrs().color, 3) << "the replay leaves the attributes as they were";
  ps.release();
  EXPECT_GT(inkCount(first), 2000);

  ps.configure(&second);
  EXPECT_TRUE(ps.drawSegment(id));
  ps.release();
  EXPECT_TRUE(first == second);

  // Through another space that takes the segment over.
  PresSpace other;
  other.create(&third, {2100, 2970}, Unit::LoMetric);
  const int taken = other.adoptSegment(ps.segment(id));
  EXPECT_TRUE(other.drawSegment(taken));
  other.release();
  EXPECT_TRUE(first == third);

  EXPECT_TRUE(ps.destroySegment(id));
  EXPECT_FALSE(ps.drawSegment(id));
  EXPECT_FALSE(ps.closeSegment());
}

// Draw-and-record paints at once and records the same page.
TEST_F(PresSpaceTest, DrawAndRecordModeDoesBoth) {
  QImage a = blank(200, 200), b = blank(200, 200);
  PresSpace ps;
  ps.create(&a);
  ps.setDrawMode(DrawMode::DrawAndRecord);
  const int id = ps.openSegment();
  ps.setCurrentPos({10, 10});
  ps.lineTo({150, 10});
  ps.lineTo({150, 150});
  ps.setFont(Font("10.Arial"));
  ps.stringAt({20, 100}, "Próba");
  ps.closeSegment();
  ps.release();
  ps.configure(&b);
  ps.setDrawMode(DrawMode::Draw);
  ps.drawSegment(id);
  ps.release();
  EXPECT_GT(inkCount(a), 200);
  EXPECT_TRUE(a == b);
}

TEST_F(PresSpaceTest, FontNamesMapToLiberation) {
  struct Case {
    const char* name;
    const char* family;
    double points;
    bool bold, italic;
  } cases[] = {
      {"8.Arial", "Liberation Sans", 8, false, false},
      {"9.Arial Bold", "Liberation Sans", 9, true, false},
      {"10.Arial CE", "Liberation Sans", 10, false, false},
      {"10.MS Sans Serif", "Liberation Sans", 10, false, false},
      {"10.System Bold", "Liberation Sans", 10, true, false},
      {"9.Courier New", "Liberation Mono", 9, false, false},
      {"12.Courier New Bold Italic", "Liberation Mono", 12, true, true},
      {"10.Times New Roman", "Liberation Serif", 10, false, false},
      {"50.Times New Roman Bold", "Liberation Serif", 50, true, false},
      {"11.No Such Face", "Liberation Sans", 11, false, false},
  };
  for (const Case& c : cases) {
    const Font f(c.name);
    EXPECT_EQ(f.generic(), c.family) << c.name;
    EXPECT_EQ(f.nominalPointSize(), c.points) << c.name;
    EXPECT_EQ(f.bold, c.bold) << c.name;
    EXPECT_EQ(f.italic, c.italic) << c.name;
    // The family is really installed, not a fallback of the font system.
    EXPECT_EQ(QFontInfo(QFont(QString::fromStdString(f.generic()))).family().toStdString(), c.family);
  }
  Font f("10.Arial");
  f.setCompoundName("Times New Roman");  // no size part: the size stays
  EXPECT_EQ(f.nominalPointSize(), 10);
  EXPECT_EQ(f.compoundName(), "10.Times New Roman");
  f.bold = true;
  f.setNominalPointSize(8.5);
  EXPECT_EQ(f.compoundName(), "8.5.Times New Roman Bold");
  EXPECT_EQ(mediumFixedFont().nominalPointSize(), 12);
  EXPECT_EQ(mediumFixedFont().generic(), "Liberation Mono");
}

// Metrics in page units, measured on the device: the same on a screen image and at print
// resolution, and the metric-compatible faces keep the original advance widths.
TEST_F(PresSpaceTest, FontMetricsInPageUnits) {
  QImage screen = blank(10, 10, 96);
  PresSpace onScreen, onPaper;
  onScreen.create(&screen, {2100, 2970}, Unit::LoMetric);
  onPaper.create(nullptr, {2100, 2970}, Unit::LoMetric);  // measures at 1200 dpi

  for (PresSpace* ps : {&onScreen, &onPaper}) {
    ps->setFont(Font("12.Courier New"));
    // Courier New: every character advances 0.6 em; ten at 12 pt = 72 pt = 254 units.
    EXPECT_NEAR(ps->textWidth("ABCDEFGHIJ"), 254, 1.5);
    const FontMetrics m = ps->fontMetrics();
    EXPECT_NEAR(m.averageWidth, 25.4, 0.5);
    EXPECT_NEAR(m.height, m.ascent + m.descent, 1e-9);
    EXPECT_GT(m.height, pointsToLoMetric(12));
    EXPECT_LT(m.height, pointsToLoMetric(12) * 1.3);
    EXPECT_EQ(m.nominalPoints, 12);

    const std::vector<Point> tb = ps->queryTextBox("Számla");
    ASSERT_EQ(tb.size(), 5u);
    EXPECT_NEAR(tb[2].x - tb[0].x, ps->textWidth("Számla"), 1e-9);
    EXPECT_NEAR(tb[0].y - tb[1].y, m.height, 1e-9);
    EXPECT_EQ(tb[4].y, 0);

    // Condensed fixed pitch: a requested width of 1.5 mm per character.
    Font cond("12.Courier New");
    cond.width = 15;
    ps->setFont(cond);
    EXPECT_NEAR(ps->textWidth("ABCDEFGHIJ"), 150, 6);
  }
  onScreen.setFont(Font("10.Arial"));
  onPaper.setFont(Font("10.Arial"));
  const double a = onScreen.textWidth("Vevő: Kovács Éva"), b = onPaper.textWidth("Vevő: Kovács Éva");
  EXPECT_NEAR(a, b, b * 0.02);
  EXPECT_GT(onPaper.textWidth("W"), onPaper.textWidth("i"));
}

TEST_F(PresSpaceTest, StringAlignmentAndCurrentPosition) {
  PresSpace ps;
  ps.create(nullptr, {2100, 2970}, Unit::LoMetric);
  ps.setFont(Font("10.Arial"));
  const double w = ps.textWidth("12 345");
  ps.stringAt({100, 500}, "12 345");
  EXPECT_NEAR(ps.currentPos().x, 100 + w, 0.01);
  EXPECT_NEAR(ps.currentPos().y, 500, 0.01);
  StringAttrs s;
  s.hAlign = 2;
  ps.setStringAttrs(s);
  ps.stringAt({1000, 500}, "12 345");
  EXPECT_NEAR(ps.currentPos().x, 1000, 0.01);  // right-aligned text ends at the point
  s.hAlign = 6;
  ps.setStringAttrs(s);
  ps.stringAt({1000, 500}, "12 345");
  EXPECT_NEAR(ps.currentPos().x, 1000 + w / 2, 0.01);
  // Turned a quarter: the text runs upwards from the point.
  s.hAlign = 0;
  s.angle = 90;
  ps.setStringAttrs(s);
  ps.stringAt({1000, 500}, "12 345");
  EXPECT_NEAR(ps.currentPos().x, 1000, 0.01);
  EXPECT_NEAR(ps.currentPos().y, 500 + w, 0.01);
}

TEST_F(PresSpaceTest, BitmapIsStretchedIntoTheTarget) {
  QImage src(2, 2, QImage::Format_RGB32);
  src.setPixel(0, 0, qRgb(255, 0, 0));  // top-left red
  src.setPixel(1, 0, qRgb(0, 255, 0));
  src.setPixel(0, 1, qRgb(0, 0, 255));  // bottom-left blue
  src.setPixel(1, 1, qRgb(0, 0, 0));
  Bitmap bmp;
  bmp.setImage(src);
  EXPECT_EQ(bmp.xSize(), 2);
  QImage img = blank(40, 40);
  PresSpace ps;
  ps.create(&img);
  ps.drawBitmap(bmp, {0, 0, 19, 19});
  ps.drawBitmap(bmp, {20, 20, 39, 39}, Rect{0, 0, 1, 1});  // the lower-left source pixel
  ps.release();
  EXPECT_EQ(img.pixel(2, 37), qRgb(0, 0, 255));   // bottom-left of the target
  EXPECT_EQ(img.pixel(2, 22), qRgb(255, 0, 0));   // top-left
  EXPECT_EQ(img.pixel(30, 10), qRgb(0, 0, 255));  // the whole target from one source pixel
  EXPECT_TRUE(isWhite(img, 30, 30));

  Bitmap missing;
  EXPECT_FALSE(missing.loadFile("/nonexistent/minta.bmp"));
  EXPECT_TRUE(missing.isNull());
}

// The sample invoice page as PNG, for a look by eye (DORVAN_SAMPLE_PNG=path).
TEST_F(PresSpaceTest, SampleInvoicePage) {
  QImage img = blank(2100 * 100 / 254, 2970 * 100 / 254, 100);
  PresSpace ps;
  ps.create(&img, {2100, 2970}, Unit::LoMetric);
  drawInvoicePage(ps);
  ps.release();
  EXPECT_GT(inkCount(img), 5000);
  if (const char* out = std::getenv("DORVAN_SAMPLE_PNG")) {
    EXPECT_TRUE(img.save(QString::fromLocal8Bit(out)));
  }
}

// The runtime's arrays round-trip through the attribute sets; NIL and non-numbers stay empty.
TEST_F(PresSpaceTest, AttributeArrays) {
  using platform::Value;
  PresSpace ps;
  ps.create(nullptr, {2100, 2970}, Unit::LoMetric);
  ps.setLineAttrs(lineAttrsFromValue(Value::array({Value(3), Value(), Value(4), Value("x")})));
  const Value prev = toValue(ps.setLineAttrs(lineAttrsFromValue(Value::array({Value(2)}))));
  ASSERT_EQ(prev.items().size(), 4u);
  EXPECT_EQ(prev.items()[0].num(), 3);
  EXPECT_EQ(prev.items()[2].num(), 4);
  EXPECT_EQ(prev.items()[3].num(), 0);  // the default type in force

  Value s = Value::array(12);
  s.items()[4] = Value::array({Value(20), Value(30)});
  s.items()[8] = Value(6);
  const StringAttrs sa = stringAttrsFromValue(s);
  EXPECT_EQ(sa.hAlign, 6);
  EXPECT_EQ(sa.box, (Size{20, 30}));
  EXPECT_FALSE(sa.color);
  const Value back = toValue(sa);
  ASSERT_EQ(back.items().size(), 12u);
  EXPECT_TRUE(back.items()[0].isNil());
  EXPECT_EQ(back.items()[4].items()[1].num(), 30);
  EXPECT_EQ(back.items()[8].num(), 6);
  EXPECT_EQ(areaAttrsFromValue(Value()).color, std::nullopt);
}

// A window's space draws through the widget's painter: pixel units, and the painter keeps
// its own pen, brush and life.
TEST_F(PresSpaceTest, AttachedToAForeignPainter) {
  QImage img = blank(50, 40);
  QPainter painter(&img);
  painter.setPen(QColor(1, 2, 3));
  PresSpace ps;
  ASSERT_TRUE(ps.attach(&painter));
  EXPECT_EQ(ps.unit(), Unit::Pixel);
  EXPECT_EQ(ps.pageSize(), (Size{50, 40}));
  ps.setColor(3);
  ps.box({0, 0}, {4, 4}, 1);
  ps.release();
  EXPECT_TRUE(painter.isActive());
  EXPECT_EQ(painter.pen().color(), QColor(1, 2, 3));
  painter.end();
  EXPECT_EQ(img.pixel(0, 39), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(4, 35), qRgb(255, 0, 0));
  EXPECT_EQ(inkCount(img), 25);
  QPainter idle;
  EXPECT_FALSE(ps.attach(&idle));
}

TEST_F(PresSpaceTest, PathsAndClipping) {
  QImage img = blank(100, 100);
  PresSpace ps;
  ps.create(&img);
  // A filled right triangle from three lines.
  ps.beginPath();
  ps.line({0, 0}, {99, 0});
  ps.lineTo({0, 99});
  ps.lineTo({0, 0});
  ps.endPath();
  ps.fillPath();
  ps.release();
  EXPECT_FALSE(isWhite(img, 10, 89));  // near the lower-left corner
  EXPECT_TRUE(isWhite(img, 90, 10));   // upper-right is outside
  EXPECT_NEAR(inkCount(img), 5000, 200);

  // A box over the whole image clipped to a 20 x 10 rectangle.
  QImage clipped = blank(100, 100);
  ps.configure(&clipped);
  ps.clipToRect({10, 10}, {29, 19});
  ps.box({0, 0}, {99, 99}, 1);
  ps.clipOff();
  ps.line({0, 99}, {99, 99});
  ps.release();
  EXPECT_NEAR(inkCount(clipped), 200 + 100, 25);
  EXPECT_FALSE(isWhite(clipped, 15, 85));
  EXPECT_TRUE(isWhite(clipped, 5, 85));

  // In pixels a box of a path holds both corner pixels, as a drawn box does.
  QImage boxed = blank(100, 100);
  ps.configure(&boxed);
  ps.beginPath();
  ps.box({10, 10}, {29, 19});
  ps.endPath();
  ps.fillPath();
  ps.release();
  EXPECT_EQ(inkCount(boxed), 200);
}

TEST_F(PresSpaceTest, BitmapFileFoundWithoutRegardToCase) {
  testutil::TempDir d;
  QImage src(3, 2, QImage::Format_RGB32);
  src.fill(qRgb(0, 128, 0));
  ASSERT_TRUE(src.save(QString::fromStdString(d / "Minta.BMP"), "BMP"));
  Bitmap bmp;
  ASSERT_TRUE(bmp.loadFile(d / "minta.bmp"));
  EXPECT_EQ(bmp.xSize(), 3);
  EXPECT_EQ(bmp.ySize(), 2);
  EXPECT_EQ(bmp.fileName(), d / "Minta.BMP");
  d.write("logo.bmp", "not an image");
  EXPECT_FALSE(bmp.loadFile(d / "logo.bmp"));
  EXPECT_EQ(bmp.xSize(), 3) << "a failed load keeps the bitmap";
}
