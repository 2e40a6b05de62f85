/*
 * Feeds a grid from one work area, nSele: the navigation blocks set up by the constructor move the
 * record pointer there, and the cell blocks built by AddColumnDB read their data with that area
 * selected. The columns, the order rows in aOrd and the active column must be in place before
 * create(), which colours the active heading and loads its search settings. Typed keys go from
 * Keyboard through bSearchBlock to DefaultSearch, which seeks in the controlling order. A right
 * press on a heading goes through bHeaderRbDownBlock to HeaderRbDown, which swaps the order
 * together with nSzamKeres, cKeresKezdet and nDik, so that the next search builds its keys for the
 * new index.
 */
#include "proclib/browse/dbr.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/keys.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"

namespace kerno {

namespace db = platform::db;
namespace gui = platform::gui;
namespace key = gui::key;
using platform::Args;
using platform::Object;
using platform::Value;

namespace {

// The focus colour, which marks the heading of the active order column.
std::optional<long> focusColour() {
  // A missing or non-numeric variable gives no colour, and the callers then leave the heading as
  // it is.
  const auto v = platform::memvarGet("xfocus_col");
  if (v && v->isNumber()) return long(v->num());
  return std::nullopt;
}

// The system background colour a heading goes back to.
constexpr long kHeadingBackground = -34;

// Runs in the browse's work area (area 0: whatever is selected).
class InArea {
 public:
  // For area 0 the optional stays empty, so nothing is switched; otherwise the selection lasts as
  // long as this object lives.
  explicit InArea(int area) {
    if (area != 0) keep_.emplace(area);
  }

 private:
  std::optional<db::AreaSelect> keep_;
};

// Definitions may be shorter than the full seven elements: a missing tail reads as NIL and takes
// the defaults.
Value element(const std::vector<Value>& d, std::size_t i) { return i < d.size() ? d[i] : Value(); }

}  // namespace

// The blocks set here capture this, so none of them may be evaluated after the browse is gone. The
// callers can replace the search, focus, heading and order blocks through the access operations
// below.
DBR::DBR(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam, bool visible)
    : FramedBrowse(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible, 12) {
  bSearchBlock = Value::block([this](const Args& a) {
    DefaultSearch(a[0], a[1]);
    return Value();
  });
  bFocusBlock = Value::block([](const Args&) { return Value(); });
  bHeaderRbDownBlock = Value::block([this](const Args& a) {
    HeaderRbDown(a[0], a[1], a[2]);
    return Value();
  });
  bsorrendblock = Value::block([](const Args&) { return Value(); });
  // The area is remembered by number, so the caller may select another one afterwards; ConnectDb
  // can still change it, because the blocks read nSele when they run.
  nSele = db::SELECT();
  installNavigation();
}

// Each block selects the area for its own call, since the grid may ask for a row while other code
// has a different area selected.
void DBR::installNavigation() {
  skipBlock = Value::block([this](const Args& a) { return Value(double(Skipper(long(a[0].numOr(0))))); });
  goTopBlock = Value::block([this](const Args&) {
    InArea in(nSele);
    db::DBGOTOP();
    return Value();
  });
  goBottomBlock = Value::block([this](const Args&) {
    InArea in(nSele);
    db::DBGOBOTTOM();
    return Value();
  });
  // The grid never stands on the end-of-file phantom: from there it goes to the last
  // record; 0 tells it the area shows no record at all.
  phyPosBlock = Value::block([this](const Args&) {
    InArea in(nSele);
    if (db::DBEOF()) db::DBGOBOTTOM();
    return Value(db::DBEOF() ? 0.0 : double(db::RECNO()));
  });
  // Positions are percentages times ten, which fits the limits 0 and 1000 given below: 45.67 per
  // cent is reported as 457, and goPosBlock turns 457 back into 45.7.
  posBlock = Value::block([this](const Args&) {
    InArea in(nSele);
    return Value(std::round(db::DBPOSITION() * 10));
  });
  goPosBlock = Value::block([this](const Args& a) {
    InArea in(nSele);
    db::DBGOPOSITION(a[0].numOr(0) / 10);
    return Value();
  });
  lastPosBlock = Value::block([](const Args&) { return Value(1000); });
  firstPosBlock = Value::block([](const Args&) { return Value(0); });
}

// The count returned is what DBSKIPPER moved, taken before the pointer is pulled back from either
// end of the table. That pull-back is done for a connected area; with nSele 0 the pointer stays
// where the skip left it.
long DBR::Skipper(long n) {
  InArea in(nSele);
  const long moved = db::DBSKIPPER(n);
  if (nSele != 0) {
    if (db::BOF()) db::DBGOTOP();
    if (db::DBEOF()) db::DBGOBOTTOM();
  }
  return moved;
}

// The area stays selected through the whole creation, so the hooks, the first show and its redraw
// run in it too; the caller's area comes back at the end. A second call after creation changes
// nothing.
gui::Window& DBR::create() {
  if (Status() == 1) return *this;
  const int previous = db::SELECT();
  if (nSele != 0) db::DBSELECTAREA(nSele);
  FramedBrowse::create();
  db::DBSELECTAREA(previous);
  return *this;
}

void DBR::afterGridCreated() {
  if (nAktivOszlop == 0 || !lEnableOrder) return;
  // AddColumnDB leaves the key length and fill of the last order column it met, so they are set
  // again here from the row of the active column.
  for (const OrderRow& row : aOrd) {
    if (row.column != nAktivOszlop) continue;
    nSzamKeres = row.keyLength;
    cKeresKezdet = row.fill;
    break;
  }
  if (auto c = GetColumn(nAktivOszlop); c && focusColour()) c->setColorBg(*focusColour());
}

Value DBR::AddColumnDB(const Value& definitions) {
  // The alias is taken from the area the caller has selected now and is built into the field
  // blocks below as text.
  const std::string alias = db::ALIAS();
  {
    InArea in(nSele);
    nDik = db::INDEXORD();
  }
  if (!definitions.isArray()) {
    HIBAUZ("Az AddColumnDB tömböt vár paraméternek", std::string("Hiba!"));
    return Value();
  }
  const auto& defs = definitions.items();
  Value made = Value::array();
  made.items().resize(defs.size());
  for (std::size_t i = 0; i < defs.size(); ++i) {
    if (!defs[i].isArray()) continue;
    const auto& d = defs[i].items();
    std::string heading = element(d, 0).textOr();
    // Column numbers are 1-based and shifted by eltolas: with eltolas 1 the first definition
    // stands for grid column 2.
    const int column = int(i) + 1 + eltolas;
    if (const Value order = element(d, 5); !order.isNil()) {
      nSzamKeres = 0;
      cKeresKezdet = " ";
      int number = 0;
      if (order.isArray()) {
        const auto& o = order.items();
        number = int(element(o, 0).numOr(0));
        nSzamKeres = int(element(o, 1).numOr(0));
        if (o.size() > 2) cKeresKezdet = element(o, 2).textOr(" ");
      } else {
        number = int(order.numOr(0));
      }
      // The marker goes in before the row is stored, because HeaderRbDown finds the row by
      // comparing this text with the heading shown in the grid. EnableOrder therefore has to be
      // called before this method for the marker to appear.
      if (lEnableOrder) heading = "» " + heading;
      aOrd.push_back({heading, number, column, nSzamKeres, cKeresKezdet});
      // The first column tied to the order now controlling the area becomes the active one; later
      // matches do not replace it.
      if (nAktivOszlop == 0) {
        InArea in(nSele);
        if (db::INDEXORD() == number) nAktivOszlop = column;
      }
    }
    // A field is read through the alias; every cell is read with the browse's area selected.
    Value data = element(d, 1);
    // Text is a field name and becomes a reading block; a block is used as given, and anything
    // else yields NIL cells.
    if (data.isText()) {
      const std::string field = alias.empty() ? data.text() : alias + "->" + data.text();
      data = Value::block([field](const Args&) { return db::fieldGetByName(field); });
    }
    Value inArea = Value::block([this, data](const Args& a) {
      if (!data.isBlock()) return Value();
      InArea in(nSele);
      return data.eval(a);
    });
    const Value width = element(d, 3);
    const Value footing = element(d, 4);
    auto shown = addColumn(inArea, width.isNumber() ? columnPixels(width.num()) : 0, heading,
                           footing.isText() ? footing.text() : std::string(), int(element(d, 6).numOr(0)));
    // A number or a date has its width from the field (the value carries it), whatever record
    // stands current; a digit text from the value it holds now.
    fitValue(*shown, inArea.eval());
    made.items()[i] = Value(shown);
  }
  return made;
}

// A change after creation is ignored, because create() is where the search row is built.
bool DBR::EnableSearch(const Value& on) {
  const bool before = lEnableSearch;
  if (on.isLogical() && Status() != 1) lEnableSearch = on.logical();
  return before;
}

bool DBR::EnableOrder(const Value& on) {
  const bool before = lEnableOrder;
  if (on.isLogical()) lEnableOrder = on.logical();
  return before;
}

// A block given here is evaluated at each search step, so the prefix may change between
// keystrokes; NIL just reads the current setting.
Value DBR::PreSearch(const Value& prefix) {
  Value before = uPreSearch;
  if (!prefix.isNil()) uPreSearch = prefix;
  return before;
}

Value DBR::SearchBlock(const Value& block) { return vexa2::assignBlockSlot(bSearchBlock, block, false); }
Value DBR::FocusBlock(const Value& block) { return vexa2::assignBlockSlot(bFocusBlock, block, false); }
Value DBR::HeaderRbDownBlock(const Value& block) {
  return vexa2::assignBlockSlot(bHeaderRbDownBlock, block, false);
}
Value DBR::sorrendblock(const Value& block) { return vexa2::assignBlockSlot(bsorrendblock, block, false); }

void DBR::Keyboard(int k) {
  if (lEnableSearch) {
    // A typed character is left to the search block, which appends it; the key text grows only if
    // the seek succeeds.
    if (k >= 32 && k <= 255) {
      if (bSearchBlock.isBlock()) bSearchBlock.eval(Args{Value(shared_from_this()), Value(k)});
    } else if (k == key::Up || k == key::Down || k == key::PgUp || k == key::PgDn || k == key::ctrl(key::PgUp) ||
               k == key::ctrl(key::PgDn)) {
      // Moving the cursor by hand ends the incremental search, so the next character starts a new
      // key.
      setSearchText(std::string());
    } else if (k == key::Backspace) {
      const std::string text = searchText();
      // The shortened text is stored before the seek, so it stays even if that seek misses: "AB"
      // becomes "A", and a single character becomes empty.
      setSearchText(platform::LEN(text) <= 1 ? std::string() : platform::LEFT(text, long(platform::LEN(text)) - 1));
      DefaultSearch(Value(shared_from_this()));
    }
  }
  VygBrowse::keyboard(k);
}

std::string DBR::prefix() const {
  if (uPreSearch.isBlock()) return uPreSearch.eval().textOr();
  return uPreSearch.textOr();
}

// Without a controlling order there is no key to seek in: a miss, not a run-time error.
bool DBR::seek(const std::string& k) { return db::INDEXORD() != 0 && db::DBSEEK(Value(k), false) && db::FOUND(); }

// On a hit the record pointer stays on the found record and the text is kept; on a miss both
// remain as they were, which needs the DBGOTO because a failed seek moves the pointer. The
// selected area is put back either way.
void DBR::DefaultSearch(const Value&, const Value& keyCode) {
  std::string text = searchText();
  if (keyCode.isNumber()) text += platform::CHR(int(keyCode.num()));
  const std::string pre = prefix();
  const int previous = db::SELECT();
  if (nSele != 0) db::DBSELECTAREA(nSele);
  const long recno = db::RECNO();
  bool found = false;
  if (nSzamKeres != 0) {
    // The longest fill first, the bare text last; a text longer than the key seeks nothing.
    const std::string t = platform::ALLTRIM(text);
    // With key length 6, fill "0" and text "42" the room is 4, so the keys tried are "000042",
    // "00042", "0042", "042" and "42", each behind the prefix. Seven characters give a room of -1
    // and the loop does not run.
    const long room = long(nSzamKeres) - long(platform::LEN(t));
    for (long fill = room; fill >= 0 && !found; --fill) found = seek(pre + platform::REPLICATE(cKeresKezdet, fill) + t);
  } else {
    found = seek(pre + text);
  }
  if (found) {
    if (db::RECNO() != recno) refreshall();
    setSearchText(text);
  } else {
    searchMissTone();
    db::DBGOTO(recno);
  }
  db::DBSELECTAREA(previous);
}

// Does nothing more than take the focus when there is no active order column, when ordering is
// off, or when the heading pressed is the active one or belongs to no order.
void DBR::HeaderRbDown(const Value&, const Value& info, const Value&) {
  focusFromForm();
  if (nAktivOszlop == 0 || !lEnableOrder) return;
  if (nSele != 0) db::DBSELECTAREA(nSele);
  const auto clicked = GetColumn(clickedColumn(info));
  const std::string heading = clicked ? clicked->heading() : std::string();
  // The search is by heading text and takes the first match, so order columns need distinct
  // headings.
  const auto row = std::find_if(aOrd.begin(), aOrd.end(), [&](const OrderRow& r) { return r.heading == heading; });
  if (row == aOrd.end() || row->column == nAktivOszlop) return;
  // The old heading must lose its colour before nAktivOszlop is overwritten, since that field is
  // the only record of which one it was.
  if (auto old = GetColumn(nAktivOszlop)) old->setColorBg(kHeadingBackground);
  nAktivOszlop = row->column;
  db::DBSETORDER(row->order);
  nSzamKeres = row->keyLength;
  cKeresKezdet = row->fill;
  nDik = row->order;
  if (auto now = GetColumn(nAktivOszlop); now && focusColour()) now->setColorBg(*focusColour());
  // The text typed so far belonged to the previous index and would mean nothing in the new one.
  if (lEnableSearch) setSearchText(std::string());
  refreshall();
  if (bsorrendblock.isBlock()) bsorrendblock.eval(Args{Value(shared_from_this())});
}

// The press reaches HeaderRbDown through the replaceable block, with the browse itself as third
// argument.
void DBR::headerPressed(const Value& mp1, const Value& mp2) {
  if (lEnableOrder && bHeaderRbDownBlock.isBlock())
    bHeaderRbDownBlock.eval(Args{mp1, mp2, Value(shared_from_this())});
}

void DBR::focusGained() {
  if (bFocusBlock.isBlock()) bFocusBlock.eval(Args{Value(shared_from_this())});
}

DBR& DBR::delcolumn(const Value& n) {
  if (n.isNil()) {
    aOrd.clear();
    // Column 1 is deleted each time because the remaining columns move down by one.
    for (int i = colCount(); i > 0; --i) delColumn(1);
  } else if (n.isNumber()) {
    delColumn(int(n.num()));
  }
  return *this;
}

void DBR::refreshall() {
  if (Status() != 1) return;
  {
    InArea in(nSele);
    // With deleted records hidden, a skip goes on to the next visible one. If it runs off the end,
    // phyPosBlock answers with the last record when the grid asks for its position.
    if (platform::settings().deleted() && !db::DBEOF() && db::DELETED()) db::DBSKIP(1);
  }
  RefreshAll();
}

void DBR::refreshcurrent() {
  if (Status() == 1) RefreshCurrent();
}

// Registered once, on the first call; the two methods listed can then be called by name, in
// addition to those of FramedBrowse.
const platform::ClassInfo& DBR::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("DBR", {&FramedBrowse::staticClassInfo()})
                                               .factory([] { return std::make_shared<DBR>(); })
                                               .method("AddColumnDB", [](Object& o, const Args& a) {
                                                 return dynamic_cast<DBR&>(o).AddColumnDB(a[0]);
                                               })
                                               .method("refreshall", [](Object& o, const Args&) {
                                                 dynamic_cast<DBR&>(o).refreshall();
                                                 return Value();
                                               })
                                               .done();
  return info;
}

const platform::ClassInfo& DBRClass() { return DBR::staticClassInfo(); }

}  // namespace kerno
