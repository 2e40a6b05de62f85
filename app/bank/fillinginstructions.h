#pragma once
// The page of filling instructions that goes with the direct-debit authorization form: fixed
// texts only, word-wrapped once per run and copied onto every later instructions page.

#include "app/bank/authorizationforms.h"

namespace dorvanw::bank {

// OTPSZERUTM(): begins a new page of the run's list and, the first time in the run, records
// the instructions into the run's instructions fragment; the caller then places it.
void OTPSZERUTM(AuthorizationRun& run);

}  // namespace dorvanw::bank
