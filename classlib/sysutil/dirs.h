#pragma once
// Directories, drives, temporary files, the default program of a document and the
// computer's name. Directory results end with "/".
//
// Where Windows had its own places the nearest ones here stand in: the Windows directory
// is the user's configuration directory, the system directory the machine's
// (/etc/dorvanw/), the temporary directory the process's private scratch directory, and
// the drives are the letters of the drive map (a mapped drive is a fixed one).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace vexa2 {

std::string GETSYSTEMDIR();
std::string GETWINDOWSDIR();
std::string GETCURRENTDIR();
bool SETCURRENTDIR(std::string_view dir);
std::string GETTEMPPATH();

// Windows drive type codes.
namespace drive {
inline constexpr int NoRoot = 1;
inline constexpr int Removable = 2;
inline constexpr int Fixed = 3;
inline constexpr int Remote = 4;
}  // namespace drive
// The type of the drive whose root is given ("C:\" or "C:").
int APIGETDRIVETYPE(std::string_view root);
struct DriveInfo {
  std::string drive;  // "C:"
  int type = 0;
};
// The drives A: to Z: that exist, in letter order.
std::vector<DriveInfo> GETDRIVES();
// Their roots, "C:\" style.
std::vector<std::string> GETDRIVESTRING();

// A temporary file name in dir: prefix (its first three characters), a hexadecimal number
// and ".tmp". With unique 0 a free name is chosen and an empty file of that name created;
// otherwise the name is made from unique and nothing is created. "" on failure.
std::string APIGETTEMPFILENAME(std::string_view dir, std::string_view prefix, unsigned unique);
// A free temporary file name (the temporary directory and no prefix by default); no file
// of that name is left behind.
std::string GETTEMPFILENAME(std::optional<std::string> dir = std::nullopt,
                            std::optional<std::string> prefix = std::nullopt);
// Creates one directory level. The number 0 when something of that name exists already
// (nothing is created), else true or false.
platform::Value CREATEDIR(std::string_view dir);

// Opens a file with the desktop's default handler: an operation other than "open"
// (default) or "explore" has no handler (31). A document is handed to xdg-open as one
// argument; a program is started with the parameters as one argument. Never through a
// shell. Results follow Windows: above 32 started, 2 file not found, 31 no handler.
long APISHELLEXECUTE(std::optional<long> window, std::optional<std::string> operation, std::string_view file,
                     std::string_view parameters = {}, std::string_view directory = {},
                     std::optional<int> showCommand = std::nullopt);
// The program that opens the document (the desktop's default handler); above 32 found.
long APIFINDEXECUTABLE(std::string_view file, std::string_view directory, std::string* result = nullptr);
// Starts the default program of the document with its full path as its one argument.
long RUNDEFAULTSHELL(std::string_view file, std::optional<std::string> operation = std::nullopt,
                     std::optional<int> showCommand = std::nullopt);
// The host name, without its domain.
std::string GETCOMPUTERNAME();

}  // namespace vexa2
