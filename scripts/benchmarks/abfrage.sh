#!/usr/bin/env bash
# Seconds that "dextrion-server abfrage" takes to walk every object of a
# class on the embedded server, one field per line; the objects are written
# straight into the table; beside it sqlite3's own SELECT of the column.
# Medians of three runs.
#   scripts/benchmarks/abfrage.sh [OBJEKTE]     (default 200000)
# DEXTRION_SERVER_PROGRAMM names another dextrion-server to measure.
set -euo pipefail
cd "$(dirname "$0")/../.."
n=${1:-200000}
if [ -n "${DEXTRION_SERVER_PROGRAMM:-}" ]; then
  admin=$DEXTRION_SERVER_PROGRAMM
else
  . scripts/benchmarks/bau.sh
  bau_bereiten build dextrion-server
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/katalog.json" <<'JSON'
{"klassen": [{"name": "Ort", "identifikation": ["Kennung"],
  "felder": [{"name": "Kennung"}, {"name": "PLZ"}]}]}
JSON
db=$tmp/server.db
"$admin" anlegen "$db" "$tmp/katalog.json" >/dev/null
sqlite3 "$db" "WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < $n)
  INSERT INTO k_Ort (Nummer, Kennung, PLZ) SELECT i, 'K' || i, printf('%05d', i % 100000) FROM z;"

median() {  # median BEFEHL...: seconds, median of three runs
  local zeiten=() anfang ende
  for _ in 1 2 3; do
    anfang=$(date +%s.%N)
    "$@" >/dev/null
    ende=$(date +%s.%N)
    zeiten+=("$(echo "$ende - $anfang" | bc)")
  done
  printf '%s\n' "${zeiten[@]}" | sort -n | sed -n 2p
}
zeilen=$("$admin" abfrage "$db" Ort --felder PLZ | wc -l)
[ "$zeilen" -eq "$n" ] || { echo "abfrage gab $zeilen statt $n Zeilen" >&2; exit 1; }
printf '%d Objekte: abfrage %s s, sqlite3 %s s\n' "$n" \
  "$(median "$admin" abfrage "$db" Ort --felder PLZ)" \
  "$(median sqlite3 "$db" 'SELECT PLZ FROM k_Ort ORDER BY Nummer')"
