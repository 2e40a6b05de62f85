#pragma once
// The per-person order calendar's task for a test as its menu task opens it: its tables,
// the every-day groups' system constant, and the person read for a period whose calendar
// has its weekends off (DataDir::workMonth).

#include <gtest/gtest.h>

#include <string>

#include "app/common/codelookup.h"
#include "app/orders/igenykar.h"
#include "perioddays.h"
#include "platform/core/value.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/table/nyit.h"

namespace apptest {

inline dorvanw::orders::LoadResult loadOrderTask(dorvanw::orders::OrderTask& t, const std::string& person,
                                                 platform::Date from, platform::Date to) {
  namespace db = platform::db;
  using platform::Value;
  db::DBCLOSEALL();
  t = dorvanw::orders::OrderTask();
  t.period.kezd = from;
  t.period.veg = to;
  t.alapnap = weekdayPeriod(from, to);
  dorvanw::NYIT_EXTRA(Value(0), "igenylo", false, std::nullopt, true);
  dorvanw::NYIT_EXTRA(Value(0), "MENU", false, std::nullopt, true);
  kerno::NYIT(Value(0), "fixmem");
  t.f_fonap = db::DBSEEK(Value(" 53")) ? platform::TRIM(db::fieldGetByName("AERT").textOr()) : std::string();
  kerno::NYIT(Value(0), "utalvany");
  kerno::NYIT(Value(0), "atorzs");
  db::DBSETORDER(3);
  EXPECT_TRUE(db::DBSEEK(Value(person))) << person;
  return dorvanw::orders::loadPerson(t);
}

}  // namespace apptest
