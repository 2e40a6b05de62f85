#pragma once
// Small routines that no code of the program calls: the call texts and enabling
// expressions of the menu table reach them by name. Each one that selects another work
// area selects the caller's again before it returns.

#include <string>
#include <vector>

#include "platform/core/value.h"

namespace dorvanw::shell {

// CTSZ(text, n): three digits per character (its code plus its position), blanks replaced
// by letters that depend on their place; SZTC(digits, n) turns it back.
std::string CTSZ(const std::string& text, int n);
std::string SZTC(const std::string& digits, int n);
// STX(value, length, decimals): length blanks for 0, else STR(value, length, decimals).
std::string STX(double value, int length, int decimals);
// RKODMEGN(category, code, [trim]): the short name of a code of the generic code table
// (kodtar, which must be open), cut to the category's length RMH; sets the memvars e1 and
// e2 to the code's two values (0 when the code is missing).
std::string RKODMEGN(const std::string& category, const std::string& code, bool trim = false);
// TORLELOTT(category, code): the before-delete check of the code-table maintenance;
// refuses (.F.) a site code ("03") that still has a sumel row.
bool TORLELOTT(const std::string& category, const std::string& code);
// HJOG_KER(list, level): the three right levels as {text, number} pairs, or the name of
// one level ("1", "2", "3" by its first character), else 15 blanks.
platform::Value HJOG_KER(bool list, const std::string& level = {});
// SZ_IR(number): an eleven-digit personal number as 9-999999-9999.
std::string SZ_IR(const platform::Value& number);
// HASSUBDIR(mask): .T. when the listing of the mask (folders included) has a row whose
// name does not begin with "."; GETSUBDIR(mask): the folder rows so, sorted by name.
bool HASSUBDIR(const std::string& mask);
platform::Value GETSUBDIR(const std::string& mask);
// ATABLATOLT(year, month): the tax bands of a year, each {lowest, highest, tax below,
// rate}.
platform::Value ATABLATOLT(int year, int month);

// Registers these (and SZSZ, NEVE: the fields szsz and neve of the selected area) for
// evaluated texts.
void registerByNameRoutines();

}  // namespace dorvanw::shell
