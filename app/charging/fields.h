#pragma once
// Field reads and writes of the selected work area as the charging run uses them.
#include <string>

#include "app/charging/chargerun.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"

namespace dorvanw::charging::fields {

inline std::string field(const char* name) { return platform::db::fieldGetByName(name).textOr(); }
inline double num(const char* name) { return platform::db::fieldGetByName(name).numOr(0); }
inline Cents amount(const char* name) { return cents(num(name)); }
inline platform::Date date(const char* name) {
  const platform::Value v = platform::db::fieldGetByName(name);
  return v.isDate() ? v.date() : platform::Date();
}
inline bool blank(const std::string& s) { return platform::TRIM(s).empty(); }
inline void put(const char* name, const platform::Value& v) { platform::db::fieldPutByName(name, v); }

}  // namespace dorvanw::charging::fields
