#include "classlib/sysutil/convert.h"

#include "platform/core/object.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace vexa2 {

using platform::Value;

std::string NTRIM(double n, std::optional<int> decimals) {
  if (!decimals) return platform::numToText(Value(n));
  return platform::LTRIM(platform::STR(n, 0, *decimals));
}

std::string NTRIM(const Value& n, std::optional<int> decimals) {
  if (!n.isNumber()) return {};
  if (!decimals) return platform::numToText(n);
  return platform::LTRIM(platform::STR(n.num(), 0, *decimals));
}

bool ISOBJECTEX(const Value& v) {
  if (!v.isObject() || !v.object()) return false;
  return v.object()->Status() == 1;
}

std::string ASSTRING(const Value& v, std::optional<int> decimals) {
  switch (v.kind()) {
    case platform::Kind::Number: return NTRIM(v, decimals);
    case platform::Kind::Logical: return v.logical() ? ".T." : ".F.";
    case platform::Kind::Date: return platform::DTOC(v.date());
    case platform::Kind::Text: return v.text();
    default: return {};
  }
}

std::string STRINGNUMBER(double n, long width, std::string_view fill) {
  return platform::PADL(NTRIM(n), width, fill.empty() ? std::string_view(" ") : fill);
}

bool CASTL(const Value& v) {
  switch (v.kind()) {
    case platform::Kind::Number: return v.num() == 1;
    case platform::Kind::Logical: return v.logical();
    case platform::Kind::Text: {
      std::string u = platform::UPPER(v.text());
      return u == "T" || u == ".T.";
    }
    default: return false;
  }
}

double CASTN(const Value& v) {
  switch (v.kind()) {
    case platform::Kind::Number: return v.num();
    case platform::Kind::Logical: return v.logical() ? 1 : 0;
    case platform::Kind::Text: return platform::valNumber(v.text());
    default: return 0;
  }
}

long XLEN(const Value& v) {
  switch (v.kind()) {
    case platform::Kind::Text: return static_cast<long>(platform::LEN(v.text()));
    case platform::Kind::Date: return 8;
    case platform::Kind::Logical: return 1;
    case platform::Kind::Array: return static_cast<long>(v.items().size());
    case platform::Kind::Number: return static_cast<long>(platform::STR(v).size());
    default: return 0;
  }
}

}  // namespace vexa2
