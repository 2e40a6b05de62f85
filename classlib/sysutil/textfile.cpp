#include "classlib/sysutil/textfile.h"

#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appsvc/textsplit.h"
#include "classlib/sysutil/file.h"
#include "platform/sys/files.h"
#include "platform/sys/oscause.h"
#include "platform/text/strings.h"

namespace vexa2 {

namespace {
// The file's message, with the cause the file functions left in Hungarian; a failed write
// (message 15) with what to do before trying again.
void fileBox(int message, std::string_view file) {
  namespace sys = platform::sys;
  const int code = sys::FERROR();
  std::string text = sysMsgText(message) + " <" + std::string(file) + ">";
  // Appended rather than concatenated: GCC 12 warns falsely on ";" + a temporary string.
  if (message == 15 && code != 0)
    text.append(";").append(sys::failedWriteCause(std::string(file), code)).append(";")
        .append(sys::failedWriteRemedy(code)).append(" próbálja újra.");
  else if (code != 0)
    text.append(";").append(sys::failureCause(code));
  ERRORBOX(text, sysMsgText(13));
}

void removeAll(std::string& text, std::string_view what) {
  if (what.empty()) return;
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (;;) {
    std::size_t p = text.find(what, start);
    if (p == std::string::npos) break;
    out.append(text, start, p - start);
    start = p + what.size();
  }
  out.append(text, start, std::string::npos);
  text = std::move(out);
}
}  // namespace

std::vector<std::string> splitLinesEx(std::string text, const std::vector<std::string>& removals, int trimMode,
                                      std::string_view delimiter) {
  for (const std::string& r : removals) removeAll(text, r);
  return ASTREXTRACT(text, delimiter, trimMode);
}

std::vector<std::string> AFILEREADEX(std::string_view file, const std::optional<std::vector<std::string>>& removals,
                                     int trimMode, bool* ok, std::string_view delimiter) {
  if (!platform::sys::FILE(file)) {
    fileBox(12, file);
    if (ok) *ok = false;
    return {};
  }
  std::optional<std::string> text = platform::sys::readFile(file);
  if (!text) {
    // It exists but cannot be read: the same answer as a file that cannot be opened.
    fileBox(14, file);
    if (ok) *ok = false;
    return {};
  }
  static const std::vector<std::string> defaults = {"\n", "\t"};
  if (ok) *ok = true;
  return splitLinesEx(std::move(*text), removals ? *removals : defaults, trimMode, delimiter);
}

std::vector<std::string> AFILEREAD(std::string_view file, int handle, bool* ok) {
  if (ok) *ok = true;
  std::vector<std::string> lines;
  kvFile f;
  f.Init();
  bool byName = !file.empty();
  if (byName) {
    if (!platform::sys::FILE(file)) {
      fileBox(12, file);
      if (ok) *ok = false;
      return lines;
    }
    f.Open(file, 0);
    if (f.Error() != 0) {
      fileBox(14, file);
      if (ok) *ok = false;
      return lines;
    }
  } else if (handle >= 0) {
    f.Handle(handle);
  } else {
    return lines;
  }
  while (!f.Eof()) lines.push_back(platform::RTRIM(f.ReadLine()));
  if (byName) f.Close();
  return lines;
}

long AFILEWRITE(std::string_view file, const std::vector<std::string>& lines, bool asIs, std::optional<long> first,
                std::optional<long> last, int handle) {
  const long len = static_cast<long>(lines.size());
  long from = !first || *first > len ? 1 : *first;
  long to = !last || *last > len ? len : *last;
  if (from < 1) from = 1;
  std::string bytes;
  for (long i = from; i <= to; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i - 1)];
    bytes += line;
    if (!asIs && (line.empty() || line.back() != '\n')) bytes += "\r\n";
  }
  if (!file.empty()) {
    // The file is replaced as a whole through a temporary name: a full disk or a failed
    // write leaves the old contents, never a settings file cut in half.
    if (!platform::sys::writeFile(file, bytes)) {
      fileBox(15, file);
      return -1;
    }
    return static_cast<long>(bytes.size());
  }
  if (handle < 0) return -1;
  kvFile f;
  f.Init();
  f.Handle(handle);
  // Writing starts at the start of the line that holds the handle's position.
  f.Goto(f.Recno());
  return f.Write(bytes);
}

}  // namespace vexa2
