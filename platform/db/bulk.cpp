// Bulk operations of a work area: DBEVAL, COPY TO, APPEND FROM, SORT, TOTAL, JOIN, UPDATE,
// fixed-length (SDF) and delimited text export and import.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <algorithm>

#include "platform/core/errorsys.h"
#include "platform/core/operators.h"
#include "platform/db/dberror.h"
#include "platform/db/workarea.h"
#include "platform/db/workspace.h"
#include "platform/sys/checkedio.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace platform::db {

namespace {

// A block that yields anything but a logical counts as true: a FOR block giving 0, or an empty
// text, takes the record.
bool truthy(const Value& v) { return v.isLogical() ? v.logical() : true; }

// Suspends the area's notifications for the duration of a bulk operation.
struct Quiet {
  WorkArea& a;
  // Tied to the scope, so that a return or an exception in the middle of an operation ends the
  // suspension as well.
  explicit Quiet(WorkArea& w) : a(w) { a.suspendNotifications(); }
  ~Quiet() { a.resetNotifications(); }
};

// NUL bytes go as well as blanks, in any mix at the end; tabs and other control characters stay.
std::string trimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}
std::string trimBoth(std::string s) {
  s = trimRight(std::move(s));
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

// Splits text into lines ended by CR LF, LF or CR; a final 0x1A ends the data; an empty
// last piece (the file ended with a line end) is not a line.
std::vector<std::string> splitLines(const std::string& data) {
  std::vector<std::string> lines;
  std::string line;
  // Data after the first 0x1A is left out even where more lines follow it.
  std::size_t end = data.find('\x1A');
  if (end == std::string::npos) end = data.size();
  // True while the current line holds characters not yet pushed. "a\n\nb" gives "a", "" and "b",
  // while "a\n" gives "a" alone.
  bool pending = false;
  for (std::size_t i = 0; i < end; ++i) {
    char c = data[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      pending = false;
      // CR LF is one line end: the LF is stepped over here, or it would add an empty line after
      // each line.
      if (c == '\r' && i + 1 < end && data[i + 1] == '\n') ++i;
      continue;
    }
    line += c;
    pending = true;
  }
  if (pending) lines.push_back(std::move(line));
  return lines;
}

// Cuts a line at its commas, except those between two delimiters; the delimiters themselves are
// dropped. With '"', the line "Smith, J",12, gives three pieces: Smith, J then 12 then an empty
// one. An empty line gives one empty piece.
std::vector<std::string> splitDelimited(const std::string& line, char delim) {
  std::vector<std::string> out;
  std::string cur;
  bool inText = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (inText) {
      if (c == delim) inText = false;
      else cur += c;
    } else if (c == delim) {
      inText = true;
    } else if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

std::string readWholeFile(const std::string& path) {
  int fd = -1;
  if (const int err = sys::io::openExisting(path, O_RDONLY, fd))
    fail(gen::OpenError, std::string("cannot open: ") + std::strerror(err), path, osCodeOf(err));
  std::string out;
  // The error is kept and looked at only after the close, so that a failed read leaves no
  // descriptor open.
  const int err = sys::io::readWhole(fd, out, path, sys::io::kWholeFileLimit);
  ::close(fd);
  if (err) fail(gen::OpenError, std::string("cannot read: ") + std::strerror(err), path, osCodeOf(err));
  return out;
}

}  // namespace

// Gives 0-based positions, whereas fieldPos, fieldGet and fieldPut count from 1; callers add the 1
// back. Unknown and unsupported fields are passed over in silence, and textOnly leaves out the
// memos as well. An alias before "->" is cut off, not checked.
std::vector<int> WorkArea::fieldIndexes(const std::vector<std::string>& names, bool textOnly) const {
  std::vector<int> out;
  const auto& fs = dbf_->fields();
  auto wanted = [&](const FieldInfo& f) {
    if (!f.supported) return false;
    if (textOnly && f.type == 'M') return false;
    if (names.empty()) return true;
    for (const auto& n : names) {
      std::string u = upperName(n);
      auto arrow = u.find("->");
      if (arrow != std::string::npos) u = u.substr(arrow + 2);
      if (u == f.name) return true;
    }
    return false;
  };
  if (names.empty()) {
    for (std::size_t i = 0; i < fs.size(); ++i)
      if (wanted(fs[i])) out.push_back(static_cast<int>(i));
  } else {
    // In the order the caller lists them.
    for (const auto& n : names) {
      std::string u = upperName(n);
      auto arrow = u.find("->");
      int pos = fieldPos(arrow == std::string::npos ? u : u.substr(arrow + 2));
      if (pos > 0 && wanted(fs[static_cast<std::size_t>(pos - 1)])) out.push_back(pos - 1);
    }
  }
  return out;
}

// Runs fn with the area standing on each record of the scope that passes FOR, and returns how
// often it ran, not how many records were walked. The copying, sorting, totalling, joining and
// exporting below all go through here. The walk goes on by a skip from where the area then stands,
// so fn must leave this area on its record.
long WorkArea::forEachInScope(const Scope& s, const std::function<void()>& fn) {
  if (!dbf_) return 0;
  flush();
  long visited = 0;
  // A single record is tested against FOR alone; NEXT and WHILE play no part.
  if (s.record > 0) {
    goTo(s.record);
    if (!walk_.eof() && truthy(evalHere(s.forBlock))) {
      fn();
      ++visited;
    }
    return visited;
  }
  // NEXT, REST and WHILE start at the current record; a scope with none of them starts at the top.
  bool fromHere = s.rest || s.next > 0 || !s.whileBlock.isNil();
  if (!fromHere) goTop();
  else if (!walk_.eof() && !visibleNow()) skip(1);
  long n = 0;
  while (!walk_.eof()) {
    // NEXT counts the records looked at, those FOR turns down included: with NEXT 3 and a FOR true
    // for the second only, three are walked and 1 is returned.
    if (s.next > 0 && n >= s.next) break;
    // The first record to fail WHILE ends the walk, where one failing FOR is only passed over.
    if (!s.whileBlock.isNil() && !truthy(evalHere(s.whileBlock))) break;
    ++n;
    if (s.forBlock.isNil() || truthy(evalHere(s.forBlock))) {
      fn();
      ++visited;
    }
    skip(1);
  }
  return visited;
}

// The block is run for its effects; its value is dropped, so it cannot stop the walk.
long WorkArea::evalEach(const Value& block, const Scope& s) {
  if (!dbf_) return 0;
  return forEachInScope(s, [&] { evalHere(block); });
}

bool WorkArea::openTarget(const std::string& file, const std::vector<FieldSpec>& specs, const char* what,
                          WorkArea& out) const {
  std::string target = newFilePath(file, ".dbf");
  // Compared before the create, which would otherwise put an empty table where the records are
  // still to be read from.
  if (target == path()) fail(gen::ArgumentError, std::string(what) + " onto the table itself", target);
  DbfFile::create(target, specs, true);
  return out.open(target, "COPY_TARGET", false, false);
}

// The order of idx becomes the order of the target's fields, which copyRecordTo relies on.
std::vector<FieldSpec> WorkArea::specsOf(const std::vector<int>& idx) const {
  std::vector<FieldSpec> specs;
  for (int i : idx) specs.push_back(dbf_->fields()[static_cast<std::size_t>(i)]);
  return specs;
}

// Appends a record of the fields idx (0-based positions of this area) as they are now.
void WorkArea::copyRecordTo(WorkArea& out, const std::vector<int>& idx) {
  // The target must have been made from specsOf(idx): its field k + 1 takes this area's field
  // idx[k] + 1. With idx {2, 0}, field 3 goes to the target's field 1 and field 1 to its field 2.
  out.append(false);
  for (std::size_t k = 0; k < idx.size(); ++k) out.fieldPut(static_cast<int>(k + 1), fieldGet(idx[k] + 1));
  // The deleted mark is no field, so it is carried over by itself.
  if (deleted()) out.deleteRecord();
  out.flush();
}

long WorkArea::copyTo(const std::string& file, const std::vector<std::string>& fields, const Scope& s) {
  if (!dbf_) return 0;
  Quiet quiet(*this);
  std::vector<int> idx = fieldIndexes(fields, false);
  // The target is an area of its own outside any workspace, so it takes no area number and leaves
  // the selected area alone.
  WorkArea out(nullptr, 0);
  if (!openTarget(file, specsOf(idx), "COPY TO", out)) return 0;
  long copied = forEachInScope(s, [&] { copyRecordTo(out, idx); });
  out.close();
  return copied;
}

// Works in two passes: the keys of the scope's records are gathered with their record numbers and
// sorted in memory, then each record is gone to again and copied. Memory grows with the number of
// records and their keys, not with the whole records.
long WorkArea::sortTo(const std::string& file, const std::vector<std::string>& fields, const Scope& s) {
  if (!dbf_) return 0;
  // "NAME", "NAME/D" descending, "NAME/C" without regard to case, "/A" ascending (the
  // default); flags may be combined ("/DC") and blanks surround the parts.
  struct SortField {
    int pos;
    bool desc, nocase;
  };
  std::vector<SortField> keys;
  for (const auto& raw : fields) {
    std::string u = upperName(raw);
    std::string flags;
    if (auto slash = u.find('/'); slash != std::string::npos) {
      // "name/DC" gives the name NAME and the flags DC. Only D and C are looked for below, so "/A"
      // changes nothing.
      flags = u.substr(slash + 1);
      u = trimBoth(u.substr(0, slash));
    }
    if (auto arrow = u.find("->"); arrow != std::string::npos) u = u.substr(arrow + 2);
    int pos = fieldPos(u);
    if (pos == 0 || !dbf_->fields()[static_cast<std::size_t>(pos - 1)].supported)
      fail(gen::ArgumentError, "SORT: no field " + trimBoth(raw), path());
    keys.push_back({pos, flags.find('D') != std::string::npos, flags.find('C') != std::string::npos});
  }
  Quiet quiet(*this);
  struct Row {
    std::uint32_t recno;
    std::vector<Value> key;
  };
  std::vector<Row> rows;
  forEachInScope(s, [&] {
    Row r{walk_.recno(), {}};
    for (const auto& k : keys) {
      Value v = fieldGet(k.pos);
      // Folded once as the key is gathered, not at each comparison of the sort; the copied record
      // keeps its own case.
      r.key.push_back(k.nocase && v.isText() ? Value(UPPER(v.text())) : std::move(v));
    }
    rows.push_back(std::move(r));
  });
  // Stable: records of equal keys keep the order of the walk.
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    // The first key that differs decides, and D turns only its own key round. With CITY and AGE/D,
    // cities ascend and within one city the oldest comes first. Rows alike in all keys must give
    // false both ways, as the sort requires.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      int c = orderCompare(a.key[i], b.key[i]);
      if (c != 0) return keys[i].desc ? c > 0 : c < 0;
    }
    return false;
  });
  std::vector<int> idx = fieldIndexes({}, false);
  WorkArea out(nullptr, 0);
  if (!openTarget(file, specsOf(idx), "SORT", out)) return 0;
  for (const auto& r : rows) {
    goTo(static_cast<long>(r.recno));
    copyRecordTo(out, idx);
  }
  out.close();
  goTo(0);
  return static_cast<long>(rows.size());
}

// Writes one record for each run of neighbouring records with an equal key, so the walk must bring
// equal keys together: keys A, A, B, A give three records, not two.
long WorkArea::totalTo(const std::string& file, const Value& keyBlock, const std::vector<std::string>& fields,
                       const Scope& s) {
  if (!dbf_) return 0;
  Quiet quiet(*this);
  // Every field but the memos; the listed numeric ones are summed over each run.
  std::vector<int> idx = fieldIndexes({}, true);
  // Positions in idx and values, not in the table: a memo ahead of a numeric field shifts the two
  // apart.
  std::vector<int> summed;  // positions in idx
  // An empty list stands for all fields here too, so every numeric field is then summed.
  for (int f : fieldIndexes(fields, true)) {
    if (dbf_->fields()[static_cast<std::size_t>(f)].type != 'N') continue;
    auto at = std::find(idx.begin(), idx.end(), f);
    if (at != idx.end()) summed.push_back(static_cast<int>(at - idx.begin()));
  }
  WorkArea out(nullptr, 0);
  if (!openTarget(file, specsOf(idx), "TOTAL", out)) return 0;
  long written = 0;
  // Tells "no run yet" from a run whose key is itself NIL.
  bool have = false;
  Value runKey;
  std::vector<Value> values(idx.size());
  auto emit = [&] {
    out.append(false);
    for (std::size_t k = 0; k < idx.size(); ++k) out.fieldPut(static_cast<int>(k + 1), values[k]);
    out.flush();
    ++written;
  };
  forEachInScope(s, [&] {
    Value k = evalHere(keyBlock);
    if (!have || !xbExactEqual(k, runKey)) {
      if (have) emit();
      have = true;
      runKey = k;
      // A run's first record fills all the values; later ones only add to the summed fields, so
      // the others keep what the first record held.
      for (std::size_t i = 0; i < idx.size(); ++i) values[i] = fieldGet(idx[i] + 1);
      return;
    }
    for (int i : summed) values[static_cast<std::size_t>(i)] = Value(values[static_cast<std::size_t>(i)].num() + fieldGet(idx[static_cast<std::size_t>(i)] + 1).num());
  });
  // No change of key follows the last run, so it is written here; an empty scope writes nothing.
  if (have) emit();
  out.close();
  return written;
}

// An area without a workspace finds no other, and an alias that leads back to this area is
// refused, since the callers walk both areas independently.
WorkArea* WorkArea::otherArea(const std::string& alias, const char* what) const {
  WorkArea* other = ws_ ? ws_->area(std::string_view(alias)) : nullptr;
  if (!other || other == this) fail(dbgen::NoTable, std::string(what) + ": no other work area with alias " + alias, path());
  return other;
}

// For each record of this area the whole other area is walked, and each pair that passes FOR
// becomes a record. 10 records against 5 mean 50 tests, and 50 records when there is no FOR.
long WorkArea::joinTo(const std::string& alias, const std::string& file, const std::vector<std::string>& fields,
                      const Value& forBlock) {
  if (!dbf_) return 0;
  WorkArea* other = otherArea(alias, "JOIN");
  // The target's fields: (area, 1-based position). Without a list every field of this
  // area, then those of the other whose names this area lacks; a name with an alias
  // ("OTHER->NAME") takes the field from that area, a bare one from this area first.
  std::vector<std::pair<WorkArea*, int>> src;
  auto usable = [](WorkArea* a, int pos) { return pos > 0 && a->dbf_->fields()[static_cast<std::size_t>(pos - 1)].supported; };
  if (fields.empty()) {
    for (int i : fieldIndexes({}, false)) src.emplace_back(this, i + 1);
    for (int i : other->fieldIndexes({}, false))
      if (fieldPos(other->dbf_->fields()[static_cast<std::size_t>(i)].name) == 0) src.emplace_back(other, i + 1);
  } else {
    for (const auto& raw : fields) {
      std::string u = upperName(raw);
      WorkArea* from = nullptr;
      if (auto arrow = u.find("->"); arrow != std::string::npos) {
        std::string al = trimBoth(u.substr(0, arrow));
        u = trimBoth(u.substr(arrow + 2));
        if (sameName(al, this->alias())) from = this;
        else if (sameName(al, other->alias())) from = other;
        else continue;
      } else {
        // A bare name that neither area has ends up here as a field of the other, at position 0,
        // and usable drops it.
        from = fieldPos(u) > 0 ? this : other;
      }
      int pos = from->fieldPos(u);
      if (usable(from, pos)) src.emplace_back(from, pos);
    }
  }
  std::vector<FieldSpec> specs;
  for (const auto& [a, pos] : src) specs.push_back(a->dbf_->fields()[static_cast<std::size_t>(pos - 1)]);
  Quiet quiet(*this), quietOther(*other);
  WorkArea out(nullptr, 0);
  if (!openTarget(file, specs, "JOIN", out)) return 0;
  // The inner walk moves the other area, so its place is kept and gone back to at the end.
  const long otherRec = other->recNo();
  long written = 0;
  forEachInScope(Scope{}, [&] {
    for (other->goTop(); !other->eof(); other->skip(1)) {
      // The block is evaluated in this area while the other stands on its own current record, so
      // it can compare the two through the alias.
      if (!forBlock.isNil() && !truthy(evalHere(forBlock))) continue;
      out.append(false);
      for (std::size_t k = 0; k < src.size(); ++k) out.fieldPut(static_cast<int>(k + 1), src[k].first->fieldGet(src[k].second));
      out.flush();
      ++written;
    }
  });
  out.close();
  other->goTo(otherRec);
  return written;
}

// The key block is evaluated in both areas, giving a source key and a target key to match; the
// replace block runs in this area, while the source stands on the matching record.
long WorkArea::updateFrom(const std::string& alias, const Value& keyBlock, bool random, const Value& replaceBlock) {
  if (!dbf_) return 0;
  WorkArea* source = otherArea(alias, "UPDATE");
  if (writeRefused()) return 0;
  if (random && !focusOrder()) {
    ErrorObject e = makeError(dbgen::NoOrder, "UPDATE RANDOM needs a controlling order", path(), 0, "UPDATE");
    // The error may be defaulted, in which case raise comes back and the update ends with nothing
    // applied.
    e.canDefault = true;
    raise(e);
    return 0;
  }
  Quiet quiet(*this), quietSource(*source);
  long applied = 0;
  auto apply = [&] {
    evalHere(replaceBlock);
    flush();
    ++applied;
  };
  source->goTop();
  if (random) {
    // Each source record finds its target by a seek of its key.
    for (; !source->eof(); source->skip(1)) {
      Value k = source->evalHere(keyBlock);
      // The exact comparison keeps out a found record whose key is not equal to the source's. At
      // most one target record is changed for each source record.
      if (seek(k, false) && xbExactEqual(evalHere(keyBlock), k)) apply();
    }
    return applied;
  }
  // Both tables in key order: one walk through each.
  goTop();
  // Needs both keys ascending, as neither walk turns back. The target stays put after a match, so
  // source keys 1, 1, 3 against target keys 1, 2, 3 apply twice to the first record and once to
  // the third.
  for (; !source->eof() && !walk_.eof(); source->skip(1)) {
    Value k = source->evalHere(keyBlock);
    // Worked out anew for each source record, since the replace block may have changed the target
    // record in between.
    Value mine = evalHere(keyBlock);
    while (!walk_.eof() && xbLess(mine, k)) {
      skip(1);
      if (!walk_.eof()) mine = evalHere(keyBlock);
    }
    if (!walk_.eof() && xbExactEqual(mine, k)) apply();
  }
  return applied;
}

long WorkArea::appendFrom(const std::string& file, const std::vector<std::string>& fields, const Scope& s) {
  // The source is opened in a free area of the workspace, so an area without one cannot append
  // this way.
  if (!dbf_ || !ws_) return 0;
  if (writeRefused()) return 0;
  flush();
  std::string src = existingPath(file, ".dbf");
  int area = ws_->lowestFree();
  if (area == 0) return 0;
  int prev = ws_->select(area);
  std::string alias = "APPEND_FROM_" + std::to_string(area);
  WorkArea& source = ws_->areaAt(area);
  struct Restore {
    Workspace* ws;
    int area, prev;
    // Set up before the open, so a source that fails to open gives back its area and the selection
    // too.
    ~Restore() {
      ws->closeArea(area);
      ws->select(prev);
    }
  } restore{ws_, area, prev};
  if (!source.open(src, alias, true, true)) return 0;
  // Fields that share a name and a type.
  std::vector<std::pair<int, int>> pairs;  // target position, source position
  std::vector<int> mine = fieldIndexes(fields, false);
  for (int i : mine) {
    const FieldInfo& f = dbf_->fields()[static_cast<std::size_t>(i)];
    int sp = source.fieldPos(f.name);
    if (sp == 0) continue;
    const FieldInfo& g = source.dbf_->fields()[static_cast<std::size_t>(sp - 1)];
    // A field of the same name but another type is left out, not converted; it stays as the append
    // made it.
    if (g.type != f.type || !g.supported) continue;
    pairs.emplace_back(i + 1, sp);
  }
  Quiet quiet(*this);
  long added = 0;
  source.forEachInScope(s, [&] {
    if (!append(false)) return;
    for (const auto& [t, sp] : pairs) fieldPut(t, source.fieldGet(sp));
    flush();
    // After the flush, so that the record is written while still locked. Under a file lock there
    // is no record lock to give up.
    if (shared() && !locks_.file()) unlockRecord(walk_.recno());
    ++added;
  });
  return added;
}

long WorkArea::exportText(const std::string& file, const std::vector<std::string>& fields, const Scope& s, bool sdf,
                          const std::string& delimiter) {
  if (!dbf_) return 0;
  Quiet quiet(*this);
  std::vector<int> idx = fieldIndexes(fields, true);
  std::string target = newFilePath(file, ".txt");
  std::string out;
  char delim = delimiter.empty() ? '"' : delimiter[0];
  long n = forEachInScope(s, [&] {
    bool first = true;
    for (int i : idx) {
      const FieldInfo& f = dbf_->fields()[static_cast<std::size_t>(i)];
      // Character fields leave as the bytes the record holds, in the table's own code page, with
      // no decoding.
      std::string raw = buf().bytes().substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len));
      std::string text;
      switch (f.type) {
        case 'N': text = STR(fieldGet(i + 1).num(), f.len, f.dec); break;
        case 'L': text.assign(1, fieldGet(i + 1).logical() ? 'T' : 'F'); break;
        default: text = raw;
      }
      // Fixed-length text has no separators or trimming: each field keeps its full width, and the
      // widths alone tell importText where the next one starts.
      if (sdf) {
        out += text;
        continue;
      }
      if (!first) out += ',';
      first = false;
      if (f.type == 'C') {
        out += delim;
        // Only blanks at the end go; leading ones are part of the text and stay inside the
        // delimiters.
        out += trimRight(text);
        out += delim;
      } else if (f.type == 'D') {
        out += trimBoth(text);
      } else {
        out += trimBoth(text);
      }
    }
    out += "\r\n";
  });
  int fd = -1;
  if (const int err = sys::io::createFile(target, O_WRONLY | O_CREAT | O_TRUNC, 0666, fd))
    fail(dbgen::Create, std::string("cannot create: ") + std::strerror(err), target, osCodeOf(err));
  // The export is handed to others: it is on the disk, whole, before this says it is done.
  int err = sys::io::writeAll(fd, out.data(), out.size(), target);
  const char* what = "write failed: ";
  if (err == 0 && (err = sys::io::syncData(fd, target)) != 0) what = "sync failed: ";
  // The close is made whatever happened before, but its error counts only when the write and the
  // sync went well: the first failure is the one told.
  if (const int closed = sys::io::closeChecked(fd, target); err == 0 && closed != 0) {
    err = closed;
    what = "close failed: ";
  }
  if (err != 0 && std::string_view(what) == "sync failed: ") failSync(what + std::string(std::strerror(err)), target, osCodeOf(err));
  if (err != 0) fail(dbgen::Write, what + std::string(std::strerror(err)), target, osCodeOf(err));
  return n;
}

long WorkArea::importText(const std::string& file, const std::vector<std::string>& fields, const Scope& s, bool sdf,
                          const std::string& delimiter) {
  if (!dbf_) return 0;
  if (writeRefused()) return 0;
  std::string src = existingPath(file, ".txt");
  std::vector<std::string> lines = splitLines(readWholeFile(src));
  std::vector<int> idx = fieldIndexes(fields, true);
  char delim = delimiter.empty() ? '"' : delimiter[0];
  Quiet quiet(*this);
  flush();
  long added = 0, read = 0;
  for (const auto& line : lines) {
    // NEXT counts the lines read, with those FOR turns down among them.
    if (s.next > 0 && read >= s.next) break;
    ++read;
    // Starting from a blank record leaves the fields that are not imported blank.
    std::string rec = dbf_->blankRecord();
    std::vector<std::string> parts;
    if (!sdf) parts = splitDelimited(line, delim);
    std::size_t pos = 0;
    for (std::size_t k = 0; k < idx.size(); ++k) {
      const FieldInfo& f = dbf_->fields()[static_cast<std::size_t>(idx[k])];
      std::string piece;
      if (sdf) {
        // A short line runs out of columns: past its end the piece is empty, and the resize below
        // fills it with blanks. For fields of 5 and 3, "ANNA 12" gives "ANNA " and "12 ".
        if (pos < line.size()) piece = line.substr(pos, static_cast<std::size_t>(f.len));
        pos += static_cast<std::size_t>(f.len);
        piece.resize(static_cast<std::size_t>(f.len), ' ');
      } else {
        piece = k < parts.size() ? parts[k] : std::string();
      }
      Value v;
      switch (f.type) {
        case 'C': v = Value(cp852::decode(piece)); break;
        case 'N': {
          std::string t = trimBoth(piece);
          v = Value(t.empty() ? 0.0 : valNumber(t));
          break;
        }
        case 'D': {
          std::string t = trimBoth(piece);
          v = Value(t.empty() ? Date() : STOD(t));
          break;
        }
        case 'L': {
          std::string t = trimBoth(piece);
          // Only the first character counts: T or Y in either case is true, while an empty piece
          // or any other letter is false.
          char c = t.empty() ? 'F' : t[0];
          v = Value(c == 'T' || c == 't' || c == 'Y' || c == 'y');
          break;
        }
        // Goes on to the next field, leaving this one blank; in fixed-length text its columns have
        // already been stepped over.
        default: continue;
      }
      // A value that encodeInto gives no record for leaves the field as it was in rec, and the
      // import goes on.
      if (auto r = encodeInto(rec, idx[k] + 1, v)) rec = std::move(*r);
    }
    // FOR and WHILE see the record as it would be appended.
    if (!s.whileBlock.isNil() && !truthy(evalOnRecord(rec, s.whileBlock))) break;
    if (!s.forBlock.isNil() && !truthy(evalOnRecord(rec, s.forBlock))) continue;
    if (!append(false)) break;
    // The whole record is put in at once, in place of a fieldPut for each field, which is why it
    // was built from blankRecord at full length.
    buf().bytes() = std::move(rec);
    flush();
    if (shared() && !locks_.file()) unlockRecord(walk_.recno());
    ++added;
  }
  return added;
}

// Puts rec in the record buffer for the length of one evaluation, so that blocks reading fields
// see a record not yet in the table. It works on a copy, as the caller still appends rec
// afterwards.
Value WorkArea::evalOnRecord(const std::string& rec, const Value& block) {
  KeepRecord keep(*this);
  buf().bytes() = rec;
  // The block sees the number the record would get, at neither end of the table: with 40 records
  // it is 41.
  walk_.putBack(count() + 1, false, false);
  return evalHere(block);
}

}  // namespace platform::db
