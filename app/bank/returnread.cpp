#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "app/bank/returnfile.h"
#include "platform/core/value.h"
#include "platform/core/errorsys.h"
#include "platform/db/dberror.h"
#include "platform/db/dbf.h"
#include "platform/db/workspace.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/digest.h"
#include "platform/sys/oscause.h"
#include "platform/sys/path.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/syssvc/error_sys.h"

// The readers see only the file's bytes and touch no table, so that they can be tried on
// any input by themselves. They read a return as a stream, one record or line at a time:
// a return of a million items is checked, and then taken over, in the memory of a few.
namespace dorvanw::bank {

namespace {

constexpr size_t kOtpWidth = 178;
constexpr size_t kGiroWidth = 126;
constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
constexpr size_t kChunk = 1 << 16;

bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}
bool validDate(const std::string& yyyymmdd) {
  return digits(yyyymmdd) && !platform::STOD(yyyymmdd).isEmpty();
}
// A place the reader has seen to hold digits.
double number(const std::string& bytes) { return bankNumber(bytes).value_or(0); }
std::string shownNumber(double v) { return platform::LTRIM(platform::STR(v, 14)); }

// The bytes [from, to) of a return through a buffer: a block at a time, or one at a time.
class ByteStream {
 public:
  ByteStream(const ReturnBytes& bytes, std::uint64_t from, std::uint64_t to = kNone)
      : bytes_(bytes), at_(from), to_(to), buffer_(kChunk) {}
  bool next(char& c) {
    if (pos_ == len_ && !fill()) return false;
    c = buffer_[pos_++];
    return true;
  }
  // The bytes not given yet of the buffer, read anew when it is used up; false at the end.
  bool nextBlock(const char*& p, size_t& n) {
    if (pos_ == len_ && !fill()) return false;
    p = buffer_.data() + pos_;
    n = len_ - pos_;
    pos_ = len_;
    return true;
  }
  bool failed() const { return failed_; }

 private:
  bool fill() {
    if (at_ >= to_ || failed_) return false;
    const long n = bytes_.read(at_, buffer_.data(), static_cast<size_t>(std::min<std::uint64_t>(kChunk, to_ - at_)));
    failed_ = n < 0;
    if (n <= 0) return false;
    at_ += static_cast<std::uint64_t>(n);
    len_ = static_cast<size_t>(n);
    pos_ = 0;
    return true;
  }
  const ReturnBytes& bytes_;
  std::uint64_t at_, to_;
  std::vector<char> buffer_;
  size_t len_ = 0, pos_ = 0;
  bool failed_ = false;
};

// The offset of the first occurrence of text at or after from; kNone when there is none.
std::uint64_t findIn(const ReturnBytes& bytes, std::uint64_t from, std::string_view text, bool& failed) {
  std::string window;
  std::vector<char> chunk(kChunk);
  std::uint64_t base = from;  // the offset of window[0]
  for (std::uint64_t at = from;;) {
    const long n = bytes.read(at, chunk.data(), chunk.size());
    if (n <= 0) {
      failed = failed || n < 0;
      return kNone;
    }
    window.append(chunk.data(), static_cast<size_t>(n));
    at += static_cast<std::uint64_t>(n);
    if (const size_t p = window.find(text); p != std::string::npos) return base + p;
    const size_t keep = std::min(window.size(), text.size() - 1);
    base += window.size() - keep;
    window.erase(0, window.size() - keep);
  }
}

// Splits bytes into lines at the separator (CR LF, or LF alone), each without one CR at its
// end, kept to its first width bytes and padded with blanks, with its whole length; a last
// line without a separator counts where it holds a byte. nbsp: every "&nbsp;" of a line is
// read as the byte 0xA0 (a page saved by a browser carries its blanks so); the mark holds no
// line end, so it is looked for line by line, and only in the bytes of a line that hold "&".
// The bytes come a block at a time: the line ends are found with memchr, and a line's bytes
// go in as runs.
class Lines {
 public:
  Lines(size_t width, bool crlf, bool nbsp, std::function<void(const std::string&, std::uint64_t)> line)
      : width_(width), crlf_(crlf), nbsp_(nbsp), line_(std::move(line)) {}
  void add(const char* p, size_t n) {
    const char* const stop = p + n;
    while (p < stop) {
      // A CR that ended the block before: the separator's only when the LF follows it.
      if (cr_) {
        cr_ = false;
        if (*p == '\n') {
          ++p;
          end();
          continue;
        }
        content("\r", 1);
      }
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(stop - p)));
      if (!nl) {
        // The block ends within a line; a CR at its very end waits for the next block.
        const bool heldCr = crlf_ && stop[-1] == '\r';
        content(p, static_cast<size_t>(stop - p) - (heldCr ? 1 : 0));
        cr_ = heldCr;
        return;
      }
      if (!crlf_) {
        content(p, static_cast<size_t>(nl - p));
        end();
      } else if (nl > p && nl[-1] == '\r') {
        content(p, static_cast<size_t>(nl - 1 - p));
        end();
      } else {
        // An LF without its CR belongs to the line.
        content(p, static_cast<size_t>(nl + 1 - p));
      }
      p = nl + 1;
    }
  }
  void finish() {
    if (cr_) content("\r", 1);
    cr_ = false;
    flushMark();
    if (length_ > 0) end();
  }

 private:
  // Bytes of the line (no separator among them). Aligned to a cache line: the loop over a
  // line full of marks otherwise runs a tenth slower or faster with where the rest of the
  // program's code happens to put it.
  [[gnu::aligned(64)]] void content(const char* p, size_t n) {
    if (n == 0) return;
    if (!nbsp_ || (matched_ == 0 && !std::memchr(p, '&', n))) return put(p, n);
    static constexpr std::string_view kMark = "&nbsp;";
    for (const char* const stop = p + n; p < stop; ++p) {
      const char c = *p;
      if (c == kMark[matched_]) {
        if (++matched_ < kMark.size()) continue;
        matched_ = 0;
        put("\xA0", 1);
        continue;
      }
      // "&" stands only first in the mark: a match broken off can begin again only here.
      flushMark();
      matched_ = c == '&' ? 1 : 0;
      if (!matched_) put(&c, 1);
    }
  }
  // The bytes of a mark begun but not finished are the line's own.
  void flushMark() {
    if (matched_ == 0) return;
    const size_t n = matched_;
    matched_ = 0;
    put("&nbsp;", n);
  }
  void put(const char* p, size_t n) {
    if (kept_.size() <= width_) kept_.append(p, std::min(n, width_ + 1 - kept_.size()));
    last_ = p[n - 1];
    length_ += n;
  }
  void end() {
    flushMark();
    // A CR at the end of the line (one before the separator's) does not belong to it.
    if (length_ > 0 && last_ == '\r') {
      --length_;
      if (kept_.size() > length_) kept_.resize(static_cast<size_t>(length_));
    }
    kept_.resize(width_, ' ');
    line_(kept_, length_);
    kept_.clear();
    length_ = 0;
    last_ = 0;
  }
  size_t width_;
  bool crlf_;
  bool nbsp_;
  std::function<void(const std::string&, std::uint64_t)> line_;
  std::string kept_;
  std::uint64_t length_ = 0;
  char last_ = 0;
  bool cr_ = false;
  size_t matched_ = 0;  // the bytes of "&nbsp;" met so far
};

// The SHA-256 digest of lines read, each with a line end after it, fed to the digest a few
// hundred lines at a time: the same digest as line by line, with a fraction of the calls.
class LineDigest {
 public:
  void add(const std::string& line) {
    buf_.append(line).push_back('\n');
    if (buf_.size() >= kChunk) flush();
  }
  std::string hex() {
    flush();
    return digest_.hex();
  }

 private:
  void flush() {
    if (buf_.empty()) return;
    digest_.add(buf_);
    buf_.clear();
  }
  platform::sys::Sha256 digest_;
  std::string buf_;
};

// The items' serial numbers, each with its line: the first line whose serial an earlier
// line had, once all are known. Eight bytes of key and the line, whatever the return holds.
class Serials {
 public:
  void add(std::string_view serial, long line) {
    std::uint64_t key = 0;
    for (const char c : serial) key = key << 8 | static_cast<unsigned char>(c);
    seen_.push_back({key, line});
  }
  // 0 when every serial is the only one of its number; *earlier then gets the first line
  // of that serial.
  long firstRepeated(long* earlier = nullptr) {
    std::sort(seen_.begin(), seen_.end(), [](const Seen& a, const Seen& b) {
      return a.key != b.key ? a.key < b.key : a.line < b.line;
    });
    long first = 0, before = 0;
    for (size_t i = 1; i < seen_.size(); ++i)
      if (seen_[i].key == seen_[i - 1].key && (first == 0 || seen_[i].line < first)) {
        first = seen_[i].line;
        size_t k = i - 1;
        while (k > 0 && seen_[k - 1].key == seen_[i].key) --k;
        before = seen_[k].line;
      }
    if (earlier) *earlier = before;
    return first;
  }

 private:
  struct Seen {
    std::uint64_t key;
    long line;
  };
  std::vector<Seen> seen_;
};

// Whether the bytes from from to the end hold records of an OTP return: either mark, or an
// item's kind at the start of a line (or of the bytes) or followed by a serial number.
bool holdsRecords(const ReturnBytes& bytes, std::uint64_t from, bool& failed) {
  ByteStream in(bytes, from);
  std::string last;  // the last twelve bytes at most, and the byte before them
  for (char c; in.next(c);) {
    last += c;
    if (last.size() > 13) last.erase(0, 1);
    const std::string_view w(last);
    const auto endsWith = [&](std::string_view s) { return w.size() >= s.size() && w.substr(w.size() - s.size()) == s; };
    if (endsWith("80102OIBA") || endsWith("88888OIBA")) return true;
    if (endsWith("88000") && (w.size() == 5 || w[w.size() - 6] == '\n')) return true;
    if (w.size() >= 12 && w.substr(w.size() - 12, 5) == "88000" && digits(w.substr(w.size() - 7))) return true;
  }
  failed = in.failed();
  return false;
}

// The item line of a giro return, or a line in the item's place: whether it holds what an
// item must.
bool soundGiroItem(const std::string& line) {
  return returnField(line, 1, 2) == "02" && digits(returnField(line, 3, 6)) && bankNumber(returnField(line, 9, 10)) &&
         digits(returnField(line, 27, 2)) && validDate(returnField(line, 29, 8));
}

// One reading of an OTP return; each item goes to item (where given) as long as nothing
// is wrong with the return so far. again: the return was checked whole before, and this
// reading gives its items, to be kept only where its lines are those checked (the same
// digest): what the digest proves is not looked at again (the serial numbers, and what
// follows the trailer, outside the lines).
std::optional<OtpReturn> readOtp(const ReturnBytes& bytes, std::string* error, const ReturnItem& item,
                                 bool again = false) {
  const auto fail = [error](std::string message) {
    *error = std::move(message);
    return std::nullopt;
  };
  bool failed = false;
  const std::uint64_t start = findIn(bytes, 0, "80102OIBA", failed);
  if (failed) return fail(kNotOtpReturn);
  if (start == kNone) return fail(kNoStart);
  // The first end mark that begins a record after the start mark: a payer's name that holds
  // the mark does not end the file. Where none begins a line (a page saved with the trailer
  // behind mark-up), the first one anywhere.
  const std::uint64_t atLine = findIn(bytes, start, "\r\n88888OIBA", failed);
  const std::uint64_t endMark = atLine != kNone ? atLine + 2 : findIn(bytes, 0, "88888OIBA", failed);
  if (failed) return fail(kNotOtpReturn);
  if (endMark == kNone) return fail(kNoEnd);
  // The usable part runs to the CR after the end mark, that CR included; what follows it is
  // looked at below.
  std::uint64_t end = start, after = kNone;
  if (endMark >= start) {
    const std::uint64_t cr = findIn(bytes, endMark, "\r", failed);
    end = cr == kNone ? kNone : cr + 1;
    after = end;
  }
  OtpReturn r;
  LineDigest digest;
  Serials serials;
  long records = 0, firstBad = 0;
  std::string header, previous;
  std::uint64_t previousLength = 0;
  bool headerSound = false;
  // Every record between the header and the trailer is an item: a whole record (one cut
  // short lost its reason code or the payer id's tail), of no other kind, with digits for
  // its serial number, its amount and its result, and digits or blanks where the item table
  // keeps another number (its reason code): what is no number would be taken over as its
  // leading digits, the serial of another item, the reason of another rejection.
  const auto anItem = [&](const std::string& record, std::uint64_t length, long line) {
    const std::string kind = returnField(record, 1, 5);
    const auto numberOrBlank = [](const std::string& s) {
      return s.find_first_not_of(' ') == std::string::npos || digits(platform::ALLTRIM(s));
    };
    if (length < kOtpWidth || kind == "80102" || kind == "88888" || !digits(returnField(record, 6, 7)) ||
        !digits(returnField(record, 13, 14)) || !digits(returnField(record, 127, 1)) ||
        !numberOrBlank(returnField(record, 34, 9)) || !numberOrBlank(returnField(record, 128, 2))) {
      if (!firstBad) firstBad = line;
      return;
    }
    ++r.itemCount;
    if (!again) {
      serials.add(returnField(record, 6, 7), line);
      r.itemsTotal += number(returnField(record, 13, 14));
    }
    if (item && headerSound && !firstBad) item(record);
  };
  Lines lines(kOtpWidth, true, true, [&](const std::string& record, std::uint64_t length) {
    ++records;
    digest.add(record);
    if (records == 1) {
      header = record;
      headerSound = returnField(header, 1, 5) == "80102" && validDate(returnField(header, 58, 8));
    } else if (records > 2) {
      anItem(previous, previousLength, records - 1);
    }
    previous = record;
    previousLength = length;
  });
  ByteStream in(bytes, start, end);
  const char* block = nullptr;
  for (size_t n = 0; in.nextBlock(block, n);) lines.add(block, n);
  lines.finish();
  if (in.failed()) return fail(kNotOtpReturn);
  if (records < 3 || !headerSound) return fail(kNotOtpReturn);
  // What follows the trailer's line is left out of the take-over: mark-up of a saved page
  // may stand there, but items or a further return would be lost, and the file, once taken
  // over, could not be taken over again whole.
  if (!again && after != kNone && holdsRecords(bytes, after, failed)) return fail(kAfterTrailer);
  if (failed) return fail(kNotOtpReturn);
  // An item twice is the only one of its serial number no more.
  long earlier = 0;
  if (const long repeated = serials.firstRepeated(&earlier); repeated && (!firstBad || repeated < firstBad))
    return fail(repeatedItemLine(static_cast<int>(repeated), static_cast<int>(earlier)));
  if (firstBad) return fail(badReturnLine(static_cast<int>(firstBad)));
  r.headerDate = returnField(header, 58, 8);
  r.trailer = previous;
  // A trailer that ends before its total was cut off; its count must be the items', and
  // both are digits only.
  const std::string count = returnField(r.trailer, 50, 7);
  const std::string total = returnField(r.trailer, 57, 14);
  if (previousLength < 70 || !digits(count) || !digits(total)) return fail(badReturnLine(static_cast<int>(records)));
  const double stated = number(count);
  if (stated != static_cast<double>(r.itemCount)) return fail(returnCountDiffers(static_cast<long>(stated), r.itemCount));
  r.statedTotal = number(total);
  r.fingerprint = digest.hex();
  return r;
}

// One reading of a giro return (see readOtp).
std::optional<GiroReturn> readGiro(const ReturnBytes& bytes, std::string* error, const ReturnItem& item,
                                   bool again = false) {
  const auto fail = [error](std::string message) {
    *error = std::move(message);
    return std::nullopt;
  };
  GiroReturn r;
  LineDigest digest;
  Serials serials;
  const std::string blank(kGiroWidth, ' ');
  long count = 0, firstBad = 0, blanks = 0, pendingLine = 0;
  std::string header, pending;
  bool headerSound = false;
  // The lines between the header and the last one are items, nothing else: a line of
  // another kind, or an empty one, belongs to no return the take-over would keep whole.
  const auto anItem = [&](const std::string& line, long number_) {
    if (!soundGiroItem(line)) {
      if (!firstBad) firstBad = number_;
      return;
    }
    ++r.itemCount;
    if (!again) {
      serials.add(returnField(line, 3, 6), number_);
      r.itemsTotal += number(returnField(line, 9, 10));
    }
    digest.add(line);
    if (item && headerSound && !firstBad) item(line);
  };
  // Empty lines after the last one carry nothing: a line is known to be the last only when
  // no line but empty ones follows it.
  Lines lines(kGiroWidth, false, false, [&](const std::string& line, std::uint64_t) {
    if (++count == 1) {
      header = line;
      // The place after "DETSTA" holds the duplicate code of an outgoing file: a file with
      // one of these is not the bank's answer.
      headerSound = returnField(header, 3, 6) == "DETSTA" &&
                    std::string_view("01234567").find(header[8]) == std::string_view::npos;
      return;
    }
    if (line == blank) {
      ++blanks;
      return;
    }
    if (pendingLine) anItem(pending, pendingLine);
    if (blanks && !firstBad) firstBad = count - blanks;
    blanks = 0;
    pending = line;
    pendingLine = count;
  });
  // A file ends with a line end (a DOS end-of-file byte after it aside): else its last line
  // was cut off in the middle.
  ByteStream in(bytes, 0);
  long endOfFile = 0;  // end-of-file bytes not yet known to be the last ones
  char last = '\n';
  bool any = false;
  const char* p = nullptr;
  for (size_t n = 0; in.nextBlock(p, n);) {
    for (const char* const stop = p + n; p < stop;) {
      const char* eof = static_cast<const char*>(std::memchr(p, '\x1A', static_cast<size_t>(stop - p)));
      const char* run = eof ? eof : stop;
      if (run > p) {
        static constexpr char kEofs[16] = {'\x1A', '\x1A', '\x1A', '\x1A', '\x1A', '\x1A', '\x1A', '\x1A',
                                           '\x1A', '\x1A', '\x1A', '\x1A', '\x1A', '\x1A', '\x1A', '\x1A'};
        for (; endOfFile > 0; endOfFile -= std::min<long>(endOfFile, 16))
          lines.add(kEofs, static_cast<size_t>(std::min<long>(endOfFile, 16)));
        lines.add(p, static_cast<size_t>(run - p));
        last = run[-1];
        any = true;
      }
      if (!eof) break;
      ++endOfFile;
      p = eof + 1;
    }
  }
  lines.finish();
  if (in.failed()) return fail(kNotGiroReturn);
  // The lines as the file holds them, the empty ones at its end left out.
  const long held = pendingLine ? pendingLine : (count > 0 && header != blank ? 1 : 0);
  if (held < 3 || !headerSound) return fail(kNotGiroReturn);
  if (any && last != '\n') return fail(badReturnLine(static_cast<int>(held)));
  long earlier = 0;
  if (const long repeated = serials.firstRepeated(&earlier); repeated && (!firstBad || repeated < firstBad))
    return fail(repeatedItemLine(static_cast<int>(repeated), static_cast<int>(earlier)));
  if (firstBad) return fail(badReturnLine(static_cast<int>(firstBad)));
  r.key = returnField(header, 23, 12);
  r.sender = returnField(header, 10, 13);
  // The header, the items and the closing line, in this order and nothing else: a file
  // without its closing line was cut off at a line end, and items after it, or a second
  // closing line, belong to a return that the take-over would leave half taken. The closing
  // line's count (positions 3-8) must be the items'.
  const std::string& closing = pending;
  if (returnField(closing, 1, 2) == "02") return fail(kNoClosingLine);
  const std::string stated = returnField(closing, 3, 6);
  if (returnField(closing, 1, 2) != "03" || !digits(stated)) return fail(badReturnLine(static_cast<int>(held)));
  if (number(stated) != static_cast<double>(r.itemCount))
    return fail(returnCountDiffers(static_cast<long>(number(stated)), r.itemCount));
  // Its total (9-24), asked about where it differs: a closing line may hold more after it,
  // or leave the place empty (no total stated), but what stands there is a number or the
  // return is none the take-over could keep.
  const std::string total = returnField(closing, 9, 16);
  if (total.find_first_not_of(' ') != std::string::npos) {
    const auto stated = bankNumber(total);
    if (!stated) return fail(badReturnLine(static_cast<int>(held)));
    r.statedTotal = *stated;
  }
  r.fingerprint = digest.hex();
  return r;
}

}  // namespace

namespace {

// A return that cannot be opened or read: the file and the cause, nothing taken over.
std::string unreadableReturn(const std::string& path, int err, kerno::FileFailure::Kind kind) {
  kerno::FileFailure f =
      kerno::fileFailure("A visszaállomány nem olvasható", path, platform::osCodeFromErrno(err),
                         "A visszaigazolás nem került átvételre; az adatokon nem változott semmi.",
                         "vegye át újra a bank által küldött fájlt", kind);
  if (platform::sys::isNotRegular(f.osCode)) f.todo = "válassza a bank által küldött fájlt, és";
  return kerno::failureForUser(f);
}

}  // namespace

std::optional<ReturnBytes> ReturnBytes::ofFile(const std::string& path, std::string* why) {
  const std::string file = platform::path::resolve(path);
  int fd = -1;
  // A return is a file offered from outside: only a regular file of a return's size is read
  // (a FIFO would hold the open, a link to a device would read without end).
  const int err = file.empty() ? ENOENT : platform::sys::io::openExisting(file, O_RDONLY, fd);
  struct stat st {};
  if (err == 0 && (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) > kMaxReturnBytes)) {
    ::close(fd);
    if (why)
      *why = returnRefusedText("A visszaállomány túl nagy (" + path + "): legfeljebb " +
                                   std::to_string(kMaxReturnBytes >> 20) + " MB lehet, ez nem a bank visszaállománya!",
                               platform::UPPER(platform::path::fileName(path)));
    return std::nullopt;
  }
  if (err != 0) {
    // A file that cannot be opened is told as such (never as a file that is no return, nor
    // an empty one), by the one describer.
    if (why) *why = unreadableReturn(path, err, kerno::FileFailure::Open);
    return std::nullopt;
  }
  ReturnBytes bytes;
  bytes.path_ = path;
  bytes.size_ = static_cast<std::uint64_t>(st.st_size);
  bytes.fd_ = std::shared_ptr<const int>(new int(fd), [](const int* f) {
    ::close(*f);
    delete f;
  });
  return bytes;
}

long ReturnBytes::read(std::uint64_t offset, char* to, std::size_t n) const {
  if (!fd_) {
    if (offset >= bytes_.size()) return 0;
    const size_t k = std::min<size_t>(n, bytes_.size() - static_cast<size_t>(offset));
    std::copy_n(bytes_.data() + offset, k, to);
    return static_cast<long>(k);
  }
  // Not past the size it had when it was offered: a file that grows meanwhile is not read on.
  if (offset >= size_) return 0;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
  std::size_t got = 0;
  if (const int err = platform::sys::io::readAllAt(*fd_, to, n, static_cast<off_t>(offset), path_, got)) {
    if (readErr_ == 0) readErr_ = err;
    return -1;
  }
  return static_cast<long>(got);
}

std::string ReturnBytes::readFailure() const {
  return readErr_ == 0 ? std::string() : unreadableReturn(path_, readErr_, kerno::FileFailure::Read);
}

std::string returnField(const std::string& record, size_t from, size_t width) { return record.substr(from - 1, width); }

std::optional<double> paddedBankNumber(std::string_view place) {
  const size_t first = place.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  place = place.substr(first, place.find_last_not_of(' ') + 1 - first);
  // More digits than are counted exactly is no amount, count or serial of a bank file.
  if (place.size() > 18 || !digits(place)) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : place) v = v * 10 + static_cast<unsigned>(c - '0');
  return static_cast<double>(v);
}

double keptBankNumber(std::string_view bytes, const char* field) {
  if (const auto n = bankNumber(bytes)) return *n;
  const std::string table = platform::db::Workspace::current().currentArea().path();
  platform::db::fail(platform::gen::OpenError,
                     platform::db::kDamagedTable + platform::db::notAValueWords(table, field, bytes, "szám"), table);
}

std::string badReturnLine(int line) {
  return "Hibás vagy hiányos visszaállomány (" + std::to_string(line) + ". sor)!";
}

std::string repeatedItemLine(int line, int earlier) {
  return badReturnLine(line) + " A tétel sorszáma ugyanaz, mint a " + std::to_string(earlier) +
         ". soré: a visszaigazolás kétszer tartalmazza ugyanazt a terhelést, ezért nem vettem át. Ha a bank valóban "
         "kétszer szedte be, a kétszer beszedett összeget fizesse vissza a befizetőnek.";
}

std::string returnRefusedText(const std::string& message, const std::string& file) {
  return message + "\r\rA visszaállomány: " + file + ". Kérjen a banktól egy ép visszaigazolást, és azt vegye át.";
}

std::string takenBeforeAs(const std::string& name, platform::Date day) {
  return "Ez a visszaigazolás már fel lett dolgozva, más néven: " + platform::ALLTRIM(name) + " (" +
         platform::DTOC(day) + ")!";
}

std::string takenBeforeText(const std::string& name, platform::Date day) {
  return std::string(kTakenBefore) + "\r\rA korábban átvett visszaigazolás: " + platform::ALLTRIM(name) + " (" +
         platform::DTOC(day) + ").";
}

std::string answeredBeforeText(const std::string& returnName, const std::string& file, platform::Date day) {
  return std::string(kTakenBefore) + "\r\rA visszaigazolás (" + platform::ALLTRIM(returnName) + ") minden tétele a " +
         platform::DTOC(day) + "-i " + file + " állomány olyan terhelésére válaszol, amelynek a banki válaszát már "
         "átvettük.";
}

std::string sameContentAtBankQuestion(const std::string& refusal) {
  return refusal +
         "\r\rA tételei azonban egy ugyanarra a napra szóló, még a banknál lévő állomány tételeire is válaszolnak: "
         "ha aznap két azonos tételű állomány ment a bankba, ez a második válasza lehet. Ha a korábbi "
         "visszaigazolás másolata, ne vegye át.\r\rÁtveszi a második állomány visszaigazolásaként?";
}

std::string returnCountDiffers(long stated, long read) {
  return "Hibás vagy hiányos visszaállomány! A zárósora szerint " + std::to_string(stated) + " tételes, de " +
         std::to_string(read) + " tétel van benne.";
}

std::string returnTotalDiffers(double stated, double read) {
  return "A visszaállomány zárósora szerint az összeg " + shownNumber(stated) + ", a tételek összege " +
         shownNumber(read) + "! Mégis átveszi?";
}

// A read that failed is told as such, whatever the reader made of the bytes it had.
std::optional<OtpReturn> readOtpReturn(const ReturnBytes& bytes, std::string* error, const ReturnItem& item) {
  auto r = readOtp(bytes, error, item);
  if (!r && error && !bytes.readFailure().empty()) *error = bytes.readFailure();
  return r;
}

std::optional<GiroReturn> readGiroReturn(const ReturnBytes& bytes, std::string* error, const ReturnItem& item) {
  auto r = readGiro(bytes, error, item);
  if (!r && error && !bytes.readFailure().empty()) *error = bytes.readFailure();
  return r;
}

bool readOtpItems(const ReturnBytes& bytes, const OtpReturn& checked, const ReturnItem& item) {
  std::string error;
  const auto again = readOtp(bytes, &error, item, true);
  return again && again->fingerprint == checked.fingerprint && again->itemCount == checked.itemCount;
}

bool readGiroItems(const ReturnBytes& bytes, const GiroReturn& checked, const ReturnItem& item) {
  std::string error;
  const auto again = readGiro(bytes, &error, item, true);
  return again && again->fingerprint == checked.fingerprint && again->itemCount == checked.itemCount &&
         again->key == checked.key;
}

}  // namespace dorvanw::bank
