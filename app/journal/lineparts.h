#pragma once
// The parts of journal lines that the writing of units and their undo share: the running
// sums, the hash of a record as a unit left it, numbers as text, and the moment, the
// workstation and the task as the lines hold them and the user reads them.

#include <sys/stat.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/common/recordhash.h"

namespace platform::db {
class WorkArea;
}

namespace dorvanw::journal {

// The menu item of the event log, as the texts of the undo name it.
inline constexpr const char* kMenuEventLog = "Karbantartás / Esemény file lekérdezése";

// The fields that hold running sums: undone by the inverse of the change, never from a
// before-image, so that what another workstation added meanwhile stays.
extern const std::set<std::string> kSumFields;

// The stretches of a record's field bytes that are no running sum.
using Stretches = std::vector<std::pair<std::size_t, std::size_t>>;
Stretches apartFromSums(const platform::db::WorkArea& area);

// A hash (FNV-1a, in hex) of the stretches of a record's field bytes, written as sixteen
// digits at out; returns their end.
char* hashTo(char* out, std::string_view bytes, const Stretches& stretches);
// The same of all the bytes.
char* hashTo(char* out, std::string_view bytes);
std::string hashOf(std::string_view bytes, const Stretches& stretches);
// The hash of a record's bytes as this build's lines carry it: "w" and the sixteen hex
// digits of its RecordHash (the stretches' bytes one after the other; all the bytes where
// none are given). Journals of earlier builds carry the sixteen digits of FNV-1a (hashTo)
// alone, and the undo still knows their records by them (hashMatches).
inline constexpr std::size_t kRecordHashLen = 17;
char* recordHashTo(char* out, std::string_view bytes, const Stretches& stretches);
char* recordHashTo(char* out, std::string_view bytes);
std::string recordHashOf(std::string_view bytes, const Stretches& stretches);
// Whether a line's hash (either form) is that of the stretches of the bytes.
bool hashMatches(std::string_view hash, std::string_view bytes, const Stretches& stretches);
// The hash of records appended at once as this build's APPENDS lines carry it: "w" and the
// sixteen hex digits of their AppendsHash; written at out, returning their end.
char* appendsHashTo(char* out, const AppendsHash& records);
// A hash of records appended at once (their whole bytes, one after the other), in sixteen
// hex digits, as earlier builds' APPENDS lines hold it: their undo still takes those
// records back. Written at out, returning their end.
char* appendedHashTo(char* out, std::string_view records);
std::string appendedHash(std::string_view records);
// The same hash of records given a part at a time, one after the other: what to() writes
// is what appendedHashTo writes of all of them at once.
class AppendedHash {
 public:
  void add(std::string_view bytes);
  char* to(char* out) const;

 private:
  std::uint64_t lane_[4] = {0x9e3779b97f4a7c15ULL, 0xc2b2ae3d27d4eb4fULL, 0x165667b19e3779f9ULL, 0x27d4eb2f165667c5ULL};
  std::uint64_t size_ = 0;
  char tail_[32] = {};
  std::size_t tailLen_ = 0;
};
// Whether an APPENDS line's hash is that of the records, in this build's form (records) or
// in that of earlier builds (earlier, the same records given to an AppendedHash).
bool appendsHashMatches(std::string_view hash, const AppendsHash& records, const AppendedHash& earlier);

namespace detail {

// The two digits of 0 to 99.
inline constexpr char kDecimalPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The leading one or two digits of lead (below 100), then pairs more digits from y: a
// fraction in its low 32 bits whose each hundredfold gives the next two digits above them.
[[gnu::always_inline]] inline char* leadAndPairs(char* out, std::uint64_t lead, std::uint64_t y, int pairs) {
  if (lead < 10) *out++ = static_cast<char>('0' + lead);
  else {
    std::memcpy(out, kDecimalPairs + 2 * lead, 2);
    out += 2;
  }
  for (int i = 0; i < pairs; ++i) {
    y = (y & 0xffffffffU) * 100;
    std::memcpy(out, kDecimalPairs + 2 * (y >> 32), 2);
    out += 2;
  }
  return out;
}

// The digits of u from 10^8 up.
char* largeDecimalTo(char* out, std::uint64_t u);

}  // namespace detail

// n in decimal digits, written at out (at most twenty of them and a sign); returns their end.
[[gnu::always_inline]] inline char* decimalTo(char* out, std::int64_t n) {
  // A record's number goes on every line about it. Below 10^8 the digits come from the
  // front by multiplications alone: the number times 2^32 over a power of a hundred
  // (rounded up, and exact in every digit for every number of its range) holds its leading
  // digits in the high half and the rest as a fraction in the low one.
  std::uint64_t u = static_cast<std::uint64_t>(n);
  if (n < 0) {
    *out++ = '-';
    u = 0 - u;
  }
  if (u < 100) return detail::leadAndPairs(out, u, 0, 0);
  if (u < 10000) {
    const std::uint64_t y = u * 42949673U;  // 2^32 / 10^2
    return detail::leadAndPairs(out, y >> 32, y, 1);
  }
  if (u < 1000000) {
    const std::uint64_t y = u * 429497U;  // 2^32 / 10^4
    return detail::leadAndPairs(out, y >> 32, y, 2);
  }
  if (u < 100000000) {
    const std::uint64_t y = (u * 281474978U) >> 16;  // 2^48 / 10^6, then 2^32
    return detail::leadAndPairs(out, y >> 32, y, 3);
  }
  return detail::largeDecimalTo(out, u);
}

// n in decimal digits, written into digits.
std::string_view numberText(char (&digits)[24], std::int64_t n);
// The shortest text that reads back as the very same number, written into buf.
std::string_view exactNumberText(char (&buf)[40], double v);
// The same text written at out, which has room for kExactNumberRoom bytes; returns its end.
constexpr std::size_t kExactNumberRoom = 40;
char* exactNumberTo(char* out, double v);
void appendNumber(std::string& out, long n);

// The menu item a task of the journal is started from, as the user knows it.
std::string taskCaption(const std::string& task);
// "yyyymmdd hh:mm" of a journal line as the program shows a day and a time.
std::string shownWhen(const std::string& when);
// The moment and the workstation of a line written now.
std::string nowAndHere();

// A file's identity (its device and inode, which a rename keeps), as a NAMED line holds it.
std::string fileIdentity(const struct stat& st);

// The selected area's fields as the record holds them, one after the other.
std::string_view recordBytes();

}  // namespace dorvanw::journal
