#pragma once
// The data-link mixin of the controls that carry a bound value (group boxes, grids, the
// library's edit controls): a block that reads and writes the value, the value being
// edited, and whether the user changed it. Registered under its runtime name so that the
// class library's tests by name ("DataRef") find it among a class's parents.

#include "platform/core/object.h"

namespace platform::gui {

class DataRef {
 public:
  DataRef() = default;
  virtual ~DataRef() = default;

  // {|value| ...}: called without an argument to read the value, with one to write it.
  Value dataLink;
  // Set by the control when the user changes the value; SetData and GetData clear it.
  bool changed = false;

  // Shows a value: the given one, or (NIL) the one the data link reads. Answers it.
  virtual Value SetData(const Value& v = {});
  // The value being edited, written through the data link when there is one.
  virtual Value GetData();

  // The value shown (a control keeps it in its widget).
  virtual Value dataBuffer() const { return buffer_; }
  virtual void setDataBuffer(const Value& v) { buffer_ = v; }

  static const ClassInfo& staticClassInfo();

 private:
  Value buffer_;
};

}  // namespace platform::gui
