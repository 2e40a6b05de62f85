/*
 * Shows the field list of the current table and, in modify mode, lets the user change it without
 * touching the table itself. The constructor copies DBSTRUCT into the rows of tmb, and the list,
 * the entry fields and the changes work on those rows. A change runs from modosit, which opens the
 * entry fields, to melo, which checks and stores them. The sixth column marks a row as new (U),
 * changed (M) or moved (S). On closing, vege reads the marks and hands rows and touched names back
 * as the dialog's result. In info mode the list can be exported as text.
 */
#include "proclib/tableview/brozer1.h"

#include <algorithm>
#include <cctype>

#include "classlib/buttons/kvpushbutton.h"
#include "proclib/tableview/layout.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/dialogs.h"
#include "platform/sys/files.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/browse/abr.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/validhiba.h"

namespace kerno {

using platform::Args;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;
using tableview::buttonColours;
using tableview::entryColours;
using tableview::withFont;

namespace {

// Columns count from 1, as in the list: text(row, 2) is the name, element 1 of the row. Neither
// helper checks the index, so a row must have all six elements.
std::string text(const Value& row, int i) { return row.items()[size_t(i - 1)].textOr(); }
double num(const Value& row, int i) { return row.items()[size_t(i - 1)].numOr(); }

// One to ten characters, a letter first, then letters, digits or underscores: CIM_2 passes, 2CIM
// does not. The casts are needed because isalpha and isalnum are undefined for negative char
// values, which accented letters can give.
bool validName(const std::string& name) {
  if (name.empty() || name.size() > 10 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_';
  });
}

}  // namespace

const platform::ClassInfo& _BROZER1::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_BROZER1", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& BROZER1::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("BROZER1", {&_BROZER1::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- layout

_BROZER1::_BROZER1(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{445, 148}),
               size.value_or(gui::Size{575, 502}), withFont(presParam), visible) {
  taskList = true;
  setTitle("brozer1");
}

gui::Window& _BROZER1::create() {
  kvDialog::create();
  auto area = drawingArea();
  // These helpers only construct controls on the drawing area; the windows come from the loop at
  // the end of the method.
  const auto label = [&](gui::Point p, gui::Size s, const char* caption, bool right = false) {
    auto l = std::make_shared<vexa2::kvStatic>(area, nullptr, p, s);
    l->setCaption(caption);
    l->clipSiblings = true;
    if (right) l->options = 6;
    return l;
  };
  const auto bar = [&](gui::Point p) {
    auto l = std::make_shared<vexa2::kvStatic>(area, nullptr, p, gui::Size{200, 4});
    l->clipSiblings = true;
    l->type = 2;
    return l;
  };
  const auto field = [&](gui::Point p, gui::Size s) {
    return std::make_shared<vexa2::kvSLE>(area, nullptr, p, s, entryColours());
  };
  const auto button = [&](gui::Point p, gui::Size s, const char* caption) {
    auto b = std::make_shared<vexa2::kvPushButton>(area, nullptr, p, s, buttonColours());
    b->setCaption(caption);
    b->tabStop = true;
    return b;
  };
  obrowse = std::make_shared<ABR>(area, nullptr, gui::Point{8, 12}, gui::Size{328, 424});
  obrowse->clipSiblings = true;
  obrowse->type = 2;
  Static1 = label({8, 448}, {52, 20}, "Fájl neve:");
  Static2 = label({364, 408}, {84, 20}, "Header hossz:");
  Static3 = label({364, 380}, {84, 20}, "Rekord méret:");
  Static4 = label({364, 352}, {84, 20}, "Mezők száma:");
  Static5 = label({364, 324}, {88, 20}, "Rekordok száma:");
  Static6 = bar({360, 304});
  headerhossz = field({464, 408}, {92, 20});
  rekmeret = field({464, 380}, {92, 20});
  mezoszam = field({464, 352}, {92, 20});
  rekszam = field({464, 324}, {92, 20});
  for (const auto& f : {headerhossz, rekmeret, mezoszam, rekszam}) f->editAble = false;
  filenev = field({64, 448}, {452, 20});
  filenev->tabStop = true;
  export_ = button({484, 44}, {72, 24}, "~Export");
  rendben = button({484, 12}, {72, 24}, "~Bezár");
  rendben->tabStop = false;
  g_mod = button({360, 76}, {76, 24}, "~Módosit");
  g_del = button({360, 44}, {76, 24}, "~Törlés");
  g_fel = button({360, 12}, {76, 24}, "~Felvitel");
  sorsz = field({428, 272}, {44, 20});
  nev = field({428, 232}, {116, 20});
  tip = field({428, 204}, {28, 20});
  hosz = field({428, 176}, {44, 20});
  tized = field({428, 148}, {32, 20});
  for (const auto& f : {sorsz, nev, tip, hosz, tized}) f->tabStop = true;
  s_sorsz = label({360, 272}, {60, 20}, "Srorszám:", true);
  s_hosz = label({360, 176}, {60, 20}, "Hossz:", true);
  s_tized = label({360, 148}, {60, 20}, "Tizedes:", true);
  g_ren = button({396, 116}, {76, 24}, "~Rendben");
  g_meg = button({484, 116}, {76, 24}, "~Mégsem");
  Static61 = bar({360, 108});
  s_nev = label({360, 232}, {60, 20}, "Mezőnév:", true);
  s_tip = label({360, 204}, {60, 20}, "Tipus:", true);
  // Here BROZER1 fills in data, pictures and handlers. Earlier it would meet controls not yet
  // built; after the loop below, the windows would be created without their columns and pictures.
  controlsMade();
  for (const gui::WindowPtr& w : std::initializer_list<gui::WindowPtr>{
           obrowse, Static1, Static2, Static3, Static4, Static5, Static6, headerhossz, rekmeret, mezoszam, rekszam,
           filenev, export_, rendben, g_mod, g_del, g_fel, sorsz, nev, tip, hosz, tized, s_sorsz, s_hosz, s_tized,
           g_ren, g_meg, Static61, s_nev, s_tip})
    w->create();
  return *this;
}

// ---------------------------------------------------------------- logic

BROZER1::BROZER1(bool modify, gui::WindowPtr parent, gui::WindowPtr owner)
    : _BROZER1(std::move(parent), std::move(owner)), futmod(modify) {
  // The frame's close goes through vege like the Bezár button, so changes are asked about on
  // either way.
  on.close = [this](const Args&) {
    vege();
    return Value();
  };
  setTitle(futmod ? "DBF Struktura módosítás" : "DBF info");
  valt = Value::array();
  tmb = Value::array();
  // In modify mode the rows are numbered 10, 20, 30, so a field can be put between the first two
  // by giving it 15. In info mode they are simply 1, 2, 3.
  const int step = futmod ? 10 : 1;
  int i = 0;
  // DBSTRUCT describes the current work area, so the table must be selected before this window is
  // constructed.
  const Value fields = db::DBSTRUCT();
  for (const Value& f : fields.items()) {
    ++i;
    const auto& d = f.items();
    // The order of a row is relied on throughout: number, name, type, length, decimals, mark. A
    // blank mark means the field is as the table has it.
    tmb.items().push_back(Value::array({Value(double(i * step)), Value(platform::RTRIM(d[0].textOr())), d[1],
                                        d[2], d[3], Value(" ")}));
  }
}

void BROZER1::controlsMade() {
  obrowse->connectarray(tmb);
  // The first figure of each column is the row element it shows, counted from 1, so the columns
  // depend on the row order set in the constructor.
  obrowse->addcolumna(Value::array({1, "", "N", 4, 0}));
  obrowse->addcolumna(Value::array({2, "Mezőnév", "C", 9, 0}));
  obrowse->addcolumna(Value::array({3, "Típus", "C", 1, 0}));
  obrowse->addcolumna(Value::array({4, "Hossz", "N", 4, 0}));
  obrowse->addcolumna(Value::array({5, "Tizedes", "N", 2, 0}));
  obrowse->addcolumna(Value::array({6, " ", "C", 1, 0}));
  obrowse->cursorMode = 3;
  obrowse->enablesearch(true);
  obrowse->enableorder(false);
  obrowse->hScroll = false;
  obrowse->stableBlock = Value::block([this](const Args&) {
    stabi();
    return Value();
  });
  // Choosing a row starts a change in modify mode and does nothing in info mode, where the entry
  // fields are hidden.
  obrowse->on.itemSelected = [this](const Args&) {
    if (futmod) modosit(false);
    return Value();
  };
  sorsz->SetData(Value(0.0));
  nev->SetData(Value(std::string(10, ' ')));
  tip->SetData(Value("C"));
  hosz->SetData(Value(0.0));
  tized->SetData(Value(0.0));
  const std::pair<std::shared_ptr<vexa2::kvSLE>, const char*> pictures[] = {
      {sorsz, "@K 9999"}, {nev, "@K !!!!!!!!!!"}, {tip, "@K !"}, {hosz, "@K 9999"}, {tized, "@K 99"},
      {headerhossz, "99999999"}, {rekmeret, "99999999"}, {mezoszam, "99999999"}, {rekszam, "99999999"}};
  for (const auto& [f, p] : pictures) f->Picture(Value(p));
  filenev->Picture(Value(std::string(200, '!')));
  // The validate event runs the same ellenor that melo calls before storing. The handler holds its
  // field weakly, because a shared pointer inside the control's own handler would keep the control
  // alive; ellenor accepts the null that lock() may give.
  for (const auto& [f, which] : std::initializer_list<std::pair<std::shared_ptr<vexa2::kvSLE>, const char*>>{
           {sorsz, "sorsz"}, {nev, "nev"}, {tip, "tip"}, {hosz, "hosz"}, {tized, "tized"}}) {
    std::weak_ptr<vexa2::kvSLE> weak = f;
    std::string key = which;
    f->on.validate = [this, weak, key](const Args&) { return Value(ellenor(weak.lock(), key, 1)); };
  }
  // fn is copied into the handler, which is called long after this lambda has gone.
  const auto act = [](const std::shared_ptr<vexa2::kvPushButton>& b, std::function<void()> fn) {
    b->on.activate = [fn](const Args&) {
      fn();
      return Value();
    };
  };
  act(rendben, [this] { vege(); });
  act(export_, [this] { struexp(); });
  act(g_mod, [this] { modosit(false); });
  act(g_fel, [this] { modosit(true); });
  act(g_del, [this] { mezodel(); });
  act(g_ren, [this] { melo(true); });
  act(g_meg, [this] { melo(false); });
}

gui::Window& BROZER1::create() {
  _BROZER1::create();
  // Runs once the layout has created the windows. Modify mode starts in the list with the entry
  // fields disabled until modosit opens them; info mode hides them together with the editing
  // buttons.
  for (const auto& f : {filenev, headerhossz, rekmeret, mezoszam, rekszam}) f->Disable();
  if (futmod) {
    for (const auto& f : {sorsz, nev, tip, hosz, tized}) f->Disable();
    g_ren->Disable();
    g_meg->Disable();
    export_->Hide();
  } else {
    for (const auto& f : {sorsz, nev, tip, hosz, tized}) f->Hide();
    for (const auto& l : {s_sorsz, s_nev, s_tip, s_hosz, s_tized}) l->Hide();
    for (const auto& b : {g_ren, g_meg, g_mod, g_del, g_fel}) b->Hide();
  }
  return *this;
}

int BROZER1::current() const {
  // The clamp keeps the answer usable as an index after a deletion has shortened the list:
  // position 7 of 6 rows gives 6. For an empty list it is still 1, so a caller has to rule that
  // case out before using it.
  const int n = obrowse ? obrowse->recno() : 1;
  return std::clamp(n, 1, std::max(1, int(tmb.items().size())));
}

void BROZER1::stabi() {
  // Copies the row under the cursor into the entry fields, each time the grid comes to rest and at
  // the end of listState. During an entry the list is disabled, so what is being typed is not
  // overwritten.
  if (tmb.items().empty() || !sorsz) return;
  const Value& row = tmb.items()[size_t(current() - 1)];
  sorsz->SetData(row.items()[0]);
  nev->SetData(row.items()[1]);
  tip->SetData(row.items()[2]);
  hosz->SetData(row.items()[3]);
  tized->SetData(row.items()[4]);
}

void BROZER1::modosit(bool append) {
  // An empty list has nothing to change, but a first field can still be added.
  if (tmb.items().empty() && !append) return;
  sorsz->Enable();
  if (append) {
    for (const auto& f : {nev, tip, hosz, tized}) f->Enable();
    nev->SetData(Value(std::string(10, ' ')));
    tip->SetData(Value("C"));
    hosz->SetData(Value(10.0));
    tized->SetData(Value(0.0));
    // Proposes a place after the last row: five rows numbered 10 to 50 give 60.
    sorsz->SetData(Value(double(tmb.items().size() * 10 + 10)));
  } else {
    // Only what the type leaves open is enabled: the length for C and N, the decimals for N. For
    // D, L and M just the number, and so the place in the list, can change. Name and type stay
    // disabled for an existing field.
    const std::string type = text(tmb.items()[size_t(current() - 1)], 3);
    if (type == "C" || type == "N") hosz->Enable();
    if (type == "N") tized->Enable();
  }
  // Tells melo which kind of entry is open, true for a new row and false for a change. Until the
  // first call it has no value, and melo then only returns to the list.
  felvitel = append;
  g_ren->Enable();
  g_meg->Enable();
  for (const auto& b : {g_mod, g_del, g_fel, rendben}) b->Disable();
  // melo stores a change in the row under the cursor, which must still be the one loaded here, so
  // the list stays disabled until the entry ends.
  obrowse->disable();
  SetFocus(Value(platform::ObjectPtr(sorsz)));
}

void BROZER1::sortRows() {
  auto& rows = tmb.items();
  // The sort is stable, so equal numbers keep their order: a new row is pushed at the end, and
  // with number 20 it lands behind the row that already has 20.
  std::stable_sort(rows.begin(), rows.end(), [](const Value& a, const Value& b) { return num(a, 1) < num(b, 1); });
}

void BROZER1::listState() {
  // Ends an entry, stored or dropped. The stabi() at the end reloads the fields from the row under
  // the cursor, which is how Mégsem discards what was typed.
  for (const auto& f : {sorsz, nev, tip, hosz, tized}) f->Disable();
  g_ren->Disable();
  g_meg->Disable();
  for (const auto& b : {g_mod, g_del, g_fel, rendben}) b->Enable();
  obrowse->enable();
  obrowse->setInputFocus();
  stabi();
}

void BROZER1::melo(bool confirm) {
  const int n = current();
  if (!confirm || !felvitel) {
    listState();
    return;
  }
  auto self = Value(platform::ObjectPtr(shared_from_this()));
  const std::string unev = platform::ALLTRIM(nev->GetValue().textOr());
  // Names are compared trimmed and in upper case, so cim and CIM count as the same field. Only a
  // new row is tested, because modosit leaves the name of an existing one disabled.
  if (*felvitel) {
    // A name that could be no field is refused like one that exists already.
    const bool exists = std::any_of(tmb.items().begin(), tmb.items().end(), [&](const Value& r) {
      return platform::UPPER(platform::ALLTRIM(text(r, 2))) == platform::UPPER(unev);
    });
    if (exists || !validName(unev)) {
      MYMSGBOX(exists ? "Ez a mezőnév már létezik!" : "Érvénytelen mezőnév!", std::string("Hiba"), self, std::nullopt,
               icon::Error);
      SetFocus(Value(platform::ObjectPtr(nev)));
      return;
    }
  }
  // The type goes first because its check fills in the fixed lengths: a D entered with length 5 is
  // set to 8 before the length is tested. The values are read only after this loop, so they
  // include such corrections.
  for (const auto& [f, which] : std::initializer_list<std::pair<std::shared_ptr<vexa2::kvSLE>, const char*>>{
           {tip, "tip"}, {hosz, "hosz"}, {tized, "tized"}})
    if (!ellenor(f, which, 1)) {
      SetFocus(Value(platform::ObjectPtr(f)));
      return;
    }
  const double seq = sorsz->GetValue().numOr();
  const std::string type = platform::ALLTRIM(tip->GetValue().textOr());
  const double len = hosz->GetValue().numOr();
  const double dec = tized->GetValue().numOr();
  if (*felvitel) {
    // The mark U tells mezodel and vege that the table does not have this field yet.
    tmb.items().push_back(Value::array({seq, unev, type, len, dec, "U"}));
    obrowse->connectarray(tmb);
    sortRows();
    obrowse->refreshall();
  } else {
    Value& row = tmb.items()[size_t(n - 1)];
    auto& r = row.items();
    bool touched = false;
    // The row is rewritten and marked only if something differs, so confirming an unchanged entry
    // leaves vege nothing to rebuild.
    if (text(row, 2) != unev || text(row, 3) != type || num(row, 4) != len || num(row, 5) != dec) {
      r[1] = Value(unev);
      r[2] = Value(type);
      r[3] = Value(len);
      r[4] = Value(dec);
      r[5] = Value("M");
      touched = true;
    }
    if (num(row, 1) != seq) {
      r[0] = Value(seq);
      // A row that merely moves gets S, but an M or U stays, since vege passes on the names of
      // those rows and not of moved ones. The mark is set before sortRows(), because afterwards
      // row refers to whichever row has landed at that position.
      const std::string mark = text(row, 6);
      if (!touched && (mark == " " || mark == "S")) r[5] = Value("S");
      sortRows();
      touched = true;
    }
    if (touched) obrowse->refreshall();
  }
  listState();
}

// Checks one field, may fill in others that depend on it, and returns false after reporting a
// problem. The number and the name have no branch here and pass; melo tests the name itself.
bool BROZER1::ellenor(const std::shared_ptr<vexa2::kvSLE>& field, const std::string& which, int mode) {
  if (!field) return true;
  const Value x = field->GetValue();
  VALIDHIBA(Value(platform::ObjectPtr(field)));
  bool ok = true;
  std::string problem;
  if (which == "tip") {
    const std::string t = platform::ALLTRIM(x.textOr());
    // The length test is needed besides the search: an empty text would be found at the start of
    // the list, and CN as a piece of it.
    if (t.size() != 1 || std::string("CNDLM").find(t) == std::string::npos) {
      ok = false;
      problem = "Érvénytelen tipus! ";
    } else if (t == "C") {
      // Text has no decimals, but its length stays as entered. For N nothing is filled in, as both
      // figures are the user's choice and have their own branches below.
      tized->SetData(Value(0.0));
    } else if (t == "D") {
      hosz->SetData(Value(8.0));
      tized->SetData(Value(0.0));
    } else if (t == "L") {
      hosz->SetData(Value(1.0));
      tized->SetData(Value(0.0));
    } else if (t == "M") {
      hosz->SetData(Value(10.0));
      tized->SetData(Value(0.0));
    }
  } else if (which == "hosz") {
    const double v = x.numOr();
    const std::string t = platform::ALLTRIM(tip->GetValue().textOr());
    // The limits themselves are allowed: 15 for N, 254 for C. D, L and M have no upper limit here,
    // because the type check sets their lengths and rowProblem later demands the exact figure.
    if (v < 1 || (t == "N" && v > 15) || (t == "C" && v > 254)) {
      ok = false;
      problem = "A hosssz érték nem jó! ";
    }
  } else if (which == "tized") {
    const double v = x.numOr();
    const double len = hosz->GetValue().numOr();
    // A number needs a place for its point: the decimals stay below the length less one.
    if (v < 0 || v > 15 || (v > 0 && v >= len - 1)) {
      ok = false;
      problem = "A tizedes érték nem jó! ";
    }
  }
  if (!ok) VALIDHIBA(Value(problem), Value(1), Value("Adathiba"), Value(platform::ObjectPtr(shared_from_this())));
  (void)mode;
  return ok;
}

void BROZER1::mezodel() {
  auto& rows = tmb.items();
  // The last row is refused, so the list cannot become empty this way.
  if (rows.size() > 1) {
    const int n = current();
    // The name is kept in valt so that vege sees the deletion and can pass it on. A row marked U
    // was added in this window and the table does not know it, so it goes without a trace.
    if (text(rows[size_t(n - 1)], 6) != "U") valt.items().push_back(Value(platform::ALLTRIM(text(rows[size_t(n - 1)], 2))));
    rows.erase(rows.begin() + (n - 1));
    obrowse->connectarray(tmb);
    obrowse->refreshall();
  } else {
    HIBAUZ("Egy mező jó ha marad!!!");
  }
  obrowse->setInputFocus();
}

// Applies the entry rules to a whole row without a dialog; an empty answer means the row is good.
// vege runs it over unedited rows too, so a field the table already has, say an N of length 18,
// also stops the rebuild.
std::string BROZER1::rowProblem(const Value& rows, std::size_t index) {
  const Value& row = rows.items()[index];
  const std::string name = platform::ALLTRIM(text(row, 2));
  const std::string type = text(row, 3);
  const double len = num(row, 4), dec = num(row, 5);
  if (!validName(name)) return "érvénytelen mezőnév";
  // Only earlier rows are compared, so of two equal names the second is the one reported.
  for (std::size_t i = 0; i < index; ++i)
    if (platform::UPPER(platform::ALLTRIM(text(rows.items()[i], 2))) == platform::UPPER(name))
      return "a mezőnév már létezik";
  if (type.size() != 1 || std::string("CNDLM").find(type) == std::string::npos) return "érvénytelen tipus";
  // The type is known to be one of the five by now, so the last branch is M with its length of 10.
  const bool lenOk = type == "C"   ? len >= 1 && len <= 254
                     : type == "N" ? len >= 1 && len <= 15
                     : type == "D" ? len == 8
                     : type == "L" ? len == 1
                                   : len == 10;
  if (!lenOk) return "a hossz érték nem jó";
  // The same limit as in ellenor for N: length 6 takes 0 to 4 decimals. The other types must have
  // none.
  const bool decOk = type == "N" ? dec >= 0 && (dec == 0 || dec < len - 1) : dec == 0;
  if (!decOk) return "a tizedes érték nem jó";
  return {};
}

void BROZER1::vege() {
  // Info mode has nothing to hand back, so it closes without questions.
  if (!futmod) {
    EndDialog();
    return;
  }
  auto self = Value(platform::ObjectPtr(shared_from_this()));
  // The names are gathered in a copy. This method can return for a repair and run again, and
  // adding to valt itself would enter the U and M names twice.
  Value names = Value::array();
  for (const Value& n : valt.items()) names.items().push_back(n);
  bool changed = false;
  for (const Value& row : tmb.items()) {
    const std::string mark = text(row, 6);
    // A moved row makes the rebuild necessary but adds no name, so an index key using that field
    // does not count as touched.
    if (mark == "U" || mark == "M") names.items().push_back(Value(platform::ALLTRIM(text(row, 2))));
    if (mark == "S") changed = true;
  }
  if (!names.items().empty()) changed = true;
  if (!changed) {
    MYMSGBOX("Nem volt változás, marad az eredeti állapot.", std::nullopt, self, std::nullopt, icon::Information);
    EndDialog();
    return;
  }
  // Answering no drops the changes and closes the window without a result; only the last EndDialog
  // carries the rows and names.
  if (!DONTES("A változásokat átvezethetem az adatokon?", std::nullopt, false, self)) {
    MYMSGBOX("Maradt az eredeti állapot.", std::nullopt, self, std::nullopt, icon::Information);
    EndDialog();
    return;
  }
  // Only a valid field list goes to the rebuild; the window stays open for the repair.
  for (std::size_t i = 0; i < tmb.items().size(); ++i) {
    const std::string problem = rowProblem(tmb, i);
    if (!problem.empty()) {
      HIBAUZ("A(z) " + std::to_string(i + 1) + ". sor (" + platform::ALLTRIM(text(tmb.items()[i], 2)) + "): " +
                 problem + "!",
             std::nullopt, self);
      return;
    }
  }
  // valt takes the full list only now, when every row has passed and the window is about to close.
  valt = names;
  EndDialog(Value::array({tmb, valt}));
}

void BROZER1::struexp() {
  const std::string start = platform::sys::CURDIR();
  const std::string shown = platform::ALLTRIM(tablePath.empty() ? filenev->GetValue().textOr() : tablePath);
  // data/cust.dbf gives the proposal data/CUST.TXT. Only the part after the last slash is put in
  // upper case, so the folder keeps its spelling and .dbf is found in whatever case. Without a
  // slash the folder is empty.
  const auto slash = shown.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : shown.substr(0, slash + 1);
  const std::string proposal =
      folder + platform::STRTRAN(platform::UPPER(shown.substr(folder.size())), ".DBF", ".TXT");
  auto self = std::static_pointer_cast<gui::Window>(shared_from_this());
  std::optional<std::string> file;
  // Repeats until the name is free or overwriting is confirmed. A no brings the dialog up again
  // with the first proposal; a cancel leaves without writing.
  for (;;) {
    gui::VygFileDialog dlg;
    dlg.title = "Export";
    dlg.defExtension = "TXT";
    dlg.fileFilters = {{"TXT fájlok", "*.txt"}};
    dlg.center = true;
    file = dlg.saveAs(self, proposal);
    if (!file) return;
    if (!platform::sys::FILE(*file)) break;
    if (DONTES(*file + " már létezik, felülírhatom?", std::string("Létező fájl felülírása"), false,
               Value(platform::ObjectPtr(self))))
      break;
  }
  // Writes the rows as program text that rebuilds the array. A field CIM of type C, length 30,
  // becomes aadd(tmb,{"CIM        ","C", 30,  0}): the name is padded to 11 and each figure to 3
  // places. Number and mark are left out.
  std::string out = "\r\ntmb={}";
  for (const Value& row : tmb.items()) {
    out += "\r\naadd(tmb,{\"" + platform::PADR(text(row, 2), 11) + "\",\"" + text(row, 3) + "\"," +
           platform::STR(num(row, 4), 3) + "," + platform::STR(num(row, 5), 3) + "})";
  }
  // Under the name the user gave; the file the question above found, in whatever case, is
  // the one replaced.
  platform::sys::writeFile(*file, platform::cp852::encodeLossy(out), platform::sys::Naming::Outside);
  platform::sys::DIRCHANGE(start);
  MYMSGBOX("Export kész", std::nullopt, Value(platform::ObjectPtr(self)), std::nullopt, icon::Information);
  // The window closes after the export. The button is hidden in modify mode, so no pending changes
  // are lost here.
  EndDialog();
}

}  // namespace kerno
