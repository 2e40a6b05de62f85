#pragma once
// A test's hold on the writes to table files (apart from dbf.h, which nearly every source
// includes).

namespace platform::db {

// Called, when set, before each write to a table file (header count, records, end byte,
// cut), so that a test can end the process at a chosen one. Always null in the program.
extern void (*dbfWriteHook)();

}  // namespace platform::db
