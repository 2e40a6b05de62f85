#include "classlib/sysutil/strhelpers.h"

#include <algorithm>
#include <atomic>

#include <QGuiApplication>

#include "classlib/sysutil/winapi.h"
#include "platform/gui/events.h"
#include "platform/text/utf8.h"

namespace vexa2 {

namespace {

// The helpers work on characters, so texts are taken apart into code points once.
std::u32string chars(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) out.push_back(platform::utf8::next(s, i));
  return out;
}

std::string text(const std::u32string& s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) platform::utf8::append(out, c);
  return out;
}

// Does needle occur in hay at index i (the end of hay is a mismatch)?
bool matchAt(const std::u32string& hay, std::size_t i, const std::u32string& needle) {
  if (needle.size() > hay.size() - i) return false;
  return hay.compare(i, needle.size(), needle) == 0;
}

bool isLower(char32_t c) { return c >= U'a' && c <= U'z'; }
bool isUpper(char32_t c) { return c >= U'A' && c <= U'Z'; }

std::atomic<int (*)()> g_keyState{nullptr};

}  // namespace

long CHRCOUNT(std::string_view search, std::string_view s) {
  if (search.empty()) return 0;
  std::u32string t = chars(s);
  char32_t c = chars(search)[0];
  long n = 0;
  for (char32_t x : t)
    if (x == c) ++n;
  return n;
}

long ATNEXT(std::string_view search, std::string_view s, long n) {
  if (search.empty() || n < 1) return 0;
  std::u32string t = chars(s);
  char32_t c = chars(search)[0];
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] == c && --n == 0) return static_cast<long>(i + 1);
  return 0;
}

long RATNEXT(std::string_view search, std::string_view s, long n) {
  if (search.empty() || n < 1) return 0;
  std::u32string t = chars(s);
  char32_t c = chars(search)[0];
  for (std::size_t i = t.size(); i > 0; --i)
    if (t[i - 1] == c && --n == 0) return static_cast<long>(i);
  return 0;
}

long STRATNEXT(std::string_view search, std::string_view s, long n) {
  if (search.empty() || n < 1) return 0;
  std::u32string t = chars(s), w = chars(search);
  for (std::size_t i = 0; i < t.size(); ++i)
    if (matchAt(t, i, w) && --n == 0) return static_cast<long>(i + 1);
  return 0;
}

long STRATX(std::string_view search, std::string_view s, long skip) {
  std::u32string t = chars(s), w = chars(search);
  if (w.empty() || skip < 0 || static_cast<std::size_t>(skip) >= t.size()) return 0;
  for (std::size_t i = static_cast<std::size_t>(skip); i < t.size(); ++i)
    if (matchAt(t, i, w)) return static_cast<long>(i + 1);
  return 0;
}

long WORDATNEXT(std::string_view word, std::string_view s, long n, std::string_view extraDelims) {
  if (word.empty() || n < 1) return 0;
  std::u32string t = chars(s), w = chars(word), extra = chars(extraDelims);
  auto delim = [&](char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || extra.find(c) != std::u32string::npos;
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i > 0 && !delim(t[i - 1])) continue;
    if (!matchAt(t, i, w)) continue;
    std::size_t after = i + w.size();
    if (after < t.size() && !delim(t[after])) continue;
    if (--n == 0) return static_cast<long>(i + 1);
  }
  return 0;
}

long STRCOUNT(std::string_view search, std::string_view s) {
  std::u32string t = chars(s), w = chars(search);
  if (w.empty()) return 0;
  long n = 0;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (matchAt(t, i, w)) ++n;
  return n;
}

std::string CHRSWAP(std::string_view s, std::string_view find, std::string_view replacement) {
  if (find.empty()) return std::string(s);
  // Whole UTF-8 sequences compare byte for byte, so a byte scan finds exactly the
  // character matches.
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    if (s.compare(i, find.size(), find) == 0 && s.size() - i >= find.size()) {
      out.append(replacement);
      i += find.size();
    } else {
      std::size_t len = platform::utf8::seqLen(static_cast<unsigned char>(s[i]));
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string STREXTRACT(std::string_view s, std::string_view separator, long n) {
  if (n < 0) return {};
  std::u32string t = chars(s);
  if (separator.empty()) return n <= 1 ? std::string(s) : std::string();
  char32_t sep = chars(separator)[0];
  std::size_t start = 0;
  for (long k = 1; k < n; ++k) {
    std::size_t p = t.find(sep, start);
    if (p == std::u32string::npos) return {};
    start = p + 1;
  }
  std::size_t end = t.find(sep, start);
  return text(t.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start));
}

std::string STRSWAP(std::string_view s, std::string_view delimiters, long n, std::string_view newText) {
  if (n < 1 || delimiters.empty()) return std::string(s);
  std::u32string t = chars(s), d = chars(delimiters);
  char32_t open = d[0], close = d.size() > 1 ? d[1] : d[0];
  std::size_t start = 0;
  for (long k = 1; k < n; ++k) {
    std::size_t p = t.find(open, start);
    if (p == std::u32string::npos) return std::string(s);
    start = p + 1;
  }
  std::size_t end = t.find(close, start);
  std::string out = text(t.substr(0, start));
  out.append(newText);
  if (end != std::u32string::npos) out += text(t.substr(end));
  return out;
}

std::string CHARPOS(std::string_view s, long pos) {
  if (pos < 1) return {};
  return std::string(platform::utf8::sub(s, static_cast<std::size_t>(pos - 1), 1));
}

std::string CAPFIRST(std::string_view s) {
  std::u32string t = chars(s);
  bool start = true;
  for (char32_t& c : t) {
    if (c == U' ') {
      start = true;
      continue;
    }
    if (start && isLower(c)) c -= 32;
    else if (!start && isUpper(c)) c += 32;
    start = false;
  }
  return text(t);
}

std::string CAPITALIZE(std::string_view s) {
  std::u32string t = chars(s);
  bool start = true;
  for (char32_t& c : t) {
    if (c == U' ') {
      start = true;
      continue;
    }
    if (start && isLower(c)) c -= 32;
    start = false;
  }
  return text(t);
}

// A position past the end (the entry field passes the column under the mouse) counts as
// the last character, so a double click behind the text marks its last run.
long GETWORDSTART(std::string_view s, long pos) {
  std::u32string t = chars(s);
  if (pos < 1 || t.empty()) return 1;
  std::size_t i = std::min(static_cast<std::size_t>(pos), t.size()) - 1;
  bool blank = t[i] == U' ';
  while (i > 0 && (t[i - 1] == U' ') == blank) --i;
  return static_cast<long>(i + 1);
}

long GETWORDEND(std::string_view s, long pos) {
  std::u32string t = chars(s);
  if (t.empty()) return 1;
  std::size_t i = pos < 1 ? 0 : std::min(static_cast<std::size_t>(pos), t.size()) - 1;
  bool blank = pos < 1 ? false : t[i] == U' ';
  while (i < t.size() && (t[i] == U' ') == blank) ++i;
  return static_cast<long>(i + 1);
}

void setKeyStateSource(int (*modifiers)()) { g_keyState = modifiers; }

namespace {
// Only the GUI thread of a GUI application may ask the window system.
bool onGuiThread() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr && platform::gui::isGuiThread();
}

// The keys held down at this moment, as the window system tells; other threads, and a
// program without a GUI, see the keys up.
int modifiers() {
  if (auto f = g_keyState.load()) return f();
  if (!onGuiThread()) return 0;
  Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0);
}
}  // namespace

int GETSHIFTSTATE() { return modifiers() & 1 ? 1 : 0; }
int GETCTRLSTATE() { return modifiers() & 2 ? 1 : 0; }

long APIRGB(long red, long green, long blue) {
  return (red & 0xFF) + (green & 0xFF) * 256 + (blue & 0xFF) * 65536;
}
long APIGETRVALUE(long colour) { return colour & 0xFF; }
long APIGETGVALUE(long colour) { return (colour >> 8) & 0xFF; }
long APIGETBVALUE(long colour) { return (colour >> 16) & 0xFF; }

// The metrics of the font of a fresh drawing context of the window (0: the screen), as
// the GUI layer measures them; zeros where the calls fail.
std::array<long, 20> APIGETTEXTMETRICS(long window) {
  std::array<long, 20> out{};
  // Without the window system (or off its thread) there is no font to measure.
  if (!onGuiThread()) return out;
  const long dc = APIGETDC(window);
  std::vector<platform::Value> args{platform::Value(dc), platform::Value::array()};
  if (callSystem("GDI32", "GetTextMetricsA", args).value_or(platform::Value(0)).numOr(0) != 0 && args[1].isArray())
    for (std::size_t i = 0; i < out.size() && i < args[1].items().size(); ++i)
      out[i] = static_cast<long>(args[1].items()[i].numOr(0));
  APIRELEASEDC(window, dc);
  return out;
}

}  // namespace vexa2
