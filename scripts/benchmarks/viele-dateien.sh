#!/usr/bin/env bash
# A wildcard folder of many one-record files, (#INCLUDE Orte\*.kon), imported
# by stammlader-batch into an embedded server; then the same delivery again,
# which the already-imported check declines. Prints per run the exit code,
# the time, the peak resident size, and the objects and journal records
# stored (every file one of each, the main script one more record).
#   scripts/benchmarks/viele-dateien.sh [FILES]     (default 100000)
set -euo pipefail
cd "$(dirname "$0")/../.."
dateien=${1:-100000}
./scripts/pakete.sh
. scripts/benchmarks/bau.sh
bau_bereiten build-bench stammlader-batch dextrion-server

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/katalog.json" <<'JSON'
{"klassen": [{"name": "Ort", "bezeichnungen": ["Orte"], "identifikation": ["Kennung"],
  "felder": [{"name": "Kennung"}, {"name": "Name"}]}]}
JSON
lieferung=$tmp/lieferung
mkdir -p "$lieferung/ImportDaten/Orte" "$lieferung/Logs"
cp "$batch" "$lieferung/stammlader-batch"
printf 'ImportName:DXImport_20261201\r\n' >"$lieferung/DXImport.cfg"
printf '( $REV: 1 $ )\r\n(#INCLUDE Orte\\*.kon)\r\n(Viele Dateien)\r\n' >"$lieferung/ImportDaten/ImportStammDaten.kon"
for ((i = 1; i <= dateien; i++)); do
  printf '( $REV: 1 $ )\r\n[Orte]\r\nKennung=O%06d\r\nName=Ort %d\r\n' "$i" "$i" >"$lieferung/ImportDaten/Orte/o$i.kon"
done
db=$tmp/server.db
"$admin" anlegen "$db" "$tmp/katalog.json" >/dev/null
"$admin" setzen "$db" version 3.24.0.1 >/dev/null

lauf() {  # lauf NAME
  local code=0
  DEXTRION_SERVER_DB=$db /usr/bin/time -f '%e %M' -o "$tmp/zeit" \
    "$lieferung/stammlader-batch" "S:localhost P:NCACN_IP_TCP L:$lieferung/Logs" >"$tmp/aus" 2>&1 || code=$?
  local sekunden kb objekte journal
  read -r sekunden kb <"$tmp/zeit"
  objekte=$("$admin" abfrage "$db" Ort --felder Kennung | wc -l)
  journal=$("$admin" journal "$db" --felder Datei | wc -l)
  echo "$1: $dateien Dateien, Exitcode $code, ${sekunden} s, Spitze $((kb / 1024)) MB, $objekte Objekte, $journal Journalsätze"
  if grep -q 'Einbindungstiefe' "$tmp/aus"; then
    grep -m 3 'Einbindungstiefe' "$tmp/aus"
  fi
}
lauf "Erster Lauf"
lauf "Zweiter Lauf"
