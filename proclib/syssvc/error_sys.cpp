#include "proclib/syssvc/error_sys.h"

#include <cmath>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/textsplit.h"
#include "platform/core/memvar.h"
#include "platform/db/dberror.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/holders.h"
#include "platform/gui/modal.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/oscause.h"
#include "platform/sys/path.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "proclib/syssvc/errorlog.h"
#include "proclib/syssvc/sysboxes.h"
#include "proclib/table/progend.h"

namespace kerno {

using platform::ErrorObject;
using platform::Value;

namespace {

constexpr char kTitle[] = "Rendellenes befejezés";

const Value& arg(const ErrorObject& e, std::size_t i) {
  static const Value nil;
  return e.args.isArray() && i < e.args.items().size() ? e.args.items()[i] : nil;
}

// A file named as the clerk sees it: below a folder held by its descriptor by the folder's
// name, and below one of the program's hidden work folders (an index being built, a table
// being packed or replaced) by the name it has or takes in the folder the clerk knows.
std::string clerksNames(const std::string& text) {
  return platform::sys::withoutWorkFolders(platform::sys::shownNames(text));
}

bool isZero(const Value& v) { return v.isNumber() && v.num() == 0; }

// A number written into a numeric field that it fits only once rounded: the rounded value,
// or nullopt when it does not fit even then (or is negative, or the field is unknown).
std::optional<double> roundedForField(const ErrorObject& e, std::string& field) {
  const auto assign = e.operation.find(":=");
  if (assign == std::string::npos) return std::nullopt;
  field = e.operation.substr(0, assign);
  std::erase(field, '<');
  std::erase(field, '>');
  field = platform::ALLTRIM(field);
  const Value& v = arg(e, 0);
  if (!v.isNumber() || v.num() < 0) return std::nullopt;
  const int pos = platform::db::FIELDPOS(field);
  if (pos == 0) return std::nullopt;
  const Value info = platform::db::DBSTRUCT().items()[static_cast<std::size_t>(pos - 1)];
  if (info.items()[1].textOr() != "N") return std::nullopt;
  const int len = static_cast<int>(info.items()[2].num()), dec = static_cast<int>(info.items()[3].num());
  const double rounded = platform::ROUND(v.num(), dec);
  std::string largest(static_cast<std::size_t>(len), '9');
  if (dec > 0) largest[static_cast<std::size_t>(len - dec - 1)] = '.';
  if (rounded > platform::valNumber(largest)) return std::nullopt;
  if (platform::TRANSFORM(Value(rounded), largest).find('*') != std::string::npos) return std::nullopt;
  return rounded;
}

// The lost value goes on record: the error-log table and the status bar.
void reportTooWide(const ErrorObject& e, const std::string& field) {
  const std::string table = platform::db::ALIAS().empty() ? e.fileName : platform::db::ALIAS();
  appendErrorLogTable({"Túl nagy érték: " + table + " rekord " + std::to_string(platform::db::RECNO()) + " mező " +
                       field + " érték " + platform::numToText(arg(e, 0))});
  vexa2::SETSTATUSMESSAGE("Túl nagy érték: " + field, std::nullopt, Value(500));
}

// The call levels of the error, each ";Called from NAME(line)".
std::string callLevels(const ErrorObject& e) {
  std::string out;
  // Appended rather than prefixed: GCC 12 warns falsely on ";" + a temporary string.
  if (!e.callstack.empty()) return out.append(";").append(e.getCallstack(";"));
  for (int level = 0; !platform::procName(level).empty(); ++level)
    out += ";Called from " + platform::ALLTRIM(platform::procName(level)) + "(" +
           std::to_string(platform::procLine(level)) + ")";
  return out;
}

int iconOf(int severity) {
  namespace mb = platform::gui::mb;
  if (severity == 2 || severity == 3) return mb::IconError;
  return severity == 1 ? mb::IconWarning : mb::IconInformation;
}

// The way back to a damaged table: the last good backup's copy of it.
std::string fromBackup() {
  const auto ment = platform::memvarGet("pub_mentut");
  const std::string folder = ment ? platform::ALLTRIM(ment->textOr()) : std::string();
  return "tegye vissza a táblát a legutóbbi jó mentésből" +
         (folder.empty() ? std::string() : " (a mentések mappája: " + folder + ")") +
         ": a mentés ZIP-fájljából másolja a táblát és az indexeit (.ntx) az adatmappába, vagy töltse vissza "
         "az egész mentést a Visszatöltés menüponttal";
}

// The way out of a table the engine will not open: no reindex mends a header that
// contradicts its file, a backup does.
std::string damagedTableRemedy() {
  return "A program ezt a táblát nem nyitja meg, hogy ne rontsa tovább. Az újraindexelés ezt nem javítja.;"
         "Teendő: " + fromBackup() + ". Ami a mentés óta került bele, azt rögzítse újra.";
}

// The program's word on the task a failure of the file broke off, else the sentence given.
std::string brokenWorkOr(const std::string& file, const std::string& otherwise) {
  const std::string work = brokenWorkText() ? brokenWorkText()(file) : std::string();
  return work.empty() ? otherwise : work;
}

bool isIndexFile(const ErrorObject& e) {
  const auto dot = e.fileName.find_last_of('.');
  return dot != std::string::npos && platform::LOWER(e.fileName.substr(dot)) == ".ntx";
}

// An index whose header cannot be read whole though the disk answered (no system code): the
// file was emptied or cut short, by another program or a copy, while this one runs.
bool emptiedIndex(const ErrorObject& e) {
  return isIndexFile(e) && e.osCode == 0 &&
         (e.genCode == platform::db::dbgen::Read || e.genCode == platform::gen::OpenError) &&
         e.description.find("cannot read the header") != std::string::npos;
}

// An index the engine will not read because of what it holds (an open refused without a
// system code, a short read): damage, which a rebuild from its table mends.
bool damagedIndex(const ErrorObject& e) {
  return isIndexFile(e) && e.osCode == 0 &&
         (e.genCode == platform::db::dbgen::Read || e.genCode == platform::gen::OpenError);
}

constexpr const char* kEmptiedIndex = "üres, vagy rövidebb a fejlécénél";
constexpr const char* kDamagedIndexTree = "a lapjai nem egy ép fát adnak, a program nem olvassa tovább";
constexpr const char* kDamagedMemo = "egy rekord a fájlon kívüli vagy hibás blokkra mutat";

std::string extensionOf(const ErrorObject& e) {
  const auto dot = e.fileName.find_last_of('.');
  return dot == std::string::npos ? std::string() : platform::LOWER(e.fileName.substr(dot));
}

// What a user can act on, in Hungarian: a full disk or a refused permission named with its
// file, a damaged table with the way out; "" for every other error (its technical
// description then stands alone).
// Damage met in a file while it is used (after the start's checks): an index rebuilt from
// its table mends it, a memo or table file only a backup does.
std::string damageMetText(const ErrorObject& e) {
  const std::string file = e.fileName.empty() ? std::string("?") : e.fileName;
  const std::string ext = extensionOf(e);
  const std::string refused = platform::db::refusedIndexTextOf(e);
  if (ext == ".ntx")
    return "Sérült index: " + file + " (" +
           (!refused.empty() ? refused
            : emptiedIndex(e) ? kEmptiedIndex + std::string(": közben kiürült vagy megcsonkult")
                              : std::string(kDamagedIndexTree)) +
           ").;" +
           brokenWorkOr(e.fileName, "A tábla adatai nem sérültek, ami eddig elkészült, megmaradt.") + ";"
           "Teendő: építse újra az indexeket az Adatbázis / Újraindexelés menüponttal (vagy lépjen ki: a program "
           "következő indítása újraépíti a sérült indexet).";
  if (ext == ".dbt")
    return "Sérült megjegyzésfájl: " + file + " (" + kDamagedMemo + ").;" +
           damagedTableRemedy();
  return "Sérült tábla: " + file + ".;" + damagedTableRemedy();
}

// The cause of a failed read, write or open of a file, without an operating system code to
// name it.
std::string causeWithoutCode(const ErrorObject& e) {
  if (e.genCode == platform::db::dbgen::Read) return "a fájl nem olvasható végig (a lemez hibát jelzett, vagy rövidebb, mint amit a fejléce mond)";
  if (e.genCode == platform::gen::OpenError) return "a fájl nem nyitható meg";
  return "a lemez nem fogadta el az írást";
}

bool failureOfAFile(const ErrorObject& e) {
  namespace dbgen = platform::db::dbgen;
  if (e.genCode == dbgen::Read || e.genCode == dbgen::Write || e.genCode == dbgen::Create) return true;
  if (e.genCode == platform::gen::OpenError && e.osCode != 0) return true;
  return platform::sys::isDiskFull(e.osCode) || platform::sys::isRefused(e.osCode);
}

std::string userCause(const ErrorObject& e) { return failureForUser(e); }

FileFailure::Kind kindOf(const ErrorObject& e) {
  return e.genCode == platform::db::dbgen::Read   ? FileFailure::Read
         : e.genCode == platform::gen::OpenError ? FileFailure::Open
                                                 : FileFailure::Write;
}

}  // namespace

std::string causeForUser(const ErrorObject& e) {
  std::string cause;
  if (platform::db::isDamagedTable(e)) {
    cause = e.description.substr(e.description.find(platform::db::kDamagedTable));
  } else if (e.genCode == platform::db::dbgen::Corruption || damagedIndex(e)) {
    const std::string ext = extensionOf(e);
    const std::string refused = platform::db::refusedIndexTextOf(e);
    cause = ext == ".ntx"   ? std::string("sérült index (") +
                                (!refused.empty() ? refused : emptiedIndex(e) ? kEmptiedIndex : kDamagedIndexTree) + ")"
            : ext == ".dbt" ? std::string("sérült megjegyzésfájl (") + kDamagedMemo + ", vagy a fejléce hiányos)"
                            : std::string("sérült tábla (a fejléce vagy egy rekordja a fájl végén túlra mutat)");
  } else if (const std::string memo = platform::db::missingMemoOf(e); !memo.empty()) {
    cause = "a tábla megvan, de a megjegyzésfájlja hiányzik (" + memo + ")";
  } else if (failureOfAFile(e)) {
    cause = e.osCode != 0 ? platform::sys::failureCause(e.osCode) : causeWithoutCode(e);
  }
  return clerksNames(cause);
}

std::function<std::string(const std::string&)>& brokenWorkText() {
  static std::function<std::string(const std::string&)> text;
  return text;
}

std::function<std::string(const std::string&)>& ownFileWords() {
  static std::function<std::string(const std::string&)> words;
  return words;
}

std::function<UnsureWork(const std::string&)>& unsureWork() {
  static std::function<UnsureWork(const std::string&)> unsure;
  return unsure;
}

namespace {
std::string failureText(const ErrorObject& e);

// The lines of a failure of a file: what failed, the file and the cause; whether the work
// stands; what to do.
std::string describedFailure(const FileFailure& f) {
  const std::string cause = failureCauseText(f);
  const std::string own = ownFileWords() && !f.file.empty() ? ownFileWords()(f.file) : std::string();
  const std::string named = own.empty() ? f.file : own;
  const std::string told =
      (f.step.empty() ? std::string() : f.step + ": ") + (named.empty() ? cause : named + ": " + cause) +
      (cause.ends_with('.') ? "" : ".");
  const UnsureWork unsure = unsureWork() ? unsureWork()(f.file) : UnsureWork{};
  const std::string stands =
      !f.work.empty() ? f.work
      : f.kind == FileFailure::Write
          ? "A sikertelen írás nem került a fájlba. Ami előtte elkészült, megmaradt."
          : "Az adatokon a sikertelen művelet nem változtatott. Ami előtte elkészült, megmaradt.";
  const std::string work = unsure.work.empty() ? stands
                           : unsure.besideTask ? stands + (stands.ends_with('.') ? " " : ". ") + unsure.work
                                               : unsure.work;
  const bool missing = f.kind == FileFailure::Open && f.osCode == platform::os::FileNotFound;
  // A read the disk refused says nothing of the file: once the disk (or the share) answers
  // again the same work reads it, with no backup to put back.
  const bool heldElsewhere =
      f.osCode == platform::os::SharingViolation || f.osCode == platform::os::LockViolation;
  const std::string remedy =
      !f.todo.empty() ? f.todo
      : heldElsewhere ? "Amint a másik munkahely befejezi a munkát a fájllal (vagy bezárja),"
      : f.kind == FileFailure::Read && f.osCode == 0
          ? "A fájl épségének ellenőrzése (vagy a legutóbbi mentés visszatöltése) után"
      : f.kind == FileFailure::Read && !platform::sys::isDiskFull(f.osCode) && !platform::sys::isRefused(f.osCode) &&
              !platform::sys::isNotRegular(f.osCode)
          ? "Amint a lemez (vagy a hálózati megosztás) ismét válaszol,"
      // A file the user may not open needs both rights back: a table is read before it is
      // written.
      : f.kind != FileFailure::Write && platform::sys::isRefused(f.osCode)
          ? "A fájl olvasási és írási jogának megadása után (a program mindkettőt igényli)"
      : missing ? "Ha a lemez betelt vagy hibás, annak elhárítása után (az indítás elkészíti a még hiányzó táblákat, "
                  "egy eltűnt táblát a legutóbbi mentésből kell visszatölteni)"
                : platform::sys::failedWriteRemedy(f.osCode);
  std::string todo = remedy;
  if (!todo.empty() && todo[0] >= 'A' && todo[0] <= 'Z') todo[0] = static_cast<char>(todo[0] - 'A' + 'a');
  const std::string& again = !unsure.again.empty() && !unsure.besideTask ? unsure.again : f.again;
  return told + ";" + work + ";Teendő: " + todo + " " + (again.empty() ? "próbálja újra" : again) + ".";
}
}  // namespace

namespace {
// The describer joins its lines with ";" and ends a sentence at its own semicolon (one
// followed by a blank), the next one begun with a capital, so that the same text reads alike
// in a box, a log and a status line. (As a comma it joined the clause after it to the one
// before: "végezze el újra; ha nem szól róla" read as "do it again if it says nothing".)
std::string asBoxLines(std::string text) {
  for (std::size_t at = text.find("; "); at != std::string::npos; at = text.find("; ", at + 1)) {
    text[at] = '.';
    const std::size_t next = at + 2;
    if (next >= text.size()) break;
    const unsigned char lead = static_cast<unsigned char>(text[next]);
    const std::size_t len = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    if (next + len <= text.size()) text.replace(next, len, platform::UPPER(text.substr(next, len)));
  }
  return text;
}
}  // namespace

std::string failureCauseText(const FileFailure& f) {
  std::string cause = f.cause;
  // A full disk in the words of every task: the folder that has no room.
  if (cause.empty() && platform::sys::isDiskFull(f.osCode) && !f.file.empty())
    cause = platform::sys::failedWriteCause(f.file, f.osCode);
  if (cause.empty()) cause = platform::sys::failureCause(f.osCode);
  if (cause.empty()) cause = f.kind == FileFailure::Write ? "a lemez nem fogadta el az írást" : "a fájl nem olvasható";
  return cause;
}

std::string failureForUser(const FileFailure& f) {
  // A work folder that is itself what the failure is about (one left behind that the start
  // will not take up, or its list) is named as it stands: the clerk is to have it looked at.
  const std::string named = platform::sys::shownNames(f.file);
  const std::string without = platform::sys::withoutWorkFolders(named);
  const bool folderItself = without != named && (without.empty() || without.back() == '/');
  const std::string text = describedFailure(f);
  return asBoxLines(folderItself ? platform::sys::shownNames(text) : clerksNames(text));
}

std::string damagedAtStartTodo() {
  return "Teendő: " + fromBackup() + ", majd indítsa újra a programot. Ami a mentés óta került bele, azt rögzítse újra.";
}

std::string heldElsewhereText(const std::string& tablePath, const std::string& work, const std::string& again) {
  const std::string holders = platform::db::describeHolders(platform::db::holdersOf(tablePath));
  FileFailure f = fileFailure("", platform::UPPER(platform::path::fileName(tablePath)),
                              platform::os::SharingViolation,
                              work.empty() ? "A feladat nem indult el, az adatokon nem változott semmi." : work, again,
                              FileFailure::Open);
  f.cause = "a fájl foglalt, " + (holders.empty() ? std::string("egy másik munkahely") : holders) + " használja";
  f.todo = "Amint ott befejezik a munkát a táblával (vagy kilépnek a programból),";
  return failureForUser(f);
}

FileFailure fileFailure(std::string step, std::string file, int osCode, std::string work, std::string again,
                        FileFailure::Kind kind) {
  FileFailure f;
  f.step = std::move(step);
  f.file = std::move(file);
  f.osCode = osCode;
  f.kind = kind;
  f.work = std::move(work);
  f.again = std::move(again);
  return f;
}

std::optional<FileFailure> fileFailureOf(const ErrorObject& e) {
  const std::string cause = causeForUser(e);
  if (cause.empty()) return std::nullopt;
  FileFailure f;
  f.file = e.fileName;
  f.osCode = e.osCode;
  f.kind = kindOf(e);
  const bool damage = platform::db::isDamagedTable(e) || e.genCode == platform::db::dbgen::Corruption ||
                      damagedIndex(e) || !platform::db::missingMemoOf(e).empty();
  // A system cause is worded by the describer itself (a full disk names its folder).
  if (damage || e.osCode == 0) f.cause = cause;
  if (!damage) return f;
  if (extensionOf(e) == ".ntx") {
    f.todo = "építse újra az indexeket az Adatbázis / Újraindexelés menüponttal, majd";
  } else {
    f.todo = fromBackup() + " (az újraindexelés ezt nem javítja), majd";
  }
  return f;
}

std::string damageMidTaskText(const ErrorObject& e) {
  FileFailure f = fileFailureOf(e).value_or(FileFailure{});
  f.kind = FileFailure::Read;
  f.work = brokenWorkOr(e.fileName, "A feladat itt megállt, az adatokon nem változott semmi.");
  f.again = "indítsa újra a feladatot";
  return failureForUser(f);
}

// A file below a work folder held by its descriptor is named as the clerk knows it.
std::string failureForUser(const ErrorObject& e) { return asBoxLines(clerksNames(failureText(e))); }

namespace {

std::string failureText(const ErrorObject& e) {
  if (platform::db::isDamagedTable(e)) return e.description + ".;" + damagedTableRemedy();
  if (e.genCode == platform::db::dbgen::Corruption || damagedIndex(e)) return damageMetText(e);
  if (const std::string memo = platform::db::missingMemoOf(e); !memo.empty())
    return "Hiányzik a megjegyzésfájl: " + memo + " (a(z) " + (e.fileName.empty() ? std::string("?") : e.fileName) +
           " tábla megvan, a megjegyzésfájlja eltűnt).;" +
           brokenWorkOr(e.fileName, "Az adatokon a sikertelen művelet nem változtatott. Ami előtte elkészült, megmaradt.") +
           ";" + damagedTableRemedy();
  if (!failureOfAFile(e)) return {};
  FileFailure f;
  f.file = e.fileName;
  f.osCode = e.osCode;
  f.cause = e.osCode != 0 ? std::string() : causeWithoutCode(e);
  f.kind = kindOf(e);
  // Whether the work stands: the program's word on the task broken off, else what holds of
  // the failed operation itself (a failed write or sync of a table, memo or index is undone,
  // never reaching the file later).
  f.work = brokenWorkText() ? brokenWorkText()(f.file) : std::string();
  f.again = e.canRetry ? "próbálja újra" : "indítsa újra a programot, és végezze el újra, ami nem készült el";
  return describedFailure(f);
}

}  // namespace

namespace {

[[noreturn]] void logAndQuit(const ErrorObject& e) {
  ERRORLOG(e, 2, false);
  const std::string cause = userCause(e);
  endProgram("Rendellenes befejezés: " + (cause.empty() ? e.description : cause), 1);
}

}  // namespace

std::string LINESPLIT(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t lineLen = 0;
  auto flush = [&] {
    lines.push_back(platform::RTRIM(line));
    line.clear();
    lineLen = 0;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t end = text.find(' ', i);
    std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? text.size() : end + 1;
    if (word.empty()) continue;
    std::size_t wlen = platform::LEN(word);
    const auto w = static_cast<std::size_t>(std::max(width, 1));
    if (lineLen > 0 && lineLen + 1 + wlen > w) flush();
    while (wlen > w) {  // a word longer than a line is cut
      if (lineLen > 0) flush();
      line = platform::LEFT(word, static_cast<long>(w));
      lineLen = w;
      flush();
      word = platform::SUBSTR(word, static_cast<long>(w) + 1);
      wlen -= w;
    }
    if (wlen == 0) continue;
    if (lineLen > 0) {
      line += ' ';
      ++lineLen;
    }
    line += word;
    lineLen += wlen;
  }
  if (lineLen > 0) flush();
  std::string out;
  for (std::size_t n = 0; n < lines.size(); ++n) out += (n > 0 ? ";" : "") + lines[n];
  return out;
}

std::string ERRORMESSAGE(const ErrorObject& e) {
  std::string m = e.severity > 1 ? "Error: " : "Warning: ";
  m += e.subSystem;
  // Appended piece by piece: GCC 12 warns falsely on a literal + a temporary string.
  m.append("/").append(std::to_string(e.subCode));
  m += ";Description : " + e.description;
  if (!e.fileName.empty()) m += ";File : " + e.fileName;
  if (!e.operation.empty()) m += ";Operation : " + e.operation;
  m.append(";Thread ID : ").append(std::to_string(e.thread));
  if (e.cargo.isArray() && e.cargo.items().size() == 3) {
    const auto& c = e.cargo.items();
    if (c[0].isText()) m.append(";").append(LINESPLIT(c[0].text(), 50));
    m.append(";").append(LINESPLIT(c[2].textOr(), 50));
  }
  return m;
}

Value STANDARDEH(ErrorObject& e) {
  namespace gen = platform::gen;
  namespace mb = platform::gui::mb;
  if (e.genCode == gen::ZeroDivide) return Value(0);
  if (e.genCode == gen::ArithmeticError &&
      (e.operation.find('/') != std::string::npos || e.operation.find('%') != std::string::npos) &&
      isZero(arg(e, 0)) && (!e.args.isArray() || e.args.items().size() == 1 || isZero(arg(e, 1))))
    return Value(0);
  if (e.genCode == gen::NumericOverflow) {
    // The field takes the rounded value through the substitute; with nothing to write it
    // keeps its value (a 0 substitute would be written into it).
    std::string field;
    if (auto rounded = roundedForField(e, field); rounded && e.canSubstitute) return Value(*rounded);
    reportTooWide(e, field);
    return Value(false);
  }
  const bool busy = (e.genCode == gen::OpenError && e.osCode == platform::os::SharingViolation) ||
                    e.genCode == gen::AppendLock;
  if (busy && e.canDefault) {
    platform::db::NETERR(true);
    return Value(false);
  }

  // A failure of a file is told in the clerk's words only; the engine's lines and the call
  // levels go to the log. Any other error shows its technical lines.
  std::string message = userCause(e);
  if (message.empty()) {
    message = ERRORMESSAGE(e);
    if (e.osCode != 0)
      message += ";Operaciós rendszer hiba : " + std::to_string(e.osCode) + ";" + platform::sys::failureCause(e.osCode);
    message += callLevels(e);
  }
  for (std::size_t i = 0; i < message.size(); ++i)
    if (vexa2::isBoxLineBreak(message, i)) message[i] = '\r';
  // Cancel is the default: a box nobody can see (a run without windows) then ends the
  // program with a log instead of retrying the same error for ever.
  const int answer = e.canRetry ? confirmBox(message, kTitle, mb::RetryCancel, iconOf(e.severity) + 65536, 2)
                                : confirmBox(message, kTitle, mb::Ok, iconOf(e.severity) + 65536);
  if (answer == mb::IdRetry) return Value(true);
  if (answer == mb::IdCancel) {
    if (confirmBox("Kilépés naplózással", kTitle, mb::YesNo, 131120) != mb::IdYes) {
      if (errorLogCopyOn()) ERRORLOG(e, 2, true);
      platform::breakWith(platform::errorValue(e));
    }
  }
  logAndQuit(e);
}

platform::ErrorHandler standardErrorHandler() {
  return [](ErrorObject& e) -> Value { return STANDARDEH(e); };
}

Value ERROR_SYS() {
  platform::setPub("pub_error", false);
  platform::errorBlock(standardErrorHandler());
  return {};
}

}  // namespace kerno
