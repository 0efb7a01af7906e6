#!/usr/bin/env bash
# Renders the window (offscreen) at start-up, during a run and after a run
# with faulty records: the demo delivery with three broken departments,
# imported into a fresh demo server. The pictures go to docs/bilder/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/pakete.sh

bau=${STAMMLADER_BAU:-build-bilder}
cmake -S . -B "$bau" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTAMMLADER_TESTS=OFF -DSTAMMLADER_BENCH=OFF >/dev/null
cmake --build "$bau" -j "$(nproc)" --target stammlader-fensterbilder dextrion-server
programm() { find "$bau" -name "$1" -type f -perm -u+x -print -quit; }
bilder=$(programm stammlader-fensterbilder)
admin=$(programm dextrion-server)

arbeit=${TMPDIR:-/tmp}/stammlader-bilder
rm -rf "$arbeit"
mkdir -p "$arbeit/Protokolle"
"$admin" anlegen "$arbeit/server.db" demo/katalog.json >/dev/null
"$admin" setzen "$arbeit/server.db" version "3.24.0.1 (Demo)"
"$admin" setzen "$arbeit/server.db" nutzerbereich KH
"$admin" dauerauftrag "$arbeit/server.db" "STATUS_PRÜFEN"
cp -r demo/lieferung "$arbeit/Lieferung"

# Three departments the server refuses: a contract with an unknown cost
# bearer, a bed count that is no number, a start date that is no date.
printf '%s\r\n' \
  '[Fachabteilung]' 'Standort=770009' 'Schluessel=0100' 'Bezeichnung=Innere Medizin' 'Betten=30' \
  'GueltigAb=01.01.2026' '<Vertraege>' 'Kostentraeger=199999999' 'Entgeltbereich=DRG' 'Basisfallwert=4200,00' \
  '[Fachabteilung]' 'Standort=770009' 'Schluessel=0200' 'Bezeichnung=Geriatrie' 'Betten=viele' \
  'GueltigAb=01.01.2026' \
  '[Fachabteilung]' 'Standort=770009' 'Schluessel=0300' 'Bezeichnung=Kardiologie' 'Betten=12' \
  'GueltigAb=31.02.2026' \
  >>"$arbeit/Lieferung/ImportDaten/Fachabteilungen.kon"

mkdir -p docs/bilder
QT_QPA_PLATFORM=offscreen STAMMLADER_PROGRAMMPFAD="$arbeit/Lieferung" DEXTRION_SERVER_DB="$arbeit/server.db" \
  "$bilder" docs/bilder "S:localhost P:NCACN_IP_TCP L:$arbeit/Protokolle"
