#!/usr/bin/env bash
# Peak memory of a run whose one record carries a huge value: first as the
# identification value, then as a plain field value, then as the
# identification values of two records of one class (the second one's
# condition has the form of the first). Prints the peak resident size of
# stammlader-batch and its ratio to the value's size.
#   scripts/benchmarks/grosser-wert.sh [MB]     (default 200)
set -euo pipefail
cd "$(dirname "$0")/../.."
mb=${1:-200}
./scripts/pakete.sh test
. scripts/benchmarks/bau.sh
bau_bereiten build stammlader-batch dextrion-server

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/katalog.json" <<'JSON'
{"klassen": [{"name": "Verfahren", "identifikation": ["Kennung"],
  "felder": [{"name": "Kennung"}, {"name": "Bezeichnung"}]}]}
JSON

messen() {  # messen NAME FELD [SÄTZE]
  local ordner=$tmp/$1
  mkdir -p "$ordner/ImportDaten" "$ordner/Logs"
  cp "$batch" "$ordner/stammlader-batch"
  printf 'ImportName:DXImport_20261201\r\n' >"$ordner/DXImport.cfg"
  "$admin" anlegen "$ordner/server.db" "$tmp/katalog.json"
  "$admin" setzen "$ordner/server.db" version 3.24.0.1
  local skript=$ordner/ImportDaten/ImportStammDaten.kon
  printf '( $REV: 1 $ )\r\n' >"$skript"
  local satz
  for ((satz = 1; satz <= ${3:-1}; satz++)); do
    if [ "$2" = Kennung ]; then
      printf '[Verfahren]\r\nKennung=%s' "$satz" >>"$skript"
    else
      printf '[Verfahren]\r\nKennung=GROSS%s\r\n%s=' "$satz" "$2" >>"$skript"
    fi
    head -c "$((mb * 1024 * 1024))" /dev/zero | tr '\0' 'x' >>"$skript"
    printf '\r\n' >>"$skript"
  done
  DEXTRION_SERVER_DB=$ordner/server.db /usr/bin/time -v -o "$ordner/zeit" \
    "$ordner/stammlader-batch" "S:localhost P:NCACN_IP_TCP L:$ordner/Logs" >"$ordner/aus" 2>&1 || true
  local kb
  kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$ordner/zeit")
  local gespeichert
  gespeichert=$("$admin" abfrage "$ordner/server.db" Verfahren --felder "$2" | wc -c)
  echo "$1: Wert ${mb} MB, Spitze $((kb / 1024)) MB ($(awk -v k="$kb" -v m="$mb" 'BEGIN {printf "%.1f", k / 1024 / m}')-fach), gespeichert $((gespeichert / 1024 / 1024)) MB"
}
messen Identifikation Kennung
messen Feldwert Bezeichnung
messen Zwei-Identifikationen Kennung 2
