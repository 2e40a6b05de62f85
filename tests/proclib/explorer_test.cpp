// The file and folder explorer over a folder tree in a scratch directory that the drive
// map shows as drives E: and F:. ExplorerDemo saves a picture of the dialog when
// DORVAN_SHOTS names a directory (take it under a real X server: QT_QPA_PLATFORM=xcb
// xvfb-run -a, filtered to ExplorerDemo*).

#include <QtCore/Qt>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "classlib/sysutil/dirs.h"
#include "kernotest.h"
#include "modalsteps.h"
#include "platform/gui/harness.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "proclib/syssvc/explorer.h"

namespace {

using platform::Value;
namespace fs = std::filesystem;
namespace gui = platform::gui;
namespace harness = gui::harness;

// Takes the first cell of each row, in row order, so comparing the result with a full list also
// checks sorting and that nothing extra came through. It serves both GETSUBDIR rows and the Data()
// of the list.
std::vector<std::string> names(const Value& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows.items()) out.push_back(r.items()[0].textOr());
  return out;
}

// Reads the direct children only. A placeholder child turns up here as an empty caption.
std::vector<std::string> captions(const gui::TreeItemPtr& item) {
  std::vector<std::string> out;
  for (const auto& c : item->GetChildItems()) out.push_back(c->caption());
  return out;
}

// Fixture that swaps the drive map for two scratch folders and opens the dialog over them. The map
// outlives a test, so SetUp keeps a copy and TearDown puts it back.
class Explorer : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    harness::ensureApplication();
    gui::REMOVEEVENT({});
    // The copy has to be taken before setDriveMap below, or TearDown would restore the scratch
    // drives instead of the earlier ones.
    for (const auto& e : platform::path::driveMap()) savedMap.emplace_back(e.name, e.root);
    // E: holds folders with and without subfolders, hidden entries and odd names; F: is empty.
    e = dir.path() + "e/";
    f = dir.path() + "f/";
    // Three kinds of folder: ADAT has a visible and a hidden subfolder, docs has only a hidden
    // one, ures has nothing. ADAT and docs themselves come into being as parents.
    for (const char* d : {"ADAT/2024", "ADAT/.git", "docs/.cache", "ures"}) fs::create_directories(e + d);
    fs::create_directories(f);
    // Mixed-case names show the lower-casing; "a..b.txt" and ".profile" must stay out of the list.
    // Every file is one byte long, which the size check relies on.
    for (const char* file : {"ADAT/menu.dbf", "ADAT/a..b.txt", "docs/Readme.TXT", "Zeta.txt", ".profile"})
      std::ofstream(e + file) << "x";
    platform::path::setDriveMap({{"E", e}, {"F", f}});
  }
  void TearDown() override {
    // The loop walks its own copy of the child list, so destroying a window cannot disturb the
    // iteration.
    for (auto children = gui::AppDesktop()->childList(); auto& w : children) w->destroy();
    harness::runUntilIdle();
    gui::REMOVEEVENT({});
    platform::path::setDriveMap(savedMap);
    KernoTest::TearDown();
  }
  // The filter and its mode are assigned before create(); on return the tree holds the drives that
  // passed and the first one is listed. The default letters are lower case against a map of "E"
  // and "F", so the tests using them also need matching that ignores case.
  std::shared_ptr<kerno::dlgExplore> made(Value drivek = Value::array({"e", "f"}), Value funkcio = {}) {
    auto d = std::make_shared<kerno::dlgExplore>(gui::AppDesktop(), gui::AppDesktop());
    d->funkcio = funkcio;
    d->drivek = drivek;
    d->SetModal();
    d->create();
    d->Show();
    harness::showAndActivate(*d);
    harness::runUntilIdle();
    return d;
  }
  // Matches the whole caption, including the leading blank of a drive such as " (E:)", and gives
  // null when no direct child has it.
  static gui::TreeItemPtr child(const gui::TreeItemPtr& item, const std::string& caption) {
    for (const auto& c : item->GetChildItems())
      if (c->caption() == caption) return c;
    return nullptr;
  }
  // Trailing blanks are cut so that padding in the field does not affect the comparison.
  static std::string pathShown(const kerno::dlgExplore& d) { return platform::RTRIM(d.kiiro->GetData().textOr()); }

  std::vector<std::pair<std::string, std::string>> savedMap;
  // Both end in a slash, so names are appended to them directly.
  std::string e, f;
};

TEST_F(Explorer, SubfolderHelpersSkipDotNamesAndUnreadableFolders) {
  const Value subs = kerno::GETSUBDIR("E:\\");
  EXPECT_EQ(names(subs), (std::vector<std::string>{"ADAT", "docs", "ures"}));
  for (const auto& row : subs.items()) EXPECT_EQ(row.items()[4].textOr(), "D");
  EXPECT_TRUE(kerno::GETSUBDIR("E:\\docs\\").items().empty());  // only ".cache"
  // A folder that does not exist gives the same empty result as one without subfolders; the caller
  // cannot tell them apart.
  EXPECT_TRUE(kerno::GETSUBDIR("E:\\nincs\\").items().empty());

  struct Case {
    const char* path;
    bool has;
  } cases[] = {{"E:\\", true}, {"E:\\ADAT\\", true}, {"E:\\docs\\", false}, {"E:\\ADAT\\2024\\", false},
               {"F:\\", false}, {"E:\\nincs\\", false}, {"Q:\\", false}};
  for (const auto& c : cases) EXPECT_EQ(kerno::HASSUBDIR(c.path), c.has) << c.path;
}

TEST_F(Explorer, TheListShowsFoldersInParenthesesFilesInLowerCaseAndAnEmptyRow) {
  auto d = made();
  // The first drive's root is listed at once.
  EXPECT_EQ(names(d->oBrowse->Data()), (std::vector<std::string>{"(ADAT)", "(DOCS)", "(URES)", "zeta.txt"}));
  EXPECT_EQ(d->oBrowse->colCount(), 4);
  EXPECT_EQ(d->oBrowse->column(1)->HeadCaption().textOr(), "Név");

  d->ReadFiles("E:\\ADAT\\*.*");  // "a..b.txt" and the hidden ".git" are left out
  EXPECT_EQ(names(d->oBrowse->Data()), (std::vector<std::string>{"(2024)", "menu.dbf"}));
  // The one-byte file shows its size right-aligned in twelve places: eleven blanks and "1".
  EXPECT_EQ(d->oBrowse->rowData().items()[1].items()[2].textOr(), std::string(11, ' ') + "1");

  d->ReadFiles("E:\\ures\\*.*");
  const Value rows = d->oBrowse->Data();
  ASSERT_EQ(rows.items().size(), 1u);
  EXPECT_EQ(rows.items()[0].items()[0].textOr(), "Üres...");
  // The fallback of -1 makes the check fail if the cell holds no number, so a real zero is
  // required.
  EXPECT_EQ(rows.items()[0].items()[1].numOr(-1), 0);
  EXPECT_TRUE(rows.items()[0].items()[2].date().isEmpty());

  d->ReadFiles("E:\\nincs\\*.*");  // unreadable: the empty row as well
  EXPECT_EQ(names(d->oBrowse->Data()), std::vector<std::string>{"Üres..."});
}

TEST_F(Explorer, TheTreeReadsSubfoldersOnFirstExpansionOnly) {
  auto d = made();
  const auto root = d->oTree->rootItem();
  ASSERT_EQ(captions(root), (std::vector<std::string>{" (E:)", " (F:)"}));
  auto eItem = child(root, " (E:)"), fItem = child(root, " (F:)");
  EXPECT_EQ(eItem->cargo.textOr(), "E:\\");
  // Every drive starts with a placeholder, folders or not.
  for (const auto& drive : {eItem, fItem}) {
    // The placeholder makes a drive expandable before its folders have been read; its cargo "+"
    // sets it apart from a real folder, whose cargo is a path.
    ASSERT_EQ(drive->GetChildItems().size(), 1u);
    EXPECT_EQ(drive->GetChildItems()[0]->cargo.textOr(), "+");
  }

  fItem->expand(true);
  harness::runUntilIdle();
  // Expanding removes the placeholder even when no folder takes its place.
  EXPECT_TRUE(fItem->GetChildItems().empty());
  EXPECT_EQ(names(d->oBrowse->Data()), std::vector<std::string>{"Üres..."});

  eItem->expand(true);
  harness::runUntilIdle();
  ASSERT_EQ(captions(eItem), (std::vector<std::string>{"ADAT", "docs", "ures"}));
  auto adat = child(eItem, "ADAT");
  EXPECT_EQ(adat->cargo.textOr(), "E:\\ADAT\\");
  EXPECT_EQ(adat->image(), 201);
  EXPECT_EQ(adat->expandedImage(), 202);
  EXPECT_EQ(captions(adat), std::vector<std::string>{""});      // has "2024"
  EXPECT_TRUE(child(eItem, "docs")->GetChildItems().empty());   // only a hidden folder
  EXPECT_TRUE(child(eItem, "ures")->GetChildItems().empty());

  // Collapsed and expanded again, the drive keeps the children read the first time.
  eItem->expand(false);
  harness::runUntilIdle();
  // The new folder is the probe: a second read of the drive would show "uj" as a fourth child.
  fs::create_directories(e + "uj");
  eItem->expand(true);
  harness::runUntilIdle();
  EXPECT_EQ(captions(eItem), (std::vector<std::string>{"ADAT", "docs", "ures"}));
}

TEST_F(Explorer, MarkingAndTheListDecidePathAndResult) {
  auto d = made();
  auto eItem = child(d->oTree->rootItem(), " (E:)");
  eItem->expand(true);
  harness::runUntilIdle();
  ASSERT_TRUE(d->oTree->setData(child(eItem, "ADAT")));
  harness::runUntilIdle();
  EXPECT_EQ(names(d->oBrowse->Data()), (std::vector<std::string>{"(2024)", "menu.dbf"}));
  EXPECT_EQ(pathShown(*d), "E:\\ADAT\\");  // on a folder row
  d->oBrowse->Down();
  harness::runUntilIdle();
  EXPECT_EQ(pathShown(*d), "E:\\ADAT\\menu.dbf");
  d->DoAction(true);
  EXPECT_EQ(d->Result().items()[0].textOr(), "E:\\ADAT\\");
  EXPECT_EQ(d->Result().items()[1].textOr(), "menu.dbf");

  // A childless folder selected is listed again; the empty row names no file.
  d = made();
  eItem = child(d->oTree->rootItem(), " (E:)");
  eItem->expand(true);
  harness::runUntilIdle();
  auto ures = child(eItem, "ures");
  ASSERT_TRUE(d->oTree->setData(ures));
  harness::runUntilIdle();
  // Puts the root's rows in the list first, so the "Üres..." expected below can only come from the
  // selection event and not from the marking before it.
  d->ReadFiles("E:\\*.*");
  d->TreeViewHandler(ures, {}, kerno::dlgExplore::EvSelected);
  EXPECT_EQ(names(d->oBrowse->Data()), std::vector<std::string>{"Üres..."});
  EXPECT_EQ(pathShown(*d), "E:\\ures\\");
  d->DoAction(true);
  EXPECT_EQ(d->Result().items()[0].textOr(), "E:\\ures\\");
  EXPECT_EQ(d->Result().items()[1].textOr(), "");
}

TEST_F(Explorer, DrivesPassTheFilterByLetterOrType) {
  struct Case {
    Value filter;
    std::vector<std::string> shown;
  } cases[] = {
      {Value::array({"e"}), {" (E:)"}},
      {Value::array({"Ex"}), {" (E:)"}},
      {Value::array({"f", "E:"}), {" (E:)", " (F:)"}},
      {Value::array(), {}},
  };
  // Only the first letter of an entry counts, so "Ex" passes E:. The third case names F first yet
  // expects E first: the tree keeps the order of the drives, not that of the filter.
  for (const auto& c : cases) {
    auto d = made(c.filter);
    EXPECT_EQ(captions(d->oTree->rootItem()), c.shown);
    d->destroy();
  }
  // Mode 1 filters by drive type: exactly the drives of that type.
  int eType = 0;
  // The expected captions are worked out from GETDRIVES, because the type reported for the scratch
  // drives depends on the machine. One pass finds the type of E:, the next collects every drive
  // sharing it.
  std::vector<std::string> ofType;
  for (const auto& drive : vexa2::GETDRIVES())
    if (drive.drive == "E:") eType = drive.type;
  for (const auto& drive : vexa2::GETDRIVES())
    if (drive.type == eType) ofType.push_back(" (" + drive.drive + ")");
  auto d = made(Value::array({eType}), Value(1));
  EXPECT_EQ(captions(d->oTree->rootItem()), ofType);
  // No drive passes: an empty tree, the list keeps its blank row, OK ends nothing.
  d = made(Value::array({"q"}));
  EXPECT_EQ(names(d->oBrowse->Data()), std::vector<std::string>{""});
  d->DoAction(true);
  EXPECT_FALSE(d->WantToClose());
}

TEST_F(Explorer, DoSearchFindsTheFirstRowByItsBeginning) {
  auto d = made();
  // The rows are (ADAT), (DOCS), (URES) and zeta.txt. "(d" finds row 2 whatever the case, an empty
  // key matches row 1, and "(URES)x" fails because it is longer than the name.
  struct Case {
    std::string key;
    bool found;
    long row;
  } cases[] = {{"ze", true, 4}, {"(d", true, 2}, {"", true, 1}, {"q", false, 1}, {"(URES)x", false, 1}};
  for (const auto& c : cases) {
    // Back to row 1 before each key, so a row reached by the previous case cannot satisfy this
    // one.
    d->oBrowse->Recno(Value(1));
    EXPECT_EQ(kerno::DOSEARCH(*d->oBrowse, c.key), c.found) << c.key;
    EXPECT_EQ(d->oBrowse->Recno(), c.row) << c.key;
  }
}

TEST_F(Explorer, ExplorerIsDrivenByClicksAndKeys) {
  // EXPLORER returns only after its dialog closes, so the clicks and keys are queued beforehand
  // and run while it is open.
  auto steps = kernotest::ModalSteps::make();
  std::shared_ptr<kerno::dlgExplore> d;
  steps->then([&] {
         d = kernotest::openWindow<kerno::dlgExplore>("dlgExplore");
         ASSERT_TRUE(d);
         EXPECT_EQ(d->caption(), "Fájl kiválasztása");
         const Value r = d->oTree->itemRect(child(d->oTree->rootItem(), " (E:)"));
         ASSERT_EQ(r.items().size(), 4u);
         // The first two numbers of the rectangle are its left and top; the offsets move the click
         // inside the item.
         harness::click(*d->oTree, {r.items()[0].num() + 30, r.items()[1].num() + 4});
       })
      .then([&] {
        EXPECT_EQ(pathShown(*d), "E:\\");
        d->oBrowse->setInputFocus();
      })
      .then([&] { harness::sendQtKey(Qt::Key_PageDown, Qt::ControlModifier); })
      .then([&] {
        EXPECT_EQ(pathShown(*d), "E:\\zeta.txt");
        harness::click(*d->rendben, {20, 10});
      })
      .then([&] {
        // If OK did not close the dialog, this step records the failure and ends it, so that
        // EXPLORER returns instead of hanging the test.
        if (d->Status() != 1) return;
        ADD_FAILURE() << "the explorer is still open";
        d->EndDialog();
      });
  steps->start();
  EXPECT_EQ(kerno::EXPLORER({}, Value::array({"E"}), true), std::optional<std::string>("E:\\zeta.txt"));
  // A failed ASSERT leaves only its own step, so the count confirms that all four steps were run.
  EXPECT_EQ(steps->done, 4);

  // A folder is wanted: the title given wins; Esc gives nothing.
  auto cancel = kernotest::ModalSteps::make();
  cancel->then([&] {
          d = kernotest::openWindow<kerno::dlgExplore>("dlgExplore");
          ASSERT_TRUE(d);
          EXPECT_EQ(d->caption(), "Adatmappa");
          d->oTree->setInputFocus();
        })
      .then([&] { harness::sendQtKey(Qt::Key_Escape, 0, "\x1b"); });
  cancel->start();
  EXPECT_EQ(kerno::EXPLORER({}, Value::array({"E"}), false, "Adatmappa"), std::nullopt);
  EXPECT_EQ(cancel->done, 2);
}

// Enter and the arrows move between controls, but the tree and the list keep their own
// arrow keys.
TEST_F(Explorer, ArrowKeysMoveInsideTheTreeAndTheList) {
  auto d = made();
  auto root = d->oTree->rootItem();
  d->oTree->setInputFocus();
  ASSERT_TRUE(d->oTree->setData(root->GetChildItems()[0]));
  harness::runUntilIdle();
  harness::sendQtKey(Qt::Key_Down);
  harness::runUntilIdle();
  EXPECT_EQ(gui::SetAppFocus(), d->oTree);
  EXPECT_EQ(d->oTree->getData()->caption(), " (F:)");
  // Back to E:, whose root has four rows. The list of the empty F: has a single row, which would
  // leave the Down key below nowhere to go.
  harness::sendQtKey(Qt::Key_Up);
  harness::runUntilIdle();
  d->oBrowse->setInputFocus();
  harness::runUntilIdle();
  harness::sendQtKey(Qt::Key_Down);
  harness::runUntilIdle();
  EXPECT_EQ(gui::SetAppFocus(), d->oBrowse);
  EXPECT_EQ(d->oBrowse->Recno(), 2);
}

using ExplorerDemo = Explorer;

// The alias shares the fixture but gives the test a suite name of its own, which the filter for
// taking pictures needs.
TEST_F(ExplorerDemo, TheExplorerOnAFolder) {
  auto d = made();
  d->setTitle("Fájl kiválasztása");
  auto eItem = child(d->oTree->rootItem(), " (E:)");
  eItem->expand(true);
  harness::runUntilIdle();
  auto adat = child(eItem, "ADAT");
  adat->expand(true);
  harness::runUntilIdle();
  d->oTree->setData(adat);
  harness::runUntilIdle();
  d->oBrowse->Down();
  harness::runUntilIdle();
  // With the variable unset or empty the test still drives the dialog but saves no picture.
  if (const char* out = std::getenv("DORVAN_SHOTS"); out && *out) {
    fs::create_directories(out);
    EXPECT_TRUE(harness::saveGrab(*d, std::string(out) + "/explorer.png"));
  }
}

}  // namespace
