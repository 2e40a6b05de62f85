// Bulk operations of a work area: DBEVAL, COPY TO, APPEND FROM, fixed-length (SDF) and
// delimited text export and import.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/errorsys.h"
#include "platform/db/dberror.h"
#include "platform/db/workarea.h"
#include "platform/db/workspace.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/time/dates.h"

namespace platform::db {

namespace {

bool truthy(const Value& v) { return v.isLogical() ? v.logical() : true; }

// Suspends the area's notifications for the duration of a bulk operation.
struct Quiet {
  WorkArea& a;
  explicit Quiet(WorkArea& w) : a(w) { a.suspendNotifications(); }
  ~Quiet() { a.resetNotifications(); }
};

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
  std::size_t end = data.find('\x1A');
  if (end == std::string::npos) end = data.size();
  bool pending = false;
  for (std::size_t i = 0; i < end; ++i) {
    char c = data[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      pending = false;
      if (c == '\r' && i + 1 < end && data[i + 1] == '\n') ++i;
      continue;
    }
    line += c;
    pending = true;
  }
  if (pending) lines.push_back(std::move(line));
  return lines;
}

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
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(gen::OpenError, std::string("cannot open: ") + std::strerror(errno), path, osCodeOf(errno));
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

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

long WorkArea::forEachInScope(const Scope& s, const std::function<void()>& fn) {
  if (!dbf_) return 0;
  flush();
  long visited = 0;
  if (s.record > 0) {
    goTo(s.record);
    if (!eof_ && truthy(evalHere(s.forBlock))) {
      fn();
      ++visited;
    }
    return visited;
  }
  bool fromHere = s.rest || s.next > 0 || !s.whileBlock.isNil();
  if (!fromHere) goTop();
  else if (!eof_ && !visibleNow()) skip(1);
  long n = 0;
  while (!eof_) {
    if (s.next > 0 && n >= s.next) break;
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

long WorkArea::evalEach(const Value& block, const Scope& s) {
  if (!dbf_) return 0;
  return forEachInScope(s, [&] { evalHere(block); });
}

long WorkArea::copyTo(const std::string& file, const std::vector<std::string>& fields, const Scope& s) {
  if (!dbf_) return 0;
  Quiet quiet(*this);
  std::vector<int> idx = fieldIndexes(fields, false);
  std::vector<FieldSpec> specs;
  for (int i : idx) specs.push_back(dbf_->fields()[static_cast<std::size_t>(i)]);
  std::string target = newFilePath(file, ".dbf");
  if (target == path()) fail(gen::ArgumentError, "COPY TO onto the table itself", target);
  DbfFile::create(target, specs, true);
  WorkArea out(nullptr, 0);
  if (!out.open(target, "COPY_TARGET", false, false)) return 0;
  long copied = forEachInScope(s, [&] {
    out.append(false);
    for (std::size_t k = 0; k < idx.size(); ++k) out.fieldPut(static_cast<int>(k + 1), fieldGet(idx[k] + 1));
    if (deleted()) out.deleteRecord();
    out.flush();
  });
  out.close();
  return copied;
}

long WorkArea::appendFrom(const std::string& file, const std::vector<std::string>& fields, const Scope& s) {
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
    if (g.type != f.type || !g.supported) continue;
    pairs.emplace_back(i + 1, sp);
  }
  Quiet quiet(*this);
  long added = 0;
  source.forEachInScope(s, [&] {
    if (!append(false)) return;
    for (const auto& [t, sp] : pairs) fieldPut(t, source.fieldGet(sp));
    flush();
    if (shared_ && !fileLock_) unlockRecord(recno_);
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
      std::string raw = buf_.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len));
      std::string text;
      switch (f.type) {
        case 'N': text = STR(fieldGet(i + 1).num(), f.len, f.dec); break;
        case 'L': text.assign(1, fieldGet(i + 1).logical() ? 'T' : 'F'); break;
        default: text = raw;
      }
      if (sdf) {
        out += text;
        continue;
      }
      if (!first) out += ',';
      first = false;
      if (f.type == 'C') {
        out += delim;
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
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail(dbgen::Create, std::string("cannot create: ") + std::strerror(errno), target, osCodeOf(errno));
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t w = ::write(fd, out.data() + done, out.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ::close(fd);
      fail(dbgen::Write, std::string("write failed: ") + std::strerror(errno), target, osCodeOf(errno));
    }
    done += static_cast<std::size_t>(w);
  }
  ::fdatasync(fd);
  ::close(fd);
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
    if (s.next > 0 && read >= s.next) break;
    ++read;
    std::string rec = dbf_->blankRecord();
    std::vector<std::string> parts;
    if (!sdf) parts = splitDelimited(line, delim);
    std::size_t pos = 0;
    for (std::size_t k = 0; k < idx.size(); ++k) {
      const FieldInfo& f = dbf_->fields()[static_cast<std::size_t>(idx[k])];
      std::string piece;
      if (sdf) {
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
          char c = t.empty() ? 'F' : t[0];
          v = Value(c == 'T' || c == 't' || c == 'Y' || c == 'y');
          break;
        }
        default: continue;
      }
      if (auto r = encodeInto(rec, idx[k] + 1, v)) rec = std::move(*r);
    }
    // FOR and WHILE see the record as it would be appended.
    if (!s.whileBlock.isNil() && !truthy(evalOnRecord(rec, s.whileBlock))) break;
    if (!s.forBlock.isNil() && !truthy(evalOnRecord(rec, s.forBlock))) continue;
    if (!append(false)) break;
    buf_ = std::move(rec);
    flush();
    if (shared_ && !fileLock_) unlockRecord(recno_);
    ++added;
  }
  return added;
}

Value WorkArea::evalOnRecord(const std::string& rec, const Value& block) {
  std::string savedBuf = buf_;
  std::uint32_t savedRec = recno_;
  bool savedEof = eof_, savedBof = bof_, savedDirty = dirty_, savedAppended = appended_;
  auto savedKey = curKey_;
  buf_ = rec;
  recno_ = dbf_->readCount() + 1;
  eof_ = bof_ = false;
  struct Restore {
    WorkArea& a;
    std::string& buf;
    std::uint32_t rec;
    bool eof, bof, dirty, appended;
    std::optional<std::string>& key;
    ~Restore() {
      a.buf_ = std::move(buf);
      a.recno_ = rec;
      a.eof_ = eof;
      a.bof_ = bof;
      a.dirty_ = dirty;
      a.appended_ = appended;
      a.curKey_ = key;
    }
  } restore{*this, savedBuf, savedRec, savedEof, savedBof, savedDirty, savedAppended, savedKey};
  return evalHere(block);
}

}  // namespace platform::db
