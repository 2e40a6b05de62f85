/*
 * Serves code entry fields from a fixed list of master tables and opens tables from a second data
 * directory. A key press reaches F1KOD, which finds the table's row in kCases and then either runs
 * the pick list or refreshes the displayed name, and last fills the optional second display.
 * setCodeLookup wires that handler to a field. Two public variables steer the work, hlp_Key
 * against nested calls and pub_ut for the directory, and small scope objects reset both.
 */
#include "app/common/codelookup.h"

#include <array>

#include "app/persons/ember_val.h"
#include "app/shell/lookups.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/keys.h"
#include "platform/text/strings.h"
#include "proclib/browse/dbfhelp.h"
#include "proclib/table/nyit.h"

namespace dorvanw {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Value;

namespace {

// One master table the lookup knows. With preselect the pick list receives the code already in the
// field; without it the list gets an empty value. The person chooser uses neither title nor
// preselect.
struct LookupCase {
  const char* table;
  const char* codeField;
  const char* nameField;
  const char* title;
  bool preselect;
  bool refresh;  // the name follows the field on other keys
};

const std::array<LookupCase, 9> kCases{{
    {"atorzs", "kod", "nev", "", true, true},
    {"telep", "kod", "nev", "Telephelyek", true, true},
    {"igenylo", "kod", "nev", "Étkezőcsoportok", false, true},
    {"fizmod", "sekul", "seszov", "Fizetési mód", true, true},
    {"terites", "sekul", "seszov", "Térítési fajták", true, true},
    {"szamla", "sekul", "seszov", "Számla címzettek", true, true},
    {"menu", "menuk", "NEV", "Menü féleségek", true, true},
    {"afa", "kod", "szov", "ÁFA százalékok", true, false},
    {"cikk", "cikksz", "ciszov1", "Árú / szolgáltats fajták", true, true},
}};

const LookupCase* findCase(const std::string& table) {
  // The argument is trimmed and lowered, so " ATORZS " finds "atorzs"; the table names in kCases
  // must therefore stay in lower case.
  const std::string t = platform::LOWER(platform::ALLTRIM(table));
  for (const auto& c : kCases)
    if (t == c.table) return &c;
  return nullptr;
}

// Holds a public flag true for one call.
class FlagOn {
 public:
  // The destructor writes false, not the earlier value. That is enough because F1KOD returns
  // before creating one when the flag is already true.
  explicit FlagOn(const char* name) : name_(name) { platform::setPub(name_, Value(true)); }
  ~FlagOn() { platform::setPub(name_, Value(false)); }
  FlagOn(const FlagOn&) = delete;
  FlagOn& operator=(const FlagOn&) = delete;

 private:
  const char* name_;
};

// pub_ut points elsewhere for one table opening.
class DataDirSwap {
 public:
  // The old value is kept as a Value, so pub_ut gets back its type as well as its text, also when
  // the opening throws.
  explicit DataDirSwap(const std::string& dir) : saved_(platform::pub<Value>("pub_ut")) {
    platform::setPub("pub_ut", Value(dir));
  }
  ~DataDirSwap() { platform::setPub("pub_ut", saved_); }
  DataDirSwap(const DataDirSwap&) = delete;
  DataDirSwap& operator=(const DataDirSwap&) = delete;

 private:
  Value saved_;
};

// Reads through the alias, so the selected area does not matter.
std::string field(const std::string& table, const char* name) {
  return platform::ALLTRIM(db::fieldGetByName(table + "->" + name).textOr());
}

// Lets the user choose a code and leaves the table's area on the chosen record, which F1KOD's
// second display then reads.
void pickByF1(const LookupCase& c, const std::shared_ptr<vexa2::kvSLE>& entry, const gui::WindowPtr& nameDisplay,
              const std::shared_ptr<vexa2::kvDialog>& form) {
  const int previous = db::SELECT();
  const std::string table = c.table;
  Value code;
  if (table == "atorzs") {
    std::string mszsz;
    if (persons::EMBER_VAL(2, mszsz) != 0) {
      code = Value(mszsz);
      if (nameDisplay) nameDisplay->setCaption(platform::ALLTRIM(db::fieldGetByName("NEV").textOr()));
    } else {
      code = Value(std::string());
    }
  } else {
    code = kerno::DBFHELP(table, c.codeField, c.nameField, std::string(c.title),
                          c.preselect ? entry->GetData() : Value(), nameDisplay, std::string(".t."));
  }
  db::DBSELECTAREA(table);
  const long recno = db::RECNO();
  // A code the seek does not find puts the area back on the record it had before.
  if (!shell::seekKey(code)) db::DBGOTO(recno);
  db::DBSELECTAREA(previous);
  // A chooser left without a choice gives a blank code, and the field then keeps what was typed.
  if (code.isText() && !platform::ALLTRIM(code.text()).empty()) entry->SetData(code);
  if (form) form->SetFocus(Value(entry));
  else entry->SetFocus();
}

}  // namespace

Value F1KOD(int key, const std::shared_ptr<vexa2::kvSLE>& entry, const std::string& table,
            const gui::WindowPtr& nameDisplay, const gui::WindowPtr& second, int secondKind,
            const std::shared_ptr<vexa2::kvDialog>& form, const std::shared_ptr<vexa2::kvSLE>& articleField) {
  // The handler can be entered again while a pick list is open; this stops a second list from
  // starting inside the first.
  if (auto busy = platform::memvarGet("hlp_Key"); busy && busy->logicalOr(false)) return Value(true);
  const LookupCase* c = findCase(table);
  if (!c || !entry) return Value();
  FlagOn running("hlp_Key");

  if (key == gui::key::F1) {
    pickByF1(*c, entry, nameDisplay, form);
  } else if (c->refresh && nameDisplay) {
    const bool article = std::string(c->table) == "cikk";
    // For "cikk" the code comes from the article field, not from the field that got the key;
    // without an article field an empty value is looked up.
    const Value code = article ? (articleField ? articleField->GetData() : Value()) : entry->GetData();
    const std::optional<int> order = std::string(c->table) == "atorzs" ? 3 : 1;
    nameDisplay->setCaption(shell::JIXSEEK(c->table, code, c->nameField, order).textOr());
  }

  // Runs after F1 and after other keys, for "afa" too. Both texts come from the current record of
  // TELEP or CIKK, not from a look-up of the field's code.
  if (second && secondKind == 1) {
    second->setCaption(platform::ALLTRIM(field("TELEP", "TCIM3") + " " + field("TELEP", "TCIM1") + " " +
                                         field("TELEP", "TCIM2")));
  } else if (second && secondKind == 2) {
    const std::string text = std::string(1, '*').append(field("CIKK", "CISZOV1")).append(" - korrekció* ");
    if (auto sle = std::dynamic_pointer_cast<vexa2::kvSLE>(second)) sle->SetData(Value(text));
    else second->setCaption(text);
  }
  return Value();
}

void NYIT_EXTRA(const Value& area, const std::string& table, std::optional<bool> exclusive,
                const std::optional<std::string>& alias, std::optional<bool> readOnly) {
  const auto sibling = platform::memvarGet("pub_gulardut");
  std::string dir = sibling && sibling->isText() ? platform::ALLTRIM(sibling->text()) : std::string();
  // The separator is added before the comparison with pub_ut, which is made text for text: "data"
  // becomes "data/" and then equals a pub_ut of "data/", so no swap takes place.
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  const auto own = platform::memvarGet("pub_ut");
  if (dir.empty() || (own && own->isText() && own->text() == dir)) {
    kerno::NYIT(area, table, exclusive, alias, readOnly);
    return;
  }
  DataDirSwap swap(dir);
  kerno::NYIT(area, table, exclusive, alias, readOnly);
}

void setCodeLookup(vexa2::kvDialog& form, const std::shared_ptr<vexa2::kvSLE>& field, const std::string& table,
                   const gui::WindowPtr& nameDisplay) {
  // The field belongs to the form, so the form outlives the handler.
  vexa2::kvDialog* owner = &form;
  // The handler is stored in the field itself. A shared pointer captured here would make the field
  // own itself, and it would never be freed.
  std::weak_ptr<vexa2::kvSLE> weak = field;
  field->on.keyboard = [owner, weak, table, nameDisplay](const platform::Args& a) {
    auto self = weak.lock();
    if (!self) return platform::Value();
    // shared_from_this needs a form already held by a shared pointer, so it is called at the key
    // press and not while the handler is being set.
    auto dialog = std::dynamic_pointer_cast<vexa2::kvDialog>(owner->shared_from_this());
    F1KOD(static_cast<int>(a[0].numOr(0)), self, table, nameDisplay, nullptr, 0, dialog);
    return platform::Value();
  };
}

}  // namespace dorvanw
