#pragma once
// The working period the period dialog remembers, the closing day up to which orders and
// fees are final, and the n-th bank day of the calendar.

#include <array>
#include <optional>
#include <string>

#include "platform/time/date.h"

namespace dorvanw {

// DATOLV(kezd, veg): the stored working period (E_KEZD, E_VEG of paramet). Opens paramet
// for the read when it is not open (and closes it again). True.
bool DATOLV(platform::Date& kezd, platform::Date& veg);
// DATIR(kezd, [veg]): stores the working period under the record lock; E_VEG only when an
// end is given. True.
bool DATIR(platform::Date kezd, std::optional<platform::Date> veg = std::nullopt);

// HATARIDO([person]): {first day that may still change, closing day}. Without a person from
// TVZAR of paramet (opened when not open, then left open); with one from the person's
// billing lines in inka (open in the caller): the day after the last finalised line, or
// 2000.01.01 / 1999.12.31 when the person's first line is open or there is none.
std::array<platform::Date, 2> HATARIDO(const std::optional<std::string>& person = std::nullopt);

// KER_BNAP(days, start, b_ig): the days-th working day ("." in STNAP of bnap, open in the
// caller) counted from start, start included, into b_ig. 0 days: b_ig = start. A start
// month the calendar lacks shows "Nincs a Naptárban ilyen dátum!" and leaves b_ig; a
// calendar that ends too early gives the empty date. False in both cases.
bool KER_BNAP(int days, platform::Date start, platform::Date& b_ig);

// Whether the day is a working (bank) day, its letter in the calendar bnap "."; nullopt
// for a month the calendar lacks. bnap is opened for the look-up when it is not open.
std::optional<bool> bankDay(platform::Date day);

}  // namespace dorvanw
