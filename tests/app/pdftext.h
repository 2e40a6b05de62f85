#pragma once
// What the program's print tests read back: a file's bytes, the text of a printed PDF by
// pdftotext (pages separated by form feeds), and a text with its runs of blanks squeezed.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace apptest {

inline std::string readFile(const std::string& path) {
  std::string s;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

inline std::string pdfText(const std::string& pdf) {
  const std::string out = pdf + ".txt";
  const std::string cmd = "pdftotext -layout '" + pdf + "' '" + out + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  return readFile(out);
}

// Blanks squeezed to one, so that texts match whatever the layout's spacing.
inline std::string squeezed(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

}  // namespace apptest
