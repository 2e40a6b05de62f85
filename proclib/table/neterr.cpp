/*
 * Sorts engine errors into those a caller may retry and those passed on, through an error handler
 * in force while its scope object lives.
 */
#include "proclib/table/neterr.h"

#include "platform/db/dberror.h"
#include "platform/db/dbfuncs.h"
#include "proclib/table/progend.h"

namespace kerno {

void endProgram(const std::string& reason, int code) { throw ProgramEnd(reason, code); }

namespace detail {

bool damagedTable(const platform::ErrorObject& e) {
  return e.genCode == platform::db::dbgen::Corruption || (e.genCode == platform::gen::OpenError && e.osCode == 0);
}

BusyAsNetErr::BusyAsNetErr(bool damageAsDefault)
    : previous_([this, damageAsDefault](platform::ErrorObject& e) -> platform::Value {
        bool busy = (e.genCode == platform::gen::OpenError && e.osCode == platform::os::SharingViolation) ||
                    e.genCode == platform::gen::AppendLock;
        if (busy && e.canDefault) {
          platform::db::NETERR(true);
          return false;
        }
        // A busy error that does not allow the default answer also comes here: it is recorded and
        // passed on.
        last_ = e;
        if (damageAsDefault && e.canDefault && damagedTable(e)) return false;
        if (previous_) return previous_(e);
        return false;
      }) {
  // Built in place and swapped in: previous_ then holds the handler that was in force.
  platform::swapErrorBlock(previous_);
}

// Puts the saved handler back, so nested scopes must end in the reverse order of their making.
BusyAsNetErr::~BusyAsNetErr() { platform::swapErrorBlock(previous_); }

}  // namespace detail
}  // namespace kerno
