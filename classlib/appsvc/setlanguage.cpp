#include "classlib/appsvc/setlanguage.h"

#include <array>

#include "classlib/appsvc/sysmsg.h"
#include "platform/core/settings.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace vexa2 {
platform::Value SETLANGUAGE(const platform::Value& language) {
  static const std::array<const char*, 8> names = {"AMERICAN", "BRITISH", "FRENCH", "GERMAN",
                                                   "ITALIAN",  "JAPAN",   "USA",    "HUNGARIAN"};
  int col = 1;
  if (language.isNumber()) {
    col = static_cast<int>(language.num());
  } else if (language.isText()) {
    std::string n = platform::UPPER(platform::ALLTRIM(language.text()));
    for (std::size_t i = 0; i < names.size(); ++i)
      if (n == names[i]) col = static_cast<int>(i) + 1;
  }
  setSysMsgLanguage(col);
  if (col == 8) {
    bool century = platform::settings().get(platform::set::Century).logicalOr(true);
    platform::setDateFormat(century ? "yyyy.mm.dd" : "yy.mm.dd");
  }
  return {};
}

int languageColumn() { return sysMsgLanguage(); }

}  // namespace vexa2
