#include "app/bank/elutkarb.h"

#include "app/bank/debitstate.h"
#include "app/bank/otpcnev.h"
#include "app/bank/returnfile.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/company/formrun.h"
#include "app/shell/eventlog.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::bank {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

const char* const kTitle = "Elutasított tételek további sorsa";

// The mark fields: OTP OT11 0 sends again, giro HIBAK "00" sends again; anything else is cash.
bool sendsAgain(bool otp) {
  return otp ? db::fieldGetByName("OT11").numOr(0) == 0 : db::fieldGetByName("HIBAK").textOr() == "00";
}

}  // namespace

// ---------------------------------------------------------------- layout

_OTP_UJRA::_OTP_UJRA(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                     std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{170, 54}),
                      size.value_or(gui::Size{701, 367}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("otp_ujra");
  broz = tableBrowse({8, 56}, {588, 276});
  g_ren = button({620, 180}, {64, 24}, "~Jel váltás");
  g_meg = button({272, 16}, {100, 24}, "~Kilépés");
  pbHelp = helpButton({660, 12});
  pbHelp->setCaption("x");
}

gui::Window& _OTP_UJRA::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {broz, g_ren, g_meg, pbHelp});
  return *this;
}

// ---------------------------------------------------------------- logic

OTP_UJRA::OTP_UJRA(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : _OTP_UJRA(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), otp_(otpFormat()) {
  setTitle(kTitle);
  on.close = [this](const Args&) {
    EndDialog();
    return Value();
  };
  broz->ConnectDb(db::SELECT());
  broz->EnableSearch(Value(true));
  broz->type = 12;
  broz->hScroll = false;
  broz->on.itemSelected = [this](const Args&) {
    jelzes();
    return Value();
  };
  const Value none;
  const bool otp = otp_;
  const auto column = [&none](const char* heading, Value content, int width) {
    return Value::array({Value(heading), std::move(content), none, Value(width)});
  };
  // A giro item's amount is kept as digits in a text field: read as every other reader of it
  // reads it (the task checked each before the browse opened; one another workstation spoilt
  // since shows what the file holds, never the digits it begins with).
  const Value amount = otp ? Value("OT3") : Value::block([](const Args&) {
    const std::string kept = db::fieldGetByName("TFT").textOr();
    const auto n = bankNumber(kept);
    return n ? Value(*n) : Value(kept);
  });
  const Value fate = Value::block([otp](const Args&) { return Value(sendsAgain(otp) ? kSendAgain : kPayInCash); });
  broz->AddColumnDB(Value::array({column("Név", Value(otp ? "OT8" : "TNEV"), 15),
                                  column("Azonosító", Value(otp ? "OT6" : "TAZON"), 7), column("Ft", amount, 7),
                                  column("Megjegyzés", Value(otp ? "OT13" : "TMAS4"), 14), column("jelzés", fate, 9)}));
  g_ren->Activate(action([this] { jelzes(); }));
  g_meg->Activate(action([this] { EndDialog(); }));
  pbHelp->mutat = "o_ujra";
}

void OTP_UJRA::jelzes() {
  db::DBSELECTAREA(broz->DbSelect());
  if (!db::DBEOF()) {
    const bool again = sendsAgain(otp_);
    kerno::REC_LOCK();
    if (otp_)
      db::fieldPutByName("OT11", Value(again ? 1 : 0));
    else
      db::fieldPutByName("HIBAK", Value(again ? "AA" : "00"));
    db::DBCOMMIT();
    db::DBUNLOCK();
  }
  db::DBSELECTAREA("ELUTASIT");
  broz->refreshall();
  SetFocus(Value(broz));
}

void ELUT_KARB() {
  if (shell::MENUTILT()) return;
  const bool otp = otpFormat();
  // (Older data another workstation's protected task holds: read by that task, and the
  // table's own rows shown meanwhile.)
  std::string notNow;
  const bool records = convertOldDebits(&notNow);
  if (otp)
    kerno::NYIT(Value(0), "elutasit");
  else
    kerno::NYIT(Value(0), "elutgiro", std::nullopt, std::string("ELUTASIT"));
  // A debit an earlier charging run left to cash stays here until its invoice is paid.
  if (records) {
    for (const char* t : {"szlafej", "atorzs"}) shell::MYSELECT(t);
    reachCashLeft(otp);
  }
  db::DBSELECTAREA("ELUTASIT");
  // Every giro item's amount is a number, or the table's damage, told before anything shows.
  if (!otp)
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) (void)keptBankNumber(db::fieldGetByName("TFT").textOr(), "TFT");
  db::DBGOTOP();
  if (db::DBEOF()) {
    kerno::HIBAUZ("Nincs elutasított tététel!");
  } else {
    auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
    company::runCentred(std::make_shared<OTP_UJRA>(gui::AppDesktop(), app));
    shell::EESEMIR(std::string("A"), std::string(kTitle));
  }
  db::DBCLOSEALL();
  shell::MENUIR();
}

const platform::ClassInfo& _OTP_UJRA::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_OTP_UJRA", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}
const platform::ClassInfo& OTP_UJRA::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("OTP_UJRA", {&_OTP_UJRA::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::bank
