/*
 * Keeps the organisation record and the public memvars made from it in step. openCompanyRecord
 * leaves the record current, and fillOrganisationName and loadRunSettings then work on the
 * selected area without opening anything. CEGFRISSIT reloads the memvars and builds the window
 * title from them.
 */
#include "app/company/runsettings.h"

#include "classlib/appsvc/app.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/window.h"
#include "platform/text/strings.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::company {

namespace db = platform::db;
using platform::Value;

void openCompanyRecord() {
  kerno::NYIT(Value(0), "cnev");
  // This test runs without a lock; it is repeated under the lock, where a record added meanwhile
  // stops a second append.
  if (db::LASTREC() == 0 || db::DBEOF()) {
    kerno::FIL_LOCK();
    db::DBGOTOP();
    if (db::DBEOF()) kerno::ADD_REC();
    db::DBUNLOCK();
    db::DBGOTOP();
  }
}

bool fillOrganisationName(const std::string& name) {
  if (name.empty() || db::DBEOF() || !platform::ALLTRIM(db::fieldGetByName("CEGNEV").textOr()).empty()) return false;
  kerno::REC_LOCK();
  // Another workstation may have written it meanwhile.
  const bool empty = platform::ALLTRIM(db::fieldGetByName("CEGNEV").textOr()).empty();
  // The second reading decides, so a name written by someone else between the first test and the
  // lock is kept.
  if (empty) {
    db::fieldPutByName("CEGNEV", Value(platform::LEFT(name, 70)));
    db::DBCOMMIT();
  }
  db::DBUNLOCK();
  return empty;
}

void loadRunSettings(const std::optional<std::string>& bank) {
  auto field = [](const char* name) { return db::fieldGetByName(name); };
  platform::setPub("pub_tulaj", Value(platform::ALLTRIM(field("CEGNEV").textOr())));
  platform::setPub("pub_toki", Value(field("TOKI").logicalOr(false)));
  // Unlike the logical fields around it, CSAKEZ is text: just "I" gives true, and a blank or other
  // value gives false.
  platform::setPub("pub_csakez", Value(field("CSAKEZ").textOr() == "I"));
  platform::setPub("pub_direct", Value(field("DIREKT").logicalOr(false)));
  platform::setPub("pub_gulardut", Value(platform::ALLTRIM(field("CKUT").textOr())));
  // A given kind is taken as it is, without padding, so the caller supplies it in its full form.
  platform::setPub("pub_bank", Value(bank ? *bank : platform::PADR(field("BANKTIP").textOr(), 4)));
  platform::setPub("pub_kedvkell", Value(field("KEDVKELL").logicalOr(false)));
  platform::setPub("pub_rezsi", Value(field("REZSI").logicalOr(false)));
  platform::setPub("pub_tkod", Value(platform::PADR(field("TKOD").textOr(), 1)));
  platform::setPub("pub_szlaw", Value(field("NUL").logicalOr(false)));
}

std::string refreshedTitle() {
  auto text = [](const char* name) {
    const auto v = platform::memvarGet(name);
    return v ? v->textOr() : std::string();
  };
  // A ten-character name gets 20 blanks on each side. A memvar that does not exist counts as empty
  // text.
  return text("pub_rendsz") + " " + text("pub_ver") + "    " +
         platform::PADC(platform::LEFT(platform::ALLTRIM(text("pub_tulaj")), 50), 50);
}

void CEGFRISSIT(const std::string& bank) {
  // The memvars must be loaded first, because the title takes the owner's name from pub_tulaj.
  loadRunSettings(bank);
  if (auto app = std::dynamic_pointer_cast<platform::gui::Window>(vexa2::GETAPP())) app->setCaption(refreshedTitle());
}

}  // namespace dorvanw::company
