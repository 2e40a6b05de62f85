// The direct-debit authorization forms and their filling instructions, read from the pages
// the preview shows: the payee and the person on the form, two copies per person, the fixed
// parts at the same places on every page and in every list, and the instructions page.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <filesystem>
#include <set>

#include "app/bank/authorizationforms.h"
#include "app/shell/procedures.h"
#include "appdata.h"
#include "pdftext.h"
#include "personpick.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/print/printer.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "previewcapture.h"
#include "steps.h"

namespace db = platform::db;
namespace harness = platform::gui::harness;
using platform::Value;
using namespace dorvanw::bank;

namespace {

using Page = std::vector<std::string>;

std::string squeezed(const std::string& s) { return platform::ALLTRIM(apptest::squeezed(s)); }
double num(const std::string& l, long from, long n) { return platform::VAL(platform::SUBSTR(l, from, n)).numOr(0); }

// A page's drawing without its font definitions and the font choices before its first
// drawing: what lands on paper, in order.
Page drawing(const Page& page) {
  Page out;
  for (const auto& l : page) {
    const bool font = l.rfind("FONT", 0) == 0 || l.rfind("FOVA", 0) == 0;
    if (!(font && (out.empty() || l.rfind("FONT", 0) == 0))) out.push_back(l);
  }
  return out;
}
// The page's boxes as {x1, y1, x2, y2}.
std::vector<std::array<double, 4>> boxesOf(const Page& page) {
  std::vector<std::array<double, 4>> out;
  for (const auto& l : page)
    if (l.rfind("BOX", 0) == 0) out.push_back({num(l, 5, 5), num(l, 10, 5), num(l, 15, 5), num(l, 20, 5)});
  return out;
}
// The drawing with the texts replaced by a mark: the layout of a page, whoever it is for.
Page layout(const Page& page) {
  Page out;
  for (const auto& l : drawing(page)) out.push_back(l.rfind("SZOV", 0) == 0 ? platform::LEFT(l, 14) : l);
  return out;
}

// The call text of a row of the delivered main menu.
std::string menuCall(const std::string& code) {
  const std::string rows = apptest::readFile(std::string(DORVAN_DATA_DIR) + "/menufile.txt");
  const std::string key = "ROW|" + code + "|";
  const auto at = rows.find(key);
  if (at == std::string::npos) return "<no row " + code + ">";
  const auto call = rows.find('|', at + key.size()) + 1;
  return rows.substr(call, rows.find('|', call) - call);
}
const std::string kChosen = "7D", kEveryone = "7E";

// The names of the fonts a page of a PDF uses (pdffonts).
std::set<std::string> pageFonts(const std::string& pdf, int page) {
  std::set<std::string> names;
  const std::string p = std::to_string(page);
  if (std::FILE* f = popen(("pdffonts -f " + p + " -l " + p + " '" + pdf + "' 2>/dev/null").c_str(), "r")) {
    char line[512];
    for (int n = 0; std::fgets(line, sizeof line, f); ++n)
      if (n >= 2) names.insert(platform::LEFT(line, static_cast<long>(std::string(line).find(' '))));
    pclose(f);
  }
  return names;
}

class BankForms : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::ensureApplication();
    steps = apptest::Steps::make(true);
    hidden = platform::settings().set(platform::set::Deleted, Value(true));
    for (const char* name : kSettings) kept[name] = platform::memvarGet(name);
    platform::setPub("hlp_Key", Value(false));
    platform::setPub("pub_prev", Value(true));
    platform::setPub("pub_pshow", Value(true));
    platform::setPub("kilephet", Value(true));
    platform::setPub("p_valtozat", Value("QUELM"));
    dorvanw::shell::registerProgramProcedures();
    d.company({{"GAMESZNEV", Value("  Városi Étkeztető Kft ")}, {"GAMESZAZON", Value("  A12345")},
               {"GAMESZKOD", Value("AB")}});
    d.person("00001", "  Kiss Anna ", "A1", {{"FKOD", Value("2")}, {"INKASZ", Value("111111112222222233333333")}});
    d.person("00002", "Nagy Béla", "A1", {{"FKOD", Value("1")}});
  }
  void TearDown() override {
    steps->release();
    harness::runUntilIdle(50);
    db::DBCLOSEALL();
    platform::settings().set(platform::set::Deleted, hidden);
    for (const auto& [name, value] : kept) {
      if (value) platform::setPub(name, *value);
      else platform::publicRelease(name);
    }
    platform::print::setPdfFolder("");
  }
  // Reads the next list the task shows, page by page.
  void readList(const std::string& picture = {}) {
    lists.emplace_back();
    apptest::readPreview(*steps, &lists.back(), picture);
  }
  // Runs the task as the main menu's row calls it.
  void run(const std::string& row) {
    steps->start();
    const std::string call = menuCall(row);
    EXPECT_TRUE(call.starts_with("otpszer(")) << call;
    platform::evalText(call);
    EXPECT_TRUE(steps->finished()) << steps->done() << " steps run";
  }
  std::vector<std::string> events() { return apptest::eventRows(d.data() + "esemeny.dbf"); }

  apptest::DataDir d;
  apptest::Boxes boxes;
  std::shared_ptr<apptest::Steps> steps;
  std::deque<std::vector<Page>> lists;
  Value hidden;
  // The run's settings the tests change, given back afterwards.
  static constexpr const char* kSettings[] = {"hlp_Key", "pub_prev", "pub_pshow", "kilephet", "p_valtozat"};
  std::map<std::string, std::optional<Value>> kept;
};

// The texts of a form page as drawn, trimmed.
std::vector<std::string> formTexts(const std::string& name, const std::string& id) {
  const std::string kelt = "Kelt: " + std::string(21, '.') + " ,";
  return {"FELHATALMAZÁS CSOPORTOS BESZEDÉSI MEGBÍZÁS TELJESÍTÉSÉRE",
          "1. Bankszámlatulajdonos",
          "Bankszámlatulajdonos neve:",
          "Bankszámla száma:",
          "_",
          "_",
          "2. Jogosult adatai",
          "Jogosult (közszolgáltató, díjbeszedő, biztosító, eladó, stb.) neve:",
          "Városi Étkeztető Kft",
          "Jogosult azonosítója:",
          "A12345",
          "3. Fogyasztó adatai",
          "Fogyasztó (előfizető, biztosított, vásárló, stb.) neve:",
          name,
          "Fogyasztó címe:",
          "Fogyasztó (vagy szerződés) azonosítója a jogosultnál:",
          id,
          "4. Teljesítés adatai",
          "Érvényesség kezdete:",
          "vége:",
          "_",
          "_",
          "_",
          "_",
          "Teljesítés felső értékhatára:",
          "Ft,",
          "azaz " + std::string(118, '.') + " forint",
          "5. Megbízás jellege",
          "Eredeti megbízás",
          "Megszüntetés",
          "Módosítás",
          "a.)  Érvényesség vége módosítás",
          "b.)  Teljesítés felső értékhatárának módosítása",
          "c.)  Az a.) és b.) eggyüttes módosítása",
          "6.",
          "Nyilatkozat"};
}

// ---------------------------------------------------------------- the form

TEST_F(BankForms, EveryPersonGetsTwoIdenticalFormsWithThePayeeHisNameAndHisConsumerId) {
  boxes.answer(2);  // no instructions
  readList();
  run(kEveryone);
  ASSERT_EQ(lists.size(), 1u);
  const auto& pages = lists[0];
  ASSERT_EQ(pages.size(), 4u) << "two copies for each person, whatever his payment mode";
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{kInstructionsQuestion});
  EXPECT_EQ(boxes.shown()[0].defaultButton, 2) << "No is the default";

  // The person's texts as drawn: names trimmed, the payee id and the identifier as stored,
  // the organisation's short code keeping its blanks.
  const auto texts = apptest::drawnTexts(pages[0]);
  const auto at = [&](const std::string& t) {
    return std::find_if(texts.begin(), texts.end(), [&](const apptest::Drawn& d) { return d.text == t; });
  };
  ASSERT_NE(at("Kiss Anna"), texts.end());
  EXPECT_EQ(at("Kiss Anna")->x, 250);
  ASSERT_NE(at("  A12345"), texts.end()) << "the payee id as stored (the page store drops trailing blanks)";
  ASSERT_NE(at("AB   00001"), texts.end()) << ::testing::PrintToString(apptest::drawnLines(pages[0]));
  ASSERT_NE(at("Városi Étkeztető Kft"), texts.end());

  // The page's texts in drawing order, up to the declaration.
  auto lines = apptest::drawnLines(pages[0]);
  const auto expected = formTexts("Kiss Anna", "AB   00001");
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + long(expected.size())), expected);
  // The declaration wrapped at 200, no line beginning with a blank, nothing lost.
  std::string declaration;
  std::size_t i = expected.size();
  for (; i < lines.size() && !lines[i].starts_with("Kelt:"); ++i) {
    declaration += " " + lines[i];
    EXPECT_NE(texts[i].text.front(), ' ') << texts[i].text;
  }
  EXPECT_GT(i - expected.size(), 3u);
  EXPECT_TRUE(squeezed(declaration).starts_with("Jelen nyomtatvány kitöltésével és aláírásával felhatalmazom " +
                                                std::string(47, '.') + " bankot arra"))
      << declaration;
  EXPECT_TRUE(squeezed(declaration).ends_with("csak a fogyasztó kaphat értesítést."));
  const std::string kelt = "Kelt: " + std::string(21, '.') + " ,";
  const std::vector<std::string> tail{kelt, ".év", ".hó", ".nap", kelt, ".év", ".hó", ".nap",
                                      "Bankszámlatulajdonos aláírása", "Átvevő hivatalos aláírása"};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + long(i), lines.end()), tail);
  for (std::size_t k = expected.size(); k < i; ++k) EXPECT_EQ(texts[k].x, 200) << texts[k].text;

  // The account number: three groups of eight boxes from x 250, 635 and 1020, the "_" at
  // 610 and 995 23 below their top; six frames stacked down the page.
  const auto all = boxesOf(pages[0]);
  std::vector<std::array<double, 4>> frames, chars;
  for (const auto& b : all) (b[0] == 150 && b[2] == 1900 ? frames : chars).push_back(b);
  ASSERT_EQ(frames.size(), 6u);
  for (std::size_t f = 1; f < frames.size(); ++f)
    EXPECT_LT(frames[f][3], frames[f - 1][1]) << "frame " << f + 1 << " begins below frame " << f;
  EXPECT_EQ(chars.size(), 32u + 24 + 35 + 16 + 10 + 5 + 16) << "every box of the form";
  for (const auto& b : chars) EXPECT_EQ((std::array<double, 2>{b[2] - b[0], b[1] - b[3]}), (std::array<double, 2>{35, 45}));
  const auto account = std::find_if(chars.begin(), chars.end(), [&](const auto& b) { return b[1] != chars[0][1]; });
  ASSERT_NE(account, chars.end());
  for (int k = 0; k < 24; ++k) EXPECT_EQ((account + k)->at(0), 250 + 45 * k + 25 * (k / 8)) << k;
  const auto underscores = std::count_if(texts.begin(), texts.end(), [&](const apptest::Drawn& d) {
    return d.text == "_" && (d.x == 610 || d.x == 995) && d.y == (*account)[1] - 23;
  });
  EXPECT_EQ(underscores, 2);

  // Copy 2 is copy 1; the second person's pages differ only in his texts.
  EXPECT_EQ(drawing(pages[1]), drawing(pages[0]));
  EXPECT_EQ(drawing(pages[3]), drawing(pages[2]));
  EXPECT_EQ(layout(pages[2]), layout(pages[1]));
  const auto second = apptest::drawnLines(pages[2]);
  EXPECT_NE(std::find(second.begin(), second.end(), "Nagy Béla"), second.end());
  EXPECT_NE(std::find(second.begin(), second.end(), "AB   00002"), second.end());

  EXPECT_EQ(events().back(), "A|" + std::string(kAuthorizationEvent));
  EXPECT_TRUE(platform::pub<bool>("kilephet")) << "the menu is released";
  EXPECT_EQ(db::SELECT("ATORZS"), 0);
  EXPECT_EQ(db::SELECT("CNEV"), 0);
}

TEST_F(BankForms, TheConsumerIdIsTheOrganisationsCodeAndThePersonsAsStored) {
  struct Case {
    std::string code, person;
    bool murva;
    std::string id;
  };
  for (const Case& c : {Case{"12345", "00007", false, "1234500007"}, Case{"AB   ", "00007", false, "AB   00007"},
                        Case{"ABC", "00007", true, "EABC-00007"}, Case{"A  ", "00007", true, "EA  -00007"},
                        Case{"     ", "     ", false, "          "}})
    EXPECT_EQ(consumerId(c.code, c.person, c.murva), c.id) << c.code;

  // The edition with the three-character code, end to end, after a run in another edition:
  // the parts laid out then are not taken for this run's.
  d.remove("atorzs", "KOD", "00002");
  readList();
  run(kEveryone);
  platform::setPub("p_valtozat", Value("MURVA"));
  d.editionTable("cnev", "MURVA");
  d.company({{"GAMESZKOD", Value("XYZ")}, {"GAMESZNEV", Value("Új Gamesz")}});
  readList();
  run(kEveryone);
  ASSERT_EQ(lists.size(), 2u);
  ASSERT_EQ(lists[1].size(), 2u);
  const auto lines = apptest::drawnLines(lists[1][0]);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "EXYZ-00001"), lines.end()) << ::testing::PrintToString(lines);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Új Gamesz"), lines.end());
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "Városi Étkeztető Kft"), lines.end());
}

TEST_F(BankForms, AnEmptyPersonTableOrAChooserLeftAtOnceDrawsNoFormButIsLogged) {
  // Choosing: left at once, no question and no list.
  apptest::pickPerson(*steps, "");
  run(kChosen);
  EXPECT_TRUE(boxes.texts().empty());
  EXPECT_EQ(events().back(), "A|" + std::string(kAuthorizationEvent));
  EXPECT_TRUE(platform::pub<bool>("kilephet"));

  // Every person of an empty table: the list has no form on it.
  d.clear("atorzs");
  readList();
  run(kEveryone);
  ASSERT_EQ(lists.size(), 1u);
  for (const auto& page : lists[0]) EXPECT_TRUE(apptest::drawnTexts(page).empty());
  const auto logged = events();
  EXPECT_EQ(std::count(logged.begin(), logged.end(), "A|" + std::string(kAuthorizationEvent)), 2);
}

TEST_F(BankForms, PictureOfAnAuthorizationFormInThePreview) {
  d.remove("atorzs", "KOD", "00002");
  readList("BankAuthorizationFormPicture");
  run(kEveryone);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].size(), 2u);
}

// ---------------------------------------------------------------- lists of a choosing run

TEST_F(BankForms, EachChosenPersonGetsAListAndTheInstructionsRecordedAtTheFirstYesAreTheSameEverywhere) {
  // The first person without instructions, then two with them.
  apptest::pickPerson(*steps, "00001");
  readList();
  apptest::pickPerson(*steps, "00002");
  readList();
  apptest::pickPerson(*steps, "00001");
  readList();
  apptest::pickPerson(*steps, "");
  boxes.answer(2);
  boxes.answer(1);
  boxes.answer(1);
  run(kChosen);
  ASSERT_EQ(lists.size(), 3u);
  ASSERT_EQ(lists[0].size(), 2u);
  ASSERT_EQ(lists[1].size(), 3u);
  ASSERT_EQ(lists[2].size(), 3u);
  EXPECT_EQ(boxes.texts().size(), 3u);

  // Each list takes the same five fonts once, on its first page, in one order; every font
  // a page switches to is one of them.
  for (const auto& list : lists) {
    std::vector<std::string> fonts;
    for (std::size_t p = 0; p < list.size(); ++p)
      for (const auto& l : list[p]) {
        if (l.rfind("FONT", 0) == 0) {
          EXPECT_EQ(p, 0u) << "a font taken again on page " << p + 1;
          fonts.push_back(l);
        }
        if (l.rfind("FOVA", 0) == 0) {
          EXPECT_LE(num(l, 5, 3), 5) << l;
        }
      }
    ASSERT_EQ(fonts.size(), 5u);
    EXPECT_EQ(fonts, [&] {
      std::vector<std::string> first;
      for (const auto& l : lists[0][0])
        if (l.rfind("FONT", 0) == 0) first.push_back(l);
      return first;
    }());
  }
  std::vector<std::string> names;
  for (const auto& l : lists[0][0])
    if (l.rfind("FONT", 0) == 0)
      for (const char* n : {"10.Arial Bold", "10.Arial", "8.Arial", "8.Times New Roman Bold", "8.Times New Roman"})
        if (l.find(n) != std::string::npos) {
          names.push_back(n);
          break;
        }
  EXPECT_EQ(names, (std::vector<std::string>{"10.Arial", "10.Arial Bold", "8.Arial", "8.Times New Roman",
                                             "8.Times New Roman Bold"}));

  // The fixed parts, recorded in the first list, stand where they stood there; so does the
  // person's section.
  EXPECT_EQ(layout(lists[1][0]), layout(lists[0][0]));
  EXPECT_EQ(drawing(lists[2][0]), drawing(lists[0][0]));
  EXPECT_EQ(drawing(lists[2][1]), drawing(lists[0][0]));

  // The instructions: recorded in the second list, the same in the third.
  const Page& instructions = lists[1][2];
  EXPECT_EQ(drawing(lists[2][2]), drawing(instructions));
  const auto texts = apptest::drawnTexts(instructions);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].text, "KITÖLTÉSI UTASÍTÁS");
  EXPECT_GT(texts[0].x, 400) << "centred";
  std::vector<std::string> headings;
  std::string all;
  for (const auto& t : texts) {
    EXPECT_TRUE(t.x == 200 || t.x == 250 || &t == &texts[0]) << t.text;
    EXPECT_NE(t.text.front(), ' ') << t.text;
    if (t.text.starts_with("I.") || t.text.starts_with("II.") || t.text.starts_with("III.")) headings.push_back(t.text);
    all += " " + t.text;
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"I. Felhatalmazási megbízás kezdeményezése",
                                                "II. Meglévő felhatalmazási megbízás módosítása",
                                                "III. Meglévő felhatalmazási megbízás megszüntetése"}));
  const auto underlines = std::count_if(instructions.begin(), instructions.end(),
                                        [](const std::string& l) { return l.rfind("LINE", 0) == 0; });
  EXPECT_EQ(underlines, 3) << "the three main headings underlined";
  // Nothing of the paragraphs lost in the wrapping.
  for (const char* piece :
       {"FELHATALMAZÁS CSOPORTOS BESZEDÉSI MEGBÍZÁS TELJESÍTÉSÉRE című nyomtatvány kitöltésével a "
        "bankszámlatulajdonos felhatalmazza számlavezető bankját",
        "adatcsoportokat kell kitölteni a rendelkezésére álló számlán szereplő adatok fel-használásával írógéppel",
        "1. Bankszámlatulajdonos adatai Kitöltendő a \"Bankszámlatulajdonos neve\" maximum 32 jel",
        "Amennyiben a beszedni kívánt összeg ezt a limitet meghaladja",
        "A \"Megszüntetést\" követő négyzetbe \"X\" jelet kell írni. 6. Lásd I./ 6. pont."})
    EXPECT_NE(squeezed(all).find(piece), std::string::npos) << piece;
  EXPECT_TRUE(squeezed(all).ends_with("6. Lásd I./ 6. pont.")) << "the last item last";
}

// ---------------------------------------------------------------- on paper

TEST_F(BankForms, ThePrintedListsCarryTheFormInArialAndTheInstructionsInTimesInEveryList) {
  platform::setPub("pub_pshow", Value(false));
  const std::string folder = d.base() + "pdf/";
  platform::print::setPdfFolder(folder);
  // The instructions only in the second list: its fragments were recorded in the first.
  apptest::pickPerson(*steps, "00002");
  apptest::pickPerson(*steps, "00001");
  apptest::pickPerson(*steps, "");
  boxes.answer(2);
  boxes.answer(1);
  run(kChosen);
  std::vector<std::string> pdfs;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".pdf") pdfs.push_back(e.path().string());
  std::sort(pdfs.begin(), pdfs.end());
  ASSERT_EQ(pdfs.size(), 2u);
  const std::string first = apptest::pdfText(pdfs[0]), second = apptest::pdfText(pdfs[1]);
  EXPECT_EQ(std::count(first.begin(), first.end(), '\f'), 2);
  EXPECT_EQ(std::count(second.begin(), second.end(), '\f'), 3);
  EXPECT_NE(squeezed(first).find("Nagy Béla"), std::string::npos);
  EXPECT_NE(squeezed(first).find("AB 00002"), std::string::npos);
  EXPECT_EQ(first.find("KITÖLTÉSI"), std::string::npos);
  EXPECT_NE(squeezed(second).find("Kiss Anna"), std::string::npos);
  EXPECT_NE(squeezed(second).find("Városi Étkeztető Kft"), std::string::npos) << "the payee recorded in the first list";
  EXPECT_NE(squeezed(second).find("KITÖLTÉSI UTASÍTÁS"), std::string::npos);
  EXPECT_NE(squeezed(second).find("A \"Megszüntetést\" követő négyzetbe \"X\" jelet kell írni."), std::string::npos);
  // The faces each page is set in: the forms in Arial and Arial Bold, the instructions in
  // Times New Roman and its bold (their metric twins here).
  EXPECT_EQ(pageFonts(pdfs[0], 1), (std::set<std::string>{"LiberationSans", "LiberationSans-Bold"}));
  for (int page : {1, 2})
    EXPECT_EQ(pageFonts(pdfs[1], page), (std::set<std::string>{"LiberationSans", "LiberationSans-Bold"})) << page;
  EXPECT_EQ(pageFonts(pdfs[1], 3), (std::set<std::string>{"LiberationSerif", "LiberationSerif-Bold"}));
}

}  // namespace
