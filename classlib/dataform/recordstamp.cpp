#include "classlib/dataform/recordstamp.h"

#include "platform/db/dbfuncs.h"

namespace vexa2 {

namespace db = platform::db;
using platform::Value;

namespace {

// Shows a value of the record; a control that looks something up elsewhere leaves the
// record's work area selected again.
void showField(const kvRecordStamp::Field& f) {
  if (!f.show) return;
  const int area = db::SELECT();
  f.show(db::fieldGetByName(f.name));
  db::DBSELECTAREA(area);
}

}  // namespace

void kvRecordStamp::Show() const {
  for (const Field& f : fields_) showField(f);
}

void kvRecordStamp::Take() {
  values_.clear();
  area_ = db::SELECT();
  recno_ = db::DBEOF() ? 0 : db::RECNO();
  for (const Field& f : fields_) values_.push_back(db::fieldGetByName(f.name));
}

void kvRecordStamp::Goto() const {
  if (!Taken()) return;
  db::DBSELECTAREA(area_);
  // Even on the record already current: the move reads it anew, another workstation's
  // write included.
  db::DBGOTO(recno_);
}

std::vector<const kvRecordStamp::Field*> kvRecordStamp::Changed() const {
  std::vector<const Field*> out;
  if (!Taken()) return out;
  Goto();
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (!values_[i].identical(db::fieldGetByName(fields_[i].name))) out.push_back(&fields_[i]);
  return out;
}

bool kvRecordStamp::Deleted() const {
  if (!Taken()) return false;
  Goto();
  return db::RECNO() != recno_ || db::DELETED();
}

std::string kvRecordStamp::Question(const std::vector<const Field*>& changed) {
  std::string names;
  for (const Field* f : changed) names += (names.empty() ? "" : ", ") + (f->caption.empty() ? f->name : f->caption);
  return "A rekordot közben megváltoztatta egy másik munkahely: " + names +
         ".\r\rMegtartja a másik munkahely változtatását (a változott adatokat újra beolvasom, a többi beírt "
         "adat megmarad, és újra menthet), vagy felülírja a most látott adatokkal?";
}

std::string kvRecordStamp::DeletedText() {
  return "A rekordot közben törölte egy másik munkahely, a változtatást nem mentettem!";
}

kvRecordStamp::Outcome kvRecordStamp::Settle(const std::function<bool(const std::string&)>& ask,
                                             const std::function<void(const std::string&)>& tell) {
  if (!Taken()) return Outcome::Write;
  if (Deleted()) {
    tell(DeletedText());
    return Outcome::Deleted;
  }
  const std::vector<const Field*> changed = Changed();
  if (changed.empty()) return Outcome::Write;
  // The values the question is about: what is overwritten is these, not a later change.
  std::vector<Value> seen;
  for (const Field& f : fields_) seen.push_back(db::fieldGetByName(f.name));
  if (ask(Question(changed))) {
    values_ = std::move(seen);
    Goto();
    return Outcome::Write;
  }
  // What changed by now, which may be more than the question named.
  for (const Field* f : Changed()) showField(*f);
  Goto();
  Take();
  return Outcome::Reread;
}

}  // namespace vexa2
