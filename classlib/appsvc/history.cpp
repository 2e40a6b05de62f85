/*
 * Keeps a bounded list of entries, oldest first, and tells the application's history menu about
 * each one added or removed. AddEntry returns an existing entry for a known caption, otherwise it
 * appends one and pushes out the oldest when the list is full. A new entry receives the list's
 * callback at that moment, so the callback has to be set before entries are added or restored.
 * SaveHistory and RestoreHistory turn entries into text lines and back through encode and decode,
 * which must be kept in step.
 */
#include "classlib/appsvc/history.h"

#include <cmath>
#include <cstdio>

#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/textsplit.h"
#include "classlib/appwin/historymenu.h"
#include "classlib/sysutil/inifile.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace vexa2 {

using platform::Args;
using platform::Value;

namespace {
// One shared block that returns NIL stands in wherever no callback is set, so after Init bActivate
// always holds a block.
Value doNothing() {
  static const Value block = Value::block([](const Args&) { return Value(); });
  return block;
}

void menuCall(const platform::ObjectPtr& menu, const char* what, const HistoryEntryPtr& e) {
  // Without a menu, or with one that lacks the method, nothing is sent and the list works on
  // alone.
  if (menu && menu->hasMethod(what)) menu->send(what, Args{Value(platform::ObjectPtr(e))});
}

std::string numberText(double n) {
  char buf[64];
  // Whole numbers below 1e15 are written without decimals or exponent, so 3.0 becomes "3". Others
  // get up to 15 significant digits, so 0.1 stays "0.1".
  if (n == std::floor(n) && std::fabs(n) < 1e15)
    std::snprintf(buf, sizeof buf, "%.0f", n);
  else
    std::snprintf(buf, sizeof buf, "%.15g", n);
  return buf;
}

std::string encode(const Value& v) {
  if (v.isLogical()) return v.logical() ? "$L1" : "$L0";
  if (v.isNumber()) return "$N" + numberText(v.num());
  // decode reads the date with CTOD, so the date format in force at the restore must match the one
  // at the save.
  if (v.isDate()) return "$D" + platform::DTOC(v.date());
  if (v.isText()) return v.text();
  // A value of any other type, NIL and arrays included, becomes an empty part, which keeps the
  // position of the parts after it.
  return {};
}

Value decode(const std::string& part) {
  // Only "$L1" is true; any other text after "$L" reads as false.
  if (part.rfind("$L", 0) == 0) return Value(part.rfind("$L1", 0) == 0);
  if (part.rfind("$N", 0) == 0) return Value(platform::VAL(part.substr(2)).numOr(0));
  if (part.rfind("$D", 0) == 0) return Value(platform::CTOD(part.substr(2)));
  return Value(part);
}
}  // namespace

kvHistoryEntry& kvHistoryEntry::Init(std::string caption) {
  cCaption = std::move(caption);
  nID = 0;
  nStatus = 1;
  bActivate = doNothing();
  return *this;
}

kvHistoryEntry& kvHistoryEntry::Destroy() {
  // A caller may still hold the entry after the list has dropped it. It then sees status 0 and a
  // callback that does nothing.
  nStatus = 0;
  cCaption.clear();
  nID = 0;
  bActivate = doNothing();
  return *this;
}

std::string kvHistoryEntry::MenuCaption(const Value& v) {
  std::string before = cCaption;
  if (v.isText()) cCaption = v.text();
  return before;
}

long kvHistoryEntry::MenuID(const Value& v) {
  const long before = nID;
  if (v.isNumber()) nID = long(v.num());
  return before;
}

Value kvHistoryEntry::Activate(std::optional<Value> v) {
  Value before = bActivate;
  // The optional tells a plain read (no argument) from a NIL that resets the callback.
  if (v) bActivate = v->isBlock() ? *v : doNothing();
  return before;
}

kvHistory& kvHistory::Init() {
  aEntry.clear();
  bActivate = doNothing();
  // The limit is read once here; the other methods use this stored number.
  nMax = MAXHISTORY();
  return *this;
}

Value kvHistory::Activate(std::optional<Value> v) {
  Value before = bActivate;
  // The new callback reaches only entries added or restored from now on; those already in the list
  // keep theirs.
  if (v) bActivate = v->isBlock() ? *v : doNothing();
  return before;
}

HistoryEntryPtr kvHistory::AddEntry(const std::string& caption, const Value& cargo) {
  const std::string key = platform::UPPER(caption);
  // A known caption returns its entry unchanged: the cargo passed in is ignored and the entry does
  // not move to the newest place.
  for (const auto& e : aEntry)
    if (platform::UPPER(e->MenuCaption()) == key) return e;
  const platform::ObjectPtr menu = GETHISTORYMENU();
  auto entry = std::make_shared<kvHistoryEntry>();
  entry->Init(caption);
  entry->cargo = cargo;
  entry->Activate(bActivate);
  // A list that may keep no entry hands the entry back without keeping it.
  if (nMax < 1) return entry;
  if (long(aEntry.size()) >= nMax) {
    HistoryEntryPtr oldest = aEntry.front();
    // The menu must be told before Destroy, which clears the caption and id of the entry.
    menuCall(menu, "DelItem", oldest);
    // The new entry takes over the freed menu id. With a limit of 3 and ids 1, 2, 3, a fourth
    // entry leaves the ids in the order 2, 3, 1.
    entry->MenuID(Value(oldest->MenuID()));
    oldest->Destroy();
    aEntry.erase(aEntry.begin());
    aEntry.push_back(entry);
  } else {
    entry->MenuID(Value(long(aEntry.size()) + 1));
    aEntry.push_back(entry);
  }
  // Sent last, when the entry already has its id, caption and callback.
  menuCall(menu, "AddItem", entry);
  return entry;
}

HistoryEntryPtr kvHistory::GetEntry(long id) const {
  for (const auto& e : aEntry)
    if (e->MenuID() == id) return e;
  return nullptr;
}

kvHistory& kvHistory::DelEntry(std::optional<long> position) {
  const platform::ObjectPtr menu = GETHISTORYMENU();
  if (position) {
    // This is the place in the list, not the menu id: after the order 2, 3, 1, position 1 holds id
    // 2. A position out of range deletes nothing.
    if (*position >= 1 && *position <= long(aEntry.size())) {
      HistoryEntryPtr e = aEntry[std::size_t(*position - 1)];
      menuCall(menu, "DelItem", e);
      e->Destroy();
      aEntry.erase(aEntry.begin() + (*position - 1));
    }
    return *this;
  }
  // Removes from the newest to the oldest; the vector is cleared only after the loop, so the
  // iterators stay valid.
  for (auto it = aEntry.rbegin(); it != aEntry.rend(); ++it) {
    menuCall(menu, "DelItem", *it);
    (*it)->Destroy();
  }
  aEntry.clear();
  return *this;
}

bool kvHistory::SaveHistory(const platform::ObjectPtr& ini, const std::string& section) {
  auto file = std::dynamic_pointer_cast<kvInifile>(ini);
  if (!ini) return false;
  if (!file) return true;  // an object that is no settings file takes no lines
  file->SetEntry(section, Value());
  Value lines = Value::array();
  // A negative limit counts as 0, since a cast of it to an unsigned size would give a huge number.
  const std::size_t n = std::min<std::size_t>(aEntry.size(), std::size_t(std::max(0L, nMax)));
  for (std::size_t i = 0; i < n; ++i) {
    // The caption "Orders" with the cargo {12, true} gives "Orders;$N12;$L1;". A cargo that is no
    // array is not written, which leaves "Orders;".
    std::string line = aEntry[i]->MenuCaption() + ";";
    if (aEntry[i]->cargo.isArray())
      for (const Value& v : aEntry[i]->cargo.items()) line += encode(v) + ";";
    lines.items().emplace_back(line);
  }
  file->SetEntry(section, lines, Value(), true);
  return true;
}

bool kvHistory::RestoreHistory(const platform::ObjectPtr& ini, const std::string& section) {
  auto file = std::dynamic_pointer_cast<kvInifile>(ini);
  if (!ini) return false;
  if (!file) return true;
  const platform::ObjectPtr menu = GETHISTORYMENU();
  const Value lines = file->GetEntry(section);
  if (!lines.isArray()) return true;
  const std::size_t n = std::min<std::size_t>(lines.items().size(), std::size_t(std::max(0L, nMax)));
  for (std::size_t i = 0; i < n; ++i) {
    const std::vector<std::string> parts = ASTREXTRACT(lines.items()[i].textOr(), ";");
    if (parts.empty()) continue;
    // The cargo comes back as an array even when the entry was saved without one.
    Value cargo = Value::array();
    for (std::size_t p = 1; p < parts.size(); ++p) cargo.items().push_back(decode(parts[p]));
    auto entry = std::make_shared<kvHistoryEntry>();
    entry->Init(parts[0]);
    entry->cargo = cargo;
    entry->MenuID(Value(long(i + 1)));
    // Callbacks are not part of the file, so restored entries take the list's present one.
    entry->Activate(bActivate);
    aEntry.push_back(entry);
    menuCall(menu, "AddItem", entry);
  }
  return true;
}

const platform::ClassInfo& kvHistoryEntry::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvHistoryEntry")
          .method("MenuCaption", platform::MessageFn([](platform::Object& o, const Args& a) {
                    return Value(dynamic_cast<kvHistoryEntry&>(o).MenuCaption(a[0]));
                  }))
          .method("MenuID", platform::MessageFn([](platform::Object& o, const Args& a) {
                    return Value(dynamic_cast<kvHistoryEntry&>(o).MenuID(a[0]));
                  }))
          .method("Activate", platform::MessageFn([](platform::Object& o, const Args& a) {
                    auto& e = dynamic_cast<kvHistoryEntry&>(o);
                    // The argument count decides, because a NIL that was passed must reset the
                    // callback while a call without arguments only reads it.
                    return a.count() ? e.Activate(a[0]) : e.Activate();
                  }))
          .method("Status", platform::MessageFn([](platform::Object& o, const Args&) { return Value(o.Status()); }))
          .done();
  return info;
}

const platform::ClassInfo& kvHistory::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kvHistory").done();
  return info;
}

const platform::ClassInfo& KVHISTORY() { return kvHistory::staticClassInfo(); }
const platform::ClassInfo& KVHISTORYENTRY() { return kvHistoryEntry::staticClassInfo(); }

}  // namespace vexa2
