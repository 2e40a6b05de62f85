/*
 * Builds the unit list's rows from the drives and turns a row's caption back into a folder, so the
 * two must agree on how a caption begins. The link test reads its settings from memvars at each
 * call. The exclusive holds live in a vector the caller owns, filled one table at a time and
 * emptied by closeAreas().
 */
#include "app/upkeep/units.h"

#include "app/common/formlayout.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/table/neterr.h"

namespace dorvanw::upkeep {

using platform::Value;

Value mentesiEgysegek(const std::vector<vexa2::DriveInfo>& drives) {
  Value items = Value::array();
  bool belso = false;
  for (const auto& d : drives) {
    const std::string name = platform::UPPER(d.drive);
    if (d.type == vexa2::drive::Removable && name != "A:" && name != "B:") {
      // The drive has to come first: egysegMappa() cuts two characters, so "E: (Cserélhető lemez)"
      // gives "E:\".
      items.items().push_back(Value::array({Value(d.drive + " (Cserélhető lemez)"), Value(2)}));
    } else if ((d.type == vexa2::drive::Fixed || d.type == vexa2::drive::Remote) && !belso) {
      items.items().push_back(Value::array({Value(kBelsoMentes), Value(0)}));
      belso = true;
    }
  }
  return items;
}

std::string pubSzoveg(const char* name) {
  const auto v = platform::memvarGet(name);
  return v && v->isText() ? v->text() : std::string();
}

std::string egysegMappa(const std::string& caption) {
  if (caption.compare(0, 2, "Be") == 0) return pubSzoveg("pub_mentut");
  return caption.substr(0, 2) + "\\";
}

bool gulardKapcsolt() {
  // A missing pub_csakez counts as .F., but a missing pub_direct means not linked.
  const auto csakez = platform::memvarGet("pub_csakez");
  const auto direct = platform::memvarGet("pub_direct");
  return !(csakez && csakez->logicalOr(false)) && direct && direct->logicalOr(false) &&
         !platform::ALLTRIM(pubSzoveg("pub_gulardut")).empty();
}

Value unitDialogColours(Value presParam) {
  namespace pp = platform::gui::pp;
  // A NIL or other non-array argument is replaced, so the pushes below always have an array.
  if (!presParam.isArray()) presParam = Value::array();
  presParam.items().push_back(Value::array({Value(pp::Bg), Value(15)}));
  presParam.items().push_back(Value::array({Value(pp::Fg), Value(1)}));
  return withFormFont(std::move(presParam));
}

void endUnitDialog(platform::gui::Window& dialog, const Value& result) {
  if (auto* d = dynamic_cast<vexa2::kvDialog*>(&dialog)) d->EndDialog(result);
  if (auto app = std::dynamic_pointer_cast<platform::gui::Window>(vexa2::GETAPP())) app->setInputFocus();
}

bool holdExclusively(const std::string& file, std::vector<int>& areas) {
  namespace db = platform::db;
  kerno::detail::BusyAsNetErr busy;
  db::DBSELECTAREA(0);
  // Cleared first, so an earlier open's error is not taken for this one's.
  db::NETERR(false);
  // The alias follows the count held: with two areas in the vector the next is HELD3.
  const bool ok = db::DBUSEAREA(false, std::nullopt, file, "HELD" + std::to_string(areas.size() + 1), false, true) &&
                  db::USED() && !db::NETERR();
  if (ok) areas.push_back(db::SELECT());
  return ok;
}

void closeAreas(std::vector<int>& areas) {
  namespace db = platform::db;
  for (int a : areas) {
    db::DBSELECTAREA(a);
    db::DBCLOSEAREA();
  }
  // Emptied so that a second call closes nothing and aliases restart at HELD1.
  areas.clear();
}

}  // namespace dorvanw::upkeep
