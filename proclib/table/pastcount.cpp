/*
 * Compares the record count in a table's header with the whole records that stand after it in the
 * file, and words a warning when there are such records.
 */
#include "proclib/table/pastcount.h"

#include "platform/core/error.h"
#include "platform/db/dbf.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"

namespace kerno {

namespace db = platform::db;

std::string szamonTuliRekordok(const std::string& dbfFile) {
  std::uint32_t count = 0, past = 0;
  try {
    const auto f = db::DbfFile::open(dbfFile);
    count = f->readCount();
    past = f->recordsPastCount();
  } catch (const platform::RuntimeError&) {
    // A file that fails to open or count gives the same empty text as one with nothing past its
    // count.
    return {};
  }
  if (past == 0) return {};
  // With a count of 120 and 3 records past it, the text gives 123 as the header's repaired count.
  return "A(z) " + platform::UPPER(platform::path::fileName(dbfFile)) + " tábla fejléce " + std::to_string(count) +
         " rekordot jelez, de a fájlban utána még " + std::to_string(past) +
         " teljes rekord áll, amelyet a program nem lát: a keresések, a listák és a számlázás kihagyják őket, a "
         "következő új rekord pedig felülírná őket. A program nem változtatott a táblán. Ne rögzítsen új adatot: "
         "töltse vissza a legutóbbi jó mentést, vagy javíttassa meg a tábla fejlécét (rekordszám: " +
         std::to_string(count + past) + ")!";
}

}  // namespace kerno
