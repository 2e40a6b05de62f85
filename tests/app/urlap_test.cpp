// Enrolment forms and meal tickets: the day grid, the form built from the tables, the text
// form, and the task's cycle of choices.
#include <gtest/gtest.h>

#include <QtCore/Qt>

#include "app/common/urlap.h"
#include "appdata.h"
#include "personpick.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/text/strings.h"
#include "platform/gui/keys.h"
#include "platform/print/printer.h"
#include "proclib/browse/dbfhelp.h"
#include "proclib/preview/mypreview.h"
#include "proclib/preview/vygpreview.h"
#include "proclib/table/nyit.h"
#include "steps.h"

namespace db = platform::db;
namespace gui = platform::gui;
using apptest::ymd;
using platform::Date;
using platform::Value;
using namespace dorvanw;

namespace {

// Day number d takes the mark at offset d - from, so marks must hold one character per day of the
// range: the 2nd to the 13th needs twelve. A string that is too short makes substr throw or yields
// an empty mark. The range stays within one month.
std::vector<PeriodDay> days(int year, int month, int from, int to, const std::string& marks) {
  std::vector<PeriodDay> out;
  for (int d = from; d <= to; ++d) {
    const Date date = ymd(year, month, d);
    out.push_back({marks.substr(static_cast<std::size_t>(d - from), 1), "x", date});
  }
  return out;
}

TEST(DayGrid, CookingDaysTakeFourColumnsAndEachRunOfOtherDaysOneNarrowColumn) {
  // From Saturday 2024.03.02: weekend, a week, weekend, Monday, a holiday, Wednesday.
  auto grid = buildDayGrid(days(2024, 3, 2, 13, "NN.....NN.N."));
  // An opening bar, then two columns ("*|") for a run of N days however long it is, and four (" 4
  // |") for a cooking day. The 2nd and 3rd share one star, and the lone 12th takes the same width.
  EXPECT_EQ(grid.days, std::string(18, ' ') + "|*| 4 | 5 | 6 | 7 | 8 |*| 11|*| 13|");
  EXPECT_EQ(grid.weekdays, "    Menük         |*| x | x | x | x | x |*| x |*| x |");
  // Built piece by piece like the day line: 18 for the label column, 2 for a run, 4 for a cooking
  // day, so five days give 20.
  EXPECT_EQ(grid.upperRule, std::string(18, '-') + "--" + std::string(20, '-') + "--" + "----" + "--" + "----");
  EXPECT_EQ(grid.lowerRule, grid.upperRule);
  EXPECT_EQ(grid.boxes, "|*|   |   |   |   |   |*|   |*|   |");
  // 53 against 52: the bar that opens the grid has no dash of its own in the rule.
  EXPECT_EQ(platform::LEN(grid.days), platform::LEN(grid.upperRule) + 1);
  // LEN has to count characters here, not bytes, because the ü of "Menük" takes two bytes in UTF-8
  // while the day line has plain spaces in its place.
  EXPECT_EQ(platform::LEN(grid.weekdays), platform::LEN(grid.days));
  // The name is padded or cut to 10 characters and the code is upper-cased in a field of 5. With
  // the space and the brackets that makes 18, the width of the grid's label column, so the boxes
  // line up after it.
  EXPECT_EQ(menuLabel("Ebéd A", "  e  "), "Ebéd A     (  E  )");
  EXPECT_EQ(menuLabel("Nagyon hosszú menü", ""), "Nagyon hos (     )");
}

// Flattens the sink's calls into one list, so that the order of headers, page breaks and lines can
// be compared as a whole.
class Recorder : public TextListSink {
 public:
  // Keeps just the last line but one, where the group stands above the period. A header of fewer
  // than two lines makes the index wrap round and at() throw.
  void setHeader(const std::vector<std::string>& lines) override { out.push_back("HEADER " + platform::ALLTRIM(lines.at(lines.size() - 2))); }
  void addline(const std::string& text) override { out.push_back(text); }
  void newpage() override { out.push_back("NEWPAGE"); }
  std::vector<std::string> out;
};

class Enrolment : public ::testing::Test {
 protected:
  void SetUp() override {
    d.site("01", "Fő utca");
    d.site("02", "Kert utca");
    d.group("001", "Napközi", "01");
    d.group("002", "Óvoda", "01");
    d.group("003", "Máshol", "02");
    d.group("004", "Üres", "01");
    d.menu("0001", "Ebéd A", "  E  ");
    d.menu("0002", "Reggeli", "R    ");
    d.groupMenu("001", "0001");
    d.groupMenu("001", "0002");
    d.groupMenu("002", "0001");
    d.groupMenu("003", "0001");
    d.person("00001", "Kiss Anna", "001");
    d.person("00002", "Nagy Béla", "002");
    // The mark in TOROLT makes her a person who has left. She shares group 001 with Kiss Anna, so
    // a form that ignored the mark would show a second block there.
    d.person("00003", "Tóth Cili", "001", {{"TOROLT", Value("*")}});
    d.person("00004", "Vas Dani", "003");
    // Group 004 gets no groupMenu row, which makes this person the one case that triggers the
    // missing menus message.
    d.person("00005", "Zöld Éva", "004");
    d.person("00006", "Antal Ede", "002");
    // The tests that call buildEnrolmentForm directly need these tables open beforehand. Those
    // that run the whole task close them again first.
    for (const char* t : {"igtorzs", "igmenu", "menu", "igenylo", "telep", "bnap", "atorzs"})
      kerno::NYIT(Value(0), t, std::nullopt, std::nullopt, true);
    ctx.period.qfej3 = "2024. március 04. - 2024. március 05.";
    ctx.period.tnapok = days(2024, 3, 4, 5, "..");
    ctx.qfej = "Étkezési létszám felvételi ürlap";
  }
  apptest::DataDir d;
  apptest::Boxes boxes;
  UrlapContext ctx;
};

TEST_F(Enrolment, ASiteFormHasItsGroupsInCodeOrderEachOnItsOwnPage) {
  ctx.mode = 1;
  // Codes are listed with a comma after the last one too. Group 003 is left out, as it belongs to
  // the other site.
  ctx.mikod = "001,002,004,";
  ctx.kulcs = ctx.mtelep = "01";
  ctx.qfej1 = "Telep:   Fő utca";
  const EnrolmentForm form = buildEnrolmentForm(ctx);
  // Three groups are asked for but two pages result: 004 has a person but no menus, so it adds a
  // message and no page.
  ASSERT_EQ(form.pages.size(), 2u);
  EXPECT_EQ(form.pages[0].groupLine, "Csoport:   Napközi");
  ASSERT_EQ(form.pages[0].blocks.size(), 1u) << "the person who left is not printed";
  EXPECT_EQ(form.pages[0].blocks[0].nameLine, "Kiss Anna  (00001)");
  EXPECT_EQ(form.pages[0].blocks[0].labels,
            (std::vector<std::string>{"Ebéd A     (  E  )", "Reggeli    (R    )"}));
  EXPECT_EQ(form.pages[1].groupLine, "Csoport:   Óvoda");
  ASSERT_EQ(form.pages[1].blocks.size(), 2u);
  // Name order and code order differ here on purpose of the data: 00006 Antal Ede comes before
  // 00002 Nagy Béla.
  EXPECT_EQ(form.pages[1].blocks[0].nameLine, "Antal Ede  (00006)") << "by name within the group";
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Nincs megadva, hogy a csoport milyen menüket használhat!"})
      << "once for the person of the group without menus";
  for (const auto& p : form.pages)
    for (const auto& b : p.blocks) EXPECT_EQ(b.nameLine.find("Vas Dani"), std::string::npos) << "another site's";

  Recorder r;
  writeTextForm(form, r);
  // The grid for two cooking days is 18 + 2 * 4 = 26 dashes wide. At the second group the header
  // is set before the page break, so the new page already carries the new group's line; the first
  // group needs no break.
  const std::vector<std::string> expected{"HEADER Csoport:   Napközi",
                                          "<BS> ",
                                          "<B+>Kiss Anna<B->  (00001)",
                                          "<C+>" + std::string(18, ' ') + "| 4 | 5 |",
                                          "    Menük         | x | x |",
                                          std::string(26, '-'),
                                          "Ebéd A     (  E  )|   |   |",
                                          std::string(26, '-'),
                                          "Reggeli    (R    )|   |   |",
                                          std::string(26, '-') + "<C-><BE>",
                                          "HEADER Csoport:   Óvoda",
                                          "NEWPAGE"};
  // Must stop the test when too few lines came, because the next check forms an iterator that many
  // places after begin().
  ASSERT_GE(r.out.size(), expected.size());
  // Compares the output up to the first page break. Of the second group's lines, the last one is
  // checked separately.
  EXPECT_EQ(std::vector<std::string>(r.out.begin(), r.out.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(r.out.back(), std::string(26, '-') + "<C-><BE>");
}

TEST_F(Enrolment, TheGraphicFormIsALandscapeListWithAPagePerGroup) {
  ctx.mode = 1;
  ctx.mikod = "001,002,004,";
  ctx.kulcs = ctx.mtelep = "01";
  ctx.qfej1 = "Telep:   Fő utca";
  const EnrolmentForm form = buildEnrolmentForm(ctx);
  gui::harness::ensureApplication();
  platform::setPub("pub_temput", d.base());
  std::vector<std::vector<std::string>> pages;
  int pageCount = 0;
  bool landscape = false;
  // The steps are queued before drawGraphicForm is called, since they have to read and close the
  // preview while that call is still running.
  auto steps = apptest::Steps::make();
  auto view = [] {
    auto found = gui::harness::findWindows([](const gui::Window& w) { return w.isDerivedFrom("VygPreview"); });
    return found.empty() ? nullptr : std::dynamic_pointer_cast<kerno::VygPreview>(found.front());
  };
  steps->add([&] {
    auto v = view();
    ASSERT_TRUE(v);
    pageCount = v->maxoldal;
    landscape = v->szulo.lock()->grafekvo;
    // The page is copied before the key is posted, because turning the page replaces what the list
    // shows. The following step then reads the second page.
    pages.push_back(v->szulo.lock()->shown);
    gui::harness::postKey(gui::key::ctrl(gui::key::PgDn));
  });
  steps->add([&] {
    pages.push_back(view()->szulo.lock()->shown);
    gui::harness::postKey(gui::key::Esc);
  });
  steps->start();
  drawGraphicForm(form);
  steps->release();
  EXPECT_TRUE(landscape);
  EXPECT_EQ(pageCount, 2);
  ASSERT_EQ(pages.size(), 2u);
  // Keeps the drawn records that start with SZOV and takes their text from position 15 on, leaving
  // out what comes before it.
  auto texts = [](const std::vector<std::string>& page) {
    std::vector<std::string> t;
    for (const auto& l : page)
      if (l.rfind("SZOV", 0) == 0) t.push_back(platform::SUBSTR(l, 15));
    return t;
  };
  auto has = [&](int page, const std::string& text) {
    const auto t = texts(pages[static_cast<std::size_t>(page)]);
    // The whole text must match, so a menu label and its empty boxes have to be drawn as one piece
    // to be found.
    return std::find(t.begin(), t.end(), text) != t.end();
  };
  EXPECT_TRUE(has(0, "Étkezési létszám felvételi ürlap"));
  EXPECT_TRUE(has(0, "Telep:   Fő utca"));
  EXPECT_TRUE(has(0, "Csoport:   Napközi"));
  EXPECT_TRUE(has(0, "Kiss Anna  (00001)"));
  EXPECT_TRUE(has(0, "2024. március 04. - 2024. március 05."));
  EXPECT_TRUE(has(0, "Ebéd A     (  E  )|   |   |"));
  EXPECT_TRUE(has(1, "Csoport:   Óvoda"));
  EXPECT_TRUE(has(1, "Antal Ede  (00006)"));
  EXPECT_FALSE(has(1, "Kiss Anna  (00001)"));
}

TEST_F(Enrolment, GroupAndPersonFormsAndTheTextHeader) {
  ctx.mode = 2;
  ctx.kulcs = "002";
  ctx.qfej2 = "Csoport:   Óvoda";
  EnrolmentForm form = buildEnrolmentForm(ctx);
  ASSERT_EQ(form.pages.size(), 1u);
  EXPECT_EQ(form.pages[0].blocks.size(), 2u);
  EXPECT_TRUE(form.withGroupLine);
  EXPECT_TRUE(form.notice.empty());

  ctx.mode = 3;
  // Mode 3 goes by the person's code. The group code 002 is still set from the step before, yet
  // the form shows Vas Dani of group 003.
  ctx.mszsz = "00004";
  platform::setPub("p_valtozat", Value("MVROK"));
  form = buildEnrolmentForm(ctx);
  // The public variable outlives the test, so it is put back at once. The notice is already stored
  // in the form by then.
  platform::setPub("p_valtozat", Value(" "));
  ASSERT_EQ(form.pages.size(), 1u);
  EXPECT_EQ(form.pages[0].blocks.at(0).nameLine, "Vas Dani  (00004)");
  EXPECT_EQ(form.notice, kMvrokNotice);
  // Keeps the latest header complete, where Recorder would reduce it to one line.
  struct Headers : TextListSink {
    std::vector<std::string> header;
    void setHeader(const std::vector<std::string>& lines) override { header = lines; }
    void addline(const std::string&) override {}
    void newpage() override {}
  } h;
  writeTextForm(form, h);
  ASSERT_GE(h.header.size(), 3u);
  EXPECT_EQ(h.header.front(), platform::PADC("Étkezési létszám felvételi ürlap", 77));
  EXPECT_EQ(h.header.back(), platform::PADC(ctx.period.qfej3, 77));
  // Centring must pad on both sides to 77 characters, also for accented lines, which are longer in
  // bytes.
  for (const auto& line : h.header) EXPECT_EQ(platform::LEN(line), 77u) << line;
}

TEST_F(Enrolment, TheTaskAsksThePeriodOnceAndOffersTheChoiceUntilItIsLeft) {
  // Closes what the fixture opened, so that the check at the end shows whether the task closed its
  // own tables.
  db::DBCLOSEALL();
  d.param({{"E_KEZD", Value(ymd(2024, 3, 4))}, {"E_VEG", Value(ymd(2024, 3, 5))}});
  d.workMonth(2024, 3);
  platform::setPub("pub_graflist", Value(true));
  std::vector<EnrolmentForm> printed;
  // The first printer receives the graphic form, matching the pub_graflist setting above. The
  // former printers are kept and put back after the run, as the setting is shared by the program.
  const UrlapPrinters previous = setUrlapPrinters({[&](const EnrolmentForm& f) { printed.push_back(f); }, {}, {}});
  int offered = 0;
  const kerno::PickChooser chooser = kerno::setPickChooser([&](const kerno::PickRequest& r) {
    EXPECT_EQ(r.title, "Étkezőcsoportok");
    ++offered;
    // The answer is a position in the list, 0 meaning closed. The second offer proves that the
    // task returns to the choice after printing.
    return offered == 1 ? 2 : 0;  // Óvoda, then the list is closed
  });
  gui::harness::ensureApplication();
  auto steps = apptest::Steps::make();
  // There is one step for the period dialog, although the group list comes up twice. The dialog is
  // accepted as it opens, so the printed period comes from the E_KEZD and E_VEG values.
  steps->add([] {
    auto found = gui::harness::findWindows([](const gui::Window& w) { return dynamic_cast<const DATUM*>(&w); });
    ASSERT_FALSE(found.empty());
    auto dlg = std::dynamic_pointer_cast<DATUM>(found.back());
    EXPECT_EQ(dlg->helpTopic, "urlap");
    dlg->vege();
  });
  steps->start();
  URLAP(2);
  steps->release();
  kerno::setPickChooser(chooser);
  setUrlapPrinters(previous);
  EXPECT_EQ(offered, 2);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].title, "Étkezési létszám felvételi ürlap");
  EXPECT_EQ(printed[0].pages.at(0).groupLine, "Csoport:   Óvoda");
  EXPECT_EQ(printed[0].periodLine, "2024. március 04. - 2024. március 05.");
  // SELECT gives 0 for an alias that is not open.
  EXPECT_EQ(db::SELECT("ATORZS"), 0) << "every table closed";
  EXPECT_TRUE(platform::pub<bool>("kilephet")) << "the menu is released";
}

TEST_F(Enrolment, CancellingThePeriodEndsTheTaskAndTicketsGoToTheTicketPrinter) {
  db::DBCLOSEALL();
  d.param({{"E_KEZD", Value(ymd(2024, 3, 4))}, {"E_VEG", Value(ymd(2024, 3, 5))}});
  d.workMonth(2024, 3);
  std::vector<std::string> tickets;
  const UrlapPrinters previous = setUrlapPrinters(
      {{}, {}, [&](int mode, const UrlapContext& c) { tickets.push_back(std::to_string(mode) + c.kulcs + c.qfej); }});
  int offered = 0;
  gui::harness::ensureApplication();
  auto steps = apptest::Steps::make();
  // Answers the period question with Escape, which has to end the task before it gets to choosing
  // a person.
  steps->add([] { gui::harness::sendQtKey(Qt::Key_Escape, 0, "\x1b"); });
  steps->start();
  URLAP(13);
  EXPECT_EQ(offered, 0) << "no choice after a cancelled period";
  EXPECT_TRUE(tickets.empty());
  EXPECT_EQ(db::SELECT("ATORZS"), 0);
  EXPECT_TRUE(platform::pub<bool>("kilephet"));
  EXPECT_TRUE(gui::harness::findWindows([](const gui::Window& w) { return w.caption() == "Lista készítés"; }).empty())
      << "the info window is closed";

  steps->release();
  // The person chooser empties the program's queue when it shows: the steps come from timers.
  steps = apptest::Steps::make(true);
  auto period = [] {
    // Looked up afresh for the condition and again for the action, so no pointer to a dialog is
    // held between them. Status 1 is required so that a dialog already ended does not count.
    return gui::harness::findWindows(
        [](const gui::Window& w) { return w.Status() == 1 && dynamic_cast<const DATUM*>(&w); });
  };
  steps->addWhen([period] { return !period().empty(); },
                 [period] { std::dynamic_pointer_cast<DATUM>(period().back())->vege(); });
  // Tóth Cili has left, then Kiss Anna, then the chooser is left.
  apptest::pickPerson(*steps, "00003", &offered);
  apptest::pickPerson(*steps, "00001", &offered);
  apptest::pickPerson(*steps, "", &offered);
  steps->start();
  URLAP(13);
  steps->release();
  setUrlapPrinters(previous);
  // Three offers for one ticket: the refused person and the printed one both lead back to the
  // chooser, and the empty code leaves it.
  EXPECT_EQ(offered, 3);
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Törölt személy!\r\rTóth Cili érvénytelennek van jelölve, ezért "
                                                    "űrlap és étkezési jegy nem készül neki."});
  EXPECT_EQ(tickets, std::vector<std::string>{"1300001Étkezési jegyek"});
}

}  // namespace
