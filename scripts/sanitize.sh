#!/usr/bin/env bash
# Builds every suite with AddressSanitizer and UndefinedBehaviorSanitizer (RelWithDebInfo)
# into a build folder of its own and runs them all: a memory fault, an undefined behaviour
# or a leak of the project's own code fails its suite with the report. Leaks of the system's
# libraries (Qt, fontconfig) are left out by scripts/lsan.supp. Run it before landing a
# change in platform/ or in a task's writes.
# Usage: scripts/sanitize.sh [build-dir [ctest arguments...]]   (default build-asan)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-asan}
[ $# -gt 0 ] && shift
DORVAN_BUILD_TYPE=RelWithDebInfo DORVAN_CMAKE_OPTIONS="-DDORVAN_SANITIZE=ON ${DORVAN_CMAKE_OPTIONS:-}" \
  "$root/scripts/setup.sh" "$build"
cd "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
