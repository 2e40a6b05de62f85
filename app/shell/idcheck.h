#pragma once
// Checks of Hungarian identity numbers, reachable by name from menu texts. Each answers
// "" when the number passes, else the message of the first rule it breaks, ready to show.
// Characters are taken by position from the text as given (a leading blank counts as a
// character worth 0); only the length rule trims the text.

#include <string>

namespace dorvanw::shell {

// ADOAZJEL(text): personal tax identifier: ten digits, the first 8, the tenth the weighted
// sum (weights 1..9) modulo 11, a remainder of 10 counting as 0.
std::string ADOAZJEL(const std::string& text);
// TAJELL(text): social-security number: nine digits, the ninth the sum of the first eight
// weighted 3, 7, 3, 7, ... modulo 10.
std::string TAJELL(const std::string& text);

// Registers both for evaluated texts. Safe to call again.
void registerIdCheckFunctions();

}  // namespace dorvanw::shell
