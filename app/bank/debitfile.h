#pragma once
// The direct-debit files handed to the bank, in the OTP format (records of 178 characters)
// and the giro format (header 174, items 249, trailer 24): a record is its table row's
// fields laid end to end. Here are the records' header and trailer contents, the file and
// copy-store names, the writing of a file and of its copy store, and the check that the
// bytes on disk are the bytes meant.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/date.h"

namespace dorvanw::bank {

// The message when a copy store holds no file to write again.
inline constexpr const char* kBankWriteFailed = "A banki állomány írása nem sikerült!";
// The message when the bank file (or its copy store) at path could not be written whole, as
// every failure of a file is told: the file and the cause (osCode as FERROR() tells it),
// that nothing changed, and what to do before the task is started again.
std::string bankWriteFailedText(const std::string& path, int osCode);
// The message when a copy kept of a bank file handed over cannot be read as one (an item's
// or the trailer's number that is no number, a row that cannot be read): step, what stopped;
// path, the copy; what, what of it is damaged; work, what of the work stands. The way on is
// the data back from the last good backup, then the task again; todo, where given, the way
// to mend it first instead.
std::string damagedCopyText(const std::string& step, const std::string& path, const std::string& what,
                            const std::string& work, const std::string& todo = {});
// The message when the sender id's characters 5 to 11 cannot stand in a file name.
inline constexpr const char* kSenderNotInName = "Az adatküldő azonosító fájlnévben nem használható!";

// The width of a copy store's ADATOK field: 178 for OTP, 249 for giro.
int storeWidth(bool otp);

// The record of the current row of the selected work area: every field at its full width,
// those named in `with` holding the text given there instead of the row's.
std::string recordText(const std::map<std::string, std::string>& with = {});

// Fills the current row of otp_fej or gir_fej (open as otp_fej). The giro header also takes
// the organisation's own account and name.
void fillOtpHeader(const std::string& sender, platform::Date fileDate, platform::Date debitDate);
// The giro file's identification (positions 23-34) is its date and its number on that day
// less one, four digits: the bank's return carries it back, so that a day's files are told
// apart by their answers.
void fillGiroHeader(const std::string& sender, const std::string& account, const std::string& company,
                    platform::Date fileDate, platform::Date debitDate, int ofDay = 1);
// Fills the current row of otp_zar or gir_zar with the count and total of the items.
void fillOtpTrailer(const std::string& sender, platform::Date fileDate, int count, double total);
void fillGiroTrailer(int count, double total);

// True when the sender id's characters 5 to 11 can stand in a file name (no "/", no
// control character).
bool senderFitsFileName(const std::string& sender);
// "U" + characters 5 to 11 of the sender id + "." + day + the file's number on that day
// (1 to kOtpFilesADay): each OTP file of a day has a name of its own.
inline constexpr int kOtpFilesADay = 9;
std::string otpFileName(const std::string& sender, platform::Date fileDate, int ofDay = 1);
// "Giro" + month + day + ".csb".
std::string giroFileName(platform::Date fileDate);
// "otpm" or "giro" + month + day + ".dbf"; a later file of the day (ofDay 2, 3, ...) keeps
// its own copy, "otpm0515_2.dbf", so that no file of a day loses its copy to the next.
std::string copyStoreName(bool otp, platform::Date fileDate, int ofDay = 1);
// The file's number on its day that a copy store's name gives (1 for "otpm0515.dbf", 2 for
// "otpm0515_2.dbf"), of either format in any letter case; 0 when the name is no copy store's.
int copyStoreDayNumber(const std::string& storeName);

// The bytes of a bank file of the records: CP852, each followed by CR LF.
std::string bankFileBytes(const std::vector<std::string>& records);
// A bank file about to be written under a name another file holds already (each month's
// OTP file of one day has the same name, as has the giro file of a day of another year):
// the file there, unless it holds just these bytes, is kept under a name of its own with its
// file date in it ("U1234567_20260306.061"), so that a file not sent yet is never lost to
// the next. The name it was kept under ("" when nothing was) and its date; nullopt when it
// could not be read or kept (FERROR() tells why), and then nothing is to be written.
struct KeptBankFile {
  std::string name;
  platform::Date fileDate;
};
std::optional<KeptBankFile> keepBankFile(const std::string& path, const std::string& bytes);
// What the user reads of a file kept so ("" when none was).
std::string keptBankFileText(const std::string& name, const KeptBankFile& kept);
// Writes the records in CP852, each followed by CR LF, synced, and reads the file back: false
// unless it holds exactly those bytes (FERROR() then tells why).
bool writeBankFile(const std::string& path, const std::vector<std::string>& records);
// Creates the copy store anew (one character field ADATOK of the format's width) with one
// row per record, in order; false when it could not be made.
bool writeCopyStore(const std::string& path, bool otp, const std::vector<std::string>& records);
// A copy store read through once and checked whole against its format (otp, else giro)
// before anything of it is taken: its one field ADATOK of the format's width; its first row
// the header ("80102", "01"), every row between an item ("88000", "02") whose serial and
// amount are numbers, its last row the trailer ("88888", "03") whose item count and total
// are the items' (those of 0 Ft uncounted, as the hand-over counts them), and not 0 Ft (the
// hand-over makes no file of items that add up to nothing). Whole, or else
// what of it is damaged, in the words damagedCopyText takes; Busy when it was to be had for
// this workstation alone and another holds it.
struct CopyRead {
  enum Outcome { Whole, Damaged, Busy };
  Outcome outcome = Damaged;
  std::string damage;
  std::vector<std::string> rows;  // as kept (CopyKeep)
  bool whole() const { return outcome == Whole; }
};
// An item row's numbers, as the reading found them.
struct CopyItem {
  double serial = 0, amount = 0;
};
// Which rows the reading keeps: every one, the first and the last (enough to name the file
// and its day), or none.
enum class CopyKeep { All, Ends, None };
struct CopyReading {
  CopyKeep keep = CopyKeep::All;
  // Given each row's bytes as read, and where it is an item its serial and amount (before
  // the check is through: what it takes is only its caller's once the copy is whole).
  std::function<void(std::string_view row, const CopyItem* item)> each;
  // Opened for this workstation alone, and left open as MENTO once whole (its caller closes
  // it when done): no one replaces it while a file is written from it.
  bool exclusive = false;
  // Only the first row read, and judged with the layout as the header (the rest unread,
  // nothing of it checked): enough to name the file and its day for a caller that takes
  // nothing of its items. Whole then says only that its layout and header are the format's.
  bool headerOnly = false;
};
CopyRead readCopy(const std::string& path, bool otp, const CopyReading& how = {});
// The rows of a copy store, in record order, each at the field's full width, the format
// taken from its name ("otpm..." or "giro..."); nullopt when the store cannot be opened or
// read, or is not whole (a damaged copy, never an empty one).
std::optional<std::vector<std::string>> readCopyStore(const std::string& path);
// What the clerk reads when the copy store at path is damaged (what, as CopyRead tells it)
// and no file is written again from it: nothing written.
std::string copyNotMadeText(const std::string& path, const std::string& what);

// The name a copy store's file was written under ("U1234567.061", "Giro0406.csb") and its
// file date, read from the store's header (its first row) and its own name (the day of an
// OTP file's date stands in it); an empty name when there are no rows.
struct HandedOver {
  std::string name;
  platform::Date fileDate;
};
HandedOver handedOverOf(const std::vector<std::string>& rows, const std::string& storeName, bool otp);

// A bank file written again from its copy store.
struct StoredFile {
  std::string name, path;
  platform::Date fileDate;
  double count = 0, total = 0;
  KeptBankFile kept;  // another file that stood under its name
};
// Writes the file of the store (its name, as the production named it) into the data
// directory: an OTP file unchanged, a giro file with the new file and debit dates. nullopt
// when the store cannot be read, holds no file (the hand-over always writes its header and
// trailer) or its trailer's count or total is no number (a damaged copy, which writeFailure
// then tells), or the file could not be written whole (writeFailure, when
// given, then gets bankWriteFailedText).
std::optional<StoredFile> rewriteFromStore(const std::string& storePath, bool otp, platform::Date newFileDate = {},
                                           platform::Date newDebitDate = {}, std::string* writeFailure = nullptr);
// The same from the rows already read from the store named storeName (its file name: the
// day of an OTP file's date stands in it).
std::optional<StoredFile> rewriteFromRows(const std::vector<std::string>& rows, const std::string& storeName, bool otp,
                                          platform::Date newFileDate = {}, platform::Date newDebitDate = {},
                                          std::string* writeFailure = nullptr);

// Two paths naming one file, whatever the spelling (dots, links, letter case of the name).
bool sameFile(const std::string& a, const std::string& b);

}  // namespace dorvanw::bank
