#pragma once
// The repair of the persons' running balances.

#include <functional>
#include <string>

namespace dorvanw {

// The computation of PEGYJAV over every person of atorzs, with szlafej (order 6, by person)
// and befizet (by person) open: the invoiced total and count without statuses 3 and 8, the
// paid total and count, written under each person's lock. step gets the person's number.
// All of it, with the event line (kind "A", "": none), is one unit of the journal over the
// persons' table held: undone whole by the next start when broken off.
void recomputePersonBalances(const std::function<void(long)>& step = {}, const std::string& event = {});

// PEGYJAV(): menu task. After the question "Indulhat a partner egyenleg újraszámolása? "
// rebuilds, for every person, the invoiced total and count (invoice headers except the
// cancelled originals, status 3, and storno invoices, 8) and the paid total and count from
// the payments, overwriting PASZKI, PADBKI, PASZBE, PADBBE under each record's lock, and
// logs "Partner egyenleg újraszámolása".
void PEGYJAV();

}  // namespace dorvanw
