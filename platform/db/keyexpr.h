#pragma once
// An index key read straight from the record bytes. Every change of a record computes the
// key of every order twice (before and after), so the common key shapes - fields of the
// table, DTOS/DTOC of a date field, STR of a number field, UPPER of a text field, joined
// with "+" - are taken from the record without the general evaluator: no values built, no
// names looked up. Other "+" terms that stand on their own (a function call, a memvar, a
// parenthesised expression) are evaluated one by one as small blocks of their own.
// The bytes are always those encodeKey gives for the evaluator's value of the whole text;
// where a term's value could change that (it is no text), the caller evaluates the whole
// key instead.

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/ntx.h"
#include "platform/sys/stepcode.h"

namespace platform::db {

// A few bytes (a key term, a field) copied as words that overlap, where the library's copy
// would cost more in its call than in its work. Every load of a short copy comes before its
// stores, so a range may be the other one (a field written with its own bytes) but never
// overlap it otherwise; a long one goes to the library's move, which the copy is too.
inline void copyShort(char* to, const char* from, std::size_t n) {
  if (n > 16) {
    std::memmove(to, from, n);
    return;
  }
  std::uint64_t x, y;
  std::uint32_t u, v;
  if (n >= 8) {
    std::memcpy(&x, from, 8);
    std::memcpy(&y, from + n - 8, 8);
    std::memcpy(to, &x, 8);
    std::memcpy(to + n - 8, &y, 8);
  } else if (n >= 4) {
    std::memcpy(&u, from, 4);
    std::memcpy(&v, from + n - 4, 4);
    std::memcpy(to, &u, 4);
    std::memcpy(to + n - 4, &v, 4);
  } else if (n >= 2) {
    const char a = from[0], b = from[1], c = from[n - 1];
    to[0] = a;
    to[1] = b;
    to[n - 1] = c;
  } else if (n == 1) {
    to[0] = from[0];
  }
}

class DbfFile;
class WorkArea;

template <class W>
inline bool sameWord(const char* a, const char* b) {
  W x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x == y;
}

// Two records' bytes alike over a field or two, or two keys alike: a few words compared in
// place, where the library's compare would cost more in its call; a tail shorter than a
// word is compared as words that overlap, not byte by byte.
PLATFORM_CHARGE_CODE_INLINE(sameBytes) inline bool sameBytes(const char* a, const char* b, std::size_t n) {
  if (n >= 8) {
    for (; n > 8; n -= 8, a += 8, b += 8)
      if (!sameWord<std::uint64_t>(a, b)) return false;
    return sameWord<std::uint64_t>(a + n - 8, b + n - 8);
  }
  if (n >= 4) return sameWord<std::uint32_t>(a, b) && sameWord<std::uint32_t>(a + n - 4, b + n - 4);
  for (; n > 0; --n, ++a, ++b)
    if (*a != *b) return false;
  return true;
}

// Bytes as a big-endian number: numbers compare as the bytes do. (These compares are
// static, as one file's own helpers are: GCC inlines those otherwise than a function that
// could be linked from elsewhere, and the searches of the index pages depend on it.)
static inline std::uint64_t be64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}
static inline std::uint32_t be32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  return v;
}

// memcmp's order of two keys of ks bytes (bytes unsigned), eight bytes at a time: every
// step of a search through an index page compares one, and a call of the library's memcmp
// costs more than the compare.
static inline int keyBytesCmp(const unsigned char* x, const unsigned char* y, std::size_t ks) {
  for (; ks >= 8; ks -= 8, x += 8, y += 8) {
    const std::uint64_t a = be64(x), b = be64(y);
    if (a != b) return a < b ? -1 : 1;
  }
  if (ks >= 4) {
    const std::uint32_t a = be32(x), b = be32(y);
    if (a != b) return a < b ? -1 : 1;
    ks -= 4;
    x += 4;
    y += 4;
  }
  for (; ks > 0; --ks, ++x, ++y)
    if (*x != *y) return *x < *y ? -1 : 1;
  return 0;
}
static inline int keyBytesCmp(const char* x, const char* y, std::size_t ks) {
  return keyBytesCmp(reinterpret_cast<const unsigned char*>(x), reinterpret_cast<const unsigned char*>(y), ks);
}

// A key function read straight from the record bytes: fields holds the record's field
// indexes (0-based) of the names it was registered with, in their order. The text it gives
// must stay as it is until the function is called again (a literal, or the function's own
// storage): the key is written from it without a copy.
using RecordKeyFn = std::string_view (*)(const DbfFile& dbf, const char* rec, const int* fields);
// Registers a function of no arguments that index keys call, under the name the evaluator
// knows it by, with the fields it reads: a key that calls it on a table holding those
// fields takes its text from fn, which must give what the evaluator's function gives on the
// same record, and reads nothing but those fields. Registered once at start, before tables
// open; a name registered again is replaced.
void registerRecordKeyFunction(std::string_view name, std::vector<std::string> fields, RecordKeyFn fn);

class FastKey {
 public:
  // The compiled form of keyText for the table dbf open under alias; nullptr when it
  // would read no term itself, or the text holds anything but plain "+"-joined terms.
  // Call it only for a text the evaluator has compiled; it never throws.
  static std::unique_ptr<FastKey> make(std::string_view keyText, const DbfFile& dbf, std::string_view alias);

  // The key of the record bytes rec (the area's current record, which the evaluated terms
  // see), padded or cut to keySize; nullopt when only the evaluator of the whole text can
  // say (an evaluated term gave no text, or a text that is not clean UTF-8).
  std::optional<std::string> eval(WorkArea& area, const DbfFile& dbf, const char* rec, int keySize,
                                  int keyDecimals) const;
  // For a build over many records, a key of fields only written as keySize bytes to out
  // straight from the record bytes rec, where they already are the key's bytes: text
  // fields, dates (DTOS, DTOC), a number field in the key's own width and decimals, STR()
  // of a number field in its own shape, a record key function's plain ASCII text. False
  // where only eval's way can say (an unusual field content, another term); the caller
  // takes it then.
  bool writeFields(const DbfFile& dbf, const char* rec, int keySize, int keyDecimals, char* out) const;
  // writeFields of a changed record: the keys of the record as it was (a, to outA) and as
  // it is (b, to outB) in one go, a term whose fields the change left alone written once.
  // False where writeFields refuses either.
  bool writeFieldsOfChange(const DbfFile& dbf, const char* a, const char* b, int keySize, int keyDecimals, char* outA,
                           char* outB) const;
  // The same as an index's move asks for it (NtxFile::MoveKeys of this key, by the
  // index's size): the index engine calls it without knowing the key's compiled form.
  static bool writeMoveKeys(const NtxFile::MoveKeys& keys, char* from, char* to, std::size_t size);
  // Every term reads a field of the record and nothing else.
  bool fieldsOnly() const { return fieldsOnly_; }
  // Every term is of a kind writeFields writes: it refuses only unusual bytes.
  bool writable() const { return writable_; }
  // For a key of fields only: the two records hold the same bytes in every field it reads,
  // and so have the same key.
  bool sameFields(const DbfFile& dbf, const char* a, const char* b) const;
  // For a key of fields only: the fields it reads, one bit a field (fieldBit).
  std::uint64_t fieldMask() const { return fieldMask_; }
  // A field's bit in fieldMask: the fields from the 64th on share the last bit.
  static std::uint64_t fieldBit(int index) { return std::uint64_t{1} << (index < 63 ? index : 63); }

  // A date's text as DTOC() wrote it: for the digits, in the shape of dateTextShape().
  struct DateText {
    std::uint64_t digits = 0;
    std::uint32_t shape = 0;  // 0: none written yet
    std::uint8_t n = 0;
    char text[10];
  };

 private:
  // writeFieldsOfChange's body, for it and writeMoveKeys.
  bool writeChange(const DbfFile& dbf, const char* a, const char* b, int keySize, int keyDecimals, char* outA,
                   char* outB) const;
  enum class Kind {
    Text,   // a C field's bytes
    Upper,  // UPPER() of a C field
    Dtos,   // DTOS() of a D field
    Dtoc,   // DTOC() of a D field, in the date format in force when evaluated
    Str,    // STR() of an N field with a length and decimals
    Value,  // the whole key is one field of another type: its value's key
    Record, // a registered record key function (registerRecordKeyFunction)
    Eval,   // any other term, evaluated through its own block
  };
  // Bytes of the record: a field, or neighbouring fields joined.
  struct Range {
    std::uint32_t offset;
    std::uint32_t len;
  };
  struct Term {
    Kind kind = Kind::Eval;
    int field = -1;
    int len = 0;
    int dec = 0;
    std::vector<int> fields;   // Record: the fields the function reads
    RecordKeyFn fn = nullptr;  // Record
    platform::Value block;
    // The field's place and shape, taken once at make (writeFields runs for every key).
    int offset = 0;
    int width = 0;
    int fieldDec = 0;
    char type = 0;
    bool usable = false;  // supported, and for Str printed in the term's own shape
    // Dtoc: the texts of the dates met last, one for each day of the month (kDateTexts). A
    // change of a day line writes its date's text, and a person's lines come to the same
    // days as the person's before: the text is looked up rather than worked out again.
    mutable std::unique_ptr<DateText[]> dateTexts;
  };
  bool writeTerm(const Term& term, const DbfFile& dbf, const char* rec, int keySize, int keyDecimals, char* out,
                 std::size_t room, std::size_t& n) const;

  std::vector<Term> terms_;
  // The record's byte ranges a key of fields only reads: neighbouring fields joined, so that
  // comparing two records takes a compare or two.
  std::vector<Range> ranges_;
  // A key of text fields only whose bytes are the key's (identity_, every term usable): the
  // fields' bytes one after the other, in the key's order, fields that follow each other in
  // the record as well joined into one range. Empty for any other key. Such a key (a person's
  // code and a flag, say) is written by copies alone, with no look at the terms.
  std::vector<Range> textRuns_;
  // Both keys of a change (or one, b null) by textRuns_.
  void writeTextRuns(const char* a, const char* b, std::size_t size, char* outA, char* outB) const;
  bool fieldsOnly_ = false;
  bool writable_ = false;
  bool identity_ = true;  // text field bytes are their own key bytes
  std::uint64_t fieldMask_ = 0;
};

}  // namespace platform::db
