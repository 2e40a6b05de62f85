/*
 * Runs the balance letter task from the menu call to the closed tables. EGYKLEV keeps one
 * BalanceRun on its stack and lends it by reference to the form, whose controls come from the base
 * class and whose behaviour is wired in the derived constructor. Pressing ~Rendben reads the
 * fields once, gathers rows into the work table, then prints the control list and the letters from
 * it, with the progress box and row counter travelling in the shared run. Both printouts read the
 * work table, so it is renewed after them.
 */
#include "app/letters/egyklev.h"

#include "app/common/codelookup.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/company/formrun.h"
#include "app/letters/felszob.h"
#include "app/letters/lettertexts.h"
#include "app/shell/menutask.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/eval.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"

namespace dorvanw::letters {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {
constexpr int kCentredText = 5;
constexpr int kBlue = 1;
constexpr int kRed = 2;
const char* const kBold = "10.System Bold";
}  // namespace

// ---------------------------------------------------------------- layout

_EGYKLEVX::_EGYKLEVX(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                     std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{655, 344}),
                      size.value_or(gui::Size{405, 350}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("egyklevx");
  // Shares a row with the year field: ev covers x 120 to 168, the dash 176 to 192, and the quarter
  // starts at 204.
  negyed = std::make_shared<vexa2::kvSpinButton>(nullptr, nullptr, gui::Point{204, 124}, gui::Size{40, 20},
                                                 pp({{gui::pp::Bg, Value(kEntryBackground)}}));
  negyed->tabStop = true;
  cim = label({12, 288}, {168, 20}, "Egyenlegközlő levélhez", kLeft, kBold);
  Static2 = label({12, 252}, {80, 20}, "Személy:");
  Static1 = label({96, 252}, {20, 20}, "F1", kRight, kBold);
  partner = entry({120, 252}, {56, 20});
  Static21 = label({184, 252}, {192, 20}, "(  üres esetén -- mindenki  )", kLeft, "8.MS Sans Serif", kBlue);
  nev = label({120, 228}, {260, 20}, "", kLeft, {}, kRed);
  Static41 = label({12, 196}, {104, 20}, "Étlezőcsoport   tól:");
  Static8 = label({124, 196}, {20, 20}, "F1", kRight, kBold);
  csoptol = entry({148, 196}, {48, 20});
  s_ct = label({200, 196}, {172, 20}, "", kLeft, {}, kRed);
  Static23 = label({12, 172}, {104, 20}, "ig:");
  Static9 = label({124, 172}, {20, 20}, "F1", kRight, kBold);
  csopig = entry({148, 172}, {48, 20});
  s_ci = label({200, 172}, {172, 20}, "", kLeft, {}, kRed);
  Static22 = label({20, 124}, {92, 20}, "Negyed év:");
  ev = entry({120, 124}, {48, 20});
  Static3 = label({176, 124}, {16, 20}, "-", kCentredText, kBold);
  g_ren = button({24, 4}, {88, 24}, "~Rendben");
  g_meg = button({256, 4}, {100, 24}, "~Kilépés");
  pbHelp = helpButton({368, 4});
  nullas = checkBox({28, 80}, {200, 20}, "A 0 forintos számlák kihagyása");
  van = checkBox({28, 48}, {360, 20}, "Csak akkor, ha van a kívánt negyedévben számlája vagy befizetése");
}

gui::Window& _EGYKLEVX::create() {
  // Status 1 counts as created, so a repeated call does not build the controls twice; the same
  // test after the base call skips them when the dialog itself failed.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {negyed, cim,      Static2, Static1, partner, Static21, nev,   Static41,
                                     Static8, csoptol, s_ct,    Static23, Static9, csopig,  s_ci,  Static22,
                                     ev,     Static3,  g_ren,   g_meg,   pbHelp,  nullas,   van});
  return *this;
}

const platform::ClassInfo& _EGYKLEVX::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_EGYKLEVX", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

EGYKLEVX::EGYKLEVX(BalanceRun& run, gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : _EGYKLEVX(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), run_(run) {
  // Replaces the title set by the layout class; printBalanceList uses the same text for its list.
  setTitle(run.qfej);
  on.close = [this](const Args&) {
    EndDialog();
    return Value();
  };
  struct Lookup {
    std::shared_ptr<vexa2::kvSLE> field;
    const char* table;
    std::shared_ptr<vexa2::kvStatic> name;
    const char* blank;
    const char* picture;
  };
  // Each blank is as wide as its picture, five characters for the person and three for a meal
  // group.
  for (const Lookup& l : {Lookup{partner, "atorzs", nev, "     ", "@K 99999"},
                          Lookup{csoptol, "igenylo", s_ct, "   ", "@K 999"},
                          Lookup{csopig, "igenylo", s_ci, "   ", "@K 999"}}) {
    auto field = l.field;
    auto name = l.name;
    const std::string table = l.table;
    field->SetData(Value(l.blank));
    field->Picture(Value(l.picture));
    setCodeLookup(*this, field, table, name);
  }
  ev->Picture(Value("@K 9999"));
  negyed->SetNumLimits(Value(1), Value(4));
  startOn(platform::DATE());
  g_ren->Activate(action([this] { vege(); }));
  g_meg->Activate(action([this] { EndDialog(); }));
  pbHelp->mutat = "egyklev";
}

// 15 August 2027 puts 2027 in the year field and 3 in the quarter.
void EGYKLEVX::startOn(platform::Date day) {
  ev->SetData(Value(static_cast<double>(platform::YEAR(day))));
  negyed->SetData(Value(static_cast<double>(platform::QUARTER(day))));
}

// A field without a number falls back to year 0 or quarter 1. The person's name is taken from its
// label, not looked up again.
BalanceChoices EGYKLEVX::choices() {
  BalanceChoices c;
  c.van = van->GetData();
  c.nullas = nullas->GetData();
  c.csoptol = csoptol->GetData().textOr();
  c.csopig = csopig->GetData().textOr();
  c.partner = partner->GetData().textOr();
  c.nev = nev->caption();
  c.ev = static_cast<int>(ev->GetData().numOr(0));
  c.negyed = static_cast<int>(negyed->GetData().numOr(1));
  return c;
}

void EGYKLEVX::vege() {
  const Value self(shared_from_this());
  // Asked before gathering: a false answer leaves the form open and the work table as it was.
  if (!signerSetOrAccepted(LetterKind::Balance, self)) return;
  const BalanceChoices c = choices();
  kerno::CSIKBOX doboz;
  doboz.create();
  run_.doboz = &doboz;
  // Clears the pointer on each way out of vege. Declared after doboz, it is destroyed before it,
  // so the run does not keep the address of a box that is gone.
  struct Release {
    BalanceRun& run;
    ~Release() { run.doboz = nullptr; }
  } release{run_};
  if (auto stop = gatherBalanceRows(run_, c)) {
    // The rows are incomplete: nothing is printed, and the task ends.
    doboz.bezar();
    kerno::HIBAUZ(*stop, std::nullopt, self);
    EndDialog();
    return;
  }
  // Tests the selected area, so gathering has to leave the work table selected and, when it has
  // rows, off the end of file.
  if (!db::DBEOF()) {
    run_.db = 0;
    // Sets the total for the progress bar; printBalanceList then adds 1 to run_.db per row.
    // EGYKLEVEL sets both afresh and closes the box, which is why this branch has no bezar().
    doboz.indul(static_cast<double>(db::LASTREC()), std::string("Egyszerü lista készítés - 2/3 -  %"));
    printBalanceList(run_);
    EGYKLEVEL(run_);
  } else {
    doboz.bezar();
    kerno::HIBAUZ("Nincs listázandó tétel!", std::nullopt, self);
  }
  SetFocus(Value(partner));
  renewWorkTable(run_);
}

const platform::ClassInfo& EGYKLEVX::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("EGYKLEVX", {&_EGYKLEVX::staticClassInfo()}).done();
  return info;
}

void EGYKLEV() {
  // Declared here to outlive the form, which holds a reference to it.
  BalanceRun run;
  if (shell::MENUTILT()) return;
  // Without a work table the form is skipped, yet the tables are closed and MENUIR still runs.
  if (renewWorkTable(run)) {
    openSourceTables(run);
    auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
    auto form = std::make_shared<EGYKLEVX>(run, gui::AppDesktop(), app);
    company::runCentred(form);
  }
  db::DBCLOSEALL();
  shell::MENUIR();
}

void registerLetterProcedures() {
  platform::registerFunction("EGYKLEV", 0, 0, 'U', false, [](const Args&) {
    EGYKLEV();
    return Value();
  });
  platform::registerFunction("FELSZOB", 0, 1, 'U', false, [](const Args& a) {
    // Without an argument the balance settings open, since FELSZOB takes the reminder kind for
    // "FEL" alone.
    FELSZOB(a.count() > 0 ? a[0].textOr() : std::string());
    return Value();
  });
}

}  // namespace dorvanw::letters
