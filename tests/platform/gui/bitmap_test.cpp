#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "gui_fixture.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/drawing.h"
#include "platform/sys/testdir.h"

using namespace platform;
using namespace platform::gui;

namespace {
// A 4 x 2 picture: the left half red, the right half blue.
std::string redBluePng() {
  QImage img(4, 2, QImage::Format_RGB32);
  img.fill(Qt::red);
  for (int y = 0; y < 2; ++y)
    for (int x = 2; x < 4; ++x) img.setPixelColor(x, y, Qt::blue);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return bytes.toStdString();
}

}  // namespace

// Bitmaps go into a window's presentation space stretched into the target rectangle (both
// corners inside), from the whole picture or a source rectangle, with the transparent colour
// left out and the "paint" raster operation ORing onto what is there.
TEST_F(Gui, BitmapsDrawIntoAWindowSpace) {
  auto d = dialog();
  auto s = canvas(d);
  auto ps = s->lockPS();
  ASSERT_TRUE(ps);

  VygBitmap bmp;
  EXPECT_FALSE(bmp.draw(ps, {0, 0, 3, 1}));  // nothing loaded
  ASSERT_TRUE(bmp.setBuffer(redBluePng()));
  EXPECT_EQ(bmp.xSize(), 4);
  EXPECT_EQ(bmp.ySize(), 2);
  EXPECT_FALSE(bmp.setBuffer("not a picture"));
  EXPECT_EQ(bmp.xSize(), 4);

  EXPECT_TRUE(bmp.draw(ps, {10, 10, 17, 13}));  // twice the size
  EXPECT_EQ(pixel(*s, 10, 10), QColor(Qt::red));
  EXPECT_EQ(pixel(*s, 13, 13), QColor(Qt::red));
  EXPECT_EQ(pixel(*s, 14, 10), QColor(Qt::blue));
  EXPECT_EQ(pixel(*s, 17, 13), QColor(Qt::blue));
  EXPECT_NE(pixel(*s, 18, 13), QColor(Qt::blue));
  EXPECT_NE(pixel(*s, 17, 14), QColor(Qt::blue));

  EXPECT_TRUE(bmp.draw(ps, {30, 10, 33, 13}, std::array<double, 4>{2, 0, 4, 2}));  // the right half
  EXPECT_EQ(pixel(*s, 30, 10), QColor(Qt::blue));
  EXPECT_EQ(pixel(*s, 33, 13), QColor(Qt::blue));

  // The transparent colour (red) leaves what was there.
  GraSetColor(ps, 5);  // green
  GraBox(ps, {50, 10}, {57, 13}, gra::Fill);
  bmp.transparentClr = 3;
  bmp.draw(ps, {50, 10, 57, 13});
  EXPECT_EQ(pixel(*s, 50, 10), QColor(0, 255, 0));
  EXPECT_EQ(pixel(*s, 57, 13), QColor(Qt::blue));
  bmp.transparentClr = -6;

  // "Paint" ORs the picture onto white: white stays white.
  GraSetColor(ps, 0);
  GraBox(ps, {70, 10}, {77, 13}, gra::Fill);
  bmp.draw(ps, {70, 10, 77, 13}, std::nullopt, gra::RopPaint);
  EXPECT_EQ(pixel(*s, 70, 10), QColor(Qt::white));
  EXPECT_EQ(pixel(*s, 77, 13), QColor(Qt::white));

  // The drawing stays through repaints; a destroyed window takes no more.
  harness::runUntilIdle();
  EXPECT_EQ(pixel(*s, 10, 10), QColor(Qt::red));
  s->destroy();
  EXPECT_FALSE(bmp.draw(ps, {0, 0, 3, 1}));
}

// The same bitmap object draws on paper through the printing space.
TEST_F(Gui, BitmapsDrawOnAPrintingSpace) {
  VygBitmap bmp;
  ASSERT_TRUE(bmp.setBuffer(redBluePng()));
  QImage page(40, 20, QImage::Format_RGB32);
  page.fill(Qt::white);
  print::PresSpace ps;
  ASSERT_TRUE(ps.create(&page));
  EXPECT_TRUE(bmp.draw(ps, {0, 0, 7, 3}));
  EXPECT_TRUE(bmp.draw(ps, {20, 0, 27, 3}, std::nullopt, gra::RopPaint));
  ps.release();
  EXPECT_EQ(pixel(page, 0, 0), QColor(Qt::red));
  EXPECT_EQ(pixel(page, 7, 3), QColor(Qt::blue));
  EXPECT_EQ(pixel(page, 8, 3), QColor(Qt::white));
  // The disabled look on paper: paler than the picture, not the picture itself.
  EXPECT_NE(pixel(page, 20, 0), QColor(Qt::red));
  EXPECT_NE(pixel(page, 20, 0), QColor(Qt::white));
}

TEST_F(Gui, BitmapsLoadFromFilesAndResources) {
  testutil::TempDir t;
  t.write("Logo.PNG", redBluePng());
  t.write("abra.emf", "not read");
  VygBitmap bmp;
  EXPECT_TRUE(bmp.loadFile(t / "logo.png"));  // found without regard to case
  EXPECT_EQ(bmp.xSize(), 4);
  EXPECT_FALSE(bmp.loadFile(t / "abra.emf"));
  EXPECT_EQ(bmp.xSize(), 0);
  EXPECT_TRUE(bmp.load("", 2038));
  EXPECT_EQ(bmp.xSize(), 16);
  EXPECT_FALSE(bmp.load("", 77777));
  EXPECT_TRUE(bmp.isEmpty());
}

// Statics of type 5 show the bitmap of a resource number, type 3 the icon; push buttons take
// a bitmap caption instead of a text.
TEST_F(Gui, BitmapStaticsAndButtonCaptions) {
  auto d = dialog();
  auto pic = child<VygStatic>(d->drawingArea(), {10, 10}, {40, 40});
  pic->type = 5;
  pic->setCaption(2038);
  pic->create();
  auto* label = qobject_cast<QLabel*>(pic->widget());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->pixmap().size(), QSize(16, 16));
  pic->setCaption("77777");
  EXPECT_TRUE(label->pixmap().isNull());
  pic->setCaption("2006");
  EXPECT_FALSE(label->pixmap().isNull());
  // A disabled window behind a modal dialog keeps its picture in colour.
  pic->setCaption(2038);
  const QImage enabled = label->grab().toImage();
  d->disable();
  EXPECT_FALSE(label->isEnabled());
  EXPECT_EQ(label->grab().toImage(), enabled);
  d->enable();

  auto b = child<VygPushButton>(d->drawingArea(), {60, 10}, {30, 30});
  b->setCaption(2038);
  b->create();
  auto* qb = qobject_cast<QPushButton*>(b->widget());
  ASSERT_TRUE(qb);
  EXPECT_TRUE(qb->text().isEmpty());
  EXPECT_FALSE(qb->icon().isNull());
  EXPECT_EQ(qb->iconSize(), QSize(16, 16));
  EXPECT_EQ(b->caption(), "2038");
  EXPECT_EQ(b->bitmapCaption(), 2038);
  b->setCaption("~Mégse");
  EXPECT_EQ(qb->text().toStdString(), "&Mégse");
  EXPECT_TRUE(qb->icon().isNull());
  EXPECT_EQ(b->bitmapCaption(), 0);

  // The button still activates as a text button does.
  b->setCaption(2038);
  int activated = 0;
  b->on.activate = [&](const Args&) { ++activated; return Value(); };
  harness::click(*b, {15, 15});
  harness::runUntilIdle();
  EXPECT_EQ(activated, 1);
}
