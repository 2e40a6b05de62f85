#pragma once
// The meal tickets: one small ticket for every meal a person ordered on a day of the period,
// for the groups of one site, one group or one person, three to a row and eight rows to a
// page, each person on pages of their own, drawn on the graphic list (whatever the
// text-list setting) and shown in its preview; the run goes into the event log.

#include <string>

#include "app/common/urlap.h"

namespace dorvanw::orderlists {

// The ticket's large meal letter of a slot "1" to "5" (R, T, E, U, V) and the day names
// as the ticket prints them (right-aligned in eight characters; Thursday has nine).
std::string mealLetter(const std::string& slot);
std::string ticketDayName(platform::Date day);
// The menu name as the ticket prints it: upper case, trimmed, padded on the left to 8.
std::string ticketMenuName(const std::string& name);

// JEGYLIS(mode, context): mode 11 the tickets of the site ctx.mtelep (its groups in
// ctx.mikod), 12 of the group ctx.kulcs, 13 of the person ctx.kulcs. The caller has opened
// igtorzs, atorzs, menu and igenylo and runs the status-bar progress, which stops once the
// tickets are gathered. 0.
int JEGYLIS(int mode, const UrlapContext& ctx);

}  // namespace dorvanw::orderlists
