/*
 * Free functions in the style of a flat database command set, which find a WorkArea through the
 * current Workspace and hand the work to it. Functions that act on the selected area fall back to
 * a neutral result (Nil, 0, false, an empty string) when there is none, so an area has to be
 * opened or selected before they have an effect. Field access by name goes through an alias split
 * or a per-thread cache of positions. Separate from the areas, one mutex-guarded record for the
 * whole process holds the engine names, the default engine and the info items.
 */
#include "platform/db/dbfuncs.h"

#include <cstring>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/core/errorsys.h"
#include "platform/db/dberror.h"
#include "platform/sys/stepcode.h"

namespace platform::db {

namespace {

Workspace& ws() { return Workspace::current(); }
// Gives null when the selected number has no area behind it, so callers must test the pointer
// before use. The lookup is repeated per call because selecting or closing an area changes the
// answer.
PLATFORM_STEP_EVAL_CODE WorkArea* cur() {
  Workspace& w = ws();
  return w.area(w.selected());
}

std::string upper(std::string_view s) { return upperName(s); }

// Compares in upperName's form. An empty name counts as known, so a caller that passes a blank
// driver gets the built-in table handling instead of an error.
bool knownTableDriver(const std::string& d) {
  std::string u = upper(d);
  return u.empty() || u == "DBFNTX" || u == "DBFDBE";
}

// "ALIAS->NAME" / "FIELD->NAME" / "NAME" -> area number and field name.
bool splitFieldName(std::string_view name, int& area, std::string& field) {
  auto arrow = name.find("->");
  // Set before the outcomes part, so a bare name and a FIELD-> name both come back with the
  // selected area.
  area = ws().selected();
  if (arrow == std::string_view::npos) {
    field = upper(name);
    return true;
  }
  // For "cust->name" the arrow is at 4: the alias is the first four characters, the field starts
  // at 6, past both arrow characters. A second arrow would stay in the field part.
  std::string al = upper(name.substr(0, arrow));
  field = upper(name.substr(arrow + 2));
  if (al == "FIELD" || al == "_FIELD") return true;
  area = ws().areaNumber(al);
  // Area number 0 means that no area has this alias; it is the sole way this function fails.
  return area != 0;
}

// Builds the get/set block behind FIELDBLOCK and FIELDWBLOCK. The name is captured by value
// because the block outlives the call. Without fixedArea the area is looked up at evaluation, so
// the same block follows later selections.
Value makeFieldBlock(std::string name, std::optional<int> fixedArea) {
  return Value::block([name, fixedArea](const Args& a) -> Value {
    WorkArea* w = fixedArea ? ws().area(*fixedArea) : cur();
    if (!w) return Value();
    // A Nil argument reads instead of writing, so this block cannot store Nil in a field. After a
    // write it returns the argument itself, whatever fieldPut answered.
    if (a.count() > 0 && !a[0].isNil()) {
      w->fieldPut(name, a[0]);
      return a[0];
    }
    return w->fieldGet(name);
  });
}

// Process-wide engine data. The mutex m covers the three other members, and the DBE functions
// below take it before touching any of them. The starting default, DBFNTX, is not in the loaded
// set, so DBESETDEFAULT accepts it by a separate test.
struct EngineState {
  std::mutex m;
  std::set<std::string> loaded{"DBFDBE", "NTXDBE"};
  std::string def = "DBFNTX";
  std::map<int, Value> info;
};
// A function-local static is built at the first call, and the language makes that construction
// happen once even when several threads arrive together.
EngineState& engines() {
  static EngineState e;
  return e;
}

}  // namespace

// ---- areas

bool DBUSEAREA(bool newArea, const std::optional<std::string>& driver, const std::string& file,
               const std::string& alias, std::optional<bool> shared, bool readOnly) {
  // A missing driver skips the check altogether; one that is given must pass knownTableDriver
  // before the workspace is touched.
  if (driver && !knownTableDriver(*driver)) {
    ErrorObject e = makeError(gen::OpenError, "database engine " + *driver + " is not available", file, 0, "DBUSEAREA");
    e.canDefault = true;
    raise(e);
    // Reached when raise returns instead of throwing. Clearing the flag keeps a true left by an
    // earlier open from making NETERR() blame a refused driver on that cause.
    ws().setNetErr(false);
    return false;
  }
  return ws().useArea(newArea, file, alias, shared, readOnly);
}

void DBCLOSEAREA() { ws().closeArea(ws().selected()); }
void DBCLOSEALL() { ws().closeAll(); }
int SELECT() { return ws().selected(); }
int SELECT(std::string_view alias) { return ws().areaNumber(alias); }
PLATFORM_CHARGE_CODE int DBSELECTAREA(int n) { return ws().select(n); }
// Returns the area number selected before the call, whether or not the alias was found, so a
// caller can hand it to the numeric overload to go back. The number must be read before
// select(alias) changes it.
PLATFORM_CHARGE_CODE int DBSELECTAREA(std::string_view alias) {
  int prev = ws().selected();
  if (ws().select(alias) < 0) {
    ErrorObject e = makeError(gen::UnknownName, "alias not found: " + std::string(alias), {}, 0, "DBSELECTAREA");
    e.canDefault = true;
    raise(e);
  }
  return prev;
}
// Number 0 stands for the selected area; a number with no area behind it gives an empty string.
std::string ALIAS(int n) {
  WorkArea* a = ws().area(n == 0 ? ws().selected() : n);
  return a ? a->alias() : std::string();
}
bool USED() { return cur() != nullptr; }
bool NETERR() { return ws().netErr(); }
bool NETERR(bool value) {
  bool prev = ws().netErr();
  ws().setNetErr(value);
  return prev;
}
Value DBCARGO() {
  WorkArea* a = cur();
  return a ? a->cargo() : Value();
}
// Swaps the value attached to the area and returns the old one. The old value is copied out before
// the assignment, since cargo() gives access to the stored value itself.
Value DBCARGO(const Value& v) {
  WorkArea* a = cur();
  if (!a) return Value();
  Value prev = a->cargo();
  a->cargo() = v;
  return prev;
}

PLATFORM_STEP_EVAL_CODE Value fieldGetByName(std::string_view name) {
  if (name.find("->") == std::string_view::npos) {
    // The common case, a field of the selected area: fieldPos compares without regard to case.
    WorkArea* a = cur();
    return a ? a->fieldGet(name) : Value();
  }
  int area;
  std::string field;
  // An unknown alias reads as Nil without an error, whereas fieldPutByName raises for the same
  // name: a lost write is reported, a failed read is not.
  if (!splitFieldName(name, area, field)) return Value();
  WorkArea* a = ws().area(area);
  return a ? a->fieldGet(field) : Value();
}

bool fieldPutByName(std::string_view name, const Value& v) {
  if (name.find("->") == std::string_view::npos) {
    // With no selected area control falls through. The split then returns the selected number
    // again, ws().area() yields null, and the result is false with no error raised.
    if (WorkArea* a = cur()) return a->fieldPut(name, v);
  }
  int area;
  std::string field;
  if (!splitFieldName(name, area, field)) {
    ErrorObject e = makeError(gen::UnknownName, "alias not found: " + std::string(name));
    e.canDefault = true;
    raise(e);
    return false;
  }
  WorkArea* a = ws().area(area);
  return a && a->fieldPut(field, v);
}

namespace {

// A field name of a table has at most ten characters; "FIELD->" never comes here.
constexpr std::size_t kFixedNameMax = 15;

// The positions of fixed names by the name's address and the table's opening; a slot
// holds the last pair that hashed to it, with the name's text: an address that a caller's
// passing string has since given to another name never answers for the old one.
struct FixedSlot {
  // A fresh slot has a null name, which cannot equal the address of a real string, so it misses at
  // its first use.
  const char* name = nullptr;
  std::uint64_t stamp = 0;
  int pos = 0;
  // Holds the longest cached name, 15 characters, plus its terminator.
  char text[kFixedNameMax + 1] = {};
};

// Returns the field's position in the table, from the cache when address, stamp and text all
// agree. The name must be a non-null, terminated string. A result of 0 for an absent field is
// cached like any other.
int fixedPos(WorkArea& a, const char* name) {
  const std::size_t len = std::strlen(name);
  if (len > kFixedNameMax) return a.fieldPos(name);  // no field has such a name
  // (in the heap, taken at the first use: 40 KiB of slots in the thread's own block would
  // be written at the start of every thread the process makes, a sync's helpers too, and
  // stay in the memory of each stack the system keeps for reuse)
  thread_local std::unique_ptr<FixedSlot[]> held;
  // Since the array belongs to the thread, slots are read and overwritten without a lock.
  if (!held) [[unlikely]] held = std::make_unique<FixedSlot[]>(1024);
  FixedSlot* const slots = held.get();
  // The shift binds tighter than the XOR, so the stamp moves up 20 bits before it meets the
  // address. The multiplication spreads the mix into the high bits, which the index is taken from.
  const std::uint64_t h = (reinterpret_cast<std::uintptr_t>(name) ^ a.stamp() << 20) * 0x9E3779B97F4A7C15ull;
  // Dropping 54 of 64 bits leaves 10, an index from 0 to 1023, which matches the 1024 slots
  // allocated above. The array size and this shift must change together.
  FixedSlot& s = slots[h >> 54];
  // Comparing len + 1 bytes includes the terminator, so "NAM" does not match a stored "NAME". The
  // length test at the top keeps this read, and the copy below, inside the 16 bytes of text.
  if (s.name != name || s.stamp != a.stamp() || std::memcmp(s.text, name, len + 1) != 0) {
    s.name = name;
    s.stamp = a.stamp();
    s.pos = a.fieldPos(name);
    std::memcpy(s.text, name, len + 1);
  }
  return s.pos;
}

}  // namespace

Value fieldGetFixed(const char* name) {
  WorkArea* a = cur();
  return a ? a->fieldGet(fixedPos(*a, name)) : Value();
}

// Writes through the cached position when there is one. Without a selected area it defers to
// fieldPutByName, so that case has a single definition.
bool fieldPutFixed(const char* name, const Value& v) {
  WorkArea* a = cur();
  if (!a) return fieldPutByName(name, v);
  const int pos = fixedPos(*a, name);
  // No such field: told as the lookup by name tells it.
  return pos > 0 ? a->fieldPut(pos, v) : a->fieldPut(std::string_view(name), v);
}

// ---- fields and structure

int FCOUNT() {
  WorkArea* a = cur();
  return a ? a->fieldCount() : 0;
}
std::string FIELDNAME(int pos) {
  WorkArea* a = cur();
  return a ? a->fieldName(pos) : std::string();
}
int FIELDPOS(std::string_view name) {
  WorkArea* a = cur();
  return a ? a->fieldPos(name) : 0;
}
Value FIELDGET(int pos) {
  WorkArea* a = cur();
  return a ? a->fieldGet(pos) : Value();
}
// Returns the value that was written, or Nil if there is no area or the write was refused. When v
// is itself Nil, the result does not tell the two apart.
Value FIELDPUT(int pos, const Value& v) {
  WorkArea* a = cur();
  if (!a) return Value();
  return a->fieldPut(pos, v) ? v : Value();
}
Value FIELDBLOCK(std::string_view name) { return makeFieldBlock(upper(name), std::nullopt); }
// Bound to an area number, not to an alias or a table: if another table is later opened in that
// area, the block reads and writes that one.
Value FIELDWBLOCK(std::string_view name, int area) { return makeFieldBlock(upper(name), area); }
int HEADER() {
  WorkArea* a = cur();
  return a ? a->headerLen() : 0;
}
int RECSIZE() {
  WorkArea* a = cur();
  return a ? a->recordLen() : 0;
}

// Gives one row per field in the order name, type, length, decimals, which is the order the array
// form of DBCREATE reads, so the result can be passed straight to it.
Value DBSTRUCT() {
  Value out = Value::array();
  WorkArea* a = cur();
  if (!a) return out;
  for (const auto& f : a->structure())
    out.items().push_back(Value::array({Value(f.name), Value(std::string(1, f.type)), Value(f.len), Value(f.dec)}));
  return out;
}

// Repeats the creation for as long as the error handler answers Retry; any other answer ends with
// false. Only RuntimeError is caught, so other exceptions reach the caller.
bool DBCREATE(const std::string& file, const std::vector<FieldSpec>& structure) {
  for (;;) {
    try {
      DbfFile::create(newFilePath(file, ".dbf"), structure);
      return true;
    } catch (const RuntimeError& err) {
      ErrorObject e = err.error();
      // An operation name set deeper down is kept, as it is closer to the cause.
      if (e.operation.empty()) e.operation = "DBCREATE";
      e.canDefault = true;
      if (raise(e).kind != ErrorAnswer::Retry) return false;
    }
  }
}

bool DBCREATE(const std::string& file, const Value& structure, const std::optional<std::string>& driver) {
  // Refuses an unknown driver with a plain false, without the error DBUSEAREA raises.
  if (driver && !knownTableDriver(*driver)) return false;
  std::vector<FieldSpec> specs;
  if (structure.isArray()) {
    for (const auto& row : structure.items()) {
      // Rows that are not arrays or have fewer than three elements are passed over silently; the
      // fourth, the decimals, may be missing and then counts as 0.
      if (!row.isArray() || row.items().size() < 3) continue;
      const auto& r = row.items();
      FieldSpec f;
      f.name = r[0].textOr();
      std::string t = r[1].textOr("C");
      // Only the first character of the type text counts: a row of "PRICE", "Numeric", 8, 2
      // becomes type N, length 8, 2 decimals. Empty text falls back to C.
      f.type = t.empty() ? 'C' : t[0];
      f.len = static_cast<int>(r[2].numOr(0));
      f.dec = r.size() > 3 ? static_cast<int>(r[3].numOr(0)) : 0;
      specs.push_back(std::move(f));
    }
  }
  return DBCREATE(file, specs);
}

// Creates an empty-handed copy of the selected table's structure through DBCREATE. An empty list
// takes all the fields. Fields keep the table's order, not the list's; a name listed twice yields
// one field, and a name the table lacks is ignored.
bool DBCOPYSTRUCT(const std::string& file, const std::vector<std::string>& fields) {
  WorkArea* a = cur();
  if (!a) return false;
  std::vector<FieldSpec> out;
  for (const auto& f : a->structure()) {
    // Fields of any type other than these five are left out even when the list names them.
    if (f.type != 'C' && f.type != 'N' && f.type != 'D' && f.type != 'L' && f.type != 'M') continue;
    if (!fields.empty()) {
      bool want = false;
      for (const auto& n : fields)
        if (sameName(upper(n), f.name)) want = true;
      if (!want) continue;
    }
    out.push_back(f);
  }
  return DBCREATE(file, out);
}

// ---- navigation

void DBGOTOP() {
  if (auto* a = cur()) a->goTop();
}
void DBGOBOTTOM() {
  if (auto* a = cur()) a->goBottom();
}
void DBGOTO(long recno) {
  if (auto* a = cur()) a->goTo(recno);
}
PLATFORM_STEP_CODE void DBSKIP(long n) {
  if (auto* a = cur()) a->skip(n);
}
long DBSKIPPER(long n) {
  auto* a = cur();
  return a ? a->skipper(n) : 0;
}
long RECNO() {
  auto* a = cur();
  return a ? a->recNo() : 0;
}
long LASTREC() {
  auto* a = cur();
  return a ? a->lastRec() : 0;
}
long RECCOUNT() { return LASTREC(); }
// True without an area, so a loop that runs until the end of the table stops at once instead of
// spinning on skips that do nothing.
PLATFORM_STEP_CODE bool DBEOF() {
  auto* a = cur();
  return !a || a->eof();
}
bool BOF() {
  auto* a = cur();
  return !a || a->bof();
}
bool FOUND() {
  auto* a = cur();
  return a && a->found();
}
// Returns the flag as it was before; a false result can also mean that no area is selected.
bool DBSETFOUND(bool f) {
  auto* a = cur();
  if (!a) return false;
  bool prev = a->found();
  a->setFound(f);
  return prev;
}
bool DELETED() {
  auto* a = cur();
  return a && a->deleted();
}
void DBDELETE() {
  if (auto* a = cur()) a->deleteRecord();
}
void DBRECALL() {
  if (auto* a = cur()) a->recall();
}
double DBPOSITION() {
  auto* a = cur();
  return a ? a->position() : 0.0;
}
void DBGOPOSITION(double percent) {
  if (auto* a = cur()) a->goPosition(percent);
}
long ORDKEYNO() {
  auto* a = cur();
  return a ? a->keyNo() : 0;
}
long ORDKEYCOUNT() {
  auto* a = cur();
  return a ? a->keyCount() : 0;
}

// ---- filter, scopes, locate

void DBSETFILTER(const Value& block, const std::string& text) {
  if (auto* a = cur()) a->setFilter(block, text);
}
std::string DBFILTER() {
  auto* a = cur();
  return a ? a->filterText() : std::string();
}
Value DBFILTERBLOCK() {
  auto* a = cur();
  return a ? a->filterBlock() : Value();
}
void DBCLEARFILTER() {
  if (auto* a = cur()) a->clearFilter();
}
Value DBSCOPE(int kind) {
  auto* a = cur();
  return a ? a->scopeValue(kind) : Value();
}
void DBSETSCOPE(int kind, const Value& v) {
  if (auto* a = cur()) a->setScope(kind, v);
}
void DBCLEARSCOPE(int kind) {
  if (auto* a = cur()) a->clearScope(kind);
}
bool DBLOCATE(const Value& forBlock, const Value& whileBlock, bool rest) {
  auto* a = cur();
  return a && a->locate(forBlock, whileBlock, rest);
}
bool DBCONTINUE() {
  auto* a = cur();
  return a && a->continueLocate();
}

// ---- relations

void DBSETRELATION(int childArea, const Value& keyBlock, const std::string& keyText, bool additive) {
  if (auto* a = cur()) a->setRelation(childArea, keyBlock, keyText, additive);
}
// Turns the alias into an area number and calls the overload above. An unknown alias raises an
// error and, if the handler returns, leaves the relations as they were.
void DBSETRELATION(std::string_view childAlias, const Value& keyBlock, const std::string& keyText, bool additive) {
  int n = ws().areaNumber(childAlias);
  if (n == 0) {
    ErrorObject e = makeError(gen::UnknownName, "alias not found: " + std::string(childAlias), {}, 0, "DBSETRELATION");
    e.canDefault = true;
    raise(e);
    return;
  }
  DBSETRELATION(n, keyBlock, keyText, additive);
}
int DBRSELECT(int n) {
  auto* a = cur();
  return a ? a->relationChild(n) : 0;
}
std::string DBRELATION(int n) {
  auto* a = cur();
  return a ? a->relationText(n) : std::string();
}
void DBCLEARRELATION() {
  if (auto* a = cur()) a->clearRelations();
}

// ---- orders

bool ORDLISTADD(const std::string& file, const std::string&, const Value& keyBlock) {
  auto* a = cur();
  return a && a->orderListAdd(file, keyBlock);
}
void ORDLISTCLEAR() {
  if (auto* a = cur()) a->orderListClear();
}
int ORDSETFOCUS(int n) {
  auto* a = cur();
  return a ? a->setOrder(n) : 0;
}
int ORDSETFOCUS(const std::string& nameOrBag) {
  auto* a = cur();
  return a ? a->setOrder(nameOrBag) : 0;
}
// Without an argument it reports the current order and changes nothing, which is what INDEXORD
// relies on.
int ORDSETFOCUS() {
  auto* a = cur();
  return a ? a->order() : 0;
}
int DBSETORDER(int n) { return ORDSETFOCUS(n); }
int INDEXORD() { return ORDSETFOCUS(); }
// An empty name asks for the current order; any other is looked up without changing the order in
// use.
int ORDNUMBER(const std::string& nameOrBag) {
  auto* a = cur();
  if (!a) return 0;
  return nameOrBag.empty() ? a->order() : a->orderPosition(nameOrBag);
}
std::string ORDNAME(int n) {
  auto* a = cur();
  return a ? a->orderName(n) : std::string();
}
std::string ORDBAGNAME(int n) {
  auto* a = cur();
  return a ? a->orderBagName(n) : std::string();
}
std::string INDEXKEY(int n) {
  auto* a = cur();
  return a ? a->indexKey(n) : std::string();
}
std::string ORDKEY(int n) { return INDEXKEY(n); }
std::string ORDFOR(int n) {
  auto* a = cur();
  return a ? a->orderFor(n) : std::string();
}
bool ORDDESCEND(int n) {
  auto* a = cur();
  return a && a->orderDescending(n);
}
bool ORDISUNIQUE(int n) {
  auto* a = cur();
  return a && a->orderUnique(n);
}
int ORDCOUNT() {
  auto* a = cur();
  return a ? a->orderCount() : 0;
}
std::string INDEXEXT() { return ".NTX"; }
int SELECTINDEX(int n) { return ORDSETFOCUS(n); }
bool DBCREATEINDEX(const std::string& file, const std::string& keyText, const Value& keyBlock, bool unique) {
  auto* a = cur();
  return a && a->createIndex(file, keyText, keyBlock, unique);
}
bool ORDCREATE(const std::string& bag, const std::string& tag, const std::string& keyText, const Value& keyBlock,
               bool unique) {
  // One order per NTX file: the bag names the file, else the tag does.
  return DBCREATEINDEX(bag.empty() ? tag : bag, keyText, keyBlock, unique);
}
void ORDCONDSET(const OrderCondition& c) {
  if (auto* a = cur()) a->orderCondSet(c);
}
// The tag takes precedence here and the bag is the fallback, the reverse of ORDCREATE.
bool ORDDESTROY(const std::string& tag, const std::string& bag) {
  auto* a = cur();
  return a && a->orderDestroy(tag.empty() ? bag : tag);
}
void DBREINDEX() {
  if (auto* a = cur()) a->reindex();
}
Value ORDKEYVAL() {
  auto* a = cur();
  return a ? a->keyValue() : Value();
}
bool DBSEEK(const Value& key, std::optional<bool> soft, bool last) {
  auto* a = cur();
  return a && a->seek(key, soft, last);
}

// ---- locks and changes

bool RLOCK() {
  auto* a = cur();
  return a && a->lockRecord(0);
}
bool DBRLOCK(long recno) {
  auto* a = cur();
  return a && a->lockRecord(recno);
}
std::vector<long> DBRLOCKLIST() {
  auto* a = cur();
  return a ? a->lockList() : std::vector<long>{};
}
// Record 0 releases through the same call as DBUNLOCK; any other number goes to unlockRecord for
// that record.
void DBRUNLOCK(long recno) {
  auto* a = cur();
  if (!a) return;
  if (recno == 0) a->unlock();
  else a->unlockRecord(recno);
}
void DBUNLOCK() {
  if (auto* a = cur()) a->unlock();
}
// Works through the areas by number and leaves the selection alone, so nothing has to be restored
// afterwards.
void DBUNLOCKALL() {
  for (int n : ws().usedAreas())
    if (auto* a = ws().area(n)) a->unlock();
}
bool FLOCK() {
  auto* a = cur();
  return a && a->lockFile();
}
bool DBAPPEND(std::optional<bool> releaseLocks) {
  auto* a = cur();
  if (!a) return false;
  // Leaving the argument out means the same as true; a caller who wants to keep existing locks has
  // to pass false explicitly.
  return a->append(releaseLocks.value_or(true));
}
void DBCOMMIT() {
  if (auto* a = cur()) a->commit();
}
// Gathers the open areas first and passes them to commitTogether in one call, rather than
// committing them one by one as repeated DBCOMMIT calls would.
void DBCOMMITALL() {
  std::vector<WorkArea*> areas;
  for (int n : ws().usedAreas())
    if (auto* a = ws().area(n)) areas.push_back(a);
  commitTogether(areas);
}
void DBPACK() {
  if (auto* a = cur()) a->pack();
}
void DBZAP() {
  if (auto* a = cur()) a->zap();
}

// ---- bulk

long DBEVAL(const Value& block, const Value& forBlock, const Value& whileBlock, long next, long record, bool rest) {
  auto* a = cur();
  if (!a) return 0;
  Scope s;
  s.forBlock = forBlock;
  s.whileBlock = whileBlock;
  s.next = next;
  s.record = record;
  s.rest = rest;
  return a->evalEach(block, s);
}
long DBCOPYTO(const std::string& file, const std::vector<std::string>& fields, const Scope& s) {
  auto* a = cur();
  return a ? a->copyTo(file, fields, s) : 0;
}
long DBAPPENDFROM(const std::string& file, const std::vector<std::string>& fields, const Scope& s) {
  auto* a = cur();
  return a ? a->appendFrom(file, fields, s) : 0;
}
long DBSORT(const std::string& file, const std::vector<std::string>& fields, const Scope& s) {
  auto* a = cur();
  return a ? a->sortTo(file, fields, s) : 0;
}
long DBTOTAL(const std::string& file, const Value& keyBlock, const std::vector<std::string>& fields, const Scope& s) {
  auto* a = cur();
  return a ? a->totalTo(file, keyBlock, fields, s) : 0;
}
long DBJOIN(const std::string& alias, const std::string& file, const std::vector<std::string>& fields,
            const Value& forBlock) {
  auto* a = cur();
  return a ? a->joinTo(alias, file, fields, forBlock) : 0;
}
long UPDATE(const std::string& alias, const Value& keyBlock, bool random, const Value& replaceBlock) {
  auto* a = cur();
  return a ? a->updateFrom(alias, keyBlock, random, replaceBlock) : 0;
}
// The driver name chooses the output: SDF text, delimited text, or, for any other name including
// an empty one, a table through copyTo. The delimiter matters only in the delimited case.
// _DBIMPORT makes the same choice in the other direction, so a new format name belongs in both.
long _DBEXPORT(const std::string& file, const std::vector<std::string>& fields, const Scope& s,
               const std::string& driver, const std::string& delimiter) {
  auto* a = cur();
  if (!a) return 0;
  std::string d = upper(driver);
  if (d == "SDFDBE" || d == "SDF") return a->exportText(file, fields, s, true);
  if (d == "DELDBE" || d == "DELIMITED") return a->exportText(file, fields, s, false, delimiter);
  return a->copyTo(file, fields, s);
}
long _DBIMPORT(const std::string& file, const std::vector<std::string>& fields, const Scope& s,
               const std::string& driver, const std::string& delimiter) {
  auto* a = cur();
  if (!a) return 0;
  std::string d = upper(driver);
  if (d == "SDFDBE" || d == "SDF") return a->importText(file, fields, s, true);
  if (d == "DELDBE" || d == "DELIMITED") return a->importText(file, fields, s, false, delimiter);
  return a->appendFrom(file, fields, s);
}

// ---- notifications

void DBREGISTERCLIENT(NotifyClient* client, int area) {
  WorkArea* a = area == 0 ? cur() : ws().area(area);
  if (a) a->registerClient(client);
}
// Goes through all used areas, so the caller need not remember where the client was registered.
void DBDEREGISTERCLIENT(NotifyClient* client) {
  for (int n : ws().usedAreas())
    if (auto* a = ws().area(n)) a->deregisterClient(client);
}
void DBSUSPENDNOTIFICATIONS() {
  if (auto* a = cur()) a->suspendNotifications();
}
void DBRESETNOTIFICATIONS() {
  if (auto* a = cur()) a->resetNotifications();
}

// ---- engines

bool DBELOAD(const std::string& name, bool) {
  std::string u = upper(name);
  if (u != "DBFDBE" && u != "NTXDBE" && u != "SDFDBE" && u != "DELDBE") return false;
  std::lock_guard lock(engines().m);
  engines().loaded.insert(u);
  return true;
}
// Builds nothing: it answers whether the three names form the one supported combination.
bool DBEBUILD(const std::string& name, const std::string& dataEngine, const std::string& orderEngine) {
  return upper(name) == "DBFNTX" && upper(dataEngine) == "DBFDBE" && upper(orderEngine) == "NTXDBE";
}
std::string DBESETDEFAULT() {
  std::lock_guard lock(engines().m);
  return engines().def;
}
std::string DBESETDEFAULT(const std::string& name) {
  std::lock_guard lock(engines().m);
  std::string prev = engines().def;
  std::string u = upper(name);
  // A name such as "SDFDBE" is accepted only after DBELOAD has recorded it. An unknown name leaves
  // the default as it was, and since the previous default is returned either way, a caller must
  // read it back to see whether the change took hold.
  if (u == "DBFNTX" || engines().loaded.count(u)) engines().def = u;
  return prev;
}
Value DBEINFO(int item) {
  std::lock_guard lock(engines().m);
  // Uses find because operator[] would insert an empty entry for each item merely asked about.
  auto it = engines().info.find(item);
  return it == engines().info.end() ? Value() : it->second;
}
// Stores the value under any item number and returns the one it replaces, or Nil the first time.
// Both steps run under one lock, so no other thread's change can slip in between.
Value DBEINFO(int item, const Value& v) {
  std::lock_guard lock(engines().m);
  Value prev = engines().info.count(item) ? engines().info[item] : Value();
  engines().info[item] = v;
  return prev;
}
// Answers two items, 4 with the number of orders and 7 with the driver name; any other gives Nil,
// as does a missing area.
Value DBINFO(int item) {
  auto* a = cur();
  if (!a) return Value();
  if (item == 4) return Value(a->orderCount());
  if (item == 7) return Value("DBFNTX");
  return Value();
}

}  // namespace platform::db
