/*
 * Makes the meal enrolment forms and starts the meal tickets for a site, a group or a single
 * person. URLAP opens the tables, asks for the period once, then lets the user choose and print
 * until the chooser is left. The choice and the period travel in a UrlapContext;
 * buildEnrolmentForm turns them into plain data, and a graphic or a text printer lays that data
 * out. The printers stand in one replaceable set. The steps depend on the open tables and on which
 * work area is selected, so the order of selecting, seeking and reading matters throughout.
 */
#include "app/common/urlap.h"

#include <optional>

#include "proclib/textlist/document.h"

#include "app/common/codelookup.h"
#include "app/common/infowindow.h"
#include "app/common/printparams.h"
#include "app/common/textlistshow.h"
#include "app/persons/ember_val.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/browse/dbfhelp.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/nyit.h"
#include "proclib/table/wrkfile.h"
#include "proclib/textlist/document.h"

namespace dorvanw {

namespace db = platform::db;
using platform::Value;

const char* const kMvrokNotice =
    "Az \"A\" és \"B\" főmenü korlátozott számban készül. Helyette esetenként a tanintézet kiegészítő \"C\" menüt "
    "tud biztosítani.";

namespace {

// Characters in a header line of the text form: the notice is wrapped to it, the lines are centred
// in it, and the document gets it as its header width.
constexpr int kTextWidth = 77;

UrlapPrinters& printers() {
  // The ticket printer starts empty, so URLAP answers a ticket request with a message until
  // setUrlapPrinters installs one.
  static UrlapPrinters p{drawGraphicForm, printTextForm, {}};
  return p;
}

std::string pubText(const char* name, const char* fallback) {
  auto v = platform::memvarGet(name);
  return v && v->isText() ? v->text() : std::string(fallback);
}

std::string trimmed(const char* field) { return platform::ALLTRIM(db::fieldGetByName(field).textOr()); }

bool isMvrok() {
  auto v = platform::memvarGet("p_valtozat");
  return v && v->isText() && platform::ALLTRIM(v->text()) == "MVROK";
}

// The menu labels of a group from its allowed menus; empty when it has none.
std::vector<std::string> groupLabels(const std::string& group) {
  std::vector<std::string> labels;
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA("IGMENU");
  // The walk ends at the first row of another group, so it needs IGMENU in an order that keeps a
  // group's rows together, starting where seekKey lands.
  for (shell::seekKey(Value(group)); !db::DBEOF() && db::fieldGetByName("IKOD").textOr() == group; db::DBSKIP(1)) {
    const Value code = db::fieldGetByName("MENUKOD");
    db::DBSELECTAREA("MENU");
    const bool found = shell::seekKey(code);
    // A menu code missing from MENU still yields a label, with blank name and REV, so the row
    // keeps its place and width.
    labels.push_back(menuLabel(found ? db::fieldGetByName("NEV").textOr() : std::string(),
                               found ? db::fieldGetByName("REV").textOr() : std::string()));
    // The loop's DBEOF, field read and DBSKIP act on the selected area, so IGMENU must be selected
    // again before the next round.
    db::DBSELECTAREA("IGMENU");
  }
  return labels;
}

std::string groupLine(const std::string& group) {
  return "Csoport:   " + shell::JIXSEEK("igenylo", Value(group), "NEV", 1).textOr();
}

std::vector<std::string> textHeader(const EnrolmentForm& form, const std::string& group) {
  std::vector<std::string> lines{platform::PADC(form.title, kTextWidth)};
  if (!form.notice.empty())
    for (const auto& l : platform::memoLines(form.notice, kTextWidth)) lines.push_back(platform::PADC(l, kTextWidth));
  if (!form.siteLine.empty()) lines.push_back(platform::PADC(form.siteLine, kTextWidth));
  if (form.withGroupLine) lines.push_back(platform::PADC(group, kTextWidth));
  lines.push_back(platform::PADC(form.periodLine, kTextWidth));
  return lines;
}

// A person choice of the cycle; false when the chooser was left without one.
bool choosePerson(UrlapContext& ctx, const std::shared_ptr<LISTAK>& info) {
  while (true) {
    std::string code;
    if (persons::EMBER_VAL(2, code) == 0) return false;
    // The record EMBER_VAL leaves current is the person chosen. One marked "*" in TOROLT is
    // refused with a message and the chooser opens again, since buildEnrolmentForm would skip that
    // person and give an empty form.
    if (db::fieldGetByName("TOROLT").textOr() == "*") {
      kerno::HIBAUZ(persons::markedInvalidText(db::fieldGetByName("NEV").textOr(),
                                               "űrlap és étkezési jegy nem készül neki"));
      continue;
    }
    info->s_szov2->setCaption(trimmed("NEV"));
    ctx.mszsz = code;
    ctx.kulcs = code;
    db::DBSETORDER(3);
    shell::seekKey(Value(code));
    return true;
  }
}

bool chooseSite(UrlapContext& ctx, const std::shared_ptr<LISTAK>& info) {
  db::DBSELECTAREA("TELEP");
  db::DBGOTOP();
  const Value code = kerno::DBFHELP("telep", "kod", "nev", std::string("Telephelyek"), Value(), info->s_szov2,
                                    std::string(".t."));
  if (!code.isText()) return false;
  db::DBSELECTAREA("TELEP");
  shell::seekKey(code);
  ctx.mtelep = code.text();
  ctx.kulcs = code.text();
  ctx.qfej1 = "Telep:   " + trimmed("NEV");
  // Gathers the site's group codes, each followed by a comma and listed once: groups 01 and 04
  // give "01,04,". The closing comma is part of what buildEnrolmentForm searches for, so the last
  // code needs it too.
  ctx.mikod.clear();
  db::DBSELECTAREA("IGENYLO");
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    const std::string group = db::fieldGetByName("KOD").textOr();
    if (db::fieldGetByName("TELEP").textOr() == ctx.mtelep && ctx.mikod.find(group + ",") == std::string::npos)
      ctx.mikod += group + ",";
  }
  db::DBSELECTAREA("ATORZS");
  db::DBSETORDER(2);
  return true;
}

bool chooseGroup(UrlapContext& ctx, const std::shared_ptr<LISTAK>& info) {
  db::DBSELECTAREA("IGENYLO");
  db::DBGOTOP();
  const Value code = kerno::DBFHELP("igenylo", "kod", "nev", std::string("Étkezőcsoportok"), Value(), info->s_szov2,
                                    std::string(".t."));
  if (!code.isText()) return false;
  db::DBSELECTAREA("IGENYLO");
  shell::seekKey(code);
  // The key is taken from the found record, not from the chooser's answer, because
  // buildEnrolmentForm compares it with IKOD character by character, padding included.
  ctx.kulcs = db::fieldGetByName("KOD").textOr();
  ctx.qfej2 = "Csoport:   " + trimmed("NEV");
  db::DBSELECTAREA("ATORZS");
  db::DBSETORDER(2);
  db::DBGOTOP();
  return true;
}

void openTables() {
  // Everything below selects these tables by alias, so they must be open before a chooser runs;
  // URLAP closes them all together at its end.
  kerno::NYIT(Value(0), "igtorzs", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "igmenu", std::nullopt, std::nullopt, true);
  NYIT_EXTRA(Value(0), "MENU", std::nullopt, std::nullopt, true);
  db::DBGOTOP();
  NYIT_EXTRA(Value(0), "igenylo", std::nullopt, std::nullopt, true);
  NYIT_EXTRA(Value(0), "telep", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "bnap", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "atorzs", std::nullopt, std::nullopt, true);
}

void printForm(const EnrolmentForm& form) {
  // A missing or non-logical pub_graflist counts as true: the graphic form is the default.
  const bool graphic = platform::memvarGet("pub_graflist").value_or(Value(true)).logicalOr(true);
  const auto& p = printers();
  const auto& print = graphic ? p.graphicForm : p.textForm;
  if (!graphic) LAPALL("F");
  if (!print) {
    kerno::HIBAUZ("A lista nyomtatása ebben a változatban még nem érhető el.");
    return;
  }
  // The graphic form runs the status-bar progress while it is drawn; the drawing stops it
  // before its preview opens, any other way out of the drawing here.
  std::optional<kerno::Progress> progress;
  if (graphic) progress.emplace();
  const Value version = platform::memvarGet("pub_ver").value_or(Value(std::string()));
  // The version text stays out of the page feet of a text form while it is built.
  if (!graphic) platform::setPub("pub_ver", Value(std::string()));
  // Puts pub_ver back on every way out of the printing, an exception included; for the graphic
  // form nothing was blanked and on stays false.
  struct Restore {
    Value v;
    bool on;
    ~Restore() {
      if (on) platform::setPub("pub_ver", v);
    }
  } restore{version, !graphic};
  print(form);
}

}  // namespace

void drawGraphicForm(const EnrolmentForm& form) {
  using Row = kerno::MyPreview::HeaderRow;
  kerno::GralistArgs args;
  args.title = form.title;
  args.rule = false;
  args.landscape = true;
  auto list = kerno::GRALIST(args);
  if (!list) return;
  const std::string listFont = platform::gui::nationalText(127);
  const int plain = list->font(listFont);
  const int bold = list->font(listFont + platform::gui::nationalText(108));
  // The grid is drawn in a fixed-width font because its columns line up by character count alone.
  const int grid = list->font("9.Courier New");
  // The header: a blank line, the title, the notice, the site and group lines (in the font
  // of the line before them), a rule and a blank line.
  std::vector<Row> rows{{false, {{" ", 0}}}, {false, {{form.title, 0, bold, 200}}}};
  if (!form.notice.empty()) rows.push_back({false, {{form.notice, 0, plain, 200}}});
  if (!form.siteLine.empty()) rows.push_back({false, {{form.siteLine, 0, std::nullopt, 200}}});
  // 0 stands for "no group line"; it cannot be a real index here, as row 0 is the blank line put
  // in above.
  std::size_t groupRow = 0;
  if (form.withGroupLine) {
    groupRow = rows.size();
    rows.push_back({false, {{"", 0, std::nullopt, 200}}});
  }
  rows.push_back(Row::Rule());
  rows.push_back({false, {{" ", 0, plain}}});
  const std::string period = platform::ALLTRIM(form.periodLine);
  for (std::size_t i = 0; i < form.pages.size(); ++i) {
    const EnrolmentPage& page = form.pages[i];
    // The group's text goes into the shared header rows before fejlec gets them, so the page is
    // headed by its own group.
    if (groupRow) rows[groupRow].cells[0].text = page.groupLine;
    // Every group of the form begins on a new page under its own group line.
    if (i > 0) list->fejlec(rows);
    double blockHeight = 0;
    bool first = true;
    for (const EnrolmentBlock& b : page.blocks) {
      // The first block of a page asks for 200 alone, as no height is known yet; later ones add
      // the height measured on the first. One measurement serves the page because its blocks
      // belong to one group and so have equally many menu rows.
      list->fejlec(rows, 200 + blockHeight);
      const double top = list->ypos;
      list->print(b.nameLine, 0, std::nullopt, bold);
      list->print(period, 1100, 0, plain);
      list->print(b.grid.days, 0, std::nullopt, grid);
      list->eprint(b.grid.weekdays, 0);
      list->eprint(b.grid.upperRule, 0);
      for (const std::string& label : b.labels) {
        list->eprint(label + b.grid.boxes, 0);
        list->eprint(b.grid.lowerRule, 0);
      }
      // ypos falls as the page fills, hence the old position minus the new one.
      if (first) blockHeight = top - list->ypos;
      first = false;
    }
  }
  kerno::PROGRESSKI();
  kerno::GRALISTVEG(list);
}

DayGrid buildDayGrid(const std::vector<PeriodDay>& days) {
  DayGrid g;
  // Each line opens with 18 characters, the width of a menuLabel, so that the boxes printed after
  // a label stand under their days. boxes has no such lead, since the label is put before it when
  // printed. A change of width in menuLabel must be followed here.
  g.days = std::string(18, ' ');
  g.weekdays = "    Menük         ";
  g.upperRule = std::string(18, '-');
  g.lowerRule = g.upperRule;
  bool previousOther = false;
  for (const auto& d : days) {
    // A run of days marked "N" shrinks to one two-character "|*" column, while any other day takes
    // four characters. The 3rd, two "N" days and the 6th give "| 3 |*| 6 |" after the lead. All
    // five strings must grow by the same amount for each day, or the columns shift.
    if (d.mark == "N") {
      if (!previousOther) {
        g.days += "|*";
        g.weekdays += "|*";
        g.upperRule += "--";
        g.boxes += "|*";
        g.lowerRule += "--";
      }
      previousOther = true;
      continue;
    }
    previousOther = false;
    const int day = platform::DAY(d.date);
    g.days += "| " + (day < 10 ? std::to_string(day) + " " : std::to_string(day));
    g.weekdays += "| " + d.initial + " ";
    g.upperRule += "----";
    g.boxes += "|   ";
    g.lowerRule += "----";
  }
  g.days += "|";
  g.weekdays += "|";
  g.boxes += "|";
  return g;
}

std::string menuLabel(const std::string& name, const std::string& rev) {
  // Ten characters of name, " (", five of REV and ")" make 18: "Menu" with "ab" gives "Menu
  // (AB   )".
  return platform::PADR(platform::LEFT(name, 10), 10) + " (" + platform::PADR(platform::UPPER(rev), 5) + ")";
}

void writeTextForm(const EnrolmentForm& form, TextListSink& out) {
  const std::string boldbe = pubText("boldbe", "<B+>"), boldki = pubText("boldki", "<B->");
  const std::string kondbe = pubText("kondbe", "<C+>"), kondki = pubText("kondki", "<C->");
  if (form.pages.empty()) out.setHeader(textHeader(form, ""));
  for (std::size_t i = 0; i < form.pages.size(); ++i) {
    const EnrolmentPage& page = form.pages[i];
    // The header is set before the page is turned, so that the new page begins with this group's
    // line; the first group needs no turn.
    out.setHeader(textHeader(form, page.groupLine));
    if (i > 0) out.newpage();
    for (const EnrolmentBlock& b : page.blocks) {
      out.addline("<BS> ");
      // The name line must hold "  (", as buildEnrolmentForm writes it: without it substr would
      // get npos as its start and throw. The part before it is printed bold, the code after it
      // plain.
      const auto open = b.nameLine.find("  (");
      out.addline(boldbe + b.nameLine.substr(0, open) + boldki + b.nameLine.substr(open));
      out.addline(kondbe + b.grid.days);
      out.addline(b.grid.weekdays);
      out.addline(b.grid.upperRule);
      for (std::size_t m = 0; m < b.labels.size(); ++m) {
        out.addline(b.labels[m] + b.grid.boxes);
        // The condensed print opened on the days line and the "<BS>" block are closed on the last
        // menu's rule, so a block needs at least one label; buildEnrolmentForm leaves out persons
        // without any.
        out.addline(b.grid.lowerRule + (m + 1 == b.labels.size() ? kondki + "<BE>" : std::string()));
      }
    }
  }
}

void printTextForm(const EnrolmentForm& form) {
  // The text form goes into a character document and its print dialog, with the help
  // button, shown as every text list is.
  struct Sink : TextListSink {
    explicit Sink(kerno::DOCUMENT& d) : doc(d) {}
    void setHeader(const std::vector<std::string>& lines) override { doc.setheader(lines); }
    void addline(const std::string& text) override { doc.addline(text); }
    void newpage() override { doc.NewPage(); }
    kerno::DOCUMENT& doc;
  };
  kerno::DOCUMENT doc;
  if (!doc.ok()) return;
  doc.Title = form.title;
  doc.HeaderWidth = kTextWidth;
  Sink sink(doc);
  writeTextForm(form, sink);
  // Returns when the user is done with the list, so the document may be destroyed right after it.
  showTextList(doc);
  doc.Destroy();
}

UrlapPrinters setUrlapPrinters(UrlapPrinters p) {
  // The whole set is exchanged and the old one returned for putting back later. An empty member is
  // kept as empty and leads to the "not available" message, not to the default printer.
  std::swap(printers(), p);
  return p;
}

EnrolmentForm buildEnrolmentForm(const UrlapContext& ctx) {
  const int kind = ctx.mode % 10;
  EnrolmentForm form;
  form.title = ctx.qfej;
  form.notice = isMvrok() ? kMvrokNotice : "";
  form.siteLine = kind == 1 ? ctx.qfej1 : "";
  form.withGroupLine = kind == 1 || kind == 2;
  form.periodLine = ctx.period.qfej3;
  const DayGrid grid = buildDayGrid(ctx.period.tnapok);

  shell::SelectedAreaGuard back;
  db::DBSELECTAREA("ATORZS");
  if (kind == 3) {
    db::DBSETORDER(3);
    shell::seekKey(Value(ctx.mszsz));
  } else {
    db::DBSETORDER(2);
    const std::string first = kind == 1 ? ctx.mikod.substr(0, ctx.mikod.find(',')) : ctx.kulcs;
    // The soft seek stops at the next higher group when the first one has no persons. Persons
    // before that point are not visited, so mikod must begin with the group that comes first in
    // this order of ATORZS.
    if (kind == 1) db::DBSEEK(Value(first), true);
    else shell::seekKey(Value(first));
  }
  std::string currentGroup = "\x01";
  // The step selects ATORZS again before skipping, and it runs after a continue as well.
  for (; !db::DBEOF(); db::DBSELECTAREA("ATORZS"), db::DBSKIP(1)) {
    const std::string group = db::fieldGetByName("IKOD").textOr();
    const std::string code = db::fieldGetByName("KOD").textOr();
    // A group or a person ends at the first other key, as the order keeps equal keys together. A
    // site's groups may have others between them, so that walk goes on to the end of the table and
    // filters by mikod.
    if (kind == 2 && group != ctx.kulcs) break;
    if (kind == 3 && code != ctx.mszsz) break;
    if (db::fieldGetByName("TOROLT").textOr() == "*") continue;
    if (kind == 1 && ctx.mikod.find(group + ",") == std::string::npos) continue;
    const std::string nameLine = trimmed("NEV") + "  (" + code + ")";
    const std::vector<std::string> labels = groupLabels(group);
    if (labels.empty()) {
      kerno::HIBAUZ("Nincs megadva, hogy a csoport milyen menüket használhat!");
      continue;
    }
    // Persons come group by group, so a change of group starts a page; the check for no pages
    // opens the first one whatever the group code is.
    if (group != currentGroup || form.pages.empty()) {
      form.pages.push_back({kind == 1 ? groupLine(group) : kind == 2 ? ctx.qfej2 : "", {}});
      currentGroup = group;
    }
    form.pages.back().blocks.push_back({nameLine, labels, grid});
  }
  return form;
}

void URLAP(int n) {
  UrlapContext ctx;
  ctx.mode = n;
  if (shell::MENUTILT()) return;
  const bool tickets = n > 10;
  // The last digit chooses site (1), group (2) or person, and a number above 10 means tickets: 2
  // is a form for a group, 12 tickets for a group.
  const int kind = n % 10;
  const char* suffix = kind == 1 ? " - telephelyre" : kind == 2 ? " - csoportra" : " - egyénre";
  auto info = LISTA("Lista készítés",
                    std::string(tickets ? "Étkezési jegy nyomtatás" : "Felvételi űrlap készítés") + suffix);
  openTables();
  if (FOZOSNAP(3, ctx.period, std::string(tickets ? "etkjegy" : "urlap"))) {
    while (true) {
      info->s_szov1->setCaption(ctx.period.qfej3);
      const bool chosen = kind == 1 ? chooseSite(ctx, info) : kind == 2 ? chooseGroup(ctx, info) : choosePerson(ctx, info);
      if (!chosen) break;
      if (tickets) {
        ctx.qfej = "Étkezési jegyek";
        if (const auto& print = printers().tickets) {
          kerno::Progress progress;
          print(n, ctx);
          progress.stop();
        } else {
          kerno::HIBAUZ("A lista nyomtatása ebben a változatban még nem érhető el.");
        }
      } else {
        ctx.qfej = "Étkezési létszám felvételi ürlap";
        printForm(buildEnrolmentForm(ctx));
      }
    }
  }
  // Also reached when the period was not given. The tables are closed before FILTOR is given the
  // work files of the scratch directory.
  db::DBCLOSEALL();
  info->vege();
  kerno::FILTOR("work*.*", platform::sys::scratchDirectory());
  shell::MENUIR();
}

}  // namespace dorvanw
