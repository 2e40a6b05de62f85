#pragma once
// The file layer of the table engine: a DBF table in the dBASE III layout and its DBT memo
// file. No work-area logic here: header, field descriptors, raw records, memo blocks, and
// the conversion of field bytes to and from values (CP852 on disk, UTF-8 inside).
//
// DBF: byte 0 version (0x03, 0x83 with memo fields), 1-3 last update YY MM DD, 4-7 record
// count LE32, 8-9 header length LE16, 10-11 record length LE16 (deleted flag included),
// 29 code page mark 0x64; 32-byte field descriptors from offset 32 ended by 0x0D; records
// of one flag byte (' ' live, '*' deleted) and the fields; the file ends with 0x1A.
// Size = header length + record length * record count + 1.
// DBT: 512-byte blocks; block 0 holds the next free block number (LE32 at offset 0); a memo
// starts at a block, ends with 0x1A 0x1A and is padded to whole blocks.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/sys/checkedio.h"

namespace platform::db {

inline constexpr std::uint8_t kDbfVersion = 0x03;
inline constexpr std::uint8_t kDbfVersionMemo = 0x83;
inline constexpr std::uint8_t kCodePageMark = 0x64;
inline constexpr std::uint32_t kDbtBlock = 512;
// The longest memo (CP852 bytes, end mark not counted) written or read: a longer text is
// refused, and a stored memo with no end mark within it is damaged.
inline constexpr std::uint64_t kDbtMaxMemo = 16u * 1024 * 1024;

// A field as DBSTRUCT shows it and DBCREATE takes it.
struct FieldSpec {
  std::string name;  // upper-case, at most 10 characters
  char type = 'C';   // C N D L M (others only when read from a file)
  int len = 0;
  int dec = 0;
};

struct FieldInfo : FieldSpec {
  int offset = 0;          // in the record, after the flag byte (so >= 1)
  bool supported = true;   // false: unknown type, read as NIL, writes refused
};

// The clerk's words for a field of a table (by the table's file name without its extension,
// lower case, and the field's name): what the form or list that shows it calls it, with its
// article ("a számla végösszege"); "" where she knows it by no label. Set by the program; a
// message naming a field names it so, never by the name in the file's header.
std::function<std::string(const std::string& table, const std::string& field)>& fieldWords();

// A field as a message on a table's header names it: by the clerk's words for it where there
// are some (a "számla sorszáma" mező), else by its name in the file (a(z) ESORSZ mező). table:
// the table's path or its name.
std::string fieldNamedWords(const std::string& table, const std::string& field);

// What a table's damage says of a field whose bytes are no `what` ("szám", "dátum", ...):
// the field by the clerk's words for it where there are some, the bytes as they stand.
std::string notAValueWords(const std::string& path, const std::string& field, std::string_view bytes, const char* what);

// The number an N field's bytes hold, as getField reads it.
double numberFieldValue(std::string_view bytes);

// Every value the program reads from a table is one it relies on (a counter, a total, a
// day, a logical a save writes back): getField of a number, date or logical that its field
// cannot hold (DbfFile::valueFault) raises the table's damage (an open error whose text holds
// kDamagedTable, the file and the field named) instead of reading its leading digits or an
// empty day, so that nothing is written, numbered or selected from it. Only a value that is
// no value is looked at again: every sound one reads as fast as without the check.
// ValuesShownOnly lifts it for a reader that only shows or copies what a file holds and tells
// its damage itself; ValuesReliedOn puts it back within such a reader (a task started from
// it). The innermost scope of this thread holds.
class ValuesReliedOn {
 public:
  ValuesReliedOn();
  ~ValuesReliedOn();
  ValuesReliedOn(const ValuesReliedOn&) = delete;
  ValuesReliedOn& operator=(const ValuesReliedOn&) = delete;
  // Whether the values read on this thread are relied on (no ValuesShownOnly innermost).
  static bool active();

 private:
  bool previous_;
};
class ValuesShownOnly {
 public:
  ValuesShownOnly();
  ~ValuesShownOnly();
  ValuesShownOnly(const ValuesShownOnly&) = delete;
  ValuesShownOnly& operator=(const ValuesShownOnly&) = delete;

 private:
  bool previous_;
};

// A number field's bytes read as getField reads a sound one: false (out untouched) where they
// are no plain number, which only the read by value decides (and, relied on, tells as damage).
bool soundNumberField(std::string_view bytes, double& out);
// Whether a number field's bytes are a number it may hold (blanks included).
bool numberFieldForm(std::string_view bytes);

// The figures a table file's first 12 bytes give, read without opening it as a table (a
// copy being made, an archive's entry, the upkeep's size test): its record count, header
// length and record length, little-endian as the format stores them.
inline constexpr std::size_t kDbfHeadFigures = 12;
struct DbfHead {
  std::uint32_t count = 0;
  std::uint32_t headerLen = 0;
  std::uint32_t recordLen = 0;
};
// bytes: at least kDbfHeadFigures of them.
DbfHead dbfHeadOf(const unsigned char* bytes);
inline DbfHead dbfHeadOf(std::string_view bytes) {
  return dbfHeadOf(reinterpret_cast<const unsigned char*>(bytes.data()));
}

class DbtFile {
 public:
  ~DbtFile();
  DbtFile(const DbtFile&) = delete;
  DbtFile& operator=(const DbtFile&) = delete;

  // Opens an existing DBT (read-write when the file system allows). Throws RuntimeError
  // (genCode 71, osCode 2 when missing) naming the file.
  static std::unique_ptr<DbtFile> open(const std::string& path);
  // Writes an empty DBT (block 0 only), replacing an existing file.
  static void create(const std::string& path);

  const std::string& path() const { return path_; }
  // The memo's CP852 bytes from block n, up to its 0x1A end mark. Block 0 gives "".
  // Throws RuntimeError naming the file when the block lies beyond the file, or when no
  // end mark follows within kDbtMaxMemo bytes.
  std::string read(std::uint32_t block);
  // Writes a memo's CP852 bytes; rewrites in place from oldBlock when it fits in the
  // blocks the old memo used, else appends at the end. Returns the block (0 for "").
  std::uint32_t write(std::string_view bytes, std::uint32_t oldBlock);
  // Empties the file (block 0 with next free block 1).
  void reset();
  // What this file wrote reaches the disk (nothing to wait for when it wrote nothing since
  // its last sync); startWriteBack starts it without waiting.
  void sync();
  void startWriteBack();
  // What sync would wait for, to be synced beside other files' (sys::io::syncTogether).
  void dueSyncs(std::vector<sys::io::DueSync>& out) { out.push_back({&syncDue_, fd_}); }
  // Whether its writes still wait for the disk.
  bool syncWaits() const { return syncDue_.waits(); }
  // Closes the descriptor. A failure (a late write error of a network share) of a file with
  // writes no sync has covered throws as a failed write naming the file, the file closed all
  // the same (tell = false: a file whose writes no longer matter, its failure dropped). The
  // destructor closes one never closed so, keeping such a failure (platform::keepUntoldFailure).
  void close(bool tell = true);

 private:
  DbtFile() = default;
  std::string path_;
  int fd_ = -1;
  sys::io::SyncDue syncDue_;  // written since the open or the last sync that got through
};

class DbfFile {
 public:
  ~DbfFile();
  DbfFile(const DbfFile&) = delete;
  DbfFile& operator=(const DbfFile&) = delete;

  // Opens and checks the header (and opens the DBT when the table has memo fields).
  // A damaged file throws RuntimeError naming the file and the fault; nothing is written.
  // The descriptor is read-write when the file system allows it (readOnlyFd() otherwise).
  // openLock: take the open lock byte (true: write lock for an exclusive open, false: read
  // lock for a shared one) before the header is read, so that an exclusive holder's PACK or
  // ZAP is never mistaken for damage; a conflicting holder throws RuntimeError with
  // genCode 71 and osCode 32.
  // memoPath: the memo file when it does not lie beside the table (a packed table waiting
  // to take the table's place uses the table's own).
  // tidy: with the open lock, the append marks gone writers left over records the count
  // took in are cleared (an open that means to write the table; one only to read it leaves
  // them to the table's next such open, as they explain nothing it reads).
  static std::unique_ptr<DbfFile> open(const std::string& path, std::optional<bool> openLock = std::nullopt,
                                       const std::string& memoPath = {}, bool tidy = true);
  // Writes a new empty table (and an empty DBT when memo fields are present), replacing
  // existing files. The specs are checked (names, types, lengths); a bad one throws.
  // longText allows character fields beyond 254 (copies of tables that have them; the
  // length's high byte goes into the decimals byte).
  static void create(const std::string& path, const std::vector<FieldSpec>& fields, bool longText = false);
  // Checks and normalises a structure (upper-case names, fixed lengths of D L M);
  // throws RuntimeError (genCode 1) describing the first fault.
  static std::vector<FieldSpec> checkStructure(const std::vector<FieldSpec>& fields, bool longText = false);

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  bool readOnlyFd() const { return readOnlyFd_; }
  // The table was made by this process and opened here before its first sync (a work table,
  // a copy or store written whole and handed on, a table a first start makes).
  bool madeHere() const { return madeHere_; }
  std::uint8_t version() const { return version_; }
  int headerLen() const { return headerLen_; }
  int recordLen() const { return recordLen_; }
  const std::vector<FieldInfo>& fields() const { return fields_; }
  DbtFile* memo() const { return memo_.get(); }

  // The record count as the header holds it now (read from disk each time).
  std::uint32_t readCount() const;
  // Writes the record count and the last-update date.
  void writeCount(std::uint32_t count);
  std::uint64_t fileSize() const;
  // Reads record n (1-based) into buf (recordLen bytes). Throws RuntimeError naming the
  // file when the record lies beyond the end of the file.
  void readRecord(std::uint32_t n, char* buf) const;
  // Reads up to n records from record first into buf; returns how many were read whole
  // (fewer only where the file ends). Throws RuntimeError naming the file when a read fails.
  std::uint32_t readRecords(std::uint32_t first, std::uint32_t n, char* buf) const;
  // As readRecords, for a caller that has the file to itself (an exclusive open, or the file
  // lock held): the stretches read stay in memory (up to 16 MiB of them, all let go at
  // once when the room is full) until dropHeld(), so that a walk coming back to a stretch
  // it read before (a person's day lines, one in each day's part of the table, then the
  // next person's beside them) does not read it again. A record missed is read with those after it up to the
  // next stretch kept, never into it, so that no record is read twice in the hold. What comes
  // back runs on through the kept stretches that follow one another from first: fewer than n
  // where they end. Writes of this open go into the stretches; a write by another open of the
  // file (writeStamp) drops them. within: the records from first on that are the table's
  // (n at least), which a miss may read and keep beyond n once jumps find what they read.
  std::uint32_t readRecordsHeld(std::uint32_t first, std::uint32_t n, char* buf, std::uint32_t within = 0) const;
  // As readRecordsHeld, from the stretches kept alone (0 where none holds first): a walk's
  // step on from a jump's window reads nothing the hold has kept.
  std::uint32_t keptRecords(std::uint32_t first, std::uint32_t n, char* buf) const;
  // A walk's read on past its window, alone with the file: the kept stretches' records as
  // keptRecords gives them; where none holds first, the records from the file up to the
  // next stretch kept (never into it, and not kept themselves), then on through the kept
  // stretches that follow: a walk that runs into a stretch a jump read reads none of it
  // again. Fewer than n only where the file or the kept stretches end.
  std::uint32_t readRecordsPast(std::uint32_t first, std::uint32_t n, char* buf) const;
  // The hold has stopped keeping: its jumps found nothing it kept (a table far larger than
  // its room, visited in another order), and readRecordsHeld reads straight from the file.
  bool readsStraight() const { return straight_; }
  // Forgets the stretches readRecordsHeld kept: another process may write the file again.
  void dropHeld() const;
  void writeRecord(std::uint32_t n, const char* buf);
  // Writes the count records n[0] < n[1] < ..., record n[i] from bufs[i]: neighbouring ones
  // in one write. Runs a few records apart go in one write too, through the records between
  // them as the file holds them: those this open keeps (readRecordsHeld), the others read
  // from the file right before the write, in one read for many runs. Written again
  // unchanged, they cost the kernel less than a write of their own for every run.
  // The kept stretches go after it (a batch writes what it kept at its unlock, which lets
  // them go anyway): taking every record written into them would cost more than the reads
  // a later jump back may make.
  void writeRecordSet(const std::uint32_t* n, const char* const* bufs, std::size_t count);
  // Writes record n followed by the end byte (appending).
  void writeRecordAndEnd(std::uint32_t n, const char* buf);
  // Writes `count` consecutive records from record n followed by the end byte, in one write.
  void writeRecordsAndEnd(std::uint32_t n, std::uint32_t count, const char* buf);
  // Writes the end byte after record count (nothing cut).
  void writeEnd(std::uint32_t count);
  // Cuts the file to count records plus the end byte.
  void truncateTo(std::uint32_t count);
  // Every write of the table and memo reaches the disk; a failure throws as a failed write.
  // A file written by nobody here since its last sync (or its open) has nothing of ours to
  // wait for and is not synced; a write or sync that failed leaves it to sync. The memo goes
  // first, and the records only once it is there: a record on the disk never points at memo
  // blocks that are not (a power cut between the two leaves blocks nothing points at).
  void sync();
  // Starts the write-back of what sync would wait for, so that the syncs of several files
  // wait for the disk together; the records' only once the memo has nothing left to wait for.
  void startWriteBack();
  // What sync would wait for, to be synced beside other files': the memo's while it has
  // writes to wait for (the records follow it in sync), else the records'.
  void dueSyncs(std::vector<sys::io::DueSync>& out) {
    if (memo_ && memo_->syncWaits()) return memo_->dueSyncs(out);
    out.push_back({&syncDue_, fd_});
  }
  // Closes the table's descriptor and its memo's as DbtFile::close does.
  void close(bool tell = true);
  // Whole records (a flag byte ' ' or '*' and the fields) the file holds past the header's
  // count: none of the table's for any read, and the next append writes over them. Damage
  // when the table is held alone; an append of another workstation stands there briefly.
  std::uint32_t recordsPastCount() const;
  // Why what the file holds past the count is damage of the header (a count lowered, or a
  // record length changed with a width so that the header still adds up), "" when it holds
  // nothing more than the end byte, or what an append on its way or taken back leaves there.
  // Asked where the program opens a table for its work (the start's check, a task's open),
  // never by the undo of a unit, whose own records may stand there. Only a file that held
  // more than its counted records and the end byte when it was opened is looked at again.
  // wholeRecords: bytes past the count that make no whole record (an append torn short,
  // which hides no record and which the next append writes over) are not judged.
  std::string pastCountFault(bool wholeRecords = false) const;
  // The first record marked deleted (0: none). valueFault given: every record kept is read
  // whole, and the first number, date or logical of one that its field cannot hold is told
  // there (valueFault's words; "" when every one reads).
  std::uint32_t firstDeleted(std::string* valueFault = nullptr) const;
  // The first number, date or logical that its field cannot hold in any record the file
  // holds, those marked deleted too (valueFault's words; "" when every one reads): for a table
  // whose every value the program relies on. Read as firstDeleted reads the kept ones.
  std::string everyValueFault() const;
  // PACK's new table: writes the records not marked deleted, in their order, with this
  // table's header to a new file `to` (never over an existing one), and syncs it; returns
  // their count. The memo blocks they name stay in this table's memo file.
  std::uint32_t writePacked(const std::string& to) const;
  // The file now lies at `path` (renamed into a table's place while open).
  void renamed(const std::string& path) { path_ = path; }
  // Why the file was opened read-only though the caller may want to write (errno of the
  // refused read-write open: EACCES, EPERM, EROFS); 0 when it is writable.
  int writeRefusal() const { return writeRefusal_; }

  // A blank record: flag ' ' and every field blank.
  std::string blankRecord() const { return std::string(static_cast<std::size_t>(recordLen_), ' '); }

  // Changes with every write of the file by this process, through this open or any other
  // open of the same file (another area, another thread): records read before it changed
  // may no longer be what the file holds.
  std::uint64_t writeStamp() const { return writes_->load(std::memory_order_acquire); }

  // Field conversions on a record buffer.
  Value getField(const char* rec, int index) const;
  // Encodes v into the buffer for field index. Returns "" on success, else what is wrong
  // ("type" for a value of the wrong kind, "overflow" for a number too wide, "memolength"
  // for a memo longer than kDbtMaxMemo, "readonly" for an unsupported field type). Memo
  // texts go to the DBT at once.
  std::string putField(char* rec, int index, const Value& v);
  // Why the bytes of field index are no value the field can hold (a number that is not one,
  // a day that is none, a logical that is neither): what getField would read of them is not
  // what was written (a counter's "1?40" read as 1), so where the program counts on the
  // value it is damage. "" when they are one (blanks included).
  // The field is named by the clerk's words for it where the program gives some
  // (fieldWords), else by its name.
  std::string valueFault(const char* rec, int index) const;
  // Under ValuesReliedOn: raises the table's damage when field index holds no value.
  void refuseUnheldValue(const char* rec, int index) const;
  // Blank value of a field (C blanks of the width, N 0, D empty, L .F., M "", else NIL).
  Value blankValue(int index) const;

 private:
  DbfFile() = default;
  // firstDeleted's read, the records marked deleted looked at too where deletedToo.
  std::uint32_t lookAtRecords(std::string* valueFault, bool deletedToo) const;
  std::string path_;
  int fd_ = -1;
  bool readOnlyFd_ = false;
  bool madeHere_ = false;
  sys::io::SyncDue syncDue_;  // written since the open or the last sync that got through
  int writeRefusal_ = 0;
  std::uint8_t version_ = kDbfVersion;
  int headerLen_ = 0;
  int recordLen_ = 0;
  bool pastAtOpen_ = false;  // the file held more than the counted records and the end byte
  std::vector<FieldInfo> fields_;
  std::unique_ptr<DbtFile> memo_;
  // One write's bookkeeping (dbf.cpp): the sync it makes due, and the stamp once it is made.
  class Writing;
  std::shared_ptr<std::atomic<std::uint64_t>> writes_;
  // readRecordsHeld of records no stretch holds (kept apart: the found path stays short).
  [[gnu::noinline]] std::uint32_t readMissed(std::uint32_t first, std::uint32_t n, char* buf, std::uint32_t within) const;
  // The stretches readRecordsHeld keeps (dbf.cpp); null until the first.
  struct Held;
  mutable std::unique_ptr<Held> held_;
  mutable bool straight_ = false;  // held_->passing, asked at every jump
  // A write of this open made (bytes from record n on, of count records): the kept
  // stretches take it. Called after the write got through.
  void heldWrote(std::uint32_t n, std::uint32_t count, const char* const* bufs, const char* run) const;
  // Records first..first+count-1 as the kept stretches hold them, added to iov as pieces
  // (pieces counts them; at most `most` in all): false, and nothing added, unless every one
  // of them is kept.
  bool keptPieces(std::uint32_t first, std::uint32_t count, iovec* iov, int& pieces, int most) const;
  // Drops the kept stretches when one holds record n (an end byte written where it begins).
  void dropHeldFrom(std::uint32_t n) const;
};

// The DBT name beside a DBF path (base name + ".dbt", found case-insensitively).
std::string memoPathFor(const std::string& dbfPath, bool forCreate);
// The directory of files named without one: SET DEFAULT ("" = the current directory).
std::string defaultDirectory();
// A table, memo or index path as the caller names it ("\\" or "/", ext added when the name
// has none, in the default directory when it names no directory), the existing file found
// without regard to case.
std::string existingPath(const std::string& file, const char* ext);
// The path a file the engine creates gets: an existing file of that name (any case) is
// replaced in place; otherwise the name is lower-cased unless its base name is mixed-case
// ("Work", "WorkDoc01"), which is kept (the extension is lower case either way).
std::string newFilePath(const std::string& file, const char* ext);
bool hasExtension(const std::string& p);

// CP852 text bytes of a field value written to a C field: cut or blank-padded to len.
std::string fitText(std::string_view utf8, int len);

}  // namespace platform::db
