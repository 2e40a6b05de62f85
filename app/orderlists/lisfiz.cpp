/*
 * Prints the amounts to pay for the meals of a period, summed from the person up to the whole
 * firm, in one of three arrangements chosen by tipus. makeList copies the selected day orders into
 * WORK, walk reads them in index order and SZAMOL adds each meal to the person's figures. When the
 * break key changes, FOKOZAT closes the finished levels from the person upwards and LAPDOBO renews
 * the headings. They share one FizRun, whose figure vectors run parallel with one place per menu,
 * and whose kulcs, mnev and mfizmod describe the open block until it is closed.
 */
#include "app/orderlists/lisfiz.h"

#include <optional>

#include "app/common/calendar.h"
#include "app/common/codelookup.h"
#include "app/common/period.h"
#include "app/orderlists/listparts.h"
#include "app/orderlists/szurok2.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/textlist/document.h"

namespace dorvanw::orderlists {

namespace db = platform::db;
using platform::PADC;
using platform::SPACE;
using platform::STR;
using platform::SUBSTR;
using platform::Value;
using Row = kerno::MyPreview::HeaderRow;

namespace {

constexpr int kTextWidth = 77;

// The line of a header field after a seek of code in the table: code, three blanks and the
// trimmed name; a code not found leaves the blank fields of the table's end.
std::string codeLine(const char* alias, const std::string& code, const char* nameField) {
  // The table stays selected afterwards, so a caller has to select its own area again, as LAPDOBO
  // does with WORK.
  db::DBSELECTAREA(alias);
  shell::seekKey(Value(code));
  return fieldText("KOD") + "   " + platform::ALLTRIM(fieldText(nameField));
}

// One line of the list on the graphic page (a page break with the header first when the
// page is nearly full) or in the document.
void output(FizRun& run, const std::string& line) {
  if (run.graphic()) {
    run.obi->fejlec(run.fejt, 200);
    run.obi->print(line, std::nullopt, std::nullopt, run.fsorc);
  } else {
    run.lista1->addline(line);
  }
}

// The menu line of levels 2 to 5: the label on a block's first line.
std::string levelLine(FizRun& run, const char* label, std::size_t i, const FizRun::Figure& f) {
  // 37 is the width of the lead on a person's line: code 5, a blank, name 30, a blank. Menu names
  // and figures of all levels therefore stand under each other.
  std::string lead = SPACE(37);
  if (run.elso) {
    lead = platform::PADL(label, 36) + " ";
    run.elso = false;
  }
  return lead + platform::PADR(run.megntmb[i], 20) + STR(f.count, 6) + SPACE(9) + STR(f.amount, 12, 2);
}

std::string totalLine(int lead, const char* stars, double total) {
  // The lead shrinks as the stars grow: 60+2, 58+4, 56+6 and 53+9 all make 62. With ten blanks and
  // a figure of 12 the total ends at column 84, where the menu lines end too (37+20+6+9+12).
  return SPACE(lead) + stars + SPACE(10) + STR(total, 12, 2);
}

// Levels 2 to 5: prints the level's menu lines from `from` (only when print allows), adds
// them into `into` (when given) and clears `from` (when asked); the number of menus.
int closeLevel(FizRun& run, const char* label, std::vector<FizRun::Figure>& from, std::vector<FizRun::Figure>* into,
               bool print, bool clear, double& total) {
  int handled = 0;
  for (std::size_t i = 0; i < run.db(); ++i) {
    FizRun::Figure& f = from[i];
    // A menu counts as unused when its count is zero, not its amount, so meals that cost nothing
    // still get their line.
    if (f.count == 0) continue;
    // levelLine also clears run.elso, even when the line is not printed; FOKOZAT sets it again
    // after the level.
    const std::string line = levelLine(run, label, i, f);
    if (print) output(run, line);
    // Lines are counted and summed whether printed or not, and the transfer to the next level does
    // not depend on print either. A level that is kept off the paper still reaches the totals
    // above it.
    ++handled;
    total += f.amount;
    if (into) {
      (*into)[i].count += f.count;
      (*into)[i].amount += f.amount;
    }
    if (clear) f = {};
  }
  return handled;
}

void countHead(FizRun& run) {
  const std::string& m = run.mfizmod;
  // Runs once for each person block that has a figure, so a person with orders in two groups is
  // counted in both. A letter other than K, U, C and J goes into fo0.
  int& n = m == "K" ? run.fokp : m == "U" ? run.fout : m == "C" ? run.focs : m == "J" ? run.fojo : run.fo0;
  ++n;
}

void personLevel(FizRun& run) {
  // The person code follows the other parts of the key: after site 2 and group 3 it begins at 6,
  // after site 2 and addressee 5 at 8, after site 2, payment mode 1 and group 3 at 7.
  const std::size_t codeAt = run.tipus == 1 ? 6 : run.tipus == 2 ? 8 : 7;
  double total = 0;
  int handled = 0;
  auto line = [](const std::string& name, double count, double fee, double amount) {
    return platform::PADR(name, 20) + STR(count, 6) + STR(fee, 9, 2) + STR(amount, 12, 2);
  };
  for (std::size_t i = 0; i < run.db(); ++i) {
    FizRun::PersonFigure& e = run.egy[i];
    // Skipping the menu also skips its entries in bovit. None can be lost that way, since SZAMOL
    // adds one only when the menu already has a main figure.
    if (e.count == 0) continue;
    std::string lead = SPACE(37);
    if (run.elso) {
      // kulcs and mnev still belong to the finished person here, because walk replaces them only
      // after the levels have been closed.
      lead = SUBSTR(run.kulcs, static_cast<long>(codeAt), 5) + " " + run.mnev + " ";
      countHead(run);
      run.elso = false;
    } else if (run.graphic()) {
      // The person's further lines follow at single spacing.
      run.obi->magszor = 1;
    }
    output(run, lead + line(run.megntmb[i], e.count, e.fee, e.amount));
    ++handled;
    ++run.tetelsor;
    total += e.amount;
    run.ig[i].count += e.count;
    run.ig[i].amount += e.amount;
    // The main figure is emptied for the next person, while bovit is left as it is; walk clears it
    // once all levels of the break are closed.
    e = {};
    // The same menu at another fee gets a line of its own directly below, and is added to the same
    // place of the next level, where fees are no longer kept apart.
    for (const FizRun::Extra& b : run.bovit) {
      if (b.menu != run.menutmb[i]) continue;
      output(run, SPACE(37) + line(b.name, b.count, b.fee, b.amount));
      run.ig[i].count += b.count;
      run.ig[i].amount += b.amount;
      total += b.amount;
      ++handled;
      ++run.tetelsor;
    }
  }
  // A single line is its own total. With lines of 1000 and 300, a dashed line with 1300 follows.
  if (handled > 1) {
    output(run, SPACE(37) + platform::REPLICATE("-", 35) + STR(total, 12, 2));
    // The next block starts at a line and a fifth.
    if (run.graphic()) run.obi->magszor = 1.2;
  }
  run.elso = true;
}

// The break key of the work row: site + group + person (mode 1), site + addressee + person
// (mode 2), site + payment mode + group + person (mode 3).
std::string breakKey(int tipus) {
  // walk, personLevel and LAPDOBO cut this key by position, so each part must keep its full field
  // width, blanks included. A change in the order or width of the parts has to be made in all of
  // them.
  const std::string site = fieldText("TPH"), person = fieldText("KOD");
  if (tipus == 2) return site + fieldText("SKOD") + person;
  if (tipus == 3) return site + fieldText("FKOD") + fieldText("IKOD") + person;
  return site + fieldText("IKOD") + person;
}

// The payment-mode letter of the work row's person; "0" when the day costs nothing.
std::string payLetter() {
  double fees = 0;
  for (const char* f : {"TFT1", "TFT2", "TFT3", "TFT4", "TFT5"}) fees += fieldNumber(f);
  // The five slot fees of the row are added: one paid meal is enough for a payment letter. Codes
  // 2, 3 and 4 have letters of their own, and any other code, a blank one included, becomes K.
  if (fees == 0) return "0";
  const std::string code = fieldText("FKOD");
  return code == "2" ? "U" : code == "3" ? "C" : code == "4" ? "J" : "K";
}

std::vector<db::FieldSpec> workFields(int tipus) {
  std::vector<db::FieldSpec> f{{"KOD", 'C', 5, 0}, {"NEV", 'C', 30, 0}, {"SKOD", 'C', 5, 0}};
  // These two columns exist only in mode 2, and takeDayOrder fills them only in that mode; the two
  // conditions must stay the same.
  if (tipus == 2) {
    f.push_back({"SKODNEV", 'C', 40, 0});
    f.push_back({"SKODCIM", 'C', 70, 0});
  }
  for (db::FieldSpec s : std::vector<db::FieldSpec>{
           {"FKOD", 'C', 1, 0}, {"IKOD", 'C', 3, 0}, {"TPH", 'C', 2, 0}, {"DAT", 'D', 8, 0}, {"TMOD", 'C', 1, 0}})
    f.push_back(s);
  for (int i = 1; i <= 5; ++i) f.push_back({"MENU" + std::to_string(i), 'C', 4, 0});
  for (int i = 1; i <= 5; ++i) f.push_back({"TFT" + std::to_string(i), 'N', 7, 2});
  return f;
}

const char* workKey(int tipus) {
  // In modes 1 and 3 the name comes before the code, so persons are listed by name within their
  // group and the code keeps the rows of namesakes apart.
  return tipus == 1 ? "TPH+IKOD+NEV+KOD" : tipus == 2 ? "TPH+SKODNEV+KOD" : "TPH+FKOD+IKOD+NEV+KOD";
}

// One selected day order into the work table, with its person's name, addressee and
// payment mode (empty for a person without a record).
void takeDayOrder(int tipus) {
  // The seek is made for the position it leaves in atorzs: name, addressee code and payment mode
  // are read through ATORZS-> below.
  shell::JIXSEEK("atorzs", db::fieldGetByName("KOD"), "Found()");
  std::string addressee = " ", address = " ";
  if (tipus == 2) {
    db::DBSELECTAREA("SZAMLA");
    if (shell::seekKey(db::fieldGetByName("ATORZS->SKOD"))) {
      addressee = fieldText("SESZOV");
      address = platform::ALLTRIM(fieldText("IRSZ")) + " " + platform::ALLTRIM(fieldText("VAROS")) + " " +
                platform::ALLTRIM(fieldText("CIM"));
    }
  }
  db::DBSELECTAREA("IGTORZS");
  // All values are collected while IGTORZS is selected and written only after ADD_REC in WORK, as
  // field names without an alias refer to the selected table.
  std::vector<std::pair<std::string, Value>> values{
      {"KOD", db::fieldGetByName("KOD")},          {"NEV", db::fieldGetByName("ATORZS->NEV")},
      {"SKOD", db::fieldGetByName("ATORZS->SKOD")}, {"FKOD", db::fieldGetByName("ATORZS->FKOD")},
      {"IKOD", db::fieldGetByName("IKOD")},        {"TPH", db::fieldGetByName("TPH")},
      {"DAT", db::fieldGetByName("DAT")},          {"TMOD", db::fieldGetByName("TMOD")}};
  for (int i = 1; i <= 5; ++i)
    for (const char* f : {"MENU", "TFT"}) {
      const std::string name = f + std::to_string(i);
      values.push_back({name, db::fieldGetByName(name)});
    }
  if (tipus == 2) {
    values.push_back({"SKODNEV", Value(addressee)});
    values.push_back({"SKODCIM", Value(address)});
  }
  db::DBSELECTAREA("WORK");
  kerno::ADD_REC();
  for (const auto& [name, value] : values) db::fieldPutByName(name, value);
}

// The names of the payment modes by their codes "1" to "4"; a row of another code has no
// place in the list and is passed over.
std::array<std::string, 4> paymentModeNames() {
  std::array<std::string, 4> names{};
  db::DBSELECTAREA("FIZMOD");
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    const std::string code = platform::ALLTRIM(fieldText("SEKUL"));
    if (code.size() == 1 && code[0] >= '1' && code[0] <= '4')
      names[static_cast<std::size_t>(code[0] - '1')] = platform::ALLTRIM(fieldText("SESZOV"));
  }
  return names;
}

void loadMenus(FizRun& run) {
  NYIT_EXTRA(Value(0), "MENU");
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    run.menutmb.push_back(fieldText("MENUK"));
    run.megntmb.push_back(platform::LEFT(fieldText("NEV"), 20));
  }
  // The vectors can be sized only now, when the number of menus is known. Place i means the same
  // menu in menutmb, megntmb, egy and the four level vectors.
  run.egy.assign(run.db(), {});
  for (auto* level : {&run.ig, &run.tel, &run.ceg, &run.vev}) level->assign(run.db(), {});
}

// The walk over the work table with its control breaks.
void walk(FizRun& run, kerno::CSIKBOX& bar) {
  long done = 0;
  db::DBSELECTAREA("WORK");
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA("WORK"), db::DBSKIP(1)) {
    bar.halad(static_cast<double>(++done));
    const std::string hass = breakKey(run.tipus);
    if (hass != run.kulcs) {
      const std::string& k = run.kulcs;
      // Levels are closed from 1 upwards because each hands its figures to the next; in another
      // order a higher level would print before the last person had been added.
      auto close = [&](int top) {
        for (int level = 1; level <= top; ++level) FOKOZAT(run, level);
      };
      // The outermost part is tested first: the same group code can occur at two sites, and a test
      // of the group alone would miss the change. A new site closes four levels, a new group two,
      // a new person one.
      if (fieldText("TPH") != SUBSTR(k, 1, 2)) {
        close(4);
        LAPDOBO(run, 2, hass);
      } else if (run.tipus == 1 && fieldText("IKOD") != SUBSTR(k, 3, 3)) {
        close(2);
        LAPDOBO(run, 3, hass);
      } else if (run.tipus == 3 && fieldText("FKOD") != SUBSTR(k, 3, 1)) {
        close(3);
        LAPDOBO(run, 2, hass);
      } else if (run.tipus == 3 && fieldText("IKOD") != SUBSTR(k, 4, 3)) {
        // Within one site and payment mode a new group keeps the page if there is room, hence
        // heading level 3, while a new payment mode above asks for level 2 and a new page.
        close(2);
        LAPDOBO(run, 3, hass);
      } else if (run.tipus == 2 && fieldText("SKOD") != SUBSTR(k, 3, 5)) {
        close(2);
        LAPDOBO(run, 3, hass);
      } else {
        close(1);
      }
      // LAPDOBO and the levels come before these lines because they need the old block's data; the
      // new key, letter and an empty bovit then start the next person. The letter is taken from
      // the first row of that block.
      db::DBSELECTAREA("WORK");
      run.bovit.clear();
      run.kulcs = hass;
      run.mfizmod = payLetter();
    }
    run.mnev = fieldText("NEV");
    // Each ordered slot is paired with the fee field of the same number, so the menu in MENU2 is
    // charged with TFT2.
    forEachOrderedMenu([&](int slot, const std::string& menu) {
      SZAMOL(run, menu, fieldNumber(("TFT" + std::to_string(slot)).c_str()));
    });
  }
}

std::string headCountLine(const FizRun& run) {
  std::string line;
  const std::array<int, 4> counts{run.fokp, run.fout, run.focs, run.fojo};
  // The order of the counts must follow the codes "1" to "4" in fmodnev: K, U, C, J.
  for (std::size_t i = 0; i < 4; ++i) line += run.fmodnev[i] + ":" + STR(counts[i], 6) + "   ";
  return line + "   mentes:" + STR(run.fo0, 6);
}

// One list of the cycle from the confirmed filter.
void makeList(int tipus, const std::string& qfej, const ListFilter& f) {
  if (!createWorkTable(workFields(tipus), workKey(tipus))) return;
  FizRun run;
  run.tipus = tipus;
  run.qfej = qfej;
  for (const char* table : {"szamla", "fizmod"}) kerno::NYIT(Value(0), table, std::nullopt, std::nullopt, true);
  run.fmodnev = paymentModeNames();
  kerno::NYIT(Value(0), "atorzs", std::nullopt, std::nullopt, true);
  // Order 3 is the one JEGYLIS names too when it looks up a person by code.
  db::DBSETORDER(3);
  kerno::NYIT(Value(0), "igtorzs", std::nullopt, std::nullopt, true);
  run.qfej3 = periodHeading(f.kezd, f.veg);

  kerno::CSIKBOX bar;
  bar.create();
  forEachDayOrder(f, bar, "Adatgyüjtés " + qfej + " %", [&] {
    // forEachDayOrder is given the filter for its walk; the site and group ranges are tested here,
    // on the current order.
    if (inRanges(f, fieldText("TPH"), fieldText("IKOD"))) takeDayOrder(tipus);
  });
  loadMenus(run);

  db::DBSELECTAREA("WORK");
  db::DBGOTOP();
  bar.indul(static_cast<double>(db::RECCOUNT()), qfej + " %");
  // Key and letter are taken from the first row in advance, so walk sees no break there and does
  // not close empty levels.
  run.kulcs = breakKey(tipus);
  run.mfizmod = payLetter();
  std::unique_ptr<TextListRun> text;
  if (graphicLists()) {
    run.obi = startGraphicList(qfej);
    if (!run.obi) return;
    const ListFonts fonts = makeListFonts(*run.obi);
    run.fsors = fonts.small;
    run.fsorm = fonts.normal;
    run.fsormb = fonts.bold;
    run.fsorc = run.obi->font(std::string("10.Courier New"));
    run.obi->magszor = 1.2;
    // The fonts must be set before this call, since the heading rows store them. Level 1 only
    // builds the heading; it starts no page.
    LAPDOBO(run, 1, run.kulcs);
  } else {
    // The document does not exist yet: it is made from the heading lines that this call builds.
    // Level 1 therefore must not touch lista1, which is set just below and stays valid as long as
    // text lives.
    LAPDOBO(run, 1, run.kulcs);
    text = std::make_unique<TextListRun>(qfej, run.fejtText);
    run.lista1 = &text->doc();
  }
  run.elso = true;
  walk(run, bar);
  // walk closes a block only when a different one follows, so the last block is still open here.
  // Level 5, the whole firm, is closed nowhere else.
  for (int level = 1; level <= 5; ++level) FOKOZAT(run, level);
  bar.bezar();
  if (run.graphic()) {
    run.obi->lf();
    // In the small font: in the line font the counts would run off the page.
    run.obi->print("Létszám:", std::nullopt, std::nullopt, run.fsors);
    run.obi->eprint(headCountLine(run));
    kerno::GRALISTVEG(run.obi, 0);
  } else {
    text->show();
  }
}

}  // namespace

// Level 1 builds the heading, level 2 builds it and starts a page, level 3 changes only the group
// line. In mode 2 the addressee comes from the current WORK row, so that row must already belong
// to the new block; the other modes take their codes from key.
int LAPDOBO(FizRun& run, int level, const std::string& key) {
  const int tipus = run.tipus;
  const std::string siteLine = "Telep: " + codeLine("TELEP", SUBSTR(key, 1, 2), "NEV");
  std::string groupLine, payLine, address;
  if (tipus == 2) {
    db::DBSELECTAREA("WORK");
    groupLine = "Számla cimzett:  " + fieldText("SKOD") + "   " + platform::ALLTRIM(fieldText("SKODNEV"));
    address = fieldText("SKODCIM");
  } else {
    groupLine = "Csoport:  " + codeLine("IGENYLO", SUBSTR(key, tipus == 1 ? 3 : 4, 3), "NEV");
  }
  if (tipus == 3) {
    const std::string code = SUBSTR(key, 3, 1);
    if (code.size() == 1 && code[0] >= '1' && code[0] <= '4')
      payLine = "Fizetési mód:  " + code + " " + run.fmodnev[static_cast<std::size_t>(code[0] - '1')];
  }
  db::DBSELECTAREA("WORK");
  if (run.graphic()) {
    // This is the index of the group line in the rows built below: title, site, period, rule and
    // blank come before it, which gives 5, and the payment line of mode 3 makes it 6. A row added
    // to the heading must be counted here too.
    const std::size_t groupRow = tipus == 3 ? 6 : 5;
    if (level == 1 || level == 2) {
      run.fejt = {{false, {{run.qfej, 0, run.fsormb, 200}}}, {false, {{siteLine, 0, run.fsorm, 200}}}};
      if (tipus == 3) run.fejt.push_back({false, {{payLine, 0, run.fsorm, 200}}});
      run.fejt.push_back({false, {{run.qfej3, 0, run.fsorm, 200}}});
      run.fejt.push_back(Row::Rule());
      run.fejt.push_back({false, {{" ", 0}}});
      Row group{false, {{groupLine, 0, run.fsorm}}};
      if (tipus == 2) group.cells.push_back({address, 1000, run.fsors});
      run.fejt.push_back(group);
      if (level == 2) run.obi->fejlec(run.fejt);
    } else if (level == 3) {
      run.fejt[groupRow].cells[0].text = groupLine;
      if (tipus == 2) run.fejt[groupRow].cells[1].text = address;
      // When fejlec starts a page, the new heading already carries the group line. Otherwise it is
      // printed here, in the middle of the page.
      if (!run.obi->fejlec(run.fejt, 250)) {
        run.obi->lf();
        run.obi->print(groupLine, 0, std::nullopt, run.fsorm);
        if (tipus == 2) run.obi->print(address, 1000, 0, run.fsors);
      }
    }
  } else {
    // The text heading has blank lines around the site line and no rule, so the group line is at
    // 6, or at 7 with the payment line.
    const std::size_t groupRow = tipus == 3 ? 7 : 6;
    if (level == 1 || level == 2) {
      run.fejtText = {PADC(run.qfej, kTextWidth), " ", PADC(siteLine, kTextWidth), " "};
      if (tipus == 3) run.fejtText.push_back(PADC(payLine, kTextWidth));
      run.fejtText.push_back(PADC(run.qfej3, kTextWidth));
      run.fejtText.push_back(" ");
      run.fejtText.push_back(groupLine);
      if (level == 2) {
        run.lista1->setheader(run.fejtText);
        run.lista1->NewPage();
      }
    } else if (level == 3) {
      run.fejtText[groupRow] = groupLine;
      // The heading is renewed before the lines are added, so a page that begins later shows the
      // new group.
      run.lista1->setheader(run.fejtText);
      run.lista1->addline(" ");
      run.lista1->addline(groupLine);
    }
  }
  run.elso = true;
  return 0;
}

int SZAMOL(FizRun& run, const std::string& menu, double fee) {
  std::size_t i = 0;
  while (i < run.db() && run.menutmb[i] != menu) ++i;
  // A menu that the menu table lacks has no place in the vectors and is left out of the list.
  if (i == run.db()) return 0;
  FizRun::PersonFigure& e = run.egy[i];
  // The first fee met becomes the menu's main fee; another fee goes to bovit. Meals at 500, 500
  // and 300 give a main figure of 2 meals and 1000, and one extra entry of 1 meal and 300. Looking
  // through bovit first keeps one entry for each pair of menu and fee.
  if (e.fee == fee || e.fee == 0) {
    e.count += 1;
    e.fee = fee;
    e.amount += fee;
    return 0;
  }
  for (FizRun::Extra& b : run.bovit)
    if (b.menu == menu && b.fee == fee) {
      b.count += 1;
      b.amount += fee;
      return 0;
    }
  run.bovit.push_back({run.menutmb[i], run.megntmb[i], 1, fee, fee});
  return 0;
}

// Each level prints its figures, adds them to the next vector and empties its own: egy to ig, ig
// to tel, tel to ceg, ceg to vev. A total line follows at levels 2 to 4 only when more than one
// menu was summed.
int FOKOZAT(FizRun& run, int level) {
  double total = 0;
  switch (level) {
    case 1:
      personLevel(run);
      break;
    case 2: {
      // A block made of a single person line repeats nothing.
      const int handled = closeLevel(run, run.tipus == 2 ? "** Számla:" : "** Csoport:", run.ig, &run.tel,
                                     run.tetelsor > 1, true, total);
      if (handled > 1) output(run, totalLine(60, "**", total));
      run.elso = true;
      // tetelsor counts the person lines of one group or addressee, so it starts again from zero
      // here and not at each person.
      run.tetelsor = 0;
      break;
    }
    case 3: {
      const int handled =
          closeLevel(run, run.tipus == 3 ? "**** Fizetési mód:" : "**** Telep  :", run.tel, &run.ceg, true, true, total);
      if (handled > 1) output(run, totalLine(58, "****", total));
      run.elso = true;
      break;
    }
    case 4:
      if (run.tipus == 3) {
        const int handled = closeLevel(run, "****** Telep  :", run.ceg, &run.vev, true, true, total);
        if (handled > 1) output(run, totalLine(56, "******", total));
        run.elso = true;
      } else {
        // In modes 1 and 2 the site has already been printed at level 3, so this level only passes
        // the figures on, without a line.
        for (std::size_t i = 0; i < run.db(); ++i) {
          run.vev[i].count += run.ceg[i].count;
          run.vev[i].amount += run.ceg[i].amount;
          run.ceg[i] = {};
        }
      }
      break;
    case 5:
      // There is no level above, so nothing is handed on or emptied. The total is printed even for
      // a single menu or an empty list.
      closeLevel(run, "*********** Cég:", run.vev, nullptr, true, false, total);
      output(run, totalLine(53, "*********", total));
      run.elso = true;
      break;
    default:
      break;
  }
  return 0;
}

void LIS_FIZ(int tipus) {
  const std::string qegy =
      tipus == 1 ? " személyek szerint " : tipus == 2 ? " számla címzett szerint " : " fizetésimód szerint ";
  // The same title heads the list and labels the progress bar. A tipus other than 1 or 2 gets the
  // wording of mode 3.
  const std::string qfej = " Fizetendő összeg ==>" + qegy;
  runListCycles(qfej, [&](const ListFilter& f) { makeList(tipus, qfej, f); });
}

}  // namespace dorvanw::orderlists
