#pragma once
// Lets go of a file's cached pages that are on the disk already, on a thread of its own.
// A file that grows by megabytes and is read back only in a rare case (a journal, read by
// an undo) keeps every page it wrote in memory until it is emptied; emptying it then frees
// them all in the writer's own time. Released as they reach the disk, they go meanwhile.
// Only a hint: nothing waits for it, and a page written again in the meantime stays.

#include <sys/types.h>

namespace platform::sys {

// Releases the pages of [0, upTo) of the open file fd (rounded down to whole pages), which
// the caller has just synced: those not released yet, once they come to a megabyte. The
// file is opened again for it (holding none of the locks of fd's open file): the caller
// may close fd at once. The release runs on the process's background thread
// (platform/sys/background.h).
void releaseSyncedPages(int fd, off_t upTo);
// Waits until no release is waiting or under way (at once in a child forked meanwhile).
void waitForPageRelease();

}  // namespace platform::sys
