// A data edit dialog in edit mode over the main window: the record's fields editable, the
// windows behind it disabled. When DORVAN_SHOTS names a directory the picture of the main
// window is saved there; take it under a real X server with xvfb-run -a and
// QT_QPA_PLATFORM=xcb, filtering the tests to DataFormDemo*.
#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <filesystem>

#include "classlib/appwin/kvapp.h"
#include "classlib/statics/kvstatic.h"
#include "dataform_fixture.h"
#include "platform/gui/keys.h"

using namespace vexa2;
using namespace dftest;
using platform::Value;

namespace {

class DataFormDemo : public DataFormTest {
 protected:
  void TearDown() override {
    if (app) app->destroy();
    forgetApp();
    DataFormTest::TearDown();
  }
  std::shared_ptr<kvApp> app;
};

TEST_F(DataFormDemo, AnEditDialogInEditModeOverTheMainWindow) {
  const int area = openCust();
  db::DBGOTO(2);
  app = newApp({40, 40}, {760, 520}, 2);
  app->setTitle("DorvanW - Étkezési díjak");
  app->create();
  app->Show();
  gui::harness::showAndActivate(*app);
  // A form behind the edit dialog, which the modal background disables.
  auto behind = std::make_shared<kvDialog>(app->ClientArea(), nullptr, gui::Point{20, 60}, gui::Size{300, 180});
  behind->setTitle("Személyek");
  behind->create();
  behind->Show();

  auto d = std::make_shared<CustEditDialog>();
  // Over the main window, on the desktop (positions count from the lower left).
  d->setPosAndSize({app->currentPos().x + 330, app->currentPos().y + 150}, {380, 200});
  d->setTitle("Ügyfél");
  d->link(area);
  d->Connect(Value(area));
  d->create();
  d->Show();
  ASSERT_TRUE(d->SetEditMode());
  CustEditDialog::type(*d->name, "Nagy ");
  EXPECT_EQ(d->GetChangeState(), 2);
  EXPECT_FALSE(behind->isEnabled());
  EXPECT_TRUE(d->name->editAble);
  // The edit dialog on top, as the user leaves it after typing.
  gui::harness::showAndActivate(*d);
  gui::harness::runUntilIdle(300);

  if (const char* dir = std::getenv("DORVAN_SHOTS"); dir && *dir) {
    std::filesystem::create_directories(dir);
    const std::string path = std::string(dir) + "/classlib_data_edit_dialog.png";
    // The screen, so that every window over the main window is in the picture.
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect r = app->widget()->frameGeometry().united(d->widget()->frameGeometry()).adjusted(-2, -2, 2, 2);
    ASSERT_TRUE(screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(QString::fromStdString(path)))
        << path;
  }
  d->Keyboard(gui::key::Esc);
  EXPECT_TRUE(behind->isEnabled());
  d->destroy();
  behind->destroy();
}

}  // namespace
