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
}  // namespace

IniFile::Section* IniFile::find(std::string_view section) {
  for (auto& s : sections_)
    if (path::equalsNoCase(s.name, section)) return &s;
  return nullptr;
}

const IniFile::Section* IniFile::find(std::string_view section) const {
  for (const auto& s : sections_)
    if (path::equalsNoCase(s.name, section)) return &s;
  return nullptr;
}

bool IniFile::load(std::string_view file) {
  file_ = path::forCreate(file);
  sections_.clear();
  auto bytes = readFile(file_);
  if (!bytes) return false;
  // Settings files migrated from the original are CP852; ours are UTF-8.
  if (!utf8::isValid(*bytes)) *bytes = cp852::decode(*bytes);
  std::string_view text = *bytes;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Section* current = nullptr;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find('\n', i);
    if (j == std::string_view::npos) j = text.size();
    std::string line = trim(text.substr(i, j - i));
    i = j + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      auto close = line.find(']');
      std::string name = trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      current = find(name);
      if (!current) {
        sections_.push_back({name, {}});
        current = &sections_.back();
      }
      continue;
    }
    auto eq = line.find('=');
    if (!current || eq == std::string::npos) continue;
    std::string key = trim(line.substr(0, eq));
    std::string value = trim(line.substr(eq + 1));
    bool replaced = false;
    for (auto& e : current->entries)
      if (path::equalsNoCase(e.key, key)) {
        e.value = value;  // a repeated key: the last one counts
        replaced = true;
      }
    if (!replaced) current->entries.push_back({key, value});
  }
  return true;
}

bool IniFile::save() const {
  if (file_.empty()) return false;
  std::string out;
  for (const auto& s : sections_) {
    out += "[" + s.name + "]\r\n";
    for (const auto& e : s.entries) out += e.key + "=" + e.value + "\r\n";
    out += "\r\n";
  }
  return writeFile(file_, out);
}

bool IniFile::saveAs(std::string_view file) {
  file_ = path::forCreate(file);
  return save();
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
  if (const Section* s = find(section))
    for (const auto& e : s->entries)
      if (path::equalsNoCase(e.key, key)) return e.value;
  return std::nullopt;
}

std::string IniFile::value(std::string_view section, std::string_view key, std::string_view def) const {
  auto v = get(section, key);
  return v ? *v : std::string(def);
}

void IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
  Section* s = find(section);
  if (!s) {
    sections_.push_back({std::string(section), {}});
    s = &sections_.back();
  }
  // A line break in a value would start a new key when read back.
  std::string v(value);
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  for (auto& e : s->entries)
    if (path::equalsNoCase(e.key, key)) {
      e.value = v;
      return;
    }
  s->entries.push_back({std::string(key), v});
}

bool IniFile::removeKey(std::string_view section, std::string_view key) {
  Section* s = find(section);
  if (!s) return false;
  for (auto it = s->entries.begin(); it != s->entries.end(); ++it)
    if (path::equalsNoCase(it->key, key)) {
      s->entries.erase(it);
      return true;
    }
  return false;
}

bool IniFile::removeSection(std::string_view section) {
  for (auto it = sections_.begin(); it != sections_.end(); ++it)
    if (path::equalsNoCase(it->name, section)) {
      sections_.erase(it);
      return true;
    }
  return false;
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
    for (const auto& e : s->entries) out.push_back(e.key);
  return out;
}

std::string GETINIFILE(std::string_view name) {
  if (name.empty()) return {};
  const bool hasFolder = name.find_first_of(":\\/") != std::string_view::npos;
  std::string here = path::resolve(name);
  if (hasFolder || FILE(here)) return here;
  for (const std::string& dir : {userConfigDirectory(), systemConfigDirectory()}) {
    std::string candidate = path::resolve(dir + std::string(name));
    if (FILE(candidate)) return candidate;
  }
  return std::string(name);
}

}  // namespace platform::sys
