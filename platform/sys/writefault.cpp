/*
 * Defines the process-wide fault hooks; while null they inject nothing.
 */
#include "platform/sys/writefault.h"

namespace platform::sys {

InjectedFault (*writeFaultHook)(WriteOp op, const std::string& path) = nullptr;
// Set before a round starts, since helper threads read it unlocked.
void (*sideSyncHook)(int fd) = nullptr;
bool injectedWriteOverwrites = false;
bool injectedWriteLosesNothing = false;
InjectedFault (*readFaultHook)(const std::string& path) = nullptr;

}  // namespace platform::sys
