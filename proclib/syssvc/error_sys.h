#pragma once
// The one handler of every runtime error of the program and its libraries. ERROR_SYS
// installs it. A few recoverable errors get a silent default: a division by zero gives 0,
// a number that fits a numeric field only once rounded is written rounded, a busy table
// and a locked append fail quietly (with NETERR() set) for the caller to retry. Every other
// error is shown in "Rendellenes befejezés" with its description and call stack: Retry
// (when the error allows it), or end the program after writing the numbered error log, or
// decline to end and abandon the failing operation (a break to the innermost recovery).
//
// A number too wide for its field is never lost silently: the field is left as it was,
// and the table, record, field and value go to the error-log table while the status bar
// shows "Túl nagy érték: <field>".

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/core/errorsys.h"

namespace kerno {

// Sets pub_error to .F. and installs the handler. Returns NIL.
platform::Value ERROR_SYS();

// The handler ERROR_SYS installs (it calls STANDARDEH).
platform::ErrorHandler standardErrorHandler();

// The handler's answer: .T. retry, .F. the default, a number the operation's result (for a
// rounded field value: the value the field receives). It may end the program
// (ProgramEnd, exit code 1) or break to the innermost recovery point with the error.
platform::Value STANDARDEH(platform::ErrorObject& e);

// What the clerk reads of a failure of a file (a read, write, sync or open that failed, a
// full disk, a refused permission, a damaged file), in Hungarian, lines separated by ";":
// the file and the cause, whether the work stands, and what to do. "" for any other error
// (a fault of the program), which its technical lines tell. The handler's box shows only
// this for such a failure; the engine's own lines go to the error log.
std::string failureForUser(const platform::ErrorObject& e);
// The cause alone of a failure of a file, in Hungarian and without the file's name (for a
// text that names the file itself, as the restore's refusal names the archive's entry): the
// damage the engine found, a missing memo file, the system's cause; "" for any other error.
std::string causeForUser(const platform::ErrorObject& e);
// A failure of a file that a task meets and tells itself (a step of a replacement of files,
// a bank file, the hand-over's table), worded by the same describer as the handler's.
struct FileFailure {
  enum Kind { Read, Open, Write };  // Write: a write, sync, rename, link or create
  std::string step;   // what could not be done ("A banki állomány előállítása megszakadt"), or ""
  std::string file;   // the file as the clerk sees it
  int osCode = 0;     // the cause (platform::os codes); 0 with cause
  std::string cause;  // the cause in words, where no code names it
  Kind kind = Write;
  std::string work;   // whether the work stands; "" what holds of the failed step itself
  std::string again;  // how to go on once mended ("indítsa újra az átadást"); "" "próbálja újra"
  // What to mend first where the cause's own remedy does not say it (a damaged archive: "válasszon
  // egy másik mentést, majd"), leading to `again`; "" the remedy of the cause.
  std::string todo;
};
// Its lines, separated by ";": [step: ]file: cause.; the work; "Teendő: " what to do.
std::string failureForUser(const FileFailure& f);
// Its cause as those lines word it (for a caller that names several files of one step).
std::string failureCauseText(const FileFailure& f);

// What the clerk reads of a damaged value met while a task reads on (an error that
// platform::db::isDamagedTable takes): the table and the value, that the task stopped and
// what of its work stands, and the restore, then the task again.
std::string damageMidTaskText(const platform::ErrorObject& e);
// The "Teendő:" line of the start's box about a damaged table, which offers the restore:
// the last good backup put back (the restore the box offers, or the table's files from the
// backup's ZIP file), then the program started again.
std::string damagedAtStartTodo();
// A failure of a step on a file with its system cause, the work and how to go on once mended.
FileFailure fileFailure(std::string step, std::string file, int osCode, std::string work, std::string again,
                        FileFailure::Kind kind = FileFailure::Write);
// A table another workstation keeps open, so that a task that needs it alone (a restore, a
// take-over of company data, a pack) did not start: the file as the clerk sees it, who holds
// it (the holders' register names the workstation, its user and task, where it can), that
// nothing changed, and to try again once the other has closed it. work, again: the task's own
// word on what stands and how to go on, where it has one (a backup: none was made).
std::string heldElsewhereText(const std::string& tablePath, const std::string& work = {},
                              const std::string& again = {});
// The engine's failure of a file as a task tells it with its own work and way on: the file,
// the cause in Hungarian, and for a damaged file the mending it needs first (a rebuild of
// the indexes, or the table back from a backup); nullopt for any other error.
std::optional<FileFailure> fileFailureOf(const platform::ErrorObject& e);

// A failure of a file thrown by a step whose caller tells it in its own words (what failed,
// whether the work stands, how to go on): what() is the describer's text of the step alone.
class FileFailedError : public std::runtime_error {
 public:
  explicit FileFailedError(FileFailure f) : std::runtime_error(failureForUser(f)), failure_(std::move(f)) {}
  const FileFailure& failure() const { return failure_; }

 private:
  FileFailure failure_;
};

// What the program knows of the work a failure broke off, in a sentence (the billing
// journal: a unit of this process left open is undone); "" when it knows nothing. Set by
// the program; without it the sentence says what holds of a failed read or write itself.
// It is given the file whose failure is told ("" when none is named).
std::function<std::string(const std::string& file)>& brokenWorkText();
// Where the work a failure broke off may stand done or undone on the disk, and only the
// program's next start can tell which: what the user reads of it and what to do (both ""
// when the program knows its work's end). Set by the program; it takes the place of every
// task's own word on the work in a failure's lines, which would say one or the other.
struct UnsureWork {
  std::string work;
  std::string again;
  // work follows the task's own word, whose again stays: the task's repeat finishes it.
  bool besideTask = false;
};
// It is given the file whose failure is told: only the failure the unsure end belongs to says so.
std::function<UnsureWork(const std::string& file)>& unsureWork();

// The clerk's words for a file of the program's own that she never opens or copies by its
// name (the billing journal), told where a failure names the file: "" names it by its path.
// Set by the program.
std::function<std::string(const std::string& file)>& ownFileWords();

// The box text of an error; ";" separates its lines.
std::string ERRORMESSAGE(const platform::ErrorObject& e);

// The text word-wrapped at width characters (a longer word is cut), each line without its
// trailing blanks, the lines joined with ";".
std::string LINESPLIT(const std::string& text, int width);

}  // namespace kerno
