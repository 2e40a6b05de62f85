#pragma once
// Work a task hands to one thread of the process so as not to wait for it: head starts and
// hints whose outcome nobody waits for (libraries loaded ahead, cached pages let go). The
// tasks run one after the other, in the order given, on a thread started with the first.
// The process's end waits for the task under way and drops those still waiting; a child
// forked meanwhile has no such thread and runs none.

#include <functional>

namespace platform::sys {

// Gives the task to the thread; false (the task dropped) in a child forked after the thread
// started, where the caller cleans up what the task would have.
bool runInBackground(std::function<void()> task);
// Waits until every task given so far has run (at once in a forked child).
void waitForBackground();

}  // namespace platform::sys
