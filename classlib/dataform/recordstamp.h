#pragma once
// kvRecordStamp: what a record-bound form read, so that its save writes over the record only
// as it was then. A form takes the stamp when it reads the record into its controls; at the
// save, with the record locked (a record lock reads the record anew from the file), the stamp
// names the fields another workstation changed meanwhile, and the user chooses: keep the
// other's change and look again (the changed fields are shown anew in the form, the stamp
// taken again, nothing written), or overwrite. A record deleted meanwhile is never written.
//
// Only the fields the form shows and writes are stamped: the totals that payments and
// charging runs move on the same record are no concern of the form's save.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace vexa2 {

class kvRecordStamp {
 public:
  struct Field {
    std::string name;     // field of the table
    std::string caption;  // as the form labels it (empty: the field name)
    // Shows a value read anew in the form's control; empty: the field has no control.
    std::function<void(const platform::Value&)> show;
  };

  // A field shown as it is in a control that takes its value with SetData.
  template <class Control>
  static Field Shown(std::string name, std::string caption, std::shared_ptr<Control> control) {
    return {std::move(name), std::move(caption), [control](const platform::Value& v) { control->SetData(v); }};
  }

  // What the save may do after Settle.
  enum class Outcome {
    Write,    // nobody else changed the record, or the user chose to overwrite
    Reread,   // the user kept the other's change: the form shows it, nothing is written
    Deleted,  // another workstation deleted the record: nothing is written
  };

  kvRecordStamp() = default;
  explicit kvRecordStamp(std::vector<Field> fields) : fields_(std::move(fields)) {}

  // Shows every field of the current record of the selected work area in its control (a
  // form that reads the record through its stamp's fields).
  void Show() const;
  // Remembers the fields of the current record of the selected work area, with its area and
  // record number: the stamp checks that record, wherever the area stands at the save.
  void Take();
  bool Taken() const { return recno_ > 0; }
  long Recno() const { return recno_; }
  int Area() const { return area_; }
  // Selects the stamp's area and makes its record current (read anew from the file).
  void Goto() const;

  // The fields whose value on the stamped record is no longer the value taken, and whether
  // that record is deleted now. Both go to the record first (Goto): with the record locked,
  // what they answer holds until the write.
  std::vector<const Field*> Changed() const;
  bool Deleted() const;
  // Nothing has changed on the stamped record and it is there (or the stamp is untaken).
  bool Unchanged() const { return !Taken() || (!Deleted() && Changed().empty()); }

  // The question for changed fields: "A rekordot ... megváltoztatta ...: <captions>" and what
  // the answers do. `ask` answers true for overwrite.
  static std::string Question(const std::vector<const Field*>& changed);
  // The refusal for a record deleted meanwhile.
  static std::string DeletedText();

  // At the save, on the stamped record made current in its area (Goto): Write when nothing
  // of the stamp changed; when fields changed, asks (`ask` gets Question's text and answers
  // true for overwrite): Write, with the values overwritten taken as the stamp's (a later
  // check asks only about changes made after the question), or Reread after showing the
  // changed fields anew and taking the stamp again; Deleted (after `tell` got DeletedText)
  // when the record is deleted. An untaken stamp (a new record) is always Write and leaves
  // the selected area as it stands.
  Outcome Settle(const std::function<bool(const std::string&)>& ask,
                 const std::function<void(const std::string&)>& tell);

 private:
  std::vector<Field> fields_;
  std::vector<platform::Value> values_;
  int area_ = 0;
  long recno_ = 0;
};

}  // namespace vexa2
