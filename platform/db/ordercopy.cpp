#include "platform/db/ordercopy.h"

#include "platform/db/keyexpr.h"
#include "platform/db/ntx.h"
#include "platform/sys/stepcode.h"

namespace platform::db {

PLATFORM_CHARGE_CODE long OrderCopy::find(const Value& key) const {
  const std::string k = encodeSeekKey(key, keySize_, keyDecimals_);
  const std::size_t n = size();
  // (the sought key is never longer than an entry's: encodeSeekKey cuts it to the key size)
  const auto cmpAt = [&](std::size_t at) { return keyBytesCmp(rows_.data() + at * stride_, k.data(), k.size()); };
  // The first entry whose key, as long as the sought one, is not below it: where the
  // index's own search stops.
  std::size_t lo = 0, hi = n;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (cmpAt(mid) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo < n && cmpAt(lo) == 0 ? static_cast<long>(lo) : -1;
}

}  // namespace platform::db
