/*
 * Reads a settings file into ordered sections of ordered lines and writes it back in the same
 * order. load() decodes, trims and sorts each line into the preamble, a section header, an entry
 * or a line kept as text. Two levels of maps, folded section name to section and folded key to
 * line, hold positions in the vectors, so whatever erases an element must rebuild the map beside
 * it. get, set and the remove calls work in memory only, and nothing reaches the disk before
 * save() or saveAs().
 */
#include "platform/sys/ini.h"

#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/text/cp852.h"
#include "platform/text/utf8.h"

namespace platform::sys {

namespace {
std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}
// Whether the bytes hold a well-formed UTF-8 sequence of two or more bytes.
bool holdsUtf8Letter(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t n = utf8::seqLen(c);
    // Lead bytes below 0xC2 could only begin overlong forms, and those above 0xF4 code points past
    // U+10FFFF. A sequence cut off by the end of the line does not count either.
    if (n < 2 || c < 0xC2 || c > 0xF4 || i + n > s.size()) continue;
    bool whole = true;
    for (std::size_t k = 1; k < n && whole; ++k) whole = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (whole) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> sectionHeaderName(std::string_view line) {
  std::size_t b = 0;
  while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
  if (b >= line.size() || line[b] != '[') return std::nullopt;
  const std::size_t close = line.find(']', b + 1);
  return trim(line.substr(b + 1, close == std::string_view::npos ? std::string_view::npos : close - b - 1));
}

std::optional<std::string> settingsLineText(std::string_view raw) {
  if (utf8::isValid(raw)) return std::string(raw);
  if (holdsUtf8Letter(raw)) return std::nullopt;
  return cp852::decode(raw);
}

void IniFile::Section::reindex() {
  // Only entries are indexed; kept lines have no key. Needed after each erase from lines, because
  // the positions behind the erased one move down by one.
  index.clear();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].entry) index.emplace(path::foldCase(lines[i].key), i);
}

IniFile::Section* IniFile::find(std::string_view section) {
  auto it = sectionIndex_.find(path::foldCase(section));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

const IniFile::Section* IniFile::find(std::string_view section) const {
  auto it = sectionIndex_.find(path::foldCase(section));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

// The map is given the size before the push, which is the position the new section will take. The
// returned reference holds only until another section is added, since the vector may then move its
// elements.
IniFile::Section& IniFile::findOrAdd(std::string_view section) {
  auto [it, added] = sectionIndex_.emplace(path::foldCase(section), sections_.size());
  if (added) sections_.push_back({std::string(section), {}, {}});
  return sections_[it->second];
}

bool IniFile::load(std::string_view file) {
  file_ = path::forCreate(file);
  preamble_.clear();
  sections_.clear();
  sectionIndex_.clear();
  repeats_.clear();
  unreadable_.clear();
  auto bytes = readFile(file_);
  if (!bytes) return false;
  std::string_view text = *bytes;
  // A byte order mark left in place would stand before the first "[" and keep that line from being
  // seen as a header. save() does not write the mark back.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Section* current = nullptr;
  std::size_t i = 0, lineNo = 0;
  while (i < text.size()) {
    ++lineNo;
    std::size_t j = text.find('\n', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view undecoded = text.substr(i, j - i);
    if (!undecoded.empty() && undecoded.back() == '\r') undecoded.remove_suffix(1);
    // For a last line without a line end j is the text's size, so i goes one past it and the loop
    // stops.
    i = j + 1;
    // Settings files of the original are CP852, ours UTF-8, and a hand edit may put a line
    // of the one into a file of the other.
    const std::optional<std::string> decoded = settingsLineText(undecoded);
    const std::string_view raw = decoded ? std::string_view(*decoded) : undecoded;
    std::string line = trim(raw);
    if (const auto name = sectionHeaderName(line)) {
      // The lookup must come before findOrAdd, which would create the section and make every
      // header look like a repeat.
      if (find(*name)) repeats_.push_back({*name, {}, lineNo});
      current = &findOrAdd(*name);
      if (!decoded) unreadable_.push_back({*name, {}, lineNo});
      continue;
    }
    auto eq = line.find('=');
    if (!current) {
      preamble_.emplace_back(raw);
    } else if (line.empty() || line[0] == ';' || eq == std::string::npos) {
      current->lines.push_back({{}, {}, std::string(raw), false});
    } else {
      std::string key = trim(line.substr(0, eq));
      std::string value = trim(line.substr(eq + 1));
      if (!decoded) unreadable_.push_back({current->name, key, lineNo});
      // emplace leaves an existing key alone and returns its position. "Port=25" followed by
      // "port=26" therefore stays one line, spelt "Port", with the value 26, and the repeat is
      // recorded as "port".
      auto [it, added] = current->index.emplace(path::foldCase(key), current->lines.size());
      if (added) {
        current->lines.push_back({key, value, {}, true});
      } else {
        current->lines[it->second].value = value;  // a repeated key: the last one counts
        repeats_.push_back({current->name, key, lineNo});
      }
    }
  }
  // The empty lines that end a section are the separator save() writes.
  for (auto& s : sections_)
    while (!s.lines.empty() && !s.lines.back().entry && trim(s.lines.back().text).empty()) s.lines.pop_back();
  // The lines dropped above are not entries and stand at the end, so the positions in each index
  // stay right.
  return true;
}

bool IniFile::save() const {
  if (file_.empty()) return false;
  std::string out;
  for (const auto& l : preamble_) out += l + "\r\n";
  for (const auto& s : sections_) {
    out += "[" + s.name + "]\r\n";
    for (const auto& l : s.lines) out += (l.entry ? l.key + "=" + l.value : l.text) + "\r\n";
    // One empty line closes each section. load() strips it again, so repeated loading and saving
    // does not pile up empty lines.
    out += "\r\n";
  }
  return writeFile(file_, out);
}

bool IniFile::saveAs(std::string_view file) {
  // The store stays bound to the new name, so later save() calls write there too, even if this one
  // fails.
  file_ = path::forCreate(file);
  return save();
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
  if (const Section* s = find(section)) {
    auto it = s->index.find(path::foldCase(key));
    if (it != s->index.end()) return s->lines[it->second].value;
  }
  return std::nullopt;
}

std::string IniFile::value(std::string_view section, std::string_view key, std::string_view def) const {
  auto v = get(section, key);
  return v ? *v : std::string(def);
}

void IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
  Section& s = findOrAdd(section);
  // A line break in a value would start a new key when read back.
  std::string v(value);
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  // An existing key keeps its place and its spelling and only its value changes; a new one goes to
  // the end of the section, behind any comments there.
  auto [it, added] = s.index.emplace(path::foldCase(key), s.lines.size());
  if (added) s.lines.push_back({std::string(key), v, {}, true});
  else s.lines[it->second].value = v;
}

bool IniFile::removeKey(std::string_view section, std::string_view key) {
  Section* s = find(section);
  if (!s) return false;
  auto it = s->index.find(path::foldCase(key));
  if (it == s->index.end()) return false;
  // The erase must come before reindex(), which reads the positions from the lines as they then
  // stand.
  s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(it->second));
  s->reindex();
  return true;
}

bool IniFile::removeSection(std::string_view section) {
  auto it = sectionIndex_.find(path::foldCase(section));
  if (it == sectionIndex_.end()) return false;
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(it->second));
  // Every section behind the erased one has moved down, so the whole map is built anew. The key
  // indexes inside the sections count their own lines and are not affected.
  sectionIndex_.clear();
  for (std::size_t i = 0; i < sections_.size(); ++i) sectionIndex_.emplace(path::foldCase(sections_[i].name), i);
  return true;
}

bool IniFile::hasSection(std::string_view section) const { return find(section) != nullptr; }

std::vector<std::string> IniFile::sections() const {
  std::vector<std::string> out;
  for (const auto& s : sections_) out.push_back(s.name);
  return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
  std::vector<std::string> out;
  if (const Section* s = find(section))
    for (const auto& l : s->lines)
      if (l.entry) out.push_back(l.key);
  return out;
}

std::string GETINIFILE(std::string_view name) {
  if (name.empty()) return {};
  const bool hasFolder = name.find_first_of(":\\/") != std::string_view::npos;
  std::string here = path::resolve(name);
  // A name with a folder or drive is settled here whether or not the file exists; only a bare name
  // goes on to the configuration folders.
  if (hasFolder || FILE(here)) return here;
  for (const std::string& dir : {userConfigDirectory(), systemConfigDirectory()}) {
    std::string candidate = path::resolve(dir + std::string(name));
    if (FILE(candidate)) return candidate;
  }
  return std::string(name);
}

}  // namespace platform::sys
