#pragma once
// The earlier data of a person: the rows of one dated setting in archivt turned into lines
// with their validity periods, for the list beside the date fields of the person form.

#include <string>
#include <vector>

#include "app/persons/persontask.h"
#include "platform/time/date.h"

namespace dorvanw::persons {

// The setting kinds of archivt.
inline constexpr const char* kFeeType = "ETKEZES";
inline constexpr const char* kMealDiscount = "ETKEBIZ";
inline constexpr const char* kDelivery = "EBEDSZA";
inline constexpr const char* kDeliveryDiscount = "EBEDBIZ";

struct EarlierData {
  platform::Date latest;           // the newest valid-from date; empty without rows
  std::vector<std::string> lines;  // the caption, then the periods newest first
};

// FELRE(kind, caption): the rows of the kind of the person under the pointer of atorzs, read
// from the selected area (archivt). A line is "from - to (value)name": the last day of a
// period is the day before the next row's date, blank on the newest; the name is the fee
// type's (terites), the delivery choice's ("hiba!" when none has the code) or the discount
// choice's ("hiba!" for a number that is none of the five).
EarlierData FELRE(const std::string& kind, const std::string& caption, const PersonTask& task);

}  // namespace dorvanw::persons
