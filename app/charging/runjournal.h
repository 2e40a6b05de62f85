#pragma once
// The journal of a charging run, "terheles.jnl" in the data directory. A run writes person
// after person; the writes of one person (and of one rejected debit, and the closing steps)
// form a unit. Before its first write a unit is opened in the journal; before a record is
// changed its old contents go in, after a record is appended its number goes in; once the
// unit's writes are in the files the unit is closed. A run that was killed leaves its
// journal behind: the next run undoes the open unit and finishes the period.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/time/date.h"

namespace dorvanw::charging {

class RunJournal {
 public:
  // What an unfinished run left: its period, the year of its marks, the invoice numbers
  // it took (the open unit's included) and the figures it had reached after the last
  // closed unit.
  struct Pending {
    platform::Date kezd, veg;
    std::string year;
    std::vector<double> invoices;
    int wot2 = 0;
    bool volt = false;
    platform::Date wtvzar;
  };

  RunJournal();  // in the data directory (pub_ut)
  // The run the journal describes, when one was broken off.
  std::optional<Pending> unfinished() const;
  // Undoes the writes of the open unit (the run's tables open under their aliases); an
  // invoice number it took is given back when no later one was taken.
  void undoOpenUnit();

  void start(platform::Date kezd, platform::Date veg, const std::string& year);
  void begin();
  // The current record of the selected area is about to change.
  void before();
  // The current record of the selected area was just appended.
  void appended();
  // The invoice number the unit took.
  void number(double taken);
  void done(int wot2, bool volt, platform::Date wtvzar);
  // The run is complete: the journal goes.
  void finish();

  // Called at each journalled write, before it is made; tests stop a run there.
  static std::function<void()>& onWrite();

 private:
  void add(const std::string& line);
  std::vector<std::string> lines() const;
  std::string path_;
};

}  // namespace dorvanw::charging
