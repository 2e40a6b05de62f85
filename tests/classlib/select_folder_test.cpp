// The folder dialog over folder trees in a scratch directory that the drive map shows as
// drives C: and D:. FolderDialogPicture saves a picture of the dialog opened at a deep start
// folder when DORVAN_SHOTS names a directory (take it under a real X server:
// QT_QPA_PLATFORM=xcb xvfb-run -a, filtered to SelectFolder.*Picture*).

#include <QtCore/Qt>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "box_answers.h"
#include "classlib/appsvc/app.h"
#include "classlib/select/dlgselectdir.h"
#include "classlib/select/netdrives.h"
#include "platform/gui/gui_fixture.h"
#include "platform/sys/path.h"
#include "platform/sys/testdir.h"
#include "platform/text/strings.h"
#include "select_fixture.h"

namespace {

using platform::Value;
using vexa2::dlgSelectDir;
namespace fs = std::filesystem;
namespace gui = platform::gui;
namespace harness = gui::harness;
namespace win = platform::sys::win;

// Counts the disk listings, and offers the drives a test names instead of the machine's.
class CountingDialog : public dlgSelectDir {
 public:
  using dlgSelectDir::dlgSelectDir;
  std::vector<platform::sys::DirEntry> GetSubDir(const std::string& path) override {
    ++listed[path];
    return dlgSelectDir::GetSubDir(path);
  }
  bool HasSubDir(const std::string& path) override {
    ++probed[path];
    return dlgSelectDir::HasSubDir(path);
  }
  std::vector<win::Drive> Drives() const override { return drives ? *drives : dlgSelectDir::Drives(); }
  std::map<std::string, int> listed, probed;
  std::optional<std::vector<win::Drive>> drives;
};

std::vector<std::string> captions(const gui::TreeItemPtr& item) {
  std::vector<std::string> out;
  for (const auto& c : item->GetChildItems()) out.push_back(c->caption());
  return out;
}

gui::TreeItemPtr childNamed(const gui::TreeItemPtr& item, const std::string& caption) {
  for (const auto& c : item->GetChildItems())
    if (c->caption() == caption) return c;
  return nullptr;
}

// A fixed disk is listed by its volume label when its file system has one.
std::string fixedText(const std::string& drive, const std::string& root) {
  const std::string label = platform::sys::volumeLabel(root);
  return label.empty() ? drive : drive + " - (" + label + ")";
}

// Esc pressed in the tree, which holds the focus.
void pressEsc(dlgSelectDir& d) { selecttest::press(d.oTree, 27); }

void whenShown(std::function<void(dlgSelectDir&)> action) { selecttest::whenShown<dlgSelectDir>(std::move(action)); }

std::string data(const gui::TreeItemPtr& item) { return item ? item->getData().textOr() : std::string(); }

class SelectFolder : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    for (const auto& e : platform::path::driveMap()) savedMap.emplace_back(e.name, e.root);
    c = dir.path() + "c/";
    d = dir.path() + "d/";
    for (const char* f : {"ADAT/2024/01", "ADAT/.git", "docs/.cache", "ures", "Bal & Jobb"}) fs::create_directories(c + f);
    fs::create_directories(d + "mentes");
    std::ofstream(c + "ADAT/menu.dbf") << "x";
    std::ofstream(c + "ures/csak.txt") << "x";
    platform::path::setDriveMap({{"C", c}, {"D", d}});
  }
  void TearDown() override {
    platform::path::setDriveMap(savedMap);
    Gui::TearDown();
  }
  // The dialog made as KVSELECTDIRECTORY makes it, created and shown without its modal run.
  std::shared_ptr<CountingDialog> opened(const Value& start, std::optional<std::vector<win::Drive>> drives = {},
                                         const Value& net = false, const Value& connect = false) {
    auto dialog = std::make_shared<CountingDialog>(Value(), start, Value("Mappa"), net, connect, Value(true));
    dialog->drives = std::move(drives);
    dialog->create();
    harness::showAndActivate(*dialog);
    harness::runUntilIdle();
    return dialog;
  }
  static gui::TreeItemPtr driveItem(const dlgSelectDir& dialog) {
    const auto top = dialog.oTree->rootItem()->GetChildItems();
    return top.empty() ? nullptr : top.front();
  }
  std::vector<std::pair<std::string, std::string>> savedMap;
  testutil::TempDir dir;
  std::string c, d;
};

TEST(SelectFolderCaptions, CapcheckFillsEmptySlotsWithTheEnglishDefaults) {
  const std::vector<std::string> english{"&Directories:", "&Drives:",  "&OK",    "C&ancel",        "C&onnect",
                                         "Di&sconnect",   "&Remote ",  "Drive: ", "Drive not ready"};
  auto texts = [](const Value& list) {
    std::vector<std::string> out;
    for (const auto& v : list.items()) out.push_back(v.textOr());
    return out;
  };
  EXPECT_EQ(texts(vexa2::CAPCHECK(Value::array())), english);

  Value mixed = Value::array({"", "Lemezek:"});
  const Value checked = vexa2::CAPCHECK(mixed);
  auto expected = english;
  expected[1] = "Lemezek:";
  EXPECT_EQ(texts(checked), expected);

  Value twelve = Value::array();
  for (int i = 1; i <= 12; ++i) twelve.items().push_back(Value("t" + std::to_string(i)));
  const auto kept = texts(vexa2::CAPCHECK(twelve));
  ASSERT_EQ(kept.size(), 12u);
  EXPECT_EQ(kept[9], "t10");
  EXPECT_EQ(kept[11], "t12");
}

TEST_F(SelectFolder, TheDriveListShowsEachDriveByItsKind) {
  fs::create_directories(dir.path() + "a");
  fs::create_directories(dir.path() + "e");
  fs::create_directories(dir.path() + "shm");
  fs::create_directories(dir.path() + "share");
  const std::vector<win::Drive> drives{
      {"A:", 2, dir.path() + "a/", ""},          {"C:", 3, c, ""},
      {"D:", 6, d, ""},                            {"E:", 5, dir.path() + "e/", ""},
      {"G:", 4, dir.path() + "share/", ""},        {"H:", 1, dir.path() + "nincs/", ""},
      {dir.path() + "shm/", 6, dir.path() + "shm/", "tmpfs"},
      {dir.path() + "share/", 4, dir.path() + "share/", "//szerver/adat"}};
  auto dialog = opened(Value("C:\\"), drives);
  const std::vector<dlgSelectDir::DriveRow> rows{
      {"A: - (Cserélhető)", dir.path() + "a/"},
      {fixedText("C:", c), c},
      {fixedText("D:", d), d},  // a drive-map letter on a RAM disk is a drive like any other
      {"E: - (CDROM)", dir.path() + "e/"},
      {"G: - (Hálózat)", dir.path() + "share/"},  // no connection known for the letter
      {dir.path() + "share/ - //szerver/adat", dir.path() + "share/"}};
  EXPECT_EQ(dialog->aCmbDrive, rows);
  EXPECT_EQ(dialog->cmbDrive->aDisplay.size(), rows.size());
  EXPECT_EQ(dialog->cmbDrive->GetSelectedData().textOr(), c);

  // The copy for network rows is a new list equal to the drive rows.
  auto copy = dialog->GetNetDrives();
  EXPECT_EQ(copy, rows);
  copy[0].text = "más";
  EXPECT_EQ(dialog->aCmbDrive[0].text, "A: - (Cserélhető)");
  EXPECT_TRUE(dialog->aNetFolder.empty());
}

// Without a drive map, as on any Linux desktop: the list offers the user's home, the
// program's own folder and the computer's root, not a drive "C:"; a start folder in the home
// opens under the home's row.
TEST_F(SelectFolder, WithoutADriveMapTheListOffersTheHomeTheProgramsFolderAndTheComputer) {
  const std::string home = dir.path() + "home/";
  fs::create_directories(home + "bank/2026");
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", home.c_str(), 1);
  platform::path::setDriveMap({});
  auto dialog = opened(Value(home + "bank/2026/"));
  const std::string here = platform::sys::currentDirectory();
  ASSERT_GE(dialog->aCmbDrive.size(), 3u);
  EXPECT_EQ(dialog->aCmbDrive[0], (dlgSelectDir::DriveRow{"Saját mappa (" + home + ")", home}));
  EXPECT_EQ(dialog->aCmbDrive[1], (dlgSelectDir::DriveRow{"A program mappája (" + here + ")", here}));
  EXPECT_EQ(dialog->aCmbDrive[2], (dlgSelectDir::DriveRow{"Számítógép (/)", "/"}));
  for (const auto& row : dialog->aCmbDrive) EXPECT_NE(row.text.substr(0, 2), "C:") << row.text;
  EXPECT_EQ(dialog->cmbDrive->GetSelectedData().textOr(), home);
  const auto top = driveItem(*dialog);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->caption(), "Saját mappa (" + home + ")");
  EXPECT_EQ(data(dialog->oTree->getData()), home + "bank/2026/");
  dialog->destroy();
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
  else ::unsetenv("HOME");
}

TEST_F(SelectFolder, TheStartFolderOpensLevelByLevelListingOnlyOpenedFolders) {
  auto dialog = opened(Value("c:\\adat\\2024\\"));  // Windows form, lower case
  EXPECT_EQ(dialog->cmbDrive->GetSelectedData().textOr(), c);
  const auto drive = driveItem(*dialog);
  ASSERT_TRUE(drive);
  EXPECT_EQ(data(drive), c);
  const std::string label = platform::sys::volumeLabel(c);
  EXPECT_EQ(drive->caption(), (label.empty() ? "C:" : label) + " (" + c + ")");
  EXPECT_EQ(drive->image(), dlgSelectDir::DriveImage);
  // Sorted without regard to case; hidden folders and files never show.
  EXPECT_EQ(captions(drive), (std::vector<std::string>{"ADAT", "Bal & Jobb", "docs", "ures"}));
  const auto adat = childNamed(drive, "ADAT");
  EXPECT_EQ(captions(adat), std::vector<std::string>{"2024"});
  const auto year = childNamed(adat, "2024");
  EXPECT_EQ(dialog->oTree->getData(), year);
  EXPECT_EQ(data(year), c + "ADAT/2024/");
  EXPECT_EQ(dialog->txtFolder->caption(), c + "ADAT/2024/");
  EXPECT_EQ(captions(year), std::vector<std::string>{"01"});
  EXPECT_FALSE(dialog->cSearch);
  EXPECT_FALSE(dialog->oSearchItem);

  // One listing per opened folder; the others are only probed for an expand button.
  EXPECT_EQ(dialog->listed, (std::map<std::string, int>{{c, 1}, {c + "ADAT/", 1}, {c + "ADAT/2024/", 1}}));
  for (const char* probedOnce : {"docs/", "ures/", "Bal & Jobb/", "ADAT/2024/01/"})
    EXPECT_EQ(dialog->probed[c + probedOnce], 1) << probedOnce;
  // A folder with only files or only hidden folders has no expand button.
  EXPECT_TRUE(childNamed(drive, "docs")->GetChildItems().empty());
  EXPECT_TRUE(childNamed(drive, "ures")->GetChildItems().empty());
  EXPECT_EQ(data(childNamed(year, "01")), c + "ADAT/2024/01/");

  // Collapsed and opened again, a folder is not listed again.
  adat->expand(false);
  harness::runUntilIdle();
  adat->expand(true);
  harness::runUntilIdle();
  EXPECT_EQ(dialog->listed[c + "ADAT/"], 1);

  // Marking shows the folder in the folder line, an ampersand as it is.
  ASSERT_TRUE(dialog->oTree->setData(childNamed(drive, "Bal & Jobb")));
  harness::runUntilIdle();
  EXPECT_EQ(dialog->txtFolder->caption(), c + "Bal & Jobb/");
  EXPECT_FALSE(dialog->txtFolder->AutoAccelerator());
}

TEST_F(SelectFolder, AStartFolderThatCannotBeFoundOpensWhatExists) {
  struct Case {
    std::string start, marked;
  } cases[] = {
      {"C:\\ADAT\\nincs\\", c + "ADAT/"},        // the deepest existing level
      {c + "ADAT/menu.dbf", c + "ADAT/"},          // native; a file stands in its folder
      {"D:\\mentes\\", d + "mentes/"},
      {"Q:\\valami\\", c},                          // a drive the map does not know
      {"\\\\szerver\\adat\\", c},                   // a network name the map does not know
      {"D:\\", d},
  };
  for (const auto& k : cases) {
    auto dialog = opened(Value(k.start));
    EXPECT_EQ(data(dialog->oTree->getData()), k.marked) << k.start;
    dialog->destroy();
  }
}

TEST_F(SelectFolder, OnlyTheFolderLineTreeDrivesAndOkCancelShow) {
  for (bool flags : {false, true}) {
    auto dialog = opened(Value("C:\\"), std::nullopt, flags, flags);
    for (const auto& shown : {dialog->txtFolder, dialog->Static1, dialog->Static2})
      EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(dialog->oTree->isVisible());
    EXPECT_TRUE(dialog->cmbDrive->isVisible());
    EXPECT_TRUE(dialog->pbOk->isVisible());
    EXPECT_TRUE(dialog->pbCancel->isVisible());
    for (const auto& hidden : {dialog->pbConnect, dialog->pbDisconnect, dialog->pbNet})
      EXPECT_FALSE(hidden->isVisible()) << flags;
    EXPECT_EQ(dialog->Static1->caption(), "&Mappák:");
    // No connection can be made from here, and the network rows are the drives: nothing
    // changes but the network button, which is used once.
    const auto rows = dialog->aCmbDrive;
    const auto marked = dialog->oTree->getData();
    dialog->NetConnection(1);
    dialog->NetConnection(0);
    dialog->AddNetDrives();
    EXPECT_EQ(dialog->aCmbDrive, rows);
    EXPECT_EQ(dialog->oTree->getData(), marked);
    EXPECT_EQ(dialog->cmbDrive->GetSelectedData().textOr(), c);
    EXPECT_FALSE(dialog->pbNet->isEnabled());
    EXPECT_EQ(dialog->pbOk->caption(), "&Rendben");
    dialog->destroy();
  }
  EXPECT_FALSE(vexa2::KVNETCONNECT());
  EXPECT_FALSE(vexa2::KVNETDISCONNECT());
  std::string remote = "x";
  long length = 250;
  EXPECT_NE(vexa2::WNETGETCONNECTIONA("C:", remote, length), 0u);
  EXPECT_EQ(remote, "x");
  EXPECT_EQ(length, 250);
}

TEST_F(SelectFolder, ADriveThatCannotBeReadIsReportedAndTheListGoesBack) {
  testbox::Boxes boxes;
  auto dialog = opened(Value("C:\\ADAT\\"));
  fs::remove_all(d);  // the medium is pulled after the list was built
  int dRow = 0;
  while (std::size_t(dRow) < dialog->aCmbDrive.size() && dialog->aCmbDrive[std::size_t(dRow)].root != d) ++dRow;
  ASSERT_LT(std::size_t(dRow), dialog->aCmbDrive.size());
  ++dRow;  // the list's rows count from 1
  dialog->cmbDrive->SelectItem(Value(dRow));
  EXPECT_TRUE(dialog->cmbDrive->Validate(Value(false)));  // the list loses the focus
  harness::runUntilIdle();
  ASSERT_EQ(boxes.shown.size(), 1u);
  // The whole path is told, centred in a line of at least 60 characters.
  const std::string title = "Nem elérhető a meghajtó|";
  ASSERT_EQ(boxes.shown[0].substr(0, title.size()), title);
  const std::string text = boxes.shown[0].substr(title.size());
  EXPECT_EQ(platform::ALLTRIM(text), "Meghajtó: " + d);
  EXPECT_GE(platform::LEN(text), 60u);
  EXPECT_EQ(dialog->cmbDrive->GetSelectedData().textOr(), c);
  EXPECT_EQ(data(driveItem(*dialog)), c);
  EXPECT_TRUE(childNamed(driveItem(*dialog), "ADAT")) << "the tree still shows C";

  // Choosing a readable drive builds its tree; choosing it again builds it again.
  fs::create_directories(d + "uj");
  dialog->cmbDrive->SelectItem(Value(dRow));
  dialog->cmbDrive->Validate(Value(false));
  harness::runUntilIdle();
  EXPECT_EQ(data(driveItem(*dialog)), d);
  EXPECT_EQ(captions(driveItem(*dialog)), std::vector<std::string>{"uj"});
  EXPECT_EQ(dialog->txtFolder->caption(), d);

  // A drive root without folders loses its expand button once opened.
  fs::remove_all(d + "uj");
  dialog->cmbDrive->Validate(Value(false));
  harness::runUntilIdle();
  EXPECT_TRUE(driveItem(*dialog)->GetChildItems().empty());
  EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(SelectFolder, OkCancelEscAndANestedCallGiveTheirResults) {
  struct Case {
    const char* name;
    std::function<void(dlgSelectDir&)> act;
    std::string result;
  } cases[] = {
      {"ok on the start folder", [](dlgSelectDir& d) { gui::PostAppEvent(gui::ev::Activate, Value(), Value(), d.pbOk); }, "ADAT/"},
      {"ok on the root", [](dlgSelectDir& d) {
         d.oTree->setData(d.oTree->rootItem()->GetChildItems().front());
         harness::runUntilIdle();
         gui::PostAppEvent(gui::ev::Activate, Value(), Value(), d.pbOk);
       }, "/"},
      {"cancel", [](dlgSelectDir& d) { gui::PostAppEvent(gui::ev::Activate, Value(), Value(), d.pbCancel); }, ""},
      {"esc", [](dlgSelectDir& d) { pressEsc(d); }, ""},
  };
  for (const auto& k : cases) {
    std::string nested = "unset";
    bool acted = false;
    whenShown([&](dlgSelectDir& d) {
      EXPECT_EQ(d.getTitle(), "Mappa kijelölése");
      nested = vexa2::KVSELECTDIRECTORY(Value(), Value("Második"));
      k.act(d);
      acted = true;
    });
    const std::string chosen = vexa2::KVSELECTDIRECTORY(Value(), Value(7), Value("C:\\ADAT\\"));
    EXPECT_EQ(chosen, k.result == "/" ? c : k.result.empty() ? "" : c + k.result) << k.name;
    EXPECT_EQ(nested, "") << k.name;
    EXPECT_TRUE(acted) << k.name;
  }

  // The dialog itself tells Esc (no value) from Cancel (the empty text).
  whenShown([](dlgSelectDir& d) { pressEsc(d); });
  auto dialog = std::make_shared<dlgSelectDir>(Value(), Value("C:\\"));
  dialog->create();
  EXPECT_TRUE(dialog->ShowModal().isNil());
}

TEST_F(SelectFolder, FolderDialogPicture) {
  fs::create_directories(c + "ADAT/2024/01/szamlak/export");
  auto dialog = opened(Value("C:\\ADAT\\2024\\01\\szamlak\\export\\"));
  EXPECT_EQ(data(dialog->oTree->getData()), c + "ADAT/2024/01/szamlak/export/");
  if (const char* shots = std::getenv("DORVAN_SHOTS"); shots && *shots) {
    fs::create_directories(shots);
    EXPECT_TRUE(harness::saveGrab(*dialog, std::string(shots) + "/folder_dialog.png"));
  }
}

}  // namespace
