#include "classlib/sysutil/basefile.h"

#include "classlib/appsvc/textsplit.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"

namespace vexa2 {

const platform::ClassInfo& kvBaseFile::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvBaseFile").factory([] { return std::make_shared<kvBaseFile>(); }).done();
  return info;
}

const platform::ClassInfo& KVBASEFILE() { return kvBaseFile::staticClassInfo(); }

kvBaseFile& kvBaseFile::Init(std::string_view name) {
  cFile.clear();
  aFile = platform::Value();
  lNoAccess = false;
  drive_.clear();
  path_.clear();
  name_.clear();
  extension_.clear();
  size_ = 0;
  attributes_.clear();
  writeTime_.clear();
  accessTime_.clear();
  creationTime_.clear();
  writeDate_ = accessDate_ = creationDate_ = platform::Date();
  File(name);
  return *this;
}

kvBaseFile& kvBaseFile::Create(std::string_view name) {
  File(name);
  return *this;
}

std::string kvBaseFile::File(std::string_view name) {
  std::string old = cFile;
  if (platform::ALLTRIM(name).empty()) return old;
  Init();
  cFile = std::string(name);
  PathParts parts = SPLITPATH(cFile);
  drive_ = parts.drive;
  path_ = parts.directory;
  name_ = parts.name;
  extension_ = parts.extension;
  if (!platform::sys::FILE(cFile)) lNoAccess = true;
  return old;
}

void kvBaseFile::GetFileProps() {
  if (aFile.isNil()) aFile = cFile.empty() ? platform::Value::array() : platform::sys::DIRECTORY(cFile);
  if (aFile.items().empty()) {
    lNoAccess = true;
    return;
  }
  const auto& row = aFile.items()[0].items();
  size_ = row[1].numOr(0);
  attributes_ = row[4].textOr();
  writeDate_ = row[2].isDate() ? row[2].date() : platform::Date();
  writeTime_ = row[3].textOr();
  creationDate_ = row[6].isDate() ? row[6].date() : platform::Date();
  creationTime_ = row[7].textOr();
  accessDate_ = row[8].isDate() ? row[8].date() : platform::Date();
  accessTime_ = row[9].textOr();
}

bool kvBaseFile::props() {
  if (lNoAccess) return false;
  if (aFile.isNil()) GetFileProps();
  return !lNoAccess;
}

double kvBaseFile::Size() { return props() ? size_ : 0; }
std::string kvBaseFile::FileAttribute() { return props() ? attributes_ : std::string(); }
platform::Date kvBaseFile::WriteDate() { return props() ? writeDate_ : platform::Date(); }
std::string kvBaseFile::WriteTime() { return props() ? writeTime_ : std::string(); }
platform::Date kvBaseFile::AccessDate() { return props() ? accessDate_ : platform::Date(); }
std::string kvBaseFile::AccessTime() { return props() ? accessTime_ : std::string(); }
platform::Date kvBaseFile::CreationDate() { return props() ? creationDate_ : platform::Date(); }
std::string kvBaseFile::CreationTime() { return props() ? creationTime_ : std::string(); }

}  // namespace vexa2
