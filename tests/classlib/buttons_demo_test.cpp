// A form built from the library's buttons, lists and memo as a user sees it: push buttons
// (default, with a picture, with two caption lines, a switch held down), a radio group, a
// list box, a multi-line edit and a picture. When DORVAN_SHOTS names a directory the
// picture is saved there; take it under a real X server with xvfb-run -a and
// QT_QPA_PLATFORM=xcb, filtering the tests to ButtonsDemo*.

#include <gtest/gtest.h>

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>

#include <cstdlib>
#include <filesystem>

#include "classlib/buttons/kvpbinnerstatic.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/buttons/kvradiobutton.h"
#include "classlib/buttons/kvsettinggroup.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/listbox/kvimage.h"
#include "classlib/listbox/kvlistbox.h"
#include "classlib/listbox/kvmle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/harness.h"

using namespace vexa2;
using platform::Value;
namespace gui = platform::gui;

namespace {

using ButtonsDemo = Gui;

// Paints a plain-coloured PNG with a white disc in its middle, saves it in a temporary directory
// and returns the path, so the form needs no picture files of its own. A second call with the same
// name overwrites the first file.
std::string picture(const std::string& name, int w, int h, QColor colour) {
  const auto dir = std::filesystem::temp_directory_path() / "buttons_demo";
  std::filesystem::create_directories(dir);
  const auto path = (dir / name).string();
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  // A pixel turns white when its squared distance from the centre is below w*h/8. For 160x100 the
  // limit is 2000, a radius of about 44 pixels; for 20x20 it is 50, about 7, so the disc stays
  // inside both pictures.
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      if ((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < (w * h) / 8) img.setPixelColor(x, y, Qt::white);
  img.save(QString::fromStdString(path), "PNG");
  return path;
}

TEST_F(ButtonsDemo, AListSettingsForm) {
  auto dlg = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{60, 60}, gui::Size{560, 330});
  dlg->border = 2;
  dlg->setTitle("Lista beállításai");
  dlg->create();
  auto area = dlg->drawingArea();

  // Positions count from the bottom left, so the radio buttons at y 70, 42 and 14 run downwards in
  // caption order.
  auto order = std::make_shared<kvSettingGroup>(area, nullptr, gui::Point{12, 176}, gui::Size{170, 118});
  order->setCaption("Sorrend");
  std::vector<std::shared_ptr<kvRadiobutton>> radios;
  const char* captions[] = {"~Név szerint", "~Azonosító szerint", "~Csoport szerint"};
  for (int i = 0; i < 3; ++i) {
    radios.push_back(std::make_shared<kvRadiobutton>(order, nullptr, gui::Point{10, 70.0 - 28 * i}, gui::Size{150, 24}));
    radios.back()->setCaption(captions[i]);
  }
  // The choice is set before the group exists on screen and must survive creation and showing,
  // which the later GetSelectedItem check proves.
  order->SetData(Value(2));
  order->Create();
  for (auto& r : radios) r->create();

  auto label = std::make_shared<kvStatic>(area, nullptr, gui::Point{196, 274}, gui::Size{160, 20});
  label->setCaption("Étkezési csoportok:");
  label->create();
  auto groups = std::make_shared<kvListBox>(area, nullptr, gui::Point{196, 150}, gui::Size{160, 122});
  groups->markMode = 3;
  groups->AddItem(Value::array({Value::array({"1. a osztály", 1}), Value::array({"2. b osztály", 2}),
                                Value::array({"Felnőtt étkezők", 3}), Value::array({"Szociális", 4})}));
  // Two rows are marked at once, before creation; the same pair is expected back after the dialog
  // is shown.
  groups->SelectItem(Value::array({1, 3}));
  groups->create();

  auto note = std::make_shared<kvMLE>(area, nullptr, gui::Point{12, 60}, gui::Size{344, 76});
  note->create();
  note->SetData(Value("A lista a kiválasztott csoportok\r\nétkezőit sorolja fel."));

  auto logo = std::make_shared<kvImage>(area, nullptr, gui::Point{372, 150}, gui::Size{170, 144});
  logo->create();
  logo->load(Value(picture("logo.png", 160, 100, QColor(40, 90, 160))));

  // Leaves the button uncreated, so that the caller can still set the default flag or a picture
  // before calling Create.
  auto button = [&](gui::Point at, gui::Size size, const std::string& caption) {
    auto b = std::make_shared<kvPushButton>(area, nullptr, at, size);
    b->setCaption(caption);
    return b;
  };
  auto ok = button({372, 96}, {80, 24}, "~Rendben");
  ok->SetDefault(true);
  ok->Create();
  auto cancel = button({462, 96}, {80, 24}, "~Mégse");
  cancel->Create();
  // The semicolon parts the two caption lines, and the tilde marks the letter after it, which the
  // caption check below finds underlined as <u>N</u>.
  auto print = button({372, 50}, {170, 36}, "~Nyomtatás;előnézettel");
  print->Bitmap(Value(picture("print.png", 20, 20, QColor(60, 140, 60))));
  print->Create();
  auto keep = button({372, 12}, {170, 28}, "~Beállítás megtartása");
  keep->Create();
  keep->SwitchOn();
  auto disabled = button({12, 12}, {120, 28}, "~Törlés");
  disabled->Create();
  disabled->Disable();

  dlg->Show();
  gui::harness::showAndActivate(*dlg);
  gui::harness::runUntilIdle();  // the dialog focuses its first control
  // Focus is requested only once the queue is empty; asked for earlier, it could be lost to the
  // dialog's own choice, and the focus and dotted frame checks would fail.
  ok->SetFocus();
  gui::harness::runUntilIdle();

  EXPECT_EQ(ok->currentSize().h, 28);  // laid out 24 high: the class rule
  EXPECT_EQ(order->GetSelectedItem(), 2);
  EXPECT_EQ(groups->GetSelected(), (std::vector<int>{1, 3}));
  EXPECT_EQ(logo->nMode, kvImage::Bitmap);
  EXPECT_TRUE(ok->hasInputFocus());
  EXPECT_TRUE(ok->HasDottedFrame());
  ASSERT_TRUE(print->TextArea());
  // The cast gives null if the text area is not a QLabel, so it is asserted before the caption is
  // read.
  auto* caption = qobject_cast<QLabel*>(print->TextArea()->widget());
  ASSERT_NE(caption, nullptr);
  EXPECT_TRUE(caption->text().contains("<u>N</u>"));

  // An empty variable counts as unset. The checks above run either way; only the saving depends on
  // it.
  if (const char* dir = std::getenv("DORVAN_SHOTS"); dir && *dir) {
    std::filesystem::create_directories(dir);
    const std::string path = std::string(dir) + "/classlib_buttons_dialog.png";
    ASSERT_TRUE(gui::harness::saveGrab(*dlg, path)) << path;
  }
  dlg->destroy();
}

}  // namespace
