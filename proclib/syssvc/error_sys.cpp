#include "proclib/syssvc/error_sys.h"

#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"

namespace kerno {

platform::ErrorHandler standardErrorHandler() {
  return [](platform::ErrorObject& e) -> platform::Value {
    bool busy = (e.genCode == platform::gen::OpenError && e.osCode == platform::os::SharingViolation) ||
                e.genCode == platform::gen::AppendLock;
    if (busy && e.canDefault) {
      platform::db::NETERR(true);
      return false;
    }
    throw platform::RuntimeError(e);
  };
}

platform::Value ERROR_SYS() {
  platform::setPub("pub_error", false);
  platform::errorBlock(standardErrorHandler());
  return {};
}

}  // namespace kerno
