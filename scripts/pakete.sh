#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing.
# STAMMLADER_OHNE_PAKETE=1 skips the step (packages installed another way).
set -euo pipefail
[ "${STAMMLADER_OHNE_PAKETE:-}" = 1 ] && exit 0
pakete=(qt6-base-dev cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev
        libsqlite3-dev libssl-dev fonts-dejavu-core postgresql libpq-dev)
# the test cluster's CA and certificate
pakete+=(openssl)
# the Debian packages and their checks, Qt's German translation
pakete+=(dpkg-dev lintian desktop-file-utils qt6-translations-l10n)
# the fuzz targets: clang with its libFuzzer and sanitizer runtimes
pakete+=(clang libclang-rt-14-dev)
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
