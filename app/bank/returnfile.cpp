#include "app/bank/returnfile.h"

#include "app/shell/lookups.h"
#include "platform/core/value.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::bank {

namespace db = platform::db;
using platform::Value;

namespace {

std::string utf8(const std::string& bytes) { return platform::cp852::decode(bytes); }
double number(const std::string& bytes) { return platform::VAL(bytes).numOr(0); }
void put(const char* name, const Value& v) { db::fieldPutByName(name, v); }

// True when the register holds the file: OTP by name and date, giro by its key.
bool registered(const std::string& name, std::optional<platform::Date> date) {
  bool found = false;
  for (db::DBGOTOP(); !db::DBEOF() && !found; db::DBSKIP())
    found = platform::ALLTRIM(db::fieldGetByName("NEV").textOr()) == name &&
            (!date || db::fieldGetByName("IDO").date() == *date);
  return found;
}

void addRegisterRow(const std::string& name, platform::Date date) {
  kerno::ADD_REC();
  put("NEV", Value(name));
  put("IDO", Value(date));
  db::DBCOMMIT();
  db::DBUNLOCK();
}

// Opens the return table exclusively; false when it holds an unposted return.
bool openEmptyReturnTable(const char* table) {
  kerno::NYIT(Value(0), table, true, std::string("OTP_VIT"));
  db::DBGOTOP();
  return db::DBEOF();
}

}  // namespace

std::string takeOverOtp(const std::string& path, const std::string& listedName, platform::Date listedDate) {
  const auto bytes = platform::sys::readFile(path);
  std::string error = kNotOtpReturn;
  const auto r = bytes ? readOtpReturn(*bytes, &error) : std::nullopt;
  if (!r) return error;
  const std::string name = platform::UPPER(listedName);
  if (!openEmptyReturnTable("otp_vit")) {
    db::DBCLOSEAREA();
    return kUnposted;
  }
  const int returns = db::SELECT();
  kerno::NYIT(Value(0), "vnyilv");
  const bool before = registered(name, listedDate);
  // The register row first, so that a take-over cut short is not repeated.
  if (!before) addRegisterRow(name, listedDate);
  db::DBCLOSEAREA();
  db::DBSELECTAREA(returns);
  if (before) {
    db::DBCLOSEAREA();
    return kTakenBefore;
  }
  for (const std::string& item : r->items) {
    kerno::ADD_REC();
    put("OT1", Value(utf8(returnField(item, 1, 5))));
    put("OT2", Value(number(returnField(item, 6, 7))));
    put("OT3", Value(number(returnField(item, 13, 14))));
    put("OT3A", Value(utf8(returnField(item, 27, 3))));
    put("OT4", Value(utf8(returnField(item, 30, 4))));
    put("OT5", Value(number(returnField(item, 34, 9))));
    put("OT6", Value(utf8(returnField(item, 43, 20))));
    put("OT7", Value(utf8(returnField(item, 63, 24))));
    put("OT8", Value(utf8(returnField(item, 87, 32))));
    put("OT8A", Value(r->headerDate));
    put("OT11", Value(number(returnField(item, 127, 1))));
    put("OT12", Value(number(returnField(item, 128, 2))));
    // The payer id's last four characters come back where they were sent.
    put("OT14", Value(utf8(returnField(item, 151, 4))));
    db::DBCOMMIT();
    db::DBUNLOCK();
  }
  db::DBGOTOP();
  kerno::REC_LOCK();
  put("ODAT", Value(platform::STOD(returnField(r->trailer, 22, 8))));
  put("ODB", Value(number(returnField(r->trailer, 50, 7))));
  put("OFT", Value(number(returnField(r->trailer, 57, 14))));
  put("OVINEV", Value(name));
  db::DBCOMMIT();
  db::DBUNLOCK();
  db::DBCLOSEAREA();
  return {};
}

std::string takeOverGiro(const std::string& path) {
  const auto bytes = platform::sys::readFile(path);
  std::string error = kNotGiroReturn;
  const auto r = bytes ? readGiroReturn(*bytes, &error) : std::nullopt;
  if (!r) return error;
  kerno::NYIT(Value(0), "igenylo");
  const int groups = db::SELECT();
  kerno::NYIT(Value(0), "atorzs");
  db::DBSETORDER(3);
  const int persons = db::SELECT();
  const bool empty = openEmptyReturnTable("gir_vit");
  const int returns = db::SELECT();
  const auto closeAll = [&] {
    for (const int area : {returns, persons, groups}) {
      db::DBSELECTAREA(area);
      db::DBCLOSEAREA();
    }
  };
  if (!empty) {
    closeAll();
    return kUnposted;
  }
  kerno::NYIT(Value(0), "vnyilv");
  const bool before = registered(platform::ALLTRIM(utf8(r->key)), std::nullopt);
  if (!before) addRegisterRow(utf8(r->key), platform::DATE());
  db::DBCLOSEAREA();
  if (before) {
    closeAll();
    return kTakenBefore;
  }
  for (const std::string& item : r->items) {
    db::DBSELECTAREA(persons);
    const std::string code = platform::ALLTRIM(utf8(returnField(item, 103, 24)));
    const bool found = shell::seekKey(Value(code));
    const std::string name = found ? db::fieldGetByName("NEV").textOr() : "hiba";
    const std::string group = found ? db::fieldGetByName("IKOD").textOr() : "";
    const std::string site =
        found ? shell::JIXSEEK("igenylo", Value(group), "TELEP", 1, false).textOr() : std::string();
    db::DBSELECTAREA(returns);
    kerno::ADD_REC();
    put("TTIP", Value("02"));
    put("TSOR", Value(utf8(returnField(item, 3, 6))));
    put("TFT", Value(utf8(returnField(item, 9, 10))));
    put("HIBAK", Value(utf8(returnField(item, 27, 2))));
    put("TNAP", Value(utf8(returnField(item, 29, 8))));
    put("TAZON", Value(utf8(returnField(item, 103, 24))));
    put("TNEV", Value(name));
    put("IKOD", Value(group));
    put("TELEPH", Value(site));
    db::DBCOMMIT();
    db::DBUNLOCK();
  }
  closeAll();
  return {};
}

}  // namespace dorvanw::bank
