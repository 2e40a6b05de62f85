/*
 * Builds the engine's error objects and throws them as RuntimeError; both throwing helpers fill
 * theirs through makeError and put the file's name before the description.
 */
#include "platform/db/dberror.h"

namespace platform::db {

ErrorObject makeError(int genCode, std::string description, std::string fileName, int osCode,
                      std::string operation) {
  ErrorObject e;
  e.genCode = genCode;
  e.subSystem = "DBFNTX";
  e.description = std::move(description);
  e.fileName = std::move(fileName);
  e.osCode = osCode;
  e.operation = std::move(operation);
  return e;
}

void fail(int genCode, std::string description, std::string fileName, int osCode) {
  // Composed before fileName is moved away below: "read failed" on a.dbf becomes "a.dbf: read
  // failed", and an empty name adds no colon.
  std::string text = fileName.empty() ? description : fileName + ": " + description;
  ErrorObject e = makeError(genCode, std::move(text), std::move(fileName), osCode);
  throw RuntimeError(std::move(e));
}

void failSync(std::string description, std::string fileName, int osCode) {
  std::string text = fileName.empty() ? description : fileName + ": " + description;
  ErrorObject e = makeError(dbgen::Write, std::move(text), std::move(fileName), osCode);
  // makeError takes no sub-code, so it is set here; without it isFailedSync would see an ordinary
  // failed write.
  e.subCode = dbsub::Sync;
  throw RuntimeError(std::move(e));
}

int osCodeOf(int err) { return osCodeFromErrno(err); }

}  // namespace platform::db
