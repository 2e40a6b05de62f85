// A dialog as the program shows one: menu bar, controls, a status bar of statics. The picture
// goes to $DORVAN_SCREENSHOT_DIR (default: the temporary directory). Run it under a real X server
// too: QT_QPA_PLATFORM=xcb xvfb-run -a test_platform_gui --gtest_filter=Demo*
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gui_fixture.h"
#include "platform/gui/browse.h"
#include "platform/gui/menu.h"
#include "platform/gui/multicell.h"
#include "platform/gui/treeview.h"
#include "platform/gui/presparam.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/drawing.h"
#include "platform/gui/helpwindow.h"
#include "platform/sys/help.h"

using namespace platform;
using namespace platform::gui;
namespace fs = std::filesystem;

namespace {
// An unset variable and an empty one both fall back to the temporary directory. The chosen
// directory is not created here, so saving into one that does not exist fails in the caller's
// assertion.
std::string shotPath(const std::string& name) {
  const char* dir = std::getenv("DORVAN_SCREENSHOT_DIR");
  return (dir && *dir ? std::string(dir) : std::filesystem::temp_directory_path().string()) + "/" + name;
}

// A framed dialog at {60, 80} of that outer size and title, created.
std::shared_ptr<VygDialog> demoDialog(const std::string& title, Size size) {
  // The dialog has no owner and sits directly on the desktop. Border and title are set before
  // create(), and callers add their controls to the drawing area only after this returns.
  auto d = std::make_shared<VygDialog>(AppDesktop(), nullptr, Point{60, 80}, size);
  d->border = 2;
  d->setTitle(title);
  d->create();
  return d;
}
}  // namespace

using Demo = Gui;

// Builds the whole dialog first, then shows it, lets the events run out and checks two positions
// and the saved picture's size. The checks depend on that order, since layout and painting are
// finished by the idle run.
TEST_F(Demo, DialogWithControlsMenuAndStatusBar) {
  auto d = demoDialog("Étkezési díjak – Befizetés", {520, 400});
  auto bar = d->MenuBar();
  for (const char* title : {"~Fájl", "~Szerkesztés", "~Lekérdezés", "~Súgó"}) {
    auto m = std::make_shared<VygMenu>(bar);
    m->title = title;
    m->create();
    m->addItem("~Megnyitás\tCtrl+O");
    m->addItem("~Kilépés\tAlt+F4");
    bar->addSubmenu(m);
  }
  auto area = d->drawingArea();
  area->setColorBG(-34);
  // Positions count from the lower left corner, so controls meant to hang from the top are placed
  // relative to this height. The group box below starts at H - 170 and is 160 high, which leaves
  // 10 pixels above it.
  const double H = d->drawingArea()->widget()->height();

  auto group = std::make_shared<VygStatic>(area, nullptr, Point{10, H - 170}, Size{300, 160});
  group->type = 2;
  group->setCaption("Tanuló adatai");
  group->create();
  // The caller gets no pointer back, so a label that needs checking later has to be made outside
  // this lambda.
  auto label = [&](const char* text, double y) {
    auto s = std::make_shared<VygStatic>(area, nullptr, Point{22, y}, Size{90, 20});
    s->options = 4;
    s->setCaption(text);
    s->create();
  };
  label("Név:", H - 50);
  auto name = std::make_shared<VygSLE>(area, nullptr, Point{115, H - 50}, Size{180, 22});
  name->create();
  name->setData("Kovács Ödön");
  label("Osztály:", H - 80);
  // The height covers the opened list too: the rectangle runs from H - 160 to H - 58, so its top
  // is level with the label's at H - 60, and its lower part overlaps the rows of the check box and
  // radio buttons.
  auto cls = std::make_shared<VygComboBox>(area, nullptr, Point{115, H - 160}, Size{100, 102});
  cls->create();
  for (auto c : {"1.A", "1.B", "2.A", "2.B"}) cls->addItem(c);
  // The selection goes in as an array of item numbers, not as text, and after the items it refers
  // to have been added. The month list below works the same way.
  cls->setData(Value::array({3}));
  auto diet = std::make_shared<VygCheckBox>(area, nullptr, Point{22, H - 110}, Size{200, 20});
  diet->setCaption("~Diétás étkezés");
  diet->selection = true;
  diet->create();
  auto r1 = std::make_shared<VygRadioButton>(area, nullptr, Point{22, H - 135}, Size{120, 20});
  r1->setCaption("Teljes ár");
  r1->selection = true;
  r1->create();
  auto r2 = std::make_shared<VygRadioButton>(area, nullptr, Point{150, H - 135}, Size{140, 20});
  r2->setCaption("Kedvezményes");
  r2->create();

  auto months = std::make_shared<VygListBox>(area, nullptr, Point{325, H - 170}, Size{180, 160});
  months->create();
  for (auto m : {"Szeptember", "Október", "November", "December", "Január", "Február"}) months->addItem(m);
  months->setData({2});

  auto notes = std::make_shared<VygMLE>(area, nullptr, Point{10, 80}, Size{495, 90});
  notes->create();
  notes->setData("Megjegyzés: a befizetés a hónap 10. napjáig esedékes.\r\nTartozás: nincs.");
  auto ok = std::make_shared<VygPushButton>(area, nullptr, Point{300, 40}, Size{95, 26});
  ok->setCaption("~Rendben");
  ok->isDefault = true;
  ok->create();
  auto cancel = std::make_shared<VygPushButton>(area, nullptr, Point{410, 40}, Size{95, 26});
  cancel->setCaption("~Mégse");
  cancel->create();

  // The status bar: a recessed box along the bottom with text items, as the library builds it.
  const double W = d->drawingArea()->widget()->width();
  auto status = std::make_shared<VygStatic>(area, nullptr, Point{0, 0}, Size{W, 24});
  status->type = 13;
  status->create();
  // The parent is the status box, so these coordinates count from its corner. The message ends at
  // 6 + W - 120 = W - 114 and the clock starts at W - 70, so the two cannot overlap.
  auto msg = std::make_shared<VygStatic>(status, nullptr, Point{6, 3}, Size{W - 120, 18});
  msg->options = 4;
  msg->setCaption("Kész. Válasszon tanulót, majd rögzítse a befizetést.");
  msg->create();
  auto clock = std::make_shared<VygStatic>(status, nullptr, Point{W - 70, 3}, Size{60, 18});
  clock->options = 4 | 2;
  clock->setCaption("12.30");
  clock->create();

  harness::showAndActivate(*d);
  SetAppFocus(name);
  // Geometry and picture are read only after the pending show, focus and paint events have been
  // handled.
  harness::runUntilIdle();

  // The controls sit where their lower-left positions put them.
  EXPECT_EQ(status->widget()->geometry().bottom(), d->drawingArea()->widget()->height() - 1);
  // Qt counts rows from the top and bottom() is the last row inside the widget. A button at y = 40
  // leaves 40 rows free below it, so its last row is height - 1 - 40 = height - 41.
  EXPECT_EQ(ok->widget()->geometry().bottom(), d->drawingArea()->widget()->height() - 41);

  const std::string path = shotPath("gui_demo_dialog.png");
  ASSERT_TRUE(harness::saveGrab(*d, path)) << path;
  // The picture is read back from disk, so the size checks cover the file written and not just the
  // grab.
  QImage img(QString::fromStdString(path));
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.width(), 520 - 8);  // the client area: outer size less the nominal frame
  // 400 - 8 - 19 gives 373 rows; the further 19 come off the height only, while the width loses
  // just 8, to 512.
  EXPECT_EQ(img.height(), 400 - 8 - 19);
  // Under a real display, the screen as a user sees it.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    // Window id 0 makes Qt grab the whole screen, with whatever else is on it, so this picture is
    // only saved and not compared.
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen->grabWindow(0).save(QString::fromStdString(shotPath("gui_demo_screen.png"))));
  }
}

TEST_F(Demo, DialogWithBrowseAndTree) {
  auto d = demoDialog("Befizetések – Osztályok", {640, 420});
  auto area = d->drawingArea();
  area->setColorBG(-34);
  const double H = area->widget()->height();

  // Tree and browse share the bottom at 50 and the top at H - 10. The tree ends at x = 200 and the
  // browse starts at 210.
  auto tree = std::make_shared<VygTreeView>(area, nullptr, Point{10, 50}, Size{190, H - 60});
  auto root = tree->rootItem();
  for (const char* grade : {"1. évfolyam", "2. évfolyam", "3. évfolyam"}) {
    auto g = root->addItem(grade, 201, 203, 202);
    // The first two bytes of the grade are a digit and a full stop, so the cut cannot split a
    // UTF-8 letter: "1. évfolyam" gives "1.A osztály".
    for (const char* cls : {"A osztály", "B osztály"}) g->addItem(std::string(grade).substr(0, 2) + cls, 203);
  }
  tree->create();
  root->GetChildItems()[0]->expand(true);
  root->GetChildItems()[1]->expand(true);
  // Child lists count from 0, so this selects "1.B osztály", the second class of the first grade.
  // Its parent was expanded just above; the third grade is not.
  tree->setData(root->GetChildItems()[0]->GetChildItems()[1]);

  auto q = std::make_shared<VygQuickBrowse>(area, nullptr, Point{210, 50}, Size{410, H - 60});
  q->create();
  Value rows = Value::array();
  const char* names[] = {"Kovács Ödön", "Szabó Júlia", "Tóth Péter", "Nagy Éva", "Kiss Ábel", "Horváth Lili",
                         "Varga Máté", "Molnár Zsófia", "Farkas Bence", "Balogh Réka", "Papp Dániel",
                         "Lakatos Emma", "Takács Ádám", "Juhász Nóra", "Mészáros Gábor", "Oláh Kata"};
  int n = 0;
  for (const char* name : names) {
    ++n;
    // Amounts run from 12350 for n = 1 to 17600 for n = 16. Rows 4, 8, 12 and 16 are the ones
    // marked "tartozik", which the colour block below picks out.
    rows.items().push_back(Value::array({name, Value::number(12000 + 350 * n, 8, 0), n % 4 == 0 ? "tartozik" : "rendezve"}));
  }
  q->setArray(rows, {"Név", "Befizetés", "Állapot"});
  // Columns count from 1, unlike the tree's children: 3 is "Állapot", the last of the three
  // headings. They are adjusted after setArray has supplied those headings.
  q->GetColumn(1)->width = 170;
  // Decides by the cell's value: "tartozik" gets colour 3, red, and every other value an empty
  // array. isText() is tested first so that text() is asked only of a text value.
  q->GetColumn(3)->colorBlock = Value::block([](const Args& a) {
    return a[0].isText() && a[0].text() == "tartozik" ? Value::array({3, Value()}) : Value::array();
  });
  q->GetColumn(2)->setFooting("összesen");
  q->RefreshAll();
  auto ok = std::make_shared<VygPushButton>(area, nullptr, Point{525, 12}, Size{95, 26});
  ok->setCaption("~Rendben");
  ok->create();

  harness::showAndActivate(*d);
  SetAppFocus(q);
  q->Down();
  q->Down();
  q->right();
  harness::runUntilIdle();
  // Two steps down from row 1 end on row 3; the step to the right changes the column and must
  // leave the row alone.
  EXPECT_EQ(q->currentIndex(), 3);

  const std::string path = shotPath("gui_browse_tree_dialog.png");
  ASSERT_TRUE(harness::saveGrab(*d, path)) << path;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen->grabWindow(0).save(QString::fromStdString(shotPath("gui_browse_tree_screen.png"))));
  }
}

TEST_F(Demo, BitmapsOnAWindowAndTheHelpWindow) {
  auto d = demoDialog("Képek – Nyomtatási minta", {460, 300});
  auto area = d->drawingArea();
  const double H = area->widget()->height();
  auto canvas = std::make_shared<VygStatic>(area, nullptr, Point{10, 50}, Size{300, H - 60});
  canvas->type = 13;
  canvas->create();
  auto pic = std::make_shared<VygStatic>(area, nullptr, Point{330, H - 50}, Size{40, 40});
  pic->type = 5;
  // A number in place of a text names a picture, the same one that is loaded as a bitmap and drawn
  // on the canvas below.
  pic->setCaption(2038);
  pic->create();
  auto help = std::make_shared<VygPushButton>(area, nullptr, Point{330, 12}, Size{30, 28});
  help->setCaption(2038);
  help->create();
  auto ok = std::make_shared<VygPushButton>(area, nullptr, Point{365, 12}, Size{80, 28});
  ok->setCaption("~Rendben");
  ok->create();
  harness::showAndActivate(*d);
  harness::runUntilIdle();

  // Drawing starts once the window is up and idle, outside any paint handler. It stays on the
  // canvas, so the grab further down still finds it.
  auto ps = canvas->lockPS();
  ASSERT_TRUE(ps);
  GraSetColor(ps, 0);
  // Both corners belong to a box, so a canvas 300 wide and H - 60 high is filled by going to 299
  // and H - 61.
  GraBox(ps, {0, 0}, {299, H - 61}, gra::Fill);
  VygBitmap logo;
  ASSERT_TRUE(logo.load("", 9998));
  // The logo scaled to 70 high with its aspect kept, as the list header prints it.
  const double w = 70.0 * logo.xSize() / logo.ySize();
  logo.draw(ps, {10, H - 140, 10 + w, H - 71});
  VygBitmap face;
  face.load("", 2038);
  face.draw(ps, {10, 20, 41, 51});
  GraSetColor(ps, 8);  // the disabled look ORs the picture onto a dark grey button face
  GraBox(ps, {48, 18}, {83, 53}, gra::Fill);
  // OR leaves the grey showing where the picture is black and keeps white as white, so the grey
  // box has to be there first. That box reaches 2 pixels beyond the picture on each side.
  face.draw(ps, {50, 20, 81, 51}, std::nullopt, gra::RopPaint);
  GraSetColor(ps, 2);
  GraBox(ps, {100, 20}, {280, 51}, gra::Outline);
  GraSetFont(ps, "10.Arial");
  GraSetColor(ps, 1);
  GraStringAt(ps, {108, 31}, "Bitmapek a rajzfelületen");
  canvas->unlockPS(ps);
  harness::runUntilIdle();
  ASSERT_TRUE(harness::saveGrab(*d, shotPath("gui_bitmaps_dialog.png")));

  const fs::path dir = fs::path(shotPath("dorvan-help-demo"));
  fs::create_directories(dir);
  QImage flag(48, 24, QImage::Format_RGB32);
  flag.fill(Qt::white);
  // Each pass colours one row of the top stripe and the matching row 16 lower. Rows 8 to 15 keep
  // the white fill.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 48; ++x) flag.setPixelColor(x, y, QColor(205, 42, 62)), flag.setPixelColor(x, y + 16, QColor(67, 111, 77));
  flag.save(QString::fromStdString((dir / "zaszlo.png").string()));
  // The unnamed stream is closed at the end of the statement, so the page is fully on disk before
  // the help call. Its image and link are relative and resolve within this directory.
  std::ofstream(dir / "szamla.htm")
      << "<html><head><title>Számla – súgó</title></head><body>"
         "<h2>Számla készítése</h2><p><img src='zaszlo.png'> A <b>Számla</b> ablakban a befizetésekből "
         "készül a számla. Válassza ki a tanulót, majd nyomja meg a <i>Rendben</i> gombot.</p>"
         "<ul><li>F2: új tétel</li><li>F10: helyi menü</li></ul>"
         "<p>Lásd még: <a href='cnev.htm'>Cégnév beállítása</a>.</p></body></html>";
  std::ofstream(dir / "cnev.htm") << "<p>Cégnév</p>";
  // The test writes no .chm, only szamla.htm with the same base name in that directory, and the
  // call must still succeed.
  ASSERT_TRUE(platform::sys::help::helpShow((dir / "szamla.chm").string()));
  harness::runUntilIdle();
  ASSERT_TRUE(helpWindow()->grab().save(QString::fromStdString(shotPath("gui_help_window.png"))));
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen->grabWindow(0).save(QString::fromStdString(shotPath("gui_bitmaps_help_screen.png"))));
  }
  // The help window is reached through a free function and is no local of this test, so it is
  // closed here rather than left showing for the next one.
  helpWindow()->close();
}
