// DorvanW: meal-fee accounts for school, municipal and care kitchens.

#include <cstdio>

#include "classlib/vexa2.h"
#include "proclib/kerno.h"

int main() {
  std::printf("DorvanW (KERNO %s, VEXA2 %s)\n", kerno::libraryVersion(), vexa2::libraryVersion());
  return 0;
}
