/*
 * Registers TestForm with the platform's class system, naming kvDialog as its base.
 */
#include "controls_fixture.h"

namespace ctrltest {

// The static local is built at the first call and the same ClassInfo serves later calls, so the
// class is defined once.
const platform::ClassInfo& TestForm::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TestForm", {&kvDialog::staticClassInfo()}).done();
  return info;
}

}  // namespace ctrltest
