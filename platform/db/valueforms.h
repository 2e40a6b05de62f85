#pragma once
// A record's numbers, dates and logicals looked at together in their plainest forms, before a
// task of thousands of records changes it: a change writes back every value it did not make
// as the record held it, so what is no value there would stand as the task's own. The look
// costs a few instructions a field (sixteen bytes compared at once); only a record that fails
// it is read field by field through the engine's check (DbfFile::valueFault), which tells its
// damage where a value really is none (a sign, a point elsewhere, a NUL, a leap day).

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/db/dbf.h"

namespace platform::db {

class ValueForms {
 public:
  ValueForms() = default;
  // The fields in their order in the record (past its flag byte), each len bytes.
  explicit ValueForms(const std::vector<FieldSpec>& fields);

  // Whether every number, date and logical of a record's fields' bytes is in its plainest
  // form: a number blanks then digits (with its point where its decimals put it) or all
  // blanks, a date a day of a month every year has or all blanks, a logical one of its
  // letters. False says only that the record must be read field by field. A field whose
  // bytes are those it held in the last record found so is passed at once: a task's records
  // repeat most of their values (the same price, no advance, the run's dates).
  [[gnu::always_inline]] bool plain(std::string_view bytes) {
    if (!usable_ || bytes.size() != len_) return false;
    const char* all = bytes.data();
    std::uint32_t bad = 0;
    for (const std::uint16_t at : logicals_) bad |= kNotLogical[static_cast<unsigned char>(all[at])];
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' '), zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9);
    const __m128i none = _mm_setzero_si128();
    for (Number& f : numbers_) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(all + f.load));
      const std::uint32_t same = static_cast<std::uint32_t>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.seen)))));
      if ((same & f.own) == f.own) continue;
      const std::uint32_t blanks = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, blank))) >> f.shift;
      if ((blanks & f.mask) == f.mask) continue;
      const std::uint32_t digits =
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(x, zero), nine), none))) >>
          f.shift;
      // The blanks it begins with; every byte after them a digit but the point, which is one
      // with a digit before it.
      const std::uint32_t lead = ((blanks + 1) ^ blanks) >> 1;
      bad |= (f.mask & ~lead & ~(digits | f.point)) | (lead & (f.point >> 1));
      if (f.point) bad |= static_cast<unsigned char>(all[f.pointAt]) ^ '.';
      _mm_storeu_si128(reinterpret_cast<__m128i*>(f.seen), x);
    }
#else
    if (!numbers_.empty()) return false;
#endif
    for (Date& f : dates_) {
      std::uint64_t w;
      std::memcpy(&w, all + f.at, 8);
      if (w == f.seen || w == kBlankDate) continue;
      // The year and the month of the last day found plain (a run's days mostly share them):
      // its day's two digits alone, read as one number ("01" to the month's last), the
      // second a digit.
      if (((w ^ f.seen) << 16) == 0) {
        const unsigned day = __builtin_bswap16(static_cast<std::uint16_t>(w >> 48));
        bad |= ((day & 0xFFu) - 0x30u > 9u) | (day - 0x3031u >= f.days);
        f.seen = w;
        continue;
      }
      const unsigned char* p = reinterpret_cast<const unsigned char*>(all + f.at);
      // Eight digits (each byte's own compares, no borrow between them) ...
      const std::uint64_t low = (w | 0x8080808080808080ULL) - 0x3030303030303030ULL;
      const std::uint64_t high = (w & 0x7F7F7F7F7F7F7F7FULL) + 0x4646464646464646ULL;
      if ((~low | high | w) & 0x8080808080808080ULL) {
        bad = 1;
        break;
      }
      // ... of a year, a month and a day of it every year has.
      const unsigned month = (p[4] - '0') * 10u + (p[5] - '0'), day = (p[6] - '0') * 10u + (p[7] - '0');
      bad |= (day - 1u >= kDays[month]) | ((w & 0xFFFFFFFFULL) == 0x30303030ULL);  // (no year 0)
      f.seen = w;
      f.days = kDayEnds[month];
    }
    if (bad) [[unlikely]]
      forget();
    return bad == 0;
  }

 private:
  // A number field of at most sixteen bytes, read with the sixteen bytes from load (its own,
  // or those that end where the record does): shift, the bytes before its own among them.
  struct Number {
    std::uint16_t load = 0;
    std::uint8_t shift = 0;
    std::uint32_t mask = 0;     // a bit a byte of it
    std::uint32_t own = 0;      // the same, a bit a byte of the sixteen read
    std::uint32_t point = 0;    // the bit of its decimal point (0: no decimals)
    std::uint16_t pointAt = 0;  // where the point stands in the record's fields' bytes
    // The sixteen bytes of the last record found plain (kept unaligned: the fields' list is
    // allocated as any other).
    char seen[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  };
  struct Date {
    std::uint16_t at = 0;
    std::uint64_t seen = kBlankDate;  // the last record's found plain
    unsigned days = 0;                // kDayEnds of seen's month (0: none)
  };
  static constexpr std::uint64_t kBlankDate = 0x2020202020202020ULL;
  // A record not found plain: what the last ones held is no longer taken for plain (a field
  // of a record that failed may be none).
  void forget();
  std::vector<Number> numbers_;
  std::vector<Date> dates_;
  std::vector<std::uint16_t> logicals_;
  std::size_t len_ = 0;
  bool usable_ = false;
  static const std::array<std::uint8_t, 256> kNotLogical;
  // The last day of a month every year has as its two digits read as one number, less "01"
  // and one past it, by the month's two digits (0: no month).
  static constexpr std::array<std::uint16_t, 100> kDayEnds = [] {
    std::array<std::uint16_t, 100> d{};
    const std::uint16_t last[12] = {0x3331, 0x3238, 0x3331, 0x3330, 0x3331, 0x3330,
                                    0x3331, 0x3331, 0x3330, 0x3331, 0x3330, 0x3331};
    for (int m = 1; m <= 12; ++m) d[static_cast<std::size_t>(m)] = static_cast<std::uint16_t>(last[m - 1] - 0x3031 + 1);
    return d;
  }();
  // The days of a month every year has, by the month's two digits (0: no month).
  static constexpr std::array<std::uint8_t, 100> kDays = [] {
    std::array<std::uint8_t, 100> d{};
    const std::uint8_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m) d[static_cast<std::size_t>(m)] = days[m - 1];
    return d;
  }();
};

}  // namespace platform::db
