/*
 * Chooses the language of the program's messages and its date format, and loads translated texts
 * from a resource library or a text definition file. LOADLANGUAGE checks the path and hands it to
 * loadLibrary or readDefinitionFile, which overwrite system messages through SETSYSMSG. A
 * definition file also fills a table of extra strings. GETSTRINGRES reads from the loaded library
 * if there is one, else from that table, while GETXSTRING reads the table alone. All of this
 * shares one LoaderState, whose mutex is not recursive, so it must be released before calling a
 * function here that locks it.
 */
#include "classlib/appsvc/language.h"

#include <array>
#include <filesystem>
#include <mutex>
#include <vector>

#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appsvc/textsplit.h"
#include "classlib/sysutil/dirs.h"
#include "classlib/sysutil/strhelpers.h"
#include "classlib/sysutil/textfile.h"
#include "classlib/sysutil/winapi.h"
#include "platform/core/settings.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace vexa2 {

using platform::Value;

namespace {

struct Language {
  const char* name;
  const char* century;
  const char* shortYear;
};
// The position is the language number, 1 for AMERICAN to 8 for HUNGARIAN, and also the message
// column that SETLANGUAGE selects. Reordering the rows would change both.
constexpr std::array<Language, 8> kLanguages{{
    {"AMERICAN", "mm/dd/yyyy", "mm/dd/yy"},
    {"BRITISH", "dd/mm/yyyy", "dd/mm/yy"},
    {"FRENCH", "dd/mm/yyyy", "dd/mm/yy"},
    {"GERMAN", "dd.mm.yyyy", "dd.mm.yy"},
    {"ITALIAN", "dd-mm-yyyy", "dd-mm-yy"},
    {"JAPAN", "yyyy/mm/dd", "yy/mm/dd"},
    {"USA", "mm-dd-yyyy", "mm-dd-yy"},
    {"HUNGARIAN", "yyyy.mm.dd", "yy.mm.dd"},
}};

// The code-page conversions of the original map Windows ANSI to OEM and back; inside this
// program every text is UTF-8, so both are the identity. The mode is kept for the record.
enum class Convert { None, AnsiToOem, OemToAnsi };

// A module other than 0 means that GETSTRINGRES takes its strings from the library. haveTable says
// that a definition file has set up extra, whose unfilled slots are NIL.
struct LoaderState {
  std::mutex mutex;
  long module = 0;
  std::string fileName;
  Convert convert = Convert::None;
  bool haveTable = false;
  std::vector<Value> extra;  // the extra strings, slot n at n - 1
};
LoaderState& state() {
  static LoaderState s;
  return s;
}

// A head longer than the text does not match, and an empty head matches every text.
bool beginsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

std::string converted(const std::string& s) { return s; }

std::string escapes(std::string s, bool withDelimiter) {
  for (char& c : s) {
    if (c == '^') c = '\t';
    else if (c == '#') c = '\r';
    else if (c == '|' && withDelimiter) c = ';';
  }
  return s;
}

// "{a, b}" becomes the list {"a", "b"}.
Value listForm(const std::string& s) {
  // Text without both outer braces stays a plain text. Inner braces are dropped below, so
  // "{a,{b,c}}" gives one flat list of three.
  if (s.size() < 2 || s.front() != '{' || s.back() != '}') return Value(s);
  std::string inner;
  for (char c : s)
    if (c != '{' && c != '}') inner += c;
  Value list = Value::array();
  for (auto& part : ASTREXTRACT(inner, ",", 3)) list.items().emplace_back(part);
  return list;
}

void setDateFormatOf(int language) {
  const bool century = platform::settings().get(platform::set::Century).logicalOr(true);
  // The language must be 1 to 8, as nothing is checked here; SETLANGUAGE corrects its number
  // before the call.
  const Language& l = kLanguages[std::size_t(language - 1)];
  platform::setDateFormat(century ? l.century : l.shortYear);
}

// The row of the first symbolic name that begins with key; 0 when none.
int rowOfKey(const std::vector<std::string>& names, const std::string& key) {
  // A key may be a shortened name, and the earliest name that begins with it wins. Rows count from
  // 1, so that 0 can mean not found.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (beginsWith(names[i], key)) return int(i) + 1;
  return 0;
}

// Keeps the run's exact-comparison setting off for the time of a load.
struct ExactOff {
  // The setting changes as the member is initialised, and the destructor puts the old value back
  // on every way out of the load.
  Value before = platform::settings().set(platform::set::Exact, false);
  ~ExactOff() { platform::settings().set(platform::set::Exact, before); }
};

Convert convertOf(const std::string& value, Convert current) {
  if (beginsWith(value, "ANSI")) return Convert::OemToAnsi;
  if (beginsWith(value, "OEM")) return Convert::AnsiToOem;
  // An unknown word keeps the present mode, unlike in loadLibrary, where it means None.
  return current;
}

bool loadLibrary(const std::string& upperPath, const PathParts& parts) {
  // The new library is loaded before the old one is freed, so a failed load leaves the former
  // language in use.
  const long handle = APILOADLIBRARY(upperPath);
  if (handle == 0) {
    ERRORBOX("Can not load Language DLL;File: " + upperPath);
    return false;
  }
  {
    auto& s = state();
    // The block ends the lock before GETSTRINGRES is called, which takes the same mutex and would
    // otherwise block.
    std::lock_guard lock(s.mutex);
    if (s.module != 0) APIFREELIBRARY(s.module);
    s.module = handle;
    s.fileName = parts.name + parts.extension;
  }
  // This reads from the library stored just above, so it cannot move ahead of that block.
  const Value name = GETSTRINGRES(999998);
  if (name.isText() && !platform::UPPER(name.text()).empty()) SETLANGUAGE(Value(platform::UPPER(name.text())));
  const Value conv = GETSTRINGRES(999999);
  {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.convert = Convert::None;
    if (conv.isText() && !conv.text().empty()) {
      const std::string v = platform::UPPER(conv.text());
      s.convert = beginsWith(v, "OEM") ? Convert::AnsiToOem : beginsWith(v, "ANSI") ? Convert::OemToAnsi : Convert::None;
    }
  }
  for (int n = 1; n <= 80; ++n) {
    const Value v = GETSTRINGRES(n);
    // An id without text is skipped, which leaves the present system message in place.
    if (!platform::isEmptyValue(v)) SETSYSMSG(n, v);
  }
  return true;
}

void readDefinitionFile(const std::string& path, const PathParts& parts, long maxStrings, const std::string& delimiter) {
  auto& s = state();
  {
    std::lock_guard lock(s.mutex);
    if (s.module != 0) APIFREELIBRARY(s.module);
    // From here on GETSTRINGRES answers from the table, as no library is loaded any more.
    s.module = 0;
    s.convert = Convert::None;
    s.fileName = parts.name + parts.extension;
    // Drops all earlier extra strings. A negative maximum gives an empty table, so every numbered
    // entry of the file is then passed over.
    s.extra.assign(std::size_t(std::max(0L, maxStrings)), Value());
    s.haveTable = true;
  }
  const std::vector<std::string> names = GETSYSMSGDEF();
  const std::string delim = delimiter.substr(0, 1);
  bool systemSection = false;
  bool inComment = false;
  // The entry a continuation line continues: its section and row or slot (0: none usable).
  bool lastSystem = false;
  long lastTarget = 0;

  // The target must already be a valid row or slot, as the index is not checked. The lock is taken
  // only for the table; system messages are kept elsewhere.
  auto store = [&](bool system, long target, const Value& v) {
    if (system) {
      SETSYSMSG(int(target), v);
    } else {
      std::lock_guard lock(s.mutex);
      s.extra[std::size_t(target - 1)] = v;
    }
  };
  auto current = [&](bool system, long target) -> Value {
    if (system) return GETSYSMSG(int(target));
    std::lock_guard lock(s.mutex);
    return s.extra[std::size_t(target - 1)];
  };

  for (std::string line : AFILEREAD(path)) {
    // Tabs vanish everywhere in the line, so a tab wanted in a text has to be written as "^".
    std::string noTabs;
    for (char c : line)
      if (c != '\t') noTabs += c;
    line = platform::ALLTRIM(noTabs);
    // Tested before the opening mark, so a comment that opens and closes on one line ends here
    // too, and only what follows it is parsed.
    if (auto end = line.find("*/"); end != std::string::npos) {
      inComment = false;
      line = line.substr(end + 2);
    } else if (inComment) {
      continue;
    }
    if (auto open = line.find("/*"); open != std::string::npos) {
      inComment = true;
      // A comment that opens within the first eight characters drops the whole line. One at offset
      // 12 leaves the 12 characters before it to be parsed.
      if (open <= 7) continue;
      line = line.substr(0, open);
    }
    if (auto note = line.find("//"); note != std::string::npos) line = line.substr(0, note);
    if (line.empty() || line[0] == ';') continue;
    const std::string upper = platform::UPPER(line);
    if (beginsWith(upper, "[SYSTEM_MSG]")) {
      systemSection = true;
      // Forgetting the last entry keeps a continuation line from joining a text of the section
      // before.
      lastTarget = 0;
      continue;
    }
    if (beginsWith(upper, "[")) {
      systemSection = false;
      lastTarget = 0;
      continue;
    }
    if (beginsWith(upper, "LANGUAGEFORMAT")) {
      // Takes effect at once, so entries further down are stored after the switch. The value
      // GERMAN selects language 4 and "dd.mm.yyyy", or "dd.mm.yy" when the century setting is off.
      SETLANGUAGE(Value(platform::UPPER(platform::ALLTRIM(STREXTRACT(line, "=", 2)))));
      continue;
    }
    if (beginsWith(upper, "TEXTCONVERT")) {
      const std::string v = platform::UPPER(platform::ALLTRIM(STREXTRACT(line, "=", 2)));
      std::lock_guard lock(s.mutex);
      s.convert = convertOf(v, s.convert);
      continue;
    }
    if (line.find(delim) == std::string::npos) {
      // A continuation joins only a text entry of the same section that was stored.
      if (lastTarget == 0 || lastSystem != systemSection) continue;
      const Value held = current(lastSystem, lastTarget);
      // An entry that has already become a list takes no more lines, while NIL counts as an empty
      // text.
      if (!held.isText() && !held.isNil()) continue;
      // The joined text is tested for list form again, so a list may span lines: "{a," is held as
      // text until "b}" closes it and turns it into a list.
      store(lastSystem, lastTarget, listForm(held.textOr() + converted(escapes(line, true))));
      continue;
    }
    const std::vector<std::string> fields = ASTREXTRACT(line, delim, 3);
    if (fields.size() < 2) continue;
    const std::string key = platform::UPPER(fields[0]);
    const Value number = platform::VAL(fields[1]);
    const std::string text = fields.size() >= 3 ? fields[2] : std::string();
    const Value value = listForm(converted(escapes(text, true)));
    // Cleared before the entry is checked, so the continuation lines of a rejected entry are
    // dropped with it.
    lastTarget = 0;
    lastSystem = systemSection;
    if (systemSection) {
      // System messages are found by the key in the first field, and the number in the second is
      // not used. For extra strings it is the other way round.
      if (const int row = rowOfKey(names, key); row > 0) {
        store(true, row, value);
        lastTarget = row;
      }
    } else {
      const double n = number.numOr(0);
      long size;
      {
        // Held only to read the size, because store locks the same mutex.
        std::lock_guard lock(s.mutex);
        size = long(s.extra.size());
      }
      // Accepts whole numbers inside the table: 2.5 fails, and so does unreadable text, which
      // became 0. The range is tested first, so the conversion to long sees only values that fit.
      if (n >= 1 && n <= double(size) && n == double(long(n))) {
        store(false, long(n), value);
        lastTarget = long(n);
      }
    }
  }
}

}  // namespace

void SETLANGUAGE(const Value& country) {
  BUILDSYSMSG();
  int n = 1;
  if (country.isText()) {
    const std::string want = platform::UPPER(country.text());
    n = 1;
    // The first name that begins with the text wins, so "GER" gives 4. An unknown text keeps the 1
    // set above, and an empty one matches the first row.
    for (std::size_t i = 0; i < kLanguages.size(); ++i)
      if (beginsWith(kLanguages[i].name, want)) {
        n = int(i) + 1;
        break;
      }
  } else if (country.isNumber()) {
    n = int(country.num());
  }
  // A number has to be whole and between 1 and 8; both 2.5 and 9 fall back to 1.
  if (n < 1 || n > 8 || (country.isNumber() && country.num() != double(n))) n = 1;
  setCurrentLanguageColumn(n);
  setDateFormatOf(n);
}

int GETLANGUAGE() { return currentLanguageColumn(); }

bool LOADLANGUAGE(const std::string& file, std::optional<long> maxStrings, const std::optional<std::string>& delimiter,
                  std::optional<bool> allowDll) {
  const bool dllAllowed = allowDll.value_or(true);
  std::string path = file;
  // A bare file name is looked for in the current directory; a path with any slash is used as
  // given.
  if (path.find('/') == std::string::npos && path.find('\\') == std::string::npos) {
    std::string dir = GETCURRENTDIR();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    path = dir + path;
  }
  std::error_code ec;
  // With the error code the test reports a failure as false instead of throwing. Nothing has been
  // changed yet, so the former language stays loaded.
  if (!std::filesystem::is_regular_file(path, ec)) {
    ERRORBOX("Can not find Language Definition File;File: " + path);
    return false;
  }
  ExactOff exactOff;
  const std::string upper = platform::UPPER(path);
  // The parts come from the upper-cased path, so LDF_NAME returns upper case, while a definition
  // file is opened under the path as written.
  const PathParts parts = SPLITPATH(upper);
  if (upper.find(".DLL") != std::string::npos && dllAllowed) return loadLibrary(upper, parts);
  // An empty delimiter counts as ";", because searching for an empty text would succeed in every
  // line and no continuation would be recognised.
  readDefinitionFile(path, parts, maxStrings.value_or(5000), delimiter.value_or(";").empty() ? ";" : delimiter.value_or(";"));
  return true;
}

Value GETSTRINGRES(long id, std::optional<long> maxLen, const std::optional<std::string>& def) {
  const std::string dflt = def.value_or("");
  auto& s = state();
  long module;
  {
    std::lock_guard lock(s.mutex);
    // The handle is copied so that the library call below runs without the lock.
    module = s.module;
  }
  if (module != 0) {
    const long len = maxLen.value_or(101);
    std::string buffer(std::size_t(std::max(0L, len)), ' ');
    const long n = APILOADSTRING(module, id, buffer, len);
    // A count of 0 or less means that no string was found, and the default then goes through the
    // same conversions as a loaded text.
    std::string text = n > 0 ? buffer.substr(0, std::size_t(n)) : dflt;
    return listForm(converted(escapes(text, false)));
  }
  std::lock_guard lock(s.mutex);
  if (s.haveTable && id >= 1 && id <= long(s.extra.size())) {
    const Value& v = s.extra[std::size_t(id - 1)];
    // An unfilled slot gives the default, while an id outside the table gives NIL even when a
    // default was passed.
    return v.isNil() ? Value(dflt) : v;
  }
  return {};
}

Value GETXSTRING(const Value& def, long id) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.haveTable && id >= 1 && id <= long(s.extra.size())) {
    const Value& v = s.extra[std::size_t(id - 1)];
    if (!v.isNil()) return v;
    // For an unfilled slot the default counts only if it is a text, else the result is an empty
    // text. Outside the table, or without one, the default comes back whatever its type.
    return def.isText() ? def : Value(std::string());
  }
  return def;
}

std::string LDF_NAME() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.fileName;
}

long LANGUAGEMODULEHANDLE() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // This is 0 until a library has been loaded, and again after a definition file has replaced it.
  return s.module;
}

}  // namespace vexa2
