/*
 * Prints the authorisation form for collective debits, two copies per person, for people picked
 * one at a time or for the person table in one list. OTPSZER reads the payee from cnev into an
 * AuthorizationRun, which carries the list, its fonts and the fragment files from call to call.
 * OTPSZER1 lays out one copy: the parts above and below the consumer's section hold nothing
 * personal, so they are recorded once in scratch files and then placed on each copy, with only the
 * consumer's section laid out anew between them. This relies on equal font numbers in every list
 * and an equal height of that section for everybody.
 */
#include "app/bank/authorizationforms.h"

#include <string>

#include "app/bank/fillinginstructions.h"
#include "app/persons/ember_val.h"
#include "app/shell/menutask.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/nyit.h"
#include "proclib/table/wrkfile.h"

namespace dorvanw::bank {

namespace db = platform::db;
using platform::Value;

namespace {

const char* const kDeclaration =
    "Jelen nyomtatvány kitöltésével és aláírásával felhatalmazom ............................................... "
    "bankot arra, hogy a fentebb megjelölt jogosultat az általam benyújtott felhatalmazásról értesítse és "
    "bankszámlámat a jogosult által benyújtott beszedési megbízás alapján - megbízásom keretei között - "
    "megterhelje. Felhatalmazásomat az ismertetett és átadott kitöltési útmutató ismeretében adtam meg. Tudomásul "
    "veszem, hogy a felhatalmazási megbízás elfogadásáról, a beszedés megkezdésének tényleges időpontjáról, illetve "
    "elutasításáról és annak okáról a beszedésre jogosulttól csak a fogyasztó kaphat értesítést.";

// Reads from whichever table is selected at the moment, so the caller selects or opens the right
// one first.
std::string field(const char* name) { return db::fieldGetByName(name).textOr(); }

// A section's frame from 15 below the current line up to its remembered top.
void frame(kerno::MyPreview& o, double top) { o.box({150, o.ypos - 15}, {1900, top}); }

// Three groups of boxes (an account number; a date as year, month and day) with a "_"
// between the groups, drop below their top; the current line stays at the boxes' top.
void boxGroups(kerno::MyPreview& o, double x, double top, double drop, const int (&groups)[3]) {
  // With {8, 8, 8} from x 250 the first group ends at 250 + 8 * 45 = 610, where the "_" goes; the
  // next groups start at 635 and 1020. The last group gets no "_" after it.
  for (int g = 0; g < 3; ++g) {
    x = KOCKAK(o, x, top, groups[g]);
    if (g == 2) break;
    o.ypos = top - drop;
    o.eprint("_", x, 0);
    o.ypos = top;
    x += 25;
  }
}

// Title, the account holder's section and the payee's section.
void upperPart(AuthorizationRun& run) {
  // Recorded once and placed for everybody, so only values that hold for the whole run, such as
  // the payee's, may be printed here.
  kerno::MyPreview& o = *run.ops;
  o.print("FELHATALMAZÁS CSOPORTOS BESZEDÉSI MEGBÍZÁS TELJESÍTÉSÉRE", 200, std::nullopt, run.fmb, 200, 1900);
  o.lf();
  o.lf();
  // The top is kept because the frame is drawn last, when the section's lower edge is known.
  double top = o.ypos;
  o.print("1. Bankszámlatulajdonos", 200, std::nullopt, run.fmb);
  o.print("Bankszámlatulajdonos neve: ", 250, std::nullopt, run.fs);
  o.lf();
  KOCKAK(o, 250, o.ypos, 32);
  o.lf();
  o.lf();
  o.print("Bankszámla száma: ", 250, std::nullopt, run.fs);
  o.lf();
  boxGroups(o, 250, o.ypos, 23, {8, 8, 8});
  o.lf();
  o.lf();
  o.lf();
  o.box({150, o.ypos}, {1900, top});
  o.lf();
  top = o.ypos;
  o.print("2. Jogosult adatai", 200, std::nullopt, run.fmb);
  o.print("Jogosult (közszolgáltató, díjbeszedő, biztosító, eladó, stb.) neve:", 250, std::nullopt, run.fs);
  o.lf();
  o.print(run.payeeName, 250, std::nullopt, run.fm);
  o.lf();
  o.print("Jogosult azonosítója: ", 250, std::nullopt, run.fs);
  o.lf();
  o.print(run.payeeId, 250, std::nullopt, run.fm);
  o.lf();
  frame(o, top);
}

// The person's own section: the only part laid out for every page.
void personPart(AuthorizationRun& run) {
  // Must take the same height for every person: the part below was recorded at the position the
  // first person's section ended at, and does not move with a longer one.
  kerno::MyPreview& o = *run.ops;
  o.lf();
  const double top = o.ypos;
  o.print("3. Fogyasztó adatai", 200, std::nullopt, run.fmb);
  o.print("Fogyasztó (előfizető, biztosított, vásárló, stb.) neve:", 250, std::nullopt, run.fs);
  o.lf();
  o.print(platform::ALLTRIM(field("NEV")), 250, std::nullopt, run.fm);
  o.lf();
  o.print("Fogyasztó címe: ", 250, std::nullopt, run.fs);
  o.lf();
  // The address is left to be written by hand; 35 boxes from 250 end at x 1815, inside the frame's
  // right edge at 1900.
  KOCKAK(o, 250, o.ypos, 35);
  o.lf();
  o.lf();
  o.print("Fogyasztó (vagy szerződés) azonosítója a jogosultnál: ", 250, std::nullopt, run.fs);
  o.lf();
  o.print(consumerId(run.orgCode, field("KOD"), run.murva), 250, std::nullopt, run.fm);
  o.lf();
  frame(o, top);
}

// The order's details, its kind, and the declaration with dates and signatures.
void lowerPart(AuthorizationRun& run) {
  kerno::MyPreview& o = *run.ops;
  o.lf();
  double top = o.ypos;
  o.print("4. Teljesítés adatai", 200, std::nullopt, run.fmb);
  o.print("Érvényesség kezdete: ", 250, std::nullopt, run.fs);
  o.eprint("vége: ", 1000, 0);
  // Taken once for both dates: boxGroups leaves the current line at the top it was given, so a
  // second ypos + 25 would put the closing date 25 higher than the starting one.
  const double r = o.ypos + 25;
  boxGroups(o, 550, r, 15, {4, 2, 2});
  boxGroups(o, 1080, r, 15, {4, 2, 2});
  o.lf();
  o.lf();
  o.print("Teljesítés felső értékhatára:", 250, std::nullopt, run.fs);
  o.eprint("Ft,", 1110, 0);
  KOCKAK(o, 640, o.ypos + 25, 10);
  o.lf();
  o.lf();
  o.print("azaz " + std::string(118, '.') + " forint", 250, std::nullopt, run.fs);
  o.lf();
  frame(o, top);

  o.lf();
  top = o.ypos;
  o.print("5. Megbízás jellege", 200, std::nullopt, run.fmb);
  o.lf();
  o.print("Eredeti megbízás", 250, std::nullopt, run.fs);
  o.eprint("Megszüntetés", 550, 0);
  o.eprint("Módosítás", 850, 0);
  o.eprint("a.)  Érvényesség vége módosítás", 1100, 0);
  // Heights grow upwards, so + 25 lifts the boxes, which hang 45 down from their top, to straddle
  // the line of text.
  const double kinds = o.ypos + 25;
  KOCKAK(o, 480, kinds, 1);
  KOCKAK(o, 750, kinds, 1);
  KOCKAK(o, 1750, kinds, 1);
  o.lf();
  o.eprint("b.)  Teljesítés felső értékhatárának módosítása", 1100);
  KOCKAK(o, 1750, o.ypos + 25, 1);
  o.lf();
  o.eprint("c.)  Az a.) és b.) eggyüttes módosítása", 1100);
  KOCKAK(o, 1750, o.ypos + 25, 1);
  o.lf();
  frame(o, top);

  o.lf();
  top = o.ypos;
  o.print("6.", 200, std::nullopt, run.fmb);
  o.print("Nyilatkozat", 150, 0, std::nullopt, 200, 1900);
  o.lf();
  // From 200 with a width of 1650 the text ends at 1850 at the latest, short of the frame at 1900.
  printWrapped(o, kDeclaration, 200, 1650, run.fs);
  o.lf();
  o.lf();
  const std::string kelt = "Kelt: " + std::string(21, '.') + " ,";
  o.print(kelt, 200, std::nullopt, run.fs);
  o.eprint(".év", 630, 0);
  o.eprint(".hó", 780, 0);
  o.eprint(".nap", 930, 0);
  o.eprint(kelt, 1080, 0);
  o.eprint(".év", 1510, 0);
  o.eprint(".hó", 1660, 0);
  o.eprint(".nap", 1810, 0);
  const double dates = o.ypos + 25;
  // Each group ends where its label starts: 450 + 4 * 45 = 630 for ".év", 690 + 2 * 45 = 780 for
  // ".hó". The second date is the first one moved right by 880, so boxes and labels have to be
  // shifted together.
  for (const auto& [x, n] : {std::pair{450.0, 4}, {690.0, 2}, {840.0, 2}, {1330.0, 4}, {1570.0, 2}, {1720.0, 2}})
    KOCKAK(o, x, dates, n);
  for (int i = 0; i < 4; ++i) o.lf();
  o.line({300, o.ypos}, {800, o.ypos});
  o.line({1300, o.ypos}, {1750, o.ypos});
  o.eprint("Bankszámlatulajdonos aláírása", 340);
  o.eprint("Átvevő hivatalos aláírása", 1350, 0);
  o.lf();
  frame(o, top);
}

// A new list of the run, with its five fonts in their fixed order.
bool startList(AuthorizationRun& run) {
  kerno::GralistArgs args;
  args.title = kAuthorizationTitle;
  args.saveMode = 1;
  args.header = false;
  args.rule = false;
  args.footer = false;
  args.logo = false;
  // Without a list the fonts are not set and nothing may be printed; callers go on only after
  // true.
  run.ops = kerno::GRALIST(args);
  if (!run.ops) return false;
  // The recorded fragments and their remembered end fonts outlive a list when people are picked
  // one by one, so a font added or moved here must keep the numbers of the others.
  run.fm = run.ops->font("10.Arial");
  run.fmb = run.ops->font("10.Arial Bold");
  run.fs = run.ops->font("8.Arial");
  run.fts = run.ops->font("8.Times New Roman");
  run.ftsb = run.ops->font("8.Times New Roman Bold");
  return true;
}

// Dropping the list leaves the run itself usable: its fragments and positions serve the next
// startList.
void endList(AuthorizationRun& run) {
  kerno::GRALISTVEG(run.ops, 0);
  run.ops.reset();
}

// Both copies of the current person's form.
void personForms(AuthorizationRun& run) {
  db::DBSELECTAREA("ATORZS");
  OTPSZER1(run, 1);
  OTPSZER1(run, 2);
}

}  // namespace

// Codes "1234" and "00567" give "123400567", or "E1234-00567" with murva. Neither code is trimmed
// here.
std::string consumerId(const std::string& orgCode, const std::string& personCode, bool murva) {
  return murva ? "E" + orgCode + "-" + personCode : orgCode + personCode;
}

// Boxes are 35 wide at a pitch of 45, hanging down from y. The result is the x after the last gap,
// so 8 boxes from 250 give 610; the current line is not moved.
double KOCKAK(kerno::MyPreview& ops, double x, double y, int count) {
  for (int i = 0; i < count; ++i, x += 45) ops.box({x, y}, {x + 35, y - 45});
  return x;
}

// An empty text prints nothing. SUBSTR counts from 1, so after 90 characters taken the rest starts
// at the 91st, and the trim keeps the blank at the break from indenting the next line.
void printWrapped(kerno::MyPreview& ops, const std::string& text, double x, double width, int font) {
  ops.setfont(font);
  std::string rest = text;
  while (!rest.empty()) {
    const auto [taken, line] = ops.tordel(rest, width);
    ops.print(line, x, std::nullopt, font);
    if (taken <= 0) break;  // nothing taken: a text the wrap cannot advance in
    rest = platform::ALLTRIM(platform::SUBSTR(rest, taken + 1));
  }
}

// Clears the remembered font, so that ut_fova read before blockend tells the font this fragment
// itself ended in.
void startFragment(AuthorizationRun& run, const std::string& file) {
  run.ops->blockstart(file);
  run.ops->ut_fova = 0;
}

// Placing does not go through the font calls that made the fragment, so the font it ended in is
// set again for what is printed next.
void placeFragment(AuthorizationRun& run, const std::string& file, int endFont) {
  run.ops->block(file);
  run.ops->ut_fova = 0;
  run.ops->setfont(endFont);
}

// Needs a started list and the person's record selected in ATORZS.
void OTPSZER1(AuthorizationRun& run, int copy) {
  kerno::MyPreview& o = *run.ops;
  o.balmargo = 0;
  o.fejlec();
  if (run.elso) {
    startFragment(run, run.fila);
    upperPart(run);
    // Kept with the fragment, since later copies skip the layout that would have moved the current
    // line down to here.
    run.y_emlek = o.ypos;
    run.upperEndFont = o.ut_fova;
    o.blockend();
  }
  o.ypos = run.y_emlek;
  placeFragment(run, run.fila, run.upperEndFont);
  personPart(run);
  if (run.elso) {
    startFragment(run, run.filb);
    lowerPart(run);
    run.lowerEndFont = o.ut_fova;
    o.blockend();
    // Cleared only after both fragments exist, as both recordings depend on it. It stays cleared
    // for the lists that follow in the same run.
    run.elso = false;
  }
  placeFragment(run, run.filb, run.lowerEndFont);
  // The instructions follow the second copy only, so each person gets them once.
  if (run.utmutato && copy == 2) {
    OTPSZERUTM(run);
    placeFragment(run, run.filutm, run.instructionsEndFont);
  }
}

void OTPSZER(int mode) {
  if (shell::MENUTILT()) return;
  const std::string scratch = platform::sys::scratchDirectory();
  kerno::FILTOR("work*.*", scratch);
  kerno::NYIT(Value(0), "cnev", false, std::nullopt, true);
  AuthorizationRun run;
  // These fields come from cnev, the table just opened; reading them after atorzs is opened would
  // look in the wrong table.
  run.payeeName = platform::ALLTRIM(field("GAMESZNEV"));
  run.payeeId = field("GAMESZAZON");
  run.orgCode = field("GAMESZKOD");
  const auto edition = platform::memvarGet("p_valtozat");
  // A missing or non-text variable counts as the ordinary edition.
  run.murva = edition && edition->isText() && platform::ALLTRIM(edition->text()) == "MURVA";
  kerno::NYIT(Value(0), "atorzs", false, std::nullopt, true);
  run.filutm = scratch + "work_utm";
  run.fila = scratch + "work_a";
  run.filb = scratch + "work_b";
  if (mode == 1) {
    while (true) {
      db::DBSELECTAREA("ATORZS");
      std::string code;
      // The chosen code is not used afterwards: the forms print the record ATORZS stands on when
      // the selection returns. A result of 0 ends the loop; otherwise each person gets a separate
      // list and a separate question about the instructions.
      if (persons::EMBER_VAL(2, code) == 0) break;
      run.utmutato = kerno::DONTES(kInstructionsQuestion, std::nullopt, false);
      kerno::Progress progress;
      const bool started = startList(run);
      if (started) personForms(run);
      progress.stop();
      if (started) endList(run);
    }
  } else {
    db::DBSELECTAREA("ATORZS");
    run.utmutato = kerno::DONTES(kInstructionsQuestion, std::nullopt, false);
    if (startList(run)) {
      // Selected again after the question and the start of the list, because RECCOUNT, DBEOF and
      // DBSKIP work on the selected table.
      db::DBSELECTAREA("ATORZS");
      const double total = static_cast<double>(db::RECCOUNT());
      double counter = 0;
      kerno::CSIKBOX bar;
      bar.create();
      bar.indul(total, std::string("OTP szerződés nyomtatás %"));
      while (!db::DBEOF()) {
        bar.halad(++counter);
        personForms(run);
        db::DBSKIP();
      }
      bar.bezar();
      endList(run);
    }
  }
  db::DBCLOSEALL();
  shell::EESEMIR(std::string("A"), std::string(kAuthorizationEvent));
  shell::MENUIR();
}

void registerAuthorizationForms() {
  // Called without an argument, it gets mode 0 and prints the whole table; only 1 asks for single
  // persons.
  platform::registerFunction("OTPSZER", 0, 1, 'U', false, [](const platform::Args& a) {
    OTPSZER(a.count() > 0 ? static_cast<int>(a[0].numOr(0)) : 0);
    return Value();
  });
}

}  // namespace dorvanw::bank
