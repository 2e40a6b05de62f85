// SAVE / RESTORE of memvars: a variable file is typed JSON,
//   {"memvars": 1, "vars": [{"name": "pub_ut", "value": {"C": "text"}}, ...]}
// where every value is an object with one key, its type letter:
//   {"U": null}  {"C": "text"}  {"M": "memo"}  {"N": 12.5, "w": 10, "d": 2}  {"D": "20240131"}
//   {"L": true}  {"A": [values]}  {"O": {"class": "kvGlobal", "members": {"name": value}}}
// Dates are written "yyyymmdd" ("" for the empty date).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/errorsys.h"
#include "platform/core/memvar.h"
#include "platform/text/utf8.h"
#include "platform/core/object.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"

namespace platform {

namespace {

// All failures in this part of the program leave through here as a thrown RuntimeError, so no
// caller has to pass a status back. err is an errno value; the default 0 is for failures that no
// system call reported, such as malformed text or an array inside itself.
[[noreturn]] void fileError(int genCode, const std::string& path, const std::string& what,
                            int err = 0) {
  ErrorObject e;
  e.genCode = genCode;
  e.subSystem = "BASE";
  e.description = what;
  e.fileName = path;
  e.osCode = osCodeFromErrno(err);
  throw RuntimeError(e);
}

constexpr int kCreateError = 20;
constexpr int kReadError = 23;
constexpr int kCorruption = 32;  // not a variable file

// ---------------------------------------------------------------------------------------
// Writing

void writeString(std::string& out, std::string_view s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// 5 March 2024 gives "20240305". The zero padding matters because the Decoder cuts the text at
// fixed positions and refuses a length other than eight.
std::string dateText(Date d) {
  if (d.isEmpty()) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day());
  return buf;
}

// Appends values to the caller's string by recursion: value() descends into arrays itself and into
// objects through object(), which calls value() again for the members. open_ and openObjects_ hold
// what is being written on the current path, so meeting an entry again means a cycle. After a
// throw the sets stay filled, so the Writer must not be used further.
class Writer {
 public:
  explicit Writer(const std::string& path) : path_(path) {}

  void value(std::string& out, const Value& v) {
    switch (v.kind()) {
      case Kind::Nil:
      case Kind::Block:  // code cannot be written down
        out += "{\"U\":null}";
        return;
      case Kind::Text:
        out += v.isMemo() ? "{\"M\":" : "{\"C\":";
        writeString(out, v.text());
        out += '}';
        return;
      case Kind::Number: {
        // JSON has no notation for infinity or NaN. Printed as they are, they would give words
        // that Reader::number() rejects, and the whole file would be unreadable, so they are saved
        // as 0.
        double n = std::isfinite(v.num()) ? v.num() : 0;
        char buf[64];
        // Seventeen significant digits are enough for a double to read back as the same value; 0.1
        // is written as 0.10000000000000001. The longest possible line takes 62 characters, so the
        // buffer holds it.
        std::snprintf(buf, sizeof buf, "{\"N\":%.17g,\"w\":%d,\"d\":%d}", n, v.numWidth(),
                      v.numDecimals());
        out += buf;
        return;
      }
      case Kind::Date:
        out += "{\"D\":";
        writeString(out, dateText(v.date()));
        out += '}';
        return;
      case Kind::Logical: out += v.logical() ? "{\"L\":true}" : "{\"L\":false}"; return;
      case Kind::Array: {
        const ArrayData* a = v.arrayPtr().get();
        // The insert fails when this array is already open further up the recursion, which would
        // otherwise never end.
        if (!open_.insert(a).second) fileError(kCreateError, path_, "An array that contains itself cannot be saved");
        out += "{\"A\":[";
        bool first = true;
        for (const Value& item : a->items) {
          if (!first) out += ',';
          first = false;
          value(out, item);
        }
        out += "]}";
        // Closing the array again lets it appear twice side by side. It is then written out twice,
        // and a restore makes two separate arrays of it.
        open_.erase(a);
        return;
      }
      case Kind::Object: object(out, v); return;
    }
  }

 private:
  // An object is kept only when its class can be created again by name; its members are
  // read through their accessors.
  void object(std::string& out, const Value& v) {
    const ObjectPtr& o = v.object();
    // This is the same test that createObject() makes on restore: a registered class with a
    // factory. An object that fails it is saved as NIL, without an error.
    const ClassInfo* c = o ? findClass(o->className()) : nullptr;
    if (!c || !c->factory) {
      out += "{\"U\":null}";
      return;
    }
    if (!openObjects_.insert(o.get()).second)
      fileError(kCreateError, path_, "An object that contains itself cannot be saved");
    out += "{\"O\":{\"class\":";
    writeString(out, c->name);
    out += ",\"members\":{";
    bool first = true;
    for (const std::string& m : memberNames(*c)) {
      const MessageFn* fn = c->findMember(m);
      // A member may be listed by name without a handler. It has no value to read, and calling the
      // empty function would throw.
      if (!fn || !*fn) continue;
      if (!first) out += ',';
      first = false;
      writeString(out, m);
      out += ':';
      // Empty arguments make an accessor built on accessAssign return its value without storing
      // anything.
      value(out, (*fn)(*o, Args{}));
    }
    out += "}}}";
    openObjects_.erase(o.get());
  }

  // The member names of a class and its parents, each once.
  static std::vector<std::string> memberNames(const ClassInfo& c) {
    // Walks the parents with a stack, pushing them in reverse so that the first declared is taken
    // next. For a class with parents A and B the order is the class, A, A's parents, then B, the
    // same order in which findMember() searches. Names differing in case count as one.
    std::vector<std::string> names;
    std::set<std::string, CaseLess> seen;
    std::vector<const ClassInfo*> todo{&c};
    while (!todo.empty()) {
      const ClassInfo* k = todo.back();
      todo.pop_back();
      for (const auto& [name, fn] : k->members)
        if (seen.insert(name).second) names.push_back(name);
      for (auto p = k->parents.rbegin(); p != k->parents.rend(); ++p) todo.push_back(*p);
    }
    return names;
  }

  // Held by reference for error messages, so the caller's string must outlive the Writer.
  const std::string& path_;
  std::set<const ArrayData*> open_;
  std::set<const Object*> openObjects_;
};

// ---------------------------------------------------------------------------------------
// Reading: a small strict JSON reader producing Values.

struct JsonField;

// One parsed node. type tells which of the other fields has meaning. Object fields stay in a
// vector in file order, with duplicates kept, because the Decoder takes the type letter from the
// first one.
struct Json {
  enum Type { Null, Bool, Number, String, Array, Object } type = Null;
  bool b = false;
  double n = 0;
  std::string s;
  std::vector<Json> items;
  // A vector of a type completed below: std::pair would need Json complete here.
  std::vector<JsonField> fields;

  const Json* field(std::string_view name) const;
};

struct JsonField {
  std::string first;
  Json second;
};

// The first of several equal keys wins. The pointer refers into this node and is valid as long as
// the node is neither changed nor destroyed. A node that is not an object has no fields and gives
// nullptr.
const Json* Json::field(std::string_view name) const {
  for (const auto& [k, v] : fields)
    if (k == name) return &v;
  return nullptr;
}

// Recursive descent over the text in one pass. i_ is the sole parsing state: each function starts
// at it and leaves it just behind what it consumed. Text and path are borrowed, so both must
// outlive the Reader, which stays in use after parsing because the Decoder reports through bad().
class Reader {
 public:
  Reader(std::string_view text, const std::string& path) : t_(text), path_(path) {}

  Json document() {
    Json j = parse(0);
    skipBlanks();
    // Anything but blanks after the top value makes the file invalid.
    if (i_ != t_.size()) bad();
    return j;
  }

  [[noreturn]] void bad() const {
    fileError(kCorruption, path_, "Not a variable file (at byte " + std::to_string(i_) + ")");
  }

 private:
  // Bounds the recursion of parse(), so deeply nested input ends in an error and not in an
  // exhausted stack. A saved array uses two levels, one for its typed object and one for the list.
  static constexpr int kMaxDepth = 200;

  void skipBlanks() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t'))
      ++i_;
  }
  bool take(char c) {
    skipBlanks();
    if (i_ < t_.size() && t_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!take(c)) bad();
  }
  // Compares at the current position without skipping blanks, which string() relies on when the
  // second half of a surrogate pair must follow directly. What comes after the word is left to the
  // caller's next check.
  bool word(std::string_view w) {
    if (t_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }

  Json parse(int depth) {
    if (depth > kMaxDepth) bad();
    skipBlanks();
    if (i_ >= t_.size()) bad();
    Json j;
    char c = t_[i_];
    if (c == '{') {
      ++i_;
      j.type = Json::Object;
      if (take('}')) return j;
      do {
        // string() does not skip blanks itself. It also insists on a quote, so a comma followed by
        // the closing brace is refused here.
        skipBlanks();
        std::string k = string();
        expect(':');
        j.fields.push_back(JsonField{std::move(k), parse(depth + 1)});
      } while (take(','));
      expect('}');
    } else if (c == '[') {
      ++i_;
      j.type = Json::Array;
      if (take(']')) return j;
      do j.items.push_back(parse(depth + 1));
      while (take(','));
      expect(']');
    } else if (c == '"') {
      j.type = Json::String;
      j.s = string();
    } else if (word("true")) {
      j.type = Json::Bool;
      j.b = true;
    } else if (word("false")) {
      j.type = Json::Bool;
    } else if (word("null")) {
      j.type = Json::Null;
    } else {
      j.type = Json::Number;
      j.n = number();
    }
    return j;
  }

  double number() {
    // Takes the longest run of number characters and lets strtod judge it: "1-2" is refused
    // because strtod stops after the 1. A character that begins no JSON value ends up here too and
    // gives an empty run. The extra NUL test is needed since strchr also finds the terminator of
    // its own list.
    std::size_t start = i_;
    while (i_ < t_.size() && std::strchr("+-0123456789.eE", t_[i_]) && t_[i_] != '\0') ++i_;
    std::string s(t_.substr(start, i_ - start));
    if (s.empty()) bad();
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) bad();
    return v;
  }

  unsigned hex4() {
    if (i_ + 4 > t_.size()) bad();
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      char c = t_[i_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
      else bad();
    }
    return v;
  }

  std::string string() {
    if (i_ >= t_.size() || t_[i_] != '"') bad();
    ++i_;
    std::string out;
    for (;;) {
      if (i_ >= t_.size()) bad();
      char c = t_[i_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= t_.size()) bad();
      char e = t_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp = hex4();
          // A character beyond 0xFFFF comes as two escapes. D83D and DE00 give 0x10000 + (0x3D <<
          // 10) + 0x200 = 0x1F600. A high half without its partner, or a low half alone, falls to
          // the next branch and is refused, as it is no character by itself.
          if (cp >= 0xD800 && cp < 0xDC00 && word("\\u")) {
            unsigned lo = hex4();
            if (lo < 0xDC00 || lo > 0xDFFF) bad();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          } else if (cp >= 0xD800 && cp < 0xE000) {
            bad();
          }
          utf8::append(out, cp);
          break;
        }
        default: bad();
      }
    }
  }

  std::string_view t_;
  const std::string& path_;
  std::size_t i_ = 0;
};

// Second stage of a restore: turns the parsed tree into Values by type letter, calling itself for
// array items and object members. The Reader serves just to report errors.
class Decoder {
 public:
  explicit Decoder(Reader& r) : r_(r) {}

  Value value(const Json& j) {
    if (j.type != Json::Object || j.fields.empty()) r_.bad();
    // The type letter must be the first key of the object. Further keys, such as w and d of a
    // number, are found by name and may stand in any order.
    const auto& [tag, v] = j.fields.front();
    if (tag == "U") return Value();
    if (tag == "C" || tag == "M") {
      if (v.type != Json::String) r_.bad();
      return tag == "C" ? Value(v.s) : Value::memo(v.s);
    }
    if (tag == "N") {
      if (v.type != Json::Number) r_.bad();
      Value n(v.n);
      const Json* w = j.field("w");
      const Json* d = j.field("d");
      n.setNumFormat(w && w->type == Json::Number ? static_cast<int>(w->n) : 0,
                     d && d->type == Json::Number ? static_cast<int>(d->n) : 0);
      return n;
    }
    if (tag == "D") {
      if (v.type != Json::String) r_.bad();
      if (v.s.empty()) return Value(Date());
      // Length and digits are checked before std::stoi, which would otherwise throw its own
      // exceptions or accept signs and blanks. "20240131" is then cut into 2024, 1 and 31.
      if (v.s.size() != 8 || v.s.find_first_not_of("0123456789") != std::string::npos) r_.bad();
      Date d = Date::fromYmd(std::stoi(v.s.substr(0, 4)), std::stoi(v.s.substr(4, 2)),
                             std::stoi(v.s.substr(6, 2)));
      return Value(d);
    }
    if (tag == "L") {
      if (v.type != Json::Bool) r_.bad();
      return Value(v.b);
    }
    if (tag == "A") {
      if (v.type != Json::Array) r_.bad();
      Value a = Value::array();
      for (const Json& item : v.items) a.items().push_back(value(item));
      return a;
    }
    if (tag == "O") return object(v);
    r_.bad();
  }

 private:
  // An object is created by its class name and its members assigned through their
  // accessors; a class that is not known (any more) gives NIL.
  Value object(const Json& o) {
    const Json* cls = o.field("class");
    const Json* members = o.field("members");
    if (!cls || cls->type != Json::String || !members || members->type != Json::Object) r_.bad();
    ObjectPtr obj = createObject(cls->s);
    if (!obj) return Value();
    for (const auto& [name, v] : members->fields) {
      // Decoded before the member is looked up, so a malformed value rejects the file even when
      // the class no longer has that member. The lookup itself is needed because send() throws for
      // an unknown name.
      Value mv = value(v);
      if (obj->hasMember(name)) obj->send(name, Args{mv});
    }
    return Value(obj);
  }

  Reader& r_;
};

}  // namespace

// The complete text is built in memory before the disk is touched, so a value that cannot be saved
// throws while the old file is still intact. Names for which memvarGet() finds nothing are left
// out.
void memvarSave(const std::string& path, const std::vector<std::string>& names) {
  std::string out = "{\"memvars\":1,\"vars\":[";
  Writer w(path);
  bool first = true;
  for (const std::string& name : names) {
    auto v = memvarGet(name);
    if (!v) continue;
    if (!first) out += ',';
    first = false;
    out += "\n{\"name\":";
    writeString(out, name);
    out += ",\"value\":";
    w.value(out, *v);
    out += '}';
  }
  out += "\n]}\n";

  // Write beside the target under a fresh name nobody can foresee (made exclusively, so
  // nothing planted under it is written through) and rename, so a failed write never leaves
  // half a file; a file written anew keeps the mode it had.
  std::string tmp;
  const int fd = sys::createReplacement(path, tmp);
  if (fd < 0) fileError(kCreateError, path, "Cannot create the variable file", errno);
  int err = sys::io::writeAll(fd, out.data(), out.size(), tmp);
  if (err == 0) err = sys::io::syncData(fd, tmp);
  // The close runs even after a failed write or sync, so the descriptor is released on both paths,
  // but the earlier error is the one kept. The rename follows only when all steps before it
  // succeeded.
  if (const int closed = sys::io::closeChecked(fd, tmp); err == 0) err = closed;
  if (err == 0) err = sys::io::renameSynced(tmp, path);
  const bool ok = err == 0;
  if (!ok) {
    (void)sys::io::removeFile(tmp);
    fileError(kCreateError, path, "Cannot write the variable file", err);
  }
}

std::vector<std::string> memvarRestore(const std::string& path) {
  // Through the file layer: beneath a held shared folder, never through a link.
  int fd = -1;
  if (const int err = sys::io::openExisting(path, O_RDONLY, fd)) fileError(kReadError, path, "Cannot open the variable file", err);
  std::string text;
  // The result is examined after the close, so a failed read does not leave the descriptor open.
  const int err = sys::io::readWhole(fd, text, path, sys::io::kWholeFileLimit);
  ::close(fd);
  if (err != 0) fileError(kReadError, path, "Cannot read the variable file", err);

  Reader r(text, path);
  Json doc = r.document();
  const Json* vars = doc.type == Json::Object ? doc.field("vars") : nullptr;
  const Json* format = doc.type == Json::Object ? doc.field("memvars") : nullptr;
  // The "memvars" entry must be present and a number; its value is not compared with anything.
  if (!vars || vars->type != Json::Array || !format || format->type != Json::Number) r.bad();

  // Decode everything first: a damaged file assigns nothing.
  Decoder d(r);
  std::vector<std::pair<std::string, Value>> decoded;
  for (const Json& v : vars->items) {
    const Json* name = v.type == Json::Object ? v.field("name") : nullptr;
    const Json* value = v.type == Json::Object ? v.field("value") : nullptr;
    if (!name || name->type != Json::String || name->s.empty() || !value) r.bad();
    decoded.emplace_back(name->s, d.value(*value));
  }
  std::vector<std::string> names;
  // Variables are set in file order. A name that occurs twice is set twice, the later value last,
  // and is returned twice.
  for (auto& [name, value] : decoded) {
    memvarSet(name, std::move(value));
    names.push_back(name);
  }
  return names;
}

}  // namespace platform
