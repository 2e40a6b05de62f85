/*
 * Lets the user pick a code and its name from a list, either from a database area (DBFHELP), from
 * an array (TOMBHELP) or from ready text pairs (pickFromList). Both lookups first refuse to nest,
 * then build their rows or narrow the area, then get a choice from an installed chooser function
 * or, without one, from the modal HELPABL dialog, and hand back the code while writing the name to
 * the display window. Rows travel as arrays that the browse sorts in place, so a chosen row number
 * counts in the order the rows have after the dialog. The table lookup works on the caller's own
 * area, and a keeper object puts its state back when the lookup ends.
 */
#include "proclib/browse/dbfhelp.h"

#include <algorithm>
#include <cmath>

#include "classlib/dialog/layoutcontrols.h"
#include "classlib/sysutil/convert.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/core/operators.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/desktop.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/browse/abr.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/appwindow.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/wait.h"

namespace kerno {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;

namespace {

constexpr const char* kNothing = "Nincsenek kiválasztható kódok!";

// The one slot that setPickChooser() fills and the list functions read. While it is empty, they
// open the dialog.
PickChooser& chooserSlot() {
  static PickChooser chooser;
  return chooser;
}

// pub_hlpKey for the time of one lookup: set when the lookup starts, cleared on every way out.
class LookupFlag {
 public:
  // Construct it only after lookupRunning() has been asked, since from here on that answers true.
  LookupFlag() { platform::setPub("pub_hlpKey", Value(true)); }
  ~LookupFlag() { platform::setPub("pub_hlpKey", Value(false)); }
  LookupFlag(const LookupFlag&) = delete;
  LookupFlag& operator=(const LookupFlag&) = delete;
};

// An undeclared variable, or one that holds no logical value, counts as no lookup running.
bool lookupRunning() {
  const auto busy = platform::memvarGet("pub_hlpKey");
  return busy && busy->logicalOr(false);
}

// The value to preselect: an entry field that still exists gives its contents, another
// object nothing.
Value currentValue(const Value& current) {
  if (!current.isObject()) return current;
  const auto o = current.object();
  if (o && o->isDerivedFrom("VygSLE") && vexa2::ISOBJECTEX(current) && o->hasMethod("GetData"))
    return o->send("GetData");
  return {};
}

// The stored length of a field of the selected area (0 when it has none).
int fieldLength(const std::string& name) {
  // FIELDPOS counts from 1 and gives 0 for an unknown name, hence the lower bound and the pos - 1.
  // The length is the third element of a field's structure row.
  const int pos = db::FIELDPOS(name);
  const Value s = db::DBSTRUCT();
  if (pos < 1 || !s.isArray() || std::size_t(pos) > s.items().size()) return 0;
  const Value& row = s.items()[std::size_t(pos - 1)];
  return row.isArray() && row.items().size() > 2 ? int(row.items()[2].numOr(0)) : 0;
}

// Text loses only its trailing blanks, so leading blanks of a code survive; a number loses the
// padding STR adds on the left. Other types become empty text.
std::string trimmed(const Value& v) {
  if (v.isText()) return platform::TRIM(v.text());
  if (v.isNumber()) return platform::ALLTRIM(platform::STR(v));
  return {};
}

// An index past the end gives nil. Callers that compute a column number minus 1 rely on this: 0 -
// 1 wraps to a huge index and so also gives nil.
Value rowItem(const Value& row, std::size_t i) {
  return row.isArray() && i < row.items().size() ? row.items()[i] : Value();
}

// The first row whose code (element 1) equals the value, by the non-exact rule; 0 none.
int rowOfValue(const Value& rows, const Value& mostmi) {
  // A nil value means nothing to preselect and must not be compared. The row's code is the left
  // operand, so by the non-exact rule the code "A12" matches the value "A1"; the first such row
  // wins.
  if (mostmi.isNil() || !rows.isArray()) return 0;
  const auto& all = rows.items();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (platform::xbEqual(rowItem(all[i], 0), mostmi)) return int(i) + 1;
  return 0;
}

// What the lists share: title, headings and the column widths in characters.
struct ListSpec {
  ListSpec(std::string t, std::string c, std::string n, double cw = 7, double nw = 20)
      : title(std::move(t)), codeHeading(std::move(c)), nameHeading(std::move(n)), codeWidth(cw), nameWidth(nw) {}
  std::string title, codeHeading, nameHeading;
  double codeWidth = 7, nameWidth = 20;
  std::string codeType = "C";
  std::optional<int> sortColumn;
  double widest = 579;  // largest browse width
};

// Fits the dialog to its two columns, centres it on the application window and runs it;
// true when the user chose.
bool runDialog(HELPABL& dlg, double widest, Progress& progress) {
  // The column widths are read from the browse, so the dialog must have been created with its
  // columns before this runs.
  auto& b = *dlg.obrowse;
  const double w1 = b.GetColumn(1) ? b.GetColumn(1)->width : 0;
  const double w2 = b.GetColumn(2) ? b.GetColumn(2)->width : 0;
  const gui::Size was = b.currentSize();
  // The 32 is added to the two columns. With columns of 60 and 200 the browse is 292 wide and,
  // from a height of 232, the dialog becomes 312 by 312.
  const gui::Size browse{std::max(std::min(w1 + w2 + 32, widest), 220.0), std::min(was.h, 329.0)};
  b.setsize(browse);
  const gui::Size size{std::clamp(browse.w + 20, 250.0, 600.0), std::min(browse.h + 80, 400.0)};
  dlg.setSize(size);
  // The 100-wide buttons sit around the middle with a gap of 8: for a width of 312, m is 156 and
  // they start at 52 and 160. Their height in the dialog is kept.
  const double m = std::floor(size.w / 2);
  dlg.rendben->setPos({m - 104, dlg.rendben->currentPos().y});
  dlg.megsem->setPos({m + 4, dlg.megsem->currentPos().y});
  dlg.Center(liveAppWindow());
  // The progress display covers the loading and fitting and has to end before the modal loop waits
  // for the user. A result that is not logical counts as no choice.
  progress.stop();
  return dlg.ShowModal().logicalOr(false);
}

// The dialog starts hidden, so that it can be filled, sized and centred before ShowModal() shows
// it. The stored value is what elso() looks for later.
std::shared_ptr<HELPABL> makeDialog(const ListSpec& s, bool array, const Value& mostmi) {
  auto dlg = std::make_shared<HELPABL>(gui::AppDesktop(), gui::AppDesktop(), std::nullopt, std::nullopt, Value(),
                                       std::nullopt, array);
  dlg->mostmi = mostmi;
  dlg->SetModal();
  dlg->setTitle(s.title);
  return dlg;
}

// The array list: the 1-based row chosen in the rows (sorted as the user left them), 0 none.
int runArrayList(const Value& rows, const ListSpec& s, const Value& mostmi, Progress& progress, int* ndik) {
  // The browse is connected to the rows themselves, not to a copy, so a sort by the user reorders
  // the caller's array. The returned number is therefore valid only for the rows as they stand
  // afterwards.
  auto dlg = makeDialog(s, true, mostmi);
  auto& abr = dynamic_cast<ABR&>(*dlg->obrowse);
  abr.connectarray(rows);
  abr.enableorder(true);
  if (s.sortColumn) abr.indsor(*s.sortColumn);
  // Both columns go in before create(), as the browse needs them all there for sorting. Elements
  // beyond the second, such as a record number, stay in the row unseen.
  abr.addcolumna(Value::array({1, s.codeHeading, s.codeType, s.codeWidth, 0}));
  abr.addcolumna(Value::array({2, s.nameHeading, "C", s.nameWidth, 0}));
  abr.hScroll = false;
  dlg->create();
  // Searched only after creation, in the order the rows have by then; without a match the browse
  // keeps its own current row.
  if (const int row = rowOfValue(rows, mostmi)) {
    abr.recno(row);
    abr.refreshall();
  }
  const bool chosen = runDialog(*dlg, s.widest, progress);
  // Reported even when the user cancelled.
  if (ndik) *ndik = abr.ndik;
  return chosen ? abr.recno() : 0;
}

// Gives back what a lookup changed in the caller's work area, on every way out: the filter
// or the scope it set, then the index order, the record and the selected area.
class AreaKeeper {
 public:
  // The selected area is noted before the switch to the alias; record and order are read after it,
  // because they belong to the alias's area.
  explicit AreaKeeper(const std::string& alias) : previous_(db::SELECT()) {
    db::DBSELECTAREA(alias);
    area_ = db::SELECT();
    recno_ = db::RECNO();
    order_ = db::INDEXORD();
  }
  ~AreaKeeper() {
    // Filter, scope, order and record all act on the selected area, and another one may be
    // selected by now.
    db::DBSELECTAREA(area_);
    if (filterSet_) {
      // An empty saved text means there was no filter, so it is cleared and not set.
      if (filterText_.empty()) db::DBCLEARFILTER();
      else db::DBSETFILTER(Value(), filterText_);
    }
    if (scopeSet_) {
      for (auto [kind, value] : {std::pair{db::scope::Top, top_}, std::pair{db::scope::Bottom, bottom_}}) {
        // A nil bound means that end was open before.
        if (value.isNil()) db::DBCLEARSCOPE(kind);
        else db::DBSETSCOPE(kind, value);
      }
    }
    db::DBSETORDER(order_);
    // The record comes after filter, scope and order, so that none of those steps can move the
    // area off it. The caller's area is selected last.
    db::DBGOTO(recno_);
    db::DBSELECTAREA(previous_);
  }
  AreaKeeper(const AreaKeeper&) = delete;
  AreaKeeper& operator=(const AreaKeeper&) = delete;

  // Call it before changing the filter, otherwise the lookup's own filter would be saved and put
  // back. The same holds for keepScope() and the scope.
  void keepFilter() {
    filterSet_ = true;
    // Put back from its text: the evaluator compiles it again.
    filterText_ = db::DBFILTER();
  }
  void keepScope() {
    scopeSet_ = true;
    top_ = db::DBSCOPE(db::scope::Top);
    bottom_ = db::DBSCOPE(db::scope::Bottom);
  }
  int area() const { return area_; }

 private:
  int previous_, area_ = 0, order_ = 0;
  long recno_ = 0;
  bool filterSet_ = false, scopeSet_ = false;
  std::string filterText_;
  Value top_, bottom_;
};

// How the condition narrows the area. Whole takes it as it stands, Filter is {expression text},
// Scope is {top, bottom [, order]}, and PerRecord is a logical expression tested on each record
// into an array of rows.
enum class Kind { Whole, Filter, Scope, PerRecord };

// The array length alone decides: {"A", "C", 2} is a scope, {"NR > 5"} a filter. An empty array,
// one of more than three elements, or a text that does not evaluate to a logical shows the whole
// area.
Kind kindOf(const Value& condition) {
  if (condition.isArray()) {
    const std::size_t n = condition.items().size();
    if (n == 1) return Kind::Filter;
    if (n == 2 || n == 3) return Kind::Scope;
    return Kind::Whole;
  }
  if (condition.isText() && platform::typeOf(condition.text()) == "L") return Kind::PerRecord;
  return Kind::Whole;
}

// Steps through the visible records from where the area stands to the first whose code
// equals the value; back to the start record when there is none.
void findCode(const std::string& codeField, const Value& mostmi, bool fromTop) {
  const long start = db::RECNO();
  if (fromTop) db::DBGOTOP();
  // A match leaves the area on the found record, which is the result. DBSKIP honours filter and
  // scope, so hidden records are not considered.
  for (; !db::DBEOF(); db::DBSKIP(1))
    if (platform::xbEqual(db::fieldGetByName(codeField), mostmi)) return;
  // The loop ended past the last record, where the browse would have nothing to stand on.
  db::DBGOTO(start);
}

// The visible records as a chooser sees them: rows and their record numbers.
PickRequest tableRequest(const ListSpec& s, const std::string& codeField, const std::string& nameField,
                         const Value& mostmi, std::vector<long>& records) {
  PickRequest r{s.title, s.codeHeading, s.nameHeading, {}, 0};
  const long start = db::RECNO();
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    const Value code = db::fieldGetByName(codeField);
    r.rows.emplace_back(trimmed(code), trimmed(db::fieldGetByName(nameField)));
    records.push_back(db::RECNO());
    // Taken after the push, so the size is this record's 1-based row; the zero test keeps the
    // first match. Rows and records grow together, so row n belongs to records[n - 1].
    if (r.preselect == 0 && !mostmi.isNil() && platform::xbEqual(code, mostmi)) r.preselect = int(records.size());
  }
  db::DBGOTO(start);
  return r;
}

PickRequest arrayRequest(const ListSpec& s, const Value& rows, const Value& mostmi) {
  PickRequest r{s.title, s.codeHeading, s.nameHeading, {}, rowOfValue(rows, mostmi)};
  for (const Value& row : rows.items()) r.rows.emplace_back(trimmed(rowItem(row, 0)), trimmed(rowItem(row, 1)));
  return r;
}

}  // namespace

// ------------------------------------------------------------------------------- HELPABL

HELPABL::HELPABL(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, std::optional<bool> visible, bool array)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{10, 10}),
               size.value_or(gui::Size{600, 400}), std::move(presParam), visible.value_or(false)),
      tombos(array) {
  // Closing the window ends the dialog without a choice, like the cancel button.
  on.close = [this](const Args&) {
    bezar(false);
    return Value();
  };
  border = 4;
  EnableChildResize(false);
  if (array) {
    // The search row can only be switched before creation. Sorting starts off here, and
    // runArrayList() turns it on for array lists.
    auto abr = std::make_shared<ABR>(nullptr, nullptr, gui::Point{8, 40}, gui::Size{312, 232});
    abr->enablesearch(true);
    abr->enableorder(false);
    obrowse = abr;
  } else {
    auto dbr = std::make_shared<DBR>(nullptr, nullptr, gui::Point{8, 40}, gui::Size{312, 232});
    dbr->EnableSearch(Value(true));
    dbr->EnableOrder(Value(false));
    obrowse = dbr;
  }
  obrowse->setCaption("");
  // Selecting a row in the browse has the same effect as the choose button.
  obrowse->on.itemSelected = [this](const Args&) {
    bezar(true);
    return Value();
  };
  obrowse->clipSiblings = true;
  obrowse->type = 12;
  obrowse->cursorMode = 3;
  obrowse->on.setInputFocus = [this](const Args&) {
    elso();
    return Value();
  };
  auto button = [this](gui::Point at, const char* caption, bool chosen) {
    auto b = std::make_shared<vexa2::kvPushButton>(nullptr, nullptr, at, gui::Size{100, 24});
    b->setCaption(caption);
    b->tabStop = true;
    // The block outlives this helper, so it takes the flag by value.
    b->Activate(Value::block([this, chosen](const Args&) {
      bezar(chosen);
      return Value();
    }));
    return b;
  };
  rendben = button({8, 5}, "~Választás", true);
  megsem = button({216, 5}, "~Mégsem", false);
}

gui::Window& HELPABL::create() {
  // A repeated call returns here, so the children are not created twice; the second test skips
  // them when the base dialog did not come up.
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {obrowse, rendben, megsem});
  return *this;
}

// Runs when the browse takes the focus, and does nothing for a table list. The row is searched
// afresh, because a sort may have moved it.
void HELPABL::elso() {
  if (!tombos || mostmi.isNil()) return;
  auto* abr = dynamic_cast<ABR*>(obrowse.get());
  if (!abr) return;
  if (const int row = rowOfValue(abr->adata, mostmi)) {
    abr->recno(row);
    abr->refreshall();
  }
}

// The flag becomes the result of ShowModal(), which runDialog() turns into chosen or not.
void HELPABL::bezar(bool chosen) { EndDialog(Value(chosen)); }

const platform::ClassInfo& HELPABL::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("HELPABL", {&kvDialog::staticClassInfo()})
          .factory([] { return std::make_shared<HELPABL>(); })
          .done();
  return info;
}

// ------------------------------------------------------------------------------- the seam

PickChooser setPickChooser(PickChooser chooser) {
  // After the swap the parameter holds the former chooser. Passing that back in restores it, and
  // an empty one brings the dialog back.
  std::swap(chooserSlot(), chooser);
  return chooser;
}

int pickFromList(const PickRequest& request) {
  // The slot is copied, so a chooser that installs another one while it runs does not destroy
  // itself.
  if (const PickChooser chooser = chooserSlot()) return chooser(request);
  Value rows = Value::array();
  double w1 = 7, w2 = 20;
  for (const auto& [code, name] : request.rows) {
    rows.items().push_back(Value::array({code, name}));
    // Widths in characters: at least 7 and 20, otherwise the longest text, so codes of 2 and 9
    // characters give 9.
    w1 = std::max(w1, double(platform::LEN(code)));
    w2 = std::max(w2, double(platform::LEN(name)));
  }
  // A preselection outside 1..count turns into nil, and then no row is searched for.
  const Value mostmi = request.preselect >= 1 && request.preselect <= int(request.rows.size())
                           ? Value(request.rows[std::size_t(request.preselect - 1)].first)
                           : Value();
  // The user may sort the list: the chosen row is found again by its identity.
  const Value original = Value::array();
  // Copies only the outer list; both lists share the same row arrays, and sorting moves rows in
  // one of them only.
  original.items() = rows.items();
  Progress progress;
  const int chosen = runArrayList(rows, ListSpec(request.title, request.codeHeading, request.nameHeading, w1, w2),
                                  mostmi, progress, nullptr);
  if (chosen == 0) return 0;
  const Value& row = rows.items()[std::size_t(chosen - 1)];
  // Compares the addresses of the row contents, so rows with equal texts stay distinct. With B, A
  // sorted to A, B, choosing row 1 gives 2, the place of A in the request.
  for (std::size_t i = 0; i < original.items().size(); ++i)
    if (&original.items()[i].items() == &row.items()) return int(i) + 1;
  return 0;
}

// ------------------------------------------------------------------------------- DBFHELP

Value DBFHELP(const std::string& alias, const std::string& codeField, const std::string& nameField,
              const std::optional<std::string>& title, const Value& current, const gui::WindowPtr& display,
              const Value& condition, std::optional<int> sortColumn, const std::optional<std::string>& codeHeading,
              const std::optional<std::string>& nameHeading, int* sortColumnOut) {
  ListSpec listShape(title.value_or("Választás"), codeHeading.value_or("Kód"), nameHeading.value_or("Megnevezés"));
  // Private variables live until this function returns, and expressions evaluated or code called
  // meanwhile can read them by name.
  platform::PrivateFrame privates;
  privates.declare("ptipell", condition);
  privates.declare("mostmi");
  privates.declare("tombos", Value(false));
  // A lookup started from within another gives nil. Returning before the flag object exists
  // matters, as its destructor would clear the outer lookup's flag.
  if (lookupRunning()) return {};
  LookupFlag flag;
  Progress progress;
  // The entry field is asked while the caller's area is still selected.
  const Value mostmi = currentValue(current);
  platform::memvarSet("mostmi", mostmi);
  AreaKeeper area(alias);

  // Must follow the switch to the alias: the type test evaluates the text, and its field names
  // belong to that area.
  const Kind kind = kindOf(condition);
  Value rows = Value::array();
  switch (kind) {
    case Kind::Filter: {
      area.keepFilter();
      const std::string text = condition.items()[0].textOr();
      // A blank expression lifts any filter in force, so the list then shows more than the area
      // did before.
      if (platform::ALLTRIM(text).empty()) db::DBCLEARFILTER();
      else db::DBSETFILTER(Value(), text);  // compiled by the evaluator
      db::DBGOTOP();
      break;
    }
    case Kind::Scope: {
      const auto& c = condition.items();
      // The order is switched before keepScope(), so the bounds saved are those in force under the
      // list's order. With two elements the current order stays.
      if (c.size() > 2) {
        db::DBSETORDER(int(c[2].numOr(0)));
        db::DBGOTOP();
      }
      area.keepScope();
      db::DBSETSCOPE(db::scope::Top, c[0]);
      db::DBSETSCOPE(db::scope::Bottom, c[1]);
      db::DBGOTOP();
      break;
    }
    case Kind::PerRecord: {
      platform::memvarSet("tombos", Value(true));
      // Compiled once, then evaluated with the area standing on each visible record. The row's
      // third element is the record number, needed to get back to the record after sorting.
      const platform::Expr test = platform::compile(condition.text());
      for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1))
        if (platform::eval(test).logicalOr(false))
          rows.items().push_back(Value::array(
              {db::fieldGetByName(codeField), db::fieldGetByName(nameField), Value(double(db::RECNO()))}));
      break;
    }
    case Kind::Whole: break;
  }

  // The record loop always ends at the end of the area, so there the rows decide. Filter and scope
  // have just gone to the top, where end of file means no visible record. A whole area is not
  // tested.
  const bool empty = kind == Kind::PerRecord ? rows.items().empty() : (kind != Kind::Whole && db::DBEOF());
  if (empty) {
    progress.stop();
    HIBAUZ(kNothing, std::nullopt, Value(gui::AppDesktop()));
    if (display) display->setCaption(std::string(std::size_t(fieldLength(nameField)), ' '));
    // Blanks as long as the field, so a field of length 6 gives six blanks, and an unknown field
    // an empty text. This differs from a cancel, which returns the current value.
    return Value(std::string(std::size_t(fieldLength(codeField)), ' '));
  }

  // Half the stored length with a lower limit: a name field of 50 gives 25, one of 30 gives 20
  // instead of 15.
  listShape.codeWidth = std::max(fieldLength(codeField) / 2.0, 7.0);
  listShape.nameWidth = std::max(fieldLength(nameField) / 2.0, 20.0);
  listShape.sortColumn = sortColumn;
  bool chosen = false;
  int ndik = 0;
  if (kind == Kind::PerRecord) {
    int row = 0;
    if (const PickChooser chooser = chooserSlot()) {
      row = chooser(arrayRequest(listShape, rows, mostmi));
      // An answer outside the rows counts as no choice, which also protects the indexing below.
      if (row < 0 || row > int(rows.items().size())) row = 0;
      progress.stop();
    } else {
      row = runArrayList(rows, listShape, mostmi, progress, &ndik);
    }
    // The dialog or chooser may have left another area selected, and DBGOTO acts on the selected
    // one.
    db::DBSELECTAREA(area.area());
    if (row > 0) {
      chosen = true;
      db::DBGOTO(long(rowItem(rows.items()[std::size_t(row - 1)], 2).numOr(0)));
    }
  } else if (const PickChooser chooser = chooserSlot()) {
    std::vector<long> records;
    const int row = chooser(tableRequest(listShape, codeField, nameField, mostmi, records));
    progress.stop();
    db::DBSELECTAREA(area.area());
    if (row >= 1 && row <= int(records.size())) {
      chosen = true;
      db::DBGOTO(records[std::size_t(row - 1)]);
    }
    ndik = db::INDEXORD();
  } else {
    auto dlg = makeDialog(listShape, false, mostmi);
    auto& dbr = dynamic_cast<DBR&>(*dlg->obrowse);
    dbr.ConnectDb(db::SELECT());
    dbr.AddColumnDB(Value::array({Value::array({listShape.codeHeading, codeField, Value(), listShape.codeWidth}),
                                  Value::array({listShape.nameHeading, nameField, Value(), listShape.nameWidth})}));
    dlg->create();
    // The area is put on the matching record and the browse then redrawn, since the table list
    // shows the area's own position.
    if (!mostmi.isNil()) {
      // Filter and whole lists search from the top; a scope list from its first record.
      findCode(codeField, mostmi, kind != Kind::Scope);
      dbr.refreshall();
    }
    chosen = runDialog(*dlg, listShape.widest, progress);
    ndik = dbr.nDik;
    // No record is sought after the dialog: the fields below are read from where the area now
    // stands.
    db::DBSELECTAREA(area.area());
  }
  // Set after a cancel too, but left untouched when the lookup was refused or found nothing.
  if (sortColumnOut) *sortColumnOut = ndik;
  // The caller can assign the result without checking, as a cancel gives back the value it came
  // with. The display stays unchanged.
  if (!chosen) return mostmi;
  // Both fields are read here because the area keeper moves back to the caller's record on return.
  const Value code = db::fieldGetByName(codeField);
  if (display) display->setCaption(platform::TRIM(db::fieldGetByName(nameField).textOr()));
  return code;
}

// ------------------------------------------------------------------------------- TOMBHELP

Value TOMBHELP(const Value& source, std::optional<int> codeColumn, std::optional<int> nameColumn,
               const std::optional<std::string>& title, const Value& current, const gui::WindowPtr& display,
               const Value& condition, std::optional<int> sortColumn, const std::optional<std::string>& codeHeading,
               const std::optional<std::string>& nameHeading) {
  // Without a text condition every element is kept.
  const std::string test = condition.isText() ? condition.text() : std::string(".t.");
  if (!source.isArray() || source.items().empty()) return {};
  platform::PrivateFrame privates;
  privates.declare("ptipell", Value(test));
  privates.declare("mostmi");
  privates.declare("tombos", Value(true));
  if (lookupRunning()) return {};
  LookupFlag flag;
  ListSpec listShape(title.value_or("Választás"), codeHeading.value_or("Kód"), nameHeading.value_or("Megnevezés"));
  Progress progress;
  const Value mostmi = currentValue(current);
  platform::memvarSet("mostmi", mostmi);

  const platform::Expr keep = platform::compile(test);
  const int code = codeColumn.value_or(0);
  Value rows = Value::array();
  double w1 = 5, w2 = 12;
  const auto& all = source.items();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!platform::eval(keep).logicalOr(false)) continue;
    // With code column 0 the position serves as code: {"red", "blue"} becomes {1, "red"}, {2,
    // "blue"}. Otherwise two elements are picked by 1-based number, so columns 2 and 3 turn {"x",
    // "A1", "Anna"} into {"A1", "Anna"}. A missing name column gives a nil name.
    const Value row = code == 0 ? Value::array({Value(double(i + 1)), all[i]})
                                : Value::array({rowItem(all[i], std::size_t(code - 1)),
                                                rowItem(all[i], std::size_t(nameColumn.value_or(0) - 1))});
    rows.items().push_back(row);
    const Value c = rowItem(row, 0);
    // For numeric codes this gathers the largest value, not a length; it is turned into a digit
    // count below.
    w1 = std::max(w1, c.isNumber() ? c.num() : double(platform::LEN(c.textOr())));
    const Value name = rowItem(row, 1);
    w2 = std::max(w2, double(platform::LEN(name.isText() ? name.text() : trimmed(name))));
  }
  if (rows.items().empty()) {
    progress.stop();
    HIBAUZ(kNothing, std::nullopt, Value(gui::AppDesktop()));
    if (display) display->setCaption("");
    return {};
  }
  // The first row's code decides the type of the whole column. A largest code of 1250000 gives 7
  // digits and, halved, a width of 3.5; the lower limit is 3.
  const bool numbers = rowItem(rows.items()[0], 0).isNumber();
  if (numbers) w1 = double(platform::LEN(platform::ALLTRIM(platform::STR(w1, 15))));
  listShape.codeWidth = std::max(w1 / 2, 3.0);
  listShape.nameWidth = std::max(w2 / 2, 12.0);
  listShape.codeType = std::string(1, numbers ? 'N' : 'C');
  // Every request other than column 2 sorts by the code, so this list always has a sort column
  // set.
  listShape.sortColumn = sortColumn == 2 ? 2 : 1;
  listShape.widest = 559;

  int row = 0;
  if (const PickChooser chooser = chooserSlot()) {
    row = chooser(arrayRequest(listShape, rows, mostmi));
    if (row < 0 || row > int(rows.items().size())) row = 0;
  } else {
    row = runArrayList(rows, listShape, mostmi, progress, nullptr);
  }
  // Unlike the table lookup, a cancel gives nil here and not the current value.
  if (row == 0) return {};
  // The dialog sorted these same rows, so the number fits their present order.
  const Value& chosen = rows.items()[std::size_t(row - 1)];
  if (display) display->setCaption(rowItem(chosen, 1).textOr());
  return rowItem(chosen, 0);
}

}  // namespace kerno
