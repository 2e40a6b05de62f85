// The store of saved character lists: one record per list in the catalogue table
// "document" of the list directory, and the list file "L" + id + ".LST" beside it, one line
// per piece of the document (the type letter, the piece in code page 852, a line feed).

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "classlib/appsvc/msgbox.h"
#include "platform/core/memvar.h"
#include "platform/core/errorsys.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/gui/window.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/path.h"
#include "platform/text/cp852.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/syssvc/sysboxes.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/rectrans.h"
#include "proclib/textlist/document.h"
#include "proclib/textlist/pubtext.h"

namespace kerno {

namespace db = platform::db;
using platform::Value;

using textlist::pubText;

namespace {

// Selects the work area that has the table open under its alias, or opens it there.
void selectOrOpen(const std::string& table, bool exclusive = false, bool readOnly = false) {
  if (db::SELECT(table) > 0)
    db::DBSELECTAREA(table);
  else
    NYIT(Value(0.0), table, exclusive, table, readOnly);
}

// The greatest ID of the records not deleted, whatever order or filter the area has.
long greatestId() {
  const long keep = db::RECNO();
  long top = 0;
  const long n = db::LASTREC();
  for (long r = 1; r <= n; ++r) {
    db::DBGOTO(r);
    if (!db::DELETED()) top = std::max(top, static_cast<long>(db::FIELDGET(db::FIELDPOS("ID")).num()));
  }
  db::DBGOTO(keep);
  return top;
}

}  // namespace

std::string CURRENTUSER() {
  auto on = platform::memvarGet("pub_rilouser");
  if (!on || !on->isLogical() || !on->logical()) return {};
  const int prev = db::SELECT();
  selectOrOpen("User", false, true);
  const Value name = GENSEEK("User", Value(pubText("pub_userid")), "UserNev", 2, true);
  db::DBSELECTAREA(prev);
  return name.isText() ? platform::ALLTRIM(name.text()) : std::string();
}

bool DOCUMENT::SaveDocument(const std::string& name, bool message) {
  const std::string owner = CURRENTUSER();
  selectOrOpen("Document");
  // Taking the greatest identifier and appending the new record are one step under the
  // table's lock, so two workstations never give out the same identifier.
  if (!FIL_LOCK(50)) {
    vexa2::ERRORBOX("File foglalási hiba! (Neterr)", std::string("Hiba"));
    return false;
  }
  const long id = greatestId() + 1;
  if (!ADD_REC(3)) {
    db::DBUNLOCK();
    vexa2::ERRORBOX("File foglalási hiba! (Neterr)", std::string("Hiba"));
    return false;
  }
  const long record = db::RECNO();
  db::fieldPutByName("ID", Value(double(id)));
  db::fieldPutByName("DATE", Value(platform::DATE()));
  db::fieldPutByName("TIME", Value(platform::TIME()));
  db::fieldPutByName("OWNER", Value(platform::LEFT(owner, 20)));
  db::fieldPutByName("TEXT", Value(platform::LEFT(name, 30)));
  db::DBCOMMIT();
  db::DBUNLOCK();

  // The file is new: a stale file of that name, in any case, is never overwritten. It is on
  // the disk, with its name in the folder, before the list counts as saved; a failed write
  // leaves no part of a list behind, nor a catalogue row naming a list that is not there.
  const std::string path = savedListPath(id);
  std::string bytes;
  for (const auto& p : pieces()) {
    bytes.push_back(p.type);
    bytes.append(platform::cp852::encodeLossy(p.text)).push_back('\n');
  }
  namespace io = platform::sys::io;
  int fd = -1;
  int err = io::createExclusive(path, 0666, fd);
  const bool made = err == 0;
  if (made) {
    err = io::writeAll(fd, bytes.data(), bytes.size(), path);
    if (err == 0) err = io::syncData(fd, path);
    if (const int closed = io::closeChecked(fd, path); err == 0) err = closed;
    if (err == 0) err = io::syncFolder(io::folderOf(path));
  }
  if (err != 0) {
    if (made) (void)io::removeFile(path);
    try {
      selectOrOpen("Document");
      db::DBGOTO(record);
      if (REC_LOCK(3)) {
        db::DBDELETE();
        db::DBCOMMIT();
        db::DBUNLOCK();
      }
    } catch (const platform::RuntimeError&) {
      // The disk refuses this too: the row names a list the manager finds missing.
    }
    FileFailure f = fileFailure("A lista mentése nem sikerült", path, platform::osCodeFromErrno(err),
                                "A lista nem került a mentett listák közé.", "mentse újra a listát");
    // A stale file of the list's name (left by a copy from elsewhere) is kept as it is.
    if (err == EEXIST) f.todo = "nevezze át vagy törölje ezt a fájlt, majd";
    vexa2::ERRORBOX(failureForUser(f), std::string("Hiba"));
    return false;
  }
  db::DBSELECTAREA(DocWorkArea);
  FileName = path;
  voltment = true;
  if (message)
    confirmBox("A lista azonosítója: L" + std::to_string(id) + "\r\rNeve: " + Title, "Automatikus lista mentés", 0,
               64);
  return true;
}

bool MySearch(int area, std::string& cSearch, const std::function<void()>& refreshAll) {
  cSearch = platform::UPPER(cSearch);
  const int prev = db::SELECT();
  db::DBSELECTAREA(area);
  const long keep = db::RECNO();
  bool found = true;
  if (cSearch.empty()) {
    db::DBGOTOP();
  } else {
    found = false;
    for (; !db::DBEOF(); db::DBSKIP()) {
      const std::string row = db::FIELDGET(1).text() + db::FIELDGET(2).text() + db::FIELDGET(3).text();
      if (platform::UPPER(row).find(cSearch) != std::string::npos) {
        found = true;
        break;
      }
    }
    if (!found) db::DBGOTO(keep);
  }
  const bool moved = found && db::RECNO() != keep;
  db::DBSELECTAREA(prev);
  if (moved && refreshAll) refreshAll();
  return found;
}

void DOCUMENT::SaveAs(const std::shared_ptr<platform::gui::Window>& grid) {
  const Value name = ADATBE(Value("Lista Mentése"), Value(" Lista címe:   "), Value(Title),
                            Value("@K " + platform::REPLICATE("X", 50)), Value(50.0), {}, {}, Value(true),
                            Value(false), Value(true));
  if (name.isText()) SaveDocument(name.text(), true);
  if (grid) platform::gui::SetAppFocus(grid);
}

std::string savedListPath(long id) {
  return platform::path::forOutsideFile(pubText("pub_listaut") + "L" + std::to_string(id) + ".LST");
}

bool DOCUMENT::Open(const std::string& path) {
  namespace io = platform::sys::io;
  const std::string file = platform::path::resolve(path);
  int fd = -1;
  const int notOpened = io::openExisting(file, O_RDONLY, fd);
  if (DocWorkArea == 0) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  // The zap replaces every line: those not stored yet go with it.
  const auto emptyLines = [this] {
    dropLines();
    const int prev = db::SELECT();
    db::DBSELECTAREA(DocWorkArea);
    db::DBZAP();
    db::DBSELECTAREA(prev);
  };
  emptyLines();
  if (notOpened) {
    vexa2::ERRORBOX("Hiba a megnyitás során!");
    return false;
  }
  // Read in blocks; a line is taken as soon as its line feed has come, whatever its length.
  // Bytes after the last line feed (a damaged file's torn end) are left out. A read the disk
  // refuses is no end of the list: what came of it goes, and the clerk is told.
  std::string buf;
  char block[16384];
  off_t at = 0;
  for (;;) {
    std::size_t n = 0;
    if (const int err = io::readSomeAt(fd, block, sizeof block, at, file, n)) {
      ::close(fd);
      emptyLines();
      vexa2::ERRORBOX(failureForUser(fileFailure("A mentett lista nem olvasható", file, platform::osCodeFromErrno(err),
                                                 "A lista nem nyílt meg, a mentett lista nem változott.",
                                                 "nyissa meg újra a listát")),
                      std::string("Hiba"));
      return false;
    }
    if (n == 0) break;
    at += static_cast<off_t>(n);
    buf.append(block, n);
    std::size_t start = 0;
    for (std::size_t lf; (lf = buf.find('\n', start)) != std::string::npos; start = lf + 1) {
      if (lf == start) continue;  // an empty line has no type
      AppendLine(platform::cp852::decode(std::string_view(buf).substr(start + 1, lf - start - 1)), buf[start]);
    }
    buf.erase(0, start);
  }
  ::close(fd);
  storeLines();
  const int prev = db::SELECT();
  db::DBSELECTAREA(DocWorkArea);
  const bool any = db::LASTREC() > 0;
  db::DBSELECTAREA(prev);
  return any;
}

}  // namespace kerno
