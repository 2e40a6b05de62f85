#pragma once
// Drives the program's folder dialog the way a user does.

#include <gtest/gtest.h>

#include <string>

#include "classlib/select/dlgselectdir.h"
#include "openwindow.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"

namespace apptest {

// A folder dialog shown in its modal run (its creation already lets events run).
inline bool folderDialogShown() {
  auto chooser = window<vexa2::dlgSelectDir>();
  return chooser && chooser->isVisible();
}

// Opens the folder dialog's tree down to the folder, marks it and presses OK.
inline void chooseFolder(vexa2::dlgSelectDir& chooser, const std::string& folder) {
  chooser.cDefPath = folder;
  chooser.ScanDriveFolder();
  platform::gui::harness::runUntilIdle();
  ASSERT_EQ(chooser.oTree->getData()->getData().textOr(), folder);
  platform::gui::PostAppEvent(platform::gui::ev::Activate, platform::Value(), platform::Value(), chooser.pbOk);
}

}  // namespace apptest
