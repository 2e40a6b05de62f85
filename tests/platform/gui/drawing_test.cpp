#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtWidgets/QWidget>

#include "gui_fixture.h"
#include "platform/gui/drawing.h"
#include "platform/gui/font.h"
#include "platform/gui/presparam.h"
#include "platform/gui/qtconv.h"

using namespace platform;
using namespace platform::gui;

namespace {
// A presentation space on the canvas, erased to white.
PresSpacePtr blankSpace(VygStatic& s) {
  auto ps = s.lockPS();
  if (!ps) return ps;
  GraSetColor(ps, 0);
  GraBox(ps, {0, 0}, {99, 59}, gra::Fill);
  return ps;
}
}  // namespace

TEST_F(Gui, DrawingOutsidePaintShowsAtOnceAndStays) {
  auto d = dialog();
  auto s = canvas(d);
  auto ps = s->lockPS();
  ASSERT_TRUE(ps);
  GraSetColor(ps, 3);  // red
  EXPECT_TRUE(GraBox(ps, {10, 10}, {19, 14}, gra::Fill));
  s->unlockPS(ps);
  // Both corners belong to the box.
  EXPECT_EQ(pixel(*s, 10, 10), QColor(255, 0, 0));
  EXPECT_EQ(pixel(*s, 19, 14), QColor(255, 0, 0));
  EXPECT_NE(pixel(*s, 20, 14), QColor(255, 0, 0));
  EXPECT_NE(pixel(*s, 19, 15), QColor(255, 0, 0));

  // Outline only: the inside keeps what was there.
  GraSetColor(ps, 2);
  GraBox(ps, {30, 30}, {40, 40}, gra::Outline);
  EXPECT_EQ(pixel(*s, 30, 35), QColor(0, 0, 255));
  EXPECT_NE(pixel(*s, 35, 35), QColor(0, 0, 255));

  // Erasing is drawing the background; lines include both ends.
  GraSetColor(ps, 0);
  GraBox(ps, {0, 0}, {99, 59}, gra::Fill);
  EXPECT_EQ(pixel(*s, 15, 12), QColor(255, 255, 255));
  GraSetColor(ps, 1);
  GraLine(ps, Point{5, 50}, {25, 50});
  EXPECT_EQ(pixel(*s, 5, 50), QColor(0, 0, 0));
  EXPECT_EQ(pixel(*s, 25, 50), QColor(0, 0, 0));
  EXPECT_EQ(ps->currentPos(), (Point{25, 50}));
  GraLine(ps, std::nullopt, {25, 40});  // from the current position
  EXPECT_EQ(pixel(*s, 25, 45), QColor(0, 0, 0));

  // The drawing survives a repaint and the parent's height change.
  d->setSize({400, 350});
  harness::runUntilIdle();
  EXPECT_EQ(pixel(*s, 5, 50), QColor(0, 0, 0));

  // Attribute setters answer the array in force before; NIL elements leave it unchanged.
  Value before = ps->setAttrLine(Value::array({Value(), Value(), Value(2)}));
  EXPECT_EQ(before.items()[0].num(), 1);
  EXPECT_EQ(ps->setAttrLine(Value::array({})).items()[2].num(), 2);

  // Windows without a surface of their own refuse a presentation space.
  auto b = child<VygPushButton>(d->drawingArea(), {150, 10}, {80, 24}, "OK");
  b->create();
  EXPECT_FALSE(b->lockPS());
  ps.reset();
  s->destroy();
  auto dead = std::make_shared<PresSpace>(s);
  EXPECT_FALSE(GraBox(dead, {0, 0}, {1, 1}, gra::Fill));
}

TEST_F(Gui, TextBoxesMeasureWithTheMappedFont) {
  auto d = dialog();
  auto ps = d->drawingArea()->lockPS();
  ASSERT_TRUE(ps);
  GraSetFont(ps, "10.Arial");
  const auto box = GraQueryTextBox(ps, "ÄÜWQqg&g~g");
  // Windows measure as the printing space does on a screen-resolution picture, so a text
  // takes the same room on a window, a preview and paper.
  const QFontMetricsF m(qtFont("10.Arial"));
  QImage screen(10, 10, QImage::Format_RGB32);
  screen.setDotsPerMeterX(qRound(96 / 0.0254));
  screen.setDotsPerMeterY(qRound(96 / 0.0254));
  platform::print::PresSpace shared;
  shared.create(&screen);
  shared.setFont(platform::print::Font("10.Arial"));
  const auto same = shared.queryTextBox("ÄÜWQqg&g~g");
  EXPECT_NEAR(box[0].y - box[1].y, same[0].y - same[1].y, 0.01);  // height = y1 - y2
  EXPECT_NEAR(box[2].x - box[0].x, same[2].x - same[0].x, 0.01);
  EXPECT_NEAR(box[0].y - box[1].y, m.ascent() + m.descent(), 1);
  EXPECT_NEAR(box[2].x - box[0].x, m.horizontalAdvance(QStringLiteral("ÄÜWQqg&g~g")), 0.05 * (box[2].x - box[0].x));
  EXPECT_GT(box[2].x - box[0].x, 40);
  EXPECT_EQ(box[4].y, 0);

  // The text box is the room the drawn text takes.
  GraSetColor(ps, 1);
  const auto wbox = GraQueryTextBox(ps, "WWWWWWWW");
  EXPECT_TRUE(GraStringAt(ps, {20, 150}, "WWWWWWWW"));
  EXPECT_NEAR(ps->currentPos().x, 20 + wbox[2].x, 0.01);
  {
    const QImage img = d->drawingArea()->widget()->grab().toImage();
    int last = -1;
    for (int y = img.height() - 1 - 160; y <= img.height() - 1 - 150; ++y)
      for (int x = 20; x < 200; ++x)
        if (img.pixelColor(x, y).lightness() < 128) last = std::max(last, x);
    EXPECT_NEAR(last, 20 + wbox[2].x, 2.5);
  }

  // Strings are drawn from their baseline; right alignment ends them at the point.
  ps->setAttrString(Value::array({Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(2)}));
  EXPECT_TRUE(GraStringAt(ps, {200, 100}, "Összesen"));
  EXPECT_EQ(ps->currentPos(), (Point{200, 100}));
  const QImage img = d->drawingArea()->widget()->grab().toImage();
  const int row = img.height() - 1 - 103;  // a row through the capitals, above the baseline
  bool inkLeft = false, inkRight = false;
  for (int x = 120; x < 200; ++x) inkLeft |= img.pixelColor(x, row).lightness() < 100;
  for (int x = 202; x < 260; ++x) inkRight |= img.pixelColor(x, row).lightness() < 100;
  EXPECT_TRUE(inkLeft);
  EXPECT_FALSE(inkRight);
}

// Segments recorded without drawing show only when replayed, on the window as it is then.
TEST_F(Gui, SegmentsRecordAndReplayOnAWindow) {
  auto d = dialog();
  auto s = canvas(d);
  auto ps = blankSpace(*s);
  ASSERT_TRUE(ps);

  const int id = ps->openSegment();
  EXPECT_GT(id, 0);
  EXPECT_EQ(ps->setDrawMode(2), 1);
  GraSetColor(ps, 3);
  GraBox(ps, {10, 10}, {19, 19}, gra::Fill);
  ps->arc({50, 30}, 10, 0, 360, gra::Fill);
  EXPECT_TRUE(ps->closeSegment());
  ps->setDrawMode(1);
  EXPECT_EQ(pixel(*s, 15, 15), QColor(Qt::white));  // recorded, not drawn
  EXPECT_EQ(pixel(*s, 50, 30), QColor(Qt::white));

  GraSetColor(ps, 2);  // the segment keeps its own colours
  EXPECT_TRUE(ps->drawSegment(id));
  EXPECT_EQ(pixel(*s, 15, 15), QColor(Qt::red));
  EXPECT_EQ(pixel(*s, 50, 30), QColor(Qt::red));
  EXPECT_TRUE(ps->destroySegment(id));
  EXPECT_FALSE(ps->drawSegment(id));
  EXPECT_FALSE(ps->drawSegment(999));
}

// A box path made the clipping area limits drawing to the box, both corners included;
// clipping off lets everything through again.
TEST_F(Gui, BoxPathClipsDrawing) {
  auto d = dialog();
  auto s = canvas(d);
  auto ps = blankSpace(*s);
  ASSERT_TRUE(ps);
  GraPathBegin(ps);
  GraBox(ps, {10, 10}, {30, 20}, gra::Outline);
  GraPathEnd(ps);
  EXPECT_EQ(pixel(*s, 10, 10), QColor(255, 255, 255));  // the path itself draws nothing
  GraPathClip(ps, true);
  GraSetColor(ps, 3);
  GraBox(ps, {0, 0}, {99, 59}, gra::Fill);
  const struct {
    int x, y;
    bool red;
  } cases[] = {{10, 10, true}, {30, 20, true}, {20, 15, true}, {9, 10, false},
               {31, 20, false}, {30, 21, false}, {10, 9, false}, {60, 40, false}};
  for (const auto& c : cases) EXPECT_EQ(pixel(*s, c.x, c.y) == QColor(255, 0, 0), c.red) << c.x << "," << c.y;
  GraPathClip(ps, false);
  GraBox(ps, {60, 40}, {60, 40}, gra::Fill);
  EXPECT_EQ(pixel(*s, 60, 40), QColor(255, 0, 0));
  s->unlockPS(ps);
}

// A font object measures what its settings give, also after they change on the live font;
// a fixed-pitch request gives the fixed-pitch family.
TEST_F(Gui, FontObjectsMeasureTheirSettings) {
  VygFont f("10.Arial");
  const QFontMetricsF m(qtFont("10.Arial"));
  EXPECT_EQ(f.Height(), int(std::lround(m.ascent() + m.descent())));
  EXPECT_EQ(f.baseLine(), int(std::lround(m.descent())));
  EXPECT_GT(f.baseLine(), 0);
  EXPECT_LT(f.baseLine(), f.Height());
  EXPECT_EQ(f.familyName(), "Arial");
  EXPECT_EQ(f.generic(), "Liberation Sans");

  EXPECT_EQ(f.width(), int(std::lround(m.averageCharWidth())));
  const double narrow = QFontMetricsF(f.qfont()).horizontalAdvance("Számla WWW");
  f.settings.bold = true;
  EXPECT_GT(QFontMetricsF(f.qfont()).horizontalAdvance("Számla WWW"), narrow);
  EXPECT_EQ(f.compoundName(), "10.Arial Bold");
  f.configure("20.Times New Roman");
  EXPECT_GT(f.Height(), m.height() * 1.5);
  EXPECT_EQ(f.generic(), "Liberation Serif");
  f.fixed = true;
  EXPECT_EQ(f.generic(), "Liberation Mono");
  EXPECT_EQ(f.send("baseLine").num(), f.baseLine());
}

// A paint handler that draws is shown by the paint event that ran it; it must not ask for
// another paint each time, which would run the handler without end and keep a processor busy.
TEST_F(Gui, DrawingInsideThePaintHandlerDoesNotPaintAgainForEver) {
  auto d = dialog();
  auto s = canvas(d);
  int paints = 0;
  s->on.paint = [&](const Args&) -> Value {
    ++paints;
    auto ps = s->lockPS();
    GraSetColor(ps, 3);
    GraBox(ps, {10, 10}, {19, 14}, gra::Fill);
    s->unlockPS(ps);
    return {};
  };
  s->widget()->repaint();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(pixel(*s, 15, 12), QColor(255, 0, 0));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_LE(paints, 2) << "each paint asked for the next one";
}
