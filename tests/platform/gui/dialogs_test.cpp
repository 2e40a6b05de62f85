#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <thread>

#include "eventwait.h"
#include "gui_fixture.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/modal.h"

using namespace platform;
using namespace platform::gui;
namespace fs = std::filesystem;

TEST_F(Gui, FileDialogsAnswerAPathOrNothing) {
  const fs::path dir = fs::path(::testing::TempDir()) / "filedlg";
  fs::create_directories(dir);
  std::ofstream(dir / "adat.dbf") << "x";

  VygFileDialog f;
  f.title = "Export";
  f.fileFilters = {{"TXT fájlok", "*.txt"}};
  f.defExtension = "TXT";
  struct Case {
    std::optional<std::string> answer;
    bool save;
    std::optional<std::string> want;
  };
  const std::string base = dir.string() + "/";
  for (const Case& c : std::vector<Case>{
           {base + "lista", true, base + "lista.txt"},      // the default extension goes on
           {base + "lista.csv", true, base + "lista.csv"},  // an extension given stays
           {base + "adat.dbf", false, base + "adat.dbf"},
           {std::nullopt, false, std::nullopt},              // cancelled
       }) {
    harness::onNextFileDialog("Export", c.answer);
    EXPECT_EQ(c.save ? f.saveAs(nullptr, base) : f.open(nullptr, base), c.want);
  }

  // Unscripted: the dialog shows our masks, matching in any case; closing it is a cancel.
  VygFileDialog g;
  g.title = "Tábla";
  QStringList shown;
  QTimer::singleShot(50, [&] {
    QFileDialog* dlg = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<QFileDialog*>(w); f && f->isVisible()) dlg = f;
    ASSERT_TRUE(dlg);  // (no dialog: the open call below would not return either)
    shown = dlg->nameFilters();
    static_cast<QDialog*>(dlg)->reject();
  });
  EXPECT_EQ(g.open(nullptr, base + "*.DBF"), std::nullopt);
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_EQ(shown.first().toStdString(), "*.DBF (*.[dD][bB][fF])");
}

// Unscripted, as a user does it: a name typed into the dialog and its own Open (or Save)
// button clicked gives the chosen path; an Open click on a missing file chooses nothing.
TEST_F(Gui, FileDialogOpenAndSaveClicks) {
  const fs::path dir = fs::path(::testing::TempDir()) / "filedlg-click";
  fs::create_directories(dir);
  std::ofstream(dir / "adat.dbf") << "x";
  const std::string base = dir.string() + "/";

  struct Case {
    bool save;
    std::string typed;
    std::optional<std::string> want;
  } cases[] = {
      {false, "adat.dbf", base + "adat.dbf"},
      {true, "lista", base + "lista.txt"},
      {false, "nincs.dbf", std::nullopt},
  };
  for (const Case& c : cases) {
    VygFileDialog f;
    f.title = "Kattintás";
    f.defExtension = "TXT";
    bool clicked = false;
    QTimer::singleShot(50, [&] {
      QFileDialog* dlg = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* fd = qobject_cast<QFileDialog*>(w); fd && fd->isVisible()) dlg = fd;
      ASSERT_TRUE(dlg);
      auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      auto* buttons = dlg->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
      ASSERT_TRUE(name && buttons);
      name->setText(QString::fromStdString(c.typed));
      QPushButton* go = buttons->button(c.save ? QDialogButtonBox::Save : QDialogButtonBox::Open);
      ASSERT_TRUE(go);
      go->click();
      clicked = true;
      // A name the dialog refuses keeps it open (with its own message): the user cancels.
      QTimer::singleShot(50, dlg, [dlg] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->reject();
        if (dlg->isVisible()) dlg->reject();
      });
    });
    EXPECT_EQ(c.save ? f.saveAs(nullptr, base) : f.open(nullptr, base), c.want) << c.typed;
    EXPECT_TRUE(clicked);
  }
}

TEST_F(Gui, FontDialogTabPageAndTextWindow) {
  VygFontDialog fd;
  fd.title = "Betűtípus";
  fd.familyName = "Arial";
  harness::onNextFileDialog("Betűtípus", "12.Arial Bold");
  EXPECT_EQ(fd.display(nullptr), "12.Arial Bold");
  harness::onNextFileDialog("VygFontDialog", std::nullopt);
  EXPECT_EQ(fd.display(nullptr), std::nullopt);

  auto d = dialog({400, 300});
  auto tab = child<VygTabPage>(d->drawingArea(), {10, 10}, {50, 50});
  tab->create();
  EXPECT_TRUE(tab->maximize());
  EXPECT_EQ(tab->widget()->geometry(), d->drawingArea()->widget()->rect());
  EXPECT_TRUE(tab->isDerivedFrom("VygTabPage"));

  auto crt = std::make_shared<VygCrt>(nullptr, nullptr, Point{100, 100}, 9, 39);
  crt->create();
  EXPECT_EQ(crt->currentSize(), (Size{40.0 * 8, 10.0 * 16}));
  EXPECT_TRUE(crt->dispOutAt(2, 36, "Árvíztűrő"));  // cut at the right edge
  EXPECT_EQ(crt->screenRow(2).substr(36), "Árví");
  EXPECT_FALSE(crt->dispOutAt(10, 0, "x"));
  Value where;
  crt->on.lbDown = [&](const Args& a) { where = a[0]; return Value(); };
  harness::showAndActivate(*crt);
  harness::click(*crt, {8 * 5 + 3, 160 - 1 - (16 * 3 + 4)});  // row 3, column 5 from the top
  harness::runUntilIdle();
  ASSERT_EQ(where.kind(), Kind::Array);
  EXPECT_EQ(where.items()[0].num(), 3);
  EXPECT_EQ(where.items()[1].num(), 5);
  crt->destroy();
}

// A text-mode window's get list shows each field's value at its cell; updateBuffer reloads
// a field from its variable after the program changed it, and typing redraws it.

namespace {
// The characters of a text-mode window's row from a column on.
std::string cells(const VygCrt& crt, int row, int col, int n) {
  return QString::fromStdString(crt.screenRow(row)).mid(col, n).toStdString();
}
}  // namespace

TEST_F(Gui, CrtGetListShowsAndReloadsItsFields) {
  auto crt = std::make_shared<VygCrt>(nullptr, nullptr, Point{100, 100}, 9, 39);
  crt->create();
  Value name("Kovács"), amount(1234.5);
  auto varBlock = [](Value& var) {
    return Value::block([&var](const Args& a) {
      if (a.count() > 0 && !a[0].isNil()) var = a[0];
      return var;
    });
  };
  auto g1 = crt->addGet(1, 2, varBlock(name), "cNev", "@!");
  auto g2 = crt->addGet(3, 2, varBlock(amount), "nOsszeg", "999,999.99");
  ASSERT_EQ(crt->getList().size(), 2u);
  EXPECT_EQ(cells(*crt, 1, 2, 6), "KOVÁCS");
  EXPECT_EQ(cells(*crt, 3, 2, 10), "  1,234.50");

  name = Value("Szabó");
  amount = Value(7.0);
  for (const auto& g : crt->getList()) g->updateBuffer();
  EXPECT_EQ(cells(*crt, 1, 2, 6), "SZABÓ ");
  EXPECT_EQ(cells(*crt, 3, 2, 10), "      7.00");

  g1->SetFocus();
  g1->Overstrike(U'n');
  EXPECT_EQ(cells(*crt, 1, 2, 6), "NZABÓ ");
  EXPECT_EQ(g2->row(), 3);

  // A field outlives its window without drawing anywhere.
  crt->destroy();
  crt.reset();
  g1->updateBuffer();
}

// A window taken down just before a box or dialog opens goes while the box's loop runs;
// the box outlives it and still answers.
TEST_F(Gui, BoxesOutliveTheWindowTheyOpenedOver) {
  for (int round = 0; round < 3; ++round) {
    auto d = dialog();
    auto other = std::make_shared<VygDialog>(AppDesktop(), nullptr, Point{50, 50}, Size{200, 100});
    other->create();
    // Their widgets wait for a loop to free them, and the active window is one of them.
    d->destroy();
    other->destroy();
    harness::runUntilIdle();
    if (round == 0) {
      harness::onNextModal("Kérdés", [] { return mb::IdYes; });
      EXPECT_EQ(ConfirmBox(nullptr, "Mehet?", "Kérdés", mb::YesNo), mb::IdYes);
    } else if (round == 1) {
      harness::onNextModal("ALERT", [] { return 2; });
      EXPECT_EQ(ALERT("Válasszon", {"egy", "kettő"}), 2);
    } else {
      harness::onNextFileDialog("Mentés", std::string("/tmp/x.txt"));
      VygFileDialog f;
      f.title = "Mentés";
      EXPECT_EQ(f.saveAs(nullptr).value_or(""), "/tmp/x.txt");
    }
  }
}

// A box asked for on a worker thread shows on the GUI thread; the worker waits for the
// answer, and what the GUI side throws reaches the worker.
TEST_F(Gui, WorkersGetTheirBoxesAnsweredOnTheGuiThread) {
  harness::onNextModal("Hiba", [] { return mb::IdRetry; });
  std::atomic<int> answer{-1};
  std::atomic<bool> sawGuiThread{false}, caught{false};
  std::thread worker([&] {
    answer = ConfirmBox(nullptr, "Nem írható", "Hiba", mb::RetryCancel, mb::IconError);
    runOnGuiAndWait([&] { sawGuiThread = isGuiThread(); });
    try {
      runOnGuiAndWait([] { throw std::runtime_error("x"); });
    } catch (const std::runtime_error&) {
      caught = true;
    }
  });
  // The GUI thread keeps its loop going until the worker is through.
  testwait::until([&] { return caught.load(); }, [] {
    harness::runUntilIdle(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  worker.join();
  EXPECT_EQ(answer, mb::IdRetry);
  EXPECT_TRUE(sawGuiThread);
  EXPECT_TRUE(caught);
}
