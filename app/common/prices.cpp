#include "app/common/prices.h"

#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"

namespace dorvanw {

namespace db = platform::db;
using platform::Value;

namespace {

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }

}  // namespace

double AR_KERESO(const std::string& menu, const std::string& feeType, platform::Date day,
                 const std::optional<std::string>& person) {
  shell::SelectedAreaGuard back;
  const std::string who = person.value_or("");
  double fee = 0;
  std::string discount = "0";

  shell::MYSELECT("teritft", false, std::nullopt, true);
  const std::string rateKey = menu + feeType;
  // The newest rate of a menu and fee type comes first: the first one not after the day holds.
  for (shell::seekKey(Value(rateKey)); !db::DBEOF() && text("MKOD") + text("ARTIPUS") == rateKey; db::DBSKIP(1)) {
    if (db::fieldGetByName("DDAT").date() <= day) {
      fee = db::fieldGetByName("FT").numOr(0);
      break;
    }
  }

  if (!who.empty() && fee > 0) {
    shell::MYSELECT("archivt", false, std::nullopt, true);
    const std::string discountKey = who + "ETKEBIZ";
    // Oldest first: the last row valid on the day wins.
    for (shell::seekKey(Value(discountKey)); !db::DBEOF() && text("KOD") + text("TIPUS") == discountKey;
         db::DBSKIP(1)) {
      if (db::fieldGetByName("ERV_TOL").date() <= day) discount = text("TMOD");
    }
  }

  if (discount == "2") fee = platform::ROUND(fee * 0.75, 0);
  else if (discount == "3") fee = platform::ROUND(fee * 0.5, 0);
  else if (discount == "4") fee = platform::ROUND(fee * 0.25, 0);
  else if (discount == "5") fee = 0;

  return fee;
}

}  // namespace dorvanw
