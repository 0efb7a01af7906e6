#!/usr/bin/env bash
# Crash trials at every write and commit of a larger first import: the
# delivery is MASS times the test's (default 5) and every kill point is
# tried (SCHRITT 1), hundreds in all. Prints the points tried and the
# inconsistencies found, which must be 0.
#   scripts/benchmarks/absturz.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target e2e_absturz_tests
STAMMLADER_ABSTURZ_MASS=${MASS:-5} STAMMLADER_ABSTURZ_SCHRITT=${SCHRITT:-1} \
  "$build/tests/e2e/e2e_absturz_tests" --gtest_filter='AbsturzTest.*'
