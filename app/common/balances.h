#pragma once
// The repair of the persons' running balances.

namespace dorvanw {

// PEGYJAV(): menu task. After the question "Indulhat a partner egyenleg újraszámolása? "
// rebuilds, for every person, the invoiced total and count (invoice headers except the
// cancelled originals, status 3, and storno invoices, 8) and the paid total and count from
// the payments, overwriting PASZKI, PADBKI, PASZBE, PADBBE under each record's lock, and
// logs "Partner egyenleg újraszámolása".
void PEGYJAV();

}  // namespace dorvanw
