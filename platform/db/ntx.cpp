/*
 * Opens index files and turns values into the fixed-size byte strings that stand as keys in them.
 * Both open and verify go through openImpl, which finds a descriptor, hands it to an NtxImpl and
 * loads the header under a lock when the file is shared. The key functions are a separate,
 * stateless half: keyShape picks a size and decimals from a sample value, encodeKey writes stored
 * keys of that shape, and encodeSeekKey writes the matching search keys. Stored and search keys
 * must come from the same size and decimals, since the index compares bytes alone.
 */
#include "platform/db/ntx.h"

#include "platform/db/ntxfile.h"
#include "platform/sys/stepcode.h"

namespace platform::db {

using namespace ntxcore;

namespace {

// Opens an existing file and loads its header and page counts (read-write when wanted and
// the file system allows it, read-only otherwise).
std::unique_ptr<NtxImpl> openImpl(const std::string& path, bool shared, bool wantWrite, const char* op) {
  bool writable = wantWrite;
  // The open's own look at the file (a regular one, or no descriptor) gives its identity.
  struct stat st {};
  int fd = wantWrite ? sys::io::openFd(path, O_RDWR, &st) : -1;
  // Only a refusal of write access falls back to reading; another error, such as a missing file,
  // keeps its errno for the failure below.
  if (!wantWrite || (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))) {
    writable = false;
    fd = sys::io::openFd(path, O_RDONLY, &st);
  }
  if (fd < 0) {
    // Copied first, because building the message strings may change errno.
    int err = errno;
    fail(path, gen::OpenError, osCodeOf(err), std::string("cannot open the index file: ") + std::strerror(err), op);
  }
  auto f = std::make_unique<NtxImpl>(path, fd, writable, shared,  // owns fd from here on
                                     HoldRegistry::Id{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)});
  if (shared) f->lockForLoad(op);
  try {
    f->load(op);
  } catch (...) {
    // f still lives in this handler, so fd is open here; it is closed only as the exception leaves
    // the function.
    if (shared) ofdUnlock(fd, kOpenLock, 1);
    throw;
  }
  if (shared) ofdUnlock(fd, kOpenLock, 1);
  return f;
}

}  // namespace

std::unique_ptr<NtxFile> NtxFile::open(const std::string& path, bool shared) { return openImpl(path, shared, true, "open"); }

std::uint32_t NtxFile::verify(const std::string& path, std::uint32_t lastRecord) {
  return openImpl(path, true, false, "verify")->verifyTree(lastRecord);
}

// ---- keys -----------------------------------------------------------------------------------

namespace {

void padTo(std::string& s, int size) {
  if (s.size() > static_cast<std::size_t>(size)) s.resize(static_cast<std::size_t>(size));
  else s.append(static_cast<std::size_t>(size) - s.size(), ' ');
}

std::string numberKey(double x, int width, int decimals) {
  if (width < 1) width = 1;
  if (decimals < 0) decimals = 0;
  // Leaves room for the point, though perhaps for no integer digit: 0.5 at width 3 with 2 decimals
  // gives ".50".
  if (decimals >= width) decimals = width - 1;
  const int intDigits = decimals > 0 ? width - decimals - 1 : width;
  const int digits = intDigits + decimals;
  if (std::isnan(x)) x = 0;
  double a = std::fabs(x);
  double scaled = a * std::pow(10.0, decimals);
  // The tiny relative addend lifts products that binary fractions leave just under a half: 1.005
  // with 2 decimals scales to 100.49999999999999 and still rounds to 101.
  double r = std::floor(scaled + 0.5 + scaled * 1e-12);
  std::string ds;
  if (!std::isfinite(r)) {
    ds.assign(static_cast<std::size_t>(digits), '9');
  } else if (r < 1e18) {
    // r is a whole number below 2^63: its digits exactly, as %.0f would print them.
    char buf[24];
    int len = 0;
    std::uint64_t u = static_cast<std::uint64_t>(r);
    do {
      buf[sizeof buf - 1 - len++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (len > digits) ds.assign(static_cast<std::size_t>(digits), '9');
    else {
      ds.assign(static_cast<std::size_t>(digits - len), '0');
      ds.append(buf + sizeof buf - len, static_cast<std::size_t>(len));
    }
  } else {
    char buf[400];
    int len = std::snprintf(buf, sizeof buf, "%.0f", r);
    if (len < 0 || len > digits) ds.assign(static_cast<std::size_t>(digits), '9');
    else ds = std::string(static_cast<std::size_t>(digits - len), '0') + std::string(buf, static_cast<std::size_t>(len));
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(width));
  out.append(ds, 0, static_cast<std::size_t>(intDigits));
  if (decimals > 0) {
    out.push_back('.');
    out.append(ds, static_cast<std::size_t>(intDigits), std::string::npos);
  }
  // Tests the rounded value, so -0.001 with 2 decimals gets the same key as 0.
  const bool negative = x < 0 && r != 0;
  if (negative)
    for (char& c : out)
      if (c >= '0' && c <= '9') c = static_cast<char>(0x2C - (c - '0'));
  return out;
}

// Integer calendar arithmetic with years counted from March, so a leap day falls last; m of 10 or
// 11 is January or February of the following year. Day 2451545 gives m = 10 and "20000101".
std::string dateKey(Date d) {
  if (d.isEmpty()) return std::string(8, ' ');
  long long a = static_cast<long long>(d.julian()) + 32044;
  long long b = (4 * a + 3) / 146097;
  long long c = a - 146097 * b / 4;
  long long dd = (4 * c + 3) / 1461;
  long long e = c - 1461 * dd / 4;
  long long m = (5 * e + 2) / 153;
  long long day = e - (153 * m + 2) / 5 + 1;
  long long month = m + 3 - 12 * (m / 10);
  long long year = 100 * b + dd - 4800 + m / 10;
  // Clamped to four digits, as a longer year would push the key past eight bytes.
  if (year < 0) year = 0;
  if (year > 9999) year = 9999;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", static_cast<int>(year), static_cast<int>(month % 100),
                static_cast<int>(day % 100));
  return buf;
}

}  // namespace

PLATFORM_STEP_EVAL_CODE std::string encodeKey(const Value& v, int keySize, int keyDecimals) {
  std::string out;
  switch (v.kind()) {
    case Kind::Nil: break;
    case Kind::Text: out = cp852::encodeLossy(v.text()); break;
    case Kind::Number: out = numberKey(v.num(), keySize, keyDecimals); break;
    case Kind::Date: out = dateKey(v.date()); break;
    case Kind::Logical: out = v.logical() ? "T" : "F"; break;
    default: throw TypeMismatch("an index key must be a text, number, date or logical value");
  }
  // Text is cut after its conversion, so the size counts CP852 bytes; Nil arrives empty and
  // becomes all blanks.
  padTo(out, keySize);
  return out;
}

std::string encodeSeekKey(const Value& v, int keySize, int keyDecimals) {
  if (v.isText()) {
    std::string out = cp852::encodeLossy(v.text());
    if (out.size() > static_cast<std::size_t>(keySize)) out.resize(static_cast<std::size_t>(keySize));
    return out;
  }
  return encodeKey(v, keySize, keyDecimals);
}

// Unlike encodeKey, this throws for Nil, which has no size to offer.
void keyShape(const Value& v, int& keySize, int& keyDecimals) {
  keyDecimals = 0;
  switch (v.kind()) {
    case Kind::Text: keySize = static_cast<int>(cp852::encodeLossy(v.text()).size()); break;
    case Kind::Number: {
      if (v.numWidth() > 0) {
        keySize = v.numWidth();
        keyDecimals = v.numDecimals();
        break;
      }
      double n = v.num();
      int dec = v.numDecimals();
      // The decimals setting counts only for a fractional number that brings none: with a setting
      // of 2, 2.5 gets size 13 (ten digits, point, two decimals), while 3 gets size 10.
      if (dec <= 0 && std::isfinite(n) && n != std::floor(n)) dec = settings().decimals();
      keyDecimals = dec > 0 ? dec : 0;
      keySize = keyDecimals > 0 ? 11 + keyDecimals : 10;
      break;
    }
    case Kind::Date: keySize = 8; break;
    case Kind::Logical: keySize = 1; break;
    default: throw TypeMismatch("an index key must be a text, number, date or logical value");
  }
}

}  // namespace platform::db
