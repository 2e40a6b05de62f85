// Each class of the library answers with the table it registered under its name: a table
// built in a lambda must be returned by reference, or the class answers with a copy and the
// registered one is left to no one (LeakSanitizer reports it at the end of every run).

#include <gtest/gtest.h>

#include "classlib/browse/kvbrowse.h"
#include "classlib/browse/kvcolproperty.h"
#include "classlib/dbserver/baseserver.h"
#include "classlib/dbserver/dbserver.h"
#include "classlib/statics/kvcellmemo.h"
#include "classlib/statics/kvmemodialog.h"
#include "classlib/xbrowse/kvxcell.h"
#include "classlib/xbrowse/kvxcellmemo.h"
#include "classlib/xbrowse/kvxsearchwin.h"
#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xbrowse/xbrowsem_motion.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/core/object.h"

namespace {

TEST(ClassTables, EachClassAnswersWithItsRegisteredTable) {
  using namespace vexa2;
  using namespace vexa2::xgrid;
  const platform::ClassInfo* tables[] = {
      &kvBrowse::staticClassInfo(),          &kvColProperty::staticClassInfo(),
      &kvColumn::staticClassInfo(),          &kvBaseServer::staticClassInfo(),
      &kvDbServer::staticClassInfo(),        &kvCellMemo::staticClassInfo(),
      &kvMemoDialog::staticClassInfo(),      &kvXBrowse::staticClassInfo(),
      &kvXSearchWin::staticClassInfo(),      &kvXCellMemo::staticClassInfo(),
      &kvXCell::staticClassInfo(),           &kvXCellSLE::staticClassInfo(),
      &kvXCellCheckbox::staticClassInfo(),   &kvXCellCombo::staticClassInfo(),
      &kvXCellSpinButton::staticClassInfo(), &kvXColumn::staticClassInfo(),
      &XBrowseMotion::staticClassInfo(),
  };
  for (const platform::ClassInfo* t : tables) EXPECT_EQ(platform::findClass(t->name), t) << t->name;
  static_assert(!std::is_copy_constructible_v<platform::ClassInfo>, "a class has one table");
}

}  // namespace
