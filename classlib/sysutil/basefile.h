#pragma once
// kvBaseFile: the name of one file, the parts of that name, and the file's size,
// attributes and time stamps read from its directory on the first query. It never opens
// the file. The base of the buffered text file and of the settings file.

#include <string>
#include <string_view>

#include "platform/core/object.h"
#include "platform/time/date.h"

namespace vexa2 {

class kvBaseFile : virtual public platform::Object {
  PLATFORM_CLASS();

 public:
  kvBaseFile() = default;
  // Sets the initial state; a name that is not empty (blanks count as empty) is assigned
  // through File.
  kvBaseFile& Init(std::string_view name = {});
  // Assigns the name through File.
  kvBaseFile& Create(std::string_view name);

  const std::string& File() const { return cFile; }
  // Takes a new name (not empty, not all blanks) and returns the name held before; the
  // properties are then read anew for the new name.
  std::string File(std::string_view name);

  // The parts of the name; these never look at the disk.
  const std::string& Drive() const { return drive_; }
  const std::string& Path() const { return path_; }
  const std::string& Name() const { return name_; }
  const std::string& Extension() const { return extension_; }
  std::string FileName() const { return name_ + extension_; }

  // The directory entry of the file, read once on the first query. A missing file gives
  // 0, the empty date and "".
  double Size();
  std::string FileAttribute();
  platform::Date WriteDate();
  std::string WriteTime();
  platform::Date AccessDate();
  std::string AccessTime();
  platform::Date CreationDate();
  std::string CreationTime();

 protected:
  void GetFileProps();

  std::string cFile;
  platform::Value aFile;  // the directory rows of cFile, NIL until read
  bool lNoAccess = false;

 private:
  // False when the file is known to be missing (after reading its entry on first use).
  bool props();
  std::string drive_, path_, name_, extension_;
  double size_ = 0;
  std::string attributes_, writeTime_, accessTime_, creationTime_;
  platform::Date writeDate_, accessDate_, creationDate_;
};

// The class of kvBaseFile.
const platform::ClassInfo& KVBASEFILE();

}  // namespace vexa2
