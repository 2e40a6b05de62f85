#pragma once
// Tests' holds on the writes of tables and indexes, so that a test can end the process at a
// chosen one (apart from dbf.h, which nearly every source includes). Always null in the
// program.

namespace platform::db {

// Called before each write to a table file (header count, records, end byte, cut).
extern void (*dbfWriteHook)();

// Called where a change's records are on file and its index entries not yet: in a shared
// change between the record and its keys, after a shared append's blank record, and under
// the file lock between the kept records and the gathered index pages.
extern void (*indexWriteHook)();

}  // namespace platform::db
