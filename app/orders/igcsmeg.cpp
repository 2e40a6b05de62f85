/*
 * Lets a clerk order for a whole group: one dialog saves a single menu for the group and lists the
 * result, the other collects portion counts per menu in a grid and spreads them. wireGroupForm
 * connects both alike: typing a code refreshes name and headcount, leaving the field runs ellenor,
 * and "~Rendben" runs vege, which checks again before it asks and writes. Both work on the
 * caller's GroupTask by reference; countMembers puts the headcount into its db, and ellenor
 * refuses a group where that is 0. Fields are read from the selected database area, so the order
 * of area switches matters, and the methods select IGENYLO again when they finish.
 */
#include "app/orders/igcsmeg.h"

#include "app/common/codelookup.h"
#include "app/common/counters.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/common/printparams.h"
#include "app/common/textlistshow.h"
#include "app/orders/igenykar.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "classlib/appsvc/app.h"
#include "proclib/msgbox/validhiba.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/textlist/document.h"

namespace dorvanw::orders {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

const std::string kBold = "10.System Bold";
constexpr long kFixedText = 2;

// Reads from the area selected at the moment of the call, so the caller has to select the table
// and stand on the record first.
std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }

// The headcount of a group into the task: FODB's caption, and its number.
std::string countMembers(GroupTask& t, const std::string& group) {
  // ATORZS stays selected afterwards: a caller that goes on reading IGENYLO must select it again
  // or hold a SelectedAreaGuard.
  db::DBSELECTAREA("ATORZS");
  t.fodb = FODB(group);
  // The number is cut out of the caption, characters 3 to 6 counted from 1: a caption with "  12"
  // there gives 12. Without a number there the result is 0, which the checks take for an empty
  // group, so a change in the caption's layout breaks them.
  t.db = static_cast<int>(platform::VAL(platform::SUBSTR(t.fodb, 3, 4)).numOr(0));
  return t.fodb;
}

std::string code(const std::shared_ptr<vexa2::kvSLE>& field) { return field->GetData().textOr(); }

bool groupExists(const std::string& group) {
  return shell::JIXSEEK("igenylo", Value(group), "Found()", 1).logicalOr(false);
}

// The group a code typed by hand names: the code as typed when a group has it, else the
// number typed with the leading zeros of the three-digit codes ("2" is group "002"), as the
// clerk means it.
std::string typedGroup(const std::shared_ptr<vexa2::kvSLE>& field) {
  const std::string typed = code(field);
  const std::string number = platform::ALLTRIM(typed);
  // Padding is tried only for pure digits that leave part of the field blank. "2  " goes on (one
  // digit in three places); "123", an empty field or "A1 " comes back as typed.
  if (number.empty() || number.size() >= typed.size() || number.find_first_not_of("0123456789") != std::string::npos)
    return typed;
  // The exact code goes first, so a group really stored as "2  " is not replaced by "002".
  if (groupExists(typed)) return typed;
  // The padded code gets the width of the field's data: "2  " has three characters and one digit,
  // so two zeros go in front and give "002".
  const std::string padded = std::string(typed.size() - number.size(), '0') + number;
  // When neither form exists the typed code is kept, and the later checks report on what the clerk
  // sees in the field.
  return groupExists(padded) ? padded : typed;
}

// The typed group taken into the field, with its name beside it.
std::string takeTypedGroup(const std::shared_ptr<vexa2::kvSLE>& field, const std::shared_ptr<vexa2::kvStatic>& name) {
  const std::string group = typedGroup(field);
  // The field is rewritten only when padding changed the code; otherwise the name already beside
  // it stays as it is.
  if (group != code(field)) {
    field->SetData(Value(group));
    name->setCaption(shell::JIXSEEKTEXT("igenylo", Value(group), "NEV", 1));
  }
  return group;
}

// The controls both group forms wire alike.
struct GroupWiring {
  std::shared_ptr<vexa2::kvStatic> s_ido;
  std::shared_ptr<vexa2::kvSLE> csop;
  std::shared_ptr<vexa2::kvStatic> s_csop, s_fo;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

// The period, the current group's code and name with its F1 lookup, "~Mégsem" and the close
// box ending the form with false, "~Rendben" running the save. The headcount and the name
// follow the group as its code is typed, not only when the field is left.
void wireGroupForm(vexa2::kvDialog& form, GroupTask& t, const GroupWiring& w, const std::string& topic,
                   std::function<void()> save) {
  // The handlers hold the form by plain reference, which works because they are stored in the form
  // or in its own controls.
  form.on.close = [&form](const Args&) {
    form.EndDialog(Value(false));
    return Value();
  };
  w.s_ido->setCaption(t.period.qfej3);
  // The first group shown is whatever record IGENYLO stands on, so the caller must position it
  // before building the form.
  db::DBSELECTAREA("IGENYLO");
  w.csop->SetData(Value(text("KOD")));
  w.csop->Picture(Value("@K 999"));
  w.s_csop->setCaption(platform::TRIM(text("NEV")));
  // Must come before the keyboard handler is replaced below: the new handler wraps the one in
  // place at that moment and would otherwise lose the lookup.
  setCodeLookup(form, w.csop, "igenylo", w.s_csop);
  // The handler is stored in this very field, so a shared pointer here would make the field own
  // itself and never be freed.
  std::weak_ptr<vexa2::kvSLE> field = w.csop;
  // Controls are captured one by one, not through w, which is a temporary that is gone once the
  // constructor ends. The task is captured by reference and must outlive the form.
  w.csop->on.keyboard = [lookup = w.csop->on.keyboard, field, name = w.s_csop, count = w.s_fo, &t](const Args& a) {
    // The lookup handles the key before the field is read, so a code it puts there is the one
    // counted below.
    const Value answer = lookup(a[0], a[1], a[2]);
    auto f = field.lock();
    if (!f) return answer;
    // The name lookup and countMembers work in other areas, and a keystroke must not leave the
    // rest of the program in one of them.
    const shell::SelectedAreaGuard back;
    const std::string group = typedGroup(f);
    // While typing only the name follows the padded code, the field itself is left alone: with "2
    // " typed the name of "002" shows, and takeTypedGroup writes "002" at the next check.
    if (group != code(f)) name->setCaption(shell::JIXSEEKTEXT("igenylo", Value(group), "NEV", 1));
    count->setCaption(countMembers(t, group));
    return answer;
  };
  w.g_meg->Activate(Value::block([&form](const Args&) {
    form.EndDialog(Value(false));
    return Value();
  }));
  w.g_ren->Activate(Value::block([save](const Args&) {
    save();
    return Value();
  }));
  w.pbHelp->mutat = topic;
}

// The error report of a group check: a box when the form is checked (1), the status line
// when the field is left (2); the group field framed in the error colour.
void report(const std::string& message, int mode, vexa2::kvDialog& form, const std::shared_ptr<vexa2::kvSLE>& field) {
  kerno::VALIDHIBA(Value(message), Value(mode), Value(), Value(form.shared_from_this()), Value(), Value(field));
}

void printGroupList(const GroupList& l) {
  // The graphic list is the default: a missing or non-logical pub_graflist counts as true.
  const bool graphic = platform::memvarGet("pub_graflist").value_or(Value(true)).logicalOr(true);
  if (graphic) {
    using Row = kerno::MyPreview::HeaderRow;
    kerno::GralistArgs args;
    args.title = l.title;
    args.header = true;
    args.rule = false;
    args.footer = true;
    auto list = kerno::GRALIST(args);
    // Without a list object nothing is printed at all; there is no fall back to the text list.
    if (!list) return;
    const std::string national = gui::nationalText(127);
    const int plain = list->font(national);
    const int bold = list->font(national + gui::nationalText(108));
    const int small = list->font(gui::nationalText(126));
    const std::vector<Row> rows{{false, {{l.title, 0, bold, 200}}},
                                {false, {{" ", 0, plain}}},
                                {false, {{l.groupLine, 0, std::nullopt, 200}}},
                                {false, {{l.periodLine, 0, std::nullopt, 200}}},
                                {false, {{l.menuLine, 0}}},
                                {false, {{" ", 0}}},
                                {false, {{"Személy", 100}, {"adagszám", 880}, {"megjegyzés", 1100}}},
                                Row::Rule()};
    for (const auto& r : l.result.rows) {
      list->fejlec(rows, 200);
      list->print(r.person, 15, std::nullopt, plain);
      list->nprint(shell::CSTF(r.portions, 6), 1000, 0);
      list->print(r.remark, 1100, 0, small);
    }
    list->print(" ", 10, std::nullopt, plain);
    list->print("Feldolgozva        jó:", 10);
    list->nprint(shell::CSTF(l.result.done, 6), 500, 0);
    list->print("hibás:", 600, 0);
    list->nprint(shell::CSTF(l.result.failed, 6), 800, 0);
    kerno::GRALISTVEG(list);
    return;
  }
  const Value version = platform::memvarGet("pub_ver").value_or(Value(std::string()));
  // pub_ver is blanked only while the text list is made and gets its old value back at the end;
  // the graphic branch returns earlier and never touches it.
  platform::setPub("pub_ver", Value(std::string()));
  LAPALL();
  {
    // The inner block ends the document's life before pub_ver is restored.
    kerno::DOCUMENT doc;
    if (doc.ok()) {
      doc.setheader(l.header);
      doc.Title = l.title;
      for (const auto& line : groupListLines(l.result)) doc.addline(line);
      showTextList(doc);
      doc.Destroy();
    }
  }
  platform::setPub("pub_ver", version);
}

// Handing out a reference to a static local lets setGroupListPrinter replace the printer in place;
// it is created at the first call, with printGroupList as the default.
std::function<void(const GroupList&)>& listPrinter() {
  static std::function<void(const GroupList&)> printer = printGroupList;
  return printer;
}

// The group forms' fixed controls, at the same places on both.
struct GroupControls {
  std::shared_ptr<vexa2::kvStatic> Static1, s_ido, Static2, Static3, s_csop;
  std::shared_ptr<vexa2::kvSLE> csop;
};
// Each call builds new controls, so the two forms share the layout but never a control.
GroupControls groupControls() {
  GroupControls c;
  c.Static1 = label({8, 148}, {44, 20}, "Időszak:", kRight);
  // Wide enough for the longest heading ("2026. szeptember 01. - 2026. szeptember 30.").
  c.s_ido = label({56, 148}, {336, 20}, "Text", kLeft, kBold);
  c.Static2 = label({8, 120}, {44, 20}, "Csoport:", kRight);
  c.Static3 = label({56, 120}, {20, 20}, "F1", kRight, kBold);
  c.csop = entry({80, 120}, {32, 20});
  c.s_csop = label({120, 120}, {180, 20}, "", kLeft, {}, kFixedText);
  return c;
}

}  // namespace

// The earlier printer comes back as a copy, so a caller can reinstate it later. An empty function
// turns the list off, since the save tests for one before calling.
std::function<void(const GroupList&)> setGroupListPrinter(std::function<void(const GroupList&)> printer) {
  auto before = listPrinter();
  listPrinter() = std::move(printer);
  return before;
}

// ---------------------------------------------------------------- IGCSMEG

_IGCSMEG::_IGCSMEG(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{459, 103}),
                      size.value_or(gui::Size{417, 207}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("igcsmeg");
  const GroupControls c = groupControls();
  Static1 = c.Static1;
  s_ido = c.s_ido;
  Static2 = c.Static2;
  Static3 = c.Static3;
  csop = c.csop;
  s_csop = c.s_csop;
  Static4 = label({8, 92}, {44, 20}, "Menü:", kRight);
  s_f1 = label({56, 92}, {20, 20}, "F1", kRight, kBold);
  menu = entry({80, 92}, {32, 20});
  s_menu = label({120, 92}, {272, 20}, "", kLeft, {}, kFixedText);
  s_figyusz = label({80, 68}, {320, 20}, "Mivel ehhez a csoporthoz több menü is tartozik, kérem válasszon!", kLeft);
  // Starts just right of the group name, which ends at 120 + 180 = 300, and ends at 304 + 88 =
  // 392, level with the period (56 + 336) and the menu name (120 + 272).
  s_fo = label({304, 120}, {88, 20}, "", kLeft, {}, kFixedText);
  g_ren = button({48, 12}, {100, 24}, "~Rendben");
  g_meg = button({256, 12}, {100, 24}, "~Mégsem");
  pbHelp = helpButton({376, 12});
}

gui::Window& _IGCSMEG::create() {
  // A second call on a created form does nothing. If the base cannot create the window, the
  // controls are not created either and the form is still returned, so success shows only in
  // Status().
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {Static1, s_ido, Static2, Static3, csop, s_csop, Static4, s_f1, menu, s_menu,
                                     s_figyusz, s_fo, g_ren, g_meg, pbHelp});
  return *this;
}

IGCSMEG::IGCSMEG(GroupTask& task, gui::WindowPtr parent, gui::WindowPtr owner)
    : _IGCSMEG(std::move(parent), std::move(owner)), task_(task) {
  setTitle(task_.qfej);
  // The result of vege is dropped here: it ends the dialog itself or leaves it open.
  wireGroupForm(*this, task_, {s_ido, csop, s_csop, s_fo, g_ren, g_meg, pbHelp}, "igcsmeg", [this] { vege(); });
  csop->on.validate = [this](const Args&) { return Value(ellenor("1")); };
  // Four blanks give the empty field the same width as its four-digit picture.
  menu->SetData(Value(std::string(4, ' ')));
  menu->Picture(Value("@K 9999"));
  s_menu->setCaption(" ");
}

gui::Window& IGCSMEG::create() {
  _IGCSMEG::create();
  // The hint and the F1 mark stay hidden until ellenor finds more than one menu for the group.
  s_figyusz->hide();
  s_f1->hide();
  db::DBSELECTAREA("IGENYLO");
  // The code is read as an argument while IGENYLO is still selected; countMembers then moves to
  // ATORZS, hence the second select.
  s_fo->setCaption(countMembers(task_, text("KOD")));
  db::DBSELECTAREA("IGENYLO");
  return *this;
}

// Takes the typed group, refreshes the headcount, collects the group's menus from IGMENU into
// tmenuk and cmenuk, narrows the MENU table to them and sets up the menu field for one or several
// choices.
bool IGCSMEG::ellenor(const std::string& mit, std::shared_ptr<vexa2::kvSLE>* obj) {
  // While hlp_Key is true the check passes at once, without touching fields, filter or selected
  // area.
  if (auto busy = platform::memvarGet("hlp_Key"); busy && busy->logicalOr(false)) return true;
  bool ok = true;
  const int mode = mit == "0" ? 1 : 2;
  kerno::VALIDHIBA();
  const std::string group = takeTypedGroup(csop, s_csop);
  if (mit == "0" || mit == "1") s_fo->setCaption(countMembers(task_, group));
  if (task_.db == 0) {
    report("A kiválsztott csoport üres!", mode, *this, csop);
    if (obj) *obj = csop;
    ok = false;
  } else {
    db::DBSELECTAREA("MENU");
    // The filter of an earlier check may belong to another group, so it is dropped before the
    // names are looked up.
    db::DBCLEARFILTER();
    tmenuk.clear();
    // A comma stands before and after every code, as in ",0012,0100,", so that a search for "," +
    // code + "," matches whole codes only.
    cmenuk = ",";
    db::DBSELECTAREA("IGMENU");
    // Starts at the group's first record and stops at the first one of another group, so it relies
    // on IGMENU being ordered by IKOD. Reading and skipping use the selected area, which must
    // still be IGMENU after each name lookup.
    for (shell::seekKey(Value(group)); !db::DBEOF() && text("IKOD") == group; db::DBSKIP()) {
      const std::string m = text("MENUKOD");
      tmenuk.emplace_back(m, shell::JIXSEEKTEXT("menu", Value(m), "NEV", 1));
      cmenuk += m + ",";
    }
    db::DBSELECTAREA("MENU");
    // The filter stays on the table after this method returns, so it carries its own copy of the
    // codes and does not follow later changes of cmenuk.
    const std::string allowed = cmenuk;
    db::DBSETFILTER(Value::block([allowed](const Args&) {
                      return Value(allowed.find(db::fieldGetByName("MENUK").textOr()) != std::string::npos);
                    }),
                    "MENUK $ cmenuk");
    db::DBGOTOP();
    if (tmenuk.empty()) {
      s_figyusz->hide();
      report("A csoporthoz nincs menü rendelve!", mode, *this, csop);
      if (obj) *obj = csop;
      ok = false;
    } else {
      // A single menu is filled in without asking, and the handler of an earlier group with
      // several menus is replaced by one that does nothing.
      if (tmenuk.size() == 1) {
        s_f1->hide();
        s_figyusz->hide();
        menu->SetData(Value(tmenuk[0].first));
        s_menu->setCaption(tmenuk[0].second);
        menu->on.keyboard = [](const Args&) { return Value(); };
      } else {
        s_figyusz->show();
        s_f1->show();
        // Leaving the group field presets the first menu, also over an earlier choice. The check
        // at the save keeps what the clerk chose and only tests that it belongs to the group.
        if (mit == "1") {
          menu->SetData(Value(tmenuk[0].first));
          s_menu->setCaption(tmenuk[0].second);
        } else if (mit == "0" && cmenuk.find("," + code(menu) + ",") == std::string::npos) {
          kerno::HIBAUZ("Hibás menü kód!");
          ok = false;
        }
        menu->on.keyboard = [this](const Args& a) {
          auto self = std::dynamic_pointer_cast<vexa2::kvDialog>(shared_from_this());
          F1KOD(static_cast<int>(a[0].numOr(0)), menu, "menu", s_menu, nullptr, 0, self);
          return Value();
        };
      }
      kerno::VALIDHIBA(Value(csop));
    }
  }
  db::DBSELECTAREA("IGENYLO");
  return ok;
}

bool IGCSMEG::vege() {
  std::shared_ptr<vexa2::kvSLE> focus;
  if (!ellenor("0", &focus)) {
    // "Hibás menü kód!" names no control: the menu field is the one to correct.
    SetFocus(Value(focus ? focus : menu));
    return false;
  }
  const std::string menuCode = code(menu);
  // A blank code can get this far when ellenor passed without looking at the menu, as it does
  // while hlp_Key is true.
  if (platform::TRIM(menuCode).empty()) {
    kerno::HIBAUZ("Nincs megadva menü!");
    return false;
  }
  if (kerno::DONTES(kFillQuestion)) {
    // Read only after the check, which may have turned a typed "2" into "002".
    const std::string group = code(csop);
    if (groupHasCaredMember(group)) return false;
    GroupList l;
    l.title = task_.qfej;
    // The event line is a write of the save's unit.
    l.result = saveWholeGroup(task_, group, menuCode, "Igények csoportos megadása (" + group + ")");
    l.header = groupListHeader(task_, group, menuCode);
    // The graphic list takes its heading from elements 2, 3 and 4 of the text list's header, so
    // groupListHeader has to supply at least five lines.
    l.groupLine = platform::ALLTRIM(l.header[2]);
    l.periodLine = platform::ALLTRIM(l.header[3]);
    l.menuLine = l.header[4];
    if (listPrinter()) listPrinter()(l);
    db::DBSELECTAREA("IGENYLO");
    // The save and the list may have moved the record, so the form ends with IGENYLO back on the
    // saved group.
    shell::seekKey(Value(group));
  }
  EndDialog(Value(true));
  return true;
}

// ---------------------------------------------------------------- IGCSUJ1

_IGCSUJ1::_IGCSUJ1(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{459, 103}),
                      size.value_or(gui::Size{417, 207}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("igcsuj1");
  const GroupControls c = groupControls();
  Static1 = c.Static1;
  s_ido = c.s_ido;
  Static2 = c.Static2;
  Static3 = c.Static3;
  csop = c.csop;
  s_csop = c.s_csop;
  s_fo = label({304, 120}, {88, 20}, "", kLeft, {}, kFixedText);
  g_ren = button({48, 12}, {100, 24}, "~Rendben");
  g_meg = button({256, 12}, {100, 24}, "~Mégsem");
  pbHelp = helpButton({376, 12});
}

gui::Window& _IGCSUJ1::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {Static1, s_ido, Static2, Static3, csop, s_csop, s_fo, g_ren, g_meg, pbHelp});
  return *this;
}

IGCSUJ1::IGCSUJ1(GroupTask& task, gui::WindowPtr parent, gui::WindowPtr owner)
    : _IGCSUJ1(std::move(parent), std::move(owner)), task_(task) {
  setTitle("Csoport választás");
  wireGroupForm(*this, task_, {s_ido, csop, s_csop, s_fo, g_ren, g_meg, pbHelp}, "igcsuj1", [this] { vege(); });
  csop->on.validate = [this](const Args&) { return Value(ellenor(std::string("1"))); };
  // Set here but run later from vege: shared_from_this() works only once a shared pointer owns the
  // form, so it may not be called in the constructor itself.
  grid = [this](std::vector<CountRow>& rows) {
    // The grid form edits these rows in place, which is how the counts reach vege.
    auto form = std::make_shared<IGCSUJ2>(rows, task_, gui::AppDesktop(),
                                          std::dynamic_pointer_cast<gui::Window>(shared_from_this()));
    form->SetModal();
    form->create();
    kerno::MYCENTER(Value(vexa2::GETAPP()), form);
    // An answer that is not logical counts as cancelled.
    const bool ok = form->ShowModal().logicalOr(false);
    if (form->Status() == 1) form->destroy();
    return ok;
  };
}

gui::Window& IGCSUJ1::create() {
  _IGCSUJ1::create();
  db::DBSELECTAREA("IGENYLO");
  s_fo->setCaption(countMembers(task_, text("KOD")));
  db::DBSELECTAREA("IGENYLO");
  return *this;
}

bool IGCSUJ1::ellenor(const std::optional<std::string>& mode) {
  kerno::VALIDHIBA();
  const std::string group = takeTypedGroup(csop, s_csop);
  s_fo->setCaption(countMembers(task_, group));
  bool ok = true;
  if (!mode) {
    if (task_.db == 0) {
      report("A kiválsztott csoport üres!", 1, *this, csop);
      // The comma selects IGMENU before the seek. One record of the group is enough here, and an
      // empty group never gets this far.
      ok = false;
    } else if (db::DBSELECTAREA("IGMENU"), !shell::seekKey(Value(group))) {
      report("A csoporthoz nincs menü rendelve!", 1, *this, csop);
      ok = false;
    } else {
      kerno::Progress progress;
      // One test covers the whole group: if it finds finalised lines, the group is refused.
      if (groupHasFinalisedLines(group, task_)) {
        report("A csoportban már van véglegesített igény is!!!", 1, *this, csop);
        ok = false;
      }
      progress.stop();
      kerno::VALIDHIBA(Value(csop));
    }
  }
  db::DBSELECTAREA("IGENYLO");
  return ok;
}

bool IGCSUJ1::vege() {
  if (!ellenor()) {
    SetFocus(Value(csop));
    return false;
  }
  const std::string group = code(csop);
  db::DBSELECTAREA("IGENYLO");
  // The grid form names the group from the current IGENYLO record, so that record is sought before
  // the grid opens.
  shell::seekKey(Value(group));
  tmenuk = groupCountRows(group, task_);
  db::DBSELECTAREA("IGENYLO");
  // Nothing has been written up to the question below. Cancelling leaves the edited counts only in
  // tmenuk, which the next run builds anew.
  if (!grid || !grid(tmenuk)) return false;
  if (!kerno::DONTES(kFillQuestion)) return false;
  // The grid may have moved the record, so the group is sought again before its name is read for
  // the closing message.
  db::DBSELECTAREA("IGENYLO");
  shell::seekKey(Value(group));
  const std::string name = platform::TRIM(text("NEV"));
  const auto notes = spreadCounts(tmenuk, group, task_, "Igények csoportos megadása (" + group + ")");
  std::string told;
  // Every note starts with its own line break and the message adds one more: notes "a" and "b"
  // give "\r\ra\rb", a blank line and then one line each.
  for (const auto& n : notes) told += "\r" + n;
  kerno::MYMSGBOX("A " + name + " csoport elkészült!" + (told.empty() ? std::string() : "\r" + told), std::string("Vége"),
                  Value(std::dynamic_pointer_cast<gui::Window>(shared_from_this())), std::nullopt, 11);
  db::DBSELECTAREA("IGENYLO");
  // The dialog is not ended here, unlike in IGCSMEG: it stays open for another group until it is
  // cancelled or closed.
  return true;
}

// ---------------------------------------------------------------- class names

const platform::ClassInfo& _IGCSMEG::staticClassInfo() {
  // Built once, at the first call. The parent's class info is fetched inside the initialiser, so
  // the parent is defined before the class that derives from it.
  static const platform::ClassInfo& info = platform::ClassDef("_IGCSMEG", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}
const platform::ClassInfo& IGCSMEG::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("IGCSMEG", {&_IGCSMEG::staticClassInfo()}).done();
  return info;
}
const platform::ClassInfo& _IGCSUJ1::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_IGCSUJ1", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}
const platform::ClassInfo& IGCSUJ1::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("IGCSUJ1", {&_IGCSUJ1::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::orders
