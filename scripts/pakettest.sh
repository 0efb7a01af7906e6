#!/usr/bin/env bash
# Packs a built tree (default: build) into the Debian packages and checks them
# as a user's machine gets them: unpacked into a temporary root (dpkg -x),
# every installed program answers --help without a display, each has its
# manual page, the programs are stripped and hardened, copyright and
# changelog are in place, and lintian and desktop-file-validate find no error.
set -euo pipefail
cd "$(dirname "$0")/.."
bau=${1:-build}

if ! command -v dpkg-deb >/dev/null; then
  echo "Pakettest übersprungen: dpkg-deb fehlt (kein Debian-System)"
  exit 0
fi

mapfile -t debs < <(scripts/paket.sh --aus "$bau")
((${#debs[@]} == 2)) || { echo "Pakettest: zwei Pakete erwartet, gebaut: ${debs[*]}" >&2; exit 1; }

wurzel=$(mktemp -d)
trap 'rm -rf "$wurzel"' EXIT
fehler=0
fehler() { echo "FEHLER: $*" >&2; fehler=1; }

feld() { dpkg-deb -f "$1" "$2"; }
for deb in "${debs[@]}"; do
  name=$(feld "$deb" Package)
  dpkg -x "$deb" "$wurzel"
  echo "$name: $(du -k "$deb" | cut -f1) KiB Paket, $(feld "$deb" Installed-Size) KiB installiert"
  [ -f "$wurzel/usr/share/doc/$name/copyright" ] || fehler "$name: copyright fehlt"
  [ -f "$wurzel/usr/share/doc/$name/changelog.gz" ] || fehler "$name: changelog.gz fehlt"
  feld "$deb" Depends | grep -Eq 'libc6 \(>= [0-9.]+\)' || fehler "$name: Depends ohne libc6-Version"
  maintainer=$(feld "$deb" Maintainer)
  case "$maintainer" in
    *@localhost* | *MAINTAINER* | "") fehler "$name: Maintainer '$maintainer'" ;;
  esac
done
stammlader=$(printf '%s\n' "${debs[@]}" | grep '/stammlader_')
feld "$stammlader" Depends | grep -q 'libqt6widgets6' || fehler "stammlader: Qt Widgets nicht unter Depends"
feld "$stammlader" Depends | grep -q 'qt6-translations-l10n' || fehler "stammlader: Qt-Übersetzung nicht unter Depends"
feld "$stammlader" Recommends | grep -q 'dextrion-lokal' || fehler "stammlader empfiehlt dextrion-lokal nicht"

programme=0
geschuetzt=0
for programm in "$wurzel"/usr/bin/*; do
  n=$(basename "$programm")
  programme=$((programme + 1))
  rc=0
  ausgabe=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 "$programm" --help 2>&1) || rc=$?
  if [ "$rc" != 0 ] || [ -z "$ausgabe" ]; then
    fehler "$n --help: Rückgabewert $rc, Ausgabe: ${ausgabe:0:200}"
  fi
  [ -f "$wurzel/usr/share/man/man1/$n.1.gz" ] || fehler "$n: keine Handbuchseite"
  abschnitte=$(readelf -S -W "$programm")
  grep -Eq ' \.(symtab|debug_info) ' <<<"$abschnitte" && fehler "$n: nicht gestrippt"
  readelf -l -W "$programm" | grep -q GNU_RELRO || fehler "$n: ohne RELRO"
  readelf -d -W "$programm" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || fehler "$n: ohne BIND_NOW"
  symbole=$(readelf --dyn-syms -W "$programm")
  grep -q '__stack_chk_fail' <<<"$symbole" || fehler "$n: ohne Stack-Schutz"
  # a program that calls no checkable function has no _chk symbol of its own
  grep -v '__stack_chk' <<<"$symbole" | grep -Eq '__[a-z0-9_]+_chk@' && geschuetzt=$((geschuetzt + 1))
done
((geschuetzt > 0)) || fehler "kein Programm mit _FORTIFY_SOURCE gebaut"
((programme == 4)) || fehler "vier Programme erwartet, installiert: $programme"

for starter in "$wurzel"/usr/share/applications/*.desktop; do
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$starter" || fehler "desktop-file-validate: $starter"
  else
    fehler "desktop-file-validate fehlt (scripts/pakete.sh installiert es)"
  fi
done
if command -v lintian >/dev/null; then
  lintian --fail-on error --suppress-tags-from-file /dev/null "${debs[@]}" || fehler "lintian meldet Fehler"
else
  fehler "lintian fehlt (scripts/pakete.sh installiert es)"
fi

if ((fehler)); then
  echo "Pakettest fehlgeschlagen" >&2
  exit 1
fi
echo "Pakettest bestanden: ${debs[*]}"
