#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and runs them on their seeds.
#
#   scripts/fuzz.sh                   each target for a short fixed number of inputs
#   scripts/fuzz.sh 3600              each target for an hour, one after the other
#   scripts/fuzz.sh 600 filter skript only these targets, ten minutes each
#
# Targets: zahl, profil, steuerdatei, filter, skript. Long runs keep what they
# learn in build-fuzz/korpus/<target>; an input that breaks a property or
# crashes is written to build-fuzz/fund-<target>-* and can be replayed with
# build-fuzz/fuzz/fuzz_<target> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
sekunden=${1:-0}
shift || true
ziele=("$@")
((${#ziele[@]})) || ziele=(zahl profil steuerdatei filter skript)

./scripts/pakete.sh test
bau=${STAMMLADER_FUZZ_BAU:-build-fuzz}
starter=()
command -v ccache >/dev/null && starter=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B "$bau" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTAMMLADER_FUZZ=ON \
  -DSTAMMLADER_TESTS=OFF -DSTAMMLADER_BENCH=OFF -DSTAMMLADER_GUI=OFF "${starter[@]}" >/dev/null
cmake --build "$bau" -j "$(nproc)" --target "${ziele[@]/#/fuzz_}"

# Inputs per target in the short run; the script target imports a delivery per input.
declare -A kurz=([zahl]=20000 [profil]=1000 [steuerdatei]=3000 [filter]=4000 [skript]=100)
declare -A laenge=([zahl]=256 [profil]=4096 [steuerdatei]=4096 [filter]=1024 [skript]=16384)
declare -A saat=([skript]="demo/lieferung/ImportDaten" [steuerdatei]="demo/lieferung")

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for z in "${ziele[@]}"; do
  optionen=(-max_len="${laenge[$z]}" -artifact_prefix="$bau/fund-$z-" -print_final_stats=1)
  [ -f "fuzz/$z.dict" ] && optionen+=(-dict="fuzz/$z.dict")
  korpora=("fuzz/korpus/$z")
  [ -n "${saat[$z]:-}" ] && korpora+=("${saat[$z]}")
  if [ "$sekunden" -gt 0 ]; then
    mkdir -p "$bau/korpus/$z"
    optionen+=(-max_total_time="$sekunden")
    ziel_korpus="$bau/korpus/$z"
  else
    optionen+=(-runs="${kurz[$z]}" -seed=1)
    ziel_korpus="$tmp/$z"
    mkdir -p "$ziel_korpus"
  fi
  echo "== fuzz_$z" >&2
  "$bau/fuzz/fuzz_$z" "${optionen[@]}" "$ziel_korpus" "${korpora[@]}" 2>"$tmp/$z.log" || {
    tail -n 60 "$tmp/$z.log" >&2
    echo "fuzz_$z: Fund, siehe $bau/fund-$z-*" >&2
    exit 1
  }
  grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$tmp/$z.log" >&2 || true
done
