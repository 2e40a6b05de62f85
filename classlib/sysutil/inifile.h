#pragma once
// kvInifile: a settings file held in memory as the array of its lines. Entries are read
// by section and key (without regard to case) with a default and an optional type letter
// ("N", "D", "L"), changed in memory, and the file is written back as a whole on request.
//
// The file: "[SECTION]" header lines (read as every settings reader of the system reads
// them, platform::sys::sectionHeaderName), "key=value" entry lines, ";" comment lines; a
// value ends at "//". Lines end with CR LF when written; CR LF, a lone LF or a lone CR all
// end a line when read (settings files are edited with Linux editors too). TAB characters
// and trailing blanks are dropped when read. Each line is decoded on its own: UTF-8, or
// code page 852 as written on the old system; a line that mixes the two keeps its bytes
// (written back unchanged) and gives no value.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "classlib/sysutil/basefile.h"
#include "platform/core/value.h"

namespace vexa2 {

class kvInifile : public kvBaseFile {
  PLATFORM_CLASS();

 public:
  kvInifile() = default;
  // Binds the object to the file (searched for in the current, configuration and system
  // directories when search is set) and reads it; a missing file is created empty.
  // *lineCount: the lines read, -1 when there is no name or the file cannot be created.
  kvInifile& Init(std::string_view file = {}, long* lineCount = nullptr, bool search = true);
  // Reads the file again (a name that exists rebinds the object); the lines read, or -1
  // when there is no such file (the lines in memory are then kept).
  kvInifile& Read(std::string_view file = {}, long* lineCount = nullptr);
  // Writes every line with CR LF, replacing the file (the object's, or the one named);
  // *result: bytes written, -1 on failure.
  kvInifile& Write(std::string_view file = {}, long* result = nullptr);

  // The value of key in section; the default when the section or a value is missing; with
  // no key the section's lines as an array (comments and empty lines left out).
  platform::Value GetEntry(std::string_view section, std::string_view key = {}, const platform::Value& def = {},
                           std::string_view type = {});
  // GetEntry, a directory: a trailing "/" added where there is none.
  platform::Value GetPathEntry(std::string_view section, std::string_view key = {},
                               const platform::Value& def = {});
  // key: a text (one entry), an array of whole "key=value" lines, or NIL (empties the
  // section, or creates it empty). add puts new lines directly after the header.
  kvInifile& SetEntry(std::string_view section, const platform::Value& key, const platform::Value& value = {},
                      bool add = false);
  // Writes only what is missing. False (nothing done) for an empty section name.
  bool SetDefault(std::string_view section, const platform::Value& key, const platform::Value& value = {});
  // The section's non-empty lines as {key, value} pairs.
  std::vector<std::pair<std::string, std::string>> GetSection(std::string_view section, bool upper = true);
  // Removes the section's lines (and its header with header set); false when nothing could
  // be removed (no such section, or its header is the last line).
  bool DeleteSection(std::string_view section, bool header = false);
  // Removes the first line of key in section, or with NIL every line of the section.
  kvInifile& DeleteEntry(std::string_view section, const platform::Value& key = {});
  // The key of line n (1-based): the text before its first "=", trimmed; the whole line
  // when it has none. "" outside the lines.
  std::string EntryNev(long n) const;

  const std::vector<std::string>& Lines() const { return aLines; }

 protected:
  std::vector<std::string> aLines;

 private:
  long header(std::string_view section) const;  // index of the header, -1 when none
  std::size_t sectionEnd(std::size_t header) const;
  std::size_t insertPoint(std::size_t header) const;
  void appendSection(std::string_view section, const platform::Value& key, const std::string& value);
};

// The class of kvInifile.
const platform::ClassInfo& KVINIFILE();
// A settings object on the file, read.
std::shared_ptr<kvInifile> READINI(std::string_view file);
// READINI, kept as the application's settings object.
std::shared_ptr<kvInifile> APPREADINI(std::string_view file);

}  // namespace vexa2
