#include "app/bank/returnfile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/bank/debitstate.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "platform/core/value.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::bank {

namespace db = platform::db;
using platform::Value;

namespace {

std::string utf8(const std::string& bytes) { return platform::cp852::decode(bytes); }
// A number place of a return the reader has checked.
double number(const std::string& bytes) { return bankNumber(bytes).value_or(0); }
// A field of a record as returnField cuts it, without a copy.
std::string_view fieldOf(const std::string& record, size_t from, size_t width) {
  return from - 1 < record.size() ? std::string_view(record).substr(from - 1, width) : std::string_view();
}
// Fields by their names as written here: found once per table (see fieldGetFixed).
void put(const char* name, const Value& v) { db::fieldPutFixed(name, v); }

// What the register says of a return: "" when it is to be taken over; else the refusal,
// naming the return taken over before and its day. The register holds it when it holds the
// file (OTP by name and date, giro by its identification) or its content under another
// name. A return the match held against a file of ours with debits at the bank (ofOurFile)
// is that file's answer by the records, whatever the register holds of its name (a bank
// answering the rest of a file under the same name or identification); its content taken
// over before still makes it a copy, unless the clerk says otherwise (asked, No being the
// default; declined is kTotalDeclined's "no"), or said so to the match (confirmed). Else a
// return is a copy only when the file it answers had its answer taken over: one whose items
// answer debits still at the bank (answersAtBank) is the answer of another file of that
// day; where it is, under the same name (identification), just the return taken over
// before (two files of one day with the same items, numbered alike before each file of a
// day numbered its items on), the user is asked.
// What the register holds of the return: the row of the same file (OTP by name and date,
// giro by its identification), preferring one of the same content, and the first of the
// same content under any name; each as its refusal says it, with the row's name and day.
struct RegisterRows {
  std::string sameFile, sameContent;
  bool sameFileSameContent = false, sameFileExact = false;
  std::string contentName, fileName;  // "NAME (2027.01.06)"
};
RegisterRows registerRows(const std::string& name, std::optional<platform::Date> date, const std::string& fingerprint) {
  RegisterRows r;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
    const std::string held = platform::ALLTRIM(db::fieldGetByName("NEV").textOr());
    const platform::Date day = db::fieldGetByName("IDO").date();
    // Named by the file it came in, where the row keeps it (a giro row's NEV is the
    // return's identification).
    const std::string file = platform::ALLTRIM(db::fieldGetByName("FAJL").textOr());
    const std::string shown = file.empty() ? held : file;
    const std::string print = platform::TRIM(db::fieldGetByName("KIVONAT").textOr());
    const bool content = print == fingerprint;
    // Giro returns of a day's files from before each file had its own suffix share one
    // identification: the one of the same contents is the return taken over before.
    if (held == name && (!date || day == *date) && (r.sameFile.empty() || (content && !r.sameFileExact))) {
      r.sameFile = takenBeforeText(shown, day);
      r.fileName = shown + " (" + platform::DTOC(day) + ")";
      r.sameFileExact = content;
      // A row of before the register kept contents: the same file is taken as the same content.
      r.sameFileSameContent = content || print.empty();
    }
    if (content && r.sameContent.empty()) {
      r.sameContent = takenBeforeAs(shown, day);
      r.contentName = shown + " (" + platform::DTOC(day) + ")";
    }
  }
  return r;
}

std::string registerAnswer(const std::string& name, std::optional<platform::Date> date, const std::string& fingerprint,
                           const std::function<bool()>& answersAtBank, const AnswerMatch& match) {
  const RegisterRows r = registerRows(name, date, fingerprint);
  if (match.ofOurFile) {
    const std::string copy = r.sameFileExact ? r.sameFile : r.sameContent;
    // A giro return of a new identification that names a file of ours is that file's answer,
    // whatever another file of the day's answer held (the same items, numbered from 1).
    if (copy.empty() || match.confirmed || (r.sameFile.empty() && match.named)) return {};
    return kerno::DONTES(sameContentAtBankQuestion(copy), std::nullopt, false) ? std::string() : kTotalDeclined;
  }
  if (r.sameFile.empty() && r.sameContent.empty()) return {};
  const std::string refusal = !r.sameFile.empty() ? r.sameFile : r.sameContent;
  bool atBank = false;
  {
    const shell::SelectedAreaGuard back;
    atBank = answersAtBank && answersAtBank();
  }
  if (!atBank) return refusal;
  // Under another name (another identification) it names the file it answers itself.
  if (r.sameFile.empty() || !r.sameFileSameContent) return {};
  return kerno::DONTES(sameContentAtBankQuestion(refusal), std::nullopt, false) ? std::string() : kTotalDeclined;
}

// A refusal of the match as answered before names the return the register holds of it (of
// the same content, else of the same name), where it holds one; the register is selected.
std::string withEarlierReturn(const std::string& refusal, const AnswerMatch& match, const std::string& name,
                              std::optional<platform::Date> date, const std::string& fingerprint) {
  if (!match.answeredBefore) return refusal;
  const RegisterRows r = registerRows(name, date, fingerprint);
  const std::string& earlier = !r.contentName.empty() ? r.contentName : r.fileName;
  return earlier.empty() ? refusal : refusal + "\r\rA korábban átvett visszaigazolás: " + earlier + ".";
}

// The task's name in the journal and its event.
const char* const kJournalTask = "visszaig";
const char* const kTakeOverEvent = "Banki visszaigazolás átvétele";

// Appends a record to the selected area as a write of the unit; fill puts its fields.
template <class Fill>
void appendAs(journal::JournalUnit& unit, Fill fill) {
  unit.appendRecord();
  fill();
  unit.store();
  db::DBUNLOCK();
}

// How a CP852 byte of a return stands in a text field it is put into: the byte its
// character is written as (every byte is one character, written as one byte where the
// code page has it); one: whether it is written as exactly one byte.
struct FieldByte {
  char to[256];
  bool one[256];
};
const FieldByte& fieldByte() {
  static const FieldByte map = [] {
    FieldByte m{};
    for (int b = 0; b < 256; ++b) {
      const std::string written = platform::cp852::encodeLossy(platform::cp852::decode(std::string(1, static_cast<char>(b))));
      m.one[b] = written.size() == 1;
      m.to[b] = m.one[b] ? written[0] : ' ';
    }
    return m;
  }();
  return map;
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The rows of the return table, built as bytes the way the table's field puts write them
// (a text field takes the return's bytes as the characters they are, a number field the
// number its text begins with) and appended a batch at a time in the take-over's unit: a
// return of a million items is written without a put, a decoded text or a journal line
// for each of its fields. The return table is the take-over's alone.
class ReturnRows {
 public:
  // A field of the return table, found once by its name.
  struct Field {
    int pos = 0;
    std::size_t offset = 0, len = 0;
    char type = 'C';
    int dec = 0;
  };
  explicit ReturnRows(journal::JournalUnit& unit)
      : unit_(unit), area_(db::SELECT()), table_(db::Workspace::current().currentArea()) {
    base_.assign(static_cast<std::size_t>(table_.recordLen()), ' ');
    row_ = base_;
    const std::size_t len = base_.size();
    perBatch_ = std::max<std::size_t>(1, takeOverBatchBytes() / len);
    batch_.reserve(perBatch_ * len);
  }
  Field field(const char* name) const {
    Field f;
    f.pos = table_.fieldPos(name);
    // The fields are the dictionary's: one missing is this program's fault, never the data's.
    if (f.pos == 0) throw std::logic_error(std::string("the return table has no field ") + name);
    const auto column = table_.structure()[static_cast<std::size_t>(f.pos - 1)];
    f.type = column.type;
    f.len = static_cast<std::size_t>(column.len);
    f.dec = column.dec;
    f.offset = table_.fieldOffset(f.pos);
    return f;
  }
  // Where a field of the row stands in an item of the return: from (counted from 1) and
  // width, and whether it holds a number.
  struct Place {
    const char* field;
    std::size_t from, width;
    bool number;
  };
  // The fields every item fills, from its places.
  void places(std::initializer_list<Place> list) {
    for (const Place& p : list) places_.push_back({field(p.field), p});
  }
  // The row's fields from the item's places.
  void fill(std::string_view item) {
    for (const auto& [f, p] : places_) {
      const std::string_view bytes = item.substr(p.from - 1, p.width);
      if (p.number) number(f, bytes);
      else text(f, bytes);
    }
  }
  // A value every row of the return carries.
  void everyRow(const Field& f, const Value& v) {
    table_.putFieldInto(base_, f.pos, v);
    row_ = base_;
  }
  // The row's field from the return's bytes, as the text they are read as.
  void text(const Field& f, std::string_view bytes) {
    const FieldByte& map = fieldByte();
    if (f.type == 'C') {
      char* p = row_.data() + f.offset;
      const std::size_t n = std::min(bytes.size(), f.len);
      std::size_t i = 0;
      for (; i < n && map.one[static_cast<unsigned char>(bytes[i])]; ++i) p[i] = map.to[static_cast<unsigned char>(bytes[i])];
      if (i == n) {
        std::memset(p + n, ' ', f.len - n);
        return;
      }
    }
    value(f, Value(utf8(std::string(bytes))));
  }
  // The number of a place the reader has checked.
  void number(const Field& f, std::string_view bytes) {
    double v = 0;
    if (allDigits(bytes) && bytes.size() <= 15) {
      for (const char c : bytes) v = v * 10 + (c - '0');
    } else {
      v = bankNumber(bytes).value_or(0);
    }
    if (f.type != 'N' || f.len == 0 || !platform::strInto(row_.data() + f.offset, v, static_cast<int>(f.len), f.dec))
      value(f, Value(v));  // as the field's put takes it, its errors too
  }
  void value(const Field& f, const Value& v) { table_.putFieldInto(row_, f.pos, v); }
  // The row is whole: it goes with its batch, the next begins as every row does.
  void end() {
    batch_.append(row_);
    row_ = base_;
    if (batch_.size() >= perBatch_ * base_.size()) write();
  }
  // The rows not written yet go to the table.
  void finish() { write(); }

 private:
  void write() {
    if (batch_.empty()) return;
    const int was = db::SELECT();
    db::DBSELECTAREA(area_);
    unit_.appendRecords(batch_);
    db::DBSELECTAREA(was);
  }
  journal::JournalUnit& unit_;
  int area_;
  db::WorkArea& table_;
  std::vector<std::pair<Field, Place>> places_;
  std::size_t perBatch_ = 1;
  std::string base_, row_, batch_;
};

// The person a giro item names by their code, as a seek of it in the person table (the
// selected area, in its order of codes) finds them: the bytes of their name and meal group.
// A return naming persons by the hundred thousand reads the order once (seeking each would
// read the index's header and the person's record from the file for every item); a short
// one seeks each.
class PersonsByCode {
 public:
  explicit PersonsByCode(long items) : area_(db::Workspace::current().currentArea()) {
    name_ = area_.fieldPos("NEV");
    group_ = area_.fieldPos("IKOD");
    if (name_ == 0 || group_ == 0) throw std::logic_error("the person table has no NEV or IKOD");
    // Reading the order costs about what an eighth as many seeks cost.
    copied_ = items * 8 >= area_.lastRec();
    if (copied_) copy_ = area_.copyOrder({name_, group_});
  }
  struct Person {
    std::string_view name, group;
  };
  // Valid until the next find.
  std::optional<Person> find(const std::string& code) {
    if (copied_) {
      const long at = copy_.find(Value(code));
      if (at < 0) return std::nullopt;
      return Person{copy_.field(at, 0), copy_.field(at, 1)};
    }
    const int was = db::SELECT();
    db::DBSELECTAREA(area_.number());
    const bool found = shell::seekKey(Value(code));
    db::DBSELECTAREA(was);
    if (!found) return std::nullopt;
    return Person{area_.fieldBytes(name_), area_.fieldBytes(group_)};
  }

 private:
  db::WorkArea& area_;
  int name_ = 0, group_ = 0;
  bool copied_ = false;
  db::OrderCopy copy_;
};

// The take-over's unit. The items go to the return table, which the take-over has alone,
// appended a batch at a time (ReturnRows): the journal says for each batch where it begins,
// how many and the hash of their bytes, and all reach the disk together (writeItems), with
// one sync of the table.
void beginUnit(journal::JournalUnit& unit) {
  unit.gather();
  unit.begin(kJournalTask);
}

// The items kept back go to the file and the disk, before the unit can end.
void writeItems(int returns) {
  db::DBSELECTAREA(returns);
  db::DBCOMMIT();
}

// The register row, as the unit's first write: a take-over broken off after it is undone
// whole, so that the file is not refused as taken over with part of its items missing.
void addRegisterRow(journal::JournalUnit& unit, const std::string& name, platform::Date date,
                    const std::string& fingerprint, const std::string& file) {
  appendAs(unit, [&] {
    put("NEV", Value(name));
    put("IDO", Value(date));
    put("KIVONAT", Value(fingerprint));
    put("FAJL", Value(file));
  });
}

// A return refused by its reading, its file named: a file that is no return of the format
// at all is told so by the bank's own words.
std::string refusedAs(const std::string& error, const std::string& file, const ReturnBytes& bytes) {
  if (!bytes.readFailure().empty()) return error;  // told whole
  for (const char* fixed : {kNoStart, kNoEnd, kNotOtpReturn, kNotGiroReturn})
    if (error == fixed) {
      // A return of the other format than the one set: said so, with what to do.
      const bool giroSet = error == std::string(kNotGiroReturn);
      std::string ignored;
      if (giroSet ? readOtpReturn(bytes, &ignored).has_value() : readGiroReturn(bytes, &ignored).has_value())
        return error + "\r\rA fájl " + (giroSet ? "OTP-s" : "GIRO") + " formátumú visszaigazolás, a Cég adatok " +
               "\"Beszedéshez a használt file tipusa\" most " + (giroSet ? "GIRO" : "OTP-s") + ": állítsa " +
               (giroSet ? "OTP-sre" : "GIRO-ra") + ", és vegye át újra.";
      return error;
    }
  return returnRefusedText(error, file);
}

}  // namespace

bool unpostedReturnWaits(bool otp) {
  const shell::SelectedAreaGuard back;
  if (!kerno::NYIT(Value(0), otp ? "otp_vit" : "gir_vit", false, std::string("MASIK_VIT"), true)) return false;
  db::DBGOTOP();
  const bool waits = !db::DBEOF();
  db::DBCLOSEAREA();
  return waits;
}

std::string otherFormatUnposted(bool otp) {
  if (!unpostedReturnWaits(!otp)) return {};
  return std::string("Egy ") + (otp ? "GIRO" : "OTP-s") + " formátumú, átvett visszaigazolás még nincs beépítve. " +
         "Amíg az vár, más visszaigazolás nem vehető át: állítsa vissza " + (otp ? "a GIRO" : "az OTP-s") +
         " formátumot, és építse be.";
}

namespace {

// Opens the return table exclusively; "" when it is empty and no return of the other format
// waits either, else the refusal. A take-over broken off is undone before the tables are
// looked at; a journal without one is left as it is, so that a refused file changes no file
// at all.
std::string openEmptyReturnTable(const char* table) {
  if (journal::brokenUnits()) {
    const bool undone = journal::undoBrokenUnits();
    // A unit that could not be undone is no ground to take a return over on.
    if (journal::unitsHeldUp()) return journal::undoneText();
    if (undone) journal::tellUndone();
  }
  const std::string other = otherFormatUnposted(std::string_view(table) == "otp_vit");
  kerno::NYIT(Value(0), table, true, std::string("OTP_VIT"));
  db::DBGOTOP();
  if (!db::DBEOF()) return kUnposted;
  return other.empty() ? std::string() : std::string(kUnposted) + "\r\r" + other;
}

// The return read a second time was not the one checked (the file changed meanwhile, or
// could not be read): the unit is left open as a broken one and undone at once, so that
// nothing of the return stays.
std::string undoneAsChanged(journal::JournalUnit& unit, const std::function<void()>& closeTables) {
  unit.close();
  closeTables();
  journal::undoBrokenUnits();
  return kReturnChanged;
}

// Runs the take-over's writes (the register row and the items, read from the file a second
// time) as one unit with the items written out and the event logged; "" when done. A file
// that read otherwise the second time (writes answers false) has its unit undone at once,
// the tables closed by closeTables. A write that fails (a full disk, say) gives the unit up
// and undoes it at once, every table closed. Else the message the user reads.
std::string inOneUnit(int returns, const ReturnBytes& bytes, const std::function<bool(journal::JournalUnit&)>& writes,
                      const std::function<void()>& closeTables) {
  journal::JournalUnit unit;
  try {
    beginUnit(unit);
    const bool same = writes(unit);
    writeItems(returns);
    if (!same) {
      const std::string changed = undoneAsChanged(unit, closeTables);
      // A second reading that failed undid the unit all the same; it is told as the failed read.
      return bytes.readFailure().empty() ? changed : bytes.readFailure();
    }
    unit.event("A", kTakeOverEvent);
    unit.done();
    // The closing line on the disk before the user reads "done": a gathering unit's own
    // sync covers it only here. Where that sync fails and even the line's withdrawal cannot
    // be written, the line stands: the take-over is done for every reader, but its end may
    // not be on the disk, which the user is told.
    try {
      unit.close();
    } catch (const platform::RuntimeError& e) {
      const auto unsure = journal::failedWrite(e);
      if (!unsure || !unit.closingStands()) throw;
      return journal::failedWriteText(kTakenOverUnsure, *unsure, "A visszaigazolás tételei átkerültek.",
                                      "készítsen mentést az adatokról");
    }
    return {};
  } catch (const platform::RuntimeError& e) {
    const auto failed = journal::failedWrite(e);
    if (!failed) throw;
    unit.abandon();
    const bool undone = journal::undoAfterFailedWrite();
    return journal::failedWriteText(
        "A visszaigazolás átvétele megszakadt", *failed,
        undone ? "Semmit nem vettem át: a megkezdett lépéseket visszavontam."
               : "A megkezdett lépéseket nem sikerült visszavonni: a következő átvétel vagy a program következő "
                 "indítása vonja vissza.",
        "vegye át újra a fájlt");
  }
}

// Whether the return is to be taken over when the stated total is not the items' sum: the
// user is asked, No being the default.
bool totalAccepted(std::optional<double> stated, double read) {
  return !stated || *stated == read || kerno::DONTES(returnTotalDiffers(*stated, read), std::nullopt, false);
}


}  // namespace

std::size_t& takeOverBatchBytes() {
  static std::size_t bytes = std::size_t(1) << 20;
  return bytes;
}

std::string takeOverOtp(const std::string& path, const std::string& listedName, platform::Date listedDate) {
  std::string error = kNotOtpReturn;
  const auto bytes = ReturnBytes::ofFile(path, &error);
  if (!bytes) return error;  // told whole
  const auto key = [](const std::string& item) {
    return ReturnKey{true, utf8(returnField(item, 63, 24)) + utf8(returnField(item, 43, 20)),
                     number(returnField(item, 13, 14)), static_cast<long>(number(returnField(item, 6, 7))),
                     returnField(item, 127, 1) == "1"};
  };
  // The items as the match with our files needs them, kept from the reading that checks the
  // return, which therefore need not be read once more for it.
  std::vector<HeldItem> held;
  const auto keep = [&held](const std::string& item) {
    char payer[44];
    std::fill(std::begin(payer), std::end(payer), ' ');
    const std::string_view account = fieldOf(item, 63, 24), id = fieldOf(item, 43, 20);
    std::copy(account.begin(), account.end(), payer);
    std::copy(id.begin(), id.end(), payer + 24);
    held.push_back(heldItem(true, fieldOf(item, 6, 7), fieldOf(item, 13, 14), std::string_view(payer, 44),
                            fieldOf(item, 127, 1) == "1"));
  };
  const bool keeps = mayAnswerOurFile(true);
  const auto r = readOtpReturn(*bytes, &error, keeps ? ReturnItem(keep) : ReturnItem());
  const std::string name = platform::UPPER(listedName);
  if (!r) return refusedAs(error, name, *bytes);
  if (const std::string waiting = openEmptyReturnTable("otp_vit"); !waiting.empty()) {
    db::DBCLOSEAREA();
    return waiting;
  }
  const int returns = db::SELECT();
  kerno::NYIT(Value(0), "vnyilv");
  const int register_ = db::SELECT();
  const auto closeBoth = [&] {
    for (const int area : {register_, returns}) {
      db::DBSELECTAREA(area);
      db::DBCLOSEAREA();
    }
  };
  const platform::Date answered = platform::STOD(returnField(r->trailer, 22, 8));
  const ReturnKeys each = [&](const std::function<void(const ReturnKey&)>& to) {
    readOtpItems(*bytes, *r, [&](const std::string& item) { to(key(item)); });
  };
  // (The bank's own numbering of its items, where it is not the file's, goes to ours; items
  // answering debits answered before are not taken.)
  AnswerMatch match;
  const std::vector<long>& ours = match.serials;
  const auto keys = [&] {
    std::vector<ReturnKey> keys;
    each([&keys](const ReturnKey& k) { keys.push_back(k); });
    for (size_t k = 0; k < keys.size() && k < ours.size(); ++k) keys[k].serial = ours[k];
    return keys;
  };
  // A return of a file this data folder did not hand over is not ours to book: it is held
  // against our files before the register, so that another's return is told as what it is.
  if (const std::string stranger = returnOfNoHandedFile(true, answered, name, each, {}, &match, keeps ? &held : nullptr);
      !stranger.empty()) {
    db::DBSELECTAREA(register_);
    const std::string told = withEarlierReturn(stranger, match, name, listedDate, r->fingerprint);
    closeBoth();
    return told;
  }
  std::vector<HeldItem>().swap(held);
  if (const std::string before = registerAnswer(name, listedDate, r->fingerprint,
                                                [&] { return answersDebitsAtBank(true, answered, keys()); }, match);
      !before.empty()) {
    closeBoth();
    return before;
  }
  if (!totalAccepted(r->statedTotal, r->itemsTotal)) {
    closeBoth();
    return kTotalDeclined;
  }
  // The register row, the items and the event in one unit: all of them, or after a break
  // none once the unit is undone.
  const std::string failed = inOneUnit(returns, *bytes, [&](journal::JournalUnit& unit) {
    db::DBSELECTAREA(register_);
    addRegisterRow(unit, name, listedDate, r->fingerprint, name);
    db::DBSELECTAREA(returns);
    ReturnRows rows(unit);
    // The payer id's last four characters come back where they were sent (OT14).
    rows.places({{"OT1", 1, 5, false},   {"OT2", 6, 7, true},    {"OT3", 13, 14, true},  {"OT3A", 27, 3, false},
                 {"OT4", 30, 4, false},  {"OT5", 34, 9, true},   {"OT6", 43, 20, false}, {"OT7", 63, 24, false},
                 {"OT8", 87, 32, false}, {"OT11", 127, 1, true}, {"OT12", 128, 2, true}, {"OT14", 151, 4, false}});
    rows.everyRow(rows.field("OT8A"), Value(r->headerDate));
    bool first = true;
    size_t at = 0;
    const ReturnRows::Field serial = rows.field("OT2");
    const bool same = readOtpItems(*bytes, *r, [&](const std::string& item) {
      if (match.answered.size() > at && match.answered[at]) {
        ++at;
        return;
      }
      rows.fill(item);
      if (at < ours.size()) rows.value(serial, Value(static_cast<double>(ours[at])));
      ++at;
      // The table held no live row: the first appended is the first row, which carries the
      // file's date, count, total and name.
      if (first) {
        first = false;
        rows.value(rows.field("ODAT"), Value(platform::STOD(returnField(r->trailer, 22, 8))));
        rows.value(rows.field("ODB"), Value(number(returnField(r->trailer, 50, 7))));
        rows.value(rows.field("OFT"), Value(number(returnField(r->trailer, 57, 14))));
        rows.value(rows.field("OVINEV"), Value(name));
      }
      rows.end();
    });
    rows.finish();
    return same;
  }, closeBoth);
  if (!failed.empty()) return failed;
  closeBoth();
  return {};
}

std::string takeOverGiro(const std::string& path) {
  std::string error = kNotGiroReturn;
  const auto bytes = ReturnBytes::ofFile(path, &error);
  if (!bytes) return error;  // told whole
  const auto key = [](const std::string& item) {
    return ReturnKey{false, platform::ALLTRIM(utf8(returnField(item, 103, 24))), number(returnField(item, 9, 10)),
                     static_cast<long>(number(returnField(item, 3, 6))), returnField(item, 27, 2) == "00"};
  };
  // (Kept for the match with our files, see takeOverOtp.)
  std::vector<HeldItem> held;
  const auto keep = [&held](const std::string& item) {
    held.push_back(
        heldItem(false, fieldOf(item, 3, 6), fieldOf(item, 9, 10), fieldOf(item, 103, 24), fieldOf(item, 27, 2) == "00"));
  };
  const bool keeps = mayAnswerOurFile(false);
  const auto r = readGiroReturn(*bytes, &error, keeps ? ReturnItem(keep) : ReturnItem());
  const std::string fileName = platform::UPPER(std::filesystem::path(path).filename().string());
  if (!r) return refusedAs(error, fileName, *bytes);
  kerno::NYIT(Value(0), "igenylo");
  const int groups = db::SELECT();
  kerno::NYIT(Value(0), "atorzs");
  db::DBSETORDER(3);
  const int persons = db::SELECT();
  const std::string waiting = openEmptyReturnTable("gir_vit");
  const int returns = db::SELECT();
  const auto closeAll = [&] {
    for (const int area : {returns, persons, groups}) {
      db::DBSELECTAREA(area);
      db::DBCLOSEAREA();
    }
  };
  if (!waiting.empty()) {
    closeAll();
    return waiting;
  }
  kerno::NYIT(Value(0), "vnyilv");
  // The file a giro return answers is of the day its identification begins with; the same
  // identification or the same items are the same return again, unless they answer debits
  // still at the bank (another file of that day).
  const platform::Date answered = platform::STOD(platform::LEFT(utf8(r->key), 8));
  const ReturnKeys each = [&](const std::function<void(const ReturnKey&)>& to) {
    readGiroItems(*bytes, *r, [&](const std::string& item) { to(key(item)); });
  };
  AnswerMatch match;
  const std::vector<long>& ours = match.serials;
  const auto keys = [&] {
    std::vector<ReturnKey> keys;
    each([&keys](const ReturnKey& k) { keys.push_back(k); });
    for (size_t k = 0; k < keys.size() && k < ours.size(); ++k) keys[k].serial = ours[k];
    return keys;
  };
  const std::string id = utf8(r->key);
  // Held against our files first (see takeOverOtp), the one its identification names first.
  const std::string stranger = returnOfNoHandedFile(false, answered, fileName, each, id, &match, keeps ? &held : nullptr);
  std::vector<HeldItem>().swap(held);
  const std::string before =
      !stranger.empty() ? std::string()
                        : registerAnswer(platform::ALLTRIM(id), std::nullopt, r->fingerprint,
                                         [&] { return answersDebitsAtBank(false, answered, keys()); }, match);
  const bool declined = before.empty() && stranger.empty() && !totalAccepted(r->statedTotal, r->itemsTotal);
  if (!before.empty() || !stranger.empty() || declined) {
    const std::string told = declined           ? std::string(kTotalDeclined)
                             : !stranger.empty() ? withEarlierReturn(stranger, match, platform::ALLTRIM(id), std::nullopt,
                                                                     r->fingerprint)
                                                 : before;
    db::DBCLOSEAREA();
    closeAll();
    return told;
  }
  // The register row, the items and the event in one unit (see takeOverOtp).
  const std::string failed = inOneUnit(returns, *bytes, [&](journal::JournalUnit& unit) {
    addRegisterRow(unit, utf8(r->key), platform::DATE(), r->fingerprint, fileName);
    db::DBCLOSEAREA();
    // Each meal group's site, looked up once: a return of a million items names a few dozen.
    std::map<std::string, std::string> sites;
    db::DBSELECTAREA(returns);
    ReturnRows rows(unit);
    rows.places({{"TSOR", 3, 6, false}, {"TFT", 9, 10, false}, {"HIBAK", 27, 2, false}, {"TNAP", 29, 8, false},
                 {"TAZON", 103, 24, false}});
    const ReturnRows::Field tnev = rows.field("TNEV"), ikod = rows.field("IKOD"), teleph = rows.field("TELEPH");
    rows.everyRow(rows.field("TTIP"), Value("02"));
    db::DBSELECTAREA(persons);
    PersonsByCode named(r->itemCount);
    db::DBSELECTAREA(returns);
    const ReturnRows::Field tsor = rows.field("TSOR");
    size_t at = 0;
    const bool same = readGiroItems(*bytes, *r, [&](const std::string& line) {
      if (match.answered.size() > at && match.answered[at]) {
        ++at;
        return;
      }
      const auto person = named.find(platform::ALLTRIM(utf8(returnField(line, 103, 24))));
      rows.fill(line);
      if (at < ours.size()) rows.text(tsor, platform::STRZERO(static_cast<double>(ours[at]), 6));
      ++at;
      if (!person) {
        rows.text(tnev, "hiba");
        rows.text(ikod, "");
        rows.text(teleph, "");
      } else {
        auto site = sites.find(std::string(person->group));
        if (site == sites.end()) {
          const Value group(platform::cp852::decode(person->group));
          site = sites.emplace(person->group, shell::JIXSEEK("igenylo", group, "TELEP", 1, false).textOr()).first;
        }
        rows.text(tnev, person->name);
        rows.text(ikod, person->group);
        rows.value(teleph, Value(site->second));
      }
      rows.end();
    });
    rows.finish();
    return same;
  }, closeAll);
  if (!failed.empty()) return failed;
  closeAll();
  return {};
}

}  // namespace dorvanw::bank
