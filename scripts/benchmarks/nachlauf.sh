#!/usr/bin/env bash
# Re-runs of an imported delivery on the embedded server: SAETZE records
# (default 1,000,000) with scattered keys in DATEIEN files (default 200).
# Times the first import, a re-run that changes nothing (declined), a re-run
# after one file's revision was raised, and a re-run after every file was
# copied anew (new times, same content). Seconds and peak memory per run.
#   [SAETZE=N] [DATEIEN=N] scripts/benchmarks/nachlauf.sh
# STAMMLADER_BAU names the build tree (default build-bench).
set -euo pipefail
cd "$(dirname "$0")/../.."
saetze=${SAETZE:-1000000}
dateien=${DATEIEN:-200}
./scripts/pakete.sh
. scripts/benchmarks/bau.sh
bau_bereiten build-bench stammlader-batch dextrion-server

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/katalog.json" <<'JSON'
{"klassen": [{"name": "Ort", "bezeichnungen": ["Orte"], "identifikation": ["Kennung"],
  "felder": [{"name": "Kennung"}, {"name": "Name"}, {"name": "PLZ"}]}]}
JSON
lieferung=$tmp/lieferung
mkdir -p "$lieferung/ImportDaten/Orte" "$lieferung/Logs"
cp "$batch" "$lieferung/stammlader-batch"
printf 'ImportName:DXImport_20261201\r\n' >"$lieferung/DXImport.cfg"
printf '( $REV: 1 $ )\r\n(#INCLUDE Orte\\*.kon)\r\n' >"$lieferung/ImportDaten/ImportStammDaten.kon"
je=$((saetze / dateien))
awk -v dateien="$dateien" -v je="$je" -v ordner="$lieferung/ImportDaten/Orte" 'BEGIN {
  for (d = 1; d <= dateien; d++) {
    f = sprintf("%s/o%04d.kon", ordner, d)
    printf "( $REV: 1 $ )\r\n" > f
    for (i = 0; i < je; i++) {
      n = (d - 1) * je + i
      k = (n * 7919) % 10000019   # scattered keys
      printf "[Orte]\r\nKennung=O%08d\r\nName=Ort %d\r\nPLZ=%05d\r\n", k, n, n % 100000 > f
    }
    close(f)
  }
}'
db=$tmp/server.db
"$admin" anlegen "$db" "$tmp/katalog.json" >/dev/null
"$admin" setzen "$db" version 3.24.0.1 >/dev/null

lauf() {  # lauf NAME
  local code=0 sekunden kb
  DEXTRION_SERVER_DB=$db /usr/bin/time -f '%e %M' -o "$tmp/zeit" \
    "$lieferung/stammlader-batch" "S:localhost P:NCACN_IP_TCP L:$lieferung/Logs" >"$tmp/aus" 2>&1 || code=$?
  read -r sekunden kb <"$tmp/zeit"
  echo "$1: $saetze Sätze in $dateien Dateien, Exitcode $code, ${sekunden} s, Spitze $((kb / 1024)) MB"
}
lauf "Erster Import"
lauf "Nochmals, unverändert"
sed -i '1s/REV: 1/REV: 2/' "$lieferung/ImportDaten/Orte/o0001.kon"
printf '( $REV: 2 $ )\r\n(#INCLUDE Orte\\*.kon)\r\n' >"$lieferung/ImportDaten/ImportStammDaten.kon"
lauf "Eine Datei mit neuer Revision"
lauf "Nochmals, unverändert"
# copied anew: every file gets a new time, the content stays
for f in "$lieferung"/ImportDaten/Orte/*.kon; do cp "$f" "$f.neu" && mv "$f.neu" "$f"; done
lauf "Alle Dateien neu kopiert"
lauf "Nochmals, unverändert"
