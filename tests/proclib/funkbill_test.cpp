// Function-key texts: the switch, loading from the table, the assignment form's states and
// its writing of the table, and F2 in an entry field choosing a key through the form.

#include <cstdlib>
#include <filesystem>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/settings.h"
#include "kernotest.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/core/eval.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/funkbill.h"

namespace {

namespace db = platform::db;
namespace gui = platform::gui;
namespace key = platform::gui::key;
using platform::Value;

class Funkbill : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    gui::harness::ensureApplication();
    vexa2::forgetApp();
    platform::setPub("pub_funkut", dir.path());
    makeCatalogue({});
  }
  void TearDown() override {
    for (auto children = gui::AppDesktop()->childList(); auto& w : children) w->destroy();
    gui::harness::runUntilIdle();
    gui::REMOVEEVENT({});
    KernoTest::TearDown();
  }
  void makeFunkbill(const std::vector<std::string>& texts) {
    std::vector<std::vector<Value>> recs;
    for (const auto& t : texts) recs.push_back({Value(t)});
    makeTable(dir / "funkbill", {{"STRING", 'C', 40, 0}}, recs);
  }
  std::vector<std::string> tableTexts() {
    std::vector<std::string> out;
    const int area = db::SELECT();
    EXPECT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "funkbill", "FB_CHECK", true, true));
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) out.push_back(platform::TRIM(db::FIELDGET(1).textOr()));
    db::DBCLOSEAREA();
    db::DBSELECTAREA(area);
    return out;
  }
  static std::string text(int row) {
    return platform::pub<Value>("pub_funkbill").items()[std::size_t(row - 1)].items()[2].textOr();
  }
  static void setText(int row, const std::string& t) {
    platform::pub<Value>("pub_funkbill").items()[std::size_t(row - 1)].items()[2] = Value(t);
  }
  std::shared_ptr<kerno::FUNKBILL_FORM> form(bool choose = false) {
    auto f = std::make_shared<kerno::FUNKBILL_FORM>(gui::AppDesktop(), gui::AppDesktop(), std::nullopt, std::nullopt,
                                                    Value(), std::nullopt, choose);
    f->create();
    f->Show();
    gui::harness::runUntilIdle();
    return f;
  }
  static void goRow(kerno::FUNKBILL_FORM& f, int row) {
    f.obrowse->GoTop();
    for (int i = 1; i < row; ++i) f.obrowse->Down();
    ASSERT_EQ(f.obrowse->recno(), row);
  }
};

TEST_F(Funkbill, SwitchAndLoading) {
  makeFunkbill({"  első  ", "", "harmadik", "", "", "", "", "", "", "tizedik"});
  setText(12, "marad");
  EXPECT_FALSE(kerno::SETFUNKBILL());  // only reports
  EXPECT_FALSE(platform::pub<bool>("pub_vanfunkbill"));
  kerno::FUNKBILL_TOLT();  // switched off: nothing loaded
  EXPECT_EQ(text(1), "");

  db::DBSELECTAREA(7);
  EXPECT_FALSE(kerno::SETFUNKBILL(true, true));
  EXPECT_TRUE(platform::pub<bool>("pub_vanfunkbill"));
  EXPECT_EQ(text(1), "első");
  EXPECT_EQ(text(3), "harmadik");
  EXPECT_EQ(text(10), "tizedik");
  EXPECT_EQ(text(12), "marad");  // beyond the table: kept
  EXPECT_EQ(db::SELECT(), 7);
  EXPECT_EQ(db::SELECT("funkbill"), 0);  // opened for the load only

  // Loading again while on reads the table anew; the form's call text can reach it.
  setText(3, "más");
  EXPECT_TRUE(kerno::SETFUNKBILL(true, true));
  EXPECT_EQ(text(3), "harmadik");
  EXPECT_TRUE(platform::isRegistered("funkbill_karb"));
  EXPECT_TRUE(kerno::SETFUNKBILL(false));
  EXPECT_FALSE(kerno::SETFUNKBILL());

  // Without a function-key directory the data directory holds the table.
  platform::setPub("pub_funkut", Value());
  kerno::SETFUNKBILL(true);
  setText(1, "");
  kerno::FUNKBILL_TOLT();
  EXPECT_EQ(text(1), "első");
  kerno::SETFUNKBILL(false);
}

TEST_F(Funkbill, FormEditsTextsAndWritesTheTable) {
  makeFunkbill({"F1 text", "F2 text", "régi"});
  kerno::SETFUNKBILL(true, true);
  auto f = form();
  EXPECT_EQ(f->getTitle(), "Funkcióbillentyűk hozzárendelése");
  EXPECT_EQ(f->obrowse->colCount(), 2);
  EXPECT_EQ(f->obrowse->cellText(1, 1), "F1       ");
  // Browsing: no Választás outside choosing mode, the fields disabled.
  EXPECT_FALSE(f->valaszt->isVisible());
  EXPECT_FALSE(f->rendben->isVisible());
  EXPECT_FALSE(f->megsem->isVisible());
  EXPECT_TRUE(f->modosit->isVisible());
  EXPECT_FALSE(f->wstring->isEnabled());
  EXPECT_FALSE(f->wbill->isEnabled());

  // Reserved keys: F1, F2, F10 and Ctrl+F1, in brown, never edited.
  for (int row : {1, 2, 10, 13}) EXPECT_TRUE(f->foglaltbill(row)) << row;
  for (int row : {3, 12, 14, 48}) EXPECT_FALSE(f->foglaltbill(row)) << row;
  goRow(*f, 2);
  EXPECT_TRUE(f->obrowse->getcolumn(1)->colorBlock.eval().items()[0].identical(Value(14)));
  f->mod();
  EXPECT_FALSE(f->rendben->isVisible());

  // Editing F3: the text is stored trimmed.
  goRow(*f, 3);
  EXPECT_EQ(platform::TRIM(f->wbill->editBuffer()), "F3");
  EXPECT_EQ(platform::TRIM(f->wstring->editBuffer()), "régi");
  EXPECT_TRUE(f->obrowse->getcolumn(2)->colorBlock.eval().items()[0].isNil());
  // Enter on a row edits it outside choosing mode.
  gui::PostAppEvent(gui::ev::Keyboard, Value(key::Enter), {}, f->obrowse);
  gui::harness::runUntilIdle();
  EXPECT_TRUE(f->rendben->isVisible());
  EXPECT_TRUE(f->megsem->isVisible());
  EXPECT_FALSE(f->modosit->isVisible());
  EXPECT_FALSE(f->kilep->isVisible());
  EXPECT_TRUE(f->wstring->isEnabled());
  EXPECT_FALSE(f->obrowse->isEnabled());
  f->wstring->SetData(Value("  új szöveg  "));
  f->modveg(true);
  EXPECT_EQ(text(3), "új szöveg");
  EXPECT_TRUE(f->obrowse->isEnabled());
  EXPECT_FALSE(f->rendben->isVisible());

  // "#" texts: only those of character type are taken; the form stays in editing.
  struct Case {
    const char* typed;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {{"#1+1", "Nem karakteres a visszaadott érték!"},
                        {"#date()", "Nem karakteres a visszaadott érték!"},
                        {"#.t.", "Nem karakteres a visszaadott érték!"},
                        {"#", "Szintaktikai hiba a parancsban!"},
                        {"#upper(", "Szintaktikai hiba a parancsban!"},
                        {"#nosuchfunction()", "Szintaktikai hiba a parancsban!"},
                        {"#dtos(date())", nullptr}};
  goRow(*f, 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    boxes->shown.clear();
    f->mod();
    f->wstring->SetData(Value(c.typed));
    f->modveg(true);
    if (c.message) {
      ASSERT_EQ(boxes->shown.size(), 1u);
      EXPECT_EQ(boxes->shown[0].text, c.message);
      EXPECT_EQ(boxes->shown[0].title, "Hiba!");
      EXPECT_TRUE(f->rendben->isVisible());
      EXPECT_EQ(text(4), "");
      f->modveg(false);  // Mégsem: the old text stays
    } else {
      EXPECT_TRUE(boxes->shown.empty());
      EXPECT_EQ(text(4), c.typed);
    }
    EXPECT_FALSE(f->rendben->isVisible());
  }

  // Esc does nothing; closing writes all 48 records and blanks the reserved texts.
  gui::PostAppEvent(gui::ev::Keyboard, Value(key::Esc), {}, f);
  gui::harness::runUntilIdle();
  EXPECT_EQ(f->Status(), 1);
  gui::PostAppEvent(gui::ev::Close, {}, {}, f);
  gui::harness::runUntilIdle();
  EXPECT_NE(f->Status(), 1);
  const auto stored = tableTexts();
  ASSERT_EQ(stored.size(), 48u);
  EXPECT_EQ(stored[0], "");
  EXPECT_EQ(stored[1], "");
  EXPECT_EQ(stored[2], "új szöveg");
  EXPECT_EQ(stored[3], "#dtos(date())");
  EXPECT_EQ(text(1), "");
  kerno::SETFUNKBILL(false);
}

// F2 in an entry field opens the form in choosing mode; the row chosen types its text.
TEST_F(Funkbill, F2InAnEntryFieldTypesTheChosenKeysText) {
  makeFunkbill({});
  kerno::SETFUNKBILL(true, true);
  setText(15, "abc");  // Ctrl+F3
  vexa2::SETINSERTMODE(true);
  auto d = std::make_shared<gui::VygDialog>(gui::AppDesktop(), nullptr, gui::Point{50, 50}, gui::Size{300, 100});
  d->create();
  auto field = std::make_shared<vexa2::kvSLE>(d->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{120, 20});
  field->SetData(Value(std::string(10, ' ')));
  field->create();
  gui::harness::showAndActivate(*d);

  // Acts inside the form's modal loop once the form is there.
  bool choosing = false;
  std::function<void(std::function<void(kerno::FUNKBILL_FORM&)>)> whenOpen;
  whenOpen = [&](std::function<void(kerno::FUNKBILL_FORM&)> act) {
    gui::postToGui([&, act] {
      auto w = std::dynamic_pointer_cast<kerno::FUNKBILL_FORM>(
          gui::harness::findByCaption("Funkcióbillentyűk hozzárendelése"));
      if (!w || w->Status() != 1) return whenOpen(act);
      choosing = w->slebol && w->valaszt->isVisible();
      act(*w);
    });
  };
  whenOpen([&](kerno::FUNKBILL_FORM& w) {
    goRow(w, 15);
    gui::PostAppEvent(gui::ev::Activate, {}, {}, w.valaszt);
  });
  field->Keyboard(key::F(2));
  EXPECT_TRUE(choosing);
  EXPECT_EQ(field->editBuffer(), "abc       ");
  EXPECT_FALSE(platform::pub<bool>("pub_hlpkey"));
  EXPECT_EQ(tableTexts().size(), 48u);

  // Kilép: nothing typed; a reserved row chosen: nothing typed either.
  whenOpen([&](kerno::FUNKBILL_FORM& w) { gui::PostAppEvent(gui::ev::Activate, {}, {}, w.kilep); });
  field->Keyboard(key::F(2));
  whenOpen([&](kerno::FUNKBILL_FORM& w) {
    goRow(w, 1);
    gui::PostAppEvent(gui::ev::Keyboard, Value(key::Enter), {}, w.obrowse);  // Enter chooses
  });
  field->Keyboard(key::F(2));
  EXPECT_EQ(field->editBuffer(), "abc       ");

  // Enter on a row chooses its key.
  whenOpen([&](kerno::FUNKBILL_FORM& w) {
    goRow(w, 15);
    gui::PostAppEvent(gui::ev::Keyboard, Value(key::Enter), {}, w.obrowse);
  });
  EXPECT_TRUE(kerno::FUNKBILL_KARB(true).identical(Value(key::ctrl(key::F(3)))));

  // While another help runs the form does not open.
  platform::setPub("pub_hlpkey", true);
  EXPECT_TRUE(kerno::FUNKBILL_KARB(true).identical(Value(0)));
  field->Keyboard(key::F(2));
  EXPECT_EQ(field->editBuffer(), "abc       ");
  platform::setPub("pub_hlpkey", false);
  kerno::SETFUNKBILL(false);
}

// The form as a user sees it; DORVAN_SHOTS names the folder for the picture.
TEST_F(Funkbill, DemoPicture) {
  makeFunkbill({});
  kerno::SETFUNKBILL(true, true);
  setText(3, "Kovácsné Szabó Ilona");
  setText(4, "#dtoc(date())");
  setText(15, "Étkezési díj befizetés");
  auto f = form(true);
  goRow(*f, 3);
  gui::harness::runUntilIdle();
  if (const char* dir = std::getenv("DORVAN_SHOTS")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(gui::harness::saveGrab(*f, std::string(dir) + "/funkbill.png"));
  }
  kerno::SETFUNKBILL(false);
}

}  // namespace
