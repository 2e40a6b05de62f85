#pragma once
// Field reads and writes of the selected work area as the charging run uses them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "app/charging/chargerun.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workarea.h"
#include "platform/db/workspace.h"
#include "platform/sys/stepcode.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace dorvanw::charging::fields {

// A field named in the code, for reads and writes by position: each name's position is
// looked up once per opened table (an open's stamp tells it), not at every read.
template <std::size_t N>
struct Name {
  char text[N];
  constexpr Name(const char (&s)[N]) { std::copy_n(s, N, text); }
};

inline platform::db::WorkArea* selected() {
  platform::db::Workspace& w = platform::db::Workspace::current();
  return w.area(w.selected());
}

template <Name N>
struct Position {
  static inline thread_local std::uint64_t stamp = 0;
  static inline thread_local int at = 0;
  [[gnu::noinline]] static int lookUp(const platform::db::WorkArea& a) {
    at = a.fieldPos(N.text);
    stamp = a.stamp();
    return at;
  }
};
// Asked at every field read and write: the check is inline, the look-up apart.
template <Name N>
[[gnu::always_inline]] inline int position(const platform::db::WorkArea& a) {
  return a.stamp() == Position<N>::stamp ? Position<N>::at : Position<N>::lookUp(a);
}

template <Name N>
platform::Value get() {
  const platform::db::WorkArea* a = selected();
  return a ? a->fieldGet(position<N>(*a)) : platform::Value();
}
template <Name N>
std::string field() {
  return get<N>().textOr();
}
template <Name N>
double num() {
  return get<N>().numOr(0);
}
template <Name N>
Cents amount() {
  return cents(num<N>());
}
template <Name N>
platform::Date date() {
  const platform::Value v = get<N>();
  return v.isDate() ? v.date() : platform::Date();
}
template <Name N>
void put(const platform::Value& v) {
  platform::db::WorkArea* a = selected();
  const int at = a ? position<N>(*a) : 0;
  // A name the table lacks raises its error as a write by name does.
  if (at == 0) platform::db::fieldPutByName(N.text, v);
  else a->fieldPut(at, v);
}

// The same on a work area the caller holds, without asking the workspace which is selected.
template <Name N>
platform::Value get(const platform::db::WorkArea& a) {
  return a.fieldGet(position<N>(a));
}
template <Name N>
std::string field(const platform::db::WorkArea& a) {
  return get<N>(a).textOr();
}
template <Name N>
double num(const platform::db::WorkArea& a) {
  return get<N>(a).numOr(0);
}
// (amount<N>(a), a number field's hundredths, follows the field's slot below.)
template <Name N>
platform::Date date(const platform::db::WorkArea& a) {
  const platform::Value v = get<N>(a);
  return v.isDate() ? v.date() : platform::Date();
}
// A text field's bytes as the record holds them (code page 852): they equal its text where
// they are ASCII, as codes and flags are; two fields compare equal by bytes as by text.
template <Name N>
std::string_view bytes(const platform::db::WorkArea& a) {
  return a.fieldBytes(position<N>(a));
}
// a is the selected area.
template <Name N>
void put(platform::db::WorkArea& a, const platform::Value& v) {
  const int at = position<N>(a);
  if (at == 0) platform::db::fieldPutByName(N.text, v);
  else a.fieldPut(at, v);
}

// A field's position with its type and width, looked up once per opened table.
struct Slot {
  int at = 0;
  char type = 0;
  std::size_t len = 0;
  int dec = 0;
};
// The slot of the field name in the table a is open on (at 0 where it has none).
inline Slot slotIn(const platform::db::WorkArea& a, const char* name) {
  Slot s;
  s.at = a.fieldPos(name);
  if (s.at > 0) {
    const auto shape = a.structure()[static_cast<std::size_t>(s.at - 1)];
    s.type = shape.type;
    s.len = static_cast<std::size_t>(shape.len);
    s.dec = shape.dec;
  }
  return s;
}
template <Name N>
struct SlotOf {
  static inline thread_local std::uint64_t stamp = 0;
  static inline thread_local Slot s;
  [[gnu::noinline]] static const Slot& lookUp(const platform::db::WorkArea& a) {
    s = slotIn(a, N.text);
    stamp = a.stamp();
    return s;
  }
};
template <Name N>
[[gnu::always_inline]] inline const Slot& slot(const platform::db::WorkArea& a) {
  return a.stamp() == SlotOf<N>::stamp ? SlotOf<N>::s : SlotOf<N>::lookUp(a);
}
// A character field's text and a date field's date straight from the record's bytes, as
// the table reads them (any other field type as a read by value gives it).
template <Name N>
std::string text(const platform::db::WorkArea& a) {
  const Slot& s = slot<N>(a);
  return s.type == 'C' ? platform::cp852::decode(a.fieldBytes(s.at)) : field<N>(a);
}
// The dates last read from their eight bytes, by those bytes: a run reads the same few
// dates of a month in every person's lines.
struct SeenDate {
  std::uint64_t bytes = 0;
  bool known = false;
  platform::Date date;
};
struct SeenDates {
  using Seen = SeenDate;
  static inline thread_local Seen seen[64];
  // By the day of the month ("YYYYMMDD": its last two digits) and the month's parity: the
  // days of a month, and of the month before, each have a slot of their own.
  static Seen& of(std::uint64_t x) {
    const std::uint64_t day = (x >> 48 & 0x0F) * 10 + (x >> 56 & 0x0F);
    return seen[(day + (x >> 40 & 1) * 32) & 63];
  }
  [[gnu::noinline]] static platform::Date read(std::string_view t) {
    return t.find_first_not_of(' ') == std::string_view::npos ? platform::Date() : platform::STOD(t);
  }
  [[gnu::noinline]] static platform::Date readAndKeep(std::uint64_t x, std::string_view b) {
    Seen& s = of(x);
    s = {x, true, read(b)};
    return s.date;
  }
};
// Asked for every day line: the kept date's check is inline, the reading apart.
[[gnu::always_inline]] inline platform::Date dateOfBytes(std::string_view b) {
  if (b.size() != 8) return SeenDates::read(b);
  std::uint64_t x = 0;
  std::memcpy(&x, b.data(), 8);
  const SeenDates::Seen& s = SeenDates::of(x);
  return s.known && s.bytes == x ? s.date : SeenDates::readAndKeep(x, b);
}
template <Name N>
platform::Date day(const platform::db::WorkArea& a) {
  const Slot& s = slot<N>(a);
  if (s.type != 'D') return date<N>(a);
  const std::string_view b = a.fieldBytes(s.at);
  const platform::Date d = dateOfBytes(b);
  // Bytes that give no day are read by value, which tells a day that is none as damage
  // where the run counts on it.
  if (d.isEmpty() && b.find_first_not_of(' ') != std::string_view::npos) return date<N>(a);
  return d;
}
// The same from the field's eight bytes as a look at the whole record gave them.
template <Name N>
[[gnu::always_inline]] inline platform::Date dayFrom(const platform::db::WorkArea& a, std::string_view b) {
  const platform::Date d = dateOfBytes(b);
  return d.isEmpty() ? day<N>(a) : d;
}
// A text coded for a character field of a's table as a write by value codes, cuts and pads
// it: coded once, it can be written into many of its records (put, on the selected area of
// that table, while the text lives). A field of another type takes the text by value.
template <Name N>
class Coded {
 public:
  Coded(const platform::db::WorkArea& a, std::string_view text) : text_(text) {
    const Slot& s = slot<N>(a);
    if (s.type != 'C' || s.len > sizeof bytes_) return;
    const std::size_t n = platform::cp852::encodeLossyInto(text, bytes_, s.len);
    std::fill(bytes_ + n, bytes_ + s.len, ' ');
    at_ = s.at;
    len_ = s.len;
  }
  void put(platform::db::WorkArea& a) const {
    if (at_ > 0) a.fieldPutBytes(at_, std::string_view(bytes_, len_));
    else fields::put<N>(a, platform::Value(std::string(text_)));
  }
  // The coded bytes, empty where the field takes the text by value.
  std::string_view bytes() const { return at_ > 0 ? std::string_view(bytes_, len_) : std::string_view(); }

 private:
  std::string_view text_;
  char bytes_[254];
  int at_ = 0;
  std::size_t len_ = 0;
};
// A field's recent texts with their codings (the field's bytes, coded, cut and padded as
// a write by value does it), forgotten when the area's stamp changes.
template <std::size_t Slots, std::size_t Len>
struct KeptCodings {
  static constexpr std::size_t kSlots = Slots, kLen = Len;
  struct Entry {
    std::size_t len = kLen + 1;  // none
    char text[kLen]{};
    char coded[kLen]{};
    bool holds(std::string_view t) const { return len == t.size() && std::memcmp(text, t.data(), t.size()) == 0; }
    // Codes t for the field s (s.len <= kLen, t of at most kLen bytes).
    const char* code(std::string_view t, const Slot& s) {
      len = kLen + 1;
      const std::size_t n = platform::cp852::encodeLossyInto(t, coded, s.len);
      std::fill(coded + n, coded + s.len, ' ');
      std::memcpy(text, t.data(), t.size());
      len = t.size();
      return coded;
    }
  };
  std::uint64_t stamp = 0;
  Entry entries[kSlots];
  void keepFor(std::uint64_t areaStamp) {
    if (stamp == areaStamp) return;
    for (Entry& e : entries) e.len = kLen + 1;
    stamp = areaStamp;
  }
};
// The codings of a short character field's last texts: most such fields take a text they
// took before (the year, an article's code, unit and VAT mark on each of its items). A text
// is kept as two words, zero after its bytes, with its length: it is told from the others
// by comparing words, not by calling on a comparison of its bytes for each.
struct CodedTexts {
  static constexpr std::size_t kSlots = 4, kLen = 16;
  struct Entry {
    std::size_t len = kLen + 1;  // none
    std::uint64_t text[2]{};
    char coded[kLen]{};
  };
  std::uint64_t stamp = 0;
  std::size_t next = 0;
  Entry entries[kSlots];
  // The field's bytes for the text (a field of s.len <= kLen, a text of at most kLen bytes).
  PLATFORM_CHARGE_CODE_INLINE(codedText) const char* coded(std::uint64_t areaStamp, std::string_view text, const Slot& s) {
    if (stamp != areaStamp) {
      for (Entry& e : entries) e.len = kLen + 1;
      stamp = areaStamp;
    }
    std::uint64_t words[2] = {0, 0};
    std::memcpy(words, text.data(), text.size());
    for (const Entry& e : entries)
      if (e.len == text.size() && e.text[0] == words[0] && e.text[1] == words[1]) return e.coded;
    Entry& e = entries[next];
    next = (next + 1) % kSlots;
    e.len = kLen + 1;
    const std::size_t n = platform::cp852::encodeLossyInto(text, e.coded, s.len);
    std::fill(e.coded + n, e.coded + s.len, ' ');
    e.text[0] = words[0];
    e.text[1] = words[1];
    e.len = text.size();
    return e.coded;
  }
};
// The same for a longer field (an item's name): its texts are many, and are kept by their
// length and first and last bytes, where texts of one length mostly differ.
struct CodedLongTexts : KeptCodings<32, 80> {
  // The field's bytes for the text (a field of s.len <= kLen, a text of 8 to kLen bytes).
  PLATFORM_CHARGE_CODE_INLINE(codedLongText) const char* coded(std::uint64_t areaStamp, std::string_view text, const Slot& s) {
    keepFor(areaStamp);
    std::uint64_t head, tail;
    std::memcpy(&head, text.data(), 8);
    std::memcpy(&tail, text.data() + text.size() - 8, 8);
    const std::uint64_t h = (text.size() ^ head ^ tail * 0x9E3779B97F4A7C15ull) * 0x9E3779B97F4A7C15ull;
    Entry& e = entries[h >> 59];  // the top five bits for the 32 slots
    return e.holds(text) ? e.coded : e.code(text, s);
  }
};
static_assert(CodedLongTexts::kSlots == 32);
// Writes a text into a character field of the selected area a, coded, cut and padded as
// a write by value does it; the codings of a field's recent texts are kept (CodedTexts,
// CodedLongTexts).
// The field's bytes for the text from those kept codings (the field's length of them), or
// nullptr where the text is coded on its own (Coded).
template <Name N>
const char* keptTextBytes(const platform::db::WorkArea& a, std::string_view text) {
  const Slot& s = slot<N>(a);
  if (s.type == 'C' && s.len <= CodedTexts::kLen && text.size() <= CodedTexts::kLen) {
    thread_local CodedTexts texts;
    return texts.coded(a.stamp(), text, s);
  }
  if (s.type == 'C' && s.len <= CodedLongTexts::kLen && text.size() >= 8 && text.size() <= CodedLongTexts::kLen) {
    // (in the heap, taken at the first use: some twenty fields' 5 KiB of codings in the
    // thread's own block would be written at the start of every thread the process makes,
    // a sync's helpers too, and stay in the memory of each stack the system keeps for reuse)
    thread_local std::unique_ptr<CodedLongTexts> texts;
    if (!texts) [[unlikely]] texts = std::make_unique<CodedLongTexts>();
    return texts->coded(a.stamp(), text, s);
  }
  return nullptr;
}
template <Name N>
void putText(platform::db::WorkArea& a, std::string_view text) {
  if (const char* b = keptTextBytes<N>(a, text)) {
    const Slot& s = slot<N>(a);
    a.fieldPutBytes(s.at, std::string_view(b, s.len));
    return;
  }
  Coded<N>(a, text).put(a);
}

// Writes a number into a number field of the selected area a, printed as a write by value
// prints it (STR at the field's width and decimals); a number the field cannot hold, or a
// field of another type, goes the way of a write by value, which raises its error.
// The field's numbers printed lately are kept with their texts, a few by the number's bits:
// a field mostly takes a number it took before (an invoice's number on each of its items,
// the row numbers, quantities and prices that recur from person to person).
struct PrintedNumbers {
  static constexpr std::size_t kSlots = 16;
  struct Entry {
    std::uint64_t bits = 0;
    bool known = false;
    char text[32]{};
  };
  std::uint64_t stamp = 0;
  Entry entries[kSlots];
  // The text of v at the field's width and decimals (one field, one stamp), nullptr where
  // v does not fit the field. Asked for every number written: the kept text's check is
  // inline, the printing apart.
  [[gnu::always_inline]] const char* text(std::uint64_t areaStamp, double v, const Slot& s) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const Entry& e = entries[(bits * 0x9E3779B97F4A7C15ull) >> 60];
    if (stamp == areaStamp && e.known && e.bits == bits) return e.text;
    return print(areaStamp, v, s);
  }
  PLATFORM_CHARGE_CODE_INLINE(printedNumber) [[gnu::noinline]] const char* print(std::uint64_t areaStamp, double v, const Slot& s) {
    if (stamp != areaStamp) {
      for (Entry& e : entries) e.known = false;
      stamp = areaStamp;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Entry& e = entries[(bits * 0x9E3779B97F4A7C15ull) >> 60];
    e.known = false;
    if (!platform::strInto(e.text, v, static_cast<int>(s.len), s.dec)) return nullptr;
    e.bits = bits;
    e.known = true;
    return e.text;
  }
};
template <Name N>
PrintedNumbers& printedNumbers() {
  thread_local PrintedNumbers printed;
  return printed;
}
template <Name N>
void putNumber(platform::db::WorkArea& a, double v) {
  const Slot& s = slot<N>(a);
  if (s.type == 'N' && s.len > 0 && s.len <= sizeof PrintedNumbers::Entry::text) {
    const char* text = printedNumbers<N>().text(a.stamp(), v, s);
    if (!text) return put<N>(a, platform::Value(v));
    a.fieldPutBytes(s.at, std::string_view(text, s.len));
    return;
  }
  put<N>(a, platform::Value(v));
}
// A number printed for a number field of a's table as putNumber prints it: printed once, it
// can be written into many of its records (put, on the selected area of that table). A
// number the field cannot hold, or a field of another type, is written by putNumber at
// each put, which raises its error each time as before.
template <Name N>
class CodedNumber {
 public:
  CodedNumber(const platform::db::WorkArea& a, double v) : v_(v) {
    const Slot& s = slot<N>(a);
    if (s.type != 'N' || s.len == 0 || s.len > sizeof text_) return;
    const char* text = printedNumbers<N>().text(a.stamp(), v, s);
    if (!text) return;
    std::memcpy(text_, text, s.len);
    at_ = s.at;
    len_ = s.len;
  }
  void put(platform::db::WorkArea& a) const {
    if (at_ > 0) a.fieldPutBytes(at_, std::string_view(text_, len_));
    else putNumber<N>(a, v_);
  }
  // The printed bytes, empty where putNumber writes the number at each put.
  std::string_view bytes() const { return at_ > 0 ? std::string_view(text_, len_) : std::string_view(); }

 private:
  double v_;
  char text_[32];
  int at_ = 0;
  std::size_t len_ = 0;
};

// Neighbouring fields of a record made in a buffer as their writes one by one would make
// them, then written at once (WorkArea::fieldsPutBytes). The fields are named once for a
// table; a field's bytes that cannot be made so (a number its field cannot hold, a field of
// another type than the write expects) leave the record to the writes one by one.
template <Name... Ns>
class Stretch {
 public:
  // The fields must be every field from the first to the last of them, in any order.
  explicit Stretch(const platform::db::WorkArea& a) {
    const Slot* slots[] = {&slot<Ns>(a)...};
    int lo = 0, hi = 0;
    for (const Slot* s : slots) {
      if (s->at == 0) return;
      lo = lo == 0 ? s->at : std::min(lo, s->at);
      hi = std::max(hi, s->at);
    }
    if (hi - lo + 1 != static_cast<int>(sizeof...(Ns))) return;
    const std::size_t base = a.fieldOffset(lo);
    std::size_t n = 0;
    for (const Slot* s : slots) {
      at_[n] = a.fieldOffset(s->at) - base;
      len_[n] = s->len;
      if (at_[n] + len_[n] > sizeof bytes_) return;
      ++n;
    }
    from_ = lo;
    to_ = hi;
    for (std::size_t i = 0; i < n; ++i) size_ = std::max(size_, at_[i] + len_[i]);
  }
  bool usable() const { return from_ > 0; }
  // The bytes of the i-th field named (its length of them), false where there are none.
  bool set(std::size_t i, std::string_view b) {
    if (b.size() != len_[i]) return false;
    std::memcpy(bytes_ + at_[i], b.data(), b.size());
    return true;
  }
  bool set(std::size_t i, const char* b) { return b && set(i, std::string_view(b, len_[i])); }
  // The i-th field's bytes for a number, as putNumber prints it.
  template <Name N>
  bool number(std::size_t i, const platform::db::WorkArea& a, double v) {
    const Slot& s = slot<N>(a);
    if (s.type != 'N' || s.len == 0 || s.len > sizeof PrintedNumbers::Entry::text) return false;
    return set(i, printedNumbers<N>().text(a.stamp(), v, s));
  }
  // The i-th field's bytes for a text, as putText codes it.
  template <Name N>
  bool text(std::size_t i, const platform::db::WorkArea& a, std::string_view t) {
    if (const char* b = keptTextBytes<N>(a, t)) return set(i, b);
    const Coded<N> coded(a, t);
    return set(i, coded.bytes());
  }
  void put(platform::db::WorkArea& a) const { a.fieldsPutBytes(from_, to_, std::string_view(bytes_, size_)); }

 private:
  int from_ = 0, to_ = 0;
  std::size_t size_ = 0;
  std::size_t at_[sizeof...(Ns)]{}, len_[sizeof...(Ns)]{};
  char bytes_[256];
};

// Writes a date into a date field of the selected area a as a write by value does (DTOS, an
// empty date as blanks). The field's last date is kept with its bytes: the run's invoices
// carry the same dates.
template <Name N>
void putDate(platform::db::WorkArea& a, platform::Date d) {
  const Slot& s = slot<N>(a);
  if (s.type != 'D' || s.len != 8) {
    put<N>(a, platform::Value(d));
    return;
  }
  thread_local bool known = false;
  thread_local std::uint64_t stamp = 0;
  thread_local platform::Date last;
  thread_local char written[8];
  if (!known || stamp != a.stamp() || !(d == last)) {
    std::fill(written, written + 8, ' ');
    if (!d.isEmpty()) {
      const std::string text = platform::DTOS(d);
      std::copy_n(text.data(), std::min<std::size_t>(text.size(), 8), written);
    }
    last = d;
    stamp = a.stamp();
    known = true;
  }
  a.fieldPutBytes(s.at, std::string_view(written, 8));
}

// Whether the bytes of a number field of dec decimals are the very text a write of their
// number writes: right-aligned, no leading zero, the decimals in full, no negative zero,
// and few enough digits for a double to hold them exactly.
inline bool writtenForm(std::string_view b, int dec) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  while (i < b.size() && b[i] == ' ') ++i;
  const bool negative = i < b.size() && b[i] == '-';
  if (negative) ++i;
  const std::size_t whole = i;
  while (i < b.size() && digit(b[i])) ++i;
  const std::size_t wholeDigits = i - whole;
  if (wholeDigits == 0 || (wholeDigits > 1 && b[whole] == '0')) return false;
  std::size_t fraction = 0;
  if (dec > 0) {
    if (i >= b.size() || b[i] != '.') return false;
    const std::size_t from = ++i;
    while (i < b.size() && digit(b[i])) ++i;
    fraction = i - from;
    if (fraction != static_cast<std::size_t>(dec)) return false;
  }
  if (i != b.size() || wholeDigits + fraction > 15) return false;
  return !negative || b.substr(whole).find_first_not_of("0.") != std::string_view::npos;
}

// The last bytes (up to 32) a reading that depends on them alone was worked out for, with
// its result: a person's day lines mostly hold the same amounts again and again.
template <class T>
struct LastReading {
  bool known = false;
  std::size_t len = 0;
  char bytes[32]{};
  T value{};
  bool holds(std::string_view b) const { return known && b.size() == len && std::memcmp(b.data(), bytes, len) == 0; }
  void keep(std::string_view b, const T& v) {
    known = b.size() <= sizeof bytes;
    if (!known) return;
    len = b.size();
    std::memcpy(bytes, b.data(), len);
    value = v;
  }
};

// To := From on the selected area a, as a write of From's number does it: where both
// fields have one width and decimals and From holds its number as that write would put
// it, its bytes are copied, without printing the number again.
template <Name From, Name To>
void copyNumber(platform::db::WorkArea& a) {
  const Slot& f = slot<From>(a);
  const Slot& t = slot<To>(a);
  if (f.type == 'N' && t.type == 'N' && f.len == t.len && f.dec == t.dec && f.len <= 32) {
    const std::string_view b = a.fieldBytes(f.at);
    thread_local LastReading<int> written;  // bytes in the written form of value decimals
    bool form = written.holds(b) && written.value == f.dec;
    if (!form && writtenForm(b, f.dec)) {
      written.keep(b, f.dec);
      form = true;
    }
    // The two fields never overlap, and the change leaves the record's buffer where it is:
    // the bytes go across straight from it.
    if (b.size() == f.len && form) {
      a.fieldPutBytes(t.at, b);
      return;
    }
  }
  put<To>(a, get<From>(a));
}

// The hundredths of a number field's text where its digits give them exactly, as the read
// by value and cents() give them: blanks around, a sign, at most two decimals and thirteen
// digits in all (the number and a hundred times it are then exact enough in a double).
// false for any other text.
inline bool hundredths(std::string_view b, Cents& out) {
  const char* p = b.data();
  const char* e = p + b.size();
  while (p < e && *p == ' ') ++p;
  while (e > p && e[-1] == ' ') --e;
  const bool negative = p < e && *p == '-';
  if (negative) ++p;
  Cents c = 0;
  int digits = 0, decimals = -1;
  for (; p < e; ++p) {
    const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
    if (d <= 9) {
      if (++digits > 13) return false;
      c = c * 10 + d;
      if (decimals >= 0) ++decimals;
    } else if (*p == '.' && decimals < 0) {
      decimals = 0;
    } else {
      return false;
    }
  }
  if (digits == 0 || decimals > 2) return false;
  for (decimals = std::max(decimals, 0); decimals < 2; ++decimals, ++digits) c *= 10;
  if (digits > 13) return false;
  out = negative ? -c : c;
  return true;
}

// A number field's amount in hundredths, from its bytes where they hold it plainly.
template <Name N>
Cents amount(const platform::db::WorkArea& a) {
  const Slot& s = slot<N>(a);
  if (s.type == 'N') {
    const std::string_view b = a.fieldBytes(s.at);
    thread_local LastReading<Cents> last;
    if (last.holds(b)) return last.value;
    Cents c = 0;
    if (hundredths(b, c)) {
      last.keep(b, c);
      return c;
    }
  }
  return cents(num<N>(a));
}

inline std::string field(const char* name) { return platform::db::fieldGetByName(name).textOr(); }
inline double num(const char* name) { return platform::db::fieldGetByName(name).numOr(0); }
inline Cents amount(const char* name) { return cents(num(name)); }
inline platform::Date date(const char* name) {
  const platform::Value v = platform::db::fieldGetByName(name);
  return v.isDate() ? v.date() : platform::Date();
}
inline bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }
inline void put(const char* name, const platform::Value& v) { platform::db::fieldPutByName(name, v); }
// The selected area's changed record and its keys into the files of a shared table. The
// run writes hundreds of thousands of records one by one: each must be in the files at
// once (for other workstations, and for the journal should this process be killed), but a
// disk sync after each (DBCOMMIT) would make the run wait on the disk for every line; the
// files are synced when the run closes them.
inline void writeOut() { platform::db::Workspace::current().currentArea().flush(); }
// The same for a table the run holds alone, which keeps its appended records in memory
// until told: they and its index pages go to the files too, still without a disk sync.
inline void writeAll() { platform::db::Workspace::current().currentArea().commit(false); }

}  // namespace dorvanw::charging::fields
