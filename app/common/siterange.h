#pragma once
// The one rule by which the lists select persons by a range of site codes. Sites are
// optional: a meal group may have none, and its persons then carry a blank site code. The
// range a list starts with ("00" to "99", or blank to "99") must take every person, those
// without a site too.

#include <string>

namespace dorvanw {

// Whether the site code lies in the range from..to (codes compared as text, both ends
// included). A blank site stands before every code: a range that starts at the first code
// ("00") or at a blank takes it in, any other range leaves it out.
inline bool siteInRange(const std::string& site, const std::string& from, const std::string& to) {
  const bool blank = site.find_first_not_of(' ') == std::string::npos;
  if (blank) return (from.find_first_not_of(' ') == std::string::npos || from <= "00") && from <= to;
  return site >= from && site <= to;
}

}  // namespace dorvanw
