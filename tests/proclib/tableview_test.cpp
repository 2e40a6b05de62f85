// The table viewer driven as a service user would: the picture entry field's keys, the
// editable column's edit cycle, the write-back under a record lock held by another process,
// the refresh at an interval and its pauses, read-only viewing, opening tables and NTX
// indexes, every search with its messages, the memo dialog and the structure window.
// TableViewerPictures saves pictures when DORVAN_SHOTS names a directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QtGui/QMovie>

#include "app/otherws.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/listbox/kvmle.h"
#include "classlib/sle/kvsle.h"
#include "guiscript.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workarea.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/keys.h"
#include "platform/gui/media.h"
#include "platform/sys/files.h"
#include "platform/gui/menu.h"
#include "platform/gui/threads.h"
#include "platform/text/strings.h"
#include "platform/time/date.h"
#include "proclib/browse/abr.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/tableview/brozer.h"
#include "proclib/tableview/brozer1.h"
#include "proclib/tableview/memobe.h"

using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = gui::harness;
namespace key = gui::key;
using kerno::BROZER;

namespace {

// ---------------------------------------------------------------- the entry field alone

// A controller that records the keys handed to it.
struct Recorder : kerno::VygGetController {
  std::vector<int> keys;
  bool preValidate(kerno::VygGet&) override { return true; }
  bool postValidate(kerno::VygGet&) override { return true; }
  bool keyBoard(int k) override {
    keys.push_back(k);
    return false;
  }
};

class VygGetKeys : public kernotest::KernoGuiTest {
 protected:
  void SetUp() override {
    KernoGuiTest::SetUp();
    platform::setPub("wupESC", Value(0));
    host = std::make_shared<gui::VygDialog>(gui::AppDesktop(), nullptr, gui::Point{100, 100}, gui::Size{300, 120});
    host->create();
    harness::showAndActivate(*host);
    kerno::setInsertMode(true);
  }
  void TearDown() override {
    field.reset();
    host->destroy();
    kerno::setInsertMode(false);
    KernoGuiTest::TearDown();
  }
  // A field over a value, holding the focus in its editing state.
  std::shared_ptr<kerno::VygGet> make(Value v, const std::string& picture = {}) {
    store = v;
    field = std::make_shared<kerno::VygGet>(host->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{200, 20});
    field->controller = &rec;
    field->dataLink = Value::block([this](const platform::Args& a) {
      if (a.count() > 0) store = a[0];
      return store;
    });
    field->create();
    if (!picture.empty()) field->picture(Value(picture));
    field->SetData();
    field->gui::Window::setInputFocus();
    field->setInputFocus();
    harness::runUntilIdle();
    return field;
  }
  void keys(std::initializer_list<int> codes) {
    for (int k : codes) field->Keyboard(k);
  }
  void type(const std::string& s) {
    for (char c : s) field->Keyboard(static_cast<unsigned char>(c));
  }
  std::shared_ptr<gui::VygDialog> host;
  std::shared_ptr<kerno::VygGet> field;
  Recorder rec;
  Value store;
};

TEST_F(VygGetKeys, TypingInsertsOrOverwritesAndKeepsTheBlockCursor) {
  auto f = make(Value("abcdef    "));
  EXPECT_EQ(f->bufferLength, 10);  // the formatted initial value's width
  EXPECT_FALSE(f->changed);
  type("X");
  EXPECT_EQ(f->editBuffer(), "Xabcdef   ");
  EXPECT_TRUE(f->changed);
  EXPECT_EQ(f->queryMarked(), (std::pair{2, 2}));  // insert: nothing marked

  kerno::setInsertMode(false);
  f->Keyboard(key::Insert);  // back to insert, then again to overstrike through the key
  f->Keyboard(key::Insert);
  EXPECT_FALSE(kerno::insertMode());
  EXPECT_EQ(f->queryMarked(), (std::pair{2, 3}));  // the block cursor at once
  type("Y");
  EXPECT_EQ(f->editBuffer(), "XYbcdef   ");
  EXPECT_EQ(f->queryMarked(), (std::pair{3, 4}));  // the next character marked

  // Three characters marked: one typed character replaces them, in both modes.
  keys({key::Home});
  keys({key::shift(key::Right), key::shift(key::Right)});
  EXPECT_EQ(f->queryMarked(), (std::pair{1, 4}));
  type("Z");
  EXPECT_EQ(f->editBuffer(), "Zcdef     ");
  kerno::setInsertMode(true);
  keys({key::Home, key::shift(key::Right), key::shift(key::Right), key::shift(key::Right)});
  type("Q");
  EXPECT_EQ(f->editBuffer(), "Qef       ");

  // Undo brings the loaded value back and clears the change.
  keys({21});
  EXPECT_EQ(f->editBuffer(), "abcdef    ");
  EXPECT_FALSE(f->changed);
}

TEST_F(VygGetKeys, MarkingStaysInsideTheBufferAndNeverEmptiesInOverstrike) {
  auto f = make(Value("abcde"));
  kerno::setInsertMode(false);
  keys({key::Home});
  keys({key::shift(key::Left), key::shift(key::Left)});
  EXPECT_EQ(f->queryMarked().second, 1);  // never below 1
  keys({key::End, key::Right});
  for (int i = 0; i < 8; ++i) keys({key::shift(key::Right)});
  EXPECT_LE(f->queryMarked().second, f->bufferLength + 1);
  EXPECT_NE(f->queryMarked().first, f->queryMarked().second);
  // The example: the block cursor on 3, Shift+Right marks 3 and 4, Shift+Left from the
  // block on 3 marks 2 and 3 with the cursor on 2.
  keys({key::Home, key::Right, key::Right});
  EXPECT_EQ(f->queryMarked(), (std::pair{3, 4}));
  keys({key::shift(key::Right)});
  EXPECT_EQ(f->queryMarked(), (std::pair{3, 5}));
  keys({key::Home, key::Right, key::Right, key::shift(key::Left)});
  EXPECT_EQ(f->queryMarked(), (std::pair{4, 2}));
  EXPECT_EQ(f->get()->Pos(), 2);
}

TEST_F(VygGetKeys, DeleteBackspaceAndPasteFollowTheMarking) {
  auto f = make(Value("abcdef"));
  keys({key::Home, key::Right, key::Delete});  // insert: the character right of the caret
  EXPECT_EQ(f->editBuffer(), "acdef ");
  kerno::setInsertMode(false);
  keys({key::Home, key::Delete});  // overstrike: the character under the block
  EXPECT_EQ(f->editBuffer(), "cdef  ");
  kerno::setInsertMode(true);
  keys({key::End, key::Backspace});
  EXPECT_EQ(f->editBuffer(), "cde   ");

  // Pasting five characters over three marked ones puts in only the first three.
  gui::VygClipBoard clip;
  clip.open();
  clip.setText("VWXYZ");
  clip.close();
  keys({key::Home, key::shift(key::Right), key::shift(key::Right), key::shift(key::Right)});
  keys({22});
  EXPECT_EQ(f->editBuffer(), "VWX   ");
  // With only the block cursor marked, the whole text goes in as far as the buffer allows.
  kerno::setInsertMode(false);
  keys({key::Home});
  keys({22});
  EXPECT_EQ(f->editBuffer(), "VWXYZW");
}

TEST_F(VygGetKeys, NumbersTakeCommaOrPointAsTheDecimalSeparator) {
  for (const char* sep : {".", ","}) {
    SCOPED_TRACE(sep);
    auto f = make(Value::number(0, 8, 2), "99999.99");
    type("12");
    type(sep);
    type("5");
    EXPECT_EQ(f->editBuffer().find(sep[0] == ',' ? ',' : 'x'), std::string::npos);  // nothing inserted
    EXPECT_DOUBLE_EQ(f->value.numOr(), 12.5);
    EXPECT_DOUBLE_EQ(f->GetData().numOr(), 12.5);
    EXPECT_DOUBLE_EQ(store.numOr(), 12.5);
    EXPECT_FALSE(f->changed);
  }
}

TEST_F(VygGetKeys, KeysTheFieldDoesNotHandleGoToTheController) {
  auto f = make(Value("abc"));
  keys({key::Esc});
  EXPECT_EQ(platform::pub<int>("wupESC"), 27);
  keys({key::Enter, key::Tab, key::Down});
  EXPECT_EQ(platform::pub<int>("wupESC"), 0);
  EXPECT_EQ(rec.keys, (std::vector<int>{key::Esc, key::Enter, key::Tab, key::Down}));

  // A field that is not editable still moves and copies, but hands deleting and typing on.
  rec.keys.clear();
  f->editAble = false;
  keys({key::Home, key::Right, 'x', key::Backspace, 3, key::ctrl(key::Insert)});
  EXPECT_EQ(f->editBuffer(), "abc");
  EXPECT_EQ(rec.keys, (std::vector<int>{'x', key::Backspace, 3}));

  // Outside the editing state every key goes on unchanged.
  f->get()->KillFocus();
  rec.keys.clear();
  keys({'q'});
  EXPECT_EQ(rec.keys, (std::vector<int>{'q'}));
  EXPECT_EQ(f->editBuffer(), "abc");
}

TEST_F(VygGetKeys, GetDataWritesThroughTheLinkAndResetsOnlyWhenAsked) {
  auto f = make(Value("abc"));
  type("Z");
  EXPECT_EQ(f->GetData(false).textOr(), "Zab");
  EXPECT_EQ(store.textOr(), "Zab");
  EXPECT_TRUE(f->changed);
  f->GetData();
  EXPECT_FALSE(f->changed);
  // The context menu: Undo and the marking items disabled when there is nothing to do.
  kerno::VygGet::enableMenuItems(*f);
  auto m = kerno::VygGet::contextMenu();
  EXPECT_FALSE(m->isItemEnabled(kerno::VygGet::UndoItem));
  EXPECT_FALSE(m->isItemEnabled(kerno::VygGet::Cut));
  EXPECT_FALSE(m->isItemEnabled(kerno::VygGet::Validate));
  f->itemSelected(kerno::VygGet::SelectAll);
  kerno::VygGet::enableMenuItems(*f);
  EXPECT_FALSE(m->isItemEnabled(kerno::VygGet::SelectAll));
  EXPECT_TRUE(m->isItemEnabled(kerno::VygGet::Copy));
}

// ---------------------------------------------------------------- the viewer

class TableViewer : public kernotest::KernoGuiTest {
 protected:
  void SetUp() override {
    KernoGuiTest::SetUp();
    kerno::setMessageBoxPresenter(boxes);
    platform::setPub("auto_fris", Value(false));
    platform::setPub("wupESC", Value(0));
    platform::settings().set(platform::set::Deleted, Value(false));
    path = dir.path() + "szemely.dbf";
    makeTable(path, {{"NEV", 'C', 10, 0}, {"OSSZEG", 'N', 8, 2}, {"DATUM", 'D', 8, 0}, {"MEGJ", 'M', 10, 0}},
              {{Value("Anna"), Value(12.5), Value(platform::Date::fromYmd(2026, 12, 24)), Value("egy hosszabb megjegyzés szöveg")},
               {Value("Béla"), Value(5.0), Value(platform::Date::fromYmd(2026, 1, 2)), Value("")},
               {Value("Cecil"), Value(150.0), Value(platform::Date::fromYmd(2025, 5, 6)), Value("")}});
  }
  void TearDown() override {
    if (viewer) {
      viewer->ot1.leall();
      if (viewer->Status() == 1) viewer->destroy();
      viewer.reset();
    }
    platform::publicRelease("pub_self");
    kerno::setInsertMode(false);
    KernoGuiTest::TearDown();
  }
  // The viewer window opened on the table, as BROWSER makes it (without its loop).
  std::shared_ptr<BROZER> open(bool readOnly = false) {
    viewer = std::make_shared<BROZER>(gui::AppDesktop(), gui::AppDesktop(), std::nullopt, gui::Size{700, 480});
    platform::setPub("pub_self", Value(platform::ObjectPtr(viewer)));
    viewer->minButton = false;
    viewer->create();
    viewer->csakolv = readOnly;
    viewer->menucsinal(viewer->MenuBar());
    viewer->Show();
    harness::showAndActivate(*viewer);
    viewer->dbfnyit(path);
    harness::runUntilIdle();
    return viewer;
  }
  db::WorkArea& area() { return *viewer->area(); }
  // A field of a record as stored, the grid's position left alone.
  Value stored(long recno, int field) {
    const long keep = area().recNo();
    area().goTo(recno);
    Value v = area().fieldGet(field);
    area().goTo(keep);
    return v;
  }
  std::string cell(int row, int col) { return viewer->obrowse->cellText(row, col); }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> t;
    for (const auto& b : boxes->shown) t.push_back(b.text);
    return t;
  }
  // The one-value dialog open now.
  static std::shared_ptr<kerno::ABE> inputDialog() {
    for (const auto& w : gui::AppDesktop()->childList())
      if (auto d = std::dynamic_pointer_cast<kerno::ABE>(w); d && d->Status() == 1) return d;
    return nullptr;
  }
  // Answers the next one-value dialog with a text typed over its default.
  void answer(const std::string& text) {
    script->then([text] {
      auto d = inputDialog();
      ASSERT_TRUE(d);
      d->get->SetData(Value(text));
      gui::PostAppEvent(gui::ev::Activate, {}, {}, d->rendben);
    });
  }
  void cancel() {
    script->then([] {
      auto d = inputDialog();
      ASSERT_TRUE(d);
      gui::PostAppEvent(gui::ev::Activate, {}, {}, d->megsem);
    });
  }
  std::string path;
  std::shared_ptr<BROZER> viewer;
};

TEST_F(TableViewer, OpensTheTableWithOneColumnPerFieldAndItsStatus) {
  auto v = open();
  EXPECT_EQ(v->getTitle(), path + "   ");
  EXPECT_EQ(v->dbffile, path);
  ASSERT_EQ(v->obrowse->colCount(), 4);
  EXPECT_TRUE(std::dynamic_pointer_cast<kerno::VygGetColumn>(v->obrowse->GetColumn(1)));
  EXPECT_FALSE(std::dynamic_pointer_cast<kerno::VygGetColumn>(v->obrowse->GetColumn(4)));  // the memo
  EXPECT_EQ(cell(1, 1), "Anna      ");
  EXPECT_EQ(cell(1, 4), "egy hosszabb megjegy");  // 20 characters of the memo
  EXPECT_EQ(v->reksorsz->editBuffer().substr(0, 12), "Rekord: 1/3");
  EXPECT_TRUE(v->fris_mehet);
  EXPECT_EQ(db::ALIAS(), "BROZER_FIL");
}

}  // namespace

namespace {

// Keys as the user types them: to the window holding the focus, dispatched at once.
void press(std::initializer_list<int> codes) {
  for (int k : codes) {
    harness::postKey(k);
    harness::runUntilIdle();
  }
}
void typeText(const std::string& s) {
  for (char c : s) press({static_cast<unsigned char>(c)});
}

std::shared_ptr<kerno::VygGetColumn> column(BROZER& v, int n) {
  return std::dynamic_pointer_cast<kerno::VygGetColumn>(v.obrowse->GetColumn(n));
}

TEST_F(TableViewer, EnterEditsTheStoredValueAndAKeyWritesItBack) {
  auto v = open();
  auto c = column(*v, 1);
  press({key::Enter});
  ASSERT_TRUE(c->active());
  ASSERT_TRUE(c->vygGet() && c->vygGet()->isVisible());
  EXPECT_EQ(c->vygGet()->editBuffer(), "Anna      ");
  EXPECT_EQ(c->vygGet()->queryMarked(), (std::pair{1, 1}));
  EXPECT_FALSE(v->fris_mehet);  // the refresh waits while a cell is edited
  // The field lies exactly over the cell.
  const Value rect = c->CellRect(v->obrowse->rowPos());
  EXPECT_EQ(c->vygGet()->currentPos().x, rect.items()[0].num());
  EXPECT_EQ(c->vygGet()->currentSize().w, rect.items()[2].num() - rect.items()[0].num() + 1);
  kerno::setInsertMode(false);
  typeText("Ha");
  press({key::Enter});
  // Written under a lock, the edit ended, every row redrawn, the refresh allowed again.
  EXPECT_EQ(stored(1, 1).textOr(), "Hana      ");
  EXPECT_FALSE(c->active());
  EXPECT_FALSE(c->vygGet()->isVisible());
  EXPECT_EQ(cell(1, 1), "Hana      ");
  EXPECT_TRUE(v->fris_mehet);
  EXPECT_TRUE(area().lockList().empty());
  EXPECT_EQ(v->obrowse->rowPos(), 2);  // Enter moved one row down

  // An unchanged value is never written: Enter moves on and the edit follows the cursor.
  press({key::Enter});
  ASSERT_TRUE(c->active());
  const auto stamp = std::filesystem::last_write_time(path);
  press({key::Enter});
  EXPECT_TRUE(c->active());
  EXPECT_EQ(v->obrowse->rowPos(), 3);
  EXPECT_EQ(c->vygGet()->editBuffer(), "Cecil     ");
  EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
}

TEST_F(TableViewer, ACharacterStartsAnEmptiedFieldAndEscWritesNothing) {
  auto v = open();
  auto c = column(*v, 1);
  press({'Z'});
  ASSERT_TRUE(c->active());
  EXPECT_EQ(c->vygGet()->editBuffer().substr(0, 2), "Z ");
  typeText("oe");
  press({key::Esc});
  // Esc: restored, nothing written, the edit over, the grid focused, the refresh resumes
  // once the viewer's loop sees the marker.
  EXPECT_FALSE(c->active());
  EXPECT_EQ(platform::pub<int>("wupESC"), 27);
  EXPECT_EQ(stored(1, 1).textOr(), "Anna      ");
  EXPECT_EQ(cell(1, 1), "Anna      ");
  EXPECT_TRUE(v->obrowse->hasInputFocus());
  EXPECT_TRUE(viewer && !viewer->bezar_);  // Esc in a cell does not close the viewer
  // Codes 31 and 256 start no edit of the column (they are no characters).
  EXPECT_FALSE(c->keyBoard(31));
  EXPECT_FALSE(c->active());
}

TEST_F(TableViewer, TabCarriesTheEditToTheNextCellAndWritesTheChange) {
  auto v = open();
  press({key::Enter});
  kerno::setInsertMode(false);
  typeText("Ida");
  press({key::Tab});
  EXPECT_EQ(stored(1, 1).textOr(), "Idaa      ");
  // The posted Enter started the edit of the amount in the same row.
  auto amount = column(*v, 2);
  EXPECT_EQ(v->obrowse->colPos(), 2);
  ASSERT_TRUE(amount->active());
  EXPECT_EQ(kerno::VygGetColumn::activeColumn(), amount.get());
  EXPECT_EQ(platform::ALLTRIM(amount->vygGet()->editBuffer()), "12.50");
  // Shift+Tab from the first column of the next row goes back to the last column above.
  press({key::Esc});
  v->obrowse->setColPos(1);
  v->obrowse->Down();
  press({key::Enter});
  // The Enter posted after Shift+Tab lands on the memo, which opens its own dialog.
  std::string title;
  harness::postKey(key::ShiftTab);
  script->then([] {}).then([&title] {
    for (const auto& w : gui::AppDesktop()->childList())
      if (auto d = std::dynamic_pointer_cast<kerno::MEMOBE>(w); d && d->Status() == 1) {
        title = d->getTitle();
        gui::PostAppEvent(gui::ev::Activate, {}, {}, d->megsem);
      }
  });
  harness::runUntilIdle();
  EXPECT_EQ(title, "Szöveg");
  EXPECT_EQ(v->obrowse->rowPos(), 1);
  EXPECT_EQ(v->obrowse->colPos(), 4);
}

TEST_F(TableViewer, AClickOnACellStartsItsEditAndPausesTheRefresh) {
  auto v = open();
  auto c = column(*v, 1);
  const Value rect = c->CellRect(2);
  ASSERT_EQ(rect.items().size(), 4u);
  harness::click(*v->obrowse, {rect.items()[0].num() + 3, rect.items()[1].num() + 3});
  harness::runUntilIdle();
  EXPECT_EQ(v->obrowse->rowPos(), 2);
  EXPECT_TRUE(c->active());
  EXPECT_TRUE(c->vygGet()->isVisible());
  EXPECT_EQ(c->vygGet()->editBuffer(), "Béla      ");
}

}  // namespace

namespace {

std::shared_ptr<gui::VygMenu> submenu(BROZER& v, int n) {
  const Value item = v.MenuBar()->getItem(n);
  return item.isArray() && item.items()[1].isObject() ? std::dynamic_pointer_cast<gui::VygMenu>(item.items()[1].object())
                                                      : nullptr;
}

TEST_F(TableViewer, AWriteRefusedByAnotherWorkstationsLockIsDroppedSilently) {
  auto v = open();
  apptest::OtherWorkstation other([this] {
    db::DBUSEAREA(true, std::nullopt, path, "ELSEWHERE", true, false);
    db::DBGOTO(1);
    db::RLOCK();
  });
  ASSERT_TRUE(other.ready());
  kerno::setInsertMode(false);
  press({'X'});
  press({key::Enter});
  EXPECT_EQ(stored(1, 1).textOr(), "Anna      ");
  EXPECT_EQ(cell(1, 1), "Anna      ");
  EXPECT_TRUE(boxes->shown.empty());
  EXPECT_FALSE(column(*v, 1)->active());
  EXPECT_FALSE(v->fris_mehet);  // the refresh stays paused until a command or Esc
}

TEST_F(TableViewer, WriteFieldWritesAFreeRecordAndAllowsTheRefresh) {
  auto v = open();
  v->fris_mehet = false;
  EXPECT_EQ(kerno::WRITEFIELD("FIELD->NEV", Value("Zita")).textOr(), "Zita");
  EXPECT_EQ(stored(1, 1).textOr(), "Zita      ");
  EXPECT_TRUE(v->fris_mehet);
  EXPECT_TRUE(area().lockList().empty());
  EXPECT_EQ(cell(1, 1), "Zita      ");
  // No typed text reaches it: the evaluator does not know the name.
  EXPECT_FALSE(platform::isRegistered("WRITEFIELD"));
  EXPECT_EQ(platform::typeOf("WriteField('FIELD->NEV','x')"), "UE");
}

TEST_F(TableViewer, ReadOnlyViewingOffersNoChange) {
  auto v = open(true);
  EXPECT_EQ(v->getTitle(), path + "   (Csak olvasható)");
  EXPECT_TRUE(area().readOnly());
  EXPECT_FALSE(std::dynamic_pointer_cast<kerno::VygGetColumn>(v->obrowse->GetColumn(1)));
  // Without the structure change and its separator the file menu keeps seven items.
  const int counts[] = {7, 2, 6, 2};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(submenu(*v, i)->numItems(), counts[i - 1]) << i;
  for (int i = 1; i <= 7; ++i) EXPECT_NE(submenu(*v, 1)->getItem(i).items()[0].textOr(), "Struktura mód");
  const long before = area().lastRec();
  press({key::Insert, key::Delete, key::Enter, 'x'});
  EXPECT_EQ(area().lastRec(), before);
  EXPECT_FALSE(area().deleted());
  EXPECT_TRUE(boxes->shown.empty());
  EXPECT_EQ(inputDialog(), nullptr);
  // The refresh never asks in read-only viewing.
  v->fris_mehet = true;
  v->fris_time = 1;
  v->ot1.leall();
  v->ot1.indul();
  EXPECT_FALSE(platform::pub<bool>("auto_fris"));

  // The editable viewer has the full menus, the confirmation item checked.
  viewer->ot1.leall();
  viewer->destroy();
  auto w = open();
  const int full[] = {12, 15, 6, 5};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(submenu(*w, i)->numItems(), full[i - 1]) << i;
  EXPECT_TRUE(submenu(*w, 4)->isItemChecked(3));
}

TEST_F(TableViewer, DelAsksThenDeletesOrRecallsAndInsAppends) {
  auto v = open();
  press({key::Delete});  // the recording boxes answer the question with its default: No
  EXPECT_FALSE(area().deleted());
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, "Valóban törölni kívánja?");
  EXPECT_EQ(boxes->shown[0].title, "Rekord törlése");
  submenu(*v, 4)->selectItem(3);  // no more questions
  harness::runUntilIdle();
  EXPECT_FALSE(v->rakerd);
  press({key::Delete});
  EXPECT_TRUE(area().deleted());
  EXPECT_EQ(v->reksorsz->editBuffer().substr(0, 11), "Rekord: 1/3");
  press({key::Delete});
  EXPECT_FALSE(area().deleted());
  press({key::Insert});
  EXPECT_EQ(area().lastRec(), 4);
  EXPECT_EQ(area().recNo(), 4);
  EXPECT_TRUE(area().lockList().empty());
  // Hiding deleted records takes them out of the grid and checks the item.
  press({key::Delete});
  submenu(*v, 4)->selectItem(2);
  harness::runUntilIdle();
  EXPECT_TRUE(submenu(*v, 4)->isItemChecked(2));
  EXPECT_TRUE(platform::settings().deleted());
  v->obrowse->GoTop();
  EXPECT_EQ(v->obrowse->filledRows(), 3);
}

}  // namespace

namespace {

// A step that comes round again (up to two seconds) inside the viewer's own loop until
// cond holds.
std::function<void()> waitStep(kernotest::GuiScript& script, std::function<bool()> cond, int tries = 200) {
  return [&script, cond, tries] {
    if (cond() || tries == 0) return;
    platform::sleepHundredths(1);
    script.next(waitStep(script, cond, tries - 1));
  };
}
void waitUntil(kernotest::GuiScript& script, std::function<bool()> cond) { script.then(waitStep(script, cond)); }

TEST_F(TableViewer, TheLoopRefreshesAnotherWorkstationsChangeUntilAClickPausesIt) {
  std::shared_ptr<BROZER> v;
  std::unique_ptr<apptest::OtherWorkstation> other;
  const auto changeElsewhere = [&](const char* name) {
    other = std::make_unique<apptest::OtherWorkstation>([this, name] {
      db::DBUSEAREA(true, std::nullopt, path, "ELSEWHERE", true, false);
      db::DBGOTO(1);
      db::RLOCK();
      db::FIELDPUT(1, Value(name));
      db::DBCOMMIT();
      db::DBUNLOCK();
    });
    other.reset();
  };
  bool paused = false, resumed = false;
  script->then([&] {
    v = std::dynamic_pointer_cast<BROZER>(platform::pub<Value>("pub_self").object());
    ASSERT_TRUE(v);
    harness::showAndActivate(*v);  // as the user's desktop would
    v->obrowse->setInputFocus();
    EXPECT_EQ(v->getTitle(), path + "   ");
    v->fris_time = 5;  // taken at the next round: restart the rounds now
    v->ot1.leall();
    v->ot1.indul();
    changeElsewhere("Olga");
  });
  waitUntil(*script, [&] { return v->obrowse->cellText(1, 1) == "Olga      "; });
  script->then([&] {
    EXPECT_EQ(v->obrowse->cellText(1, 1), "Olga      ");
    // A click pauses the refresh: a later change stays unseen.
    const Value rect = v->obrowse->GetColumn(2)->CellRect(2);
    harness::click(*v->obrowse, {rect.items()[0].num() + 3, rect.items()[1].num() + 3});
  });
  script->then([&] {
    paused = !v->fris_mehet;
    changeElsewhere("Piroska");
    platform::sleepHundredths(20);
  });
  script->then([&] {
    EXPECT_EQ(v->obrowse->cellText(1, 1), "Olga      ");
    // Esc leaves the cell edit the click started and lets the refresh run again.
    harness::postKey(key::Esc);
  });
  script->then([&] { resumed = v->fris_mehet; });
  waitUntil(*script, [&] { return v->obrowse->cellText(1, 1) == "Piroska   "; });
  script->then([&] {
    EXPECT_EQ(v->obrowse->cellText(1, 1), "Piroska   ");
    harness::postKey(key::Esc);  // on the grid: the viewer closes
  });
  EXPECT_EQ(kerno::BROWSER(Value(path)).numOr(-1), 0);
  EXPECT_TRUE(paused);
  EXPECT_TRUE(resumed);
  EXPECT_FALSE(platform::memvarExists("pub_self"));
  EXPECT_EQ(db::SELECT("brozer_fil"), 0);
  EXPECT_TRUE(platform::settings().deleted());
  EXPECT_FALSE(v->ot1.mehet());
}

TEST_F(TableViewer, ACancelledFirstTableChoiceClosesTheViewer) {
  harness::onNextFileDialog("DBF fájl választás", std::nullopt);
  EXPECT_EQ(kerno::BROWSER().numOr(-1), 0);
  EXPECT_EQ(db::SELECT("brozer_fil"), 0);
  // A table that another workstation holds exclusively is refused with its message, and
  // the choice comes again.
  apptest::OtherWorkstation other([this] { db::DBUSEAREA(true, std::nullopt, path, "MINE", false, false); });
  ASSERT_TRUE(other.ready());
  harness::onNextFileDialog("DBF fájl választás", std::nullopt);
  EXPECT_EQ(kerno::BROWSER(Value(path)).numOr(-1), 0);
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Nem tudom megnyitni a fájlt!"}));
}

}  // namespace

namespace {

class TableViewerSearch : public TableViewer {
 protected:
  void SetUp() override {
    TableViewer::SetUp();
    ntx = dir.path() + "nevind.ntx";
    db::DBUSEAREA(true, std::nullopt, path, "IDX", false, false);
    db::DBCREATEINDEX(ntx, "NEV");
    db::DBCREATEINDEX(dir.path() + "osszind.ntx", "OSSZEG");
    db::DBCLOSEAREA();
  }
  std::string ntx;
};

TEST_F(TableViewerSearch, SeekNeedsAnIndexAndFindsTheTypedKey) {
  auto v = open();
  v->seekel();
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Nincs lehetőség keresésre, mert nincs nyitott index!"}));
  EXPECT_EQ(inputDialog(), nullptr);

  v->indnyit(dir.path() + "nevind");  // ".ntx" is added
  EXPECT_EQ(v->ntxfile, ntx);
  EXPECT_EQ(v->indnev->editBuffer().substr(0, 17), "Index: NEVIND.NTX");
  EXPECT_EQ(v->kulcs->editBuffer().substr(0, 10), "Kulcs: NEV");
  answer("Ce");
  v->seekel();
  EXPECT_EQ(area().recNo(), 3);
  EXPECT_TRUE(v->fris_mehet);
  area().goTo(1);
  answer("Zoli");
  v->seekel();
  EXPECT_EQ(area().recNo(), 1);  // back where it started
  EXPECT_EQ(boxTexts().back(), "\"Zoli\" nem található!");
  EXPECT_EQ(v->seekkif, std::string("Zoli") + std::string(246, ' '));
}

TEST_F(TableViewerSearch, AnIndexThatDoesNotFitIsRefusedAndAShortFileIgnored) {
  auto v = open();
  v->indnyit(ntx);
  // A numeric key does not serve the viewer's character SEEK.
  v->indnyit(dir.path() + "osszind.ntx");
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Ez az Index nem jó a DBF-hez!"}));
  EXPECT_EQ(v->ntxfile, ntx);
  // A file too short for a header, and one with another table's key: nothing opened.
  std::ofstream(dir.path() + "rovid.ntx") << "xx";
  v->indnyit(dir.path() + "rovid.ntx");
  {
    std::ofstream f(dir.path() + "idegen.ntx", std::ios::binary);
    std::string page(1024, '\0');
    page.replace(22, 8, "NINCSILY");
    f << page;
  }
  v->indnyit(dir.path() + "idegen.ntx");
  EXPECT_EQ(boxTexts().size(), 2u);
  EXPECT_EQ(v->ntxfile, ntx);
  EXPECT_EQ(area().orderCount(), 1);
  v->indzar();
  EXPECT_TRUE(v->ntxfile.empty());
  EXPECT_EQ(area().orderCount(), 0);
  EXPECT_EQ(v->indnev->editBuffer().substr(0, 1), " ");
}

TEST_F(TableViewerSearch, AnIndexIsFoundInAnyCaseAndAMissingOneIsTold) {
  auto v = open();
  v->indnyit(dir.path() + "NevInd.NTX");
  EXPECT_EQ(v->ntxfile, ntx);
  EXPECT_EQ(area().orderCount(), 1);
  EXPECT_TRUE(boxTexts().empty());
  v->indnyit(dir.path() + "nincsilyen");
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"\"" + dir.path() + "nincsilyen.ntx\" nem található!"}));
  EXPECT_EQ(v->ntxfile, ntx);  // the open index stays
  EXPECT_EQ(area().orderCount(), 1);
}

TEST_F(TableViewerSearch, LocateAndContinueTakeOnlyLogicalConditions) {
  auto v = open();
  v->folytat();
  EXPECT_EQ(boxTexts().back(), "Nem volt LOCATE!");
  for (const char* bad : {"NEV", "NINCSILYEN > 1", "OSSZEG >", ""}) {
    answer(bad);
    v->locatel();
    EXPECT_EQ(boxTexts().back(), "Hibás kifejezés. A kifejezésnek logikai típusúnak kell lennie!") << bad;
  }
  EXPECT_TRUE(v->locatekif.empty());
  answer("OSSZEG > 10");
  v->locatel();
  EXPECT_EQ(area().recNo(), 1);
  EXPECT_EQ(v->locatekif, "OSSZEG > 10");
  v->folytat();
  EXPECT_EQ(area().recNo(), 3);
  v->folytat();
  EXPECT_EQ(area().recNo(), 3);
  EXPECT_EQ(boxTexts().back(), "Nincs több: \"OSSZEG > 10\"");
  answer("OSSZEG > 1000");
  v->locatel();
  EXPECT_EQ(area().recNo(), 3);
  EXPECT_EQ(boxTexts().back(), "\"OSSZEG > 1000\" nem található!");
}

TEST_F(TableViewerSearch, TheGeneralSearchLooksInEveryFieldAndPansToIt) {
  auto v = open();
  // A date by the run's format, a number by its field width and decimals, a text in any case.
  answer(".12.");
  v->altker(false);
  EXPECT_EQ(area().recNo(), 1);
  EXPECT_EQ(v->obrowse->colPos(), 3);
  answer("50.0");
  v->altker(false);
  EXPECT_EQ(area().recNo(), 3);
  EXPECT_EQ(v->obrowse->colPos(), 2);  // "150.00"
  EXPECT_EQ(v->altkif, "50.0");
  area().goTo(1);
  v->obrowse->RefreshAll();
  answer("bÉL");
  v->altker(false);
  EXPECT_EQ(area().recNo(), 2);
  EXPECT_EQ(v->obrowse->colPos(), 1);
  // Continuing starts after the current column and does not wrap round.
  v->altker(true);
  EXPECT_EQ(area().recNo(), 2);
  EXPECT_EQ(boxTexts().back(), "\"bÉL\" nem található!");
  cancel();
  v->altker(false);
  EXPECT_EQ(area().recNo(), 2);
  EXPECT_TRUE(v->fris_mehet);
}

TEST_F(TableViewerSearch, GotoChecksTheRangeAndTheFilterTakesALogicalText) {
  auto v = open();
  answer("4");
  v->ugrik();
  EXPECT_EQ(boxTexts().back(), "A megadott számnak 1 és 3 közé kell esnie!");
  answer("3");
  v->ugrik();
  EXPECT_EQ(area().recNo(), 3);
  EXPECT_EQ(v->gotoszam, 3);

  answer("OSSZEG");
  v->filterez();
  EXPECT_EQ(boxTexts().back(), "Hibás kifejezés. A kifejezésnek logikai típusúnak kell lennie!");
  EXPECT_FALSE(area().hasFilter());
  answer("OSSZEG < 100");
  v->filterez();
  EXPECT_EQ(platform::pub<std::string>("filterkif"), "OSSZEG < 100");
  EXPECT_EQ(v->filterki->editBuffer().substr(0, 7), "FILTER!");
  EXPECT_EQ(v->obrowse->filledRows(), 2);
  answer("   ");
  v->filterez();
  EXPECT_FALSE(area().hasFilter());
  EXPECT_EQ(platform::pub<std::string>("filterkif"), "");
  EXPECT_EQ(v->obrowse->filledRows(), 3);
}

}  // namespace

namespace {

// Boxes that answer every question with yes.
struct YesBoxes : kernotest::RecordingBoxes {
  int show(const kerno::MessageBoxRequest& b) override {
    shown.push_back(b);
    return b.routine == "DONTES" ? 1 : b.defaultButton;
  }
};

class StructureChange : public TableViewerSearch {
 protected:
  void SetUp() override {
    TableViewerSearch::SetUp();
    boxes = yes;
    kerno::setMessageBoxPresenter(yes);
  }
  // The structure window over the viewer's table, made but not run.
  std::shared_ptr<kerno::BROZER1> structure(bool modify = true) {
    auto s = std::make_shared<kerno::BROZER1>(modify, viewer, viewer);
    s->create();
    return s;
  }
  // Opens the viewer with the name index and a filter, then changes one field's length.
  void change(int row, double length) {
    auto v = open();
    v->indnyit(ntx);
    answer("OSSZEG < 100");
    v->filterez();
    auto s = structure();
    EXPECT_EQ(s->getTitle(), "DBF Struktura módosítás");
    EXPECT_EQ(s->tmb.items()[1].items()[0].numOr(), 20);  // numbered in tens
    s->obrowse->recno(row);
    s->stabi();
    s->modosit(false);
    s->hosz->SetData(Value(length));
    s->melo(true);
    EXPECT_EQ(s->tmb.items()[size_t(row - 1)].items()[5].textOr(), "M");
    s->setModalState(2);
    s->vege();
    const Value result = s->Result();
    s->destroy();
    ASSERT_TRUE(result.isArray());
    v->applyStructure(result);
  }
  std::shared_ptr<YesBoxes> yes = std::make_shared<YesBoxes>();
};

TEST_F(StructureChange, AChangeOfTheKeyFieldClosesTheIndex) {
  change(1, 12);
  EXPECT_EQ(area().structure()[0].len, 12);
  EXPECT_EQ(area().lastRec(), 3);
  EXPECT_TRUE(viewer->ntxfile.empty());
  EXPECT_EQ(area().orderCount(), 0);
  EXPECT_EQ(boxTexts().back(),
            "Változások átvezetve!\rA módosítás az index kulcsot is érinti. Ezért az indexet bezártam!\r"
            "az index kulcsot javítani kell!");
  // The filter is back.
  EXPECT_EQ(platform::pub<std::string>("filterkif"), "OSSZEG < 100");
  EXPECT_TRUE(area().hasFilter());
  EXPECT_EQ(viewer->obrowse->filledRows(), 2);
}

TEST_F(StructureChange, AnotherFieldsChangeKeepsTheIndexAndTheFilter) {
  change(2, 10);
  EXPECT_EQ(area().structure()[1].len, 10);
  EXPECT_EQ(viewer->ntxfile, ntx);
  EXPECT_EQ(area().orderCount(), 1);
  EXPECT_EQ(boxTexts().back(), "Változások átvezetve!");
  EXPECT_TRUE(area().hasFilter());
  EXPECT_EQ(viewer->obrowse->cellText(1, 1), "Anna      ");
}

TEST_F(StructureChange, TheWindowLetsNoInvalidFieldListOut) {
  auto v = open();
  {
    auto s = structure();
    // Appending: an empty or illegal name is refused like a duplicate.
    for (const char* name : {"", "1ABC", "NEV", "nev"}) {
      s->modosit(true);
      EXPECT_EQ(s->sorsz->GetValue().numOr(), 50);
      s->nev->SetData(Value(std::string(name)));
      s->melo(true);
      EXPECT_EQ(s->tmb.items().size(), 4u) << name;
      s->melo(false);
    }
    EXPECT_EQ(boxTexts()[0], "Érvénytelen mezőnév!");
    EXPECT_EQ(boxTexts()[2], "Ez a mezőnév már létezik!");
    // The field checks of the entry fields.
    const struct {
      const char* type;
      double len, dec;
      bool ok;
    } cases[] = {{"N", 16, 0, false}, {"N", 15, 2, true}, {"N", 5, 4, false}, {"N", 5, 5, false},
                 {"C", 300, 0, false}, {"X", 5, 0, false}, {"D", 3, 0, true}};
    for (const auto& c : cases) {
      s->tip->SetData(Value(c.type));
      s->hosz->SetData(Value(c.len));
      s->tized->SetData(Value(c.dec));
      const bool ok = s->ellenor(s->tip, "tip", 1) && s->ellenor(s->hosz, "hosz", 1) && s->ellenor(s->tized, "tized", 1);
      EXPECT_EQ(ok, c.ok) << c.type << c.len << "," << c.dec;
    }
    EXPECT_EQ(s->hosz->GetValue().numOr(), 8);  // a date is always 8 long
    // A row that is no field keeps the window open with a message naming it.
    s->tmb.items()[1].items()[2] = Value("T");
    s->tmb.items()[1].items()[5] = Value("M");
    const size_t before = boxes->shown.size();
    s->vege();
    EXPECT_EQ(boxTexts().back(), "A(z) 2. sor (OSSZEG): érvénytelen tipus!");
    EXPECT_GT(boxes->shown.size(), before);
    EXPECT_EQ(s->Status(), 1);
    // Deleting the only field is refused; closing the information window changes nothing.
    s->destroy();
  }
  EXPECT_EQ(area().structure()[1].type, 'N');
  EXPECT_EQ(kerno::BROZER1::rowProblem(Value::array({Value::array({10, "A_1", "N", 5, 3, " "})}), 0), "");
  EXPECT_EQ(kerno::BROZER1::rowProblem(Value::array({Value::array({10, "A_1", "N", 5, 4, " "})}), 0),
            "a tizedes érték nem jó");
}

TEST_F(TableViewer, TheMemoIsEditedInItsDialog) {
  auto v = open();
  v->obrowse->setColPos(4);
  const auto memo = [](std::function<void(kerno::MEMOBE&)> act) {
    return [act] {
      for (const auto& w : harness::findWindows([](const gui::Window& w) { return dynamic_cast<const kerno::MEMOBE*>(&w); }))
        if (w->Status() == 1) act(static_cast<kerno::MEMOBE&>(*w));
    };
  };
  std::string shown;
  harness::postKey(key::Enter);
  script->then(memo([&shown](kerno::MEMOBE& d) {
    shown = d.wmemo->editBuffer();
    d.wmemo->SetData(Value("új szöveg  \r\nkét sor"));
    gui::PostAppEvent(gui::ev::Activate, {}, {}, d.rendben);
  }));
  harness::runUntilIdle();
  EXPECT_EQ(shown, "egy hosszabb megjegyzés szöveg");
  EXPECT_EQ(stored(1, 4).textOr(), "új szöveg  \r\nkét sor");
  EXPECT_TRUE(v->fris_mehet);
  harness::postKey('x');
  script->then(memo([](kerno::MEMOBE& d) { gui::PostAppEvent(gui::ev::Close, {}, {}, d.shared_from_this()); }));
  harness::runUntilIdle();
  EXPECT_EQ(stored(1, 4).textOr(), "új szöveg  \r\nkét sor");
}

}  // namespace

namespace {

TEST_F(StructureChange, TableViewerPictures) {
  const std::string shots = kernotest::shotsDir();
  if (shots.empty()) GTEST_SKIP() << "DORVAN_SHOTS names no directory";
  auto v = open();
  v->indnyit(ntx);
  answer("OSSZEG < 100");
  v->filterez();
  area().goTop();
  area().deleteRecord();
  v->obrowse->GoTop();
  v->obrowse->Down();
  v->stabil();
  harness::runUntilIdle();
  EXPECT_TRUE(harness::saveGrab(*v, shots + "tableview.png"));
  v->obrowse->Up();
  v->stabil();
  harness::runUntilIdle();
  EXPECT_TRUE(harness::saveGrab(*v, shots + "tableview_deleted.png"));
  auto s = structure();
  s->filenev->SetData(Value(v->dbffile));
  s->filenev->SetFirstChar(1);
  s->headerhossz->SetData(Value(double(area().headerLen())));
  s->rekmeret->SetData(Value(double(area().recordLen())));
  s->mezoszam->SetData(Value(double(area().fieldCount())));
  s->rekszam->SetData(Value(double(area().lastRec())));
  s->show();
  harness::showAndActivate(*s);
  harness::runUntilIdle();
  EXPECT_TRUE(harness::saveGrab(*s, shots + "tableview_structure.png"));
  s->destroy();
}

}  // namespace

namespace {

TEST_F(TableViewer, DbfInfoShowsTheFiguresAndChangesNothing) {
  auto v = open();
  bool ran = false;
  // The structure list drops the pending events when it first shows: the answer comes from
  // a timer once the window is up.
  platform::Timer later;
  later.start(20, [&ran] {
    ran = true;
    for (const auto& w : harness::findWindows([](const gui::Window& w) { return dynamic_cast<const kerno::BROZER1*>(&w); }))
      if (auto s = std::static_pointer_cast<kerno::BROZER1>(w); s->Status() == 1) {
        EXPECT_EQ(s->tmb.items()[1].items()[0].numOr(), 2);  // numbered one by one
        EXPECT_EQ(s->rekszam->GetValue().numOr(), 3);
        EXPECT_FALSE(s->g_mod->isVisible());
        s->obrowse->on.itemSelected(Value(), Value(), Value());  // choosing a row changes nothing
        s->vege();
        // The modal loop looks at its closing flag after its next event.
        gui::PostAppEvent(gui::ev::user(999), {}, {}, s);
      }
  }, true);
  v->struki(false);
  EXPECT_TRUE(ran);
  EXPECT_EQ(area().structure()[0].len, 10);
  EXPECT_TRUE(v->fris_mehet);
}

}  // namespace

namespace {

TEST_F(StructureChange, ExportWritesTheFieldListAsText) {
  open();
  auto s = structure(false);
  s->tablePath = path;
  const std::string out = dir.path() + "szerk.txt";
  harness::onNextFileDialog("Export", out);
  s->struexp();
  std::ifstream f(out, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "\r\ntmb={}"
            "\r\naadd(tmb,{\"NEV        \",\"C\", 10,  0})"
            "\r\naadd(tmb,{\"OSSZEG     \",\"N\",  8,  2})"
            "\r\naadd(tmb,{\"DATUM      \",\"D\",  8,  0})"
            "\r\naadd(tmb,{\"MEGJ       \",\"M\", 10,  0})");
  EXPECT_EQ(boxTexts().back(), "Export kész");
  s->destroy();
}

// The busy animations of the whole-table commands stand beside the program as moving
// pictures the animation player reads.
TEST(TableViewerAnimations, EachCommandsAnimationIsAMovingPictureBesideTheProgram) {
  harness::ensureApplication();
  for (const char* name : {"copy.avi", "seekany.avi", "remove.avi", "Delete.avi", "seekin.avi"}) {
    const std::string file = gui::animationFile(platform::sys::programDirectory() + name);
    ASSERT_FALSE(file.empty()) << name;
    QMovie movie(QString::fromStdString(file));
    EXPECT_TRUE(movie.isValid()) << name;
    EXPECT_GT(movie.frameCount(), 1) << name;
    EXPECT_TRUE(movie.jumpToFrame(0) && movie.jumpToNextFrame() && !movie.currentImage().isNull()) << name;
  }
}

}  // namespace
