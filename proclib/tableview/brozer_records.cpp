// The viewer's record work: the field edit dialog, delete and recall, append, the two
// settings of the record work and the refresh interval.

#include "classlib/sle/kvsle.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workarea.h"
#include "platform/gui/menu.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/reclock.h"
#include "proclib/tableview/brozer.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/listbox/kvmle.h"
#include "proclib/tableview/memobe.h"

namespace kerno {

using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {

// The input picture and length of a field's value in the one-value dialog.
std::pair<std::string, int> inputPicture(const db::FieldSpec& f, const Value& v) {
  switch (v.kind()) {
    case platform::Kind::Number:
      if (f.dec > 0)
        return {std::string(size_t(std::max(0, f.len - f.dec - 1)), '9') + "." + std::string(size_t(f.dec), '9'), f.len};
      return {std::string(size_t(f.len), '9'), f.len};
    case platform::Kind::Logical: return {"Y", 2};
    case platform::Kind::Date: return {"@D", 10};
    default: return {std::string(size_t(std::max(1, f.len)), 'X'), f.len};
  }
}

}  // namespace

void BROZER::szerkeszt() {
  auto* w = area();
  if (!w || obrowse->colCount() == 0) {
    focusGrid();
    fris_mehet = true;
    return;
  }
  command([&] {
    // Columns follow the fields that have one; find the field of the current column.
    const std::string heading = obrowse->GetColumn(obrowse->colPos())->heading();
    const int n = w->fieldPos(heading);
    if (n == 0) return;
    const db::FieldSpec& f = astruct[size_t(n - 1)];
    const Value current = w->fieldGet(n);
    auto self = std::static_pointer_cast<gui::Window>(shared_from_this());
    Value result;
    if (f.type == 'M') {
      auto dlg = std::make_shared<MEMOBE>(self, self);
      dlg->SetModal();
      dlg->Center(self);
      dlg->create();
      dlg->wmemo->SetData(Value(current.textOr()));
      if (csakolv) dlg->rendben->Disable();
      result = dlg->ShowModal();
    } else {
      const auto [picture, length] = inputPicture(f, current);
      result = ADATBE(Value("Kérem az új adatot"), Value("Bekérés:"), current, Value(picture), Value(double(length)),
                      Value(), Value(), Value(true), Value(), Value(), Value(), Value(platform::ObjectPtr(self)));
    }
    if (result.isNil() || csakolv) return;
    REC_LOCK();
    w->fieldPut(n, result);
    w->unlock();
    obrowse->RefreshCurrent();
  });
}

void BROZER::torol() {
  auto* w = area();
  if (!w || w->eof()) return;
  command([&] {
    auto self = Value(platform::ObjectPtr(shared_from_this()));
    if (w->deleted()) {
      if (rakerd && !DONTES("Valóban helyreállítja?", std::string("Rekord helyreállítása"), false, self)) return;
      REC_LOCK();
      w->recall();
    } else {
      if (rakerd && !DONTES("Valóban törölni kívánja?", std::string("Rekord törlése"), false, self)) return;
      REC_LOCK();
      w->deleteRecord();
    }
    w->unlock();
    obrowse->RefreshAll();
    stabil();
  });
}

void BROZER::felvisz() {
  auto* w = area();
  if (!w) return;
  db::DBSELECTAREA("brozer_fil");
  ADD_REC();
  w->unlock();
  stabil();
  obrowse->RefreshAll();
  focusGrid();
}

void BROZER::toroltek(int item, const std::shared_ptr<gui::VygMenu>& menu) {
  checked = !checked;
  if (menu) menu->checkItem(item, checked);
  platform::settings().set(platform::set::Deleted, Value(checked));
  stabil();
  obrowse->RefreshAll();
  focusGrid();
}

void BROZER::rakerdall(int item, const std::shared_ptr<gui::VygMenu>& menu) {
  rakerd = !rakerd;
  if (menu) menu->checkItem(item, rakerd);
}

void BROZER::autofris() {
  command([&] {
    Value seconds(double(fris_time / 100));
    for (;;) {
      const Value v = ADATBE(Value("Az automata frissités ideje mésodpercben ( ha = 0, nincs automata frissités )"),
                             Value("másodperc:"), seconds, Value("99999"), Value(5), Value(), Value(), Value(true),
                             Value(), Value(), Value(), Value(platform::ObjectPtr(shared_from_this())));
      if (!v.isNumber()) return;
      seconds = v;
      const double s = v.num();
      if (s > 150) {
        MYMSGBOX("Ilyen nagy időnek sok értelme nincs, inkább állitsd le!", std::string("Figyelem!"),
                 Value(platform::ObjectPtr(shared_from_this())));
        continue;
      }
      if (s < 0) {
        HIBAUZ("Na NE! Negatív idő!");
        continue;
      }
      if (s == 0) {
        if (fris_time == 0) continue;
        ot1.leall();
        fris_time = 0;
        return;
      }
      const bool wasOff = fris_time == 0;
      fris_time = int(s * 100);
      if (wasOff) ot1.indul();
      return;
    }
  });
}

}  // namespace kerno
