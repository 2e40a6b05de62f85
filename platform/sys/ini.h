#pragma once
// A small INI store for the system's own settings files (drive map, mail route, the
// registry stand-in): sections and keys found without regard to case (through maps, so a
// file of many thousand keys loads in linear time), order and comments kept, written as
// UTF-8 with CR LF line ends through a temporary name. LF-only files read as
// well. A file that is not valid UTF-8 is read as CP852 (migrated from the original).

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::sys {

class IniFile {
 public:
  IniFile() = default;
  // Reads the file (found case-insensitively); false when it cannot be read, leaving the
  // store empty but bound to the name, so that save() creates it.
  bool load(std::string_view file);
  // Writes the whole store; false on failure (the old file is then left intact).
  bool save() const;
  bool saveAs(std::string_view file);
  const std::string& fileName() const { return file_; }

  std::optional<std::string> get(std::string_view section, std::string_view key) const;
  std::string value(std::string_view section, std::string_view key, std::string_view def = {}) const;
  void set(std::string_view section, std::string_view key, std::string_view value);
  bool removeKey(std::string_view section, std::string_view key);
  bool removeSection(std::string_view section);
  bool hasSection(std::string_view section) const;
  std::vector<std::string> sections() const;
  // Keys of a section in file order (as spelt in the file).
  std::vector<std::string> keys(std::string_view section) const;

  // What the last load() found a second time, in file order: a section header (key empty;
  // the two parts are read as one section) or a key within one section (the last value
  // counts). line is the 1-based line of the second one. Callers for which a repeat makes
  // the file ambiguous refuse it by this.
  struct Repeat {
    std::string section;
    std::string key;
    std::size_t line = 0;
  };
  const std::vector<Repeat>& repeats() const { return repeats_; }

 private:
  // A line of a section: an entry, or a line kept as read (a comment, an empty line inside
  // the section, a line without "=") and written back unchanged.
  struct Line {
    std::string key, value;
    std::string text;
    bool entry = true;
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
    std::unordered_map<std::string, std::size_t> index;  // folded key -> line
    void reindex();
  };
  Section* find(std::string_view section);
  const Section* find(std::string_view section) const;
  Section& findOrAdd(std::string_view section);
  std::string file_;
  std::vector<std::string> preamble_;  // lines before the first section, kept as read
  std::vector<Section> sections_;
  std::unordered_map<std::string, std::size_t> sectionIndex_;  // folded name -> section
  std::vector<Repeat> repeats_;
};

// The settings file a name stands for: "" for ""; a name with a folder or drive, or an
// existing file, as given (normalized); else the first existing one of the current
// directory, the user's configuration folder and the system's; else the name unchanged.
std::string GETINIFILE(std::string_view name);

}  // namespace platform::sys
