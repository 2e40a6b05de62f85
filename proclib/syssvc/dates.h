#pragma once
// Date and period functions: weekday with Monday first, Easter and Whit Monday, month
// periods ("yyyymm"), month bounds, hour-minute texts ("h:mm") and decimal hours; and the
// checks of a keyed target year and target period.

#include <array>
#include <string>

#include "platform/core/value.h"
#include "platform/time/date.h"

namespace kerno {

// Monday 1 ... Sunday 7 (0 for the empty date).
int MYDOW(platform::Date d);
// {Easter Monday, Whit Monday} of the year.
std::array<platform::Date, 2> HUSVET(int year);

// The period of the month before / after ("199601" -> "199512" / "199602").
std::string ETIDO(const std::string& ptido);
std::string KTIDO(const std::string& ptido);
// The period of a date's year and month.
std::string D2TIDO(platform::Date pdatum);
// The date of day pnap of the period; the empty date when the month has no such day.
platform::Date TIDO2D(const std::string& ptido, int pnap = 1);
// The last / first day of the date's month.
platform::Date HOVEGE(platform::Date pdatum);
platform::Date HOELEJE(platform::Date pdatum);

// "1:30" -> 90: 60 times the number before the first ":" plus the last two characters.
int OP2P(const std::string& op);
// 125 -> " 2:05", -125 -> "-2:05": the hours right-aligned in the picture's hour width
// (the characters before its first ":"); hours wider than that are written in full.
std::string P2OP(double p, const std::string& ppic = "99:99");
// Decimal hours to whole minutes, halves away from zero (1.5 -> 90).
int TIZO2P(double tizo);
// Decimal hours as an hour-minute text (2.25 -> " 2:15"). 59.5 minutes or more carry into
// the hours; a negative amount takes the "-" of P2OP.
std::string TIZO2OP(double tizo, const std::string& ppic = "99:99");

// Checks of the keyed year and period. `field` is the entry field (an object answering
// GetData) or the value itself. A failed check shows its message with HIBAUZ and gives false.
bool TEVBEELL(const platform::Value& field, bool puresis = false);
bool TDATBEELL(const platform::Value& field);

}  // namespace kerno
