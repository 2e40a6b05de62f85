#include "app/bank/returnfile.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "platform/text/strings.h"
#include "platform/time/dates.h"

// The readers see only the file's bytes and touch no table, so that they can be tried on
// any input by themselves.
namespace dorvanw::bank {

namespace {

constexpr size_t kOtpWidth = 178;
constexpr size_t kGiroWidth = 126;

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

}  // namespace

std::string returnField(const std::string& record, size_t from, size_t width) { return record.substr(from - 1, width); }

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
  // A page saved by a browser carries its blanks as "&nbsp;": one byte each. One pass, so
  // that a file full of them is read as fast as any other.
  std::string cleaned;
  cleaned.reserve(cut.size());
  for (size_t from = 0;;) {
    const size_t p = cut.find("&nbsp;", from);
    cleaned.append(cut, from, p == std::string::npos ? std::string::npos : p - from);
    if (p == std::string::npos) break;
    cleaned += '\xA0';
    from = p + 6;
  }
  cut = std::move(cleaned);
  std::vector<std::string> records;
  for (size_t from = 0; from < cut.size();) {
    size_t end = cut.find("\r\n", from);
    if (end == std::string::npos) end = cut.size();
    std::string line = cut.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    records.push_back(fit(line.substr(0, std::min(line.size(), kOtpWidth)), kOtpWidth));
    from = end + 2;
  }
  if (records.size() < 3 || returnField(records.front(), 1, 5) != "80102" || !validDate(returnField(records.front(), 58, 8)))
    return fail(kNotOtpReturn);
  OtpReturn r;
  r.headerDate = returnField(records.front(), 58, 8);
  r.trailer = records.back();
  r.items.assign(records.begin() + 1, records.end() - 1);
  for (size_t i = 0; i < r.items.size(); ++i) {
    const std::string& item = r.items[i];
    if (!digits(returnField(item, 13, 14)) || !digits(returnField(item, 127, 1))) return fail(badReturnLine(static_cast<int>(i) + 2));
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
  if (lines.size() < 3 || returnField(lines[0], 3, 6) != "DETSTA" ||
      std::string_view("01234567").find(lines[0][8]) != std::string_view::npos)
    return fail(kNotGiroReturn);
  GiroReturn r;
  r.key = returnField(lines[0], 23, 12);
  std::set<std::string> serials;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (returnField(line, 1, 2) != "02") continue;
    if (!digits(platform::ALLTRIM(returnField(line, 9, 10))) || !digits(returnField(line, 27, 2)) || !validDate(returnField(line, 29, 8)) ||
        !serials.insert(returnField(line, 3, 6)).second)
      return fail(badReturnLine(static_cast<int>(i) + 1));
    r.items.push_back(line);
  }
  return r;
}

}  // namespace dorvanw::bank
