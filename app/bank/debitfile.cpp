/*
 * Builds the records of direct-debit files in two formats, chosen by the flag otp, and keeps them
 * as bank files and as one-field tables from which a file can be made again. The fill routines
 * write into the selected work area's current record, and recordText turns a record into one line.
 * On the way back readCopy checks a table row by row with CopyCheck, and rewriteFromRows makes a
 * file of the rows, keepBankFile first putting a differing earlier one aside. The tables are
 * opened under the alias MENTO, and the cause of a failed write is passed on through FERROR().
 */
#include "app/bank/debitfile.h"
#include "app/bank/returnfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "platform/core/errorsys.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/oscause.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

#include "proclib/syssvc/error_sys.h"
#include "proclib/table/neterr.h"
#include "platform/db/workarea.h"
#include "platform/db/workspace.h"
namespace dorvanw::bank {

namespace db = platform::db;
using platform::Value;

namespace {

// Writes to the current record of whichever work area is selected, so a record must stand ready
// there before a fill routine runs.
void put(const char* name, const std::string& v) { db::fieldPutByName(name, Value(v)); }
std::string two(int n) { return platform::STRZERO(n, 2); }
// A whole-forint amount, zero-filled; a fraction goes to the nearest forint.
std::string amount(double v, int width) { return platform::STRZERO(platform::ROUND(v, 0), width); }

}  // namespace

// Shared by writeCopyStore and readCopy: a table of any other width is reported as damaged when it
// is read.
int storeWidth(bool otp) { return otp ? 178 : 249; }

// Takes the fields of the selected area in structure order, each cut or blank-padded to its own
// width, so that every column keeps its fixed position. A value in with replaces the field's own
// and is found by the exact field name: for a field of width 4, "ABCDEF" gives "ABCD" and "AB"
// gives "AB" and two blanks.
std::string recordText(const std::map<std::string, std::string>& with) {
  std::string text;
  const Value structure = db::DBSTRUCT();
  for (size_t i = 0; i < structure.items().size(); ++i) {
    const long width = static_cast<long>(structure.items()[i].items()[2].numOr(0));
    const auto given = with.find(structure.items()[i].items()[0].textOr());
    const std::string value = given != with.end() ? given->second : db::FIELDGET(static_cast<int>(i) + 1).textOr();
    text += platform::PADR(platform::LEFT(value, width), width);
  }
  return text;
}

void fillOtpHeader(const std::string& sender, platform::Date fileDate, platform::Date debitDate) {
  // keepBankFile and CopyCheck recognise an OTP header by these five digits.
  put("OF1", "80102");
  put("OF2", sender);
  put("OF3", platform::DTOS(fileDate));
  put("OF4", "01");
  put("OF6", "00000000");
  put("OF7", platform::DTOS(debitDate));
  put("OF8", "00000000");
  put("OF12", "EEK");
}

void fillGiroHeader(const std::string& sender, const std::string& account, const std::string& company,
                    platform::Date fileDate, platform::Date debitDate, int ofDay) {
  put("FTIP", "01");
  put("FUZ", "BESZED");
  put("FDUP", "0");
  put("FAZON", platform::LEFT(sender, 13));
  // ofDay counts from 1, the number in the record from 0: the first file of a day ends in 0000,
  // the second in 0001, and an ofDay of 0 gives 0000 too. keepBankFile and handedOverOf read the
  // date back from position 23 of the record.
  put("FUZSOR", platform::DTOS(fileDate) + platform::STRZERO(std::max(0, ofDay - 1), 4));
  put("FBANK", account);
  put("FHATAR", platform::DTOS(debitDate));
  put("FJOGCIM", "EEK");
  put("FCEGNEV", platform::LEFT(company, 35));
}

void fillOtpTrailer(const std::string& sender, platform::Date fileDate, int count, double total) {
  put("OZ1", "88888");
  put("OZ2", platform::PADR(platform::LEFT(sender, 12), 16));
  put("OZ3", platform::DTOS(fileDate));
  put("OZ4", "01");
  put("OZ6", "00000000");
  // CopyCheck::end() compares count and total with the items and counts only those that are not
  // zero: items of 1500, 0 and 2000 Ft need a count of 2 and a total of 3500.
  put("OZ7", platform::STRZERO(count, 7));
  put("OZ8", amount(total, 14));
  put("OZ8A", "000");
  put("OZ9", "0000000");
  put("OZ10", std::string(14, '0'));
  put("OZ10A", "000");
}

void fillGiroTrailer(int count, double total) {
  put("ZTIP", "03");
  put("ZDB", platform::STRZERO(count, 6));
  // The zero in front makes 16 digits of 15, 3500 becoming 0000000000003500. Readers skip it and
  // take the total from position 10 of the row.
  put("ZFT", std::string(1, '0').append(amount(total, 15)));
}

// Only the seven characters that otpFileName takes from the sender are looked at; a slash among
// them would split the name into a folder and a file.
bool senderFitsFileName(const std::string& sender) {
  for (const unsigned char c : platform::cp852::encodeLossy(platform::SUBSTR(sender, 5, 7)))
    if (c == '/' || c < 32 || c == 127) return false;
  return true;
}

// Sender ABCD1234567 gives U1234567.051 for the first file made on the 5th of a month and
// U1234567.052 for the second. A shorter sender is padded with blanks to keep seven characters.
std::string otpFileName(const std::string& sender, platform::Date fileDate, int ofDay) {
  return std::string(1, 'U').append(platform::PADR(platform::SUBSTR(sender, 5, 7), 7)) + "." +
         two(platform::DAY(fileDate)) + std::to_string(ofDay);
}

// Neither the year nor a number within the day is in the name, so two files of one day share it;
// rewriteFromRows therefore calls keepBankFile before it writes.
std::string giroFileName(platform::Date fileDate) {
  return "Giro" + two(platform::MONTH(fileDate)) + two(platform::DAY(fileDate)) + ".csb";
}

// The number appears from the second file of the day on: otpm0305.dbf, then otpm0305_2.dbf.
// copyStoreDayNumber reads this form back and handedOverOf takes the day from its seventh and
// eighth characters, so a change here concerns them as well.
std::string copyStoreName(bool otp, platform::Date fileDate, int ofDay) {
  return std::string(otp ? "otpm" : "giro") + two(platform::MONTH(fileDate)) + two(platform::DAY(fileDate)) +
         (ofDay > 1 ? "_" + std::to_string(ofDay) : std::string()) + ".dbf";
}

// Reads the number back from a name in any letter case, with 0 for a name of another form:
// otpm0305.dbf gives 1, giro0305_12.dbf gives 12, while otpm0305_02.dbf and otpm0305_100.dbf give
// 0.
int copyStoreDayNumber(const std::string& storeName) {
  const std::string lower = platform::LOWER(storeName);
  const auto digits = [](std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (lower.size() < 12 || !(lower.starts_with("otpm") || lower.starts_with("giro")) || !lower.ends_with(".dbf") ||
      !digits(std::string_view(lower).substr(4, 4)))
    return 0;
  if (lower.size() == 12) return 1;
  // The 13 are the eight leading characters, the underscore and .dbf, so otpm0305_2.dbf with its
  // 14 leaves one digit. A name of exactly 13 leaves n empty, which digits() refuses before n[0]
  // is looked at.
  const std::string_view n = std::string_view(lower).substr(9, lower.size() - 13);
  if (lower[8] != '_' || !digits(n) || n.size() > 2 || n[0] == '0') return 0;
  return std::stoi(std::string(n));
}

// The last record ends in CR LF like the others. The same bytes serve for writing and for
// comparing with a file already there.
std::string bankFileBytes(const std::vector<std::string>& records) {
  std::string bytes;
  for (const auto& r : records) bytes += platform::cp852::encodeLossy(r) + "\r\n";
  return bytes;
}

// Gives nullopt when the earlier file could not be kept, and then it must not be overwritten; an
// empty name when there was nothing to keep; otherwise the name and date of the copy made. The
// earlier file itself stays at path.
std::optional<KeptBankFile> keepBankFile(const std::string& path, const std::string& bytes) {
  if (!platform::sys::FILE(path)) return KeptBankFile{};
  const auto there = platform::sys::readFile(path);
  // Unreadable, it is not replaced either: nothing is known of what it holds.
  if (!there) return std::nullopt;
  // Writing the same content again loses nothing, so a repeated run leaves no extra copies behind.
  if (*there == bytes) return KeptBankFile{};
  // Its file date as its header gives it (OTP "80102", giro "01"), else the day it was written.
  const std::string header = there->substr(0, there->find("\r\n"));
  platform::Date date;
  if (header.starts_with("80102")) date = platform::STOD(platform::SUBSTR(header, 22, 8));
  else if (header.starts_with("01")) date = platform::STOD(platform::SUBSTR(header, 23, 8));
  if (date.isEmpty()) {
    struct stat written;
    if (platform::sys::io::statNamed(path, written) == 0) {
      const std::time_t t = written.st_mtime;
      std::tm local{};
      localtime_r(&t, &local);
      date = platform::Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    }
  }
  const std::filesystem::path shown(path);
  const std::string name = shown.filename().string();
  // Split at the first dot, so that the date goes in front of the extension: U1234567.051 is kept
  // as U1234567_, eight date digits and .051, and if that name is taken, with _2 after the date.
  const std::string stem = name.substr(0, name.find('.')), ext = name.find('.') == std::string::npos ? "" : name.substr(name.find('.'));
  const std::string folder = platform::sys::io::folderOf(path);
  for (int n = 1; n < 100; ++n) {
    const std::string kept = stem + "_" + platform::DTOS(date) + (n > 1 ? "_" + std::to_string(n) : "") + ext;
    if (platform::sys::FILE(folder + kept)) continue;
    if (!platform::sys::copyFile(path, folder + kept, true, platform::sys::Naming::Outside)) return std::nullopt;
    return KeptBankFile{kept, date};
  }
  // All ninety-nine names are taken. No file operation has failed here, so the cause is set by
  // hand for the caller that reads FERROR().
  platform::sys::setFError(platform::sys::osCodeFromErrno(EEXIST));
  return std::nullopt;
}

std::string keptBankFileText(const std::string& name, const KeptBankFile& kept) {
  if (kept.name.empty()) return {};
  return "A(z) " + name + " néven már állt egy korábbi állomány" +
         (kept.fileDate.isEmpty() ? std::string() : " (" + platform::DTOC(kept.fileDate) + ")") +
         ": nem írtam felül, " + kept.name + " néven megtartottam.";
}

// The file counts as written only when reading it back gives the same bytes. After false the
// caller takes the cause from FERROR(), before another file operation can change it.
bool writeBankFile(const std::string& path, const std::vector<std::string>& records) {
  const std::string bytes = bankFileBytes(records);
  if (!platform::sys::writeFile(path, bytes, platform::sys::Naming::Outside)) return false;
  const auto back = platform::sys::readFile(path);
  if (!back) return false;
  // Read back otherwise than written: the disk did not keep it.
  if (*back != bytes) platform::sys::setFError(platform::sys::osCodeFromErrno(EIO));
  return *back == bytes;
}

namespace {
// A failure without a code is told as an input/output error, so that the message still has a cause
// to show.
int causeCode(int osCode) { return osCode != 0 ? osCode : platform::sys::osCodeFromErrno(EIO); }
}  // namespace

std::string bankWriteFailedText(const std::string& path, int osCode) {
  kerno::FileFailure f;
  f.step = "A banki állomány nem készült el";
  f.file = path;
  f.osCode = causeCode(osCode);
  f.work = "Az állomány nem került a helyére; az adatokon nem változott semmi.";
  f.again = "indítsa újra a feladatot";
  return kerno::failureForUser(f);
}

std::string damagedCopyText(const std::string& step, const std::string& path, const std::string& what,
                            const std::string& work, const std::string& todo) {
  kerno::FileFailure why;
  why.step = step;
  why.file = path;
  why.cause = "a mentett állomány sérült: " + what;
  why.kind = kerno::FileFailure::Read;
  why.work = work;
  why.todo = todo.empty() ? "töltse vissza az adatokat az utolsó ép mentésből (Visszatöltés menüpont), majd" : todo;
  why.again = "indítsa újra a feladatot";
  return kerno::failureForUser(why);
}

bool writeCopyStore(const std::string& path, bool otp, const std::vector<std::string>& records) {
  if (!db::DBCREATE(path, std::vector<db::FieldSpec>{{"ADATOK", 'C', storeWidth(otp), 0}})) return false;
  if (!db::DBUSEAREA(true, std::nullopt, path, "MENTO", false)) return false;
  bool ok = true;
  // ok stands last in the chain, so the remaining rows are still tried after a failure, while one
  // failure keeps the result false.
  for (const auto& r : records) ok = db::DBAPPEND() && db::fieldPutByName("ADATOK", Value(r)) && ok;
  db::DBCOMMIT();
  db::DBCLOSEAREA();
  return ok;
}

namespace {

// The kinds of a format's rows, and where an item's and the trailer's numbers stand
// (from 0, width).
struct CopyFormat {
  std::string_view header, item, trailer;
  std::size_t serialAt, serialWidth, amountAt, amountWidth, countAt, countWidth, totalAt, totalWidth;
};
// An OTP item that begins 88000, 0000001, 00000000001500 reads as serial 1 and amount 1500. In a
// giro item bytes 8 to 15 hold the debit date, hence the amount at 16. rewriteFromRows uses the
// same places counted from 1, so both have to change together.
constexpr CopyFormat kOtpCopy{"80102", "88000", "88888", 5, 7, 12, 14, 49, 7, 56, 14};
constexpr CopyFormat kGiroCopy{"01", "02", "03", 2, 6, 16, 10, 2, 6, 9, 15};

// (Asked twice for each item of a copy of a million: kept in the reading's loop.)
[[gnu::always_inline]] inline std::optional<double> numberAt(std::string_view row, std::size_t at, std::size_t width) {
  // Without this test substr would hand on a shortened field, and a cut-off row could pass with a
  // wrong number.
  if (row.size() < at + width) return std::nullopt;
  return bankNumber(row.substr(at, width));
}
// Whether the row begins with the kind (two or five bytes: compared byte by byte, no call).
[[gnu::always_inline]] inline bool kindIs(std::string_view row, std::string_view kind) {
  if (row.size() < kind.size()) return false;
  bool same = true;
  for (std::size_t i = 0; i < kind.size(); ++i) same &= row[i] == kind[i];
  return same;
}
std::string said(std::string_view kind) { return "\"" + std::string(kind) + "\""; }
std::string forints(double v) { return platform::ALLTRIM(platform::STR(v, 18)) + " Ft"; }

// The check of one row after another, in order. (Each row is judged as it comes, only the
// trailer kept: a copy of a million items is read at the engine's pace.)
class CopyCheck {
 public:
  // Only a reference is kept, so the format has to outlive the check, as the two constants above
  // do.
  explicit CopyCheck(const CopyFormat& f) : f_(f) {}
  // False once the copy is found damaged (damage() says how). An item's numbers in item().
  bool row(std::string_view r) {
    isItem_ = false;
    // The first damage stays: later rows neither replace its text nor count.
    if (!damage_.empty()) return false;
    ++rows_;
    if (rows_ == 1) {
      if (!kindIs(r, f_.header))
        damage_ = "az 1. sora nem a banki állomány fejsora (nem " + said(f_.header) + " jelű)";
      return damage_.empty();
    }
    // A trailer with rows after it stands where an item should.
    if (trailerAt_ != 0) return notItem(trailerAt_);
    if (kindIs(r, f_.trailer)) {
      trailerAt_ = rows_;
      // Copied, because r is only a view of the record's bytes, while end() needs the trailer
      // after the reading is over.
      trailer_.assign(r);
      return true;
    }
    if (!kindIs(r, f_.item)) return notItem(rows_);
    const auto serial = numberAt(r, f_.serialAt, f_.serialWidth);
    const auto amount = serial ? numberAt(r, f_.amountAt, f_.amountWidth) : std::nullopt;
    if (!amount) {
      damage_ = "a(z) " + std::to_string(rows_) + ". sorában a tétel sorszáma vagy összege nem szám";
      return false;
    }
    // An item of 0 Ft is a valid row but stays out of the count, as the trailer is expected to
    // leave it out.
    if (*amount != 0) ++counted_;
    sum_ += *amount;
    item_ = CopyItem{*serial, *amount};
    isItem_ = true;
    return true;
  }
  // The numbers of the row just checked where it is an item, else null.
  const CopyItem* item() const { return isItem_ ? &item_ : nullptr; }
  // The copy read through: its last row closes it.
  bool end() {
    if (!damage_.empty()) return false;
    if (rows_ < 2) {
      damage_ = "nincs benne banki állomány (hiányzik a fej- vagy a zárósora)";
      return false;
    }
    // Rows after a trailer were already refused in row(), so here the copy has no trailer at all
    // and trailerAt_ is still 0, as when a table was cut off after an item.
    if (trailerAt_ != rows_) {
      damage_ = "az utolsó, " + std::to_string(rows_) + ". sora nem a banki állomány zárósora (nem " + said(f_.trailer) +
                " jelű)";
      return false;
    }
    const auto count = numberAt(trailer_, f_.countAt, f_.countWidth);
    const auto total = numberAt(trailer_, f_.totalAt, f_.totalWidth);
    if (!count || !total) {
      damage_ = "a zárósorában a tételek száma vagy összege nem szám";
      return false;
    }
    // Exact comparison works because whole numbers of up to 15 digits, the widest total here, are
    // held exactly in a double.
    if (*count != counted_ || *total != sum_) {
      damage_ = "a zárósora szerint " + platform::ALLTRIM(platform::STR(*count, 10)) + " tétel áll benne " +
                forints(*total) + " összegben, de a tételsorai " + std::to_string(counted_) + " tételt adnak " +
                forints(sum_) + " összegben";
      return false;
    }
    // The hand-over makes no file whose items add up to 0 Ft: such a copy is none of its.
    if (sum_ == 0) {
      damage_ = "nincs benne 0 Ft-nál nagyobb tétel (a zárósora szerint 0 tétel, 0 Ft), ilyen állományt az átadás "
                "nem készít";
      return false;
    }
    return true;
  }
  const std::string& damage() const { return damage_; }
  // The trailer's bytes (once end() found the copy whole, its last row).
  const std::string& trailer() const { return trailer_; }

 private:
  bool notItem(long n) {
    damage_ = "a(z) " + std::to_string(n) + ". sora nem tételsor (nem " + said(f_.item) + " jelű)";
    return false;
  }

  const CopyFormat& f_;
  long rows_ = 0, counted_ = 0, trailerAt_ = 0;
  double sum_ = 0;
  std::string trailer_;
  std::string damage_;
  CopyItem item_;
  bool isItem_ = false;
};

// SELECT gives 0 for an alias that is not open, so this may be called whether or not the opening
// succeeded.
void closeCopy() {
  if (db::SELECT("MENTO") == 0) return;
  db::DBSELECTAREA("MENTO");
  db::DBCLOSEAREA();
}

}  // namespace

// An exclusive reading that ends whole leaves MENTO open and selected, and the caller has to close
// it; otherwise the table is closed and the earlier area selected again. how.each receives rows
// while the check is still running, so what it gathers counts only once the result is whole.
CopyRead readCopy(const std::string& path, bool otp, const CopyReading& how) {
  const int area = db::SELECT();
  CopyRead read;
  CopyCheck check(otp ? kOtpCopy : kGiroCopy);
  bool opened = false, closed = false;
  try {
    // A store that cannot be opened or read is raised here, not told by the handler: the
    // caller tells it as the copy's damage.
    platform::ErrorScope thrown([](platform::ErrorObject& e) -> Value { throw platform::RuntimeError(e); });
    if (how.exclusive) {
      // Held by another workstation, it is busy, no damage: another try may have it.
      kerno::detail::BusyAsNetErr busy;
      // Cleared first, so that a true value afterwards comes from this opening and not from
      // earlier work.
      db::NETERR(false);
      opened = db::DBUSEAREA(true, std::nullopt, path, "MENTO", false) && !db::NETERR();
      if (!opened && db::NETERR()) {
        closeCopy();
        read.outcome = CopyRead::Busy;
        if (area != 0) db::DBSELECTAREA(area);
        return read;
      }
    } else {
      // Shared and read-only, so other workstations can read the copy at the same time.
      opened = db::DBUSEAREA(true, std::nullopt, path, "MENTO", true, true);
    }
    if (opened) {
      platform::db::Workspace& w = platform::db::Workspace::current();
      db::WorkArea* a = w.area(w.selected());
      const int at = a ? a->fieldPos("ADATOK") : 0;
      const std::vector<db::FieldSpec> fields = a ? a->structure() : std::vector<db::FieldSpec>{};
      // The width also tells the formats apart: a giro table of 249 asked for as OTP stops here.
      // Beyond this point a record is known to be the flag byte and width bytes of text, which the
      // substr below relies on.
      if (at == 0 || fields.size() != 1 || fields.front().type != 'C' || fields.front().len != storeWidth(otp)) {
        read.damage = "a szerkezete nem egy " + std::string(otp ? "OTP-s" : "GIRO") + " banki állomány mentéséé";
      } else {
        // (The one field, ADATOK, follows the record's flag byte. A row kept is its text as
        // the field gives it.)
        const std::size_t width = static_cast<std::size_t>(storeWidth(otp));
        a->eachRecordBytes([&](std::uint32_t, std::string_view record) {
          const std::string_view row = record.substr(1, width);
          // Checked before it is handed on: a row found damaged reaches neither how.each nor the
          // kept rows, and false ends the reading.
          if (!check.row(row)) return false;
          if (how.each) how.each(row, check.item());
          if (how.keep == CopyKeep::All || (how.keep == CopyKeep::Ends && read.rows.empty()) || how.headerOnly)
            read.rows.push_back(platform::cp852::decode(row));
          return !how.headerOnly;
        });
        // With headerOnly, Whole vouches for the first row alone; end() would miss the trailer
        // that was not read. An empty table has no row to keep and goes on to end(), which reports
        // it.
        if (how.headerOnly && check.damage().empty() && !read.rows.empty()) {
          read.outcome = CopyRead::Whole;
        } else if (check.end()) {
          read.outcome = CopyRead::Whole;
          // The last row, the trailer.
          if (how.keep == CopyKeep::Ends) read.rows.push_back(platform::cp852::decode(check.trailer()));
        } else {
          read.damage = check.damage();
        }
      }
      if (!read.whole() || !how.exclusive) {
        db::DBCLOSEAREA();
        closed = true;
      }
    } else {
      read.damage = "nem nyitható meg, vagy nem olvasható";
    }
  } catch (const platform::RuntimeError&) {
    // Set back explicitly, since the outcome may already be Whole when the closing raises the
    // error.
    read.outcome = CopyRead::Damaged;
    read.damage = opened ? "nem olvasható végig" : "nem nyitható meg, vagy nem olvasható";
    if (!closed) closeCopy();
  }
  // Rows gathered before the damage was met are dropped, so a caller cannot take part of a copy
  // for the whole.
  if (!read.whole()) read.rows.clear();
  if (area != 0 && !(read.whole() && how.exclusive)) db::DBSELECTAREA(area);
  return read;
}

// The format is taken from the file name: otpm at its start, in any letter case, means OTP,
// anything else giro. A misnamed table then fails on its width.
std::optional<std::vector<std::string>> readCopyStore(const std::string& path) {
  CopyRead read = readCopy(path, platform::LOWER(std::filesystem::path(path).filename().string()).starts_with("otpm"));
  if (!read.whole()) return std::nullopt;
  return std::move(read.rows);
}

namespace {
constexpr const char* kCopyNotMade = "A banki állomány másolata nem készült el";
constexpr const char* kNoFileWritten = "Nem írtam állományt; az adatokon nem változott semmi.";
// The two are joined as they stand, so pub_ut has to end in a path separator.
std::string storeInData(const std::string& storeName) {
  return platform::memvarGet("pub_ut").value_or(Value("")).textOr() + storeName;
}
}  // namespace

std::string copyNotMadeText(const std::string& path, const std::string& what) {
  return damagedCopyText(kCopyNotMade, path, what, kNoFileWritten);
}

// Nothing is written from a copy that is not whole. writeFailure may be null; the failure then
// shows only as nullopt.
std::optional<StoredFile> rewriteFromStore(const std::string& storePath, bool otp, platform::Date newFileDate,
                                           platform::Date newDebitDate, std::string* writeFailure) {
  const CopyRead read = readCopy(storePath, otp);
  if (!read.whole()) {
    if (writeFailure) *writeFailure = copyNotMadeText(storePath, read.damage);
    return std::nullopt;
  }
  return rewriteFromRows(read.rows, std::filesystem::path(storePath).filename().string(), otp, newFileDate, newDebitDate,
                         writeFailure);
}

HandedOver handedOverOf(const std::vector<std::string>& rows, const std::string& storeName, bool otp) {
  if (rows.empty()) return {};
  const std::string& header = rows.front();
  // Header characters 10 to 16 are the sender's 5th to 11th, the sender starting at 6, so this is
  // the name otpFileName gave: the store otpm0305_2.dbf leads to the extension .052. A store name
  // without a readable number counts as the first of the day. At least six characters are needed,
  // or substr throws.
  if (otp)
    return {std::string(1, 'U').append(platform::SUBSTR(header, 10, 7)) + "." +
                platform::UPPER(storeName).substr(6, 2) + std::to_string(std::max(1, copyStoreDayNumber(storeName))),
            platform::STOD(platform::SUBSTR(header, 22, 8))};
  const platform::Date date = platform::STOD(platform::SUBSTR(header, 23, 8));
  return {giroFileName(date), date};
}

namespace {
// The count and total of a copy's trailer, which the cover sheet gives the bank: what is no
// number there is a damaged copy, no file is written from it.
bool trailerNumbers(StoredFile& f, const std::string& count, const std::string& total, const std::string& storeName,
                    std::string* failure) {
  // Both numbers are read before f is touched, so a failure leaves its count and total as they
  // were.
  const auto c = bankNumber(count), t = bankNumber(total);
  if (c && t) {
    f.count = *c;
    f.total = *t;
    return true;
  }
  if (failure)
    *failure = damagedCopyText(kCopyNotMade, storeInData(storeName), "a zárósorában a tételek száma vagy összege nem szám",
                               kNoFileWritten,
                               "a bankba küldött eredeti állományról készítsen másolatot, vagy töltse vissza az "
                               "adatokat az utolsó ép mentésből, majd");
  return false;
}
}  // namespace

std::optional<StoredFile> rewriteFromRows(const std::vector<std::string>& rows, const std::string& storeName, bool otp,
                                          platform::Date newFileDate, platform::Date newDebitDate,
                                          std::string* writeFailure) {
  if (rows.size() < 2) {
    if (writeFailure)
      *writeFailure = damagedCopyText(kCopyNotMade, storeInData(storeName),
                                      "nincs benne banki állomány (hiányzik a fej- vagy a zárósora)", kNoFileWritten);
    return std::nullopt;
  }
  const auto part = [](const std::string& row, long from, long width) { return platform::SUBSTR(row, from, width); };
  StoredFile f;
  std::vector<std::string> records;
  if (otp) {
    // An OTP copy goes out unchanged under its first name and file date; newFileDate and
    // newDebitDate have no effect on it.
    const HandedOver was = handedOverOf(rows, storeName, true);
    f.name = was.name;
    f.fileDate = was.fileDate;
    if (!trailerNumbers(f, part(rows.back(), 50, 7), part(rows.back(), 57, 14), storeName, writeFailure))
      return std::nullopt;
    records = rows;
  } else {
    const std::string fileDate = platform::DTOS(newFileDate);
    const std::string debitDate = platform::DTOS(newDebitDate);
    f.name = giroFileName(newFileDate);
    f.fileDate = newFileDate;
    for (const std::string& row : rows) {
      const std::string kind = part(row, 1, 2);
      if (kind == "01") {
        // Characters 23 to 30, the file date, and 59 to 66, the debit date, are replaced; the
        // number within the day at 31 to 34 stays. The record ends at 174 (22 + 8 + 28 + 8 + 108),
        // without the blanks that fill the table's 249.
        records.push_back(part(row, 1, 22) + fileDate + part(row, 31, 28) + debitDate + part(row, 67, 108));
      } else if (kind == "02") {
        // Only characters 9 to 16 change; 8 + 8 + 233 keeps the full 249.
        records.push_back(part(row, 1, 8) + debitDate + part(row, 17, 233));
      } else if (kind == "03") {
        if (!trailerNumbers(f, part(row, 3, 6), part(row, 10, 15), storeName, writeFailure)) return std::nullopt;
        // Kind, count and total take 2 + 6 + 16 characters; the rest is the table's padding.
        records.push_back(part(row, 1, 24));
      }
    }
  }
  f.path = platform::memvarGet("pub_ut").value_or(Value("")).textOr() + f.name;
  // The order matters: the earlier file is put aside before its name is written over, and if that
  // fails nothing is written. FERROR() is read right after either failure.
  const auto kept = keepBankFile(f.path, bankFileBytes(records));
  if (!kept || !writeBankFile(f.path, records)) {
    if (writeFailure) *writeFailure = bankWriteFailedText(f.path, platform::sys::FERROR());
    return std::nullopt;
  }
  f.kept = *kept;
  return f;
}

// Links and relative parts are resolved first, and weakly_canonical accepts a file that does not
// exist yet. Names that differ only in letter case count as the same file.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const auto ca = std::filesystem::weakly_canonical(a, ec).string();
  const auto cb = std::filesystem::weakly_canonical(b, ec).string();
  return platform::UPPER(ca) == platform::UPPER(cb);
}

}  // namespace dorvanw::bank
