/*
 * Tests two kinds of identity number by their check digit and answers with the message of the
 * first broken rule, an empty text meaning a pass; both tests read their digits through one
 * by-position helper.
 */
#include "app/shell/idcheck.h"

#include "platform/core/eval.h"
#include "platform/text/strings.h"

namespace dorvanw::shell {

namespace {

// VAL of the character at a 1-based position: a digit its value, anything else 0.
int digitAt(const std::string& text, long pos) {
  const std::string c = platform::SUBSTR(text, pos, 1);
  return c.size() == 1 && c[0] >= '0' && c[0] <= '9' ? c[0] - '0' : 0;
}

long trimmedLength(const std::string& text) { return static_cast<long>(platform::LEN(platform::ALLTRIM(text))); }

}  // namespace

std::string ADOAZJEL(const std::string& text) {
  // Only a lower bound: characters past the tenth are not looked at.
  if (trimmedLength(text) < 10) return " Az adószám nincs végig kitőltve! ";
  if (platform::SUBSTR(text, 1, 1) != "8") return "Az adószámnak 8-al kell kezdődnie! ";
  int sum = 0;
  for (long i = 1; i <= 9; ++i) sum += digitAt(text, i) * static_cast<int>(i);
  int check = sum % 11;
  // For 8100000000 the sum is 8*1 + 1*2 = 10, so the remainder 10 becomes 0 and the tenth digit 0
  // passes.
  if (check == 10) check = 0;
  return digitAt(text, 10) == check ? "" : " Kontrol hibás az adószám! ";
}

std::string TAJELL(const std::string& text) {
  if (trimmedLength(text) < 9) return " A TAJ szám nincs végig kitőltve! ";
  int sum = 0;
  // 100000003 passes: 1*3 gives 3, which is also the ninth digit.
  for (long i = 1; i <= 8; ++i) sum += digitAt(text, i) * (i % 2 == 1 ? 3 : 7);
  return digitAt(text, 9) == sum % 10 ? "" : " Kontrol hibás a TAJ szám! ";
}

void registerIdCheckFunctions() {
  using platform::Args;
  using platform::Value;
  platform::registerFunction("ADOAZJEL", 1, 1, 'C', true, [](const Args& a) { return Value(ADOAZJEL(a[0].textOr())); });
  platform::registerFunction("TAJELL", 1, 1, 'C', true, [](const Args& a) { return Value(TAJELL(a[0].textOr())); });
}

}  // namespace dorvanw::shell
