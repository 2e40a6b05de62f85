/*
 * Runs a modal choice over one category of the code table and hands the chosen code back as text.
 * KODHELP selects the table, reads the category row into a KodCategory, collects the rows through
 * kodOfferedItems and passes both to KODHELP2, which runs KODVAL and turns a blank answer into the
 * current code. KODVAL can open KODTET to append an item, after which the rows are read again. The
 * dialogs seek and append in the selected work area, so the code table must stay selected while
 * they run. The public variable pub_hlpKey is raised for the length of a KODHELP call and has to
 * be lowered on each way out.
 */
#include "proclib/codetable/kodhelp.h"

#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/core/object.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/codetable/kodform.h"
#include "proclib/codetable/kodfunc.h"
#include "proclib/codetable/kodstore.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/syssvc/formparts.h"
#include "proclib/msgbox/validhiba.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace kerno {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;

namespace {

// A variable that does not exist, or holds something other than a logical value, counts as no
// lookup running.
bool lookupRunning() { return platform::memvarGet("pub_hlpKey").value_or(Value()).logicalOr(false); }

}  // namespace

// Works in four steps: raise the flag and select the table, read the category row, run the dialog,
// then refresh the label. The result is nullopt only when another lookup holds the flag; a missing
// category gives a message and the current code.
std::optional<std::string> KODHELP(const std::string& category, const std::optional<std::string>& currentIn,
                                   const std::optional<std::string>& titleIn, CaptionTarget* label,
                                   std::optional<int> sortColumn, const std::string& alias, bool help) {
  if (lookupRunning()) return std::nullopt;
  platform::setPub("pub_hlpKey", Value(true));
  const int caller = db::SELECT();
  // A zero means that the alias is not open. Only in that case is the table opened here, and only
  // then does finish close it, so a table the caller had open stays open.
  const bool opened = db::SELECT("kodtar") == 0;
  if (opened) NYIT(Value(0), "kodtar");
  // Each return after the flag is raised must go through this. Without it pub_hlpKey would stay
  // .T. and each later lookup would answer nullopt. The table is closed before the caller's area
  // is selected, because closing acts on the selected area.
  auto finish = [&] {
    if (opened) {
      db::DBSELECTAREA("kodtar");
      db::DBCLOSEAREA();
    }
    db::DBSELECTAREA(caller);
    platform::setPub("pub_hlpKey", Value(false));
  };
  db::DBSELECTAREA(alias);
  // An omitted current code becomes two blanks, which is also what the caller gets back when
  // nothing is chosen.
  const std::string current = currentIn.value_or("  ");
  const bool obsoleteFlag = VANMEZO(alias, "ELAVULT");
  // Category 05 is sought as the two mark characters, then 05 and eight blanks. The fields read
  // below come from the row this seek stops on.
  if (!db::DBSEEK(Value(kodCategoryMark() + platform::PADR(category, 10)))) {
    HIBAUZ("Nincs ilyen kódtári kategória: " + category);
    finish();
    return current;
  }
  // The title and the category's values must be read before kodOfferedItems runs, since that moves
  // the record pointer off the category row.
  const std::string title = titleIn.value_or(platform::ALLTRIM(db::fieldGetByName("MEGN").textOr()));
  KodCategory values;
  values.wvalkod = platform::LEFT(db::fieldGetByName("KOD").textOr(), 2);
  values.wfix = db::fieldGetByName("FIX").logicalOr(false);
  values.wkh = db::fieldGetByName("KH").numOr(0);
  values.wmh = db::fieldGetByName("MH").numOr(0);
  values.wrmh = db::fieldGetByName("RMH").numOr(0);
  values.we1h = db::fieldGetByName("E1H").numOr(0);
  values.we2h = db::fieldGetByName("E2H").numOr(0);
  values.werp = db::fieldGetByName("ERP").textOr();
  values.werp2 = db::fieldGetByName("ERP2").textOr();
  Value rows = kodOfferedItems(values, obsoleteFlag);
  // The blank row keeps the dialog usable for an empty category, so that a first item can still be
  // added. Choosing the blank row itself yields an empty code, which KODHELP2 replaces by the
  // current one.
  if (rows.items().empty()) {
    HIBAUZ("Nincsenek kiválasztható kódok!", title);
    rows.items().push_back(Value::array({Value(std::string()), Value(std::string())}));
  }
  const std::string result = KODHELP2(category, title, current, sortColumn, rows, values, {help, obsoleteFlag});
  // The dialog has moved the pointer, so the row is sought again by its whole key: category 05 and
  // code A1 give 05A1 followed by eight blanks. When no such row exists the label keeps its text.
  if (label) {
    db::DBSELECTAREA(alias);
    if (db::DBSEEK(Value(category + platform::PADR(result, 10))))
      label->setCaption(platform::LEFT(db::fieldGetByName("MEGN").textOr(), static_cast<long>(values.wmh)));
  }
  finish();
  return result;
}

// Seeks the first row whose key begins with the category and walks on while VALKOD stays the same,
// which relies on the selected area being in key order. If the category has no items, the loop
// ends before adding a row and the array is empty.
Value kodOfferedItems(const KodCategory& values, bool lAvult) {
  Value rows = Value::array();
  db::DBSEEK(Value(values.wvalkod));
  for (; !db::DBEOF() && db::fieldGetByName("VALKOD").textOr() == values.wvalkod; db::DBSKIP(1)) {
    // The flag is looked at only when the table has the field, so a table without ELAVULT offers
    // all its rows.
    if (lAvult && db::fieldGetByName("ELAVULT").logicalOr(false)) continue;
    // Both texts are cut to the category's lengths: with KH 3 a ten-character code field gives its
    // first three characters. Later comparisons with these rows need codes cut the same way.
    rows.items().push_back(
        Value::array({Value(platform::LEFT(db::fieldGetByName("KOD").textOr(), static_cast<long>(values.wkh))),
                      Value(platform::LEFT(db::fieldGetByName("MEGN").textOr(), static_cast<long>(values.wmh)))}));
  }
  return rows;
}

// Builds the dialog, puts the browse on the current code, waits for the choice and destroys the
// window before answering. It leaves pub_hlpKey alone; guarding against a second lookup is left to
// KODHELP.
std::string KODHELP2(const std::string& category, const std::string& title, const std::string& current,
                     std::optional<int> sortColumn, const Value& rows, const KodCategory& values,
                     const KodLookupOptions& options) {
  auto dialog = std::make_shared<KODVAL>(rows, gui::AppDesktop(), gui::AppDesktop(), sortColumn, category, options);
  if (!title.empty()) dialog->setTitle(title + " választás");
  // The values must be in place before create, which reads wfix from them to decide whether items
  // may be added.
  dialog->values = values;
  dialog->SetModal();
  dialog->create();
  // The browse has sorted the rows as it was made: the row is looked for in that order.
  const auto& items = rows.items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The comparison is exact, blanks included: a current code padded to ten characters does not
    // match a row cut to three, and the browse then stays where it is.
    if (el(items[i], 1).textOr() == current) {
      dialog->kodbrow->recno(static_cast<int>(i) + 1);
      dialog->kodbrow->refreshall();
      break;
    }
  }
  const Value chosen = dialog->ShowModal();
  dialog->destroy();
  const std::string code = chosen.textOr();
  // Cancel, closing the window and the blank row all arrive here as an empty or blank text, so one
  // test covers them.
  return platform::ALLTRIM(code).empty() ? current : code;
}

// Adapts evaluated arguments to the typed functions. Arguments of the wrong type are treated as
// omitted, so the defaults of KODHELP apply to them.
void registerCodeLookups() {
  platform::registerFunction("KODHELP", 1, 7, 'U', false, [](const Args& a) {
    // The caption object lives in this optional until KODHELP returns; KODHELP gets only a pointer
    // to it.
    std::optional<ObjectCaption> label;
    if (a[3].isObject()) label.emplace(a[3]);
    auto text = [&a](std::size_t i) { return a[i].isText() ? std::optional<std::string>(a[i].textOr()) : std::nullopt; };
    const auto got = KODHELP(a[0].textOr(), text(1), text(2), label ? &*label : nullptr,
                             a[4].isNumber() ? std::optional<int>(static_cast<int>(a[4].num())) : std::nullopt,
                             a[5].isText() ? a[5].textOr() : "kodtar", a[6].logicalOr(false));
    // The nullopt of a refused lookup becomes an empty Value, which a caller can tell from a text.
    return got ? Value(*got) : Value();
  });
  platform::registerFunction("KODHELP2", 13, 13, 'C', false, [](const Args& a) {
    auto memvar = [](const char* name) { return platform::memvarGet(name).value_or(Value()); };
    Value rows = memvar("tmb");
    // Without a row list of the caller's there is nothing to choose from but the blank row.
    if (!rows.isArray() || rows.items().empty())
      rows = Value::array({Value::array({Value(std::string()), Value(std::string())})});
    KodCategory values;
    // Arguments 5 to 13 are the category's values: code, fixed flag, the five lengths, then the
    // two number pictures.
    values.wvalkod = a[4].textOr();
    values.wfix = a[5].logicalOr(false);
    values.wkh = a[6].numOr(0);
    values.wmh = a[7].numOr(0);
    values.wrmh = a[8].numOr(0);
    values.we1h = a[9].numOr(0);
    values.we2h = a[10].numOr(0);
    values.werp = a[11].textOr();
    values.werp2 = a[12].textOr();
    return Value(KODHELP2(a[0].textOr(), a[1].textOr(), a[2].textOr(),
                          a[3].isNumber() ? std::optional<int>(static_cast<int>(a[3].num())) : std::nullopt, rows,
                          values, {memvar("xjixhelp").logicalOr(false), memvar("lAvult").logicalOr(false)}));
  });
}

// ---------------------------------------------------------------- the choice dialog

using kodform::action;
constexpr long kFormBg = kodform::kBackground;

_KODVAL::_KODVAL(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, std::optional<bool> visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{143, 306}),
               size.value_or(gui::Size{469, 320}), kodform::params(std::move(presParam)), visible.value_or(false)) {
  taskList = true;
  setTitle("kodval");
  editControls = Value::array();
  kodbrow = std::make_shared<ABR>(nullptr, nullptr, gui::Point{4, 44}, gui::Size{448, 232});
  kodbrow->setCaption("");
  kodbrow->clipSiblings = true;
  ok_kod = form::button({4, 8}, {104, 24}, "~Választás");
  felviszgomb = form::button({190, 8}, {72, 24}, "~Felvitel");
  nem_kod = form::button({348, 8}, {104, 24}, "~Mégsem");
}

// The first test makes a second call harmless, the second stops when the base window could not be
// created. The controls need the drawing area, so they are made last.
gui::Window& _KODVAL::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  drawingArea()->setColorBG(kFormBg);
  vexa2::createOnDrawingArea(*this, {kodbrow, ok_kod, felviszgomb, nem_kod});
  return *this;
}

// Connects the rows to the browse and wires the buttons. The member values is still at its
// defaults here, since KODHELP2 fills it after construction; whatever depends on it belongs in
// create.
KODVAL::KODVAL(const Value& rows, gui::WindowPtr parent, gui::WindowPtr owner, std::optional<int> pindsor,
               const std::string& jixValkod, const KodLookupOptions& options)
    : _KODVAL(std::move(parent), std::move(owner)), rows_(rows), jixValkod_(jixValkod), options_(options) {
  taskList = true;
  setTitle("Kód választás");
  Center(vexa2::GETAPP());
  // Closing the window ends the dialog like Mégsem, with an empty text.
  on.close = [this](const Args&) {
    vege();
    return Value();
  };
  editControls = Value::array();
  kodbrow->connectarray(rows_);
  if (pindsor) kodbrow->indsor(*pindsor);
  const auto& items = rows_.items();
  // The column lengths come from the first row alone. An empty list, or a first row without a
  // second element, gives length 0 instead of an access past the end.
  const double codeLength = items.empty() ? 0 : platform::LEN(el(items[0], 1).textOr());
  const double nameLength = items.size() < 1 || items[0].items().size() < 2 ? 0 : platform::LEN(el(items[0], 2).textOr());
  kodbrow->addcolumna(Value::array({Value(1), Value("Kód"), Value("C"), Value(codeLength), Value(0), Value(6)}));
  kodbrow->addcolumna(
      Value::array({Value(2), Value("Megnevezés"), Value("C"), Value(nameLength), Value(0), Value(34)}));
  kodbrow->on.itemSelected = [this](const Args&) {
    valaszt();
    return Value();
  };
  EnableChildResize(false);
  ok_kod->clipSiblings = true;
  nem_kod->clipSiblings = true;
  ok_kod->Activate(action([this] { valaszt(); }));
  felviszgomb->Activate(action([this] { felvisz(); }));
  nem_kod->Activate(action([this] { vege(); }));
}

// Adding is switched off for a fixed category and hidden when pub_kodkar is .F.; if that variable
// does not exist, the button stays.
gui::Window& KODVAL::create() {
  if (Status() == 1) return *this;
  _KODVAL::create();
  if (Status() != 1) return *this;
  if (values.wfix) felviszgomb->disable();
  if (!platform::memvarGet("pub_kodkar").value_or(Value(true)).logicalOr(true)) felviszgomb->hide();
  return *this;
}

// The browse counts rows from 1 and the array from 0, so row 3 is items[2]. A position outside the
// list ends the dialog with an empty text, which leaves the current code in force.
void KODVAL::valaszt() {
  const auto& items = rows_.items();
  const int n = kodbrow->recno();
  EndDialog(n >= 1 && n <= static_cast<int>(items.size()) ? el(items[static_cast<std::size_t>(n - 1)], 1)
                                                          : Value(std::string()));
}

void KODVAL::vege() { EndDialog(Value(std::string())); }

// Prepares a KODTET from the category row and this dialog's values, runs it, and reloads the
// browse if something was saved. It expects the code table to be the selected area.
void KODVAL::felvisz() {
  // The captions of the form: the category's own (the first row of kodtarv for it), else
  // the defaults. They are read afresh for every item added.
  KodContext captions;
  loadCaptions(captions);
  const auto& rows = captions.vezer.items();
  // The first row holds the default captions, so the search for the category's own starts at the
  // second. The list must have at least one row.
  Value captionRow = rows.front();
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (el(rows[i], 1).textOr() == jixValkod_) {
      captionRow = rows[i];
      break;
    }
  auto form = std::make_shared<KODTET>(captionRow, options_, gui::AppDesktop(), gui::AppDesktop());
  // The pointer may stand anywhere after the rows were read, so the category row is sought again
  // for the captions that follow.
  db::DBSEEK(Value(kodCategoryMark() + values.wvalkod));
  form->skod->setCaption(values.wvalkod);
  form->smegn->setCaption(platform::ALLTRIM(db::fieldGetByName("MEGN").textOr()));
  auto numeral = [](const char* name) { return platform::ALLTRIM(platform::STR(db::fieldGetByName(name).numOr(0), 10)); };
  form->skh->setCaption(numeral("KH"));
  form->smh->setCaption(numeral("MH"));
  form->srmh->setCaption(numeral("RMH"));
  // A negative length is raised to 0 first; converted directly to an unsigned size it would ask
  // for an enormous string. A length of 3 gives the picture !!!, which takes three characters in
  // upper case.
  auto repeat = [](double n, char c) { return std::string(static_cast<std::size_t>(std::max(n, 0.0)), c); };
  auto blanks = [](double n) { return Value(platform::SPACE(static_cast<long>(std::max(n, 0.0)))); };
  form->wkod->Picture(Value(repeat(values.wkh, '!')));
  form->wkod->SetData(blanks(values.wkh));
  form->wmegn->Picture(Value(repeat(values.wmh, 'X')));
  form->wmegn->SetData(blanks(values.wmh));
  // KODTET checks the code and writes the row from these values, so they have to be set before the
  // form is shown.
  form->values = values;
  form->SetModal();
  form->create();
  form->wfix->disable();
  const std::pair<std::shared_ptr<vexa2::kvSLE>, double> texts[] = {
      {form->wrovmegn, values.wrmh}, {form->wegyeb1, values.we1h}, {form->wegyeb2, values.we2h}};
  for (const auto& [field, length] : texts) {
    // Length 0 means that the category does not use the field, so it cannot be entered.
    if (length == 0) {
      field->disable();
    } else {
      field->Picture(Value(repeat(length, 'X')));
      field->SetData(blanks(length));
    }
  }
  const std::pair<std::shared_ptr<vexa2::kvSLE>, std::string> numbers[] = {{form->wertek, values.werp},
                                                                          {form->wertek2, values.werp2}};
  for (const auto& [field, picture] : numbers) {
    if (!platform::ALLTRIM(picture).empty()) field->Picture(Value(platform::ALLTRIM(picture)));
    field->SetData(Value(0));
    // A number without a picture is not used by the category: it is set to 0 and disabled, and 0
    // is what entered will read from it.
    if (platform::ALLTRIM(picture).empty()) field->disable();
  }
  const Value saved = form->ShowModal();
  form->destroy();
  // Only a successful save ends the form with a non-empty text; after a cancel the rows stay as
  // they are.
  if (saved.isText() && !saved.text().empty()) {
    // The list again as the table holds it now, on the new item.
    rows_.items() = kodOfferedItems(values, options_.lAvult).items();
    kodbrow->connectarray(rows_);
    const auto& items = rows_.items();
    for (std::size_t i = 0; i < items.size(); ++i)
      if (el(items[i], 1).textOr() == saved.text()) {
        kodbrow->recno(static_cast<int>(i) + 1);
        break;
      }
  }
  kodbrow->refreshall();
  kodbrow->setInputFocus();
}

// ---------------------------------------------------------------- adding an item

KODTET::KODTET(const Value& captionRow, const KodLookupOptions& options, gui::WindowPtr parent, gui::WindowPtr owner)
    : _KODTETVIEW(std::move(parent), std::move(owner)), options_(options) {
  on.close = [this](const Args&) {
    bezar(false);
    return Value();
  };
  AutoAccelerator(false);
  Center(vexa2::GETAPP());
  setTitle("Kódtári tétel felvitele");
  // Wires the check to the code and name fields and lists them in editControls, from which create
  // makes control group 2.
  checkFieldsWith([this](const std::shared_ptr<vexa2::kvSLE>& f, const Value& display) { return adatell(f, display); });
  rendbengomb->Activate(action([this] { bezar(true); }));
  megsemgomb->Activate(action([this] { bezar(false); }));
  setCaptions(captionRow);
}

gui::Window& KODTET::create() {
  if (Status() == 1) return *this;
  _KODTETVIEW::create();
  if (Status() != 1) return *this;
  if (options_.xjixhelp) pbHelp->mutat = "proc_kod3";
  else pbHelp->hide();
  if (!options_.lAvult) elavult->hide();
  return *this;
}

// Answers .T. when the field may be left. A missing or disabled field passes; otherwise an empty
// message means no objection.
bool KODTET::adatell(const std::shared_ptr<vexa2::kvSLE>& field, const Value& display) {
  if (!field || !field->isEnabled()) return true;
  const Value control(std::static_pointer_cast<platform::Object>(field));
  VALIDHIBA(control);
  std::string message;
  const std::string value = field->GetData().textOr();
  if (field == wkod) {
    // The code must fill its whole length: with KH 3, A1 and a blank trims to two characters and
    // is refused.
    if (static_cast<double>(platform::LEN(platform::ALLTRIM(value))) != values.wkh) {
      message = "A kód mezőt végig ki kell tölteni!";
    } else {
      // Obsolete items count: their codes stay taken.
      const long at = db::RECNO();
      if (db::DBSEEK(Value(values.wvalkod + platform::PADR(value, 10)))) message = "Van már ilyen kód!";
      // The seek moved the record pointer, so it is put back whether or not the code was found.
      db::DBGOTO(at);
    }
  } else if (field == wmegn) {
    message = checkItemName(value);
  }
  if (message.empty()) return true;
  VALIDHIBA(Value(message), Value(display.logicalOr(false)), Value(),
            Value(std::static_pointer_cast<platform::Object>(shared_from_this())), Value(), control);
  return false;
}

bool KODTET::bezar(bool save) {
  if (!save) {
    EndDialog(Value(std::string()));
    return true;
  }
  Value failed;
  // Both fields are checked again, because a field the user never entered has not been checked
  // yet. The first failing one gets the focus and the form stays open.
  if (!GENVALID(GetCtrlGroup(Value(2)), failed)) {
    SetFocusTo(failed, true);
    return false;
  }
  KodItemEntry entry = entered();
  // A new row's fixed flag stays off: only the maintenance fixes items.
  entry.fixed = false;
  ADD_REC();
  // VALKOD and KOD together form the row's key; the other fields follow through putItemFields. The
  // record is unlocked only after all of them are written.
  db::fieldPutByName("VALKOD", Value(values.wvalkod));
  db::fieldPutByName("KOD", Value(entry.code));
  putItemFields(entry, {values.wkh, values.wmh, values.wrmh, values.we1h, values.we2h, values.werp, values.werp2},
                options_.lAvult);
  const long added = db::RECNO();
  db::DBRUNLOCK(added);
  // The code is cut to KH exactly as kodOfferedItems cuts it, so felvisz can find the new row by
  // comparing texts.
  EndDialog(Value(platform::LEFT(db::fieldGetByName("KOD").textOr(), static_cast<long>(values.wkh))));
  return true;
}

// The class description is built once, on the first call, and asks the base class for its own
// description while doing so.
const platform::ClassInfo& _KODVAL::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_kodval", {&kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& KODVAL::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kodval", {&_KODVAL::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& KODTET::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kodtet", {&_KODTETVIEW::staticClassInfo()}).done();
  return info;
}

}  // namespace kerno
