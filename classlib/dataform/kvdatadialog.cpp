#include "classlib/dataform/kvdatadialog.h"

#include "classlib/appsvc/objhelpers.h"
#include "classlib/controls/ctrlhelpers.h"
#include "classlib/dbserver/dbserver.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/events.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

template <class F>
bool kvDataDialog::inArea(F&& f) {
  if (!server_ || server_->dbSelect() <= 0) return false;
  const int previous = db::DBSELECTAREA(server_->dbSelect());
  f();
  db::DBSELECTAREA(previous);
  return true;
}

kvDataDialog& kvDataDialog::Connect(const std::shared_ptr<kvDbServer>& server, bool dbClose) {
  server_ = server;
  dbClose_ = dbClose;
  return *this;
}

kvDataDialog& kvDataDialog::Show() {
  if (Status() != 1) return *this;
  kvDialog::Show();
  if (!lBuild) {
    lBuild = true;
    ReadData();
    SetFocus(Value(GetFirstFocusCtrl()));
  }
  return *this;
}

std::vector<ObjectPtr> kvDataDialog::dataControls() {
  std::vector<ObjectPtr> out;
  for (const auto& c : GetEditControls(true)) {
    if (!c || c->isDerivedFrom("VygTreeView") || c->isDerivedFrom("VygBrowse")) continue;
    // A control keeps its link in the data-link mixin or in the window's callback slot.
    auto* ref = dynamic_cast<gui::DataRef*>(c.get());
    auto w = asWindow(c);
    if ((ref && ref->dataLink.isBlock()) || (w && w->on.dataLink)) out.push_back(c);
  }
  return out;
}

kvDataDialog& kvDataDialog::ReadData() {
  // Loading a control is no edit of the record.
  const bool suspended = lSuspendState;
  lSuspendState = true;
  for (const auto& c : dataControls())
    if (c->hasMethod("SetData")) c->send("SetData");
  lSuspendState = suspended;
  if (readOnly_)
    for (const auto& c : dataControls())
      if (auto w = asWindow(c)) w->disable();
  double state = 0;
  if (readOnly_) state = 5;
  else if (server_ && server_->Eof()) state = 3;
  SetChangeState(Value(state), Value(true));
  return *this;
}

kvDataDialog& kvDataDialog::SetReadOnly(bool on) {
  readOnly_ = on;
  return ReadData();
}

bool kvDataDialog::WriteData() {
  ObjectPtr failed;
  if (!ValidateAll(&failed)) {
    if (failed) gui::PostAppEvent(EvRefocus, Value(failed), Value(), shared_from_this());
    return false;
  }
  if (!server_) return false;
  const bool append = server_->Eof();
  bool ready = false;
  inArea([&] { ready = append ? db::DBAPPEND(false) : (db::DBRLOCKLIST().empty() ? db::DBRLOCK() : true); });
  if (!ready) return false;
  IsAppendMode(Value(append));
  const Value self{shared_from_this()};
  for (const auto& [c, appendOnly] : GetChangedCtrl(append)) {
    (void)appendOnly;
    if (WriteBlock.isBlock()) WriteBlock.eval(Args{self, Value(c), Value(append)});
    else if (c->hasMethod("GetData")) c->send("GetData");
  }
  if (PostWriteBlock.isBlock()) PostWriteBlock.eval(Args{self, Value(append)});
  inArea([] {
    db::DBCOMMIT();
    db::DBRUNLOCK();
  });
  IsAppendMode(Value(false));
  return true;
}

void kvDataDialog::destroy() {
  if (Status() != 1) return;
  kvDialog::destroy();
  if (dbClose_ && server_) server_->Close();
  server_ = nullptr;
}

// ---- the edit dialog

bool kvDataEditDialog::SetEditMode(bool on) {
  if (on == !readOnly_) return true;
  if (on) {
    bool locked = true;
    if (lEditLock && server_ && !server_->Eof()) inArea([&] { locked = db::DBRLOCK(); });
    if (!locked) return false;
    readOnly_ = false;
    for (const auto& c : dataControls())
      if (auto w = asWindow(c)) w->enable();
    SetChangeState(Value(0), Value(true));
  } else {
    inArea([] { db::DBRUNLOCK(); });
    for (const auto& c : dataControls())
      if (auto w = asWindow(c)) w->disable();
    readOnly_ = true;
    ReadData();
  }
  return true;
}

bool kvDataEditDialog::WriteData() {
  if (!kvDataDialog::WriteData()) return false;
  SetEditMode(false);
  return true;
}

kvDataEditDialog& kvDataEditDialog::UndoAll() {
  const double state = nChangeState;
  const bool suspended = lSuspendState;
  lSuspendState = true;
  for (const auto& c : dataControls())
    if (c->hasMethod("SetData")) c->send("SetData");
  lSuspendState = suspended;
  SetChangeState(Value(state == 4 ? 3.0 : 0.0), Value(true));
  return *this;
}

const platform::ClassInfo& kvDataDialog::staticClassInfo() {
  using platform::MessageFn;
  auto self = [](Object& o) -> kvDataDialog& { return dynamic_cast<kvDataDialog&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvDataDialog", {&kvDialog::staticClassInfo()})
          .method("Show", chainMethod<kvDataDialog>([](kvDataDialog& d, const Args&) { d.Show(); }))
          .method("ReadData", chainMethod<kvDataDialog>([](kvDataDialog& d, const Args&) { d.ReadData(); }))
          .method("WriteData", MessageFn([=](Object& o, const Args&) { return Value(self(o).WriteData()); }))
          .method("Server", MessageFn([=](Object& o, const Args&) { return objectValue(self(o).Server()); }))
          .done();
  return info;
}

const platform::ClassInfo& kvDataEditDialog::staticClassInfo() {
  using platform::MessageFn;
  auto self = [](Object& o) -> kvDataEditDialog& { return dynamic_cast<kvDataEditDialog&>(o); };
  static const platform::ClassInfo& info =
      platform::ClassDef("kvDataEditDialog", {&kvDataDialog::staticClassInfo()})
          .method("SetEditMode", MessageFn([=](Object& o, const Args& a) {
                    return Value(self(o).SetEditMode(a[0].logicalOr(false)));
                  }))
          .method("UndoAll", chainMethod<kvDataEditDialog>([](kvDataEditDialog& d, const Args&) { d.UndoAll(); }))
          .done();
  return info;
}

const platform::ClassInfo& KVDATADIALOG() { return kvDataDialog::staticClassInfo(); }
const platform::ClassInfo& KVDATAEDITDIALOG() { return kvDataEditDialog::staticClassInfo(); }

}  // namespace vexa2
