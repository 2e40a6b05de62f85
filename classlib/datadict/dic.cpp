/*
 * Reads a text dictionary of tables, indexes and tags, and opens, checks, reindexes and packs the
 * files it describes. Init sets the defaults, then ReadDic walks the lines once, in order, and the
 * line methods fill the lists that the rest works from. The line number of a table is the ref that
 * ties its indexes to it, and they form one unbroken run in aIndex. Opening goes by symbol, such
 * as "#CUST", through OpenDbf and OpenDB. Upkeep goes through tableLoop and DoAction to
 * DoInternalAction, by way of KVRUNACTION when a progress dialog is shown.
 */
#include "classlib/datadict/dic.h"

#include <tuple>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appsvc/textsplit.h"
#include "classlib/dbserver/dbopen.h"
#include "classlib/dbserver/dbserver.h"
#include "classlib/status/progress.h"
#include "classlib/sysutil/inifile.h"
#include "classlib/sysutil/textfile.h"
#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Value;

const platform::ClassInfo& kvDic::staticClassInfo() {
  // Naming kvDbContainer as parent lets its operations answer here too; the factory creates
  // instances for the class table.
  static const platform::ClassInfo& info =
      platform::ClassDef("kvDic", {&kvDbContainer::staticClassInfo()})
          .factory([] { return std::make_shared<kvDic>(); })
          .done();
  return info;
}

const platform::ClassInfo& KVDIC() { return kvDic::staticClassInfo(); }

namespace {

std::string up(std::string_view s) { return platform::UPPER(s); }
// Just s is turned to upper case, so the prefix must be written in capitals.
bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && up(s.substr(0, prefix.size())) == prefix;
}
bool isSep(char c) { return c == '/' || c == '\\'; }
std::string withSep(std::string s) {
  // Adds a backslash when the path uses backslashes alone, otherwise a slash: "C:\DATA" becomes
  // "C:\DATA\", while "DATA" becomes "DATA/". An empty path stays empty, so it can still mean "not
  // set".
  if (!s.empty() && !isSep(s.back())) s += s.find('\\') != std::string::npos && s.find('/') == std::string::npos ? '\\' : '/';
  return s;
}

// Table and index file extensions of the engines.
std::pair<std::string, std::string> engineExtensions(const std::string& engine) {
  // An empty name counts as ADSDBE here. Names are otherwise judged by whether they contain CDX,
  // and the rest get the NTX pair.
  std::string e = up(engine);
  if (e.empty() || e == "ADSDBE") return {".ADT", ".ADI"};
  if (e.find("CDX") != std::string::npos) return {".DBF", ".CDX"};
  return {".DBF", ".NTX"};
}

// "key=value=..." -> the value between the first and the second "=", trailing blanks gone.
std::string defineValue(const std::string& line) {
  std::size_t eq = line.find('=');
  if (eq == std::string::npos) return {};
  std::size_t second = line.find('=', eq + 1);
  return platform::RTRIM(std::string_view(line).substr(eq + 1, second == std::string::npos ? std::string::npos : second - eq - 1));
}

// Splits a file part at its last separator into directory (kept when there is none).
void splitDir(std::string& file, std::string& dir) {
  // The directory keeps its trailing separator, because file names are later formed by plain
  // concatenation. Without a separator both arguments stay, and so does a directory the caller
  // already had.
  std::size_t sep = file.find_last_of("/\\");
  if (sep == std::string::npos) return;
  dir = file.substr(0, sep + 1);
  file = file.substr(sep + 1);
}

// The extension includes its dot: "CUST.DBF" gives "CUST" and ".DBF". Callers run splitDir first,
// so a dot in a directory name is not taken for the start of an extension.
void splitExt(const std::string& file, std::string& name, std::string& ext, const std::string& defExt) {
  std::size_t dot = file.rfind('.');
  if (dot == std::string::npos) {
    name = file;
    ext = defExt;
  } else {
    name = file.substr(0, dot);
    ext = file.substr(dot);
  }
}

// Compares exactly, so v must already be in upper case. An unknown word leaves the current
// setting.
int wordOf(const std::string& v, std::initializer_list<std::pair<const char*, int>> words, int current) {
  for (const auto& [w, n] : words)
    if (v == w) return n;
  return current;
}

}  // namespace

// Ends with nStatus 1 after reading, or 2 with lOK false when the dictionary or the ini file
// cannot be opened; in that case ReadDic does not run and the lists stay without tables.
kvDic& kvDic::Init(std::string_view dic, const Value& ini, std::optional<std::string> section,
                   std::optional<std::string> defPath) {
  kvDbContainer::Init();
  cDic = std::string(dic);
  cSection = section ? *section : "INITDIC";
  cDefPath = defPath ? platform::ALLTRIM(*defPath) : std::string();
  std::string engine = platform::db::DBESETDEFAULT();
  // These extensions come from the default engine and may be replaced by DEFAULT_DBF_EXT and
  // DEFAULT_INDEX_EXT lines while reading.
  std::tie(cDbfExt, cIdxExt) = engineExtensions(engine);
  nStatus = 0;
  lOK = true;
  aDefine.clear();
  aDBF.clear();
  aIndex.clear();
  aSession.clear();
  aAds.clear();
  cAnimate.clear();
  // The ADS defaults must be in place before ReadDic, because tableLine copies their current
  // values for the table it adds.
  nAdsLock = 0;
  nAdsRights = 1;
  nAdsChar = 2;
  nAdsType = 2;
  if (!platform::sys::FILE(cDic)) {
    ERRORBOX(sysMsgText(12) + ";File: " + cDic, "Open Error");
    nStatus = 2;
    lOK = false;
    return *this;
  }
  if (ini.isObject()) {
    // An object of another class gives a null oIni, and path keys then yield no directory.
    oIni = std::dynamic_pointer_cast<kvInifile>(ini.object());
  } else if (ini.isText() && !platform::ALLTRIM(ini.text()).empty()) {
    oIni = std::make_shared<kvInifile>();
    long error = 0;
    oIni->Init(ini.text(), &error);
    if (error < 0) {
      ERRORBOX(sysMsgText(12) + ";File: " + ini.text(), "Open Error");
      nStatus = 2;
      lOK = false;
      return *this;
    }
  }
  // DEFAULT_PATH must be the first entry: tableLine and indexLine read slot 0 as the fallback
  // directory and defineLine overwrites that slot. A path passed by the caller fills cDefPath,
  // which keeps a DEFAULT_PATH line in the dictionary from replacing it.
  if (!cDefPath.empty()) {
    cDefPath = withSep(cDefPath);
    aDefine.emplace_back("DEFAULT_PATH", cDefPath);
  } else {
    aDefine.emplace_back("DEFAULT_PATH", platform::settings().get("DEFAULT").textOr());
  }
  ReadDic();
  nStatus = 1;
  return *this;
}

// Splits a path text into the directory its key stands for and the remaining text. "%DATA%CUST"
// and "DATA:CUST" both look up DATA in the ini section and leave "CUST". Without a key or an ini
// file the directory is empty, which the callers take as a sign to use their fallback.
std::pair<std::string, std::string> kvDic::pathKey(const std::string& t) const {
  std::string key, rest;
  bool hasKey = false;
  std::size_t pct = t.find('%');
  if (pct != std::string::npos) {
    std::size_t second = t.find('%', pct + 1);
    hasKey = true;
    if (second == std::string::npos) {
      key = t.substr(pct + 1);
    } else {
      key = t.substr(pct + 1, second - pct - 1);
      // A third percent sign ends the remaining text.
      std::size_t third = t.find('%', second + 1);
      rest = t.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
    }
  } else {
    std::size_t colon = t.find(':');
    // A colon in the second place is a drive letter, not a key.
    if (colon != std::string::npos && colon >= 2) {
      hasKey = true;
      key = t.substr(0, colon);
      rest = t.substr(colon + 1);
    } else {
      rest = t;
    }
  }
  std::string dir;
  if (hasKey && oIni) dir = oIni->GetPathEntry(cSection, key).textOr();
  return {dir, rest};
}

// The lines are taken in file order, and that order carries meaning: a define affects the tables
// below it, an index belongs to the last table above it, and a tag to the last index. lastDir and
// lastRef carry the table's context down to its index lines.
kvDic& kvDic::ReadDic() {
  std::vector<std::string> lines = AFILEREAD(cDic, -1, &lOK);
  bool defines = false;
  std::string lastDir;
  std::optional<long> lastRef;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line;
    // Tabs are dropped, not turned into blanks, so two words separated by a tab alone run
    // together.
    for (char c : lines[i])
      if (c != '\t') line.push_back(c);
    line = platform::ALLTRIM(line);
    if (line.empty() || line[0] == ';' || line.rfind("//", 0) == 0) continue;
    // The rest of the line is cut at the first "//" wherever it stands, so a path or an expression
    // cannot contain one.
    if (std::size_t c = line.find("//"); c != std::string::npos) line = platform::RTRIM(std::string_view(line).substr(0, c));
    // Tested before the plain bracket, which would otherwise read the heading as a table.
    if (startsWith(line, "[DEFINE")) {
      defines = true;
    } else if (line[0] == '[') {
      defines = false;
      // Counted from 1 over the raw lines, blank and comment lines included, so the number is
      // unique for each table.
      tableLine(line, static_cast<long>(i + 1), lastDir, lastRef);
    } else if (defines) {
      // Inside the define block this comes before the tests for "#" and TAG; the block lasts until
      // the next line that starts with a bracket.
      defineLine(line);
    } else if (line[0] == '#') {
      indexLine(line, lastDir, lastRef);
    } else if (startsWith(line, "TAG")) {
      tagLine(line);
    } else if (startsWith(line, "ADS_LOCKTYPE") || startsWith(line, "ADS_TABLETYPE") ||
               startsWith(line, "ADS_CHARTYPE") || startsWith(line, "ADS_CHECKRIGHTS")) {
      adsLine(line);
    }
  }
  return *this;
}

// The parts are path, engine, mode, NOREORG, symbol and alias.
// "[%DATA%CUST.DBF;DBFNTX;SHARED;REORG;CLIENT]" gives name CUST, extension .DBF, mode 0 and symbol
// "#CLIENT", in the directory the ini file holds for DATA.
void kvDic::tableLine(const std::string& line, long ref, std::string& lastDir, std::optional<long>& lastRef) {
  std::string text;
  for (char c : platform::ALLTRIM(std::string_view(line).substr(1)))
    if (c != ']') text.push_back(c);
  DicTable t;
  // The session prefix has to go before pathKey runs, since its colon would be read as the end of
  // a path key.
  if (startsWith(text, "SESSION")) {
    std::size_t colon = text.find(':');
    if (colon != std::string::npos) {
      t.session = up(text.substr(0, colon));
      text = text.substr(colon + 1);
    }
  }
  auto [dir, rest] = pathKey(text);
  std::vector<std::string> parts = ASTREXTRACT(rest, ";", 1);
  while (parts.size() < 2) parts.emplace_back();
  std::string file = platform::ALLTRIM(parts[0]);
  splitDir(file, dir);
  // The directory comes from the file part, else from the path key, else from DEFAULT_PATH.
  if (dir.empty()) dir = aDefine.empty() ? std::string() : aDefine[0].second;
  splitExt(file, t.name, t.extension, cDbfExt);
  // A table without an engine takes DEFAULT_DBE, if a define above it has set one.
  if (platform::ALLTRIM(parts[1]).empty())
    for (const auto& [k, v] : aDefine)
      if (startsWith(k, "DEFAULT_DBE")) {
        parts[1] = v;
        break;
      }
  lastDir = dir;
  lastRef = ref;
  t.ref = ref;
  t.directory = dir;
  // Codes for OpenDB: 0 shared, 1 exclusive, 2 read-only. An empty mode stays an empty text, and
  // an unknown word is kept as text.
  std::string mode = parts.size() > 2 ? up(platform::ALLTRIM(parts[2])) : std::string();
  if (mode.empty()) t.mode = Value("");
  else if (startsWith(mode, "SHARED")) t.mode = Value(0);
  else if (startsWith(mode, "EXCL")) t.mode = Value(1);
  else if (startsWith(mode, "RO") || startsWith(mode, "READONLY")) t.mode = Value(2);
  else t.mode = Value(mode);
  t.reorganise = !(parts.size() > 3 && startsWith(parts[3], "NOREORG"));
  t.engine = up(platform::ALLTRIM(parts[1]));
  // Symbols are stored in upper case with a leading "#". Lookups convert the case but do not add
  // the "#", so callers must pass it.
  t.symbol = "#" + (parts.size() > 4 ? up(platform::ALLTRIM(parts[4])) : up(t.name));
  if (parts.size() > 5) t.alias = platform::ALLTRIM(parts[5]);
  // The engine part may name a define: with a define MYDBE=FOXCDX above it, a table with engine
  // MYDBE gets FOXCDX. The value is taken as written, which is why later tests convert its case
  // first.
  if (!t.engine.empty())
    for (const auto& [k, v] : aDefine)
      if (k == t.engine) {
        t.engine = v;
        break;
      }
  aDBF.push_back(std::move(t));
  // aAds runs parallel to aDBF, one entry for each table. It takes the defaults valid at this
  // point, so a later ADS_DEFAULT line affects only tables below it.
  aAds.push_back({nAdsLock, nAdsType, nAdsChar, nAdsRights});
}

// Keys are stored in upper case and matched by their beginning. A line without "=" becomes a key
// with an empty value.
void kvDic::defineLine(const std::string& line) {
  std::size_t eq = line.find('=');
  std::string key = up(platform::ALLTRIM(std::string_view(line).substr(0, eq)));
  std::string value = defineValue(line);
  std::string uv = up(value);
  // Once cDefPath is filled, a further DEFAULT_PATH line drops through to the last branch and is
  // appended behind slot 0, which keeps its value.
  if (startsWith(key, "DEFAULT_PATH") && cDefPath.empty()) {
    auto [dir, rest] = pathKey(value);
    // pathKey does not report whether it found a key, so the same test is made here: a percent
    // sign, or a colon beyond the drive letter's place.
    bool keyed = value.find('%') != std::string::npos || (value.find(':') != std::string::npos && value.find(':') >= 2);
    if (keyed && oIni) value = dir;
    value = withSep(value);
    aDefine[0].second = value;
    cDefPath = value;
  } else if (startsWith(key, "DEFAULT_DBE")) {
    // A repeated DEFAULT_DBE overwrites the first one instead of adding a second entry.
    for (auto& d : aDefine)
      if (startsWith(d.first, "DEFAULT_DBE")) {
        d.second = value;
        return;
      }
    aDefine.emplace_back(key, value);
  } else if (startsWith(key, "DEFAULT_DBF_EXT")) {
    // The dictionary gives the extension without its dot: "DBF" becomes ".DBF".
    cDbfExt = "." + platform::ALLTRIM(value);
  } else if (startsWith(key, "DEFAULT_INDEX_EXT")) {
    cIdxExt = "." + platform::ALLTRIM(value);
  } else if (startsWith(key, "ANIMATE")) {
    auto [dir, rest] = pathKey(value);
    cAnimate = dir + rest;
  } else if (startsWith(key, "SESSION")) {
    // The text before the first comma is the server, the text after it is kept unparsed. A server
    // between percent signs is looked up in the ini file, or the bare key is used when there is
    // none; other servers get a trailing separator, and an empty one becomes "/".
    std::size_t comma = value.find(',');
    std::string server = platform::ALLTRIM(std::string_view(value).substr(0, comma));
    std::string rest = comma == std::string::npos ? std::string() : value.substr(comma + 1);
    std::size_t pct = server.find('%');
    if (pct != std::string::npos) {
      std::size_t second = server.find('%', pct + 1);
      std::string k = server.substr(pct + 1, second == std::string::npos ? std::string::npos : second - pct - 1);
      server = oIni ? oIni->GetPathEntry(cSection, k).textOr() : k;
    } else {
      server = withSep(server.empty() ? std::string("/") : server);
    }
    // The session object stays NIL until SetSession supplies it.
    aSession.push_back({key, server, Value(), rest});
  } else if (startsWith(key, "ADS_DEFAULT_LOCKTYPE")) {
    nAdsLock = wordOf(uv, {{"PROPRIETARY", 1}, {"COMPATIBLE", 0}}, nAdsLock);
  } else if (startsWith(key, "ADS_DEFAULT_CHECKRIGHT")) {
    nAdsRights = wordOf(uv, {{"ON", 1}, {"OFF", 2}}, nAdsRights);
  } else if (startsWith(key, "ADS_DEFAULT_CHARTYPE")) {
    nAdsChar = wordOf(uv, {{"ANSI", 1}, {"OEM", 2}}, nAdsChar);
  } else if (startsWith(key, "ADS_DEFAULT_TABLETYPE")) {
    nAdsType = wordOf(uv, {{"NTX", 1}, {"CDX", 2}, {"ADT", 3}}, nAdsType);
  } else {
    aDefine.emplace_back(key, value);
  }
}

void kvDic::indexLine(const std::string& line, const std::string& lastDir, const std::optional<long>& lastRef) {
  auto [dir, file] = pathKey(line.substr(1));
  splitDir(file, dir);
  // An index without a directory of its own lies beside its table, and failing that in the default
  // directory.
  if (dir.empty()) dir = lastDir;
  if (dir.empty()) dir = aDefine.empty() ? std::string() : aDefine[0].second;
  DicIndex ix;
  // Stays empty for an index above the first table, so no table will claim it.
  ix.ref = lastRef;
  ix.directory = dir;
  std::string name;
  // No default extension here: an empty one is filled in at the time of use, when the table's
  // engine is known.
  splitExt(file, name, ix.extension, "");
  ix.name = platform::ALLTRIM(name);
  aIndex.push_back(std::move(ix));
}

// "TAG=BYNAME;UPPER(NAME);A>1;B>2;D;U" gives tag BYNAME on UPPER(NAME), while A>1, for B>2,
// descending and unique.
void kvDic::tagLine(const std::string& line) {
  // A tag needs an index above it to belong to.
  if (aIndex.empty()) return;
  std::size_t eq = line.find('=');
  // Cuts at the first "=" only, so comparisons inside the expressions survive.
  std::string text = eq == std::string::npos ? std::string() : line.substr(eq + 1);
  std::string braced;
  // A key in braces is lifted out before the split, so it may contain semicolons. It takes
  // precedence over the second part.
  std::size_t open = text.find('{');
  if (open != std::string::npos) {
    std::size_t close = text.find('}', open);
    braced = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    text.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
  }
  std::vector<std::string> parts = ASTREXTRACT(text, ";", 1);
  auto part = [&](std::size_t i) { return i < parts.size() ? platform::ALLTRIM(parts[i]) : std::string(); };
  DicTag tag;
  tag.name = part(0);
  tag.key = !braced.empty() ? braced : part(1);
  tag.whileCondition = part(2);
  tag.forCondition = part(3);
  // One letter is enough, in either case: "d" and "DESC" both mean descending.
  tag.descending = parts.size() > 4 && startsWith(platform::LTRIM(parts[4]), "D");
  tag.unique = parts.size() > 5 && startsWith(platform::LTRIM(parts[5]), "U");
  aIndex.back().tags.push_back(std::move(tag));
}

// Changes the settings of the last table read, the one these lines stand under; before the first
// table there is nothing to change.
void kvDic::adsLine(const std::string& line) {
  if (aAds.empty()) return;
  std::string v = up(defineValue(line));
  DicAds& a = aAds.back();
  if (startsWith(line, "ADS_LOCKTYPE")) a.lockType = wordOf(v, {{"PROPRIETARY", 1}, {"COMPATIBLE", 0}}, a.lockType);
  else if (startsWith(line, "ADS_TABLETYPE")) a.tableType = wordOf(v, {{"NTX", 1}, {"CDX", 2}, {"ADT", 3}}, a.tableType);
  else if (startsWith(line, "ADS_CHARTYPE")) a.charType = wordOf(v, {{"ANSI", 1}, {"OEM", 2}}, a.charType);
  else a.rights = wordOf(v, {{"ON", 1}, {"OFF", 2}}, a.rights);
}

// With an empty symbol the answer concerns the whole dictionary; with kind 12 the symbol is the
// key of a define, and def comes back when it is missing. Otherwise the symbol names a table and
// kind picks the fact about it. Keys are stored in upper case and compared as passed, so kind 12
// needs capitals. An unknown table gives NIL, after an error box if showError is set.
Value kvDic::GetDicDef(std::string_view symbol, int kind, bool showError, const Value& def) {
  if (symbol.empty()) {
    switch (kind) {
      case 3: return Value(cDefPath);
      case 5: return Value(cDbfExt);
      case 6: return Value(cIdxExt);
      case 7: return Value(cAnimate);
      case 8:
        for (const auto& [k, v] : aDefine)
          if (k == "DEFAULT_DBE") return Value(v);
        return Value(platform::db::DBESETDEFAULT());
      case 9: {
        Value out = Value::array();
        for (const DicTable& t : aDBF) out.items().push_back(Value(t.name));
        return out;
      }
      default: break;
    }
  } else if (kind == 12) {
    for (const auto& [k, v] : aDefine)
      if (k == symbol) return Value(v);
    return def;
  }
  std::string sym = up(symbol);
  const DicTable* t = nullptr;
  for (const DicTable& d : aDBF)
    if (d.symbol == sym) {
      t = &d;
      break;
    }
  if (!t) {
    if (showError) ERRORBOX("DBF not found in Dictionary;Symbolname: " + (sym.empty() ? sym : sym.substr(1)), "Dictionary-Error");
    return Value();
  }
  switch (kind) {
    case 1: return Value(t->name + t->extension);
    case 2: {
      Value out = Value::array();
      std::string engine = t->engine.empty() ? platform::db::DBESETDEFAULT() : t->engine;
      std::string defExt = up(engine).find("CDX") != std::string::npos ? ".CDX" : ".NTX";
      bool inRun = false;
      for (const DicIndex& ix : aIndex) {
        bool mine = ix.ref && *ix.ref == t->ref;
        // The indexes of a table stand together, so the first foreign one after them ends the
        // search.
        if (inRun && !mine) break;
        if (!mine) continue;
        inRun = true;
        out.items().push_back(Value(ix.directory + ix.name + (ix.extension.empty() ? defExt : ix.extension)));
      }
      return out;
    }
    case 3: return Value(t->directory);
    case 4: return Value(t->directory + t->name + t->extension);
    case 5: return Value(t->extension);
    case 8: return Value(t->engine.empty() ? platform::db::DBESETDEFAULT() : t->engine);
    case 11: return Value(t->session);
    default: return Value("");
  }
}

// ---- Opening ------------------------------------------------------------------------

std::string kvDic::DefaultDbe() const {
  // A key matches when it is DEFAULT_DBE or a leading part of it. Empty keys are ruled out first
  // because they would match too.
  for (const auto& [k, v] : aDefine)
    if (!k.empty() && std::string_view("DEFAULT_DBE").substr(0, k.size()) == k) return v;
  return {};
}

// Returns 0, which is no work area, without a message when the symbol is empty or unknown; OpenDB
// puts up a box for an unknown symbol.
int kvDic::OpenDbf(std::string_view symbol, std::optional<bool> shared, kvProgress* progress) {
  if (symbol.empty()) return 0;
  std::string sym = up(symbol);
  for (const DicTable& t : aDBF)
    if (t.symbol == sym) return OpenDB(t.symbol, shared, progress);
  return 0;
}

int kvDic::OpenDB(std::string_view symbol, std::optional<bool> shared, kvProgress* progress) {
  std::string sym = up(symbol);
  const DicTable* t = nullptr;
  for (const DicTable& d : aDBF)
    if (d.symbol == sym) {
      t = &d;
      break;
    }
  // Pauses a running progress dialog before the box appears. Starting it again is left to the
  // caller, as DoInternalAction does after a pack.
  auto box = [&](const std::string& text, const char* title) {
    if (progress) progress->Pause();
    ERRORBOX(text, title);
  };
  if (!t) {
    box("DBF not found in Dictionary!;Symbolname: " + std::string(symbol), "Dictionary-Error");
    return 0;
  }
  std::string engine = t->engine.empty() ? platform::db::DBESETDEFAULT() : t->engine;
  std::string ixExt = up(engine).find("CDX") != std::string::npos ? ".CDX" : ".NTX";
  std::string file = t->directory + t->name + t->extension;
  // Must follow the choice of index extension: an engine named ADSCDX still gets .CDX there, and
  // its name would no longer show that afterwards.
  if (up(engine).find("ADS") != std::string::npos) engine = "ADSDBE";
  if (!platform::sys::FILE(file)) {
    box("DBF not found!;File: " + file, "Dictionary-Error");
    return 0;
  }
  // An explicit shared argument decides alone. Otherwise mode 0 or an empty mode follows the
  // program's exclusive setting, 1 opens exclusively, and 2 opens shared and read-only.
  bool isShared = true, readOnly = false;
  // A mode word the reader did not know opens shared and read-write.
  if (shared) isShared = *shared;
  else if ((t->mode.isText() && t->mode.text().empty()) || (t->mode.isNumber() && t->mode.num() == 0))
    isShared = !platform::settings().exclusive();
  else if (t->mode.isNumber() && t->mode.num() == 1) isShared = false;
  else if (t->mode.isNumber() && t->mode.num() == 2) readOnly = true;
  if (!DBOPEN(true, engine, file, t->alias.value_or(std::string()), isShared, readOnly, {}, false)) {
    if (progress) progress->Pause();
    return 0;
  }
  int area = platform::db::SELECT();
  bool added = false;
  bool inRun = false;
  // Orders are added in dictionary order, which makes the first index of the table the controlling
  // one below.
  for (const DicIndex& ix : aIndex) {
    bool mine = ix.ref && *ix.ref == t->ref;
    if (inRun && !mine) break;
    if (!mine) continue;
    inRun = true;
    std::string name = ix.directory + ix.name + (ix.extension.empty() ? ixExt : ix.extension);
    bool ok = false;
    // An index that raises an error on being added is treated like a missing file.
    try {
      ok = platform::sys::FILE(name) && platform::db::ORDLISTADD(name);
    } catch (const platform::RuntimeError&) {
      ok = false;
    }
    if (!ok) {
      // The table stays open with the orders added so far and no controlling order.
      box(sysMsgText(15) + ";File: " + name, "Open Error");
      return area;
    }
    added = true;
  }
  // Reached only when no index failed; a table without indexes keeps its natural order.
  if (added) platform::db::ORDSETFOCUS(1);
  return area;
}

Value kvDic::OpenServer(std::string_view symbol, std::optional<bool> shared) {
  int area = OpenDbf(symbol, shared);
  return OPENDBSERVER(Value(area));
}

Value kvDic::OpenGlobalServer(std::string_view symbol, std::optional<bool> shared) {
  Value server = OpenServer(symbol, shared);
  // A failed open is not registered, so the container receives no empty entry under this symbol.
  if (server.isObject()) AddDbContainer(symbol, server);
  return server;
}

int kvDic::OpenGlobalDBF(std::string_view symbol, std::optional<bool> shared, kvProgress* progress) {
  int area = OpenDbf(symbol, shared, progress);
  if (area != 0) AddDbContainer(symbol, Value(area));
  return area;
}

kvDic& kvDic::AddGlobalserver(std::string_view name, const Value& server) {
  AddDbContainer(name, server);
  return *this;
}

kvDic& kvDic::AddGlobalDBF(std::string_view name, int area) {
  AddDbContainer(name, Value(area));
  return *this;
}

kvDic& kvDic::closeGlobal(std::string_view name) {
  CloseDbContainer(name, true);
  return *this;
}

// An exact match wins, even when its session is still NIL. Failing that, a name beginning with
// DEFAULT gets the first session that reports itself connected.
Value kvDic::GetSession(std::string_view name) const {
  std::string n = up(name);
  for (const DicSession& s : aSession)
    if (s.key == n) return s.session;
  if (startsWith(n, "DEFAULT"))
    for (const DicSession& s : aSession)
      if (s.session.isObject() && s.session.object() && s.session.object()->hasMethod("connected") &&
          s.session.object()->send("connected").logicalOr(false))
        return s.session;
  return Value();
}

Value kvDic::GetSession() const {
  Value out = Value::array();
  for (const DicSession& s : aSession) out.items().push_back(s.session);
  return out;
}

// The name is compared as passed, while keys from the dictionary are in upper case, so capitals
// are needed to fill such an entry. An existing entry keeps its directory; an unknown name adds a
// new one.
kvDic& kvDic::SetSession(std::string_view name, std::string_view directory, const Value& session) {
  for (DicSession& s : aSession)
    if (s.key == name) {
      s.session = session;
      return *this;
    }
  aSession.push_back({std::string(name), std::string(directory), session, {}});
  return *this;
}

// ---- Upkeep -------------------------------------------------------------------------

bool kvDic::tableLoop(int action, std::string_view symbol, std::string_view indexSymbol, const Message& message,
                      bool progress, bool* cancel) {
  // The work list holds copies of the symbols. An empty symbol, or one that is not found, leaves
  // it empty at first and so selects every table.
  bool result = true;
  std::vector<std::string> symbols;
  std::string sym = up(symbol);
  for (const DicTable& t : aDBF)
    if (!sym.empty() && t.symbol == sym) {
      symbols.push_back(t.symbol);
      break;
    }
  if (symbols.empty())
    for (const DicTable& t : aDBF) symbols.push_back(t.symbol);
  // cancel works in both directions: on entry it says whether the user may cancel, on return
  // whether the run was cancelled. It is written only when a progress dialog is used.
  bool allowCancel = cancel ? *cancel : true;
  if (progress) {
    oProgress = std::make_shared<kvProgress>();
    oProgress->Title(action == 1 ? "Checking index..." : action == 3 ? "Packing database..." : "Creating index...");
    oProgress->EnableCancel(allowCancel);
    oProgress->AnimateFile(cAnimate);
    oProgress->Create();
    if (cancel) *cancel = false;
  }
  // A table that fails makes the result false but does not stop the run; only a terminated dialog
  // does.
  for (const std::string& s : symbols) {
    if (!DoAction(s, action == 2 ? indexSymbol : std::string_view(), message, progress, action)) result = false;
    if (progress && oProgress->Terminated()) {
      if (cancel) *cancel = true;
      break;
    }
  }
  if (progress) {
    oProgress->Close();
    // The pointer must be cleared, because DoAction and DoInternalAction take a set oProgress as a
    // sign of a running dialog.
    oProgress.reset();
  }
  return result;
}

// The action numbers are the same down to DoInternalAction: 1 builds index files that are missing
// or empty, 2 builds them regardless, 3 packs the table.
bool kvDic::CheckIndex(std::string_view symbol, Message message, bool progress, bool* cancel) {
  return tableLoop(1, symbol, {}, message, progress, cancel);
}
bool kvDic::Pack(std::string_view symbol, Message message, bool progress, bool* cancel) {
  return tableLoop(3, symbol, {}, message, progress, cancel);
}
bool kvDic::CreateIndex(std::string_view symbol, std::string_view indexSymbol, Message message, bool progress,
                        bool* cancel) {
  return tableLoop(2, symbol, indexSymbol, message, progress, cancel);
}

// With a dialog the caller's message function is not used; KVRUNACTION supplies one that writes to
// the dialog. The outcome then comes back through Result, where anything but a logical counts as
// false.
bool kvDic::DoAction(std::string_view symbol, std::string_view indexSymbol, Message message, bool progress,
                     int action) {
  if (!progress || !oProgress) return DoInternalAction(symbol, indexSymbol, message, action);
  // The task record; the dictionary outlives the dialog's run, so it is held without
  // ownership.
  platform::ObjectPtr self(platform::ObjectPtr(), static_cast<platform::Object*>(this));
  // KVRUNACTION reads this by position: dictionary, symbol, index symbol, an unused slot, action.
  // Both places must change together.
  oProgress->cargo = Value::array({Value(self), Value(symbol), Value(indexSymbol), Value(), Value(action)});
  oProgress->Run([](kvProgress& d) { KVRUNACTION(d); });
  return oProgress->Result.logicalOr(false);
}

void KVRUNACTION(kvProgress& dialog) {
  const Value& cargo = dialog.cargo;
  // A record of another shape is left alone, and Result is not touched.
  if (!cargo.isArray() || cargo.items().size() < 5 || !cargo.items()[0].isObject()) return;
  auto* dic = dynamic_cast<kvDic*>(cargo.items()[0].object().get());
  if (!dic) return;
  dialog.AutoRun(10);
  kvDic::Message own = [&dialog](const std::string& table, const std::string& index) {
    dialog.SetMessage(1, "File: " + table);
    if (!index.empty()) dialog.SetMessage(2, "Index: " + index);
  };
  dialog.Result = dic->DoInternalAction(cargo.items()[1].textOr(), cargo.items()[2].textOr(), own,
                                        static_cast<int>(cargo.items()[4].numOr(0)));
  dialog.NextTask();
}

bool kvDic::DoInternalAction(std::string_view symbol, std::string_view indexSymbol, const Message& message,
                             int action) {
  namespace db = platform::db;
  // The caller's work area is noted here and selected again at the end.
  int previous = db::SELECT();
  std::string sym = up(symbol);
  DicTable* t = nullptr;
  for (DicTable& d : aDBF)
    if (d.symbol == sym) {
      t = &d;
      break;
    }
  if (!t) {
    ERRORBOX("DBF not found in Dictionary;Symbolname: " + (sym.empty() ? sym : sym.substr(1)), "Dictionary-Error");
    return false;
  }
  // A table marked NOREORG, and below one without indexes, counts as done. Both return before the
  // work area changes, so there is nothing to restore.
  if (!t->reorganise) return true;
  std::size_t first = aIndex.size();
  for (std::size_t i = 0; i < aIndex.size(); ++i)
    if (aIndex[i].ref && *aIndex[i].ref == t->ref) {
      first = i;
      break;
    }
  if (first == aIndex.size()) return true;
  // Area 0 selects an unused work area, so that opening the table does not close the one the
  // caller has in use.
  db::DBSELECTAREA(0);
  const std::string tableFile = t->directory + t->name + t->extension;
  std::string engine = t->engine.empty() ? db::DBESETDEFAULT() : t->engine;
  if (up(engine).find("ADS") != std::string::npos) engine = "ADSDBE";
  int area = 0;
  bool result = true;

  if (action == 1 || action == 2) {
    auto sameTable = [&](std::size_t i) { return aIndex[i].ref && *aIndex[i].ref == t->ref; };
    std::size_t from = first, to = aIndex.size();
    // The index whose name begins indexSymbol is picked, so "CUST.NTX" selects the index CUST. The
    // comparison respects case, and without a match the whole run of the table stays selected.
    if (!indexSymbol.empty())
      for (std::size_t i = first; i < aIndex.size() && sameTable(i); ++i)
        if (indexSymbol.substr(0, aIndex[i].name.size()) == aIndex[i].name) {
          from = i;
          to = i + 1;
          break;
        }
    std::vector<std::pair<std::string, std::size_t>> build;
    // Once an empty file is found, the indexes after it are built too. With A intact, B of zero
    // bytes and C intact, B and C are built and A is left alone. A missing file does not have this
    // effect.
    bool emptySeen = false;
    for (std::size_t i = from; i < to && sameTable(i); ++i) {
      DicIndex& ix = aIndex[i];
      if (ix.directory.empty()) ix.directory = t->directory;
      std::string file = ix.directory + ix.name + (ix.extension.empty() ? cIdxExt : ix.extension);
      if (action == 2 || emptySeen || !platform::sys::FILE(file)) {
        build.emplace_back(file, i);
        continue;
      }
      auto entries = platform::sys::listDirectory(file);
      if (!entries.empty() && entries[0].size == 0) {
        emptySeen = true;
        build.emplace_back(file, i);
      }
    }
    std::string current = build.empty() ? std::string() : build.back().first;
    try {
      if (!build.empty()) {
        // Files are erased once, ahead of the build, since several tags may be created into the
        // same file below.
        for (const auto& b : build) platform::sys::FERASE(b.first);
        db::DBSELECTAREA(0);
        // Opened exclusively and for writing, into the unused area selected just before.
        bool opened = db::DBUSEAREA(false, engine, tableFile, t->alias.value_or(std::string()), false, false);
        area = opened ? db::SELECT() : 0;
        // Joins the path of engine errors. The handler tells the cases apart by area: 0 means the
        // table did not open, otherwise building failed at the file in current.
        if (area == 0 || db::NETERR()) throw platform::Break{};
        for (const auto& [file, pos] : build) {
          current = file;
          for (const DicTag& tag : aIndex[pos].tags) {
            // The table's own engine name decides: one left to the default is told the order.
            if (message) message(tableFile, t->engine.find("NTX") != std::string::npos ? file : tag.name);
            Value whileBlock, forBlock;
            if (!tag.whileCondition.empty()) whileBlock = platform::toBlock(platform::compileCondition(tag.whileCondition));
            if (!tag.forCondition.empty()) forBlock = platform::toBlock(platform::compileCondition(tag.forCondition));
            // The condition applies to the next ORDCREATE, so it is set for each tag that needs
            // one and left out for plain tags.
            if (!whileBlock.isNil() || !forBlock.isNil() || tag.descending) {
              platform::db::OrderCondition c;
              c.forText = tag.forCondition;
              c.forBlock = forBlock;
              c.whileBlock = whileBlock;
              c.descending = tag.descending;
              db::ORDCONDSET(c);
            }
            if (!db::ORDCREATE(file, tag.name, tag.key, {}, tag.unique)) throw platform::Break{};
          }
        }
      }
    } catch (...) {
      result = false;
      if (oProgress) oProgress->Pause();
      // A table that does not open is reported and then counted as a success. For a failed build
      // the user decides: yes makes the result false and closes the dialog, no lets the run go on.
      if (area == 0) {
        ERRORBOX(sysMsgText(14) + ";File: " + tableFile, "Open Error");
        result = true;
      } else {
        result = !YN_BOX(sysMsgText(15) + ";File: " + current + ";" + sysMsgText(37), "Open Error");
      }
      // The box paused the dialog: a run that goes on needs it running again.
      if (oProgress) {
        if (result) oProgress->Continue();
        else oProgress->Close(Value(false));
      }
    }
  } else if (action == 3) {
    if (message) message(tableFile, "");
    // Packing needs exclusive use, hence the explicit false. OpenDbf also adds the table's
    // indexes, so they are kept in step with the packed records.
    area = OpenDbf(t->symbol, false, oProgress.get());
    if (area != 0) {
      // A pack that fails (a damaged table, a failed write) goes to the program's handler in
      // force, which tells it; nothing is swallowed. With none it passes on to the caller.
      try {
        db::DBPACK();
      } catch (const platform::RuntimeError& failed) {
        // Set before the error is raised again, so the result is already false when a handler
        // answers with Break.
        result = false;
        platform::ErrorObject e = failed.error();
        try {
          (void)platform::raise(e);
        } catch (const platform::Break&) {
        }
      } catch (const platform::Break&) {
        result = false;
      }
    } else {
      result = false;
    }
    // OpenDB may have paused the dialog to show a box.
    if (oProgress) oProgress->Continue();
  }
  // Closes the selected area, so it must run before the caller's area is selected again. When
  // nothing was opened there is nothing to close.
  if (area != 0) db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
  return result;
}

// The object comes back even when reading failed; callers must ask OK() before relying on it.
std::shared_ptr<kvDic> INITDIC(std::string_view dic, const Value& ini, std::optional<std::string> section,
                               std::optional<std::string> defPath) {
  auto d = std::make_shared<kvDic>();
  d->Init(dic, ini, std::move(section), std::move(defPath));
  return d;
}

bool APPINITDIC(std::string_view dic, const Value& ini, std::optional<std::string> section,
                std::optional<std::string> defPath) {
  auto d = INITDIC(dic, ini, std::move(section), std::move(defPath));
  // A dictionary that failed is dropped here, and one registered earlier stays in place.
  if (!d->OK()) return false;
  APPDIC(d);
  return true;
}

}  // namespace vexa2
