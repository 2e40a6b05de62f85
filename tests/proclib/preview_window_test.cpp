// The preview window of graphic lists, driven as a user would from inside its own event
// loop: page turning by keys, buttons and scrolling past a page's end, zoom, the reading
// ruler, search in four directions with hits marked, saving into graftar and showing the
// saved list again, printing to the PDF printer (pages checked with pdftotext in the chosen
// order), the print, search and paper information dialogs, and the leave rules of the save
// and print modes. PreviewDemo saves a picture of page 1 when DORVAN_SHOTS names a directory
// (take it under xvfb-run -a with QT_QPA_PLATFORM=xcb).

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include <chrono>
#include <thread>

#include "classlib/appsvc/app.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/buttons/kvradiobutton.h"
#include "classlib/buttons/kvsettinggroup.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/listbox/kvlistbox.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "eventwait.h"
#include "modalsteps.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/keys.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "previewtest.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/preview/prevdialogs.h"
#include "proclib/preview/vygpreview.h"
#include "proclib/table/nyit.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = gui::harness;
namespace key = gui::key;
using kerno::AttrList;
using kerno::MyPreview;
using platform::Value;

namespace {

class PreviewWindow : public kernotest::PreviewTest {
 protected:
  // The test list: header pages, fonts, wrapped and aligned accented texts, rules, a box and
  // a bitmap; page n carries the mark "LAP<n>" and the words "alma almafa".
  std::shared_ptr<MyPreview> drawList(int pages, kerno::GralistArgs a = {}) {
    platform::setPub("pub_tulaj", "Próba Kft.");
    auto l = list(std::move(a));
    EXPECT_TRUE(l);
    if (!l) return l;
    const int body = l->font("10.Arial");
    const int bold = l->font("12.Arial Bold");
    const std::vector<MyPreview::HeaderRow> rows = {{false, {{"Étkezési díjak listája", 0, bold, 200}}},
                                                    MyPreview::HeaderRow::Rule()};
    for (int p = 1; p <= pages; ++p) {
      l->fejlec(rows);
      l->print("LAP" + std::to_string(p), 0, std::nullopt, body);
      l->print("alma almafa " + std::to_string(p), 600, 0);
      l->print("Összesen: 12 345 Ft", 0, 0, std::nullopt, 300);
      l->line({0, l->ypos - 20}, {1800, l->ypos - 20}, 40, AttrList{{4, 0}});
      std::string text = "Árvíztűrő tükörfúrógép: az étkezési térítési díjat a hónap utolsó munkanapjáig kell "
                         "befizetni az intézmény pénztárába.";
      while (!text.empty()) {
        auto [count, piece] = l->tordel(text, 1200);
        l->print(piece, 100);
        text = platform::ALLTRIM(platform::SUBSTR(text, count + 1));
      }
      l->box({0, 1000}, {1800, 1100}, AttrList{{3, 1}}, 20, 20, 3, AttrList{{1, 15}});
      l->BmpRec({1400 + l->balmargo, 1500}, std::nullopt, 100, 9998);
      if (p > 1 && p % 3 == 0) l->print("alma a lap alján", 0, 600);
    }
    return l;
  }
  static void key(int code) { harness::postKey(code); }
  // Answers the save's name dialog.
  static void answerName(const std::string& name) {
    auto d = kernotest::openWindow<kerno::ABE>("abe");
    ASSERT_TRUE(d);
    d->get->SetData(Value(platform::PADR(name, 50)));
    d->abevalid();
  }
};

TEST_F(PreviewWindow, PreviewDemo) {
  auto l = drawList(5);
  ASSERT_TRUE(l);
  auto& v = *l->oview;
  std::size_t fontsBefore = 0;
  script->then([&] {
        EXPECT_TRUE(l->odlg->isVisible());
        EXPECT_EQ(l->odlg->getTitle(), platform::PADR("Próba lista", 50));
        EXPECT_EQ(v.akt_lapsz, 1);
        EXPECT_EQ(v.maxoldal, 5);
        EXPECT_EQ(v.g_GotoPage->caption(), "1/5");
        EXPECT_FALSE(l->oxbptov->isVisible());
        EXPECT_FALSE(l->oxbpvi->isVisible());
        EXPECT_TRUE(std::any_of(l->shown.begin(), l->shown.end(),
                                [](const std::string& s) { return platform::SUBSTR(s, 15) == "LAP1"; }));
        harness::runUntilIdle();
        EXPECT_GT(v.paints, 0);
        if (const std::string shots = kernotest::shotsDir(); !shots.empty()) {
          EXPECT_TRUE(harness::saveGrab(*l->odlg, shots + "proclib_preview_page1.png"));
        }
        key(key::ctrl(key::PgDn));
      })
      .then([&] {
        EXPECT_EQ(v.akt_lapsz, 2);
        EXPECT_EQ(v.g_GotoPage->caption(), "2/5");
        key(key::End);
        key(key::Down);  // past the page's end: the next page from its top
      })
      .then([&] {
        EXPECT_EQ(v.akt_lapsz, 3);
        EXPECT_EQ(v.vScroll->getData(), 0);
        key(key::Up);  // above the page's top: the previous page from its bottom
      })
      .then([&] {
        EXPECT_EQ(v.akt_lapsz, 2);
        EXPECT_EQ(v.vScroll->getData(), v.vScroll->range().second);
        harness::wheel(*v.ojixodk, {50, 50}, -120);  // towards the user at the bottom: the next page
      })
      .then([&] {
        EXPECT_EQ(v.akt_lapsz, 3);
        harness::wheel(*v.ojixodk, {50, 50}, 120);  // away at the top: the previous page from its bottom
      })
      .then([&] {
        EXPECT_EQ(v.akt_lapsz, 2);
        key('+');
        key('+');
        key('+');
      })
      .then([&] {
        EXPECT_DOUBLE_EQ(v.zoomFactor, 4);
        key('-');
        gui::PostAppEvent(gui::ev::Activate, {}, {}, l->oxbp1);
      })
      .then([&] {
        EXPECT_NEAR(v.zoomFactor, 3.1, 1e-9);
        key(key::alt(key::End));
      })
      .then([&] {
        EXPECT_EQ(l->vonpos, 2850 - 200);
        EXPECT_EQ(l->shown.back(), "LINE    0 2650 2700 2650    1    2");
        gui::PostAppEvent(gui::ev::Activate, {}, {}, v.g_NextPage);
      })
      .then([&] {
        EXPECT_EQ(v.akt_lapsz, 3);
        key(key::ctrl(key::End));
      })
      .then([&] {
        EXPECT_EQ(v.akt_lapsz, 5);
        key(key::ctrl(key::PgDn));  // nothing after the last page
      })
      .then([&] {
        EXPECT_EQ(v.akt_lapsz, 5);
        key(key::ctrl(key::Home));
      })
      .then([&] {
        EXPECT_EQ(v.akt_lapsz, 1);
        // "Képekkel": the page is drawn from its commands on every paint.
        fontsBefore = l->fotmb.size();
        l->c_keppel->setData(Value(true));
        gui::PostAppEvent(gui::ev::Selected, Value(true), {}, l->c_keppel);
      })
      .then([&] {
        harness::runUntilIdle();
        EXPECT_GT(l->fotmb.size(), fontsBefore);  // page 1 replayed, its fonts made again
        key(key::Esc);
      });
  EXPECT_EQ(kerno::GRALISTVEG(l), (std::array<bool, 2>{false, false}));
  EXPECT_TRUE(script->done());
  EXPECT_FALSE(std::filesystem::exists(l->wrkfile + ".dbf"));
}

// The window shows maximised: the page view, its canvas and the page drawn on it take the
// whole window, whenever the window system reports the new size. Under a window manager the
// window may be maximised before the preview's loop runs; here it is maximised beforehand.
TEST_F(PreviewWindow, TheShownPreviewFillsItsMaximisedWindow) {
  auto l = drawList(1);
  ASSERT_TRUE(l);
  l->odlg->setFrameState(2);
  harness::runUntilIdle();
  script->then([&] {
    // A window manager maximises the window a moment after it is shown.
    testwait::until([&] { return l->odlg->currentSize().w > 600; }, [] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      harness::runUntilIdle();
    });
    harness::runUntilIdle();
    EXPECT_EQ(l->odlg->getFrameState(), 2);
    auto fills = [&](const char* when) {
      SCOPED_TRACE(when);
      const gui::Size window = l->odlg->currentSize(), view = l->oview->currentSize();
      EXPECT_EQ(view.w, window.w - 10);
      EXPECT_EQ(view.h, window.h - l->wgombpoz - 1);
      for (const auto& b : {l->oxbpi, l->oxbpk}) EXPECT_EQ(b->currentPos().y, window.h - l->wgombpoz);
      // The page is laid out over the whole canvas, not the canvas of an earlier size.
      auto& v = *l->oview;
      EXPECT_NEAR(v.aViewPort.x2 - v.aViewPort.x1, v.ojixodk->currentSize().w * v.zoomFactor, 1);
    };
    const gui::Size maximised = l->odlg->currentSize();
    EXPECT_GT(maximised.w, 600) << "maximised beyond the first size";
    fills("maximised");
    // The window manager restores the window (a click on its title bar) and maximises it
    // again: the preview follows each size, however the window system delivers them.
    QWidget* top = l->odlg->widget()->window();
    top->showNormal();
    testwait::until([&] { return l->odlg->currentSize().w < maximised.w; }, [] { harness::runUntilIdle(); });
    harness::runUntilIdle();
    fills("restored");
    top->showMaximized();
    testwait::until([&] { return l->odlg->currentSize().w == maximised.w; }, [] { harness::runUntilIdle(); });
    harness::runUntilIdle();
    fills("maximised again");
    key(key::Esc);
  });
  kerno::GRALISTVEG(l);
}

TEST_F(PreviewWindow, PrintsTheChosenPagesInTheChosenOrder) {
  auto l = drawList(4);
  script->then([] { key(key::altChar('N')); })
      .then([&] {
        auto d = kernotest::openWindow<kerno::MYPREVPRT>("myprevprt");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->s1->caption(), "4 lap");
        EXPECT_EQ(d->s2->caption(), "1-s lap");
        EXPECT_EQ(d->s3->caption(), "1-4");
        d->r_oldal->SelectItem(Value(3));
        d->g_oldt->SetData(Value(2.0));
        d->g_oldi->SetData(Value(3.0));
        d->g_pldsz->SetData(Value(2.0));
        d->c_vissza->SetData(Value(true));
        d->c_masrend->SetData(Value(false));
        d->kerveg(true);
      })
      // The dialog's end hands over pending events once more before the window goes on.
      .then([] {})
      .then([] {})
      .then([&] {
        EXPECT_TRUE(l->voltlist);
        EXPECT_EQ(pageMarks(l->lastOutput), (std::vector<std::string>{"LAP3", "LAP3", "LAP2", "LAP2"}));
        ASSERT_EQ(l->nyomeloz.size(), 1u);
        EXPECT_EQ(platform::SUBSTR(l->nyomeloz[0], 6), "     2-3. oldal");
        EXPECT_EQ(l->oxbpn->caption(), "Újra ~nyomtat");
        EXPECT_TRUE(platform::pub<bool>("pub_prtvi"));
        key(key::altChar('N'));
      })
      .then([&] {
        auto d = kernotest::openWindow<kerno::MYPREVPRT>("myprevprt");
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->c_vissza->GetData(Value(false)));  // the last choice is kept
        d->c_vissza->SetData(Value(false));
        d->g_pldsz->SetData(Value(2.0));  // all pages, two collated copies
        d->kerveg(true);
      })
      // The dialog's end hands over pending events once more before the window goes on.
      .then([] {})
      .then([] {})
      .then([&] {
        EXPECT_EQ(pageMarks(l->lastOutput),
                  (std::vector<std::string>{"LAP1", "LAP2", "LAP3", "LAP4", "LAP1", "LAP2", "LAP3", "LAP4"}));
        EXPECT_EQ(l->nyomeloz.size(), 2u);
        EXPECT_EQ(platform::SUBSTR(l->nyomeloz[1], 6), "  minden oldal");
        key(key::altChar('N'));
      })
      .then([&] {
        auto d = kernotest::openWindow<kerno::MYPREVPRT>("myprevprt");
        ASSERT_TRUE(d);
        kerno::setMessageBoxPresenter(boxes);
        d->g_pldsz->SetData(Value(0.0));  // no copy: refused and told, the dialog stays
        d->kerveg(true);
        ASSERT_EQ(boxes->shown.size(), 1u);
        EXPECT_EQ(boxes->shown[0].text, "Hibás példányszám! Megadható: 1 - 99");
        EXPECT_EQ(d->Status(), 1);
        EXPECT_EQ(l->nyomeloz.size(), 2u) << "nothing recorded";
        d->g_pldsz->SetData(Value(1.0));
        d->kerveg(true);
      })
      .then([] {})
      .then([] {})
      .then([&] {
        EXPECT_EQ(pageMarks(l->lastOutput), (std::vector<std::string>{"LAP1", "LAP2", "LAP3", "LAP4"}));
        EXPECT_EQ(l->nyomeloz.size(), 3u);
        key(key::Esc);
      });
  EXPECT_EQ(kerno::GRALISTVEG(l), (std::array<bool, 2>{false, true}));
  // Without the window the stored pages print at once, all of them, in order.
  kerno::GralistArgs a;
  a.show = false;
  auto quiet = drawList(3, a);
  EXPECT_EQ(kerno::GRALISTVEG(quiet), (std::array<bool, 2>{false, true}));
  EXPECT_EQ(pageMarks(quiet->lastOutput), (std::vector<std::string>{"LAP1", "LAP2", "LAP3"}));
  if (const std::string shots = kernotest::shotsDir(); !shots.empty()) {
    std::filesystem::copy_file(quiet->lastOutput, shots + "proclib_preview_print.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
  EXPECT_FALSE(platform::pub<bool>("pub_prtvi"));
}

TEST_F(PreviewWindow, LeavingFollowsTheSaveAndPrintModes) {
  kerno::setMessageBoxPresenter(boxes);
  kerno::GralistArgs a;
  a.printMode = 3;
  a.saveMode = 2;
  auto l = drawList(2, a);
  script->then([] { key(key::Esc); })
      .then([&] {
        ASSERT_EQ(boxes->shown.size(), 2u);
        EXPECT_EQ(boxes->shown[0].text, "Nyomtatás kötelező!");
        EXPECT_EQ(boxes->shown[1].text, "Biztos kilép?");
        EXPECT_EQ(boxes->shown[1].title, "Mentés kötelező!");
        EXPECT_TRUE(l->odlg->isVisible());
        key(key::altChar('N'));  // mode 3 prints every page without the dialog
      })
      .then([&] {
        EXPECT_TRUE(l->voltlist);
        EXPECT_FALSE(l->oxbpn->isEnabled());
        EXPECT_EQ(pageMarks(l->lastOutput), (std::vector<std::string>{"LAP1", "LAP2"}));
        boxes->shown.clear();
        key(key::altChar('K'));
      })
      .then([&] {
        // Printed now; saving is still asked for, and the default answer keeps the window.
        ASSERT_EQ(boxes->shown.size(), 1u);
        EXPECT_EQ(boxes->shown[0].title, "Mentés kötelező!");
        l->pment = 1;
        gui::PostAppEvent(gui::ev::Close, {}, {}, l->odlg);
      });
  EXPECT_EQ(kerno::GRALISTVEG(l), (std::array<bool, 2>{false, true}));
}

TEST_F(PreviewWindow, SavingAsksForTheNameAndResizingRelaysTheWindowOut) {
  kerno::setMessageBoxPresenter(boxes);
  kerno::GralistArgs a;
  a.printMode = 2;
  auto l = drawList(2, a);
  script->then([] { key(key::altChar('M')); })
      .then([] {
        auto d = kernotest::openWindow<kerno::ABE>("abe");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->say1->caption(), "Lista mentés");
        EXPECT_EQ(platform::TRIM(d->get->GetData().textOr()), "Próba lista");
        answerName("Kérdezett név");
      })
      .then([] {})
      .then([] {})
      .then([&] {
        EXPECT_TRUE(l->voltment);
        EXPECT_FALSE(l->oxbps->isEnabled());
        key(key::altChar('M'));  // saved once: the key does nothing more
      })
      .then([&] {
        EXPECT_FALSE(kernotest::openWindow<kerno::ABE>("abe"));
        l->resized({800, 600});
        for (const auto& b : {l->oxbpi, l->oxbpn, l->oxbpk}) EXPECT_EQ(b->currentPos().y, 600 - l->wgombpoz);
        EXPECT_EQ(l->oview->currentSize().w, 790);
        EXPECT_EQ(l->oview->currentSize().h, 600 - l->wgombpoz - 1);
        key(key::Esc);  // printing required with a question: No keeps the window
      })
      .then([&] {
        ASSERT_FALSE(boxes->shown.empty());
        EXPECT_EQ(boxes->shown.back().text, "Biztos kilép?");
        EXPECT_EQ(boxes->shown.back().title, "Nyomtatás kötelező!");
        EXPECT_TRUE(l->odlg->isVisible());
        l->plist = 1;
        key(key::Esc);
      });
  EXPECT_EQ(kerno::GRALISTVEG(l), (std::array<bool, 2>{true, false}));
  ASSERT_TRUE(kerno::NYIT(Value(0), "GRAFTAR", false, std::string("graftar")));
  EXPECT_EQ(platform::TRIM(db::fieldGetByName("MEGN").textOr()), "Kérdezett név");
}

TEST_F(PreviewWindow, ASaveThatCannotBeWrittenLeavesNothingAndCanBeTriedAgain) {
  kerno::setMessageBoxPresenter(boxes);
  // The saved lists table open read-only: no page can be appended.
  ASSERT_TRUE(kerno::NYIT(Value(0), "GRAFTAR", false, std::string("graftar"), true));
  auto l = drawList(2);
  script->then([&] {
        EXPECT_FALSE(l->voltment);
        EXPECT_TRUE(l->oxbps->isEnabled());
        ASSERT_FALSE(boxes->shown.empty());
        EXPECT_EQ(boxes->shown.back().text, "A lista mentése nem sikerült!");
        db::DBSELECTAREA("graftar");
        db::DBCLOSEAREA();
        gui::PostAppEvent(gui::ev::Activate, {}, {}, l->oxbps);
      })
      .then([] { answerName("Második próba"); })
      .then([] {})
      .then([] {})
      .then([&] {
        EXPECT_TRUE(l->voltment && !l->oxbps->isEnabled());
        key(key::Esc);
      });
  EXPECT_EQ(kerno::GRALISTVEG(l, 0, std::string("Első próba")), (std::array<bool, 2>{true, false}));
  ASSERT_TRUE(kerno::NYIT(Value(0), "GRAFTAR", false, std::string("graftar")));
  EXPECT_EQ(db::LASTREC(), 2);
  EXPECT_EQ(platform::TRIM(db::fieldGetByName("MEGN").textOr()), "Második próba");
}

TEST_F(PreviewWindow, APrintThatFailsLeavesTheListUnprinted) {
  kerno::setMessageBoxPresenter(boxes);
  kerno::GralistArgs a;
  a.show = false;
  auto l = drawList(2, a);
  platform::print::setPdfFolder("/proc/nincs/");
  EXPECT_EQ(kerno::GRALISTVEG(l), (std::array<bool, 2>{false, false}));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, "A nyomtatás nem sikerült!");
  EXPECT_FALSE(l->nyomtatas);
  EXPECT_FALSE(l->aktiv);
  EXPECT_EQ(l->fotmb.size(), 8u);  // the list's fonts and page 1's replay, not the printer's table
}

TEST_F(PreviewWindow, SavedListsAreShownAgainFromGraftar) {
  auto l = drawList(3);
  script->then([] { key(key::Esc); });
  EXPECT_EQ(kerno::GRALISTVEG(l, 0, std::string("Mentett lista")), (std::array<bool, 2>{true, false}));
  ASSERT_TRUE(kerno::NYIT(Value(0), "GRAFTAR", false, std::string("graftar")));
  EXPECT_EQ(db::LASTREC(), 3);
  db::DBGOTOP();
  EXPECT_EQ(db::fieldGetByName("SOR").numOr(0), 1);
  EXPECT_EQ(db::fieldGetByName("LAPSZ").numOr(0), 3);
  EXPECT_EQ(platform::TRIM(db::fieldGetByName("MEGN").textOr()), "Mentett lista");

  // A later run shows it again from its commands alone.
  kerno::GralistArgs a;
  a.title = std::string("Mentett lista");
  a.saved = 1;
  a.printer = std::string(platform::print::kPdfPrinterName);
  auto again = kerno::GRALIST(a);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->munfile, "graftar");
  EXPECT_TRUE(again->wrkfile.empty());
  again->tolt();
  EXPECT_EQ(again->oldalmax, 3);
  script->then([&] {
        EXPECT_FALSE(again->oxbps->isVisible());
        EXPECT_EQ(again->oview->maxoldal, 3);
        EXPECT_TRUE(std::any_of(again->shown.begin(), again->shown.end(),
                                [](const std::string& s) { return platform::SUBSTR(s, 15) == "LAP1"; }));
        key(key::ctrl(key::End));
      })
      .then([&] {
        EXPECT_TRUE(std::any_of(again->shown.begin(), again->shown.end(),
                                [](const std::string& s) { return platform::SUBSTR(s, 15) == "LAP3"; }));
        key(key::altChar('N'));
      })
      .then([&] {
        auto d = kernotest::openWindow<kerno::MYPREVPRT>("myprevprt");
        ASSERT_TRUE(d);
        d->kerveg(true);
      })
      // The dialog's end hands over pending events once more before the window goes on.
      .then([] {})
      .then([] {})
      .then([&] {
        EXPECT_EQ(pageMarks(again->lastOutput), (std::vector<std::string>{"LAP1", "LAP2", "LAP3"}));
        key(key::Esc);
      });
  EXPECT_EQ(kerno::GRALISTVEG(again), (std::array<bool, 2>{false, true}));
  EXPECT_GT(db::SELECT("graftar"), 0);  // the manager's table stays open

  // The next list saved gets the next number.
  auto second = drawList(1);
  script->then([] { key(key::Esc); });
  kerno::GRALISTVEG(second, 0, std::string("Második"));
  db::DBSELECTAREA("graftar");
  db::DBGOBOTTOM();
  EXPECT_EQ(db::fieldGetByName("SOR").numOr(0), 2);
}

TEST_F(PreviewWindow, SearchFindsMarksAndStepsThroughHits) {
  kerno::setMessageBoxPresenter(boxes);
  auto l = drawList(7);
  auto& v = *l->oview;
  auto findLines = [&] {
    std::vector<std::string> f;
    for (const auto& s : l->shown)
      if (s.rfind("FIND", 0) == 0) f.push_back(s);
    return f;
  };
  script->then([] { key(key::altChar('E')); })
      .then([&] {
        auto d = kernotest::openWindow<kerno::PREVKER>("prevker");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->getTitle(), "Keresés ...");
        EXPECT_EQ(d->r_irany->GetSelectedItem(), 1);
        d->g_mitkeres->SetData(Value(platform::PADR(" LAP4 ", 30)));
        d->kerveg(true);
      })
      // The dialog's end hands over pending events once more before the window goes on.
      .then([] {})
      .then([] {})
      .then([&] {
        EXPECT_EQ(l->mitkeres.value_or(""), "LAP4");
        EXPECT_EQ(v.akt_lapsz, 4);
        EXPECT_TRUE(l->lmitkeres);
        EXPECT_TRUE(l->oxbptov->isVisible());
        ASSERT_EQ(l->atalal.size(), 1u);
        EXPECT_EQ(l->atalal[0].mark, "A");
        EXPECT_EQ(findLines(), (std::vector<std::string>{"FIND  100" + l->atalal[0].yKey + "LAP4X00001"}));
        // Four directions from the page shown (4), case rule off.
        l->mitkeres = "ALMA";
        l->kisnagy = false;
        l->keresirany = 2;  // backwards from the page shown
        l->keres(true);
        EXPECT_EQ(v.akt_lapsz, 4);
        ASSERT_EQ(l->atalal.size(), 2u);  // "alma" and "almafa"
        EXPECT_EQ(l->atalal[0].mark, "A");
        l->keresirany = 3;  // from the first page
        l->keres(true);
        EXPECT_EQ(v.akt_lapsz, 1);
        l->keresirany = 4;  // from the last page: its last hit active
        l->keres(true);
        EXPECT_EQ(v.akt_lapsz, 7);
        EXPECT_EQ(l->atalal.back().mark, "A");
        l->kisnagy = true;  // with the case rule on, capitals find nothing
        l->keresirany = 1;
        l->keres(true);
        EXPECT_EQ(boxes->shown.back().text, "Nem található ez a szöveg ...");
        EXPECT_FALSE(l->lmitkeres);
        EXPECT_TRUE(findLines().empty());
        // Overlapping hits and their x by the font's widths.
        l->kisnagy = false;
        l->mitkeres = "alma";
        l->keresirany = 3;
        l->keres(true);
        ASSERT_EQ(v.akt_lapsz, 1);
        ASSERT_EQ(l->atalal.size(), 2u);
        const auto f = findLines();
        ASSERT_EQ(f.size(), 2u);
        EXPECT_EQ(platform::SUBSTR(f[1], 15, 4), "alma");
        // A resize during a search runs it again without the dialog.
        l->oview->akt_lapsz = 3;
        l->resized({700, 520});
        EXPECT_EQ(v.akt_lapsz, 1);
        EXPECT_TRUE(l->lmitkeres);
        EXPECT_EQ(l->atalal.size(), 2u);
        EXPECT_EQ(l->atalal[0].mark, "A");
        key(key::altChar('T'));
      })
      .then([&] {
        EXPECT_EQ(l->atalal[1].mark, "A");
        key(key::altChar('T'));  // past the page's last hit: the next page with hits
      })
      .then([&] {
        EXPECT_EQ(v.akt_lapsz, 2);
        EXPECT_EQ(l->atalal[0].mark, "A");
        key(key::altChar('V'));
      })
      .then([&] {
        EXPECT_EQ(v.akt_lapsz, 1);
        EXPECT_EQ(l->atalal.back().mark, "A");
        key(key::ctrl(key::End));  // turning pages keeps marking while the search is on
      })
      .then([&] {
        EXPECT_EQ(v.akt_lapsz, 7);
        EXPECT_FALSE(findLines().empty());
        l->keresirany = 4;  // from the last page: its last hit is active
        l->keres(true);
        EXPECT_EQ(l->atalal.back().mark, "A");
        key(key::altChar('T'));  // no further hit
      })
      .then([&] {
        EXPECT_EQ(boxes->shown.back().text,
                  "Nincs további találat erre a szövegre ...\r\r( ellenkező irányba, folytatható a keresés )");
        EXPECT_EQ(v.akt_lapsz, 7);
        EXPECT_TRUE(l->lmitkeres);
        EXPECT_EQ(l->atalal.back().mark, "A");
        key(key::altChar('E'));
      })
      .then([&] {
        auto d = kernotest::openWindow<kerno::PREVKER>("prevker");
        ASSERT_TRUE(d);
        EXPECT_EQ(platform::TRIM(d->g_mitkeres->GetData().textOr()), "alma");  // the earlier text
        d->g_mitkeres->SetData(Value(std::string(30, ' ')));
        d->kerveg(true);
      })
      .then([&] {
        EXPECT_EQ(boxes->shown.back().text, "Nem adta meg, hogy mit keres!");
        auto d = kernotest::openWindow<kerno::PREVKER>("prevker");
        ASSERT_TRUE(d);
        d->kisnagy->SetData(Value(true));
        d->kerveg(false);
      })
      // The dialog's end hands over pending events once more before the window goes on.
      .then([] {})
      .then([] {})
      .then([&] {
        EXPECT_FALSE(l->lmitkeres);
        EXPECT_TRUE(l->kisnagy);
        EXPECT_FALSE(l->oxbptov->isVisible());
        key(key::Esc);
      });
  kerno::GRALISTVEG(l);
  EXPECT_TRUE(script->done());
}

// The graphic print dialog opens centred on the application window, not at the corner its
// design names.
TEST_F(PreviewWindow, ThePrintDialogOpensCentredOnTheApplicationWindow) {
  auto app = std::make_shared<vexa2::kvDialog>(gui::AppDesktop(), nullptr, gui::Point{30, 40}, gui::Size{900, 650},
                                               Value(), true, 2);
  app->create();
  app->Show();
  vexa2::GETAPP(app);
  harness::runUntilIdle();
  auto d = std::make_shared<kerno::MYPREVPRT>(gui::AppDesktop(), gui::AppDesktop());
  d->veg = 2;
  d->create();
  auto steps = kernotest::ModalSteps::make();
  gui::Point centre, expected;
  steps->then([&] {
    centre = {d->currentPos().x + d->currentSize().w / 2, d->currentPos().y + d->currentSize().h / 2};
    expected = {app->currentPos().x + app->currentSize().w / 2, app->currentPos().y + app->currentSize().h / 2};
    gui::PostAppEvent(gui::ev::Close, {}, {}, d);
  });
  steps->start();
  d->ShowModal();
  EXPECT_NEAR(centre.x, expected.x, 1);
  EXPECT_NEAR(centre.y, expected.y, 1);
  app->destroy();
  vexa2::forgetApp();
}

TEST_F(PreviewWindow, PrintDialogChecksItsRange) {
  kerno::setMessageBoxPresenter(boxes);
  auto owner = drawList(1);
  auto d = std::make_shared<kerno::MYPREVPRT>(gui::AppDesktop(), gui::AppDesktop());
  d->hivo = owner;
  d->veg = 12;
  d->aktualislap = 3;
  d->create();
  EXPECT_EQ(d->s1->caption(), "12 lap");
  EXPECT_EQ(d->s2->caption(), "3-s lap");
  EXPECT_EQ(d->s3->caption(), "1-12");
  EXPECT_FALSE(d->korabbi->isEnabled());
  struct Case {
    double from, to;
    const char* message;
  };
  const std::vector<Case> refused = {{5, 3, "Hibás lapszám Tól !"}, {0, 3, "Hibás lapszám Tól !"},
                                     {3, 13, "Hibás lapszám Ig !"}};
  auto steps = kernotest::ModalSteps::make();
  steps->then([&] { d->r_oldal->SelectItem(Value(3)); });
  for (const Case& c : refused) {
    steps->then([&d, c] {
      d->g_oldt->SetData(Value(c.from));
      d->g_oldi->SetData(Value(c.to));
      d->kerveg(true);
    });
    steps->then([this, c] { EXPECT_EQ(boxes->shown.back().text, c.message); });
  }
  steps->then([&d] {
    d->g_oldt->SetData(Value(3.0));
    d->g_oldi->SetData(Value(3.0));
    d->kerveg(true);
  });
  steps->start();
  const Value r = d->ShowModal();
  ASSERT_TRUE(r.isArray());
  EXPECT_EQ(r.items()[0].numOr(0), 3);
  EXPECT_EQ(r.items()[1].numOr(0), 3);
  EXPECT_EQ(r.items()[4].numOr(0), 1);
  EXPECT_TRUE(r.items()[5].logicalOr(false));
  EXPECT_EQ(platform::SUBSTR(owner->nyomeloz[0], 6), "     3-3. oldal");
  EXPECT_EQ(kerno::printLogEntry("09:41", 2, 7, 0, 0), "09:41     7. oldal");

  // Cancelling returns five zeros and records nothing.
  auto c = std::make_shared<kerno::MYPREVPRT>(gui::AppDesktop(), gui::AppDesktop());
  c->hivo = owner;
  c->create();
  auto close = kernotest::ModalSteps::make();
  close->then([&c] { gui::PostAppEvent(gui::ev::Close, {}, {}, c); });
  close->start();
  const Value z = c->ShowModal();
  ASSERT_TRUE(z.isArray());
  EXPECT_EQ(z.items().size(), 5u);
  EXPECT_EQ(owner->nyomeloz.size(), 1u);
  kerno::GRALISTELDOB(owner);
}

TEST_F(PreviewWindow, InfoWindowShowsThePrintableArea) {
  auto l = drawList(1);
  script->then([&] { gui::PostAppEvent(gui::ev::Activate, {}, {}, l->oxbpi); })
      .then([&] {
        auto d = kernotest::openWindow<kerno::MYPREVINF>("myprevinf");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->getTitle(), "Nyomtató információ");
        EXPECT_EQ(d->Static4->caption(), platform::STR(l->oview->infotmb[0], 5));
        EXPECT_EQ(d->Static5->caption(), platform::STR(l->oview->infotmb[1], 5));
        EXPECT_EQ(l->oview->infotmb[0], 2000);  // A4 less the PDF printer's 5 mm margins
        EXPECT_EQ(l->oview->infotmb[1], 2870);
        d->vege();
      })
      // The dialog's end hands over pending events once more before the window goes on.
      .then([] {})
      .then([] {})
      .then([] { key(key::Esc); });
  kerno::GRALISTVEG(l);
  EXPECT_TRUE(script->done());
}

}  // namespace

// EXPERIMENT (not to be committed)
TEST_F(PreviewWindow, ZZExperimentWm) {
  if (!std::getenv("H109_WM")) GTEST_SKIP();
  auto l = drawList(3);
  ASSERT_TRUE(l);
  script->then([&] {
    while (!std::filesystem::exists("/tmp/h109x/stop3")) {
      harness::runUntilIdle(50);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      static std::string last;
      const gui::Size w = l->odlg->currentSize(), v = l->oview->currentSize();
      std::string now = std::to_string(int(w.w)) + "x" + std::to_string(int(w.h)) + " view " + std::to_string(int(v.w)) +
                        "x" + std::to_string(int(v.h)) + " state " + std::to_string(l->odlg->getFrameState());
      if (now != last) {
        fprintf(stderr, "H109 %s\n", now.c_str());
        last = now;
      }
    }
    key(key::Esc);
  });
  kerno::GRALISTVEG(l);
}
