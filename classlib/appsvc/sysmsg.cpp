#include "classlib/appsvc/sysmsg.h"

#include <atomic>
#include <map>

namespace vexa2 {

namespace {
std::atomic<int> g_language{lang::Hungarian};

struct Texts {
  const char* hungarian;
  const char* english;
};
const std::map<int, Texts>& table() {
  static const std::map<int, Texts> t = {
      {12, {"Nem találom a fájlt!", "Can not find file!"}},
      {13, {"Hiba", "Error"}},
      {14, {"Nem tudom megnyitni a fájlt!", "Can not open file!"}},
      {15, {"Nem tudom létrehozni a fájlt!", "Can not create file!"}},
      {37, {"Kilép a programból?", "Quit application?"}},
  };
  return t;
}
}  // namespace

int sysMsgLanguage() { return g_language; }
void setSysMsgLanguage(int column) { g_language = column; }

std::string GETSYSMSG(int n, int column) {
  if (column == 0) column = g_language;
  auto it = table().find(n);
  if (it == table().end()) return {};
  if (column == lang::Hungarian) return it->second.hungarian;
  if (column == lang::English) return it->second.english;
  return {};
}

}  // namespace vexa2
