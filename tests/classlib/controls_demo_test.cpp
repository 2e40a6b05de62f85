// A form built from the library's controls as a user sees it: labels, an entry field, combo
// boxes, a check box and a three-state box, a tree view and a tool bar. When DORVAN_SHOTS
// names a directory the picture is saved there; take it under a real X server with
// xvfb-run -a and QT_QPA_PLATFORM=xcb, filtering the tests to ControlsDemo*.

#include <gtest/gtest.h>

#include <QtWidgets/QLabel>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "classlib/controls/kv3state.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/controls/kvcombobox.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/statics/kvtoolbar.h"
#include "classlib/statics/kvtreeview.h"
#include "platform/gui/controls.h"
#include "platform/gui/harness.h"
#include "platform/gui/treeview.h"
#include "platform/gui/gui_fixture.h"

using namespace vexa2;
using platform::Value;
namespace gui = platform::gui;

namespace {

// The dialog's menu as far as its tool bar needs one: the bar stands for its items.
class DemoMenu : public platform::Object {
  PLATFORM_CLASS();
};
const platform::ClassInfo& DemoMenu::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("TestDemoMenu").done();
  return info;
}

using ControlsDemo = Gui;

// Where a window shows in its parent, {x1, y1, x2, y2}: a combo box its entry part, at the
// top of the room it keeps for its list.
std::array<double, 4> shown(const gui::Window& w) {
  const gui::Point p = w.currentPos();
  const gui::Size s = w.currentSize();
  if (auto* c = dynamic_cast<const gui::VygComboBox*>(&w)) return {p.x, p.y + s.h - c->SleSize().h, p.x + s.w, p.y + s.h};
  return {p.x, p.y, p.x + s.w, p.y + s.h};
}

bool overlap(const gui::Window& a, const gui::Window& b) {
  const auto ra = shown(a), rb = shown(b);
  return ra[0] < rb[2] && rb[0] < ra[2] && ra[1] < rb[3] && rb[1] < ra[3];
}

TEST_F(ControlsDemo, AMealGroupForm) {
  auto dlg = std::make_shared<kvDialog>(gui::AppDesktop(), nullptr, gui::Point{60, 60}, gui::Size{600, 372});
  dlg->border = 2;
  dlg->setTitle("Étkező adatai");
  dlg->setBars(std::make_shared<DemoMenu>(), nullptr, nullptr);
  auto bar = std::dynamic_pointer_cast<kvToolBar>(dlg->CreateToolbar());
  ASSERT_TRUE(bar);
  bar->AddItem(Value(1001), Value(203), {}, Value("Új étkező"));
  bar->AddItem(Value(1002), Value(201), {}, Value("Megnyitás"));
  bar->AddItem(Value(kvToolBar::SeparatorId));
  bar->AddItem(Value(1003), Value(2038), {}, Value("Súgó"));
  dlg->create();
  auto area = dlg->drawingArea();

  std::vector<gui::WindowPtr> fields;
  auto label = [&](const std::string& caption, double y) {
    auto s = std::make_shared<kvStatic>(area, nullptr, gui::Point{12, y}, gui::Size{96, 24});
    s->options = 4;  // centred on the field's line
    s->setCaption(caption);
    s->create();
    fields.push_back(s);
  };
  label("&Név:", 300);
  auto name = std::make_shared<gui::VygSLE>(area, nullptr, gui::Point{112, 300}, gui::Size{190, 24});
  name->tabStop = true;
  name->setData("Kovács Anna");
  name->create();
  fields.push_back(name);

  // A combo box's height takes in its list: the entry part stands on the label's line.
  auto combo = [&](const std::string& caption, double y, int type, const Value& items) {
    label(caption, y);
    auto c = std::make_shared<kvComboBox>(area, nullptr, gui::Point{112, y - 100}, gui::Size{190, 124});
    c->type = type;
    c->AddItem(items);
    c->create();
    fields.push_back(c);
    return c;
  };
  combo("&Csoport:", 264, 3, Value::array({"Óvoda – Napsugár", "Iskola – 2.a", "Szociális étkezés"}))
      ->SelectItem(Value(2));
  combo("&Menü:", 228, 2, Value::array({"A menü", "B menü", "Diétás"}))->SetData(Value("Diétás"));

  auto active = std::make_shared<kvCheckBox>(area, nullptr, gui::Point{112, 190}, gui::Size{190, 24});
  active->setCaption("&Aktív étkező");
  active->create();
  active->SetData(Value(true));
  fields.push_back(active);
  auto delivered = std::make_shared<kv3State>(area, nullptr, gui::Point{112, 160}, gui::Size{190, 24});
  delivered->setCaption("&Házhoz szállítás");
  delivered->create();
  delivered->SetData(Value(2));
  fields.push_back(delivered);

  auto treeLabel = std::make_shared<kvStatic>(area, nullptr, gui::Point{330, 302}, gui::Size{200, 20});
  treeLabel->setCaption("&Tagozatok:");
  treeLabel->create();
  auto tree = std::make_shared<kvTreeview>(area, nullptr, gui::Point{330, 60}, gui::Size{240, 238});
  tree->create();
  auto kinder = tree->rootItem()->addItem("Óvoda", 201, 0, 202);
  kinder->addItem("Napsugár csoport", 203);
  kinder->addItem("Katica csoport", 203);
  auto school = tree->rootItem()->addItem("Iskola", 201, 0, 202);
  school->addItem("1.a osztály", 203);
  school->addItem("2.a osztály", 203);
  tree->rootItem()->addItem("Szociális étkezés", 201, 0, 202);
  kinder->expand(true);
  school->expand(true);
  fields.push_back(tree);

  for (const auto& [caption, x] : {std::pair{"&Mentés", 112.0}, std::pair{"Mégsem", 216.0}}) {
    auto button = std::make_shared<gui::VygPushButton>(area, nullptr, gui::Point{x, 16}, gui::Size{96, 28});
    button->setCaption(caption);
    button->tabStop = true;
    button->create();
    fields.push_back(button);
  }

  dlg->Show();
  gui::harness::showAndActivate(*dlg);
  gui::SetAppFocus(name);
  gui::harness::runUntilIdle();

  // Nothing overlaps; everything lies inside the client area, below the bar.
  auto client = dlg->ClientArea();
  ASSERT_TRUE(client);
  const gui::Size room = client->currentSize();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i]->parent(), client) << i;
    const gui::Point p = fields[i]->currentPos();
    const gui::Size s = fields[i]->currentSize();
    EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + s.w <= room.w && p.y + s.h <= room.h) << i;
  }
  for (std::size_t i = 0; i < fields.size(); ++i)
    for (std::size_t j = i + 1; j < fields.size(); ++j)
      EXPECT_FALSE(overlap(*fields[i], *fields[j])) << i << " and " << j;
  EXPECT_EQ(bar->Status(), 1);
  EXPECT_TRUE(bar->isVisible());
  // A label shows its shortcut letter underlined, not the marker.
  auto* shownLabel = qobject_cast<QLabel*>(fields[0]->widget());
  ASSERT_NE(shownLabel, nullptr);
  EXPECT_TRUE(shownLabel->text().contains("<u>N</u>"));
  EXPECT_FALSE(shownLabel->text().contains("&amp;"));

  if (const char* dir = std::getenv("DORVAN_SHOTS"); dir && *dir) {
    std::filesystem::create_directories(dir);
    const std::string path = std::string(dir) + "/classlib_controls_dialog.png";
    ASSERT_TRUE(gui::harness::saveGrab(*dlg, path)) << path;
  }
}

}  // namespace
