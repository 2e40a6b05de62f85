#include "platform/db/valueforms.h"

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

ValueForms::ValueForms(const std::vector<FieldSpec>& fields) {
  std::size_t at = 0;
  bool wide = false;
  for (const FieldSpec& f : fields) {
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
}

void ValueForms::forget() {
  for (Number& n : numbers_) std::memset(n.seen, ' ', sizeof n.seen);
  for (Date& d : dates_) {
    d.seen = kBlankDate;
    d.days = 0;
  }
}

}  // namespace platform::db
