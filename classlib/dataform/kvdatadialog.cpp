#include "classlib/dataform/kvdatadialog.h"

namespace vexa2 {

const platform::ClassInfo& kvDataDialog::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("kvDataDialog", {&kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& kvDataEditDialog::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvDataEditDialog", {&kvDataDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& KVDATADIALOG() { return kvDataDialog::staticClassInfo(); }
const platform::ClassInfo& KVDATAEDITDIALOG() { return kvDataEditDialog::staticClassInfo(); }

}  // namespace vexa2
