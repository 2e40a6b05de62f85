#pragma once
// Field reads and writes of the selected work area by names written in the code, on the
// record's bytes: each name's slot (position, type, width) is looked up once per opened
// table, and a value is read from or written into the bytes as a read or write by value
// does it, without making a Value of it. For tasks that read and write a few fields of
// each of many records (the bank return's posting, the payments it books).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/charging/fields.h"
#include "platform/db/dbf.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/utf8.h"
#include "platform/time/dates.h"

namespace dorvanw::fieldsof {

namespace cf = charging::fields;

// The slots of a name in the last few tables that asked for it: a name such as NEV stands
// in several tables a task reads by turns (the person's, the payment's).
template <cf::Name N>
struct Slots {
  struct Entry {
    bool known = false;
    std::uint64_t stamp = 0;
    cf::Slot s;
  };
  static constexpr unsigned kTables = 4;
  static inline thread_local Entry entries[kTables];
  static inline thread_local unsigned next = 0;
  [[gnu::noinline]] static const cf::Slot& lookUp(const platform::db::WorkArea& a) {
    Entry& e = entries[next++ % kTables];
    e = {true, a.stamp(), cf::slotIn(a, N.text)};
    return e.s;
  }
};
template <cf::Name N>
[[gnu::always_inline]] inline const cf::Slot& slot(const platform::db::WorkArea& a) {
  const std::uint64_t stamp = a.stamp();
  for (const auto& e : Slots<N>::entries)
    if (e.known && e.stamp == stamp) return e.s;
  return Slots<N>::lookUp(a);
}

// A field's text ("" where the table has no such field), as fieldGetFixed(name).textOr().
template <cf::Name N>
std::string text() {
  const platform::db::WorkArea* a = cf::selected();
  if (!a) return {};
  const cf::Slot& s = slot<N>(*a);
  if (s.type == 'C') return platform::cp852::decode(a->fieldBytes(s.at));
  return a->fieldGet(s.at).textOr();
}

// A character field's bytes where they are plain ASCII, and so its text as text<N>() reads
// it (code page 852 codes those characters as themselves); nullopt for any other field.
// The bytes hold until the record changes.
template <cf::Name N>
std::optional<std::string_view> plainBytes() {
  const platform::db::WorkArea* a = cf::selected();
  if (!a) return std::nullopt;
  const cf::Slot& s = slot<N>(*a);
  if (s.type != 'C') return std::nullopt;
  const std::string_view b = a->fieldBytes(s.at);
  if (!platform::utf8::isAscii(b)) return std::nullopt;
  return b;
}

// Appends a field's text to out, as out += text<N>(), a field of plain ASCII bytes without
// a string of its own.
template <cf::Name N>
void appendText(std::string& out) {
  if (const std::optional<std::string_view> b = plainBytes<N>()) out.append(*b);
  else out += text<N>();
}

// Whether a field's text is t, as text<N>() == t: a text of plain ASCII characters is the
// field's very bytes (code page 852 codes them as themselves), compared without decoding.
template <cf::Name N>
bool equals(std::string_view t) {
  const platform::db::WorkArea* a = cf::selected();
  if (!a) return t.empty();
  const cf::Slot& s = slot<N>(*a);
  if (s.type == 'C' && std::none_of(t.begin(), t.end(), [](unsigned char c) { return c >= 0x80; }))
    return a->fieldBytes(s.at) == t;
  return text<N>() == t;
}

// A field's number (0 where the table has none), as fieldGetFixed(name).numOr(0).
template <cf::Name N>
double num() {
  const platform::db::WorkArea* a = cf::selected();
  if (!a) return 0;
  const cf::Slot& s = slot<N>(*a);
  // A number that is none is left to the read by value, which tells it as damage.
  double n = 0;
  if (s.type == 'N' && platform::db::soundNumberField(a->fieldBytes(s.at), n)) return n;
  return a->fieldGet(s.at).numOr(0);
}

// Writes as fieldPutFixed(name, Value(v)) does (a character field's text coded, cut and
// padded; a number printed at the field's width and decimals; a date as DTOS): a value the
// field cannot hold, a field of another type or a name the table lacks goes the way of a
// write by value, which raises its error.
template <cf::Name N>
void put(const platform::Value& v) {
  platform::db::WorkArea* a = cf::selected();
  const int at = a ? slot<N>(*a).at : 0;
  if (at == 0) platform::db::fieldPutByName(N.text, v);
  else a->fieldPut(at, v);
}
template <cf::Name N>
void putText(std::string_view v) {
  platform::db::WorkArea* a = cf::selected();
  char bytes[64];
  if (a) {
    const cf::Slot& s = slot<N>(*a);
    if (s.type == 'C' && s.len <= sizeof bytes) {
      const std::size_t n = platform::cp852::encodeLossyInto(v, bytes, s.len);
      std::fill(bytes + n, bytes + s.len, ' ');
      a->fieldPutBytes(s.at, std::string_view(bytes, s.len));
      return;
    }
  }
  put<N>(platform::Value(std::string(v)));
}
template <cf::Name N>
void putNumber(double v) {
  platform::db::WorkArea* a = cf::selected();
  char bytes[40];
  if (a) {
    const cf::Slot& s = slot<N>(*a);
    if (s.type == 'N' && s.len > 0 && s.len < sizeof bytes && platform::strInto(bytes, v, static_cast<int>(s.len), s.dec)) {
      a->fieldPutBytes(s.at, std::string_view(bytes, s.len));
      return;
    }
  }
  put<N>(platform::Value(v));
}
template <cf::Name N>
void putDate(platform::Date v) {
  platform::db::WorkArea* a = cf::selected();
  if (a) {
    const cf::Slot& s = slot<N>(*a);
    if (s.type == 'D' && s.len == 8) {
      char bytes[8];
      std::fill(bytes, bytes + 8, ' ');
      if (!v.isEmpty()) {
        const std::string t = platform::DTOS(v);
        std::copy_n(t.data(), std::min<std::size_t>(t.size(), 8), bytes);
      }
      a->fieldPutBytes(s.at, std::string_view(bytes, 8));
      return;
    }
  }
  put<N>(platform::Value(v));
}

}  // namespace dorvanw::fieldsof
