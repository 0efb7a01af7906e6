#!/usr/bin/env bash
# Time and peak memory of a preview against the run it foretells: a first
# import of one file of N records (default 1,000,000), previewed with
# --vorschau and with --vorschau --aenderungen (text and report), then run;
# then a second revision that changes every tenth record and adds a tenth
# more, previewed and run the same way. SPEICHER names the storage: sqlite
# (default), postgresql (on a throwaway cluster started here and stopped at
# the end) or beide. Prints one line per program start: seconds, peak
# resident size, exit code and, for a report, its size.
#   [SPEICHER=sqlite|postgresql|beide] scripts/benchmarks/vorschau.sh [SÄTZE]
set -euo pipefail
cd "$(dirname "$0")/../.."
n=${1:-1000000}
. scripts/benchmarks/speicher.sh
speicher_wahl
if [ "$speicher" = sqlite ]; then ./scripts/pakete.sh; else ./scripts/pakete.sh test; fi
. scripts/benchmarks/bau.sh
bau_bereiten build-bench stammlader-batch dextrion-server

# lieferung_schreiben REVISION: revision 1 holds N records; revision 2
# changes the beds of every tenth and adds N/10 records behind them.
lieferung_schreiben() {
  awk -v n="$n" -v rev="$1" 'BEGIN {
    printf "( $REV: %d $ )\r\n", rev
    bis = rev == 1 ? n : n + int(n / 10)
    for (i = 1; i <= bis; i++) {
      betten = i % 500
      if (rev == 2 && i % 10 == 0) betten = betten + 1
      printf "[Kostentraeger]\r\nIK=%09d\r\nName=Kasse %d\r\nBetten=%d\r\n", i, i, betten
    }
  }' >"$lieferung/ImportDaten/ImportStammDaten.kon"
}

lauf() {  # lauf NAME ARGUMENT...
  local name=$1 code=0 sekunden kb groesse=""
  shift
  DEXTRION_SERVER_DB=$db /usr/bin/time -f '%e %M' -o "$tmp/zeit" \
    "$lieferung/stammlader-batch" "$@" "S:localhost P:NCACN_IP_TCP L:$lieferung/Logs" >"$tmp/aus" 2>"$tmp/fehler" || code=$?
  read -r sekunden kb <"$tmp/zeit"
  if [ -f "$tmp/bericht.json" ]; then
    groesse=", Bericht $(($(stat -c %s "$tmp/bericht.json") / 1024 / 1024)) MB"
    rm -f "$tmp/bericht.json"
  fi
  echo "$name: ${sekunden} s, Spitze $((kb / 1024)) MB, Exitcode $code$groesse"
}

messen() {  # messen RUNDE
  lauf "$1, Vorschau" --vorschau
  lauf "$1, Vorschau der Änderungen" --vorschau --aenderungen
  lauf "$1, Vorschau der Änderungen mit Bericht" --vorschau --aenderungen --bericht "$tmp/bericht.json"
  lauf "$1, Lauf" --bericht "$tmp/bericht.json"
}

versuch() {  # versuch STORAGE: a folder of its own, gone at the end
  echo "== $1: $n Sätze in einer Datei"
  tmp=$(mktemp -d)
  cat >"$tmp/katalog.json" <<'JSON'
{"klassen": [{"name": "Kostentraeger", "identifikation": ["IK"],
  "felder": [{"name": "IK"}, {"name": "Name"}, {"name": "Betten", "typ": "Long"}]}]}
JSON
  lieferung=$tmp/lieferung
  mkdir -p "$lieferung/ImportDaten" "$lieferung/Logs"
  cp "$batch" "$lieferung/stammlader-batch"
  printf 'ImportName:DXImport_20261201\r\n' >"$lieferung/DXImport.cfg"
  if [ "$1" = postgresql ]; then db=$(cat "$STAMMLADER_TEST_PG"); else db=$tmp/server.db; fi
  "$admin" anlegen "$db" "$tmp/katalog.json" >/dev/null
  "$admin" setzen "$db" version 3.24.0.1 >/dev/null
  lieferung_schreiben 1
  messen "Erster Import"
  lieferung_schreiben 2
  messen "Zweite Revision"
  rm -rf "$tmp"
}
je_speicher
