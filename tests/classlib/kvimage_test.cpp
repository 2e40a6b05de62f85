/*
 * Runs kvImage and kvImageDlg against picture files that the fixture writes to a scratch
 * directory. The tests follow a picture from its name, through the default path and the choice of
 * kind, to the pixels on the canvas and back out through the data link. Controls are built on the
 * area of the shared control fixture and are not yet created, so a test decides what happens
 * before create. Pixel checks call idle() before they grab the canvas.
 */
#include <gtest/gtest.h>

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <filesystem>
#include <fstream>

#include "classlib/listbox/kvimage.h"
#include "classlib/listbox/kvimagedlg.h"
#include "controls_fixture.h"
#include "platform/gui/bitmap.h"

using namespace vexa2;
using platform::Args;
using platform::Value;
namespace gui = platform::gui;

namespace {

class Picture : public ctrltest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    dir = std::filesystem::temp_directory_path() / "kvimage_test";
    std::filesystem::create_directories(dir);
  }
  // The format is given to save as PNG, whatever extension the name has. A file called pic.bmp or
  // b.tif therefore holds valid PNG data, and a different outcome in load comes from the name. The
  // solid red is what the pixel checks look for.
  std::string file(const std::string& name, int w = 20, int h = 10) {
    const auto path = dir / name;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(220, 20, 20));
    img.save(QString::fromStdString(path.string()), "PNG");
    return path.string();
  }
  std::shared_ptr<kvImage> image(gui::Size size = {100, 100}) {
    return std::make_shared<kvImage>(area(), nullptr, gui::Point{20, 20}, size);
  }
  std::filesystem::path dir;
};

TEST_F(Picture, NamesTakeTheDefaultPath) {
  file("pic.bmp");
  auto i = image();
  // The setter returns the former path. The stored path gains a closing slash, so a bare file name
  // can be appended to it.
  EXPECT_EQ(i->DefaultPath(Value(dir.string())), "");
  EXPECT_EQ(i->DefaultPath(), dir.string() + "/");
  EXPECT_TRUE(i->load(Value("pic.bmp")));  // before create: the file exists
  EXPECT_EQ(i->uImage.textOr(), dir.string() + "/pic.bmp");
  EXPECT_EQ(i->Image().textOr(), "pic.bmp");
  EXPECT_FALSE(i->load(Value("missing.bmp")));
  EXPECT_EQ(i->uImage.textOr("x"), "");
  i->DefaultPath(Value(""));
  EXPECT_EQ(i->DefaultPath(), "");
}

TEST_F(Picture, TheKindOfPictureComesFromTheName) {
  const std::string png = file("a.png");
  const std::string both = file("x.bmp.avi");
  const std::string tif = file("b.tif");
  auto i = image();
  i->create();
  EXPECT_TRUE(i->load(Value(png)));
  EXPECT_EQ(i->nMode, kvImage::Bitmap);
  EXPECT_TRUE(i->load(Value(both)));  // ".BMP" comes first
  EXPECT_EQ(i->nMode, kvImage::Bitmap);
  // The file holds readable PNG data, yet the name is refused. The failed load also drops the
  // picture shown before, so nMode falls back to Nothing.
  EXPECT_FALSE(i->load(Value(tif)));
  EXPECT_EQ(i->nMode, kvImage::Nothing);
  EXPECT_EQ(i->uImage.textOr("x"), "");
  EXPECT_TRUE(i->load(Value(png)));
  EXPECT_TRUE(i->load(Value(0)));  // the resource number 0 is no source: the current one is reloaded
  EXPECT_EQ(i->uImage.textOr(), png);
  // A clip plays in the canvas until another picture comes.
  std::filesystem::copy_file(png, dir / "clip.gif", std::filesystem::copy_options::overwrite_existing);
  // One byte is enough here: the name makes load choose Clip and open the player.
  std::ofstream(dir / "clip.avi") << "x";
  EXPECT_TRUE(i->load(Value((dir / "clip.avi").string())));
  EXPECT_EQ(i->nMode, kvImage::Clip);
  EXPECT_FALSE(i->hAnimate.isNil());
  EXPECT_TRUE(i->load(Value(png)));
  EXPECT_TRUE(i->hAnimate.isNil());
  i->destroy();
}

TEST_F(Picture, AWideBitmapIsScaledAndCentred) {
  // Fitting 200 x 100 into the 100 x 100 canvas halves it to 100 x 50. The 50 rows left over are
  // split into 25 below and 25 above, so y = 50 hits the picture while 10 and 90 miss it.
  const std::string wide = file("wide.png", 200, 100);
  auto i = image();
  i->SetFrame(false);
  i->create();
  i->load(Value(wide));
  idle();
  const QImage shot = i->oCanvas->widget()->grab().toImage();
  ASSERT_EQ(shot.width(), 100);
  // y counts from the bottom here and QImage counts rows from the top, hence the reversal: y = 10
  // reads row 89 of 100. Testing green as well rules out a white background, whose red is high
  // too.
  auto red = [&](int x, int y) { return shot.pixelColor(x, shot.height() - 1 - y).red() > 150 &&
                                        shot.pixelColor(x, shot.height() - 1 - y).green() < 100; };
  EXPECT_TRUE(red(50, 50));
  EXPECT_FALSE(red(50, 10));  // below the picture: {0, 25, 100, 75}
  EXPECT_FALSE(red(50, 90));
  // The setter answers with the former setting, false, and switching to automatic size turns
  // lAutoScale off.
  EXPECT_TRUE(i->SetAutoSize(true) == false);
  EXPECT_FALSE(i->lAutoScale);
  idle();
  const QImage stretched = i->oCanvas->widget()->grab().toImage();
  EXPECT_GT(stretched.pixelColor(50, 95).red(), 150);
}

TEST_F(Picture, TheFieldHoldsTheBitmapOrItsName) {
  const std::string png = file("field.png");
  Value field;
  // Called with an argument the block stores it, and in both cases it returns the field. One block
  // thus serves reading and writing.
  auto link = Value::block([&](const Args& a) {
    if (a.count()) field = a[0];
    return field;
  });
  // Binary data.
  auto i = image();
  i->dataLink = link;
  i->create();
  EXPECT_TRUE(i->getData().textOr("x").empty() && field.isNil());  // nothing shown, nothing written
  gui::VygBitmap bmp;
  ASSERT_TRUE(bmp.loadFile(png));
  i->SetData(Value(bmp.getBuffer(512)));
  EXPECT_EQ(i->nMode, kvImage::Bitmap);
  EXPECT_TRUE(i->changed);
  // getData writes the bitmap's bytes through the link and clears the changed mark that SetData
  // with an argument had set.
  i->getData();
  EXPECT_FALSE(field.textOr().empty());
  EXPECT_FALSE(i->changed);
  // The name, written without the default path.
  auto n = image();
  n->FieldType(Value(1));
  // Returns the former type. With 2 the field carries the file name instead of the bytes.
  EXPECT_EQ(n->FieldType(Value(2)), 1);
  n->DefaultPath(Value(dir.string()));
  n->dataLink = link;
  n->create();
  field = Value("field.png");
  // Without an argument the value is read through the link. The picture then agrees with the
  // field, so it does not count as changed.
  n->SetData();
  EXPECT_EQ(n->nMode, kvImage::Bitmap);
  EXPECT_FALSE(n->changed);
  field = Value();
  EXPECT_EQ(n->getData().textOr(), "field.png");
  EXPECT_EQ(field.textOr(), "field.png");
}

TEST_F(Picture, TheImageDialogTakesTheSizeOfItsBitmap) {
  const std::string png = file("dialog.png", 120, 80);
  // The width of 300 is kept, while the height of 0 is raised to 10.
  auto small = std::make_shared<kvImageDlg>(gui::AppDesktop(), nullptr, std::nullopt, gui::Size{300, 0});
  EXPECT_EQ(small->currentSize().w, 300);
  EXPECT_EQ(small->currentSize().h, 10);
  EXPECT_FALSE(small->SetFrame(Value(true)));
  EXPECT_EQ(small->border, 4);
  EXPECT_TRUE(small->SetAutoscale());
  small->Destroy();  // never created: nothing happens

  auto dlg = std::make_shared<kvImageDlg>(gui::AppDesktop());
  // Loaded before Create and with no size given, the bitmap decides the size of the dialog: 120 x
  // 80.
  dlg->Load(Value(png));
  dlg->Create();
  dlg->Show();
  idle();
  EXPECT_EQ(dlg->currentSize().w, 120);
  EXPECT_EQ(dlg->currentSize().h, 80);
  EXPECT_EQ(dlg->Image()->currentSize().w, dlg->drawingArea()->currentSize().w);
  dlg->Destroy();
}

}  // namespace
