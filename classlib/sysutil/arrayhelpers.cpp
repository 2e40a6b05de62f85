#include "classlib/sysutil/arrayhelpers.h"

#include "platform/text/strings.h"

namespace vexa2 {

using platform::Value;

Value ADELEX(const Value& a, long pos) {
  if (!a.isArray()) return a;
  auto& items = a.items();
  if (pos >= 1 && static_cast<std::size_t>(pos) <= items.size()) items.erase(items.begin() + (pos - 1));
  return a;
}

Value AINSEX(const Value& a, long pos, Value v) {
  if (!a.isArray()) return a;
  auto& items = a.items();
  if (pos >= 1 && static_cast<std::size_t>(pos) <= items.size() + 1)
    items.insert(items.begin() + (pos - 1), std::move(v));
  return a;
}

namespace {

// The 1-based range [first, last] clipped to the array; first below 1 starts at 1 (the
// elements before the array do not exist).
struct Range {
  long first = 1, last = 0;
};
Range range(const Value& a, long first, std::optional<long> last) {
  Range r;
  if (!a.isArray()) return r;
  long len = static_cast<long>(a.items().size());
  r.first = first < 1 ? 1 : first;
  r.last = !last || *last > len ? len : *last;
  return r;
}

// Position of the best number (larger when wantMax), 0 when none.
long bestNumber(const Value& a, long first, std::optional<long> last, bool wantMax) {
  Range r = range(a, first, last);
  long best = 0;
  double bestValue = 0;
  for (long i = r.first; i <= r.last; ++i) {
    const Value& v = a.items()[static_cast<std::size_t>(i - 1)];
    if (!v.isNumber() || v.isMemo()) continue;
    if (best == 0 || (wantMax ? v.num() > bestValue : v.num() < bestValue)) {
      best = i;
      bestValue = v.num();
    }
  }
  return best;
}

// Position of the best text by length, 0 when none. The longest starts from a length of
// 0, so an empty text never wins; the shortest takes the first text it meets.
long bestText(const Value& a, long first, std::optional<long> last, bool wantMax) {
  Range r = range(a, first, last);
  long best = 0;
  std::size_t bestLen = 0;
  for (long i = r.first; i <= r.last; ++i) {
    const Value& v = a.items()[static_cast<std::size_t>(i - 1)];
    if (!v.isText() || v.isMemo()) continue;
    std::size_t len = platform::LEN(v.text());
    if (wantMax ? len > bestLen : (best == 0 || len < bestLen)) {
      best = i;
      bestLen = len;
    }
  }
  return best;
}

const Value& at(const Value& a, long pos) { return a.items()[static_cast<std::size_t>(pos - 1)]; }

}  // namespace

double AMAX(const Value& a, long first, std::optional<long> last) {
  long p = bestNumber(a, first, last, true);
  return p ? at(a, p).num() : 0;
}
long AMAXN(const Value& a, long first, std::optional<long> last) { return bestNumber(a, first, last, true); }
double AMIN(const Value& a, long first, std::optional<long> last) {
  long p = bestNumber(a, first, last, false);
  return p ? at(a, p).num() : 0;
}
long AMINN(const Value& a, long first, std::optional<long> last) { return bestNumber(a, first, last, false); }

std::string AMAXSTR(const Value& a, long first, std::optional<long> last) {
  long p = bestText(a, first, last, true);
  return p ? at(a, p).text() : std::string();
}
long AMAXSTRLEN(const Value& a, long first, std::optional<long> last) {
  long p = bestText(a, first, last, true);
  return p ? static_cast<long>(platform::LEN(at(a, p).text())) : 0;
}
long AMAXSTRN(const Value& a, long first, std::optional<long> last) { return bestText(a, first, last, true); }
std::string AMINSTR(const Value& a, long first, std::optional<long> last) {
  long p = bestText(a, first, last, false);
  return p ? at(a, p).text() : std::string();
}
long AMINSTRLEN(const Value& a, long first, std::optional<long> last) {
  long p = bestText(a, first, last, false);
  return p ? static_cast<long>(platform::LEN(at(a, p).text())) : 0;
}
long AMINSTRN(const Value& a, long first, std::optional<long> last) { return bestText(a, first, last, false); }

}  // namespace vexa2
