#pragma once
// Work a task hands to one thread of the process so as not to wait for it: head starts and
// hints whose outcome nobody waits for (libraries loaded ahead, cached pages let go). The
// tasks run one after the other, in the order given, on a thread started for them, which
// ends when no task waits (the next one starts another): no thread stays idle.
// The process's end waits for the task under way and drops those still waiting; a child
// forked after a thread was started runs none.

#include <functional>

namespace platform::sys {

// Gives the task to the thread; false (the task dropped) in a child forked after a thread
// started, at the process's end, or when no thread can be made: the caller cleans up what
// the task would have.
bool runInBackground(std::function<void()> task);
// Waits until every task given so far has run and their thread has ended (at once in a
// forked child).
void waitForBackground();

}  // namespace platform::sys
