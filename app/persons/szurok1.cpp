/*
 * Prints a list of persons chosen by site, group and person code in one of four orders. TORZSLI
 * opens the tables with a temporary table WORK and shows the dialog SZUROK1. Its melo lets
 * collectPersons copy the matching persons with their looked-up names into WORK, indexes WORK by
 * the chosen order and passes it to graphicList or textList. WORK is emptied after each list, so
 * the dialog can print again with other ranges. The steps hand rows on through work areas, so each
 * selects the area it needs before reading unqualified field names.
 */
#include "app/persons/szurok1.h"

#include <array>
#include <tuple>
#include <vector>

#include "app/common/codelookup.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/common/printparams.h"
#include "app/common/siterange.h"
#include "app/common/textlistshow.h"
#include "app/groups/groupparts.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/mypreview.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/wrkfile.h"
#include "proclib/textlist/document.h"

namespace dorvanw::persons {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

const char* const kListTitle = "Személyi adatok";

// Keeps the blanks that fill the field to its width, and the columns of the text list depend on
// them; trimmed is for running text.
std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
std::string trimmed(const char* field) { return platform::ALLTRIM(text(field)); }

// key is an index expression over the fields of WORK, line the heading that names the order.
struct OrderChoice {
  const char* key;
  const char* line;
};
// The order number less 1 is the place in this table. The two orders by site and group must stay
// last, because grouped tells them by their number. Their keys join fixed-width fields, so site
// "01" and group "012" sort as "01012" followed by the name or code.
const std::array<OrderChoice, 4> kOrders{{
    {"nev", "Adatok sorrendje: Név"},
    {"kod", "Adatok sorrendje: Személy azonosító"},
    {"telep+ikod+nev", "Adatok sorrendje: Telep, Csoport, név"},
    {"telep+ikod+kod", "Adatok sorrendje: Telep, Csoport, szem.azon"},
}};

// In orders 3 and 4 the persons of one group stand together, so the group can go into the page
// heading instead of beside each person.
bool grouped(int order) { return order >= 3; }

// Both public variables are read at each call and must exist before a text list is made.
std::string condensed(const std::string& s) {
  return platform::pub<std::string>("p_condbe") + s + platform::pub<std::string>("p_condki");
}

}  // namespace

// ---------------------------------------------------------------- layout

_SZUROK1::_SZUROK1(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{305, 110}),
                      size.value_or(gui::Size{352, 415}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("szurok1");
  Static9 = rule({12, 196}, {320, 4}, 16);
  Static2 = label({8, 332}, {104, 20}, "ig:");
  Static3 = label({8, 356}, {104, 20}, "Telep   tól:");
  Static4 = label({8, 300}, {104, 20}, "Étlezőcsoport   tól:");
  Static5 = label({36, 244}, {104, 20}, "Azonosító   tól:");
  teleptol = entry({144, 356}, {32, 20});
  telepig = entry({144, 332}, {32, 20});
  csoptol = entry({144, 300}, {48, 20});
  csopig = entry({144, 276}, {48, 20});
  azontol = entry({144, 244}, {56, 20});
  azonig = entry({144, 220}, {56, 20});
  // The group is the parent of the order buttons, so their positions count from its corner and not
  // from the dialog's.
  rr = std::make_shared<vexa2::kvSettingGroup>(nullptr, nullptr, gui::Point{64, 44}, gui::Size{192, 136});
  rr->setCaption("Lista sorrendje");
  rr->clipSiblings = true;
  auto radio = [this](gui::Point pos, const std::string& caption) {
    auto r = std::make_shared<vexa2::kvRadiobutton>(rr, nullptr, pos, gui::Size{168, 20});
    r->setCaption(caption);
    r->tabStop = true;
    return r;
  };
  // The numbers in these names are the order numbers melo works with: r3 sorts groups by name and
  // r4 by code, although r4 is created earlier.
  r1 = radio({12, 88}, "Név");
  r1->selection = Value(true);
  r2 = radio({12, 64}, "Atonosító");
  r4 = radio({12, 16}, "Telep - Csoport - Azonosító");
  Static1 = std::make_shared<vexa2::kvStatic>(rr, nullptr, gui::Point{4, 108}, gui::Size{8, 8});
  Static1->setCaption("Text");
  Static1->options = kRight;
  Static6 = std::make_shared<vexa2::kvStatic>(rr, nullptr, gui::Point{180, 4}, gui::Size{8, 8});
  Static6->setCaption("Text");
  Static6->options = kRight;
  r3 = radio({12, 40}, "Telep - Csoport - Név");
  g_ren = button({40, 8}, {100, 24}, "~Rendben");
  g_meg = button({184, 8}, {100, 24}, "~Mégsem");
  Static21 = label({8, 276}, {104, 20}, "ig:");
  Static22 = label({36, 220}, {104, 20}, "ig:");
  const std::string bold = "10.System Bold";
  // The F1 marks stand beside the four site and group fields, the ones that get a code lookup; the
  // person codes have none.
  Static7 = label({120, 356}, {20, 20}, "F1", kRight, bold);
  Static8 = label({120, 332}, {20, 20}, "F1", kRight, bold);
  Static10 = label({120, 300}, {20, 20}, "F1", kRight, bold);
  Static11 = label({120, 276}, {20, 20}, "F1", kRight, bold);
  // These start empty; the code lookups get them as the place for the name belonging to the code
  // typed.
  s_tt = label({180, 356}, {156, 20}, "", kLeft, {}, 2);
  s_ti = label({180, 332}, {156, 20}, "", kLeft, {}, 2);
  s_ct = label({196, 300}, {144, 20}, "", kLeft, {}, 2);
  s_ci = label({196, 276}, {144, 20}, "", kLeft, {}, 2);
  pbHelp = helpButton({308, 8});
}

gui::Window& _SZUROK1::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  // The group rr is created in this first batch because its buttons need an existing parent.
  vexa2::createOnDrawingArea(*this, {Static9, Static2, Static3, Static4, Static5, teleptol, telepig, csoptol, csopig,
                                     azontol, azonig, rr});
  // The order buttons and the group's marks live inside the group.
  for (const gui::WindowPtr& c : std::vector<gui::WindowPtr>{r1, r2, r4, Static1, Static6, r3}) c->create();
  vexa2::createOnDrawingArea(*this, {g_ren, g_meg, Static21, Static22, Static7, Static8, Static10, Static11, s_tt,
                                     s_ti, s_ct, s_ci, pbHelp});
  return *this;
}

const platform::ClassInfo& _SZUROK1::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_SZUROK1", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

SZUROK1::SZUROK1(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _SZUROK1(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle("Személyi adtok litája");
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  // The ranges are compared as text, where a blank sorts before the digits. Blanks to nines
  // therefore lets every code made of digits through: "   " <= "012" <= "999". The widths 2, 3 and
  // 5 are those of the code fields.
  teleptol->SetData(Value("  "));
  telepig->SetData(Value("99"));
  csoptol->SetData(Value("   "));
  csopig->SetData(Value("999"));
  azontol->SetData(Value("     "));
  azonig->SetData(Value("99999"));
  for (const auto& [field, table, name] : {std::tuple{teleptol, "telep", s_tt}, std::tuple{telepig, "telep", s_ti},
                                          std::tuple{csoptol, "igenylo", s_ct}, std::tuple{csopig, "igenylo", s_ci}})
    setCodeLookup(*this, field, table, name);
  for (const auto& f : {teleptol, telepig}) f->Picture(Value("@K 99"));
  for (const auto& f : {csoptol, csopig}) f->Picture(Value("@K 999"));
  for (const auto& f : {azontol, azonig}) f->Picture(Value("@K 99999"));
  r1->SetData(Value(true));
  for (const auto& r : {r2, r3, r4}) r->SetData(Value(false));
  // The dialog stays open after a list, so the user can change the ranges and print another.
  g_ren->Activate(Value::block([this](const Args&) {
    melo();
    return Value();
  }));
  g_meg->Activate(Value::block([this](const Args&) {
    EndDialog();
    return Value();
  }));
}

// Appends to WORK without emptying it first, so the caller must see to that. Returns the number of
// rows added, 0 when nobody matched.
int collectPersons(const PersonRanges& r) {
  int taken = 0;
  db::DBSELECTAREA("ATORZS");
  // The body ends with WORK selected, so the step selects ATORZS again before skipping; a person
  // passed over with continue takes the same step.
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA("ATORZS"), db::DBSKIP(1)) {
    const std::string group = text("IKOD");
    // Besides giving the name, this puts igenylo on the person's group; the site read below from
    // IGENYLO->TELEP depends on that, so the order must stay.
    const std::string groupName = shell::JIXSEEKTEXT("igenylo", Value(group), "nev", 1);
    const std::string feeTypeName = shell::JIXSEEKTEXT("terites", db::fieldGetByName("TKOD"), "seszov", 1);
    const std::string modeName = shell::JIXSEEKTEXT("fizmod", db::fieldGetByName("FKOD"), "seszov", 1);
    const std::string site = text("IGENYLO->TELEP");
    const std::string siteName = shell::JIXSEEKTEXT("telep", Value(site), "nev", 1);
    // The same holds for szamla: the address parts on the next line belong to the record this
    // lookup found.
    const std::string addressee = shell::JIXSEEKTEXT("szamla", db::fieldGetByName("SKOD"), "seszov", 1);
    const std::string address = trimmed("SZAMLA->IRSZ") + " " + trimmed("SZAMLA->VAROS") + " " + trimmed("SZAMLA->CIM");
    const std::string code = text("KOD");
    // Both ends belong to the range: groups "010" to "020" take in "010" and "020". Persons marked
    // with "*" in TOROLT are left out whatever the ranges.
    if (!siteInRange(site, r.siteFrom, r.siteTo) || group < r.groupFrom || group > r.groupTo || code < r.codeFrom ||
        code > r.codeTo || text("TOROLT") == "*")
      continue;
    // Read before WORK is selected, because WORK has fields of the same names and would answer
    // with its own empty ones.
    const Value name = db::fieldGetByName("NEV"), feeType = db::fieldGetByName("TKOD"),
                mode = db::fieldGetByName("FKOD"), addresseeCode = db::fieldGetByName("SKOD");
    db::DBSELECTAREA("WORK");
    kerno::ADD_REC();
    db::fieldPutByName("KOD", Value(code));
    db::fieldPutByName("NEV", name);
    db::fieldPutByName("IKOD", Value(group));
    db::fieldPutByName("IKODNEV", Value(groupName));
    db::fieldPutByName("TKOD", feeType);
    db::fieldPutByName("TKODNEV", Value(feeTypeName));
    db::fieldPutByName("FKOD", mode);
    db::fieldPutByName("FKODNEV", Value(modeName));
    db::fieldPutByName("SKOD", addresseeCode);
    db::fieldPutByName("SKODNEV", Value(addressee));
    db::fieldPutByName("SKODCIM", Value(address));
    db::fieldPutByName("TELEP", Value(site));
    db::fieldPutByName("TELEPNEV", Value(siteName));
    // The new row is unlocked only when its last field is filled.
    db::DBUNLOCK();
    ++taken;
  }
  return taken;
}

// Runs one list from the form's values. The ways through the middle part meet again at the
// clearing below, so WORK is emptied and the dialog enabled also when nobody matched or the
// graphic list could not be started.
void SZUROK1::melo() {
  // Gives the order number 1 to 4; the last button needs no test, as it is the one left when the
  // others are off.
  const int order = r1->GetData() ? 1 : r2->GetData() ? 2 : r3->GetData() ? 3 : 4;
  auto value = [](const std::shared_ptr<vexa2::kvSLE>& f) { return f->GetData().textOr(); };
  const PersonRanges r{value(teleptol), value(telepig), value(csoptol),
                       value(csopig),   value(azontol), value(azonig)};
  // Keeps the user from starting a second list on the same WORK table while this one runs.
  disable();
  collectPersons(r);
  // collectPersons leaves ATORZS selected, so without this line the test for an empty result would
  // look at the wrong table.
  db::DBSELECTAREA("WORK");
  db::DBGOTOP();
  if (db::DBEOF()) {
    kerno::HIBAUZ(" A megadott szempontoknak egy tétel sem felel meg! ", std::nullopt, Value(shared_from_this()));
  } else {
    // Each list orders the rows it collected by the order chosen for it alone.
    db::DBCREATEINDEX(workFile + ".ntx", kOrders[static_cast<std::size_t>(order - 1)].key);
    // The graphic list is the default: it is also taken when the variable does not exist or holds
    // no logical value.
    if (platform::memvarGet("pub_graflist").value_or(Value(true)).logicalOr(true)) graphicList(order, r);
    else textList(order, r);
  }
  db::DBSELECTAREA("WORK");
  // The index is closed before the table is emptied, and the next list builds its own. Emptying
  // needs exclusive use of WORK, which openPersonListTables asks for.
  db::ORDLISTCLEAR();
  db::DBZAP();
  enable();
  db::DBSELECTAREA("ATORZS");
  db::DBGOTOP();
}

void SZUROK1::graphicList(int order, const PersonRanges& r) {
  using Row = kerno::MyPreview::HeaderRow;
  kerno::Progress progress;
  kerno::GralistArgs args;
  args.title = kListTitle;
  args.rule = false;
  auto ops = kerno::GRALIST(args);
  // Without a list object nothing is printed; melo still clears WORK and enables the dialog.
  if (!ops) return;
  const std::string listFont = gui::nationalText(127);
  const int a = ops->font(listFont);
  const int b = ops->font(listFont + gui::nationalText(108));
  const int c = ops->font(gui::nationalText(126));
  db::DBSELECTAREA("WORK");
  db::DBGOTOP();
  // Reads the current WORK record at the moment of the call, so it must be called while standing
  // on a row of the group meant.
  auto groupRow = [] { return "Telep:  " + trimmed("TELEPNEV") + "     Csoport: " + trimmed("IKODNEV"); };
  std::vector<Row> rows{
      {false, {{"Telep: " + r.siteFrom + " - " + r.siteTo + "   Csoport: " + r.groupFrom + " - " + r.groupTo +
                    "  Azonosító: " + r.codeFrom + " - " + r.codeTo,
                0, std::nullopt, 200}}},
      {false, {{" ", 0}}},
      {false, {{kListTitle, 0, b, 200}}},
      {false, {{kOrders[static_cast<std::size_t>(order - 1)].line, 0, a, 200}}}};
  // The place of the group row is kept as an index, since the rows added later may move the
  // vector's elements. In a grouped list four rows and a blank one come first, so it is 5.
  std::size_t groupLine = 0;
  if (grouped(order)) {
    rows.push_back({false, {{" ", 0}}});
    groupLine = rows.size();
    rows.push_back({false, {{groupRow(), 0}}});
  }
  rows.push_back({false, {{" ", 0}}});
  rows.push_back({false, {{"Azonosító", 0}, {"Név", 180}}});
  rows.push_back({false, {{"Fizetési mód", 180, c}, {"Térítés típus", 350}, {"Számla címzett", 600}}});
  rows.push_back(Row::Rule());
  // Groups are told apart by their codes, so two groups that share a name still get separate
  // headings.
  std::string current = text("TELEP") + text("IKOD");
  for (; !db::DBEOF(); db::DBSELECTAREA("WORK"), db::DBSKIP(1)) {
    if (grouped(order) && text("TELEP") + text("IKOD") != current) {
      // The heading row is rewritten before fejlec gets the rows, else the new group would stand
      // under the name of the one before.
      rows[groupLine].cells[0].text = groupRow();
      ops->fejlec(rows);
      current = text("TELEP") + text("IKOD");
    }
    ops->fejlec(rows, 210);
    ops->print(text("KOD"), 0, std::nullopt, a);
    ops->eprint(text("NEV"), 180, 0);
    // Without grouping the page heading names no group, so each person's entry carries its own.
    if (!grouped(order))
      ops->print("Telep:   " + trimmed("TELEPNEV") + "    Csoport:  " + trimmed("IKODNEV"), 900, 0, c);
    // The positions 180, 350 and 600 repeat those of the heading row above; a column must be moved
    // in both places.
    ops->print(text("FKODNEV"), 180, std::nullopt, c);
    ops->eprint(text("TKODNEV"), 350, 0);
    ops->eprint(trimmed("SKODNEV") + " " + trimmed("SKODCIM"), 600, 0);
    ops->lf();
  }
  // The progress display is stopped before the finished list is handed over.
  progress.stop();
  kerno::GRALISTVEG(ops, 0);
}

void SZUROK1::textList(int order, const PersonRanges& r) {
  auto centred = [](const std::string& s, int width) { return platform::PADC(s, width); };
  // With "01" and "05" the line reads "Telep:  01 - 05", centred. A blank lower end gives an empty
  // line, so the heading has the same number of lines either way.
  auto range = [&](const std::string& from, const std::string& to, const std::string& caption) {
    return centred(platform::ALLTRIM(from).empty() ? std::string() : caption + from + " - " + to, 77);
  };
  db::DBSELECTAREA("WORK");
  db::DBGOTOP();
  auto groupLine = [] { return "Telep: " + trimmed("TELEPNEV") + " Csoport: " + trimmed("IKODNEV"); };
  std::vector<std::string> header{" ",
                                  centred(kListTitle, 77),
                                  " ",
                                  range(r.siteFrom, r.siteTo, "  Telep:  "),
                                  range(r.groupFrom, r.groupTo, " Csoport: "),
                                  range(r.codeFrom, r.codeTo, "Azonosító:"),
                                  " ",
                                  centred(kOrders[static_cast<std::size_t>(order - 1)].line, 78)};
  // Place of the line to be replaced at each new group: after eight fixed lines and a blank one it
  // is 9. Lines put in before it are allowed for, as the place is taken from the size.
  std::size_t groupIndex = 0;
  if (grouped(order)) {
    header.push_back(" ");
    groupIndex = header.size();
    header.push_back(groupLine());
  }
  header.push_back(" ");
  header.push_back("Azonosító Név");
  // The headings start at columns 0, 16 and 32, matching two 15-character names with a blank after
  // each in the detail line. A change of those field widths in WORK needs a change here.
  header.push_back("    " + condensed("Fizetési mód    Térítés típus   Számla címzett"));
  LAPALL();
  kerno::DOCUMENT doc;
  doc.Title = kListTitle;
  doc.setheader(header);
  doc.HeaderWidth = 77;
  std::string current = text("TELEP") + text("IKOD");
  for (; !db::DBEOF(); db::DBSELECTAREA("WORK"), db::DBSKIP(1)) {
    if (grouped(order) && text("TELEP") + text("IKOD") != current) {
      // The new header has to be set before NewPage, so that the page begun for the group carries
      // its name.
      header[groupIndex] = groupLine();
      doc.setheader(header);
      doc.NewPage();
      current = text("TELEP") + text("IKOD");
    }
    // Two blanks, the 5-character code and three blanks put the name at column 10, under its
    // heading.
    doc.addline("  " + text("KOD") + "   " + text("NEV"));
    if (!grouped(order)) doc.addline("    " + condensed(groupLine()));
    // The two names keep their padding to hold the columns; the addressee comes last and can be
    // trimmed.
    doc.addline("    " + condensed(text("FKODNEV") + " " + text("TKODNEV") + " " + trimmed("SKODNEV") + " " +
                                   trimmed("SKODCIM")));
    doc.addline(" ");
  }
  showTextList(doc);
  // The document is released only after it has been shown.
  doc.Destroy();
}

const platform::ClassInfo& SZUROK1::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("SZUROK1", {&_SZUROK1::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

std::string openPersonListTables() {
  // The lengths of TELEP, IKOD and KOD fix how the combined sort keys line up. The path comes
  // without an extension: ".dbf" is added here and ".ntx" in melo.
  const std::string path = kerno::WRKFIGEN("work", std::vector<db::FieldSpec>{{"KOD", 'C', 5, 0},
                                                                              {"NEV", 'C', 30, 0},
                                                                              {"IKOD", 'C', 3, 0},
                                                                              {"IKODNEV", 'C', 30, 0},
                                                                              {"TKOD", 'C', 1, 0},
                                                                              {"TKODNEV", 'C', 15, 0},
                                                                              {"FKOD", 'C', 1, 0},
                                                                              {"FKODNEV", 'C', 15, 0},
                                                                              {"SKOD", 'C', 5, 0},
                                                                              {"SKODNEV", 'C', 30, 0},
                                                                              {"SKODCIM", 'C', 76, 0},
                                                                              {"TELEP", 'C', 2, 0},
                                                                              {"TELEPNEV", 'C', 15, 0}});
  // An empty path tells TORZSLI that there is no work table; it then leaves without showing the
  // dialog.
  if (path.empty()) return "";
  // Area 0 selects a free work area, and the table is then opened there under the alias WORK. The
  // last argument asks for exclusive use.
  db::DBSELECTAREA(0);
  if (!db::DBUSEAREA(false, std::nullopt, path + ".dbf", "WORK", false)) return "";
  // Each table goes into a free area of its own, so WORK and those opened before stay open.
  NYIT_EXTRA(Value(0), "telep", std::nullopt, std::nullopt, true);
  NYIT_EXTRA(Value(0), "igenylo", std::nullopt, std::nullopt, true);
  for (const char* table : {"TERITES", "FIZMOD", "szamla", "atorzs"})
    kerno::NYIT(Value(0), table, std::nullopt, std::nullopt, true);
  return path;
}

Value TORZSLI() {
  // Returns before the closing block exists, so a refused start neither closes tables nor calls
  // MENUIR.
  if (shell::MENUTILT()) return Value();
  // Runs on every way out below, also when the tables could not be opened. The tables are closed
  // first, since an open work file might not be erasable.
  shell::ScopeExit end([] {
    db::DBCLOSEALL();
    groups::eraseWorkTables();
    shell::MENUIR();
  });
  const std::string work = openPersonListTables();
  if (work.empty()) return Value();
  auto dlg = std::make_shared<SZUROK1>(gui::AppDesktop(), groups::appWindow());
  // Needed before the dialog is shown, because melo names the index file after it.
  dlg->workFile = work;
  dlg->pbHelp->mutat = "torzsli";
  groups::showCentred(dlg);
  return Value();
}

void registerPersonListProcedures() {
  // Makes the task callable by name, without arguments.
  platform::registerFunction("TORZSLI", 0, 0, 'U', false, [](const Args&) { return TORZSLI(); });
}

}  // namespace dorvanw::persons
