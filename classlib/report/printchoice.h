#pragma once
// The printer choice dialog shared by the report window and the application printer: a
// list of printer names with OK and Cancel; OK (or a double click) asks the caller to
// create the chosen printer and closes only when that succeeds.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/printer.h"

namespace vexa2 {

class kvListBox;

// Sets a busy flag for a scope and clears it however the scope is left.
class BusyFlag {
 public:
  explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyFlag() { flag_ = false; }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

 private:
  bool& flag_;
};

// Shows the dialog over the application window with the names (the entry equal to current
// selected, the last of equal ones); true when OK ended it.
bool printerChoice(const std::vector<std::string>& names, const std::string& current,
                   const std::function<bool(kvListBox&)>& create);
// A printer created for the entry chosen in the list; nullptr, after the error box of a
// printer that cannot be initialised, when it fails.
std::shared_ptr<platform::print::Printer> createChosenPrinter(kvListBox& list);

}  // namespace vexa2
