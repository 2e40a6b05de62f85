/*
 * Turns a runtime error into a text report, stores it as a numbered file in the current directory
 * and, when pub_Err_Log is on, copies it into a one-column table. ERRORLOG drives the work: it
 * claims a file name, has errorLogLines build the report, writes the bytes and then hands the same
 * lines to appendErrorLogTable. The public variable pub_error is the shared guard; it is set
 * before the other steps, so an error raised while logging cannot start a second log.
 */
#include "proclib/syssvc/errorlog.h"

#include <optional>

#include "platform/core/errorsys.h"
#include "platform/core/memvar.h"
#include "platform/core/object.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/sys/numbered.h"
#include "platform/sys/path.h"
#include "platform/sys/winapi.h"
#include "platform/text/cp852.h"
#include "platform/text/display.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/syssvc/sysboxes.h"
#include "proclib/table/install.h"
#include "proclib/table/nyit.h"
#include "proclib/table/progend.h"
#include "proclib/table/reclock.h"

namespace kerno {

using platform::Value;

namespace {

// Serves both as the width of the HIBA column at creation and as the cut in appendRows, so the two
// stay equal. A table that already exists is not rebuilt when this changes.
constexpr int kFieldWidth = 76;

std::string pubText(std::string_view name) {
  const auto v = platform::memvarGet(name);
  return v ? v->textOr() : std::string();
}

bool pubFlag(std::string_view name) {
  const auto v = platform::memvarGet(name);
  return v && v->logicalOr();
}

// PADR brings each label to 20 characters before the colon, so the values line up: the 11 of
// "oError:args" gain nine blanks, while "oError:canSubstitute" is exactly 20. A longer member name
// would lose its end.
std::string label(const char* member) { return platform::PADR(std::string("oError:") + member, 20) + ":"; }

// The table copy: the separator row, then the non-empty lines cut to the field.
void appendRows(const std::vector<std::string>& lines) {
  auto add = [](const std::string& text) {
    ADD_REC(0);
    platform::db::fieldPutByName("HIBA", Value(platform::LEFT(text, kFieldWidth)));
  };
  add(platform::DTOC(platform::DATE()) + " " + std::string(60, '*'));
  for (const std::string& l : lines)
    if (!l.empty()) add(l);
}

}  // namespace

bool errorLogCopyOn() {
  if (!platform::memvarExists("pub_Err_Log")) platform::publicDeclare("pub_Err_Log", false);
  return pubFlag("pub_Err_Log");
}

std::vector<std::string> errorLogLines(const platform::ErrorObject& e, int startLevel) {
  const std::string rule(78, '-');
  std::vector<std::string> out;
  out.push_back(rule);
  out.push_back(pubText("pub_tulaj"));
  out.push_back("Hibanaplo: \"" + platform::sys::programFile() + "\" Datum: " + platform::DTOC(platform::DATE()) + " " +
                platform::TIME());
  out.push_back("Program verzio      : " + pubText("pub_ver"));
  out.push_back("Lib verzio          : " + LIBVER());
  out.push_back("DorvanW futtato     : 1.0");
  out.push_back("Operacios rendszer  : " + platform::sys::win::osVersionText());
  out.push_back(rule);
  out.push_back(label("args"));
  // Objects are logged by class name, other values in their display form; an args that is no array
  // gives the NIL line.
  if (e.args.isArray()) {
    for (const Value& a : e.args.items())
      out.push_back(std::string(10, ' ') + "-> VALTYPE: " + std::string(1, a.type()) +
                    (a.isObject() ? " CLASS: " + a.object()->className() : " VALUE: " + platform::displayForm(a)));
  } else {
    out.push_back(std::string(11, ' ') + "-> NIL");
  }
  const auto member = [&](const char* name, const Value& v) { out.push_back(label(name) + " " + platform::displayForm(v)); };
  member("canDefault", e.canDefault);
  member("canRetry", e.canRetry);
  member("canSubstitute", e.canSubstitute);
  member("cargo", e.cargo);
  member("description", e.description);
  member("filename", e.fileName);
  member("genCode", e.genCode);
  member("operation", e.operation);
  member("osCode", e.osCode);
  member("severity", e.severity);
  member("subCode", e.subCode);
  member("subSystem", e.subSystem);
  member("thread", e.thread);
  member("tries", e.tries);
  out.push_back(rule);
  out.push_back("CALLSTACK:");
  out.push_back(rule);
  // A stack carried by the error wins over walking the live one. The walk starts one level past
  // startLevel, so the default 2 begins at level 3, and the first empty procedure name ends it.
  if (!e.callstack.empty()) {
    out.push_back(e.getCallstack("\r\n"));
  } else {
    for (int level = startLevel + 1; !platform::procName(level).empty(); ++level)
      out.push_back("Called from " + platform::ALLTRIM(platform::procName(level)) + "(" +
                    std::to_string(platform::procLine(level)) + ")");
  }
  // What failed besides on the way out of this error, never told on its own.
  for (const std::string& kept : platform::keptUntoldFailures()) out.push_back("Közben is hiba: " + kept);
  // ERRORLOG puts CR LF before each line, so this empty one makes the file end with a line break;
  // appendRows skips it.
  out.push_back("");
  return out;
}

void appendErrorLogTable(const std::vector<std::string>& lines) {
  const std::string file = tableDirectory("errorlog") + "errorlog";
  if (!platform::sys::FILE(file + ".dbf"))
    platform::db::DBCREATE(file, std::vector<platform::db::FieldSpec>{{"HIBA", 'C', kFieldWidth, 0}});
  // Remembered before NYIT, which may change the selected area, and selected again below whether
  // or not the table could be opened.
  const int previous = platform::db::SELECT();
  if (NYIT(0, "errorlog", true)) {
    appendRows(lines);
    platform::db::DBCLOSEAREA();
  }
  platform::db::DBSELECTAREA(previous);
}

std::string ERRORLOG(const platform::ErrorObject& e, int startLevel, bool quiet) {
  PLATFORM_FRAME("ERRORLOG");
  if (pubFlag("pub_error")) return {};
  platform::setPub("pub_error", true);

  std::string path;
  if (!platform::sys::claimNumberedFile("", "HIBA", 4, ".LOG", 0, 9999, &path)) {
    plainBox("Nem tudom létrehozni a hibanapló fájlt");
    endProgram("Nem tudom létrehozni a hibanapló fájlt", 1);
  }
  // The directory is prefixed without a separator, so its text has to end in one.
  if (!platform::path::isAbsolute(path)) path = platform::sys::currentDirectory() + path;
  const std::vector<std::string> lines = errorLogLines(e, startLevel);
  std::string bytes;
  for (const std::string& l : lines) bytes += "\r\n" + platform::cp852::encodeLossy(l);
  // Named to the user only once it is on the disk whole.
  const bool written = platform::sys::writeFile(path, bytes);
  if (!written) {
    // Read before FERASE, because that file call may replace the stored error code.
    const int code = platform::sys::FERROR();
    platform::sys::FERASE(path);  // the name claimed for it, still empty
    if (!quiet)
      plainBox(failureForUser(fileFailure("A hibaleíró naplót nem sikerült megírni", path, code,
                                          "A hiba, amelyet rögzített volna: " + e.description,
                                          "indítsa újra a programot")));
    path.clear();
  } else if (!quiet) {
    plainBox("A hibaleíró napló fájl: " + path);
  }
  // The copy does not depend on written, so the table can still receive the report when the file
  // failed. With the copy off, a quiet run keeps the file it wrote and returns its path.
  if (errorLogCopyOn()) {
    appendErrorLogTable(lines);
    if (quiet) {
      if (written) platform::sys::FERASE(path);
      return {};
    }
  }
  return path;
}

}  // namespace kerno
