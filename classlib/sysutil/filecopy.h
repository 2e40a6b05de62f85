#pragma once
// Copying, moving and deleting the group of files one mask names (wildcards
// "*" and "?" in its last component), silently, with a status-bar text per file, or under
// the progress dialog with Cancel. Names are found without regard to case; nothing goes
// through a shell. A run stops at the first file that fails; files handled before stay
// handled.

#include <optional>
#include <string>
#include <string_view>

namespace vexa2 {

class kvProgress;

// Display modes.
namespace show {
inline constexpr int Silent = 0;
inline constexpr int StatusBar = 1;
inline constexpr int Progress = 2;
}  // namespace show

// True when every listed file was deleted (also when none matched); nullopt for a mode
// other than 0, 1 and 2 (nothing is done).
std::optional<bool> DELETEFILE(std::string_view mask, int mode = show::Silent, bool allowCancel = true,
                               std::string_view animation = {});
// Copies (or with move, copies and then deletes) the files to the target: a directory
// (ending with a separator, or a last component without a dot, created when missing),
// "dir/*.EXT" (the sources' names with that extension) or one named file (one source
// only). A target without any directory is refused.
std::optional<bool> COPYFILE(std::string_view source, std::string_view target, int mode = show::Silent,
                             bool allowCancel = true, std::string_view animation = {}, bool move = false);
std::optional<bool> MOVEFILE(std::string_view source, std::string_view target, int mode = show::Silent,
                             bool allowCancel = true, std::string_view animation = {});
// The workers. With a dialog the arguments come from its Cargo ({mask, mode} and
// {source, target, mode, move}); the result is also left in its Result.
bool KVERASEFILE(kvProgress* dialog, std::string_view mask = {}, int mode = show::Silent);
bool KVCOPYFILE(kvProgress* dialog, std::string_view source = {}, std::string_view target = {},
                int mode = show::Silent, bool move = false);
// One whole file; true when the copy completed.
bool FILECOPY(std::string_view source, std::string_view target);
// Something of that name exists (a directory, a file, or a match of a wildcard); true for "".
bool ISDIR(std::string_view path);
// The path ending with a separator.
std::string SLASHPATH(std::string_view path);

}  // namespace vexa2
