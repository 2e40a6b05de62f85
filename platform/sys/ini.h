#pragma once
// A small INI store for the system's own settings files (drive map, mail route, the
// registry stand-in): sections and keys found without regard to case (through maps, so a
// file of many thousand keys loads in linear time), order and comments kept, written as
// UTF-8 with CR LF line ends through a temporary name. LF-only files read as
// well. Each line is decoded on its own (settingsLineText): a CP852 comment does not turn
// the UTF-8 paths of the other lines into other letters.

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
  // The entry lines the last load() could not read (settingsLineText), in file order; their
  // bytes are kept as read and written back unchanged, and their values are what stands
  // there, not a guess. Callers for which such a value matters refuse the file by this.
  const std::vector<Repeat>& unreadable() const { return unreadable_; }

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
  std::vector<Repeat> unreadable_;
};

// The one reading of a section header, for every reader and writer of settings files: a
// line whose first character other than a blank or TAB is "["; the name is what stands
// up to the first "]" (to the line's end without one) less its surrounding blanks, and
// whatever follows the "]" (a comment) is ignored. nullopt for every other line.
std::optional<std::string> sectionHeaderName(std::string_view line);

// One line of a settings file as UTF-8. A line that is well-formed UTF-8 is taken as it is;
// a line with no UTF-8 sequence of several bytes at all is code page 852 (the files of the
// old system, and a stray byte typed in another code page); a line that holds both UTF-8
// letters and bytes that are no UTF-8 cannot be read either way: nullopt.
std::optional<std::string> settingsLineText(std::string_view raw);

// The settings file a name stands for: "" for ""; a name with a folder or drive, or an
// existing file, as given (normalized); else the first existing one of the current
// directory, the user's configuration folder and the system's; else the name unchanged.
std::string GETINIFILE(std::string_view name);

}  // namespace platform::sys
