/*
 * Cuts texts into pieces: a line into lines that fit a width, a delimited text into parts, a file
 * path into drive, directory, name and extension. No call leaves anything behind for the next one.
 * Widths come from the caller's measuring function alone, so a wrapped result holds only for the
 * font that function measures with.
 */
#include "classlib/appsvc/textsplit.h"

#include "platform/text/strings.h"

namespace vexa2 {

double readableLineWidth(const std::function<double(const std::string&)>& width) {
  static const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
  // The alphabet is measured as one text and shared out over its 26 letters: if it measures 130, a
  // letter averages 5 and the limit is 350.
  return width(alphabet) * 70 / double(alphabet.size());
}

std::vector<std::string> wrapToWidth(const std::string& line, double maxWidth,
                                     const std::function<double(const std::string&)>& width) {
  // A fitting line keeps its blanks; the loop below shrinks runs of blanks to one and drops those
  // at either end.
  if (width(line) <= maxWidth) return {line};
  std::vector<std::string> out;
  std::string current;
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t blank = line.find(' ', start);
    const std::size_t end = blank == std::string::npos ? line.size() : blank;
    const std::string word = line.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    const std::string joined = current.empty() ? word : current + " " + word;
    // The first word is taken whatever its width, so no empty line is pushed before an overlong
    // word. With every character 1 wide and a limit of 7, "aa bbb cccc" becomes "aa bbb" and
    // "cccc".
    if (current.empty() || width(joined) <= maxWidth) {
      current = joined;
    } else {
      out.push_back(current);
      current = word;
    }
  }
  // A line of blanks alone that is too wide still gives one empty line, so the result has at least
  // one entry.
  if (!current.empty() || out.empty()) out.push_back(current);
  return out;
}

bool isBoxLineBreak(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  if (text[at] == '\r') return true;
  return text[at] == ';' && (at + 1 >= text.size() || text[at + 1] != ' ');
}

std::vector<std::string> ASTREXTRACT(std::string_view text, std::string_view delimiter, int trimMode) {
  std::vector<std::string> parts;
  auto trimmed = [trimMode](std::string_view s) {
    switch (trimMode) {
      case 1: return platform::RTRIM(s);
      case 2: return platform::LTRIM(s);
      case 3: return platform::ALLTRIM(s);
      default: return std::string(s);
    }
  };
  // Without a delimiter the whole text is the single part, trimmed like the others.
  if (delimiter.empty()) {
    if (!text.empty()) parts.push_back(trimmed(text));
    return parts;
  }
  // The delimiter is one character: its whole UTF-8 sequence.
  std::size_t dlen = 1;
  // The lead byte tells the length of the UTF-8 sequence; further characters of the delimiter are
  // ignored.
  unsigned char lead = static_cast<unsigned char>(delimiter[0]);
  if (lead >= 0xF0) dlen = 4;
  else if (lead >= 0xE0) dlen = 3;
  else if (lead >= 0xC0) dlen = 2;
  std::string_view delim = delimiter.substr(0, dlen);
  std::size_t start = 0;
  // With "," the text "a,,b," gives "a", "" and "b": start then equals the text size and nothing
  // is added.
  while (start <= text.size()) {
    std::size_t p = text.find(delim, start);
    if (p == std::string_view::npos) {
      if (start < text.size()) parts.push_back(trimmed(text.substr(start)));
      break;
    }
    parts.push_back(trimmed(text.substr(start, p - start)));
    start = p + delim.size();
  }
  return parts;
}

namespace {
bool isSep(char c) { return c == '/' || c == '\\'; }

std::size_t lastSep(std::string_view s) {
  for (std::size_t i = s.size(); i > 0; --i)
    if (isSep(s[i - 1])) return i - 1;
  return std::string_view::npos;
}

void splitNameExt(std::string_view file, PathParts& out) {
  // The last dot counts: "a.tar.gz" gives "a.tar" and ".gz", while ".cfg" has an empty name.
  std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) {
    out.name = std::string(file);
  } else {
    out.name = std::string(file.substr(0, dot));
    out.extension = std::string(file.substr(dot));
  }
}
}  // namespace

PathParts SPLITPATH(std::string_view path) {
  PathParts out;
  const bool network = path.size() >= 2 && isSep(path[0]) && isSep(path[1]);
  if (!network) {
    const std::size_t sep = lastSep(path);
    if (sep == std::string_view::npos) {
      // No separator: all name, even with a colon in it.
      splitNameExt(path, out);
      return out;
    }
    std::string_view dir = path.substr(0, sep + 1);
    if (const std::size_t colon = path.rfind(':'); colon != std::string_view::npos) {
      // The colon is looked for in the whole path and may lie behind the last separator; the clamp
      // keeps the substr below within the directory, as it throws past the end.
      const std::size_t cut = std::min(colon + 1, dir.size());
      out.drive = std::string(dir.substr(0, cut));
      dir = dir.substr(cut);
    }
    out.directory = std::string(dir);
    splitNameExt(path.substr(sep + 1), out);
    return out;
  }
  std::string_view rest = path.substr(2);
  std::size_t first = std::string_view::npos;
  for (std::size_t i = 0; i < rest.size(); ++i)
    if (isSep(rest[i])) {
      first = i;
      break;
    }
  if (first != std::string_view::npos) {
    out.drive = std::string(path.substr(0, 2 + first));
    rest = rest.substr(first);
  }
  // A network rest without any dot is all directory.
  std::size_t sep = lastSep(rest);
  // The dot is looked for after the server is cut off: "//srv/share/a.txt" gives "//srv",
  // "/share/", "a" and ".txt", while "//srv/share" leaves "/share" as directory.
  const std::size_t end = rest.find('.') == std::string_view::npos ? rest.size() : (sep == std::string_view::npos ? 0 : sep + 1);
  if (end > 0) {
    out.directory = std::string(rest.substr(0, end));
    splitNameExt(rest.substr(end), out);
  } else {
    splitNameExt(rest, out);
  }
  return out;
}

}  // namespace vexa2
