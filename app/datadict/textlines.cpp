/*
 * Loads a text file whole, cuts it into numbered lines and checks a line's bytes. The lines and
 * trimmed pieces are views, so the string readTextFile returned must outlive them. Errors carry
 * the source and the line number, with 0 for the file as a whole.
 */
#include "app/datadict/textlines.h"

#include <fstream>
#include <sstream>

#include "app/datadict/catalogue.h"

namespace dorvanw::datadict {

std::vector<TextLine> splitLines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<TextLine> lines;
  int number = 0;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank lines are kept so that the numbers match the file: "a\n\nb\n" gives 1 "a", 2 "", 3
    // "b", and the final line end adds no fourth.
    lines.push_back({++number, line});
  }
  return lines;
}

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

void checkCharacters(const std::string& source, int line, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t') throw DataTextError(source, line, "vezérlőkarakter áll a sorban");
    if (c == 0x7F) throw DataTextError(source, line, "vezérlőkarakter áll a sorban");
    // The lead byte tells how many bytes follow. 0x80 to 0xC1 and anything above 0xF4 cannot start
    // a character.
    int extra = 0;
    if (c < 0x80) extra = 0;
    else if (c >= 0xC2 && c <= 0xDF) extra = 1;
    else if (c >= 0xE0 && c <= 0xEF) extra = 2;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3;
    else throw DataTextError(source, line, "a sor nem érvényes UTF-8 szöveg");
    // Stops a character cut off at the line's end before the loop below would read past it.
    if (i + extra >= text.size() && extra > 0)
      throw DataTextError(source, line, "a sor nem érvényes UTF-8 szöveg");
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) throw DataTextError(source, line, "a sor nem érvényes UTF-8 szöveg");
    }
    i += 1 + extra;
  }
}

std::string readTextFile(const std::string& path) {
  // Binary mode leaves the bytes as they are; splitLines drops the "\r" itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataTextError(path, 0, "a fájl nem nyitható meg vagy nem olvasható");
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw DataTextError(path, 0, "a fájl nem nyitható meg vagy nem olvasható");
  return ss.str();
}

}  // namespace dorvanw::datadict
