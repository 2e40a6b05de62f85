// The program's tests run on one day, at noon of the day the run starts.
#include "pinnedday.h"

DORVAN_PIN_TEST_DAY();
