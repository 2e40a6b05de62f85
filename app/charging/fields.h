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
// The selected area's changed record and its keys into the files of a shared table. The
// run writes hundreds of thousands of records one by one: each must be in the files at
// once (for other workstations, and for the journal should this process be killed), but a
// disk sync after each (DBCOMMIT) would make the run wait on the disk for every line; the
// files are synced when the run closes them.
inline void writeOut() { platform::db::Workspace::current().currentArea().flush(); }
// The same for a table the run holds alone, which keeps its appended records in memory
// until told: they and its index pages go to the files too, still without a disk sync.
inline void writeAll() { platform::db::Workspace::current().currentArea().commit(false); }

}  // namespace dorvanw::charging::fields
