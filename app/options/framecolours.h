#pragma once
// The four frame colours of entry fields in the settings file ([Color]) and in the run's
// memvars, with the colours a settings file without them stands for: the library's own
// frames (the background for an ordinary field, green for the current one, yellow for a
// required one) and red for a field whose data failed. They differ from one another, so a
// new installation's settings pass the options dialog's check as they are.

#include <array>
#include <string>

#include "platform/text/numbers.h"
#include "platform/text/strings.h"

namespace dorvanw::options {

struct FrameColour {
  const char* key;     // [Color] entry
  const char* memvar;  // the run's copy
  long delivered;      // what a missing or empty entry stands for
};

// In the order of the options dialog's boxes: ordinary, current, required, failed field.
inline constexpr std::array<FrameColour, 4> kFrameColours{{{"DefaultColor", "xdefault_col", -34},
                                                           {"FocusColor", "xfocus_col", 5},
                                                           {"RequiredColor", "xrequired_col", 7},
                                                           {"ErrorColor", "xerror_col", 3}}};

// The colour an entry's text gives: its number, or the delivered colour when it is empty.
inline long frameColourOf(const std::string& entry, const FrameColour& c) {
  const std::string t = platform::ALLTRIM(entry);
  return t.empty() ? c.delivered : static_cast<long>(platform::VAL(t).numOr(0));
}

}  // namespace dorvanw::options
