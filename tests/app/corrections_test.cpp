// The monthly corrections of a person: the task's edition gate and person loop, the form's
// checks, the stored line text and its prefix, and the deletion mark.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/calendar/calendartasks.h"
#include "app/calendar/korrek.h"
#include "app/shell/menutask.h"
#include "appdata.h"
#include "openwindow.h"
#include "personpick.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "steps.h"

namespace db = platform::db;
namespace harness = platform::gui::harness;
using apptest::isOpen;
using apptest::Row;
using apptest::window;
using apptest::ymd;
using platform::Value;
using namespace dorvanw::calendar;

namespace {

// Drops the padding of fixed-width fields. Where a trailing blank is itself checked, as after a
// prefix's closing star, the tests compare textOr() instead.
std::string trimmed(const Value& v) { return platform::TRIM(v.textOr()); }

// korigal() returns when the person chooser is left, so what is done on its windows is queued as
// steps beforehand, and the stored rows are read after it returns.
class Corrections : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::ensureApplication();
    steps = apptest::Steps::make(true);
    platform::setPub("hlp_Key", Value(false));
    platform::setPub("p_valtozat", Value("RORO "));
    platform::setPub("pub_gulardut", Value(""));
    platform::setPub("kilephet", Value(true));
    dorvanw::shell::registerMenuTaskProcedures();
    registerCalendarProcedures();
    // A new item is expected to open with this period's year and month, 2024 and 3, whatever the
    // day the test runs.
    d.param({{"E_KEZD", Value(ymd(2024, 3, 1))}, {"E_VEG", Value(ymd(2024, 3, 31))}});
    d.group("001", "Napközi");
    d.person("00001", "Kiss Anna", "001");
    d.person("00002", "Régi Béla", "001", {{"TOROLT", Value("*")}});
  }
  void TearDown() override {
    steps->release();
    harness::runUntilIdle(50);
    db::DBCLOSEALL();
  }
  // Commits first, so that the rows read back hold the task's last writes. The Deleted setting in
  // force decides whether deleted records are among them.
  std::vector<Row> items() {
    db::DBCOMMITALL();
    return d.rows("korrek");
  }
  // Runs the task: the person chosen, the steps on the form, the chooser left.
  void run(const std::function<void(KORREK&)>& onForm) {
    apptest::pickPerson(*steps, "00001");
    steps->addWhen(isOpen<KORREK>, [onForm] {
      auto form = window<KORREK>();
      onForm(*form);
      form->EndDialog();
    });
    // The loop asks for a person again after the form closes; the empty code leaves it, and
    // korigal() can return.
    apptest::pickPerson(*steps, "");
    steps->start();
    platform::evalText("korigal()");
    // Without this check a form that never opened would let the test pass with none of its
    // expectations tried.
    EXPECT_TRUE(steps->finished());
  }

  bool shownBox(const std::string& text) const {
    const auto all = boxes.texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
  std::shared_ptr<apptest::Steps> steps;
};

TEST_F(Corrections, OtherEditionsAreRefusedBeforeTheTaskBegins) {
  platform::setPub("p_valtozat", Value("QUELM"));
  platform::evalText("korigal()");
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Nem jogosult ennek a menpontnak a használatára!"});
  EXPECT_EQ(apptest::personChooser(), nullptr);
  EXPECT_TRUE(platform::pub<bool>("kilephet"));
}

TEST_F(Corrections, ItemsAreCheckedStoredWithTheArticlesVatAndMarkedOnDelete) {
  const platform::Date today = platform::DATE();
  int offered = 0;
  // Queued ahead of run()'s own steps: the deleted person is tried first, refused with a box, and
  // the chooser then takes 00001.
  apptest::pickPerson(*steps, "00002", &offered);
  run([&](KORREK& form) {
    EXPECT_TRUE(shownBox("Törölt személy!\r\rRégi Béla érvénytelennek van jelölve, ezért korrekció nem rögzíthető "
                         "neki.\r\rTeendő: ha mégis korrekció kell a kilépése előtti hónapjára, a Törzsadatok / "
                         "Személyek törzsadatai menüpontban (\"Módosítás\") törölje a csillagot az \"Érvénytelen "
                         "(*):\" mezőből, rögzítse itt a korrekciót, majd tegye vissza a csillagot."))
        << "a person marked deleted is refused";
    EXPECT_EQ(form.getTitle(), "Korrekciók megadása");
    EXPECT_EQ(form.s_azon->caption(), "00001");
    EXPECT_EQ(form.s_csop->caption(), "001  Napközi");
    EXPECT_FALSE(form.g_del->isEnabled());
    EXPECT_FALSE(form.g_mod->isEnabled());
    // mod(false) changes the current item and mod(true) starts a new one; fut stays true while the
    // fields are being edited.
    form.mod(false);
    EXPECT_FALSE(form.fut) << "nothing to change";

    form.mod(true);
    EXPECT_EQ(form.ev->GetData().numOr(0), 2024);
    EXPECT_EQ(form.ho->GetData().numOr(0), 3);
    EXPECT_EQ(trimmed(form.cikk->GetData()), "");
    EXPECT_TRUE(form.ev->isEnabled());

    // Years, months and articles.
    const struct {
      // The first year taken is 2009 and the last is today's. The month's upper limit is today's
      // month in the current year but 12 in an earlier one, so 2009.12 passes whenever the test
      // runs. In December the next month is 13, refused as well, so that case holds all year.
      int year, month;
      const char* article;
      bool year_ok, month_ok, article_ok;
    } cases[] = {
        {2008, 1, "0002", false, true, false},
        {2009, 12, "0009", true, true, true},
        {2009, 13, "", true, false, false},
        {2009, 0, "0006", true, false, true},
        {today.year(), today.month(), "0001", true, true, true},
        {today.year(), today.month() + 1, "9999", true, false, false},
        {today.year() + 1, 1, "0005", false, true, true},
    };
    for (const auto& c : cases) {
      form.ev->SetData(Value(c.year));
      form.ho->SetData(Value(c.month));
      form.cikk->SetData(Value(c.article));
      EXPECT_EQ(form.ellenor("1"), c.year_ok) << c.year;
      EXPECT_EQ(form.ellenor("2"), c.month_ok) << c.year << "." << c.month;
      EXPECT_EQ(form.ellenor("3"), c.article_ok) << c.article;
    }

    // All three wrong: three error boxes in order, the article gets the focus.
    form.ev->SetData(Value(2008));
    form.ho->SetData(Value(0));
    form.cikk->SetData(Value("0002"));
    // Drops the boxes shown so far, the refusal of 00002 among them, so that the list compared
    // next holds this check's alone.
    boxes.shown().clear();
    std::shared_ptr<vexa2::kvSLE> failed;
    // "0" runs all three checks without stopping at the first error; failed ends at the last field
    // found wrong.
    EXPECT_FALSE(form.ellenor("0", &failed));
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Év szám hiba!", "Hónap hiba!",
                                                       "Nem adott meg vagy hibás árú / szolgáltatás kód!"}));
    EXPECT_EQ(failed, form.cikk);
    // A refused ok() stores nothing either: the table ends with two records, both from the good
    // saves below.
    form.ok(true);
    EXPECT_TRUE(form.ev->isEnabled()) << "still editing";

    // A good item: its text is the prefix and the free text, its VAT the article's.
    form.ev->SetData(Value(2024));
    form.ho->SetData(Value(3));
    form.ft->SetData(Value(1500));
    form.cikk->SetData(Value("0006"));
    // The prefix carries its own closing blank, since the stored text is the two fields joined as
    // they stand.
    form.cmegn->SetData(Value("*Gondozási díj - korrekció* "));
    form.cikkn->SetData(Value("május"));
    form.ok(true);
    EXPECT_FALSE(form.fut);
    EXPECT_TRUE(form.g_mod->isEnabled());
    EXPECT_EQ(form.cmegn->GetData().textOr(), "*Gondozási díj - korrekció* ");
    EXPECT_EQ(trimmed(form.cikkn->GetData()), "Május") << "the picture makes the first letter a capital";
    EXPECT_EQ(form.s_cikk->caption(), "Gondozási díj");

    // A text longer than the field is cut to 60 characters.
    form.mod(true);
    form.cikk->SetData(Value("0001"));
    form.cmegn->SetData(Value("*Étkezési térítési díj - korrekció* "));
    // The prefix takes 36 characters, so 24 of the 30 X are stored and 6 are cut.
    form.cikkn->SetData(Value(std::string(30, 'X')));
    form.ft->SetData(Value(0));
    form.ok(true);

    // Deleting marks the item out of the person's range.
    boxes.answer(1);
    // The form stands on the item just stored, so this one is deleted and the 1500 Ft item stays.
    form.torol();
  });
  EXPECT_EQ(offered, 1);
  const auto rows = items();
  ASSERT_EQ(rows.size(), 1u) << "the deleted item is hidden";
  EXPECT_EQ(trimmed(rows[0].at("AZON")), "00001");
  EXPECT_EQ(rows[0].at("EV").numOr(0), 2024);
  EXPECT_EQ(rows[0].at("HO").numOr(0), 3);
  EXPECT_EQ(rows[0].at("FT").numOr(0), 1500);
  EXPECT_EQ(trimmed(rows[0].at("CIKKN")), "*Gondozási díj - korrekció* Május");
  EXPECT_EQ(rows[0].at("AFA").textOr(), "8") << "the VAT code of article 0006";

  auto& settings = platform::settings();
  // set() gives back the earlier value, which is restored right after the read so that deleted
  // records are hidden again.
  const Value hidden = settings.set(platform::set::Deleted, Value(false));
  const auto all = items();
  settings.set(platform::set::Deleted, hidden);
  ASSERT_EQ(all.size(), 2u);
  // Deleting also overwrites the person's code: the record stays in the table but no longer
  // belongs to 00001.
  EXPECT_EQ(trimmed(all[1].at("AZON")), "xxxx");
  EXPECT_EQ(all[1].at("CIKKN").textOr(),
            platform::LEFT("*Étkezési térítési díj - korrekció* " + std::string(30, 'X'), 60));
}

TEST_F(Corrections, ATextWithoutAStarIsFreeTextAndKeepsNoEarlierPrefix) {
  d.correction("00001", 2024, 2, 300, "0009", "*Szállítási költség - korrekció* január* február", "F");
  d.correction("00001", 2024, 2, 100, "0009", "Régi szöveg", "F");
  run([](KORREK& form) {
    // Moves the table under the open form; stabil() then makes the form show the record reached.
    db::DBSELECTAREA("KORREK");
    db::DBGOTOP();
    form.stabil();
    EXPECT_EQ(form.cmegn->GetData().textOr(), "*Szállítási költség - korrekció* január* ") << "split at the last star";
    EXPECT_EQ(trimmed(form.cikkn->GetData()), "Február");
    db::DBSELECTAREA("KORREK");
    db::DBSKIP();
    form.stabil();
    // The prefix field must be emptied here, or saving would join the first item's prefix to this
    // text.
    EXPECT_EQ(trimmed(form.cmegn->GetData()), "");
    EXPECT_EQ(trimmed(form.cikkn->GetData()), "Régi szöveg");
    // Saves with nothing typed, so a text split and joined wrongly would show in the stored row.
    form.mod(false);
    form.ok(true);
  });
  const auto rows = items();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(trimmed(rows[1].at("CIKKN")), "Régi szöveg");
}

TEST_F(Corrections, PictureOfAPersonsCorrectionsForm) {
  d.vatRate("8", 2, "27%", "27 %-os", 27);
  d.vatRate("F", 1, "Mentes", "Áfa mentes", 0);
  d.correction("00001", 2024, 2, 2500, "0006", "*Gondozási díj - korrekció* Február", "8");
  d.correction("00001", 2024, 3, -400, "0005", "*Ebédszállítás - korrekció* Elmaradt", "F");
  run([](KORREK& form) {
    // The events are run so that the window is drawn before its picture is taken.
    form.show();
    harness::runUntilIdle(100);
    apptest::shot(form, "corrections_form");
  });
}

}  // namespace
