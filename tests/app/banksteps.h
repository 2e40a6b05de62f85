#pragma once
// Drives the bank tasks the way a user does: the hand-over with its dates, the take-over of
// a return by its folder and file.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/bank/otpcnev.h"
#include "app/bank/otpmas.h"
#include "app/bank/otpnek.h"
#include "app/shell/menutask.h"
#include "appdata.h"
#include "folderchoice.h"
#include "platform/text/strings.h"
#include "openwindow.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/gui/events.h"
#include "platform/gui/modal.h"
#include "steps.h"

namespace apptest {

// The settings the bank tasks read (text lists, the bank type "OTP " or "GIRO", the menu
// bracket free) and the tasks registered for the menu texts.
inline void bankTaskSettings(const std::string& bank) {
  platform::setPub("hlp_Key", platform::Value(false));
  platform::setPub("pub_graflist", platform::Value(false));
  platform::setPub("pub_ver", platform::Value("/v20m"));
  platform::setPub("pub_tulaj", platform::Value("Próba Intézmény"));
  platform::setPub("pub_bank", platform::Value(bank));
  platform::setPub("kilephet", platform::Value(true));
  dorvanw::bank::registerBankProcedures();
  dorvanw::shell::registerMenuTaskProcedures();
}

// Runs the hand-over menu task: the date dialog gets the dates, the copy question its
// default No.
inline void handOver(Steps& steps, platform::Date file, platform::Date debit) {
  using dorvanw::bank::OTP_NEK;
  steps.addWhen(isOpen<OTP_NEK>, [file, debit] {
    auto dlg = window<OTP_NEK>();
    dlg->keszit->SetData(platform::Value(file));
    dlg->terhel->SetData(platform::Value(debit));
    dlg->rend(true);
  });
  steps.start();
  platform::evalText("atad_otp()");
  EXPECT_TRUE(steps.finished());
}

// The boxes shown that reported a take-over, with the program's own button as every box.
inline long takeOverReports(Boxes& boxes) {
  return std::count_if(boxes.shown().begin(), boxes.shown().end(), [](const kerno::MessageBoxRequest& box) {
    return box.text == dorvanw::bank::kTakenOver && box.buttons == std::vector<std::string>{"&Rendben"};
  });
}

// Chooses the named file in the file list with "~Választ".
inline void chooseFile(Steps& steps, const std::string& name) {
  using dorvanw::bank::OTP_MAS;
  steps.addWhen(isOpen<OTP_MAS>, [name] {
    auto list = window<OTP_MAS>();
    const auto& rows = list->broz->adata.items();
    // Named as the clerk would type it: in any case.
    const auto same = [&](size_t i) { return platform::UPPER(rows[i].items()[0].textOr()) == platform::UPPER(name); };
    for (size_t i = 0; i < rows.size(); ++i)
      if (same(i)) list->broz->recno(int(i + 1));
    ASSERT_TRUE(same(size_t(list->broz->recno() - 1))) << name;
    platform::gui::PostAppEvent(platform::gui::ev::Activate, platform::Value(), platform::Value(), list->g_ren);
  });
}

// Chooses the folder in the folder dialog (cancels the dialog for an empty folder).
inline void chooseFolder(Steps& steps, const std::string& folder) {
  steps.addWhen(folderDialogShown, [folder] {
    auto chooser = window<vexa2::dlgSelectDir>();
    if (folder.empty())
      platform::gui::PostAppEvent(platform::gui::ev::Activate, platform::Value(), platform::Value(), chooser->pbCancel);
    else
      chooseFolder(*chooser, folder);
  });
}

// Chooses the folder in the folder dialog, then in the file list each named file in turn.
inline void chooseReturns(Steps& steps, const std::string& folder, const std::vector<std::string>& names) {
  chooseFolder(steps, folder);
  for (const std::string& name : names) chooseFile(steps, name);
}

}  // namespace apptest
