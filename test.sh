#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole suite, then again with
# AddressSanitizer and UndefinedBehaviorSanitizer.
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
[ "${STAMMLADER_OHNE_FUZZ:-}" = 1 ] || ./scripts/fuzz.sh
