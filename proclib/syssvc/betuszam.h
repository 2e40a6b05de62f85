#pragma once
// BETUSZAM: a whole amount of money in Hungarian words, upper case, for invoices and the
// postal cheque. Every thousands group word that more words follow carries a hyphen, which
// the cheque form uses as its line-break point.

#include <string>

namespace kerno {

// 0 gives "nulla"; 1000 "EGYEZER"; 1500 "EGYEZER-ÖTSZÁZ"; 20000 "HÚSZEZER"; 120 "EGYSZÁZHUSZ".
// The callers pass whole amounts from 0 below 10^12: a fraction is dropped and the sign
// ignored; an amount of 10^12 or more has no words here and gives "".
std::string BETUSZAM(double n);

}  // namespace kerno
