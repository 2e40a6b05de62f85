#pragma once
// A record's numbers, dates and logicals looked at together in their plainest forms, before a
// task of thousands of records changes it: a change writes back every value it did not make
// as the record held it, so what is no value there would stand as the task's own. The look
// costs a few instructions a field (eight or sixteen bytes compared at once, and in a small
// record only what differs from the record before looked at); only a record that fails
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
  explicit ValueForms(const std::vector<FieldInfo>& fields);  // a table's own, read in place

  // Whether every number, date and logical of a record's fields' bytes is in its plainest
  // form: a number blanks then digits (with its point where its decimals put it) or all
  // blanks, a date a day of a month every year has or all blanks, a logical one of its
  // letters. False says only that the record must be read field by field. A field whose
  // bytes are those it held in the last record found so is passed at once: a task's records
  // repeat most of their values (the same price, no advance, the run's dates).
  [[gnu::always_inline]] bool plain(std::string_view bytes) {
    if (!usable_ || bytes.size() != len_) return false;
    const char* all = bytes.data();
#if defined(__SSE2__)
    if (near_) return plainNear(all);
#endif
    std::uint32_t bad = 0;
    for (const std::uint16_t at : logicals_) bad |= kNotLogical[static_cast<unsigned char>(all[at])];
#if defined(__SSE2__)
    for (Number& f : numbers_) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(all + f.load));
      const std::uint32_t same = static_cast<std::uint32_t>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.seen)))));
      if ((same & f.own) == f.own) continue;
      bad |= numberBad(x, f, all);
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
      // its day's two digits alone.
      if (((w ^ f.seen) << 16) == 0) {
        bad |= dayBad(w, f.days);
      } else if (!dateHeld(w, f.days)) {
        bad = 1;
        break;
      }
      f.seen = w;
    }
    if (bad) [[unlikely]]
      forget();
    return bad == 0;
  }

  // One field's bytes in the plainest form of its type ('N', 'D', 'L'), the rules plain()
  // applies to a record's fields taken one at a time: a number as the engine reads one
  // (numberFieldForm), a date all blanks or a day of a month every year has, a logical one of
  // its letters. For a record that failed plain(): only the fields that fail this are read.
  static bool plainValue(char type, std::string_view bytes) {
    if (type == 'N') return numberFieldForm(bytes);
    if (type == 'D') {
      if (bytes.size() != 8) return false;
      std::uint64_t w;
      std::memcpy(&w, bytes.data(), 8);
      unsigned days = 0;
      return w == kBlankDate || dateHeld(w, days);
    }
    return !bytes.empty() && !kNotLogical[static_cast<unsigned char>(bytes[0])];
  }

  // The first of n records from recs (each len bytes, its flag byte first) that is not plain,
  // n when none; a record marked deleted is passed over but where deletedToo, and the first
  // of those met is put in deleted (left where none is). A table's records read whole go
  // through here (the pack's look, the opens' look at every value).
  std::size_t firstNotPlain(const char* recs, std::size_t n, std::size_t len, bool deletedToo, std::size_t& deleted);

 private:
  struct Number;
  struct Date;
#if defined(__SSE2__)
  // A near layout (the day lines' and most of the program's small tables): its numbers' and
  // logicals' bytes are compared, sixteen at a time, with those of the last record found
  // plain, and its dates each with that record's (a run's records differ mostly in a day and
  // a text). Any other number or logical is the whole record looked at afresh (plainWhole).
  [[gnu::always_inline]] bool plainNear(const char* all) {
    // Each byte the same or not one of theirs, all the compares' answers taken together.
    __m128i same = _mm_set1_epi8(-1);
    for (unsigned k = 0; k < words_; ++k) {
      const unsigned at = wordAt_[k];
      same = _mm_and_si128(
          same, _mm_or_si128(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(all + at)),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(image_ + at))),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(wordSkip_[k]))));
    }
    if (_mm_movemask_epi8(same) != 0xFFFF) [[unlikely]]
      return plainWhole(all);
    std::uint32_t bad = 0;
    for (unsigned k = 0; k < nearDates_; ++k) {
      NearDate& d = nearDate_[k];
      std::uint64_t w, seen;
      std::memcpy(&w, all + d.at, 8);
      std::memcpy(&seen, image_ + d.at, 8);
      if (w == seen) continue;
      if (w == kBlankDate) {
        d.days = 0;
      } else if (((w ^ seen) << 16) == 0) {
        bad |= dayBad(w, d.days);
      } else if (!dateHeld(w, d.days)) {
        bad = 1;
        break;
      }
      std::memcpy(image_ + d.at, &w, 8);
    }
    if (bad) [[unlikely]] {
      forget();
      return false;
    }
    return true;
  }
  // A near layout's record looked at whole, each value afresh; found plain, it is the image.
  bool plainWhole(const char* all);
  // The bits of a number's bytes that are no part of its plainest form (0: it is in it, or
  // blank), read from the sixteen bytes x loaded from its load.
  [[gnu::always_inline]] static std::uint32_t numberBad(__m128i x, const Number& f, const char* all) {
    const __m128i blank = _mm_set1_epi8(' '), zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9);
    const std::uint32_t blanks = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, blank))) >> f.shift;
    if ((blanks & f.mask) == f.mask) return 0;
    const std::uint32_t digits = static_cast<std::uint32_t>(_mm_movemask_epi8(
                                     _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(x, zero), nine), _mm_setzero_si128()))) >>
                                 f.shift;
    // The blanks it begins with; every byte after them a digit but the point, which is one
    // with a digit before it.
    const std::uint32_t lead = ((blanks + 1) ^ blanks) >> 1;
    std::uint32_t bad = (f.mask & ~lead & ~(digits | f.point)) | (lead & (f.point >> 1));
    if (f.point) bad |= static_cast<unsigned char>(all[f.pointAt]) ^ '.';
    return bad;
  }
#endif
  // A day of the month of the last day found plain: its two digits alone, read as one number
  // ("01" to the month's last), the second a digit.
  [[gnu::always_inline]] static std::uint32_t dayBad(std::uint64_t w, unsigned days) {
    const unsigned day = __builtin_bswap16(static_cast<std::uint16_t>(w >> 48));
    return ((day & 0xFFu) - 0x30u > 9u) | (day - 0x3031u >= days);
  }
  // Whether eight bytes are a day every year has, its month's last kept in days (each byte's
  // own compares, no borrow between them).
  [[gnu::always_inline]] static bool dateHeld(std::uint64_t w, unsigned& days) {
    const std::uint64_t low = (w | 0x8080808080808080ULL) - 0x3030303030303030ULL;
    const std::uint64_t high = (w & 0x7F7F7F7F7F7F7F7FULL) + 0x4646464646464646ULL;
    if ((~low | high | w) & 0x8080808080808080ULL) return false;
    const unsigned month = ((w >> 32) & 0xFu) * 10u + ((w >> 40) & 0xFu);
    const unsigned day = ((w >> 48) & 0xFu) * 10u + ((w >> 56) & 0xFu);
    days = kDayEnds[month];
    return day - 1u < kDays[month] && (w & 0xFFFFFFFFULL) != 0x30303030ULL;  // (no year 0)
  }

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
  // The constructors' work, of a table's fields or of a layout given.
  template <class Field>
  void build(const std::vector<Field>& fields);
  // Takes the layout for plainNear where its values allow.
  template <class Field>
  void nearLayout(const std::vector<Field>& fields);
  std::vector<Number> numbers_;
  std::vector<Date> dates_;
  std::vector<std::uint16_t> logicals_;
  std::size_t len_ = 0;
  bool usable_ = false;
  // A near layout (plainNear): the sixteen bytes from each wordAt_ hold its numbers' and
  // logicals' bytes where wordSkip_ has 0 (0xFF: a byte of no such field); its dates each with the days of the month the
  // image's holds (kDayEnds, 0: none); image_ the bytes of the last record found plain.
  struct NearDate {
    std::uint16_t at = 0;
    unsigned days = 0;
  };
  static constexpr unsigned kNearWords = 4, kNearDates = 3;
  static constexpr std::size_t kNearImage = 128;
  bool near_ = false;
  unsigned words_ = 0, nearDates_ = 0;
  std::uint16_t wordAt_[kNearWords] = {};
  alignas(16) unsigned char wordSkip_[kNearWords][16] = {};
  NearDate nearDate_[kNearDates];
  char image_[kNearImage];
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
