#pragma once
// Date and period functions: weekday with Monday first, Easter and Whit Monday, month
// periods ("yyyymm"), month bounds, hour-minute texts ("h:mm") and decimal hours; and the
// checks of a keyed target year and target period.

#include <array>
#include <functional>
#include <optional>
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

// The one-value input dialog (ADATBE) as the input operations call it: the arguments in
// its order; the answer is the value entered, NIL on cancel. The dialog layer installs the
// dialog; until one is installed every input is cancelled (NIL), so nothing is pretended.
struct ValueInputRequest {
  std::string text, label;
  platform::Value value;
  std::string picture;
  int length = 0;
  platform::Value valid;  // block called with the entry field; NIL accepts every value
  platform::Value help;
  bool buttons = true;
  platform::Value unreadable;
  // The input dialog tells a refused value in its own error box; false where the
  // validation block tells the user itself.
  bool ownErrorMessage = false;
  // The text of that error box; empty: the dialog's own ("Helytelen adatbevitel!").
  std::string errorText;
};
using ValueInput = std::function<platform::Value(const ValueInputRequest&)>;
// Installs the dialog (empty: none); returns the previous one.
ValueInput setValueInput(ValueInput input);

// The target year: the year text entered, four blanks on cancel.
std::string TEVBE(const std::optional<std::string>& year = std::nullopt, bool puresis = false,
                  const std::optional<std::string>& text = std::nullopt,
                  const std::optional<std::string>& label = std::nullopt);
// The target period ("yyyymm"): as entered, six blanks on cancel. valid: a block called
// with the entry field; by default one that calls TDATBEELL.
std::string TDATBE(const std::optional<std::string>& period = std::nullopt,
                   const std::optional<std::string>& text = std::nullopt,
                   const std::optional<std::string>& label = std::nullopt, const platform::Value& valid = {});
// One date: as entered, the empty date on cancel.
platform::Date DATUMBE(const std::optional<std::string>& text = std::nullopt,
                       const std::optional<std::string>& label = std::nullopt,
                       const std::optional<platform::Date>& date = std::nullopt);

// Checks of the keyed year and period. `field` is the entry field (an object answering
// GetData) or the value itself. A failed check shows its message with HIBAUZ and gives false.
bool TEVBEELL(const platform::Value& field, bool puresis = false);
bool TDATBEELL(const platform::Value& field);

}  // namespace kerno
