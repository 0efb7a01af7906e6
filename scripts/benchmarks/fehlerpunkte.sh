#!/usr/bin/env bash
# Fault trials at every write point of a larger first import: the storage
# fails at the k-th point (SQLite: the k-th xWrite, xSync or xTruncate, as an
# I/O error or a full disk; PostgreSQL: the k-th row refused by the server,
# or the connection ended after the k-th round trip), each with one commit
# per file and with the default write groups, then the import runs again
# without the fault. The delivery is MASS times the test's (default 3) and
# every point is tried (SCHRITT 1); BIS ends the trial at that point.
# SPEICHER names the storage: sqlite (default), postgresql (on a throwaway
# cluster started here and stopped at the end) or beide. Prints per trial
# the points tried, the runs that said success and the inconsistent states,
# which must be 0.
#   [SPEICHER=sqlite|postgresql|beide] [MASS=3] [SCHRITT=1] [BIS=N] \
#     scripts/benchmarks/fehlerpunkte.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
. scripts/benchmarks/speicher.sh
speicher_wahl
cmake --build "$build" --target e2e_fehlerpunkt_tests

versuch() {  # versuch STORAGE: the counts of each trial after its name, the details in a file
  echo "== $1"
  local log rc=0
  log=$(mktemp --suffix=.fehlerpunkte.log)
  STAMMLADER_TEST_SPEICHER=$1 STAMMLADER_FEHLERPUNKT_MASS=${MASS:-3} STAMMLADER_FEHLERPUNKT_SCHRITT=${SCHRITT:-1} \
    STAMMLADER_FEHLERPUNKT_BIS=${BIS:-0} "$build/tests/e2e/e2e_fehlerpunkt_tests" >"$log" 2>&1 || rc=$?
  grep -E '^\[ +(OK|FAILED) +\] Proben|^write points tried' "$log" || true
  echo "(details: $log)"
  return $rc
}

je_speicher
