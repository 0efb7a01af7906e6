#!/usr/bin/env bash
# Installs the Debian packages a task needs, only when one is missing.
#
#   scripts/pakete.sh [lauf]   building and running the programs (./run.sh)
#   scripts/pakete.sh paket    that and Debian's packaging tools (scripts/paket.sh)
#   scripts/pakete.sh test     everything: tests, PostgreSQL, fuzzing, package checks (./test.sh)
#
# STAMMLADER_OHNE_PAKETE=1 skips the step (packages installed another way).
set -euo pipefail
[ "${STAMMLADER_OHNE_PAKETE:-}" = 1 ] && exit 0
satz=${1:-lauf}
# building and running: compiler, Qt with its German translation, the storages' libraries
pakete=(qt6-base-dev qt6-translations-l10n cmake ninja-build g++ libsqlite3-dev libssl-dev libpq-dev
        fonts-dejavu-core)
case "$satz" in
  lauf) ;;
  paket) pakete+=(dpkg-dev) ;;
  test)
    # tests, benchmarks and the throwaway PostgreSQL cluster
    pakete+=(libgtest-dev libgmock-dev libbenchmark-dev postgresql)
    # the benchmarks' references and measures: sqlite3's shell, GNU time
    pakete+=(sqlite3 time)
    # the test cluster's CA and certificate
    pakete+=(openssl)
    # the Debian packages and their checks
    pakete+=(dpkg-dev lintian desktop-file-utils)
    # the fuzz targets: clang with its libFuzzer and sanitizer runtimes
    pakete+=(clang libclang-rt-14-dev)
    # g++'s ThreadSanitizer runtime
    pakete+=(libtsan2) ;;
  *) echo "pakete.sh: lauf, paket oder test erwartet, nicht '$satz'" >&2; exit 2 ;;
esac
fehlend=()
for p in "${pakete[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || fehlend+=("$p")
done
if ((${#fehlend[@]})); then
  if ! command -v apt-get >/dev/null || { [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; }; then
    echo "Es fehlen Pakete (Namen wie bei Debian 12 und Ubuntu 24.04):" >&2
    echo "  ${fehlend[*]}" >&2
    echo "Ohne apt-get (oder sudo) bitte selbst installieren und dann mit STAMMLADER_OHNE_PAKETE=1 erneut starten." >&2
    exit 1
  fi
  echo "Installiere: ${fehlend[*]}" >&2
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${fehlend[@]}"
fi
