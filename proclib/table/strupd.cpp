#include "proclib/table/strupd.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "classlib/appsvc/app.h"
#include "proclib/syssvc/error_sys.h"
#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/core/error.h"
#include "platform/db/dberror.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/inflight.h"
#include "platform/gui/events.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/oscause.h"
#include "platform/sys/path.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/indexgen.h"
#include "proclib/table/neterr.h"
#include "proclib/table/nyit.h"
#include "proclib/table/pathutil.h"
#include "proclib/table/progend.h"
#include "proclib/table/replacement.h"
#include "proclib/table/strumod.h"
#include "proclib/table/wrkfile.h"

namespace kerno {

namespace db = platform::db;
namespace gui = platform::gui;

namespace {
// Closes every table after a failure the user is told of: a table whose sync failed tells it
// again at its close (it never syncs again to call the data done), which adds nothing here.
void closeAllAfterFailure() {
  for (int tries = 0; tries < 256; ++tries) {
    try {
      db::DBCLOSEALL();
      return;
    } catch (const platform::RuntimeError&) {
    }
  }
}
}  // namespace
using platform::ALLTRIM;
using platform::UPPER;
using platform::Value;

namespace {

constexpr const char* kOldAlias = "STRUPD_OLD";
constexpr const char* kNewAlias = "STRUPD_NEW";

std::string pubText(const char* name) {
  auto v = platform::memvarGet(name);
  return v && v->isText() ? v->text() : std::string();
}

bool truthy(const Value& v) { return v.isLogical() && v.logical(); }

// Opens path in a new area; "" on success, else why not (a busy file included).
bool openNew(const std::string& path, const char* alias, bool shared, bool readOnly) {
  detail::BusyAsNetErr scope;
  db::NETERR(false);
  db::DBSELECTAREA(0);
  return db::DBUSEAREA(false, std::nullopt, path, alias, shared, readOnly) && db::USED();
}

// Appends the visible records of area `from` to area `to`: each field of the new
// structure takes the old field of the same name when both have the same type.
long transferRecords(int from, int to) {
  auto& ws = db::Workspace::current();
  db::WorkArea* src = ws.area(from);
  db::WorkArea* dst = ws.area(to);
  std::vector<std::pair<int, int>> pairs;
  for (int i = 1; i <= dst->fieldCount(); ++i) {
    int sp = src->fieldPos(dst->fieldName(i));
    if (sp == 0) continue;
    auto ss = src->structure()[static_cast<std::size_t>(sp - 1)];
    auto ds = dst->structure()[static_cast<std::size_t>(i - 1)];
    if (ss.type == ds.type) pairs.emplace_back(i, sp);
  }
  const long last = src->lastRec();
  for (long r = 1; r <= last; ++r) {
    src->goTo(r);
    if (src->deleted()) continue;
    if (!dst->append(false)) {
      FileFailure f;
      f.file = dst->path();
      f.cause = "a munkatábla nem fogadott el új rekordot";
      throw FileFailedError(f);
    }
    for (const auto& [t, s] : pairs)
      if (!dst->fieldPut(t, src->fieldGet(s)))
        throw std::runtime_error("A(z) " + dst->fieldName(t) + " mező: a(z) " + std::to_string(r) +
                                 ". rekord értéke nem fér el az új szerkezetben.;Teendő: adjon a mezőnek elég "
                                 "szélességet (vagy javítsa a rekord értékét), majd végezze el újra a módosítást.");
    dst->flush();
  }
  dst->commit();
  return dst->lastRec();
}

std::vector<db::FieldSpec> fromValue(const Value& s) {
  std::vector<db::FieldSpec> out;
  if (!s.isArray()) return out;
  for (const Value& row : s.items()) {
    if (!row.isArray() || row.items().size() < 4) continue;
    const auto& it = row.items();
    db::FieldSpec f;
    f.name = it[0].textOr();
    std::string t = it[1].textOr("C");
    f.type = t.empty() ? 'C' : t[0];
    f.len = static_cast<int>(it[2].numOr(0));
    f.dec = static_cast<int>(it[3].numOr(0));
    out.push_back(f);
  }
  return out;
}

}  // namespace

bool STRUPD(const std::string& tablePath, const Value& structure, STRUMOD* window, bool quiet,
            const std::optional<std::string>& condition, bool deleteIndexes) {
  return STRUPD(tablePath, fromValue(structure), window, quiet, condition, deleteIndexes);
}

namespace {

// The folders of the tables made new since the last syncNewTables.
struct NewTables {
  std::vector<std::string> folders;
};
NewTables& newTables() {
  static NewTables pending;
  return pending;
}
int together = 0;  // NewTablesTogether objects alive

// A rename, link or sync of a new table's file that failed (err an errno).
FileFailure newTableFailure(const std::string& file, int err) {
  return fileFailure({}, file, platform::osCodeFromErrno(err), {}, {});
}

// No work table could be claimed in the folder: its refusal (FERROR()), or every name taken.
[[noreturn]] void noWorkTable(const std::string& folder) {
  FileFailure f = fileFailure({}, folder, platform::sys::FERROR(), {}, {});
  if (f.osCode == 0) f.cause = "a munkamappában nincs már szabad munkatábla-név (mind foglalt)";
  throw FileFailedError(f);
}

// What stopped the change, for the clerk: a failure of a file by the one describer, with
// the old table standing (as the line before it says); any other text as it stands.
std::string changeFailure(const std::exception& e) {
  std::optional<FileFailure> f;
  if (const auto* told = dynamic_cast<const FileFailedError*>(&e)) f = told->failure();
  else if (const auto* re = dynamic_cast<const platform::RuntimeError*>(&e)) f = fileFailureOf(re->error());
  if (!f) return platform::sys::failureText(e);
  f->work = "A tábla a régi szerkezetével, változatlanul megmaradt.";
  f->again = "végezze el újra a módosítást";
  return failureForUser(*f);
}

// The new tables' names reach the disk (their files did before they took them): none when
// done, else the folder and the cause.
std::optional<FileFailure> syncNewTables() {
  NewTables& pending = newTables();
  std::optional<FileFailure> failed;
  const auto told = [&](const std::string& p, int err) {
    if (err != 0 && !failed) failed = newTableFailure(p, err);
  };
  for (const auto& d : pending.folders) told(d, platform::sys::io::syncFolder(d));
  pending = {};
  return failed;
}

// A table that does not exist yet: nothing is replaced, so no replacement unit is needed.
// It is built in a work folder and takes its name last (putNewTable). False (with the
// message shown) when it could not be made, or another workstation made it meanwhile.
bool createNew(const std::string& dir, const std::vector<db::FieldSpec>& wanted, bool hasMemo, const std::string& targetDbf,
               const std::string& targetDbt, const std::vector<std::string>& indexes, const std::string& path) {
  const std::string folder = dir.empty() ? platform::sys::currentDirectory() : dir;
  const std::shared_ptr<MunkaMappa> work = ujFajlMunkaMappa(folder, "strupd");
  try {
    platform::ErrorScope thrown([](platform::ErrorObject& e) -> Value { throw platform::RuntimeError(e); });
    if (work->ut().empty()) throw std::runtime_error(work->hiba());
    const std::string wrk = detail::reserveNumbered(work->ut(), "wrk", 5, 1, 99998);
    if (wrk.empty()) noWorkTable(work->ut());
    db::DBCREATE(wrk, wanted);
    db::DBCLOSEALL();
    // Index files of an earlier table of the name hold keys of records that are gone.
    for (const auto& index : indexes)
      if (const int err = platform::sys::io::removeFile(index))
        throw FileFailedError(newTableFailure(index, err));
    return putNewTable(db::existingPath(wrk, ".dbf"), hasMemo ? db::existingPath(wrk, ".dbt") : std::string(),
                       targetDbf, targetDbt, folder, work.get());
  } catch (const ProgramEnd&) {
    throw;
  } catch (const std::exception& e) {
    closeAllAfterFailure();
    HIBAUZ(path + ": a struktúra módosítása nem sikerült, a régi állomány változatlan!;" + changeFailure(e));
    return false;
  }
}

}  // namespace

bool putNewTable(const std::string& workDbf, const std::string& workDbt, const std::string& targetDbfName,
                 const std::string& targetDbtName, const std::string& folder, const MunkaMappa* work) {
  // Through the descriptor of the folder the work folder stands in, once its name is seen
  // to lead there still: a folder swapped for a link since gets nothing.
  std::string targetDbf = targetDbfName, targetDbt = targetDbtName;
  if (work && work->hely().held()) {
    if (const int moved = work->hely().stillNamed()) {
      FileFailure f = newTableFailure(targetDbfName, moved);
      f.osCode = 0;
      f.cause = "a tábla mappájának nevén közben már nem az a mappa áll, amelyben a tábla készült (a helyén "
                "hivatkozás vagy másik mappa van), ezért a tábla nem került oda";
      throw FileFailedError(f);
    }
    targetDbf = work->hely().path() + platform::path::fileName(targetDbfName);
    if (!targetDbtName.empty()) targetDbt = work->hely().path() + platform::path::fileName(targetDbtName);
  }
  const auto shown = [&](const std::string& p) { return p == targetDbf ? targetDbfName : p == targetDbt ? targetDbtName : p; };
  // The files reach the disk under their work names, before the table takes its name: a
  // power cut leaves the table whole or not there, never its name over a file the disk
  // never got (the next start would stop at it as damaged).
  for (const std::string& f : {workDbf, workDbt})
    if (!f.empty())
      if (const int err = platform::sys::io::syncPath(f))
        throw FileFailedError(newTableFailure(f, err));
  const auto takenMeanwhile = [&] { return platform::sys::FILE(targetDbf); };
  // The steps of the making, as a unit's are, where a test lets another workstation in.
  const auto step = [] {
    if (CsereEgyseg::onStep()) CsereEgyseg::onStep()();
  };
  step();
  if (!workDbt.empty()) {
    if (takenMeanwhile()) return false;
    if (const int err = platform::sys::io::renameOnly(workDbt, targetDbt))
      throw FileFailedError(newTableFailure(shown(targetDbt), err));
    step();
  }
  // A link takes the name only while it is free: a table another workstation made
  // meanwhile stays. A file system without hard links gets the table by a rename.
  if (int err = platform::sys::io::linkOnly(workDbf, targetDbf)) {
    if (err == EEXIST) return false;
    if ((err == EPERM || err == EOPNOTSUPP || err == EMLINK) && !takenMeanwhile())
      err = platform::sys::io::renameOnly(workDbf, targetDbf);
    if (err) throw FileFailedError(newTableFailure(shown(targetDbf), err));
  } else {
    // The table has its name; the work name is not needed (the folder may serve the next).
    (void)platform::sys::io::removeFile(workDbf);
  }
  NewTables& pending = newTables();
  if (std::find(pending.folders.begin(), pending.folders.end(), folder) == pending.folders.end())
    pending.folders.push_back(folder);
  // Its in-flight mark file stands from the start, its name going to the disk with the
  // table's: the table's first writer then syncs no folder. One that cannot be made fails
  // the making as a failed sync of the name does: the table stands whole, and is told.
  if (const int err = db::standMarkFile(targetDbf)) throw FileFailedError(newTableFailure(db::inFlightPath(targetDbf), err));
  if (together > 0) return true;
  if (const auto failed = syncNewTables()) throw FileFailedError(*failed);
  return true;
}

NewTablesTogether::NewTablesTogether() { ++together; }
NewTablesTogether::~NewTablesTogether() {
  if (--together == 0) syncNewTables();
}
std::optional<FileFailure> NewTablesTogether::finish() { return together == 1 ? syncNewTables() : std::nullopt; }

namespace {

// Up to n bytes of a file from its start ("" when it cannot be opened or read: the open
// that follows tells that).
std::string fileStart(const std::string& file, std::size_t n, off_t& size, off_t at = 0) {
  int fd = -1;
  size = 0;
  if (platform::sys::io::openExisting(file, O_RDONLY, fd) != 0) return {};
  std::string out(n, '\0');
  std::size_t got = 0;
  if (platform::sys::io::readAllAt(fd, out.data(), n, at, file, got) != 0) got = 0;
  size = ::lseek(fd, 0, SEEK_END);
  ::close(fd);
  out.resize(got);
  return out;
}

// The code page a table's header names in its byte 29 (the language mark dBASE and its
// successors write), "" for ours (852), for none (0) and for a mark it does not know.
std::string foreignCodePage(unsigned char mark) {
  switch (mark) {
    case 0x01: return "437";
    case 0x02: return "850";
    case 0x03: case 0x57: return "1252";
    case 0x65: return "866";
    case 0x7D: return "1255";
    case 0x7E: return "1256";
    case 0xC8: return "1250";
    case 0xC9: return "1251";
    case 0xCA: return "1254";
    case 0xCB: return "1253";
    default: return {};
  }
}

// Hands each memo field of each record of the table file to `each` (record number from 1,
// the field's bytes), read from the file's bytes, as the table cannot be opened without its
// memo file; `each` returns true to stop. false when the file cannot be read whole.
bool eachMemoField(const std::string& dbf, const std::function<bool(std::uint32_t, std::string_view)>& each) {
  off_t size = 0;
  const std::string h = fileStart(dbf, 32, size);
  if (h.size() < 32) return false;
  const auto [count, headerLen, recordLen] = db::dbfHeadOf(h);
  if (headerLen < 33 || recordLen < 1) return false;
  const std::string fields = fileStart(dbf, headerLen - 32, size, 32);
  std::vector<std::pair<std::size_t, std::size_t>> memos;  // offset in the record, length
  std::size_t offset = 1;
  for (std::size_t d = 0; d + 32 <= fields.size() && fields[d] != '\x0D'; d += 32) {
    const std::size_t len = static_cast<unsigned char>(fields[d + 16]);
    if (fields[d + 11] == 'M' || fields[d + 11] == 'm') memos.emplace_back(offset, len);
    offset += len;
  }
  if (memos.empty()) return true;
  constexpr std::uint32_t kBatch = 256;
  for (std::uint32_t first = 0; first < count; first += kBatch) {
    const std::uint32_t n = std::min(kBatch, count - first);
    const std::string recs = fileStart(dbf, std::size_t(n) * recordLen, size, off_t(headerLen) + off_t(first) * recordLen);
    if (recs.size() < std::size_t(n) * recordLen) return false;
    for (std::uint32_t r = 0; r < n; ++r)
      for (const auto& [at, len] : memos) {
        if (at >= std::size_t(recordLen)) continue;
        const std::string_view field(recs.data() + std::size_t(r) * recordLen + at, std::min(len, std::size_t(recordLen) - at));
        if (each(first + r + 1, field)) return true;
      }
  }
  return true;
}

// Whether a record of the table file names a memo block (a memo field neither blank nor 0).
// A file that cannot be read is taken as pointing: nothing is made over it.
bool recordsPointIntoMemo(const std::string& dbf) {
  bool points = false;
  const bool read = eachMemoField(dbf, [&](std::uint32_t, std::string_view field) {
    for (char c : field)
      if (c != ' ' && c != '0' && c != '\0') return points = true;
    return false;
  });
  return points || !read;
}

}  // namespace

std::string sharedMemoText(const std::string& dbf, const std::string& dbt) {
  // Block -> the first record that names it.
  std::map<std::uint32_t, std::uint32_t> claimed;
  std::string twice;
  eachMemoField(dbf, [&](std::uint32_t record, std::string_view field) {
    std::uint64_t block = 0;
    bool digit = false;
    for (char c : field) {
      if (c >= '0' && c <= '9') {
        block = block * 10 + static_cast<std::uint64_t>(c - '0');
        digit = true;
      } else if (c != ' ' && c != '\0') {
        return false;  // no block number: the open tells it
      }
    }
    if (!digit || block == 0 || block > 0xFFFFFFFFu) return false;
    const auto [it, fresh] = claimed.emplace(static_cast<std::uint32_t>(block), record);
    if (!fresh && it->second != record)
      twice = "a(z) " + std::to_string(it->second) + ". és a(z) " + std::to_string(record) +
              ". rekord ugyanarra a szövegre (a megjegyzésfájl " + std::to_string(block) + ". blokkjára) mutat";
    return !twice.empty();
  });
  if (twice.empty() && claimed.size() > 1) {
    // A text that runs on into the block another record's text begins in.
    off_t size = 0;
    for (auto it = claimed.begin(), next = std::next(it); next != claimed.end(); it = next++) {
      const std::uint64_t from = std::uint64_t(it->first) * db::kDbtBlock, to = std::uint64_t(next->first) * db::kDbtBlock;
      const std::string text = fileStart(dbt, static_cast<std::size_t>(std::min<std::uint64_t>(to - from, db::kDbtMaxMemo + 1)),
                                         size, static_cast<off_t>(from));
      if (text.size() < to - from || text.find('\x1A') != std::string::npos) continue;
      twice = "a(z) " + std::to_string(it->second) + ". rekord szövege belenyúlik a(z) " + std::to_string(next->second) +
              ". rekordéba (a megjegyzésfájl " + std::to_string(next->first) + ". blokkjába)";
      break;
    }
  }
  if (twice.empty()) return {};
  return twice + ": az egyik szöveg mentése felülírná a másikat.";
}

namespace {

// The words on a header's code page mark (foreignCodePageOf's).
std::string foreignCodePageWords(unsigned char mark) {
  const std::string cp = foreignCodePage(mark);
  if (cp.empty()) return {};
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", mark);
  return "a táblát egy másik program " + cp + "-es kódlappal írta (a fejléc kódlapjele " + hex +
         "), a program a 852-es kódlapú táblákat olvassa: a szövegei hibásan jelennének meg, az indexei nem "
         "felelnének meg a rekordoknak";
}

}  // namespace

std::string foreignCodePageOf(const std::string& dbf) {
  off_t size = 0;
  const std::string h = fileStart(dbf, 32, size);
  if (h.size() < 32) return {};
  return foreignCodePageWords(static_cast<unsigned char>(h[29]));
}

namespace {

// What keeps a table another program wrote from being read as its records are: its texts in
// another code page (every accented letter another, and the indexes built from the old
// bytes), or a memo file cut short (the memos past its end gone). "" when nothing.
// opened: the table file as an open of it read its header, null when it did not open.
std::string unreadableTable(const std::string& path, bool hasMemo, const db::DbfFile* opened) {
  const std::string dbf = db::existingPath(path, ".dbf");
  if (const std::string cause = opened ? foreignCodePageWords(opened->codePageMark()) : foreignCodePageOf(dbf);
      !cause.empty())
    return dbf + ": " + cause + ".\r\rTeendő: írja vissza a táblát 852-es (DOS Latin 2) kódlappal, vagy töltse vissza "
           "a legutóbbi mentést, majd indítsa újra a programot.";
  if (!hasMemo) return {};
  // A folder (or a link, a special file) standing under the memo's name is no memo gone:
  // told as what it is, with nothing written over it.
  if (struct stat st; platform::sys::io::lookAt(platform::path::forCreate(path + ".dbt"), st) == 0 && !S_ISREG(st.st_mode)) {
    const std::string dbt = platform::path::forCreate(path + ".dbt");
    const int code = S_ISDIR(st.st_mode) ? platform::osCodeFromErrno(EISDIR) : platform::osCodeFromErrno(platform::sys::io::kNotRegular);
    return dbt + ": " + platform::sys::failedWriteCause(dbt, code) + ", ahol a(z) " + UPPER(platform::path::fileName(dbf)) +
           " tábla megjegyzésfájlja kellene álljon. A program a táblához és a szövegeihez nem nyúlt.\r\rTeendő: " +
           platform::LOWER(platform::LEFT(platform::sys::failedWriteRemedy(code), 1)) +
           platform::SUBSTR(platform::sys::failedWriteRemedy(code), 2) + " tegye vissza a megjegyzésfájlt a helyére (vagy töltse vissza a legutóbbi mentést), majd indítsa újra a programot.";
  }
  if (!platform::sys::FILE(path + ".dbt")) {
    if (!recordsPointIntoMemo(dbf)) return {};
    return platform::path::forCreate(path + ".dbt") + ": a megjegyzésfájl hiányzik, pedig a(z) " +
           UPPER(platform::path::fileName(dbf)) + " tábla rekordjai szövegeket tartanak benne. A program nem készít "
           "helyette üreset, és a rekordokhoz sem nyúl: a szövegek visszajönnek, ha a fájl visszakerül.\r\rTeendő: "
           "tegye vissza a megjegyzésfájlt a tábla mellé (vagy töltse vissza a legutóbbi mentést), majd indítsa "
           "újra a programot.";
  }
  const std::string dbt = db::existingPath(path, ".dbt");
  std::string cause = memoCutShort(dbt);
  if (cause.empty()) cause = sharedMemoText(dbf, dbt);
  if (!cause.empty())
    return dbt + ": " + cause + "\r\r" + damagedAtStartTodo();
  return {};
}

// The table file opened once for the checks of its header: the fields' look and the header's
// word on its file take the same open.
struct HeaderLook {
  std::unique_ptr<db::DbfFile> file;
  std::string damage;  // the open's refusal as damage of the table, "" for any other
};

HeaderLook lookAtHeader(const std::string& dbf) {
  HeaderLook look;
  try {
    look.file = db::DbfFile::open(dbf);
  } catch (const platform::RuntimeError& e) {
    if (db::isDamagedTable(e.error())) look.damage = e.error().description;
  } catch (const std::exception&) {
  }
  return look;
}

// A table whose header contradicts its file (a record count past its end or short of the
// records after it, a header cut short, fields that do not make its record length): the
// engine's word on it with the way out, "" when it opens.
std::string damagedHeader(const std::string& dbf, const HeaderLook& look) {
  const std::string remedy =
      ". A program nem nyitja meg, hogy ne rontsa tovább. Az újraindexelés ezt nem javítja.\r\r" + damagedAtStartTodo();
  if (!look.damage.empty()) return look.damage + remedy;
  if (!look.file) return {};
  try {
    if (const std::string past = look.file->pastCountFault(); !past.empty())
      return dbf + ": " + db::kDamagedTable + past + remedy;
  } catch (const platform::RuntimeError& e) {
    if (db::isDamagedTable(e.error())) return e.error().description + remedy;
  } catch (const std::exception&) {
  }
  return {};
}

}  // namespace

std::string setTableAside(const std::string& path) {
  // Nothing there is nothing set aside: the caller's table is not made anew over that.
  if (!platform::sys::FILE(path + ".dbf") && !platform::sys::FILE(path + ".dbt")) return {};
  const std::string dbf = db::existingPath(path, ".dbf");
  const std::string dir = platform::path::dirPart(dbf);
  const std::string stem = platform::path::stem(dbf);
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = stem + "_serult" + std::to_string(n);
    if (platform::sys::FILE(dir + aside + ".dbf") || platform::sys::FILE(dir + aside + ".dbt")) continue;
    // The memo file first: a table left without it is set aside again by the next start.
    for (const char* ext : {".dbt", ".dbf"}) {
      const std::string from = ext[3] == 't' ? db::existingPath(path, ".dbt") : dbf;
      if (!platform::sys::FILE(from)) continue;
      int err = platform::sys::io::linkOnly(from, dir + aside + ext);
      // A file system without hard links: the name is taken by a rename, checked free above.
      if (err == EPERM || err == EOPNOTSUPP || err == EMLINK) err = platform::sys::io::renameOnly(from, dir + aside + ext);
      else if (err == 0) err = platform::sys::io::removeFile(from);
      if (err != 0) return {};
    }
    if (platform::sys::io::syncFolder(dir) != 0) return {};
    return aside + ".dbf";
  }
  return {};
}

std::string memoCutShort(const std::string& dbt) {
  off_t size = 0;
  const std::string b = fileStart(dbt, 4, size);
  if (b.size() < 4) return {};
  // Block 0 holds the next free block: every block before it holds memos.
  const std::uint64_t next = static_cast<unsigned char>(b[0]) | static_cast<unsigned char>(b[1]) << 8 |
                             static_cast<unsigned char>(b[2]) << 16 | std::uint64_t(static_cast<unsigned char>(b[3])) << 24;
  if (next < 2 || static_cast<std::uint64_t>(size) >= next * db::kDbtBlock) return {};
  if (static_cast<std::uint64_t>(size) <= (next - 1) * db::kDbtBlock)
    return "a megjegyzésfájl csonka: a fejléce szerint " + std::to_string(next * db::kDbtBlock) + " bájtos, de csak " +
           std::to_string(size) + " bájt, a vége hiányzik (az ott álló megjegyzések elvesztek).";
  // Cut inside its last block: that block holds the end of the last memo, whose end mark
  // must stand in what is left of it (a writer may leave the block's padding out).
  const off_t last = static_cast<off_t>((next - 1) * db::kDbtBlock);
  off_t whole = 0;
  const std::string tail = fileStart(dbt, static_cast<std::size_t>(size - last), whole, last);
  if (tail.find('\x1A') != std::string::npos) return {};
  return "a megjegyzésfájl csonka: az utolsó blokkja " + std::to_string(size - last) +
         " bájtnál megszakad, az utolsó megjegyzés vége hiányzik (a szövege megcsonkult).";
}

UnusableTableHandler& unusableTableHandler() {
  static UnusableTableHandler handler;
  return handler;
}

std::string unusableTableFault(const std::string& tablePath, bool hasMemo, const FieldsFault& fieldsFirst) {
  const std::string dbf = db::existingPath(tablePath, ".dbf");
  const HeaderLook look = lookAtHeader(dbf);
  std::string fault;
  if (fieldsFirst && look.file) fault = fieldsFirst(dbf, look.file->fields());
  if (fault.empty()) fault = unreadableTable(tablePath, hasMemo, look.file.get());
  if (fault.empty()) fault = damagedHeader(dbf, look);
  return fault;
}

bool tellUnusableTable(const std::string& tablePath, const std::string& fault) {
  db::DBCLOSEALL();
  const std::string text = fault + "\r\rA prog kilép!";
  // The handler tells the fault with its offer; a table it set aside is made anew.
  if (!unusableTableHandler()) {
    HIBAUZ(text);
    endProgram(text);
  }
  if (!unusableTableHandler()(tablePath, fault) || platform::sys::FILE(tablePath + ".dbf")) endProgram(text);
  return true;
}

namespace {

void putTableCheck(STRUMOD& window, const std::string& tablePath) {
  window.static1->setCaption(tablePath + " ellenőrzés");
  // (Mostly blank already: each check ends so, and a sound table's verdict in a row of
  // checks was never put there.)
  for (const auto& line : {window.static2, window.static3})
    if (line->caption() != " ") line->setCaption(" ");
}

}  // namespace

void announceTableCheck(STRUMOD* window, const std::string& tablePath) {
  if (!window) return;
  window->verdictDue.clear();
  putTableCheck(*window, tablePath);
  window->checkAnnounced = tablePath;
  // The status line says the same: in the row it names the table being checked, where a
  // check's own "… OK..." would stand beside the next table's lines while that one waits.
  vexa2::SETSTATUSMESSAGE(tablePath + " ellenőrzés...");
}

void showTableCheck(STRUMOD* window, const std::string& tablePath, bool now) {
  if (!window) return;
  // Put up once a table: where the caller announced this table's check, they stand.
  if (std::exchange(window->checkAnnounced, std::string()) != tablePath) putTableCheck(*window, tablePath);
  // The check runs on the GUI thread without letting events through: the line is put on
  // the screen here, or the window stays as it was until the check is over.
  if (now && gui::isGuiThread() && window->Status() == 1) gui::showNow(*window);
}

bool STRUPD(const std::string& tablePath, const std::vector<db::FieldSpec>& structure, STRUMOD* window, bool quiet,
            const std::optional<std::string>& condition, bool deleteIndexes, const FieldsFault& fieldsFirst) {
  PLATFORM_FRAME("STRUPD");
  std::string path = tablePath;
  // "\:\\\server\share\table": the network path from its fourth character.
  if (path.rfind("\\:\\\\\\", 0) == 0) path = path.substr(3);

  // Each name put in upper case once: every one is compared with every other.
  std::vector<std::string> upperNames;
  upperNames.reserve(structure.size());
  for (const auto& f : structure) upperNames.push_back(UPPER(f.name));
  for (std::size_t i = 0; i < structure.size(); ++i) {
    const auto& f = structure[i];
    if (std::count(upperNames.begin(), upperNames.end(), upperNames[i]) > 1) {
      std::string text = "Dupla mezőnév -> Quit. (" + path + "->" + f.name + ")\r\rA prog kilép!";
      HIBAUZ(text);
      endProgram(text);
    }
  }
  bool hasMemo = false;
  std::vector<db::FieldSpec> wanted;
  for (const auto& f : structure) {
    hasMemo = hasMemo || f.type == 'M';
    db::FieldSpec t = f;
    t.name = ALLTRIM(f.name);
    wanted.push_back(t);
  }
  const bool out = window && !quiet;
  // now false: a line that tells what is over, which the next line put on the screen (or
  // the caller's return to its loop) brings along; the window goes there once per step
  // that takes time, not once per line.
  auto line = [&](int n, const std::string& text, bool now = true) {
    if (!out) return;
    if (n == 2) window->verdictDue.clear();  // a verdict of another check yet to be put there
    (n == 1 ? window->static1 : n == 2 ? window->static2 : window->static3)->setCaption(text);
    // The check runs on the GUI thread without letting events through: the line is put on
    // the screen here, or the window stays empty until the check is over.
    if (now && gui::isGuiThread() && window->Status() == 1) gui::showNow(*window);
  };
  auto statusText = [&](const std::string& text) {
    if (!quiet) vexa2::SETSTATUSMESSAGE(text);
  };
  auto finish = [&](bool result) {
    db::DBCLOSEALL();
    line(3, " ", false);
    return result;
  };

  bool exists = platform::sys::FILE(path + ".dbf");
  // One of a row of checks (the start's): its verdict that all is well waits for the window
  // to be drawn, and is mostly replaced by the next table's lines before that.
  const bool inRow = out && window->checkAnnounced == path;
  // A table to make new shows its check with the line that it is made.
  if (out) showTableCheck(window, path, exists);
  // Before the table is used at all: nothing of it may be written in our code page, nor
  // its indexes kept as though they fitted, nor its memo file made anew over the texts its
  // records point to, nor a table opened whose header contradicts its file.
  if (exists) {
    if (const std::string fault = unusableTableFault(path, hasMemo, fieldsFirst); !fault.empty())
      exists = !tellUnusableTable(path, fault);
  }
  // A memo file gone with no record pointing into it held nothing: an empty one.
  if (hasMemo && exists && !platform::sys::FILE(path + ".dbt"))
    db::DbtFile::create(db::memoPathFor(db::existingPath(path, ".dbf"), true));

  // Difference flags and their labels.
  bool flags[5] = {false, false, false, false, false};
  const char* labels[5] = {"név, ", "hossz, ", "új mező, ", "új file, ", "új dbf"};
  if (exists) {
    if (!openNew(path, kOldAlias, true, true)) return finish(false);
    std::vector<db::FieldSpec> old = db::Workspace::current().currentArea().structure();
    if (old.size() == wanted.size()) {
      for (std::size_t i = 0; i < old.size(); ++i) {
        if (UPPER(ALLTRIM(old[i].name)) != UPPER(wanted[i].name) || UPPER(std::string(1, old[i].type)) != UPPER(std::string(1, wanted[i].type)))
          flags[0] = true;
        if (old[i].len != wanted[i].len || old[i].dec != wanted[i].dec) flags[1] = true;
      }
    } else {
      flags[2] = true;
    }
  } else {
    flags[3] = true;
  }
  bool any = flags[0] || flags[1] || flags[2] || flags[3];
  if (!any && hasMemo && !platform::sys::FILE(path + ".dbt")) flags[4] = any = true;
  if (!any) {
    if (inRow) {
      window->verdictLater("Minden rendben van.");
    } else {
      line(2, "Minden rendben van.", false);
      statusText(path + " OK...");
    }
    return finish(condition.has_value());
  }

  db::DBCLOSEALL();
  bool result = true;
  int guard = 0;
  if (exists) {
    // The exclusive open proves that no other workstation has the table open, and keeps
    // it so until the new files are in place.
    if (!openNew(path, kOldAlias, false, true)) {
      db::DBCLOSEALL();
      if (condition) platform::evalText(*condition);
      return finish(false);
    }
    guard = db::SELECT();
    if (condition) {
      result = truthy(platform::evalText(*condition));
      if (!result) return finish(false);
    }
  }

  std::string shown;
  for (int i = 0; i < 5; ++i)
    if (flags[i]) shown += labels[i];
  line(2, path + " Stru.mód! (" + shown + ")");
  statusText(path + " struktúra módosítás...");

  const std::size_t ns = detail::nameStart(path);
  const std::string dir = path.substr(0, ns);
  // File names as they are on disk (the table keeps its name's case), new ones lower-case.
  const std::string targetDbf = exists ? db::existingPath(path, ".dbf") : platform::path::forCreate(path + ".dbf");
  const bool oldMemo = platform::sys::FILE(path + ".dbt");
  const std::string targetDbt = oldMemo ? db::existingPath(path, ".dbt") : platform::path::forCreate(path + ".dbt");
  const std::string cat = pubText("pub_ntxut") + ALLTRIM(pubText("pub_ntx"));
  const bool isCatalogue = UPPER(path) == UPPER(cat);

  // The index files that go with the old structure: the catalogue's rows of this table, when
  // the table is the one the catalogue means (it lies in the directory the table opener would
  // take it from), beside it; a table of the saved-list or menu directory loses them as well,
  // or they would keep keys of the old structure. The catalogue's own index for the catalogue.
  std::vector<std::string> indexes;
  if (isCatalogue) {
    if (platform::sys::FILE(cat + ".ntx")) indexes.push_back(db::existingPath(cat, ".ntx"));
  } else if (deleteIndexes) {
    const std::string name = UPPER(path.substr(ns));
    if (UPPER(tableDirectory(name)) == UPPER(dir) && platform::sys::FILE(cat + ".dbf")) {
      const int keep = db::SELECT();
      if (NYIT(0, pubText("pub_ntx"), false, std::string("ntx"))) {
        for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
          if (UPPER(detail::fieldText("DBF")) != name) continue;
          const std::string ntx = detail::fieldText("NTX");
          // Only a plain name: a catalogue row never erases files elsewhere.
          if (platform::path::isPlainName(ntx) && platform::sys::FILE(dir + ntx + ".ntx"))
            indexes.push_back(db::existingPath(dir + ntx, ".ntx"));
        }
        db::DBCLOSEAREA();
      }
      db::DBSELECTAREA(keep);
    }
  }

  if (!exists) return finish(createNew(dir, wanted, hasMemo, targetDbf, targetDbt, indexes, path));

  CsereEgyseg csere("strupd", dir.empty() ? platform::sys::currentDirectory() : dir);
  try {
    // An error of the engine while the new table is built (a full disk, a refused create)
    // undoes the unit like any other failure, instead of ending the program half way.
    platform::ErrorScope thrown([](platform::ErrorObject& e) -> Value { throw platform::RuntimeError(e); });
    if (csere.mappa().empty()) throw std::runtime_error(csere.mappaHiba());
    const std::string work = detail::reserveNumbered(csere.mappa(), "wrk", 5, 1, 99998);
    if (work.empty()) noWorkTable(csere.mappa());
    db::DBCREATE(work, wanted);
    const std::string workDbf = db::existingPath(work, ".dbf");
    const std::string workDbt = hasMemo ? db::existingPath(work, ".dbt") : std::string();
    if (!openNew(work, kNewAlias, false, false)) {
      FileFailure f = fileFailure({}, workDbf, 0, {}, {}, FileFailure::Open);
      f.cause = "a most elkészült munkatábla nem nyitható meg";
      throw FileFailedError(f);
    }
    const int fresh = db::SELECT();
    if (exists) {
      long copied = transferRecords(guard, fresh);
      std::string n = platform::STR(static_cast<double>(copied), 10);
      line(3, ALLTRIM(n) + " rekord átmásolva...");
      statusText(n + " rekord átmásolva...");
    }
    statusText("Véglegesítés...");
    // The unit holds the table from here on, through the engine as the guard did.
    db::DBCLOSEALL();
    // The table rewritten keeps its mode (a data directory shared by a group stays writable
    // to the group, a private one private); so does its memo file, and a memo file new to
    // the table takes the table's.
    if (exists && hasMemo && !oldMemo) platform::sys::keepMode(targetDbf, workDbt);
    csere.hozzaad(targetDbf, workDbf);
    if (hasMemo) csere.hozzaad(targetDbt, workDbt);
    for (const auto& index : indexes) csere.hozzaad(index, "");
    if (const std::string error = csere.vegrehajt(); !error.empty()) {
      // Another workstation made the new table, or opened the old one, meanwhile: its table
      // stays, the next start checks it.
      if (csere.nevFoglalt() || !csere.foglalt().empty()) return finish(false);
      throw std::runtime_error(error);
    }
  } catch (const ProgramEnd&) {
    throw;
  } catch (const std::exception& e) {
    closeAllAfterFailure();
    HIBAUZ(path + ": a struktúra módosítása nem sikerült, a régi állomány változatlan!;" + changeFailure(e));
    return finish(false);
  }
  // The catalogue's own index is built anew on its new table.
  if (isCatalogue && openNew(path, kNewAlias, false, false)) INDEXGEN("dbf+ntx", cat);
  db::DBCLOSEALL();
  return finish(result);
}

}  // namespace kerno
