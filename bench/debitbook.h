#pragma once
// A large kitchen's debit record book for the benchmarks of the actions that read it: a year
// of invoices' debits, twelve of each person, one in twelve of them a collected credit
// standing on a cancelled invoice; the book's size read from the environment.

#include <cstdlib>
#include <string>
#include <vector>

#include "appdata.h"
#include "platform/text/numbers.h"

namespace bench {

inline int envSetting(const char* name, int fallback) {
  return std::getenv(name) ? std::atoi(std::getenv(name)) : fallback;
}

inline std::string personCode(int i) { return platform::STRZERO(i, 5); }

// The persons such a book of `records` has.
inline int bookPersons(int records) { return (records + 11) / 12; }

// Record i (from 1) is of person 1 + (i - 1) % persons, made for and paying invoice i.
inline std::vector<apptest::Row> debitBook(int records, const std::string& year) {
  using platform::Value;
  const int persons = bookPersons(records);
  std::vector<apptest::Row> book;
  book.reserve(static_cast<std::size_t>(records));
  for (int i = 1; i <= records; ++i) {
    const bool credit = i % 12 == 0;
    book.push_back({{"TAZON", Value(personCode(1 + (i - 1) % persons))}, {"TFORMA", Value("O")},
                    {"TOSSZ", Value(1000.0)}, {"TSZLASZ", Value(static_cast<double>(i))}, {"TEPER", Value(year)},
                    {"TFSZLA", Value(static_cast<double>(i))}, {"TFEPER", Value(year)},
                    {"TALLAP", Value(credit ? "K" : "B")}});
  }
  return book;
}

}  // namespace bench
