#pragma once
// The event log writers. Both append exactly one record to the shared table esemeny (the
// workstation's date and time "hh:mm:ss", a kind code of at most five characters, the
// text trimmed and cut to 40 characters) and return with the caller's work area selected;
// busy tables and refused appends are waited for without limit, so logging never fails
// visibly. They differ in the order of their arguments and in how they reach the table.

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/time/date.h"

namespace dorvanw::shell {

// ESEMIR(text, [kind]): reuses a work area that already holds esemeny (it stays open,
// on the new record) or opens the table for the one record and closes it again. The kind
// defaults to blanks.
void ESEMIR(const std::string& text, const std::string& kind = {});

// EESEMIR([kind], [text]): opens esemeny in a work area of its own for every record.
// Both empty: nothing is written. One argument longer than one character is the text,
// written with the kind "A". Returns .T.
bool EESEMIR(const std::optional<std::string>& kind = std::nullopt,
             const std::optional<std::string>& text = std::nullopt);

// Writes the event-log record of the day, time ("hh:mm:ss"), kind and text given, once: a
// record of the same four among the log's last ones is that very line (written before a
// break), and nothing is written then. The log's area of its own is closed, its write synced;
// a failure is raised. open: opens the log (with its indexes) in a new area, selected, where
// the tables' catalogue cannot be read yet (the start); none: as every task opens it.
// after: only the records past that count are looked at (the log's count when the line was
// promised), none of taken (the records already found for other lines of the same words),
// and the record found or written joins taken.
void eventOnce(platform::Date day, const std::string& time, const std::string& kind, const std::string& text,
               const std::function<void()>& open = {}, long after = -1, std::set<long>* taken = nullptr);
// The number of records the log holds now (opened read-only and closed as every task opens
// it); -1 where it could not be opened.
long eventsLogged();

// Lets a journalled unit of writes record the log's appends: adding runs in the log's area
// just before the append, appended just after it (the new record current), filled once its
// fields are put and before its unlock (a unit that keeps the log's writes back journals
// the record with its bytes there). Empty: nothing.
struct EventAppendWatch {
  std::function<void()> adding, appended, filled;
};
EventAppendWatch& eventAppendWatch();

// Registers ESEMIR and EESEMIR for evaluated texts.
void registerEventLogProcedures();

}  // namespace dorvanw::shell
