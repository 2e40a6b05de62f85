#pragma once
// ERRORLOG: the numbered error log "HIBA0000.LOG" ... "HIBA9999.LOG" in the current
// directory, written once per run when the program ends after a runtime error, with an
// optional copy into the error-log table "errorlog" of the data directory.

#include <string>
#include <vector>

#include "platform/core/error.h"

namespace kerno {

// Writes the log of e unless one was written in this run already (pub_error). The "Called
// from" lines begin after startLevel when the error carries no call stack of its own. quiet:
// no notice, and with the table copy (pub_Err_Log) the file is removed afterwards.
// Returns the path of the file written ("" when none was; a removed quiet file included).
// When no number is free it shows "Nem tudom létrehozni a hibanapló fájlt" and ends the
// program with exit code 1.
std::string ERRORLOG(const platform::ErrorObject& e, int startLevel = 2, bool quiet = false);

// The setting pub_Err_Log (created .F. when it does not exist): copy logs into the table.
bool errorLogCopyOn();

// The lines of the log (without the CR LF before each).
std::vector<std::string> errorLogLines(const platform::ErrorObject& e, int startLevel = 2);

// Appends rows to the error-log table (created when missing): a separator row with today's
// date and 60 "*", then one row per non-empty line, each cut to the field's 76 characters.
// The selected work area is the same afterwards.
void appendErrorLogTable(const std::vector<std::string>& lines);

}  // namespace kerno
