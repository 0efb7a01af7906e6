#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole suite, then again with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the object server's and
# the end-to-end suites with ThreadSanitizer, last the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/pakete.sh test
jobs=$(nproc)

build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

# The first tree is the package's: Release with Debian's build flags.
mapfile -t release < <(./scripts/paket.sh --cmake-optionen)
build build "${release[@]}"
# A release names its maintainer; the check of a test build needs one too.
STAMMLADER_MAINTAINER=${STAMMLADER_MAINTAINER:-"Stammlader Testbau <testbau@example.org>"} \
  ./scripts/pakettest.sh build
if [ "${STAMMLADER_OHNE_SANITIZER:-}" != 1 ]; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    build build-san -DCMAKE_BUILD_TYPE=Debug -DSTAMMLADER_SANITIZE=ON -DSTAMMLADER_BENCH=OFF
fi
if [ "${STAMMLADER_OHNE_TSAN:-}" != 1 ]; then
  # The object server writes on a thread of its own: its suites and the whole
  # runs, on both storages (ctest adds the PostgreSQL cluster's fixtures).
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSTAMMLADER_TSAN=ON -DSTAMMLADER_BENCH=OFF \
    -DSTAMMLADER_GUI=OFF >/dev/null
  cmake --build build-tsan -j "$jobs" --target tests/objektserver/all tests/e2e/all
  # Reports go to files: those of the programs a test starts would be lost in its output.
  berichte=$PWD/build-tsan/tsan-berichte
  rm -rf "$berichte" && mkdir -p "$berichte"
  stand=0
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions='$PWD/scripts/tsan.supp' log_path='$berichte/bericht'" \
    ctest --test-dir build-tsan -L '^(objektserver|e2e)$' --output-on-failure -j "$jobs" --timeout 300 || stand=$?
  if compgen -G "$berichte/bericht*" >/dev/null; then
    cat "$berichte"/bericht* >&2
    stand=1
  fi
  ((stand == 0)) || exit "$stand"
fi
[ "${STAMMLADER_OHNE_FUZZ:-}" = 1 ] || ./scripts/fuzz.sh
