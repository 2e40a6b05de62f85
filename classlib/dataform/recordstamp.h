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
  // Remembers the fields of the current record of the selected work area (its area and
  // record number with them).
  void Take();
  bool Taken() const { return recno_ > 0; }
  long Recno() const { return recno_; }

  // The fields whose value on the record of the stamp, current in the selected work area,
  // is no longer the value taken. Call it with the record locked. Nothing while another
  // record is current (the stamp is of a record the form no longer stands on).
  std::vector<const Field*> Changed() const;
  // Whether the stamped record, current in the selected work area, is deleted now.
  bool Deleted() const;

  // The question for changed fields: "A rekordot ... megváltoztatta ...: <captions>" and what
  // the answers do. `ask` answers true for overwrite.
  static std::string Question(const std::vector<const Field*>& changed);
  // The refusal for a record deleted meanwhile.
  static std::string DeletedText();

  // At the save, with the record locked in the selected work area: Write when nothing of the
  // stamp changed; when fields changed, asks (`ask` gets Question's text and answers true
  // for overwrite): Write, or Reread after showing the changed fields anew and taking the
  // stamp again; Deleted (after `tell` got DeletedText) when the record is deleted. An
  // untaken stamp (a new record), or one of a record that is not current, is always Write.
  Outcome Settle(const std::function<bool(const std::string&)>& ask,
                 const std::function<void(const std::string&)>& tell);

 private:
  std::vector<Field> fields_;
  std::vector<platform::Value> values_;
  long recno_ = 0;
};

}  // namespace vexa2
