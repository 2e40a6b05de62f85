#include "classlib/sysutil/inifile.h"

#include "classlib/appsvc/app.h"
#include "classlib/sysutil/convert.h"
#include "classlib/sysutil/dirs.h"
#include "classlib/sysutil/strhelpers.h"
#include "classlib/sysutil/textfile.h"
#include "platform/sys/files.h"
#include "platform/sys/ini.h"
#include "platform/text/utf8.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace vexa2 {

using platform::Value;

const platform::ClassInfo& kvInifile::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvInifile", {&kvBaseFile::staticClassInfo()})
          .factory([] { return std::make_shared<kvInifile>(); })
          .done();
  return info;
}

const platform::ClassInfo& KVINIFILE() { return kvInifile::staticClassInfo(); }

namespace {

bool hasSep(std::string_view s) { return s.find('/') != s.npos || s.find('\\') != s.npos; }

// Where a settings file given by name is used: the platform's search (the name itself,
// then the current, configuration and system directories). One found in the current
// directory is named with that directory, so the object keeps pointing at it after the
// current directory changes.
std::string GETINIFILE(std::string_view file) {
  std::string r = platform::sys::GETINIFILE(file);
  if (!r.empty() && !hasSep(r) && r.find(':') == std::string::npos && platform::sys::FILE(r))
    r = GETCURRENTDIR() + r;
  return r;
}

// The lines of a settings file: CR LF, LF and CR each end a line; TABs dropped; trailing
// blanks removed; a final line end adds no empty line. Each line is decoded on its own
// (UTF-8, or CP852 as the old system wrote); a line that can be read neither way keeps its
// bytes, so that a rewrite gives them back as they were.
std::optional<std::vector<std::string>> readLines(const std::string& file) {
  std::optional<std::string> bytes = platform::sys::readFile(file);
  if (!bytes) return std::nullopt;
  std::string unified;
  unified.reserve(bytes->size());
  for (std::size_t i = 0; i < bytes->size(); ++i) {
    if ((*bytes)[i] == '\r' && i + 1 < bytes->size() && (*bytes)[i + 1] == '\n') continue;
    unified.push_back((*bytes)[i] == '\n' ? '\r' : (*bytes)[i]);
  }
  std::vector<std::string> lines = splitLinesEx(std::move(unified), {"\t"}, 1, "\r");
  for (std::string& line : lines)
    if (auto text = platform::sys::settingsLineText(line)) line = std::move(*text);
  return lines;
}

// A line that could not be decoded (its bytes kept as read).
bool unreadable(const std::string& line) { return !platform::utf8::isValid(line); }

std::string up(std::string_view s) { return platform::UPPER(s); }

// The key of a line: before its first "=", trimmed; the whole line without "=" or when
// the line begins with it.
std::string keyOf(const std::string& line) {
  std::size_t p = line.find('=');
  if (p == std::string::npos || p == 0) return line;
  return platform::ALLTRIM(std::string_view(line).substr(0, p));
}

bool keyMatches(const std::string& line, std::string_view keyUpper) {
  return up(platform::ALLTRIM(keyOf(line))) == keyUpper;
}

std::string cutComment(std::string s) {
  std::size_t c = s.find("//");
  if (c != std::string::npos) s = platform::RTRIM(std::string_view(s).substr(0, c));
  return s;
}

std::string valueOf(const std::string& line) {
  std::size_t p = line.find('=');
  std::string v = p == std::string::npos ? platform::ALLTRIM(line) : platform::ALLTRIM(std::string_view(line).substr(p + 1));
  return cutComment(std::move(v));
}

// How a value is stored: logicals "1"/"0", dates as yyyymmdd, texts as they are, anything
// else as its text. Line ends inside a value would split the line and could forge
// entries or sections: they become blanks.
std::string storeForm(const Value& v) {
  std::string s;
  if (v.isLogical()) s = v.logical() ? "1" : "0";
  else if (v.isDate()) s = platform::RTRIM(platform::DTOS(v.date()));
  else if (v.isText()) s = v.text();
  else s = ASSTRING(v);
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

std::string lineText(const Value& v) { return storeForm(v.isText() ? v : Value(ASSTRING(v))); }

bool blank(std::string_view s) { return platform::ALLTRIM(s).empty(); }

}  // namespace

kvInifile& kvInifile::Init(std::string_view file, long* lineCount, bool search) {
  std::string name = search ? GETINIFILE(file) : std::string(file);
  kvBaseFile::Init(name);
  aLines.clear();
  if (name.empty()) {
    if (lineCount) *lineCount = -1;
    return *this;
  }
  if (platform::sys::FILE(name)) {
    Read({}, lineCount);
  } else if (!platform::sys::writeFile(name, "")) {
    if (lineCount) *lineCount = -1;
  }
  return *this;
}

kvInifile& kvInifile::Read(std::string_view file, long* lineCount) {
  if (!file.empty()) {
    std::string r = GETINIFILE(file);
    if (platform::sys::FILE(r)) File(r);
  }
  std::optional<std::vector<std::string>> lines;
  if (!cFile.empty() && platform::sys::FILE(cFile)) lines = readLines(cFile);
  if (!lines) {
    if (lineCount) *lineCount = -1;
    return *this;
  }
  aLines = std::move(*lines);
  if (lineCount) *lineCount = static_cast<long>(aLines.size());
  return *this;
}

kvInifile& kvInifile::Write(std::string_view file, long* result) {
  std::string target = file.empty() ? cFile : std::string(file);
  long r = target.empty() ? -1 : AFILEWRITE(target, aLines, false);
  if (result) *result = r;
  return *this;
}

// Headers are read as the start's reader reads them (platform::sys::sectionHeaderName): a
// hand-edited "[ Level ]" or "[Level] ; megjegyzés" is the section Level for both, and no
// writer adds a second one.
long kvInifile::header(std::string_view section) const {
  const std::string wanted = up(platform::ALLTRIM(section));
  for (std::size_t i = 0; i < aLines.size(); ++i)
    if (const auto name = platform::sys::sectionHeaderName(aLines[i]); name && up(*name) == wanted)
      return static_cast<long>(i);
  return -1;
}

std::size_t kvInifile::sectionEnd(std::size_t h) const {
  std::size_t e = h + 1;
  while (e < aLines.size() && !platform::sys::sectionHeaderName(aLines[e])) ++e;
  return e;
}

// A new line goes before the section's last line (usually the blank line before the next
// header), or right after the header of a section without lines.
std::size_t kvInifile::insertPoint(std::size_t h) const {
  std::size_t e = sectionEnd(h);
  return e > h + 1 ? e - 1 : h + 1;
}

void kvInifile::appendSection(std::string_view section, const Value& key, const std::string& value) {
  // An empty line goes before every new section, the first one of a new file included:
  // files written by the old program look the same.
  aLines.emplace_back();
  aLines.push_back("[" + up(platform::ALLTRIM(section)) + "]");
  if (key.isText()) {
    aLines.push_back(key.text() + "=" + value);
  } else if (key.isArray()) {
    for (const Value& el : key.items()) aLines.push_back(lineText(el));
  }
}

Value kvInifile::GetEntry(std::string_view section, std::string_view key, const Value& def, std::string_view type) {
  if (blank(section)) return Value("");
  long h = header(section);
  if (h < 0) return def.isNil() ? Value("") : def;
  std::size_t hs = static_cast<std::size_t>(h);
  if (hs + 1 >= aLines.size()) return Value("");
  std::size_t e = sectionEnd(hs);
  if (key.empty()) {
    Value out = Value::array();
    for (std::size_t i = hs + 1; i < e; ++i) {
      std::string l = platform::RTRIM(aLines[i]);
      if (l.empty() || l[0] == ';') continue;
      out.items().push_back(Value(cutComment(std::move(l))));
    }
    return out;
  }
  std::string ku = up(key);
  std::string value;
  for (std::size_t i = hs + 1; i < e; ++i) {
    const std::string& l = aLines[i];
    // The text before "=" must match with its leading blanks kept: an indented entry is
    // not read (the writers still find it by its trimmed key).
    if (keyMatches(l, ku) && up(platform::RTRIM(STREXTRACT(l, "=", 1))) == ku) {
      // A line that could not be decoded gives no value: its bytes are no text of the user's.
      if (!unreadable(l)) value = valueOf(l);
      break;
    }
  }
  if (value.empty() && !def.isNil()) return def;
  if (type == "N") return platform::VAL(value);
  if (type == "D") return Value(platform::STOD(value));
  if (type == "L") return Value(!value.empty() && value != "0");
  return Value(value);
}

Value kvInifile::GetPathEntry(std::string_view section, std::string_view key, const Value& def) {
  auto slashed = [](std::string s) {
    // A directory written the Windows way keeps its backslashes.
    if (s.empty() || (s.back() != '/' && s.back() != '\\'))
      s += s.find('\\') != std::string::npos && s.find('/') == std::string::npos ? '\\' : '/';
    return s;
  };
  Value r = GetEntry(section, key, def);
  if (r.isText() && !r.text().empty()) return Value(slashed(r.text()));
  if (r.isArray())
    for (Value& el : r.items())
      if (el.isText()) el = Value(slashed(el.text()));
  return r;
}

kvInifile& kvInifile::SetEntry(std::string_view section, const Value& key, const Value& value, bool add) {
  if (blank(section)) return *this;
  if (!key.isText() && !key.isArray() && !key.isNil()) return *this;
  std::string v = storeForm(value);
  long h = header(section);
  if (h < 0) {
    appendSection(section, key, v);
    return *this;
  }
  std::size_t hs = static_cast<std::size_t>(h);
  if (key.isNil()) {
    aLines.erase(aLines.begin() + static_cast<long>(hs + 1), aLines.begin() + static_cast<long>(sectionEnd(hs)));
    return *this;
  }
  if (key.isText()) {
    std::string line = key.text() + "=" + v;
    if (!add) {
      std::string ku = up(key.text());
      for (std::size_t i = hs + 1, e = sectionEnd(hs); i < e; ++i)
        if (keyMatches(aLines[i], ku)) {
          aLines[i] = line;
          return *this;
        }
    }
    std::size_t at = add ? hs + 1 : insertPoint(hs);
    aLines.insert(aLines.begin() + static_cast<long>(at), line);
    return *this;
  }
  std::size_t next = hs + 1;
  for (const Value& el : key.items()) {
    std::string line = lineText(el);
    if (line.empty()) continue;
    if (add) {
      aLines.insert(aLines.begin() + static_cast<long>(next++), line);
      continue;
    }
    std::string ku = up(STREXTRACT(line, "=", 1));
    bool replaced = false;
    for (std::size_t i = hs + 1, e = sectionEnd(hs); i < e && !replaced; ++i)
      if (keyMatches(aLines[i], ku)) {
        aLines[i] = line;
        replaced = true;
      }
    if (!replaced) aLines.insert(aLines.begin() + static_cast<long>(insertPoint(hs)), line);
  }
  return *this;
}

bool kvInifile::SetDefault(std::string_view section, const Value& key, const Value& value) {
  if (blank(section)) return false;
  std::string v = storeForm(value);
  long h = header(section);
  if (h < 0) {
    appendSection(section, key, v);
    return true;
  }
  std::size_t hs = static_cast<std::size_t>(h);
  auto present = [&](std::string_view ku) {
    for (std::size_t i = hs + 1, e = sectionEnd(hs); i < e; ++i)
      if (keyMatches(aLines[i], ku)) return true;
    return false;
  };
  if (key.isText()) {
    if (!present(up(key.text())))
      aLines.insert(aLines.begin() + static_cast<long>(insertPoint(hs)), key.text() + "=" + v);
  } else if (key.isArray()) {
    for (const Value& el : key.items()) {
      std::string line = lineText(el);
      if (!present(up(STREXTRACT(line, "=", 1))))
        aLines.insert(aLines.begin() + static_cast<long>(insertPoint(hs)), line);
    }
  }
  return true;
}

std::vector<std::pair<std::string, std::string>> kvInifile::GetSection(std::string_view section, bool upper) {
  std::vector<std::pair<std::string, std::string>> out;
  if (blank(section)) return out;
  long h = header(section);
  if (h < 0 || static_cast<std::size_t>(h) + 1 >= aLines.size()) return out;
  std::size_t hs = static_cast<std::size_t>(h);
  for (std::size_t i = hs + 1, e = sectionEnd(hs); i < e; ++i) {
    const std::string& l = aLines[i];
    if (blank(l)) continue;
    std::size_t p = l.find('=');
    std::string k = platform::ALLTRIM(p == std::string::npos ? std::string_view(l) : std::string_view(l).substr(0, p));
    std::string v = platform::ALLTRIM(p == std::string::npos ? std::string_view(l) : std::string_view(l).substr(p + 1));
    out.emplace_back(upper ? up(k) : k, v);
  }
  return out;
}

bool kvInifile::DeleteSection(std::string_view section, bool withHeader) {
  if (blank(section)) return false;
  long h = header(section);
  if (h < 0 || static_cast<std::size_t>(h) + 1 >= aLines.size()) return false;
  std::size_t hs = static_cast<std::size_t>(h);
  aLines.erase(aLines.begin() + static_cast<long>(withHeader ? hs : hs + 1),
               aLines.begin() + static_cast<long>(sectionEnd(hs)));
  return true;
}

kvInifile& kvInifile::DeleteEntry(std::string_view section, const Value& key) {
  if (blank(section)) return *this;
  long h = header(section);
  if (h < 0) return *this;
  std::size_t hs = static_cast<std::size_t>(h);
  std::size_t e = sectionEnd(hs);
  if (key.isNil()) {
    aLines.erase(aLines.begin() + static_cast<long>(hs + 1), aLines.begin() + static_cast<long>(e));
  } else if (key.isText()) {
    std::string ku = up(key.text());
    for (std::size_t i = hs + 1; i < e; ++i)
      if (keyMatches(aLines[i], ku)) {
        aLines.erase(aLines.begin() + static_cast<long>(i));
        break;
      }
  }
  return *this;
}

std::string kvInifile::EntryNev(long n) const {
  if (n < 1 || static_cast<std::size_t>(n) > aLines.size()) return {};
  return keyOf(aLines[static_cast<std::size_t>(n - 1)]);
}

std::shared_ptr<kvInifile> READINI(std::string_view file) {
  auto ini = std::make_shared<kvInifile>();
  ini->Init(file);
  ini->Read();
  return ini;
}

std::shared_ptr<kvInifile> APPREADINI(std::string_view file) {
  auto ini = READINI(file);
  APPINI(ini);
  return ini;
}

}  // namespace vexa2
