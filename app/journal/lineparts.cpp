#include "app/journal/lineparts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/journal/journalfile.h"
#include "app/journal/journalunit.h"
#include "platform/db/workarea.h"
#include "platform/db/workspace.h"
#include "platform/sys/stepcode.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace dorvanw::journal {

namespace db = platform::db;

const std::set<std::string> kSumFields{"PASZKI", "PADBKI", "PASZBE", "PADBBE", "EFOSSZ"};

Stretches apartFromSums(const db::WorkArea& area) {
  Stretches out;
  std::size_t at = 0;
  for (int i = 1; i <= area.fieldCount(); ++i) {
    const std::size_t len = area.fieldBytes(i).size();
    if (!kSumFields.count(area.fieldName(i))) {
      if (!out.empty() && out.back().first + out.back().second == at) out.back().second += len;
      else out.emplace_back(at, len);
    }
    at += len;
  }
  return out;
}

namespace {

constexpr std::uint64_t kFnvStart = 14695981039346656037ULL;

#if defined(__x86_64__) && defined(__GNUC__)
// The byte at q + at taken into the hash h's low byte, then h multiplied by the prime.
#define DORVAN_FNV_BYTE(at) "xorb " at "(%[q]), %b[h]\n\timulq %[k], %[h]\n\t"
#define DORVAN_FNV_LOW DORVAN_FNV_BYTE("") DORVAN_FNV_BYTE("1") DORVAN_FNV_BYTE("2") DORVAN_FNV_BYTE("3") DORVAN_FNV_BYTE("4") DORVAN_FNV_BYTE("5") DORVAN_FNV_BYTE("6") DORVAN_FNV_BYTE("7")
#define DORVAN_FNV_HIGH DORVAN_FNV_BYTE("8") DORVAN_FNV_BYTE("9") DORVAN_FNV_BYTE("10") DORVAN_FNV_BYTE("11") DORVAN_FNV_BYTE("12") DORVAN_FNV_BYTE("13") DORVAN_FNV_BYTE("14") DORVAN_FNV_BYTE("15")
#endif

// FNV-1a of the bytes from..end, going on from h.
inline std::uint64_t fnv(std::uint64_t h, const unsigned char* p, std::size_t from, std::size_t end) {
  constexpr std::uint64_t prime = 1099511628211ULL;
  std::size_t i = from;
#if defined(__x86_64__) && defined(__GNUC__)
  // Sixteen bytes a round, then eight, each byte taken into the hash's low byte straight
  // from memory: a byte only ever changes those eight bits, so the xor needs neither a load
  // of its own nor a widening, and a byte costs two instructions where it cost three (a
  // day line's after-image and every appended record are hashed).
  const unsigned char* q = p + i;
  for (; i + 16 <= end; i += 16, q += 16)
    asm(DORVAN_FNV_LOW DORVAN_FNV_HIGH
        : [h] "+r"(h)
        : [q] "r"(q), [k] "r"(prime), "m"(*reinterpret_cast<const unsigned char(*)[16]>(q))
        : "cc");
  for (; i + 8 <= end; i += 8, q += 8)
    asm(DORVAN_FNV_LOW
        : [h] "+r"(h)
        : [q] "r"(q), [k] "r"(prime), "m"(*reinterpret_cast<const unsigned char(*)[8]>(q))
        : "cc");
#else
  // Eight bytes a round: the same hash, with an eighth of the loop's own steps.
  for (; i + 8 <= end; i += 8) {
    h = (h ^ p[i]) * prime;
    h = (h ^ p[i + 1]) * prime;
    h = (h ^ p[i + 2]) * prime;
    h = (h ^ p[i + 3]) * prime;
    h = (h ^ p[i + 4]) * prime;
    h = (h ^ p[i + 5]) * prime;
    h = (h ^ p[i + 6]) * prime;
    h = (h ^ p[i + 7]) * prime;
  }
#endif
  for (; i < end; ++i) h = (h ^ p[i]) * prime;
  return h;
}

#if defined(__x86_64__) && defined(__GNUC__)
#undef DORVAN_FNV_BYTE
#undef DORVAN_FNV_LOW
#undef DORVAN_FNV_HIGH
#endif

char* hexTo(char* out, std::uint64_t h) {
#if defined(__SSE2__)
  // The sixteen digits at once: each byte's two halves side by side, the most significant
  // first, then '0' added to each and 'a' - '0' - 10 more to those above nine.
  const __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(__builtin_bswap64(h)));
  const __m128i low = _mm_set1_epi8(0x0f);
  const __m128i halves =
      _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(bytes, 4), low), _mm_and_si128(bytes, low));
  const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(halves, _mm_set1_epi8(9)), _mm_set1_epi8('a' - '0' - 10));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi8(_mm_add_epi8(halves, _mm_set1_epi8('0')), letters));
#else
  // Lower-case hex digits, two a step, written out by hand: a formatted print of them took
  // more than the hash itself.
  static constexpr char kPairs[] =
      "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"
      "202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f"
      "404142434445464748494a4b4c4d4e4f505152535455565758595a5b5c5d5e5f"
      "606162636465666768696a6b6c6d6e6f707172737475767778797a7b7c7d7e7f"
      "808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f"
      "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf"
      "c0c1c2c3c4c5c6c7c8c9cacbcccdcecfd0d1d2d3d4d5d6d7d8d9dadbdcdddedf"
      "e0e1e2e3e4e5e6e7e8e9eaebecedeeeff0f1f2f3f4f5f6f7f8f9fafbfcfdfeff";
  for (int i = 14; i >= 0; i -= 2, h >>= 8) std::memcpy(out + i, kPairs + 2 * (h & 0xff), 2);
#endif
  return out + 16;
}

}  // namespace

// A hash (FNV-1a, in hex) of the stretches of a record's field bytes, written as sixteen
// digits at out; returns their end.
char* hashTo(char* out, std::string_view bytes, const Stretches& stretches) {
  std::uint64_t h = kFnvStart;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (const auto& [at, len] : stretches) h = fnv(h, p, at, std::min(at + len, bytes.size()));
  return hexTo(out, h);
}

char* hashTo(char* out, std::string_view bytes) {
  return hexTo(out, fnv(kFnvStart, reinterpret_cast<const unsigned char*>(bytes.data()), 0, bytes.size()));
}

namespace {

char* recordHexTo(char* out, std::uint64_t h) {
  *out = 'w';
  return hexTo(out + 1, h);
}

}  // namespace

PLATFORM_CHARGE_CODE char* recordHashTo(char* out, std::string_view bytes) {
  return recordHexTo(out, RecordHash::of(bytes));
}

PLATFORM_CHARGE_CODE char* recordHashTo(char* out, std::string_view bytes, const Stretches& stretches) {
  if (stretches.size() == 1 && stretches[0].first == 0 && stretches[0].second >= bytes.size())
    return recordHashTo(out, bytes);
  // The stretches' bytes one after the other, each hashed where it lies.
  std::size_t total = 0;
  for (const auto& [at, len] : stretches)
    if (at < bytes.size()) total += std::min(len, bytes.size() - at);
  RecordHash h(total);
  for (const auto& [at, len] : stretches)
    if (at < bytes.size()) h.add(bytes.substr(at, std::min(len, bytes.size() - at)));
  return recordHexTo(out, h.value());
}

std::string recordHashOf(std::string_view bytes, const Stretches& stretches) {
  std::string text(kRecordHashLen, '0');
  recordHashTo(text.data(), bytes, stretches);
  return text;
}

bool hashMatches(std::string_view hash, std::string_view bytes, const Stretches& stretches) {
  // On the stack: the undo asks it for every record of a batch of a million.
  if (hash.size() == kRecordHashLen && hash[0] == 'w') {
    char text[kRecordHashLen];
    std::memset(text, '0', sizeof text);
    recordHashTo(text, bytes, stretches);
    return std::string_view(text, sizeof text) == hash;
  }
  return hashOf(bytes, stretches) == hash;
}

namespace {

inline void mixBlock(std::uint64_t (&lane)[4], const char* block) {
  constexpr std::uint64_t kMul = 0xff51afd7ed558ccdULL;
  for (int k = 0; k < 4; ++k) {
    std::uint64_t w;
    std::memcpy(&w, block + 8 * k, 8);
    lane[k] = ((lane[k] ^ w) * kMul);
    lane[k] ^= lane[k] >> 29;
  }
}

}  // namespace

void AppendedHash::add(std::string_view bytes) {
  // Eight bytes a step in four lanes, kept in registers for the call: records by the
  // megabyte are hashed as they go to the table, at a small part of what their write takes.
  size_ += bytes.size();
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  std::uint64_t lane[4] = {lane_[0], lane_[1], lane_[2], lane_[3]};
  if (tailLen_ > 0) {
    const std::size_t n = std::min(left, sizeof tail_ - tailLen_);
    std::memcpy(tail_ + tailLen_, p, n);
    tailLen_ += n;
    p += n;
    left -= n;
    if (tailLen_ < sizeof tail_) return;
    mixBlock(lane, tail_);
    tailLen_ = 0;
  }
  for (; left >= 32; p += 32, left -= 32) mixBlock(lane, p);
  std::memcpy(tail_, p, left);
  tailLen_ = left;
  std::memcpy(lane_, lane, sizeof lane);
}

char* AppendedHash::to(char* out) const {
  constexpr std::uint64_t kMul = 0xff51afd7ed558ccdULL;
  std::uint64_t h = size_;
  for (const std::uint64_t l : lane_) h = ((h ^ l) * kMul) ^ (h >> 31);
  for (std::size_t i = 0; i < tailLen_; ++i) h = ((h ^ static_cast<unsigned char>(tail_[i])) * 1099511628211ULL);
  return hexTo(out, h);
}

char* appendsHashTo(char* out, const AppendsHash& records) { return recordHexTo(out, records.value()); }

bool appendsHashMatches(std::string_view hash, const AppendsHash& records, const AppendedHash& earlier) {
  char text[kRecordHashLen];
  if (hash.size() == kRecordHashLen && hash[0] == 'w')
    return std::string_view(text, static_cast<std::size_t>(appendsHashTo(text, records) - text)) == hash;
  return std::string_view(text, static_cast<std::size_t>(earlier.to(text) - text)) == hash;
}

char* appendedHashTo(char* out, std::string_view records) {
  AppendedHash hash;
  hash.add(records);
  return hash.to(out);
}

std::string appendedHash(std::string_view records) {
  std::string text(16, '0');
  appendedHashTo(text.data(), records);
  return text;
}

std::string hashOf(std::string_view bytes, const Stretches& stretches) {
  std::string text(16, '0');
  hashTo(text.data(), bytes, stretches);
  return text;
}

namespace detail {

char* largeDecimalTo(char* out, std::uint64_t u) {
  // Two digits a step from the last.
  int digits = 9;
  for (std::uint64_t v = u / 1000000000; v > 0; v /= 10) ++digits;
  char* const end = out + digits;
  char* q = end;
  while (u >= 100) {
    const std::uint64_t rest = u / 100;
    q -= 2;
    std::memcpy(q, kDecimalPairs + 2 * (u - 100 * rest), 2);
    u = rest;
  }
  if (u >= 10) std::memcpy(q - 2, kDecimalPairs + 2 * u, 2);
  else q[-1] = static_cast<char>('0' + u);
  return end;
}

}  // namespace detail

// n in decimal digits, written into digits.
std::string_view numberText(char (&digits)[24], std::int64_t n) {
  return std::string_view(digits, static_cast<std::size_t>(decimalTo(digits, n) - digits));
}

std::string_view exactNumberText(char (&buf)[40], double v) {
  return std::string_view(buf, static_cast<std::size_t>(exactNumberTo(buf, v) - buf));
}

// The shortest text that reads back as the very same number, written at buf.
PLATFORM_CHARGE_CODE char* exactNumberTo(char* buf, double v) {
  // A whole number of forints or a count, as most are, by its digits: below 2^53 its
  // shortest text is its digits without the zeros at their end, written plain unless
  // the exponent form is shorter (a tie goes plain), as the general print writes it.
  if (v > -1e15 && v < 1e15 && static_cast<double>(static_cast<std::int64_t>(v)) == v && (v != 0 || !std::signbit(v))) {
    std::int64_t n = static_cast<std::int64_t>(v);
    std::size_t len = static_cast<std::size_t>(decimalTo(buf, n) - buf);
    const std::size_t digits = len - (n < 0 ? 1 : 0);
    std::size_t zeros = 0;
    while (zeros + 1 < digits && buf[len - 1 - zeros] == '0') ++zeros;
    const std::size_t significant = digits - zeros;
    const std::size_t exponentForm = significant + (significant > 1 ? 1 : 0) + 4;  // d.ddde+XX
    if (digits <= exponentForm) return buf + len;
  }
  return std::to_chars(buf, buf + kExactNumberRoom, v).ptr;
}

void appendNumber(std::string& out, long n) {
  char digits[24];
  out.append(numberText(digits, n));
}

// The menu item a task of the journal is started from, as the user knows it.
std::string taskCaption(const std::string& task) {
  static const std::map<std::string, std::string> captions{
      {"terheles", "Terhelés véglegesítése"},       {"kiadas", "Számlák nyomtatása"},
      {"sztorno", "Sztornó számla"},                {"visszafiz", "Helyesbítő számla"},
      {"befizet", "Befizetések rögzítése"},         {"bank", "Visszaigazolt terhelések beépítése"},
      {"visszaig", "Banki visszaigazolás átvétele"}, {"atadas", "Banknak átadandó adathordozó előállítása"},
      {"igeny", "Igények személyenként"},            {"csopigeny", "Egy csoport igényeinek egybeni megadása"},
      {"bankadat", "Banki utalás alapadatai"},       {"cegadat", "Cég adatok"},
      {"felszoveg", "Felszólító levél beállításai"}, {"egyszoveg", "Egyenlegközlő levél beállításai"},
      {"allando", "Rendszerállandók"},              {"naptar", "Naptár karbantartás"},
      {"csopmenu", "Csoportok menüi"},              {"csopadag", "Csoport igényei adagszám szerint"},              {"rezsimen", "Menük törzs karbantartása"},
      {"csopath", "Étkezőcsoportok áthelyezése"},   {"csoptorl", "Étkezőcsoportok törlése"},
      {"igtorol", "Takarítás a már elszámolt igények közül"}, {"igatadas", "Igények átadása"},
      {"szemmod", "Személyek adatainak módosítása"},    {"szemcsop", "Csoportos személy felvitel"},
      {"dijszamol", "Térítési díj Ft-ok módosítása"},
      {"szemuj", "Új személy felvitele"},           {"szemtorl", "Személy törlése"},
      {"menu", "Menük törzs karbantartása"},        {"afasorrend", "ÁFA kulcsok karbantartása"},
      {"cikk", "Áruk és szolgáltatások"},           {"jelszo", "Jelszó megváltoztatása"},
      {"egyenleg", "Partner egyenleg újraszámolása"}, {"dijtakar", "Térítési díjak"},
      {"regiterh", "A csoportos beszedések nyilvántartásának egyszeri elkészítése"}};
  const auto it = captions.find(task);
  return it != captions.end() ? it->second : task;
}

// "yyyymmdd hh:mm" of a journal line as the program shows a day and a time.
std::string shownWhen(const std::string& when) {
  return platform::DTOC(platform::STOD(when.substr(0, 8))) + (when.size() > 8 ? when.substr(8) : std::string());
}

// The moment and the workstation of a line written now.
std::string nowAndHere() {
  return platform::DTOS(platform::DATE()) + " " + platform::LEFT(platform::TIME(), 5) + "\t" + escape(workstation());
}


std::string fileIdentity(const struct stat& st) {
  return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(st.st_ino));
}

std::string_view recordBytes() { return db::Workspace::current().currentArea().fieldsBytes(); }

}  // namespace dorvanw::journal
