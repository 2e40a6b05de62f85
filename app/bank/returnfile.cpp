#include "app/bank/returnfile.h"

#include <algorithm>
#include <cctype>
#include <set>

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

constexpr size_t kOtpWidth = 178;
constexpr size_t kGiroWidth = 126;

// Positions count from 1, as in the record layouts.
std::string at(const std::string& record, size_t from, size_t width) { return record.substr(from - 1, width); }
bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}
bool validDate(const std::string& yyyymmdd) {
  return digits(yyyymmdd) && !platform::STOD(yyyymmdd).isEmpty();
}
std::string fit(std::string line, size_t width) {
  line.resize(width, ' ');
  return line;
}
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

std::string badReturnLine(int line) {
  return "Hibás vagy hiányos visszaállomány (" + std::to_string(line) + ". sor)!";
}

std::optional<OtpReturn> readOtpReturn(std::string_view bytes, std::string* error) {
  const auto fail = [error](std::string message) {
    *error = std::move(message);
    return std::nullopt;
  };
  const size_t start = bytes.find("80102OIBA");
  if (start == std::string_view::npos) return fail(kNoStart);
  const size_t endMark = bytes.find("88888OIBA");
  if (endMark == std::string_view::npos) return fail(kNoEnd);
  std::string cut;
  if (endMark >= start) {
    const size_t cr = bytes.find('\r', endMark);
    cut = std::string(bytes.substr(start, cr == std::string_view::npos ? std::string_view::npos : cr + 1 - start));
  }
  // A page saved by a browser carries its blanks as "&nbsp;": one byte each.
  for (size_t p = cut.find("&nbsp;"); p != std::string::npos; p = cut.find("&nbsp;", p + 1))
    cut.replace(p, 6, 1, '\xA0');
  std::vector<std::string> records;
  for (size_t from = 0; from < cut.size();) {
    size_t end = cut.find("\r\n", from);
    if (end == std::string::npos) end = cut.size();
    std::string line = cut.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    records.push_back(fit(line.substr(0, std::min(line.size(), kOtpWidth)), kOtpWidth));
    from = end + 2;
  }
  if (records.size() < 3 || at(records.front(), 1, 5) != "80102" || !validDate(at(records.front(), 58, 8)))
    return fail(kNotOtpReturn);
  OtpReturn r;
  r.headerDate = at(records.front(), 58, 8);
  r.trailer = records.back();
  r.items.assign(records.begin() + 1, records.end() - 1);
  for (size_t i = 0; i < r.items.size(); ++i) {
    const std::string& item = r.items[i];
    if (!digits(at(item, 13, 14)) || !digits(at(item, 127, 1))) return fail(badReturnLine(static_cast<int>(i) + 2));
  }
  return r;
}

std::optional<GiroReturn> readGiroReturn(std::string_view bytes, std::string* error) {
  const auto fail = [error](std::string message) {
    *error = std::move(message);
    return std::nullopt;
  };
  std::vector<std::string> lines;
  for (size_t from = 0; from < bytes.size();) {
    size_t end = bytes.find('\n', from);
    const bool last = end == std::string_view::npos;
    if (last) end = bytes.size();
    std::string line(bytes.substr(from, end - from));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(fit(line.substr(0, std::min(line.size(), kGiroWidth)), kGiroWidth));
    from = end + 1;
  }
  // The place after "DETSTA" holds the duplicate code of an outgoing file: a file with one
  // of these is not the bank's answer.
  if (lines.size() < 3 || at(lines[0], 3, 6) != "DETSTA" ||
      std::string_view("01234567").find(lines[0][8]) != std::string_view::npos)
    return fail(kNotGiroReturn);
  GiroReturn r;
  r.key = at(lines[0], 23, 12);
  std::set<std::string> serials;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (at(line, 1, 2) != "02") continue;
    if (!digits(platform::ALLTRIM(at(line, 9, 10))) || !digits(at(line, 27, 2)) || !validDate(at(line, 29, 8)) ||
        !serials.insert(at(line, 3, 6)).second)
      return fail(badReturnLine(static_cast<int>(i) + 1));
    r.items.push_back(line);
  }
  return r;
}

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
    put("OT1", Value(utf8(at(item, 1, 5))));
    put("OT2", Value(number(at(item, 6, 7))));
    put("OT3", Value(number(at(item, 13, 14))));
    put("OT3A", Value(utf8(at(item, 27, 3))));
    put("OT4", Value(utf8(at(item, 30, 4))));
    put("OT5", Value(number(at(item, 34, 9))));
    put("OT6", Value(utf8(at(item, 43, 20))));
    put("OT7", Value(utf8(at(item, 63, 24))));
    put("OT8", Value(utf8(at(item, 87, 32))));
    put("OT8A", Value(r->headerDate));
    put("OT11", Value(number(at(item, 127, 1))));
    put("OT12", Value(number(at(item, 128, 2))));
    // The payer id's last four characters come back where they were sent.
    put("OT14", Value(utf8(at(item, 151, 4))));
    db::DBCOMMIT();
    db::DBUNLOCK();
  }
  db::DBGOTOP();
  kerno::REC_LOCK();
  put("ODAT", Value(platform::STOD(at(r->trailer, 22, 8))));
  put("ODB", Value(number(at(r->trailer, 50, 7))));
  put("OFT", Value(number(at(r->trailer, 57, 14))));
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
    const std::string code = platform::ALLTRIM(utf8(at(item, 103, 24)));
    const bool found = shell::seekKey(Value(code));
    const std::string name = found ? db::fieldGetByName("NEV").textOr() : "hiba";
    const std::string group = found ? db::fieldGetByName("IKOD").textOr() : "";
    const std::string site =
        found ? shell::JIXSEEK("igenylo", Value(group), "TELEP", 1, false).textOr() : std::string();
    db::DBSELECTAREA(returns);
    kerno::ADD_REC();
    put("TTIP", Value("02"));
    put("TSOR", Value(utf8(at(item, 3, 6))));
    put("TFT", Value(utf8(at(item, 9, 10))));
    put("HIBAK", Value(utf8(at(item, 27, 2))));
    put("TNAP", Value(utf8(at(item, 29, 8))));
    put("TAZON", Value(utf8(at(item, 103, 24))));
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
