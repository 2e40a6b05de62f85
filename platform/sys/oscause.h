#pragma once
// Why a file operation failed, told the way the program tells its users everything else:
// in Hungarian. One describer for the codes the table engine's errors and the file
// functions carry (ErrorObject::osCode, FERROR(): the Windows-style numbers of
// platform::osCodeFromErrno and sys::osCodeFromErrno), so that a full disk reads as a full
// disk and a refused permission as such wherever a write fails.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace platform::sys {

// The cause as a phrase in lower case without a full stop ("betelt a lemez, ..."); "" for 0.
std::string failureCause(int osCode);
// The same for an errno value.
std::string failureCauseOfErrno(int err);

// What a failed operation's exception says to the user: for an error of the table engine or
// the file functions that carries an operating system code, its file and the cause in
// Hungarian; else the exception's own text.
std::string failureText(const std::exception& e);

// The code says that the disk (or the user's quota on it) is full.
bool isDiskFull(int osCode);
// The code says that a link or a special file stands where a file of the program was
// looked for (never followed, never opened).
bool isNotRegular(int osCode);
// The code says that a folder stands under the name of a file of the program.
bool isAFolder(int osCode);
// The code says that the file system refused the operation: no permission, a read-only or
// immutable file, a write-protected medium.
bool isRefused(int osCode);

// Why a folder the program holds by its descriptor (the data folder, the exchange folder)
// cannot be used, as a phrase (lower case, no full stop), for HeldFolder's answers: a link or
// special file in the folder's place (io::kNotRegular), its name leading to another folder
// since (kFolderMoved), the folder renamed away or removed since (ENOENT); "" for another.
std::string heldFolderCause(int err);

// The message of a write that failed for lack of room: the folder, and how much room the
// task needs there where it knows it ("Betelt a lemez: nincs elég szabad hely a(z) ...
// mappában").
std::string diskFullMessage(const std::string& folder, std::optional<std::uint64_t> needed = std::nullopt,
                            std::optional<std::uint64_t> free = std::nullopt);
// The text begins as diskFullMessage's does (a full disk told by a lower layer in words).
bool toldDiskFull(const std::string& text);

// Why a write, sync or rename of file failed, as a phrase inside a task's message (lower
// case, no full stop): a full disk as diskFullMessage names it (the file's folder), a
// refusal "nincs írási jog (<file>)", anything else "írási hiba (<file>)".
std::string failedWriteCause(const std::string& file, int osCode);
// What the user does before trying again, to go on with "... indítsa újra ...".
std::string failedWriteRemedy(int osCode);

// text with every path into one of the program's own hidden work folders (a name
// ".<kind>-XXXXXX", made and removed by the program, which the clerk never sees) told as the
// clerk knows it: by the folder the work folder stands in, a file of the data it brings by
// its own name there, the program's own bookkeeping files of it (its list, its lock, the old
// files' second names) left out.
std::string withoutWorkFolders(const std::string& text);

}  // namespace platform::sys
