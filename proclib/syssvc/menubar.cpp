#include "proclib/syssvc/menubar.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "classlib/appwin/kvmenu.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/core/error.h"
#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dberror.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/holders.h"
#include "platform/db/workspace.h"
#include "platform/gui/window.h"
#include "platform/sys/heldfolder.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/syssvc/errorlog.h"
#include "proclib/syssvc/sysboxes.h"
#include "proclib/table/nyit.h"

namespace kerno {

using platform::Value;
namespace db = platform::db;

namespace {

struct Row {
  long recno = 0;
  std::string code, caption, prc, message, enabled;
};

[[noreturn]] void badTable(const std::string& what) {
  platform::ErrorObject e;
  e.subSystem = "KERNO";
  e.description = "Hibás menütábla: " + what;
  e.operation = "CREATESDIMENU";
  throw platform::RuntimeError(e);
}

std::string field(const char* name) { return platform::ALLTRIM(db::fieldGetByName(name).textOr()); }

// The hot letter after the first "&", else after the first "~"; "" when neither.
std::string hotLetter(const std::string& caption) {
  auto at = caption.find('&');
  if (at == std::string::npos) at = caption.find('~');
  if (at == std::string::npos || at + 1 >= caption.size()) return {};
  return platform::UPPER(platform::LEFT(caption.substr(at + 1), 1));
}

// True when the enabling expression is given and gives false. It runs as a condition read
// from a table (nothing outside the screen); refused rows were turned off before.
// A table text's own failure is its row's, never the program's: it is thrown to the caller
// here, past the error handler (which would box and log it as the program's fault).
platform::ErrorHandler rowsOwnFailure() {
  return [](platform::ErrorObject& e) -> Value { throw platform::RuntimeError(e); };
}

bool disabledBy(const std::string& expr) {
  if (expr.empty()) return false;
  const platform::ErrorScope own(rowsOwnFailure());
  try {
    const Value v = platform::eval(platform::compileCondition(expr));
    return v.isLogical() && !v.logical();
  } catch (const std::exception&) {
    return true;  // a condition that cannot be evaluated keeps its row off
  }
}

bool opensSubmenu(const std::vector<Row>& rows, std::size_t i) {
  const std::string& code = rows[i].code;
  return i + 1 < rows.size() && rows[i + 1].code.compare(0, code.size(), code) == 0 &&
         rows[i + 1].code.size() > code.size();
}

// A task stopped by damage, or by an open that told it did not start: its areas closed (what
// one could not write back is its unit's to take back), then the end of a task an open ended,
// which takes back what its unit wrote.
void endTaskAtDamage() {
  for (int n : platform::db::Workspace::current().usedAreas()) {
    platform::db::DBSELECTAREA(n);
    try {
      platform::db::DBCLOSEAREA();
    } catch (const platform::RuntimeError&) {
    }
  }
  platform::db::DBSELECTAREA(1);
  if (taskEndedByOpen()) taskEndedByOpen()();
}

// The dialogs open on the desktop (a task's forms among them).
std::vector<std::weak_ptr<platform::gui::Window>> openDialogs() {
  std::vector<std::weak_ptr<platform::gui::Window>> open;
  if (const auto desktop = platform::gui::AppDesktop())
    for (const auto& w : desktop->childList())
      if (w && w->Status() == 1 && dynamic_cast<const vexa2::kvDialog*>(w.get())) open.push_back(w);
  return open;
}

// The dialogs a task stopped by damage opened: a form whose button ran the work stays on
// screen once the work broke off, its fields offering what can no longer be done. They go,
// the last opened first, as their close would take them.
void closeDialogsOpenedSince(const std::vector<std::weak_ptr<platform::gui::Window>>& before) {
  std::vector<std::weak_ptr<platform::gui::Window>> opened = openDialogs();
  for (auto it = opened.rbegin(); it != opened.rend(); ++it) {
    const auto w = it->lock();
    if (!w || w->Status() != 1) continue;
    if (std::any_of(before.begin(), before.end(), [&](const auto& b) { return b.lock() == w; })) continue;
    try {
      w->destroy();
    } catch (const std::exception&) {
      // A form that fails to close is left to the clerk; the task has stopped all the same.
    }
  }
}

// What stays on record of a task stopped by damage, in the error log the program keeps (its
// table in the data directory): the task, the file as the clerk sees it and the cause as the
// box tells it (the bytes found where a number, day or logical should be, never a text or a
// password, which the check does not read).
void logDamageMidTask(const platform::ErrorObject& e, const std::string& task) {
  std::vector<std::string> lines;
  // The table's rows are short: a long path or cause goes on in the next rows.
  const auto add = [&lines](std::string text) {
    while (!text.empty()) {
      std::size_t cut = text.size() <= 76 ? text.size() : text.rfind(' ', 76);
      if (cut == std::string::npos || cut < 40) cut = std::min<std::size_t>(text.size(), 76);
      lines.push_back(text.substr(0, cut));
      text = platform::LTRIM(text.substr(cut));
    }
  };
  add("Sérült adat miatt megállt feladat: " + task);
  add("Fájl: " + platform::sys::shownNames(e.fileName));
  add("Ok: " + causeForUser(e));
  try {
    appendErrorLogTable(lines);
  } catch (const std::exception&) {
    // A log that cannot be written loses its line only: the clerk has been told.
  }
}

// The row's action is compiled alone, as a menu action (one task with constant arguments):
// the block marks the row as the one chosen, then runs what was compiled. Nothing of the text
// becomes part of another one; a row without an action tells that it is not ready.
Value commandBlock(const Row& r) {
  const std::string call = platform::ALLTRIM(r.prc);
  const double id = static_cast<double>(r.recno);
  if (call.empty())
    return Value::block([id](const platform::Args&) {
      (void)MVVV(id);
      return MENUHIBA();
    }, "{|| mvvv(" + platform::STR(id, 5) + "),menuhiba()}");
  const platform::Expr action = platform::compileMenuAction(call);
  // The task in hand, as another workstation that waits for what it holds is told it.
  std::string task = platform::ALLTRIM(r.caption);
  std::erase_if(task, [](char c) { return c == '~' || c == '&'; });  // the accelerator's mark
  return Value::block([id, action, task](const platform::Args&) {
    (void)MVVV(id);
    const platform::db::HolderTaskScope inHand(task);
    const auto dialogs = openDialogs();
    std::string damage;
    std::optional<platform::ErrorObject> damaged;
    try {
      const TaskRuns running;
      try {
        return platform::eval(action);
      } catch (const platform::RuntimeError& e) {
        // A value the task relies on that its field cannot hold (a table damaged while the
        // program runs): the damage told, the task stopped before anything was written from
        // it, and the program goes on, so that the clerk can reach the restore the box offers.
        // Any other error is the error handler's. The words are made while the task's run is
        // known: a step of it that closed before the damage stands, and is told so.
        if (!platform::db::isDamagedTable(e.error())) throw;
        damage = damageMidTaskText(e.error());
        damaged = e.error();
      }
    } catch (const TaskEndedByOpen&) {
      // The open's box said that the task did not start: it ends here, its tables closed.
      endTaskAtDamage();
      return Value();
    }
    closeDialogsOpenedSince(dialogs);
    HIBAUZ(damage);
    // Logged once the task's open unit is undone: the log's own open must not meet it.
    endTaskAtDamage();
    logDamageMidTask(*damaged, task);
    return Value();
  }, "{|| mvvv(" + platform::STR(id, 5) + ")," + call + "}");
}

}  // namespace

Value rowCommand(long recno, const std::string& caption, const std::string& call) {
  Row r;
  r.recno = recno;
  r.caption = caption;
  r.prc = call;
  return commandBlock(r);
}

namespace {

// Why the row may not run as it stands ("" when it may): its enabling text calls a function
// with effects, or its action is not one of the program's tasks with constant arguments, or
// either does not compile. The row, written by whoever can write the menu table, stays off.
// Only a row that runs its action (neither a bar item nor one that opens a submenu, nor a
// separator) has its action judged.
// An enabling text is evaluated once here as well: one that fails when it runs (a wrong
// type, an unknown variable, more than memory holds) is refused as one that does not compile.
std::string refusal(const Row& r, bool runsAction) {
  const platform::ErrorScope own(rowsOwnFailure());
  try {
    if (!r.enabled.empty()) (void)platform::eval(platform::compileCondition(r.enabled));
    if (runsAction && !platform::ALLTRIM(r.prc).empty()) (void)platform::compileMenuAction(platform::ALLTRIM(r.prc));
  } catch (const platform::RuntimeError& e) {
    return platform::refusalCause(e);
  } catch (const std::exception&) {
    return "a feltétele nem értékelhető ki";
  }
  return {};
}


}  // namespace

void registerMenuProcedures() {
  if (!platform::isRegistered("MVVV"))
    platform::registerFunction("MVVV", 1, 1, 'U', false, [](const platform::Args& a) { return MVVV(a[0].num()); });
  if (!platform::isRegistered("MENUHIBA"))
    platform::registerFunction("MENUHIBA", 0, 0, 'U', false, [](const platform::Args&) { return MENUHIBA(); });
}

std::string PRCKONV(const std::string& prc, const std::string& recno) {
  const std::string call = platform::ALLTRIM(prc);
  return "{|| mvvv(" + recno + ")," + (call.empty() ? std::string("menuhiba()") : call) + "}";
}

int MINDEXVALT(const std::string& c) {
  const unsigned char ch = c.empty() ? 0 : static_cast<unsigned char>(c[0]);
  return ch <= '9' ? ch - '0' : ch - 55;
}

Value MVVV(double id) {
  platform::setPub("pub_menukod", id);
  return {};
}

Value MENUHIBA() {
  plainBox("Próbaüzem utáni véglegesítés alatt!");
  return {};
}

std::string KONT(const std::string& text, bool mark) {
  const auto vankonv = platform::memvarGet("pub_vankonv");
  if (!vankonv || !vankonv->logicalOr()) return text;
  if (!mark && !db::fieldGetByName("CONTROL").logicalOr()) return text;
  badTable("a titkosított menütábla itt nem fejthető vissza");
}

Value CREATESDIMENU(vexa2::kvDialog& window) {
  PLATFORM_FRAME("CREATESDIMENU");
  registerMenuProcedures();
  const std::string menuName = platform::pub<std::string>("pub_menu");
  const int previous = db::SELECT();
  NYIT(0, menuName, std::nullopt, std::string("mf"), true);
  const bool control = db::FIELDPOS("CONTROL") > 0 && db::fieldGetByName("CONTROL").logicalOr();

  std::vector<Row> rows;
  for (; !db::DBEOF(); db::DBSKIP()) {
    Row r;
    r.recno = db::RECNO();
    r.code = field("AZON");
    r.caption = field("SZOVEG");
    r.prc = field("PRC");
    r.message = field("MESSAGE");
    r.enabled = field("ENABLED");
    if (control) r.enabled = KONT(r.enabled);
    rows.push_back(std::move(r));
  }
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);

  std::string refused;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Row& r = rows[i];
    const std::string why = refusal(r, r.code.size() > 1 && r.caption != "-" && !opensSubmenu(rows, i));
    if (why.empty()) continue;
    refused += "\n" + platform::refusedRowMessage(
                           menuName, "a(z) " + std::to_string(r.recno) + ". rekord (AZON: " + r.code + ")", why);
    r.enabled = ".F.";
    r.prc.clear();
  }
  if (!refused.empty()) plainBox("A menü néhány pontja ki van kapcsolva:" + refused);

  // pub_menutomb: every row, with the hot letter of the bar item in force.
  Value menutomb = Value::array();
  std::string hot;
  for (const Row& r : rows) {
    if (r.code.size() == 1) hot = hotLetter(r.caption);
    menutomb.items().push_back(Value::array({Value(r.recno), Value(r.enabled), Value(hot), Value(r.code)}));
  }
  platform::setPub("pub_menutomb", menutomb);

  // The bar, and its items' enabling.
  Value tiltmen = Value::array();
  Value bar = Value::array();
  std::vector<long> barIds;
  for (const Row& r : rows) {
    if (r.code.size() != 1) continue;
    if (disabledBy(r.enabled)) tiltmen.items().push_back(Value(r.recno));
    bar.items().push_back(Value::array({Value(r.recno), Value(r.caption)}));
    barIds.push_back(r.recno);
  }
  platform::setPub("pub_tiltmen", tiltmen);
  const auto menu = std::dynamic_pointer_cast<vexa2::kvMenu>(window.CreateMenu(bar));

  // The pull-downs and submenus.
  auto barId = [&](int n) {
    if (n < 1 || n > static_cast<int>(barIds.size())) badTable("nincs " + std::to_string(n) + ". menüsor-elem");
    return barIds[static_cast<std::size_t>(n - 1)];
  };
  std::map<std::string, Value> submenus;
  int counter = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    if (r.code.empty()) continue;  // outside the table's contract
    const std::size_t level = r.code.size();
    if (level == 1) {
      ++counter;
      continue;
    }
    if (level == 2 && r.caption == "-") {
      menu->AddItem(Value(barId(counter)), Value(-2));
      continue;
    }
    const bool submenu = opensSubmenu(rows, i);
    if (disabledBy(r.enabled)) tiltmen.items().push_back(Value(r.recno));
    if (level == 2) {
      if (submenu) {
        submenus[r.code] = Value::array();
        // The menu keeps the array itself: rows appended below still reach it.
        menu->AddItem(Value(barId(MINDEXVALT(r.code))), Value(r.recno), Value(r.caption), submenus[r.code]);
      } else {
        menu->AddItem(Value(barId(counter)), Value(r.recno), Value(r.caption), commandBlock(r), Value(r.message));
      }
      continue;
    }
    const auto parent = submenus.find(r.code.substr(0, level - 1));
    if (parent == submenus.end()) badTable(r.code + ": a szülő sor nem nyit almenüt");
    if (submenu) {
      submenus[r.code] = Value::array();
      parent->second.items().push_back(Value::array({Value(r.recno), Value(r.caption), submenus[r.code]}));
    } else if (r.caption == "-") {
      parent->second.items().push_back(Value::array({Value(r.recno), Value(-2)}));
    } else {
      parent->second.items().push_back(
          Value::array({Value(r.recno), Value(r.caption), commandBlock(r), Value(r.message)}));
    }
  }

  // The caption height serves for the menu bar as well.
  if (const auto ablak = platform::memvarGet("ablakmeret"); ablak && ablak->isArray() && ablak->items().size() >= 4) {
    const Value& row4 = ablak->items()[3];
    if (row4.isArray() && row4.items().size() >= 2) row4.items()[1] = row4.items()[0];
  }
  return {};
}

}  // namespace kerno
