#include "platform/db/valueforms.h"

#include <algorithm>
#include <utility>

namespace platform::db {

namespace {

constexpr std::size_t kLoad = 16;

}  // namespace

const std::array<std::uint8_t, 256> ValueForms::kNotLogical = [] {
  std::array<std::uint8_t, 256> out{};
  out.fill(1);
  for (const char c : std::string_view("TtYyFfNn ?\0", 11)) out[static_cast<unsigned char>(c)] = 0;
  return out;
}();

ValueForms::ValueForms(const std::vector<FieldSpec>& fields) { build(fields); }
ValueForms::ValueForms(const std::vector<FieldInfo>& fields) { build(fields); }

template <class Field>
void ValueForms::build(const std::vector<Field>& fields) {
  std::size_t at = 0;
  bool wide = false;
  for (const Field& f : fields) {
    const std::size_t len = static_cast<std::size_t>(f.len);
    if (f.type == 'N') {
      if (len == 0 || len > kLoad || f.dec < 0 || (f.dec > 0 && static_cast<std::size_t>(f.dec) + 2 > len)) wide = true;
      Number n;
      n.mask = len >= 32 ? ~0u : (1u << len) - 1;
      n.point = f.dec > 0 ? 1u << (len - static_cast<std::size_t>(f.dec) - 1) : 0;
      n.pointAt = static_cast<std::uint16_t>(f.dec > 0 ? at + len - static_cast<std::size_t>(f.dec) - 1 : at);
      // At its own place where sixteen bytes from it stay within the record, else those
      // ending with the record (the record's length is known only once all are counted).
      n.load = static_cast<std::uint16_t>(at);
      numbers_.push_back(n);
    } else if (f.type == 'D') {
      if (len != 8) wide = true;
      dates_.push_back({static_cast<std::uint16_t>(at)});
    } else if (f.type == 'L') {
      if (len < 1) wide = true;
      logicals_.push_back(static_cast<std::uint16_t>(at));
    }
    at += len;
  }
  len_ = at;
  for (Number& n : numbers_) {
    if (n.load + kLoad > len_ && len_ >= kLoad) {
      n.shift = static_cast<std::uint8_t>(n.load + kLoad - len_);
      n.load = static_cast<std::uint16_t>(len_ - kLoad);
    }
    n.own = n.mask << n.shift;
  }
  // (A number wider than one load, or a record shorter than one, is read field by field.)
  usable_ = !wide && len_ <= 0xFFFF && (numbers_.empty() || len_ >= kLoad);
  nearLayout(fields);
  forget();
}

template <class Field>
void ValueForms::nearLayout(const std::vector<Field>& fields) {
#if defined(__SSE2__)
  if (!usable_ || len_ < kLoad || len_ > kNearImage || dates_.size() > kNearDates) return;
  // The numbers' and logicals' bytes, a flag a byte.
  std::vector<bool> value(len_, false);
  std::size_t at = 0;
  for (const Field& f : fields) {
    const std::size_t len = static_cast<std::size_t>(f.len);
    if (f.type == 'N' || f.type == 'L') std::fill_n(value.begin() + static_cast<std::ptrdiff_t>(at), len, true);
    at += len;
  }
  // Sixteen bytes from the first such byte not yet covered (those ending with the record
  // where fewer are left), until every one is.
  for (std::size_t from = 0;;) {
    while (from < len_ && !value[from]) ++from;
    if (from == len_) break;
    if (words_ == kNearWords) return;
    const std::size_t word = std::min(from, len_ - kLoad);
    for (std::size_t i = 0; i < kLoad; ++i) wordSkip_[words_][i] = value[word + i] ? 0 : 0xFF;
    wordAt_[words_++] = static_cast<std::uint16_t>(word);
    from = word + kLoad;
  }
  for (const Date& d : dates_) nearDate_[nearDates_++].at = d.at;
  near_ = true;
#else
  (void)fields;
#endif
}

#if defined(__SSE2__)
bool ValueForms::plainWhole(const char* all) {
  std::uint32_t bad = 0;
  for (const std::uint16_t at : logicals_) bad |= kNotLogical[static_cast<unsigned char>(all[at])];
  for (const Number& f : numbers_)
    bad |= numberBad(_mm_loadu_si128(reinterpret_cast<const __m128i*>(all + f.load)), f, all);
  for (unsigned k = 0; k < nearDates_ && !bad; ++k) {
    std::uint64_t w;
    std::memcpy(&w, all + nearDate_[k].at, 8);
    if (w == kBlankDate) nearDate_[k].days = 0;
    else if (!dateHeld(w, nearDate_[k].days)) bad = 1;
  }
  if (bad) {
    forget();
    return false;
  }
  std::memcpy(image_, all, len_);
  return true;
}
#endif

std::size_t ValueForms::firstNotPlain(const char* recs, std::size_t n, std::size_t len, bool deletedToo,
                                      std::size_t& deleted) {
  const auto passed = [&](std::size_t i) {
    if (deleted == n && recs[i * len] == '*') deleted = i;
    return !deletedToo && recs[i * len] == '*';
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  // (The near look's loop on its own: its tests of the layout stand outside it.)
  if (near_ && usable_ && len == len_ + 1) {
    for (; i < n; ++i)
      if (!passed(i) && !plainNear(recs + i * len + 1)) return i;
    return n;
  }
#endif
  for (; i < n; ++i)
    if (!passed(i) && !plain(std::string_view(recs + i * len + 1, len - 1))) return i;
  return n;
}

void ValueForms::forget() {
  std::memset(image_, ' ', sizeof image_);
  for (NearDate& d : nearDate_) d.days = 0;
  for (Number& n : numbers_) std::memset(n.seen, ' ', sizeof n.seen);
  for (Date& d : dates_) {
    d.seen = kBlankDate;
    d.days = 0;
  }
}

}  // namespace platform::db
