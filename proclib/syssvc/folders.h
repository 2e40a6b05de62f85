#pragma once
// Whole-directory functions: a listing with completed attribute letters, recursive delete,
// copy or move of a tree, a recursive listing into one array, an emptiness test, a
// directory test, the current directory, and special folders.
//
// They never change the process's current directory (other threads rely on it) and keep
// names as they are on disk (no upper-casing: this file system tells case apart). A
// symbolic link is handled as the link itself: a walk never descends through one, a delete
// removes the link and leaves what it points to, a copy copies the link.

#include <functional>
#include <optional>
#include <string>

#include "platform/core/value.h"

namespace kerno {

// The text that a walk is handling, for a progress caption; empty: no caption.
using Caption = std::function<void(const std::string&)>;
// A caption over a text control (its setCaption), or none for NIL.
Caption captionOf(const platform::Value& control);

// The current directory as the runtime names it again: drive letter + ":\" + directory.
std::string PUSH_DIR();
// .T. when cDir is a directory the process could enter.
bool MAPPA(const std::string& cDir);
// DIRECTORY(cMask, cAttr) with column 5 completed: the attribute letters from the file's
// attribute number where the listing gave none (C A D V S H R), and "D" for every entry
// that is a directory.
platform::Value MYDIRECTORY(const std::string& cMask, const std::string& cAttr = {});

// Deletes a tree. nMode 3: everything including cDir; 2: everything below cDir; any other:
// every file, keeping the directories. .T. when cDir does not exist; .F. only when it
// exists and cannot be entered. Files or directories that cannot be removed are left.
bool DIRDEL(const std::string& cDir, int nMode = 3, const Caption& oCaption = {}, bool lTop = true);
// Copies (or with lMove moves) the tree under cSrc into cDst, making cDst when needed.
// .F. only when cSrc cannot be entered. The caption shows the top directory's entries.
bool DIRCOPY(const std::string& cSrc, const std::string& cDst, bool lMove = false, const Caption& oCaption = {});
// Every entry of the tree under cDir whose attribute letters occur in cAttr ("DHSAC" by
// default; a plain file without letters counts as "A"), as directory rows with the full path in
// column 1; a directory's row comes before its contents.
platform::Value DIRLIST(const std::string& cDir, const std::string& cAttr = "DHSAC");
// The walker of DIRLIST: appends to the list of the DIRLIST call in progress (nothing
// when none is). .T.
bool DIROLV(const std::string& cDir, const std::string& cAttr = "DHSAC", const Caption& oCaption = {});
// .T. when the tree under cDir holds no entry; with lFilesOnly directories are not
// counted, so a tree of empty directories is empty.
bool DIREMPTY(const std::string& cDir, bool lFilesOnly = false);

// The path of a special folder by CSIDL number into cPath; with nCreate the folder is made
// when missing. Non-zero on success, 0 (cPath untouched) when this system has no such folder.
int SHGETSPECIALFOLDERPATHW(long hwndOwner, std::string& cPath, int nFolder, int nCreate);
// The special folder's path, "" when there is none.
std::string SYSFLDR(int nFolder, int nCreate = 0);

}  // namespace kerno
