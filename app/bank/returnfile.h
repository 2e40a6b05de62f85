#pragma once
// The bank's return files, read as untrusted input: the OTP return (178-character records
// between "80102OIBA" and the line of "88888OIBA", "&nbsp;" counted as one byte) and the
// giro return (lines of 126 characters, the header of kind "DETSTA"). A return is checked
// whole before anything is kept; a taken-over return goes into otp_vit or gir_vit and the
// register vnyilv, which refuses the same file, or the same return under another name, a
// second time.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/time/date.h"

namespace dorvanw::bank {

inline constexpr const char* kNoStart = "Ez nem OTP visszaállomány! (nincs kezdőpozició)";
inline constexpr const char* kNoEnd = "Ez nem OTP visszaállomány! (nincs végpozició)";
inline constexpr const char* kNotOtpReturn = "Ez nem OTP visszaállomány vagy üres!";
inline constexpr const char* kNotGiroReturn = "Ez nem visszaállomány vagy üres!";
inline constexpr const char* kUnposted = "Van egy élő, átvett visszaigazolás, ami még nincs beépítve!";
inline constexpr const char* kTakenBefore = "Ez a file már fel lett dolgozva!";
// An OTP return followed by items or a further return after its trailer's line.
inline constexpr const char* kAfterTrailer = "Hibás visszaállomány: a zárósora után még tételek állnak!";
// A giro return that ends without its closing line (cut off at a line end).
inline constexpr const char* kNoClosingLine = "Hiányos visszaállomány: nincs zárósora!";
// A return whose content was taken over before under another name (an OTP file's name, a
// giro return's identification), with that name and the day the register gives.
std::string takenBeforeAs(const std::string& name, platform::Date day);
// The same file taken over before: "Ez a file már fel lett dolgozva!" with the return it came
// in and its day.
std::string takenBeforeText(const std::string& name, platform::Date day);
// A return every item of which answers a debit of our file (named as the clerk sees it, of
// the day) whose answer was taken over before: "Ez a file már fel lett dolgozva!" with the
// return and the file.
std::string answeredBeforeText(const std::string& returnName, const std::string& file, platform::Date day);
// The question when a return's content was taken over before (refusal: what says so) while
// its items answer debits of that day still at the bank.
std::string sameContentAtBankQuestion(const std::string& refusal);
// The unposted return of the other format than the take-over's (otp: the take-over is of
// the OTP format), said for the user; "" when its table is empty. Its posting takes the
// register's last row for its return's, so no return of either format is taken over while
// one waits.
std::string otherFormatUnposted(bool otp);
// Whether a return of the format (otp: OTP) was taken over and waits for its posting.
bool unpostedReturnWaits(bool otp);
// A return whose line n does not hold what an item must, or was cut off.
std::string badReturnLine(int line);
// A return whose line holds an item of the same serial number as an earlier line: both
// lines named, with what to do with money the bank may have collected twice.
std::string repeatedItemLine(int line, int earlier);
// A return whose trailer (or closing line) states another number of items than it holds.
std::string returnCountDiffers(long stated, long read);
// A return refused as damaged, cut off or miscounted, with the file it came in.
std::string returnRefusedText(const std::string& message, const std::string& file);
// The question when only the total differs: the stated total and the items' sum.
std::string returnTotalDiffers(double stated, double read);
// The return file changed while it was taken over, or could not be read a second time: what
// was written of it is undone.
inline constexpr const char* kReturnChanged =
    "A visszaállomány az átvétel közben megváltozott vagy nem olvasható, az átvételt visszavontam!";
// A take-over done whose journal's closing line may not be on the disk (its sync failed,
// and so did the line's withdrawal): the cause and the remedy follow.
inline constexpr const char* kTakenOverUnsure =
    "A visszaigazolás átvétele befejeződött, de a naplója nem biztosan került a lemezre";
// The answer "No" to that question: nothing is taken over, and nothing more is said.
inline constexpr const char* kTotalDeclined = "A visszaállomány átvételét elvetette.";
// The width characters of a record from position from; positions count from 1, as in the
// record layouts.
std::string returnField(const std::string& record, size_t from, size_t width);
// The number a number place of a bank file's line holds: its digits, blanks before them
// or after them (a short line is padded so) aside. None where the place holds anything
// else, or nothing: the numbers of the bank's returns and of our copies' trailers come
// through here, so that what is no number is never taken as the digits it begins with.
// (The place as padded or holding anything else: bankNumber's reading apart from digits alone.)
std::optional<double> paddedBankNumber(std::string_view place);
inline std::optional<double> bankNumber(std::string_view place) {
  // Digits only, as our copies and most places of a return hold them: read straight.
  if (!place.empty() && place.size() <= 18) {
    std::uint64_t v = 0;
    bool all = true;
    for (const char c : place) {
      const unsigned d = static_cast<unsigned char>(c) - static_cast<unsigned>('0');
      all &= d <= 9;
      v = v * 10 + d;
    }
    if (all) return static_cast<double>(v);
  }
  return paddedBankNumber(place);
}

// The number a place of a giro item that our own tables keep as text holds (its amount TFT,
// its serial TSOR: zero-padded digits, as the bank's line had them when it was taken in):
// where the bytes are anything else, the damage of the selected area's table is raised, the
// field and the bytes named, so that the task stops with the restore offered and no amount or
// serial is ever taken from the digits the garbage begins with.
double keptBankNumber(std::string_view bytes, const char* field);

// Where a return's bytes are read from, piece by piece, so that a return of any length is
// read in little memory: a file, kept open while any copy of this lives (a file put in its
// place meanwhile is not read), or bytes in memory, which the caller keeps alive.
class ReturnBytes {
 public:
  // Implicit, so that the readers take bytes in memory as they are.
  ReturnBytes(std::string_view bytes) : bytes_(bytes) {}     // NOLINT(google-explicit-constructor)
  ReturnBytes(const std::string& bytes) : bytes_(bytes) {}  // NOLINT(google-explicit-constructor)
  // The largest file taken for a return (a bank's return of 100,000 items is 18 MB).
  static constexpr std::uint64_t kMaxReturnBytes = 256ull << 20;
  // The file; nullopt when it cannot be opened, or is no regular file (a link, a FIFO, a
  // device) or is larger than a return can be: *why then says so when given.
  static std::optional<ReturnBytes> ofFile(const std::string& path, std::string* why = nullptr);
  // Up to n bytes from offset into to: how many were read, 0 at the end, -1 when the file
  // cannot be read.
  long read(std::uint64_t offset, char* to, std::size_t n) const;
  // A read of the file that failed, as the clerk reads it (the file, the cause, nothing taken
  // over, what to do); "" while every read went well. A failed read is never a damaged return.
  std::string readFailure() const;

 private:
  ReturnBytes() = default;
  std::string_view bytes_;
  std::shared_ptr<const int> fd_;
  std::uint64_t size_ = 0;  // of the file, when it was opened
  std::string path_;        // the file as it was offered
  mutable int readErr_ = 0;  // the first failed read's errno
};

// An OTP return: the header's date, the number of items (records of 178 CP852 bytes) and
// the trailer, with the total the trailer states and the sum of the items' amounts.
struct OtpReturn {
  std::string headerDate;
  long itemCount = 0;
  std::string trailer;
  double statedTotal = 0;
  double itemsTotal = 0;
  // The digest of the records read (header, items, trailer), kept in the register.
  std::string fingerprint;
};
// A giro return: the file's identification (header positions 23-34), the number of its
// item lines (126 CP852 bytes each), with the total of its closing line where that holds one.
struct GiroReturn {
  std::string key;
  std::string sender;  // the header's positions 10-22: the sender id the file went with
  long itemCount = 0;
  std::optional<double> statedTotal;
  double itemsTotal = 0;
  // The digest of the item lines, kept in the register: the same items under another
  // identification are the same return.
  std::string fingerprint;
};

// Each item of a return as it is read, in file order.
using ReturnItem = std::function<void(const std::string& item)>;

// Checks a return whole; nullopt with the message in *error when its bytes are no return of
// the format or cannot be read, an item is damaged or cut short, the last line was cut off,
// records follow the OTP trailer, the giro closing line is missing or not last, or the
// trailer (closing line) states another number of items. What stays in memory does not grow
// with the return's length, but for the items' serial numbers (a few bytes each), which
// must be told apart.
// Each item read goes to item, where given, as it is read: what it kept is to be dropped
// where the return proves unsound.
std::optional<OtpReturn> readOtpReturn(const ReturnBytes& bytes, std::string* error, const ReturnItem& item = {});
std::optional<GiroReturn> readGiroReturn(const ReturnBytes& bytes, std::string* error, const ReturnItem& item = {});
// Reads a return that was checked whole again, giving each item to item in file order:
// false when this reading does not give the same return (the file was changed meanwhile or
// could not be read), and then what item was given is to be dropped.
bool readOtpItems(const ReturnBytes& bytes, const OtpReturn& checked, const ReturnItem& item);
bool readGiroItems(const ReturnBytes& bytes, const GiroReturn& checked, const ReturnItem& item);

// Takes the return file over into the return table of the format and the register; the
// listed name and date identify an OTP file. "" on success, else the message shown
// (kTotalDeclined: the user said No to a differing total); a refused file changes nothing.
// A file taken over before is refused by its name (OTP) or identification (giro), and any
// return by its content, whatever it is called now.
// The register row, the items and the event are one unit of the billing journal: a
// take-over broken off is undone by the next one (or the next start of the program); one
// stopped by a failed write (a full disk, say) is undone at once, and the message says so.
std::string takeOverOtp(const std::string& path, const std::string& listedName, platform::Date listedDate);
std::string takeOverGiro(const std::string& path);
// The rows a take-over appends to the return table at once, in bytes at most (1 MiB): a
// return of a million items goes in a few hundred writes. Tests ask for smaller batches.
std::size_t& takeOverBatchBytes();

}  // namespace dorvanw::bank
