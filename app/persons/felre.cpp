/*
 * Turns one person's dated settings of one kind into text lines, newest first. FELRE walks the
 * matching rows of the selected area, closing each period when the next row turns up, and
 * valueName supplies the wording for the stored code.
 */
#include "app/persons/felre.h"

#include <algorithm>

#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace dorvanw::persons {

namespace db = platform::db;
using platform::Date;
using platform::Value;

namespace {

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }

std::string valueName(const std::string& kind, const std::string& value, const PersonTask& task) {
  if (kind == kFeeType) return shell::JIXSEEKTEXT("terites", Value(value), "seszov");
  if (kind == kDelivery) {
    for (const auto& c : task.ebedtmb)
      if (c.code == value) return c.text;
    return "hiba!";
  }
  // Discount choices are stored as numbers counted from 1: "3" reads element 2, while "0" gives
  // "hiba!".
  const int n = static_cast<int>(platform::VAL(value).numOr(0));
  if (n >= 1 && n <= static_cast<int>(task.bizktmb.size())) return task.bizktmb[std::size_t(n - 1)].text;
  return "hiba!";
}

}  // namespace

EarlierData FELRE(const std::string& kind, const std::string& caption, const PersonTask& task) {
  EarlierData out;
  out.lines.push_back(caption);
  const std::string key = db::fieldGetByName("ATORZS->KOD").textOr() + kind;
  std::vector<std::string> periods;
  for (shell::seekKey(Value(key)); !db::DBEOF() && text("KOD") + text("TIPUS") == key; db::DBSKIP(1)) {
    const Date from = db::fieldGetByName("ERV_TOL").date();
    out.latest = from;
    const std::string value = text("TMOD");
    // The period of the row before ends the day before this one begins.
    if (!periods.empty()) periods.back().replace(13, 10, platform::DTOC(from.plusDays(-1)));
    // The first date fills positions 0 to 9 and the dash 10 to 12, so the end date starts at 13,
    // where the next row overwrites it.
    periods.push_back(platform::DTOC(from) + " - " + platform::DTOC(Date()) + " (" + value + ")" +
                      valueName(kind, value, task));
  }
  out.lines.insert(out.lines.end(), periods.begin(), periods.end());
  // The caption is sorted too, and stays on top only while it compares greater than the date
  // lines.
  std::sort(out.lines.begin(), out.lines.end(), std::greater<>());
  return out;
}

}  // namespace dorvanw::persons
