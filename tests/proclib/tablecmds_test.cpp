// The table viewer's whole-table commands on a small table with an index and a filter:
// COUNT, SUM, DELETE, RECALL and REPLACE under a condition, the REPLACE and SUM dialogs'
// checks, building and rebuilding an index, PACK and ZAP, COPY TO and APPEND FROM, each
// also against a second workstation holding the table or one of its records.
// TableCommandPictures saves the REPLACE dialog when DORVAN_SHOTS names a directory.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "app/otherws.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/sle/kvsle.h"
#include "guiscript.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/ntx.h"
#include "platform/db/workarea.h"
#include "platform/db/workspace.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/harness.h"
#include "platform/gui/menu.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/tableview/brozer.h"
#include "proclib/tableview/repabl.h"
#include "proclib/tableview/tablecmds.h"

using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = gui::harness;
using kerno::BROZER;

namespace {

// Boxes recorded; questions answered from a list (Yes 1, No 2), the default when it is empty.
struct AnsweringBoxes : kernotest::RecordingBoxes {
  std::deque<int> answers;
  int show(const kerno::MessageBoxRequest& b) override {
    shown.push_back(b);
    if (answers.empty()) return b.defaultButton;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
};

constexpr int Yes = 1;
const char* const NotLogical = "Hibás kifejezés. A kifejezésnek logikai típusúnak kell lennie!";
const char* const NoFileLock = "A fájlt nem tudtam zárolni!   Valaki szintén használja.";

class TableCommands : public kernotest::KernoGuiTest {
 protected:
  void SetUp() override {
    KernoGuiTest::SetUp();
    kerno::setMessageBoxPresenter(answering);
    platform::setPub("auto_fris", Value(false));
    platform::setPub("wupESC", Value(0));
    platform::settings().set(platform::set::Deleted, Value(false));
    path = dir.path() + "szemely.dbf";
    index = dir.path() + "nev.ntx";
    // Five persons; Béla is deleted. The index orders by name, the filter leaves out Ede.
    makeTable(path, {{"NEV", 'C', 10, 0}, {"OSSZEG", 'N', 8, 2}, {"DB", 'N', 3, 0}},
              {{Value("Dani"), Value(12.5), Value(2.0)},
               {Value("Béla"), Value(5.25), Value(3.0)},
               {Value("Cecil"), Value(150.0), Value(1.0)},
               {Value("Anna"), Value(0.5), Value(4.0)},
               {Value("Ede"), Value(1000.0), Value(5.0)}});
    db::DBUSEAREA(true, std::nullopt, path, "MAKEIDX", false, false);
    db::Workspace::current().currentArea().goTo(2);
    db::Workspace::current().currentArea().deleteRecord();
    db::Workspace::current().currentArea().createIndex(index, "NEV", {}, false);
    db::DBCLOSEAREA();
  }
  void TearDown() override {
    if (viewer) {
      viewer->ot1.leall();
      if (viewer->Status() == 1) viewer->destroy();
      viewer.reset();
    }
    platform::publicRelease("pub_self");
    platform::settings().set(platform::set::Deleted, Value(false));
    KernoGuiTest::TearDown();
  }
  // The viewer on the table with its index and the filter.
  std::shared_ptr<BROZER> open(bool withFilter = true) {
    viewer = std::make_shared<BROZER>(gui::AppDesktop(), gui::AppDesktop(), std::nullopt, gui::Size{700, 480});
    platform::setPub("pub_self", Value(platform::ObjectPtr(viewer)));
    viewer->minButton = false;
    viewer->create();
    viewer->menucsinal(viewer->MenuBar());
    viewer->Show();
    harness::showAndActivate(*viewer);
    viewer->dbfnyit(path);
    viewer->indnyit(index);
    if (withFilter) {
      EXPECT_TRUE(viewer->applyFilter("NEV <> \"Ede\""));
      platform::setPub("filterkif", Value(std::string("NEV <> \"Ede\"")));
    }
    area().goTop();
    viewer->obrowse->GoTop();
    viewer->obrowse->RefreshAll();
    harness::runUntilIdle();
    return viewer;
  }
  db::WorkArea& area() { return *viewer->area(); }
  // Record numbers in the order the viewer shows them.
  std::vector<long> shown() {
    std::vector<long> r;
    const long keep = area().recNo();
    for (area().goTop(); !area().eof(); area().skip(1)) r.push_back(area().recNo());
    area().goTo(keep);
    return r;
  }
  std::string name(long recno) {
    const long keep = area().recNo();
    area().goTo(recno);
    const std::string n = platform::RTRIM(area().fieldGet(1).textOr());
    area().goTo(keep);
    return n;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (const auto& b : answering->shown) t.push_back(b.text);
    return t;
  }
  static std::shared_ptr<kerno::ABE> inputDialog() {
    for (const auto& w : gui::AppDesktop()->childList())
      if (auto d = std::dynamic_pointer_cast<kerno::ABE>(w); d && d->Status() == 1) return d;
    return nullptr;
  }
  // Answers the next one-value dialog: a text typed over its default (nothing: Cancel).
  void answer(std::optional<std::string> text) {
    script->then([text] {
      auto d = inputDialog();
      ASSERT_TRUE(d);
      if (text) d->get->SetData(Value(*text));
      gui::PostAppEvent(gui::ev::Activate, {}, {}, text ? d->rendben : d->megsem);
    });
  }
  template <class Dialog>
  static std::shared_ptr<Dialog> openDialog() {
    for (const auto& w : gui::AppDesktop()->childList())
      for (const auto& c : w->childList())
        if (auto d = std::dynamic_pointer_cast<Dialog>(c); d && d->Status() == 1) return d;
    for (const auto& w : gui::AppDesktop()->childList())
      if (auto d = std::dynamic_pointer_cast<Dialog>(w); d && d->Status() == 1) return d;
    return nullptr;
  }
  // Fills the REPLACE dialog and presses OK (nothing: Cancel).
  void replaceWith(std::optional<std::array<std::string, 3>> t) {
    script->then([t] {
      auto d = openDialog<kerno::REPABL>();
      ASSERT_TRUE(d);
      if (t) {
        d->wmit->SetData(Value((*t)[0]));
        d->wmire->SetData(Value((*t)[1]));
        d->wfor->SetData(Value((*t)[2]));
      }
      gui::PostAppEvent(gui::ev::Activate, {}, {}, t ? d->rendben : d->megsem);
    });
  }
  void sumOf(const std::string& expression, const std::string& condition) {
    script->then([expression, condition] {
      auto d = openDialog<kerno::SUMABL>();
      ASSERT_TRUE(d);
      d->wmit->SetData(Value(expression));
      d->wfor->SetData(Value(condition));
      gui::PostAppEvent(gui::ev::Activate, {}, {}, d->rendben);
    });
  }
  std::shared_ptr<AnsweringBoxes> answering = std::make_shared<AnsweringBoxes>();
  std::string path, index;
  std::shared_ptr<BROZER> viewer;
};

// ---------------------------------------------------------------- count and sum

TEST_F(TableCommands, CountAndSumShowTheirTextsOverTheFilteredRecords) {
  auto v = open();
  area().goTo(3);
  answer("OSSZEG > 1");
  v->countol();
  // Dani, Béla and Cecil pass (Ede is filtered out): the count trimmed, two blanks after.
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], "Count = 3  ");
  EXPECT_EQ(answering->shown[0].style, kerno::icon::Information);
  EXPECT_EQ(v->countkif, "OSSZEG > 1");
  EXPECT_EQ(area().recNo(), 3);  // back where it started
  EXPECT_TRUE(v->fris_mehet);

  // A condition that is no logical expression is refused and not remembered; an empty one
  // counts nothing and forgets the last.
  answer("OSSZEG + 1");
  v->countol();
  EXPECT_EQ(texts().back(), NotLogical);
  EXPECT_EQ(v->countkif, "OSSZEG > 1");
  answer("   ");
  v->countol();
  EXPECT_EQ(texts().size(), 2u);
  EXPECT_EQ(v->countkif, "");

  // SUM of a field with two decimals: grouped, with the field's decimals; of a product the
  // plain box.
  sumOf("OSSZEG", "DB > 1");
  v->sumol();
  EXPECT_EQ(texts().back(), "Összeg = 18.25  ");  // Dani 12.50 + Béla 5.25 + Anna 0.50
  EXPECT_EQ(v->sumit, "OSSZEG");
  EXPECT_EQ(v->sufor, "DB > 1");
  EXPECT_EQ(area().recNo(), 3);
  const auto structure = area().structure();
  const struct {
    const char* expression;
    double sum;
    bool picture;
    const char* text;
  } cases[] = {
      {"OSSZEG", 1234567.5, true, "Összeg = 1 234 567.50  "},
      {"DB", 1234567, true, "Összeg = 1 234 567  "},
      {"OSSZEG*DB", 1234.5, false, "Összeg = 1234.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    const auto [picture, text] = kerno::sumText(c.expression, c.sum, Value::number(c.sum, 10, 2), structure);
    EXPECT_EQ(picture, c.picture);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(TableCommands, TheReplaceAndSumDialogsRefuseInOrderAndCancelAnswersAnEmptyArray) {
  auto v = open(false);
  db::DBSELECTAREA("brozer_fil");
  platform::setPub("egymemvar", Value(1.0));
  const auto self = std::static_pointer_cast<gui::Window>(v);
  Value result;
  const auto run = [&](auto dlg, const std::vector<std::vector<std::string>>& tries) {
    dlg->SetModal();
    dlg->create();
    for (const auto& t : tries)
      script->then([dlg, t] {
        dlg->wmit->SetData(Value(t[0]));
        if constexpr (std::is_same_v<decltype(dlg), std::shared_ptr<kerno::REPABL>>) {
          dlg->wmire->SetData(Value(t[1]));
          dlg->wfor->SetData(Value(t[2]));
        } else {
          dlg->wfor->SetData(Value(t[1]));
        }
        gui::PostAppEvent(gui::ev::Activate, {}, {}, t[0] == "-" ? dlg->megsem : dlg->rendben);
      });
    result = dlg->ShowModal();
  };
  // Each try fixes one fault and shows the next; a memvar is no field; the empty WITH has no
  // type; an empty FOR is refused too.
  run(std::make_shared<kerno::REPABL>(self, self),
      {{"NINCS", "1", ".T."},
       {"EGYMEMVAR", "1", ".T."},
       {"OSSZEG", "\"x\"", ".T."},
       {"OSSZEG", "", ".T."},
       {"OSSZEG", "OSSZEG * 2", ""},
       {"OSSZEG", "OSSZEG * 2", "DB"},
       {"OSSZEG  ", "  OSSZEG * 2 ", " DB > 1  "}});
  EXPECT_EQ(texts(), (std::vector<std::string>{"Hibás mezőnév!", "Hibás mezőnév!",
                                               "Adattipus eltérés a mező és a kifejezés között!",
                                               "Adattipus eltérés a mező és a kifejezés között!",
                                               "Hibás FOR kifejezés!", "Hibás FOR kifejezés!"}));
  ASSERT_TRUE(result.isArray());
  ASSERT_EQ(result.items().size(), 3u);
  EXPECT_EQ(result.items()[1].textOr(), "OSSZEG * 2");
  EXPECT_EQ(result.items()[2].textOr(), "DB > 1");

  answering->shown.clear();
  run(std::make_shared<kerno::SUMABL>(self, self), {{"NEV", ".T."}, {"OSSZEG*DB", "NEV"}, {"-", ""}});
  EXPECT_EQ(texts(), (std::vector<std::string>{"Hibás mezőnév (típushiba)!", "Hibás FOR kifejezés!"}));
  ASSERT_TRUE(result.isArray());
  EXPECT_TRUE(result.items().empty());
}

// ---------------------------------------------------------------- delete, recall, replace

TEST_F(TableCommands, DeleteAndRecallForWithAnEmptyConditionWhileDeletedRecordsAreHidden) {
  auto v = open();
  v->checked = true;
  platform::settings().set(platform::set::Deleted, Value(true));
  area().goTo(3);
  answer("");
  v->Deletel();
  // Anna, Cecil and Dani are shown (Béla deleted and hidden, Ede filtered): three marked.
  EXPECT_EQ(texts().back(), "          3  rekord törölve");
  area().clearFilter();
  platform::settings().set(platform::set::Deleted, Value(false));
  for (long r : {1, 2, 3, 4}) EXPECT_TRUE((area().goTo(r), area().deleted())) << r;
  area().goTo(5);
  EXPECT_FALSE(area().deleted());
  ASSERT_TRUE(v->applyFilter("NEV <> \"Ede\""));
  platform::settings().set(platform::set::Deleted, Value(true));
  EXPECT_TRUE(area().lockList().empty());
  EXPECT_FALSE(area().fileLocked());

  // RECALL FOR meets the hidden records and counts every match; they are hidden again.
  area().goTo(3);
  answer("NEV <> \"Dani\"");
  v->unDeletel();
  EXPECT_EQ(texts().back(), "          3  rekord helyreállítva");  // Anna, Béla, Cecil
  EXPECT_EQ(v->undelkif, "NEV <> \"Dani\"");
  EXPECT_TRUE(platform::settings().get(platform::set::Deleted).logicalOr(false));
  EXPECT_EQ(shown(), (std::vector<long>{4, 2, 3}));
  EXPECT_EQ(area().recNo(), 3);

  // A refused condition leaves the remembered one as it was.
  answer("DB");
  v->Deletel();
  EXPECT_EQ(texts().back(), NotLogical);
  EXPECT_EQ(v->delkif, "");
}

TEST_F(TableCommands, DeleteAndRecallForAreRefusedWhileAnotherWorkstationLocksTheTable) {
  auto v = open();
  apptest::OtherWorkstation other([this] {
    db::DBUSEAREA(true, std::nullopt, path, "MASIK", true, false);
    db::FLOCK();
  });
  ASSERT_TRUE(other.ready());
  for (bool recall : {false, true}) {
    answer("DB > 2");
    recall ? v->unDeletel() : v->Deletel();
    EXPECT_EQ(texts().back(), NoFileLock);
    EXPECT_EQ(recall ? v->undelkif : v->delkif, "DB > 2");  // remembered all the same
  }
  area().goTo(1);
  EXPECT_FALSE(area().deleted());
  area().goTo(2);
  EXPECT_TRUE(area().deleted());
  EXPECT_EQ(status->count("Az állomány foglalt, kérem várjon... (BROZER_FIL)"), 4);
}

TEST_F(TableCommands, ReplaceOnTheControllingKeyWritesEachMatchingRecordOnce) {
  auto v = open();
  area().goTo(3);
  // Every name gets one "Z" in front: each record moves to the end of the name order.
  replaceWith(std::array<std::string, 3>{"nev", "\"Z\" + NEV", "DB < 5"});
  v->replacel();
  EXPECT_TRUE(texts().empty());
  EXPECT_EQ(name(1), "ZDani");
  EXPECT_EQ(name(2), "ZBéla");  // deleted records are shown here, so replaced too
  EXPECT_EQ(name(4), "ZAnna");
  EXPECT_EQ(name(5), "Ede");  // filtered out
  EXPECT_EQ(v->repmit.textOr(), "NEV");
  EXPECT_EQ(area().recNo(), 3);
  EXPECT_TRUE(area().lockList().empty());
  EXPECT_EQ(db::NtxFile::verify(index, 5), 5u);

  // A record another workstation holds is waited for, with the status text.
  std::unique_ptr<apptest::OtherWorkstation> other = std::make_unique<apptest::OtherWorkstation>([this] {
    db::DBUSEAREA(true, std::nullopt, path, "MASIK", true, false);
    db::Workspace::current().currentArea().goTo(4);
    db::Workspace::current().currentArea().lockRecord();
  });
  ASSERT_TRUE(other->ready());
  waitHook = [&](int) { other.reset(); };
  replaceWith(std::array<std::string, 3>{"DB", "DB + 10", "NEV = \"ZA\""});
  v->replacel();
  EXPECT_GE(status->count("A rekord foglalt, kérem várjon... (BROZER_FIL)"), 1);
  area().goTo(4);
  EXPECT_EQ(area().fieldGet(3).numOr(), 14);

  // Cancel keeps the last texts.
  replaceWith(std::nullopt);
  v->replacel();
  EXPECT_EQ(v->repmire.textOr(), "DB + 10");
  EXPECT_TRUE(v->fris_mehet);
}

// ---------------------------------------------------------------- maintenance

TEST_F(TableCommands, AnIndexBuiltFromATypedKeyIsReadBackAndRefusalsWriteNothing) {
  auto v = open();
  const std::string built = dir.path() + "osszeg";
  gui::scriptDialogText("INDEX szemely.dbf TO:", built);
  answer("  STR(OSSZEG, 8, 2) + NEV  ");
  v->indgen();
  EXPECT_TRUE(texts().empty());
  EXPECT_EQ(v->ntxfile, built + ".ntx");
  EXPECT_EQ(v->indexkulcs.textOr(), "STR(OSSZEG, 8, 2) + NEV");  // stored trimmed
  EXPECT_EQ(platform::RTRIM(v->kulcs->editBuffer()), "Kulcs: STR(OSSZEG, 8, 2) + NEV");
  EXPECT_EQ(db::NtxFile::verify(built + ".ntx", 5), 5u);
  v->indzar();
  v->indnyit(built + ".ntx");
  EXPECT_EQ(v->indexkulcs.textOr(), "STR(OSSZEG, 8, 2) + NEV");
  EXPECT_EQ(shown(), (std::vector<long>{4, 2, 1, 3}));  // the filter still in force

  // Over the existing file: Yes, then a numeric key is refused; while another workstation
  // has the table open the file is not rewritten.
  const auto stamp = std::filesystem::last_write_time(built + ".ntx");
  gui::scriptDialogText("INDEX szemely.dbf TO:", built + ".NTX");
  answering->answers = {Yes};
  answer("OSSZEG");
  v->indgen();
  EXPECT_EQ(texts().back(), "Hibás kifejezés. A kifejezésnek karakteres típusúnak kell lennie!");
  {
    apptest::OtherWorkstation other([this] { db::DBUSEAREA(true, std::nullopt, path, "MASIK", true, false); });
    gui::scriptDialogText("INDEX szemely.dbf TO:", built + ".NTX");
    answering->answers = {Yes};
    answer("NEV");
    v->indgen();
    EXPECT_EQ(texts().back(), NoFileLock);
  }
  EXPECT_EQ(std::filesystem::last_write_time(built + ".ntx"), stamp);
  EXPECT_EQ(v->ntxfile, built + ".ntx");  // the table back, shared, with its index and filter
  EXPECT_TRUE(area().shared());
  EXPECT_EQ(shown(), (std::vector<long>{4, 2, 1, 3}));
}

TEST_F(TableCommands, PackAndZapNeedTheTableAloneAndLeaveTheIndexMatchingIt) {
  auto v = open();
  {
    apptest::OtherWorkstation other([this] { db::DBUSEAREA(true, std::nullopt, path, "MASIK", true, false); });
    answering->answers = {Yes};
    v->packol();
    EXPECT_EQ(texts().back(), "Nem tudom megnyitni a fájlt exkluzív módon!");
    EXPECT_EQ(area().lastRec(), 5);
    EXPECT_TRUE(area().shared());
    EXPECT_EQ(area().indexKey(0), "NEV");
    EXPECT_EQ(shown(), (std::vector<long>{4, 2, 3, 1}));
    answering->answers = {Yes, Yes};
    v->zapol();
    EXPECT_EQ(texts().back(), "Nem tudom megnyitni a fájlt exkluzív módon!");
    EXPECT_EQ(area().lastRec(), 5);
    EXPECT_TRUE(area().hasFilter());
    // The reindex is refused too, and the viewer is left without a table.
    answering->answers = {Yes};
    gui::scriptDialogText("DBF fájl választás", path);
    v->reindel();
    EXPECT_EQ(texts().back(), "Nem tudom megnyitni a fájlt exkluzív módon!");
  }
  EXPECT_EQ(v->ntxfile, "");
  v->indnyit(index);
  ASSERT_TRUE(v->applyFilter("NEV <> \"Ede\""));
  platform::setPub("filterkif", Value(std::string("NEV <> \"Ede\"")));

  answering->answers = {Yes};
  v->packol();
  EXPECT_EQ(area().lastRec(), 4);  // Béla removed
  EXPECT_EQ(db::NtxFile::verify(index, 4), 4u);
  EXPECT_EQ(shown(), (std::vector<long>{3, 2, 1}));  // Anna, Cecil, Dani; Ede filtered
  EXPECT_TRUE(area().shared());

  answering->answers = {Yes};
  v->reindel();
  EXPECT_EQ(texts().back(), "Újraindexelés OK!");
  EXPECT_EQ(db::NtxFile::verify(index, 4), 4u);

  // ZAP asks twice; a No at the second question removes nothing.
  answering->answers = {Yes, 2};
  v->zapol();
  EXPECT_EQ(texts().back(), "Az összes adat törlödik a fájlból! \r\rBiztos induhat a Zap?");
  EXPECT_EQ(answering->shown.back().title, "FIGYELEM!");
  EXPECT_EQ(area().lastRec(), 4);
  answering->answers = {Yes, Yes};
  v->zapol();
  EXPECT_EQ(area().lastRec(), 0);
  EXPECT_EQ(db::NtxFile::verify(index, 0), 0u);
  EXPECT_EQ(platform::pub<std::string>("filterkif"), "NEV <> \"Ede\"");
  EXPECT_TRUE(area().hasFilter());
}

// ---------------------------------------------------------------- copy and append

TEST_F(TableCommands, CopyToAndAppendFromWithAConditionAndNeverOntoTheOpenTable) {
  auto v = open();
  area().goTo(3);
  const std::string target = dir.path() + "masolat";
  gui::scriptDialogText("COPY TO:", target);
  answer("DB > 1");
  v->copyz();
  EXPECT_EQ(area().recNo(), 3);
  ASSERT_TRUE(std::filesystem::exists(target + ".dbf"));
  {
    db::AreaSelect keep(0);
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, target + ".dbf", "MASOLAT", false, true));
    auto& copy = db::Workspace::current().currentArea();
    std::vector<std::string> names;
    for (copy.goTop(); !copy.eof(); copy.skip(1)) names.push_back(platform::RTRIM(copy.fieldGet(1).textOr()));
    EXPECT_EQ(names, (std::vector<std::string>{"Anna", "Béla", "Dani"}));  // index order, filtered
    db::DBCLOSEAREA();
  }

  // The open table by another name (upper case, a link): refused before any question.
  std::filesystem::create_symlink(path, dir.path() + "link.dbf");
  for (const std::string& other : {dir.path() + "SZEMELY", dir.path() + "link.dbf"}) {
    SCOPED_TRACE(other);
    gui::scriptDialogText("COPY TO:", other);
    v->copyz();
    EXPECT_EQ(texts().back(), "Nem lehet önmagára másolni a fájlt!");
    gui::scriptDialogText("APPEND FROM:", other);
    v->appendel();
    EXPECT_EQ(texts().back(), "Nem lehet önmagából Appendelni!");
  }
  EXPECT_EQ(area().lastRec(), 5);

  // A refused condition is remembered and offered again.
  gui::scriptDialogText("APPEND FROM:", target + ".DBF");
  answer("OSSZEG");
  v->appendel();
  EXPECT_EQ(texts().back(), NotLogical);
  EXPECT_EQ(v->appendkif, "OSSZEG");
  std::string offered;
  gui::scriptDialogText("APPEND FROM:", target);
  script->then([&] {
    auto d = inputDialog();
    ASSERT_TRUE(d);
    offered = platform::RTRIM(d->get->editBuffer());
    d->get->SetData(Value("OSSZEG < 10"));
    gui::PostAppEvent(gui::ev::Activate, {}, {}, d->rendben);
  });
  v->appendel();
  EXPECT_EQ(offered, "OSSZEG");
  EXPECT_EQ(area().lastRec(), 7);  // Anna and Béla once more
  EXPECT_EQ(name(6), "Anna");
  EXPECT_EQ(name(7), "Béla");
  gui::scriptDialogText("APPEND FROM:", dir.path() + "nincsilyen");
  v->appendel();
  EXPECT_EQ(texts().back(), "Nem található a megadott fájl!");

  // Overwriting asks first (No is the default and keeps the file).
  gui::scriptDialogText("COPY TO:", target);
  v->copyz();
  EXPECT_EQ(texts().back(), target + ".dbf már létezik. Felülírhatom?");
  EXPECT_EQ(answering->shown.back().defaultButton, 2);
}

TEST_F(TableCommands, TableCommandPictures) {
  const std::string shots = kernotest::shotsDir();
  if (shots.empty()) GTEST_SKIP() << "DORVAN_SHOTS names no directory";
  auto v = open();
  // The texts of the last REPLACE, offered again.
  v->repmit = Value("OSSZEG");
  v->repmire = Value("OSSZEG * 1.27");
  v->repfor = Value("DB > 1");
  script->then([&] {
    auto d = openDialog<kerno::REPABL>();
    ASSERT_TRUE(d);
    harness::runUntilIdle(100);
    // The dialog centred on the viewer: both pictures, the viewer's taken with it open.
    EXPECT_TRUE(harness::saveGrab(*d, shots + "/tableview_replace.png"));
    EXPECT_TRUE(harness::saveGrab(*v, shots + "/tableview_replace_viewer.png"));
    gui::PostAppEvent(gui::ev::Activate, {}, {}, d->megsem);
  });
  v->replacel();
}

}  // namespace
