#include "app/bank/returnfile.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "platform/core/value.h"
#include "platform/sys/digest.h"
#include "platform/text/numbers.h"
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
// A number as the take-over stores it: the value the text begins with.
double number(const std::string& bytes) { return platform::VAL(bytes).numOr(0); }
std::string shownNumber(double v) { return platform::LTRIM(platform::STR(v, 14)); }

// The first end mark that begins a record after the start mark: a payer's name that holds
// the mark does not end the file. Where none begins a line (a page saved with the trailer
// behind mark-up), the first one anywhere.
size_t endMarkOf(std::string_view bytes, size_t start) {
  const size_t atLine = bytes.find("\r\n88888OIBA", start);
  return atLine != std::string_view::npos ? atLine + 2 : bytes.find("88888OIBA");
}

// Whether the text after an OTP return's trailer holds records of a return: either mark, or
// an item's kind at the start of a line or followed by a serial number.
bool holdsRecords(std::string_view rest) {
  if (rest.find("80102OIBA") != std::string_view::npos || rest.find("88888OIBA") != std::string_view::npos) return true;
  for (size_t p = rest.find("88000"); p != std::string_view::npos; p = rest.find("88000", p + 1))
    if (p == 0 || rest[p - 1] == '\n' || (rest.size() >= p + 12 && digits(rest.substr(p + 5, 7)))) return true;
  return false;
}

// What the register keeps of a return's content, so that the same return under another
// name is known again.
std::string fingerprintOf(const std::vector<std::string>& records) {
  std::string all;
  for (const std::string& r : records) all += r + '\n';
  return platform::sys::sha256Hex(all);
}

}  // namespace

std::string returnField(const std::string& record, size_t from, size_t width) { return record.substr(from - 1, width); }

std::string badReturnLine(int line) {
  return "Hibás vagy hiányos visszaállomány (" + std::to_string(line) + ". sor)!";
}

std::string takenBeforeAs(const std::string& name, platform::Date day) {
  return "Ez a visszaigazolás már fel lett dolgozva, más néven: " + platform::ALLTRIM(name) + " (" +
         platform::DTOC(day) + ")!";
}

std::string returnCountDiffers(long stated, long read) {
  return "Hibás vagy hiányos visszaállomány! A zárósora szerint " + std::to_string(stated) + " tételes, de " +
         std::to_string(read) + " tétel van benne.";
}

std::string returnTotalDiffers(double stated, double read) {
  return "A visszaállomány zárósora szerint az összeg " + shownNumber(stated) + ", a tételek összege " +
         shownNumber(read) + "! Mégis átveszi?";
}

std::optional<OtpReturn> readOtpReturn(std::string_view bytes, std::string* error) {
  const auto fail = [error](std::string message) {
    *error = std::move(message);
    return std::nullopt;
  };
  const size_t start = bytes.find("80102OIBA");
  if (start == std::string_view::npos) return fail(kNoStart);
  const size_t endMark = endMarkOf(bytes, start);
  if (endMark == std::string_view::npos) return fail(kNoEnd);
  std::string cut;
  std::string_view after;
  if (endMark >= start) {
    const size_t cr = bytes.find('\r', endMark);
    const size_t end = cr == std::string_view::npos ? bytes.size() : cr + 1;
    cut = std::string(bytes.substr(start, end - start));
    after = bytes.substr(end);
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
  std::vector<size_t> lengths;
  for (size_t from = 0; from < cut.size();) {
    size_t end = cut.find("\r\n", from);
    if (end == std::string::npos) end = cut.size();
    std::string line = cut.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lengths.push_back(line.size());
    records.push_back(fit(line.substr(0, std::min(line.size(), kOtpWidth)), kOtpWidth));
    from = end + 2;
  }
  if (records.size() < 3 || returnField(records.front(), 1, 5) != "80102" || !validDate(returnField(records.front(), 58, 8)))
    return fail(kNotOtpReturn);
  // What follows the trailer's line is left out of the take-over: mark-up of a saved page
  // may stand there, but items or a further return would be lost, and the file, once taken
  // over, could not be taken over again whole.
  if (holdsRecords(after)) return fail(kAfterTrailer);
  OtpReturn r;
  r.headerDate = returnField(records.front(), 58, 8);
  r.trailer = records.back();
  r.items.assign(records.begin() + 1, records.end() - 1);
  std::set<std::string> serials;
  for (size_t i = 0; i < r.items.size(); ++i) {
    const std::string& item = r.items[i];
    const std::string kind = returnField(item, 1, 5);
    // An item is a whole record (one cut short lost its reason code or the payer id's tail)
    // and the only one of its serial number.
    if (lengths[i + 1] < kOtpWidth || kind == "80102" || kind == "88888" || !digits(returnField(item, 13, 14)) ||
        !digits(returnField(item, 127, 1)) || !serials.insert(returnField(item, 6, 7)).second)
      return fail(badReturnLine(static_cast<int>(i) + 2));
    r.itemsTotal += number(returnField(item, 13, 14));
  }
  // A trailer that ends before its total was cut off; its count must be the items', and
  // both are digits only.
  const std::string count = returnField(r.trailer, 50, 7);
  const std::string total = returnField(r.trailer, 57, 14);
  if (lengths.back() < 70 || !digits(count) || !digits(total)) return fail(badReturnLine(static_cast<int>(records.size())));
  const double stated = number(count);
  if (stated != static_cast<double>(r.items.size()))
    return fail(returnCountDiffers(static_cast<long>(stated), static_cast<long>(r.items.size())));
  r.statedTotal = number(total);
  r.fingerprint = fingerprintOf(records);
  return r;
}

std::optional<GiroReturn> readGiroReturn(std::string_view bytes, std::string* error) {
  const auto fail = [error](std::string message) {
    *error = std::move(message);
    return std::nullopt;
  };
  // A file ends with a line end (a DOS end-of-file byte after it aside): else its last line
  // was cut off in the middle.
  std::string_view whole = bytes;
  while (!whole.empty() && whole.back() == '\x1A') whole.remove_suffix(1);
  const bool lastCut = !whole.empty() && whole.back() != '\n';
  std::vector<std::string> lines;
  for (size_t from = 0; from < whole.size();) {
    size_t end = whole.find('\n', from);
    if (end == std::string_view::npos) end = whole.size();
    std::string line(whole.substr(from, end - from));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(fit(line.substr(0, std::min(line.size(), kGiroWidth)), kGiroWidth));
    from = end + 1;
  }
  // Empty lines after the last one carry nothing.
  while (!lines.empty() && lines.back() == std::string(kGiroWidth, ' ')) lines.pop_back();
  // The place after "DETSTA" holds the duplicate code of an outgoing file: a file with one
  // of these is not the bank's answer.
  if (lines.size() < 3 || returnField(lines[0], 3, 6) != "DETSTA" ||
      std::string_view("01234567").find(lines[0][8]) != std::string_view::npos)
    return fail(kNotGiroReturn);
  if (lastCut) return fail(badReturnLine(static_cast<int>(lines.size())));
  // The header, the items and the closing line, in this order and nothing else: a file
  // without its closing line was cut off at a line end, and items after it, or a second
  // closing line, belong to a return that the take-over would leave half taken.
  const size_t closing = lines.size() - 1;
  GiroReturn r;
  r.key = returnField(lines[0], 23, 12);
  std::set<std::string> serials;
  for (size_t i = 1; i < closing; ++i) {
    const std::string& line = lines[i];
    if (returnField(line, 1, 2) != "02" || !digits(platform::ALLTRIM(returnField(line, 9, 10))) ||
        !digits(returnField(line, 27, 2)) || !validDate(returnField(line, 29, 8)) ||
        !serials.insert(returnField(line, 3, 6)).second)
      return fail(badReturnLine(static_cast<int>(i) + 1));
    r.items.push_back(line);
    r.itemsTotal += number(returnField(line, 9, 10));
  }
  // The closing line's count (positions 3-8) must be the items'; its total (9-24) is asked
  // about where it differs, and may be left blank.
  const std::string& last = lines[closing];
  if (returnField(last, 1, 2) == "02") return fail(kNoClosingLine);
  const std::string count = returnField(last, 3, 6);
  const std::string total = platform::TRIM(returnField(last, 9, 16));
  if (returnField(last, 1, 2) != "03" || !digits(count) || (!total.empty() && !digits(total)))
    return fail(badReturnLine(static_cast<int>(closing) + 1));
  const double stated = number(count);
  if (stated != static_cast<double>(r.items.size()))
    return fail(returnCountDiffers(static_cast<long>(stated), static_cast<long>(r.items.size())));
  if (!total.empty()) r.statedTotal = number(total);
  r.fingerprint = fingerprintOf(r.items);
  return r;
}

}  // namespace dorvanw::bank
