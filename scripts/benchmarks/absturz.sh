#!/usr/bin/env bash
# Crash trials at every write and commit of a larger first import: the
# delivery is MASS times the test's (default 5) and every kill point is
# tried (SCHRITT 1), hundreds in all; BIS ends the trial at that point.
# SPEICHER names the storage: sqlite (default), postgresql (on a throwaway
# cluster started here and stopped at the end) or beide. Prints the points
# tried and the inconsistencies found, which must be 0.
#   [SPEICHER=sqlite|postgresql|beide] [MASS=5] [SCHRITT=1] [BIS=N] \
#     scripts/benchmarks/absturz.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
. scripts/benchmarks/speicher.sh
speicher_wahl
cmake --build "$build" --target e2e_absturz_tests

versuch() {  # versuch STORAGE
  echo "== $1"
  STAMMLADER_TEST_SPEICHER=$1 STAMMLADER_ABSTURZ_MASS=${MASS:-5} STAMMLADER_ABSTURZ_SCHRITT=${SCHRITT:-1} \
    STAMMLADER_ABSTURZ_BIS=${BIS:-0} "$build/tests/e2e/e2e_absturz_tests" --gtest_filter='AbsturzTest.*'
}

je_speicher
