/*
 * Finds a free number by walking the codes upwards until the run breaks.
 */
#include "app/common/codeproposal.h"

#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"

namespace dorvanw {

namespace db = platform::db;

double nextFreeCode(const char* codeField) {
  const long recno = db::RECNO();
  const int order = db::DBSETORDER(1);
  db::DBGOTOP();
  double candidate = platform::VAL(db::fieldGetByName(codeField).textOr()).numOr(0) + 1;
  for (db::DBSKIP(1); !db::DBEOF(); db::DBSKIP(1)) {
    const double code = platform::VAL(db::fieldGetByName(codeField).textOr()).numOr(0);
    // With codes 003, 004 and 007 the candidate is 4, then 5; 7 differs, so 5 is returned.
    if (code != candidate) break;
    candidate = code + 1;
  }
  db::DBSETORDER(order);
  db::DBGOTO(recno);
  return candidate;
}

}  // namespace dorvanw
