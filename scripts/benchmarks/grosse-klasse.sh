#!/usr/bin/env bash
# A large class as whole processes, each beside a raw reference of the same
# rows in the same run: SAETZE records of the class "Ort" in DATEIEN files.
# Per storage and key order, LAEUFE times (median and spread):
#   first import into a new server        / COPY (PostgreSQL), find-or-create (SQLite)
#   every file's revision raised          / pipelined upsert, find-and-compare
#   one file's revision raised            / the same over that file's rows
#   a walk of the class (abfrage, PLZ)    / the storage's own SELECT of the column
# Each figure: seconds, records per second, peak memory; on PostgreSQL round
# trips per record, rows inserted and updated, WAL bytes; on SQLite the bytes
# the process wrote against the size of database and protocol afterwards.
#   [SAETZE=N] [DATEIEN=N] [ORDNUNG=gestreut|steigend|beide] [LAEUFE=N]
#   [SPEICHER=sqlite|postgresql|beide] scripts/benchmarks/grosse-klasse.sh
# STAMMLADER_BAU names the build tree (default build-bench).
# "$REV" is the scripts' own text; the storages' functions are called by name.
# shellcheck disable=SC2016,SC2317
set -euo pipefail
cd "$(dirname "$0")/../.."
saetze=${SAETZE:-1000000}
dateien=${DATEIEN:-200}
laeufe=${LAEUFE:-3}
case ${ORDNUNG:-beide} in
gestreut | steigend) ordnungen=("$ORDNUNG") ;;
beide) ordnungen=(gestreut steigend) ;;
*) echo "ORDNUNG ist gestreut, steigend oder beide" >&2; exit 2 ;;
esac
je=$((saetze / dateien))
[ $((je * dateien)) -eq "$saetze" ] || { echo "SAETZE muss ein Vielfaches von DATEIEN sein" >&2; exit 2; }
. scripts/benchmarks/speicher.sh
speicher_wahl
./scripts/pakete.sh test
. scripts/benchmarks/bau.sh
bau_bereiten build-bench stammlader-batch dextrion-server pg_roh_abgleich sqlite_roh
pg_roh=$bau/bench/postgres/pg_roh_abgleich
sqlite_roh=$bau/bench/import/sqlite_roh

scheitern() { echo "grosse-klasse.sh: $*" >&2; exit 1; }

# --- the rows, written once per key order; delivery and references read them

zeilen_schreiben() {  # zeilen_schreiben ORDNUNG: $tmp/zeilen.tsv (Nummer, Kennung, Name, PLZ)
  awk -v n="$saetze" -v ordnung="$1" 'BEGIN {
    for (i = 0; i < n; i++) {
      k = ordnung == "gestreut" ? (i * 7919) % 10000019 : i   # scattered keys as nachlauf.sh
      printf "%d\tO%08d\tOrt %d\t%05d\n", i + 1, k, i, i % 100000
    }
  }' >"$tmp/zeilen.tsv"
  head -n "$je" "$tmp/zeilen.tsv" >"$tmp/zeilen-datei1.tsv"
}

lieferung_schreiben() {  # lieferung_schreiben REVISION: every file, in the rows' order
  rm -rf "$lieferung/ImportDaten/Orte"
  mkdir -p "$lieferung/ImportDaten/Orte"
  printf '( $REV: %d $ )\r\n(#INCLUDE Orte\\*.kon)\r\n' "$1" >"$lieferung/ImportDaten/ImportStammDaten.kon"
  awk -F '\t' -v je="$je" -v rev="$1" -v ordner="$lieferung/ImportDaten/Orte" '{
    if ((NR - 1) % je == 0) {
      if (f) close(f)
      f = sprintf("%s/o%04d.kon", ordner, (NR - 1) / je + 1)
      printf "( $REV: %d $ )\r\n", rev > f
    }
    printf "[Orte]\r\nKennung=%s\r\nName=%s\r\nPLZ=%s\r\n", $2, $3, $4 > f
  }' "$tmp/zeilen.tsv"
}

revision_heben() {  # revision_heben VON NACH: the first file and the main script
  sed -i "1s/REV: $1/REV: $2/" "$lieferung/ImportDaten/Orte/o0001.kon"
  printf '( $REV: %d $ )\r\n(#INCLUDE Orte\\*.kon)\r\n' "$2" >"$lieferung/ImportDaten/ImportStammDaten.kon"
}

# --- one whole process: $tmp/zeit gets its seconds (wall clock) and peak
# memory in kB (GNU time); the bytes it wrote come from the write_bytes of a
# shell around it, to which the kernel adds those of each child it reaped

prozess() {  # prozess AUSGABE BEFEHL...: AUSGABE.aus gets its standard output
  local aus=$1 code=0 anfang ende
  shift
  anfang=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$tmp/spitze" sh -c \
    '"$@"; s=$?; sed -n "s/^write_bytes: //p" /proc/$$/io >"$IO_DATEI"; exit $s' sh "$@" \
    >"$aus.aus" 2>"$tmp/fehler" || code=$?
  ende=$(date +%s%N)
  [ "$code" -eq 0 ] || { cat "$tmp/fehler" >&2; scheitern "$* endete mit $code"; }
  echo "$(((ende - anfang) / 1000000)) $(cat "$tmp/spitze")" | awk '{ printf "%.3f %d\n", $1 / 1000, $2 }' >"$tmp/zeit"
}
export IO_DATEI

# --- per storage: a new server, the class's statistics, the references.
# Each defines <art>_neu, <art>_weg, <art>_vorher, <art>_nachher (printing
# its extra values), and the references <art>_roh_erst, <art>_roh_abgleich
# TSV and <art>_roh_gang, which leave their round trips in rt ("-": not counted).
rt=-

pg_sql() { psql "$1" -XAtq -v ON_ERROR_STOP=1 -c "$2"; }

pg_neu() {  # a database of its own per run
  ziel=gk_$1
  pg_sql "$pg_basis" "DROP DATABASE IF EXISTS $ziel" >/dev/null
  pg_sql "$pg_basis" "CREATE DATABASE $ziel" >/dev/null
  db=${pg_basis/\/dextrion\?//$ziel?}
}

pg_weg() { pg_sql "$pg_basis" "DROP DATABASE IF EXISTS $ziel" >/dev/null; }

# The counts of the process's backend are flushed when it ends: wait for it.
pg_zaehler() {  # pg_zaehler TABELLE: "inserted updated wal_lsn"
  local i alt="" neu
  for ((i = 0; i < 100; i++)); do
    [ "$(pg_sql "$db" "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()")" = 0 ] && break
    sleep 0.1
  done
  while :; do
    neu=$(pg_sql "$db" "SELECT pg_stat_force_next_flush(); SELECT coalesce(sum(n_tup_ins), 0) || ' ' || coalesce(sum(n_tup_upd), 0) FROM pg_stat_user_tables WHERE relname = '$1'" | tail -n 1)
    [ "$neu" = "$alt" ] && break
    alt=$neu
    sleep 0.2
  done
  echo "$neu $(pg_sql "$db" "SELECT pg_current_wal_lsn()")"
}

pg_vorher() { read -r pg_ins pg_upd pg_lsn < <(pg_zaehler "$1"); }

pg_nachher() {  # pg_nachher TABELLE RUNDREISEN: "rundreisen inserted updated wal_bytes"
  local ins upd lsn
  read -r ins upd lsn < <(pg_zaehler "$1")
  echo "$2 $((ins - pg_ins)) $((upd - pg_upd)) $(pg_sql "$db" "SELECT pg_wal_lsn_diff('$lsn', '$pg_lsn')")"
}

pg_roh_erst() {  # a table of the class's shape and indexes, loaded by COPY
  pg_sql "$db" 'CREATE TABLE "r_Ort" (LIKE "k_Ort" INCLUDING ALL)'
  prozess "$tmp/roh" psql "$db" -XAtq -v ON_ERROR_STOP=1 \
    -c 'COPY "r_Ort" ("Nummer", "Kennung", "Name", "PLZ") FROM STDIN' <"$tmp/zeilen.tsv"
  rt=-
}

pg_roh_abgleich() {
  prozess "$tmp/roh" "$pg_roh" "$db" r_Ort "$1"
  rt=$(sed -n 's/^rundreisen //p' "$tmp/roh.aus")
}

# the cursor's order: ORDER BY "Nummer" (Satzzeiger.cpp)
pg_roh_gang() {
  prozess "$tmp/roh" psql "$db" -XAtq -c 'COPY (SELECT "PLZ" FROM "k_Ort" ORDER BY "Nummer") TO STDOUT'
  rt=-
}

sqlite_neu() {
  db=$tmp/server.db
  rm -f "$db" "$db"-* "$tmp"/roh.db*
}

sqlite_weg() { rm -f "$db" "$db"-* "$tmp"/roh.db*; }

sqlite_vorher() { :; }

sqlite_nachher() {  # sqlite_nachher TABELLE: "bytes_written size_of_storage_and_protocol"
  local teile
  if [ "$1" = r_Ort ]; then teile=("$tmp"/roh.db*); else teile=("$db" "$db"-* "$lieferung/Logs"); fi
  echo "$(cat "$IO_DATEI") $(du -scb "${teile[@]}" 2>/dev/null | tail -n 1 | cut -f 1)"
}

sqlite_roh_erst() { rt=-; prozess "$tmp/roh" "$sqlite_roh" anlegen "$tmp/roh.db" "$tmp/zeilen.tsv"; }

sqlite_roh_abgleich() { rt=-; prozess "$tmp/roh" "$sqlite_roh" abgleichen "$tmp/roh.db" "$1"; }

sqlite_roh_gang() { rt=-; prozess "$tmp/roh" sqlite3 "$db" 'SELECT PLZ FROM k_Ort ORDER BY Nummer'; }

# --- a figure: Stammlader's process, then the reference, one line each in $tmp/werte:
# FIGUR WER SEKUNDEN KB EXTRA...

festhalten() {  # festhalten FIGUR WER TABELLE [RUNDREISEN]
  local sekunden kb
  read -r sekunden kb <"$tmp/zeit"
  echo "$1 $2 $sekunden $kb $("${art}_nachher" "$3" "${4:--}")" >>"$tmp/werte"
}

stammlader() {  # stammlader FIGUR: a run of the batch program
  # only this run's protocol counts beside the database
  rm -f "$tmp/rundreisen" "$lieferung"/Logs/*
  "${art}_vorher" k_Ort
  DEXTRION_SERVER_DB=$db DEXTRION_RUNDREISEN=$tmp/rundreisen \
    prozess "$tmp/lauf" "$lieferung/stammlader-batch" "S:localhost P:NCACN_IP_TCP L:$lieferung/Logs"
  festhalten "$1" Stammlader k_Ort "$(awk '{ n += $2 } END { print n + 0 }' "$tmp/rundreisen")"
}

gang() {
  rm -f "$tmp/rundreisen" "$lieferung"/Logs/*
  "${art}_vorher" k_Ort
  DEXTRION_RUNDREISEN=$tmp/rundreisen prozess "$tmp/lauf" "$admin" abfrage "$db" Ort --felder PLZ
  local zeilen
  zeilen=$(wc -l <"$tmp/lauf.aus")
  [ "$zeilen" -eq "$saetze" ] || scheitern "abfrage gab $zeilen statt $saetze Zeilen"
  festhalten gang Stammlader k_Ort "$(awk '{ n += $2 } END { print n + 0 }' "$tmp/rundreisen")"
}

referenz() {  # referenz FIGUR TABELLE SCHRITT [ARGUMENT]
  local figur=$1 tabelle=$2
  shift 2
  "${art}_vorher" "$tabelle"
  "$@"
  festhalten "$figur" Referenz "$tabelle" "$rt"
}

lauf() {  # lauf NUMMER: every figure once on a new server
  "${art}_neu" "$1"
  "$admin" anlegen "$db" "$tmp/katalog.json" >/dev/null
  "$admin" setzen "$db" version 3.24.0.1 >/dev/null
  mkdir -p "$lieferung/Logs"
  lieferung_schreiben 1
  sleep 2
  stammlader erst
  referenz erst r_Ort "${art}_roh_erst"
  lieferung_schreiben 2
  # a file younger than 2 s when a run reads it is hashed again by the next
  # run: a delivery as it stands, not one written this instant
  sleep 2
  stammlader alle
  referenz alle r_Ort "${art}_roh_abgleich" "$tmp/zeilen.tsv"
  revision_heben 2 3
  stammlader eine
  referenz eine r_Ort "${art}_roh_abgleich" "$tmp/zeilen-datei1.tsv"
  gang
  referenz gang k_Ort "${art}_roh_gang"
  "${art}_weg"
}

# --- the table: medians over the runs, the spread, the ratio Stammlader/reference

tabelle() {  # tabelle ART ORDNUNG
  echo "== $1, Schlüssel $2: $saetze Sätze in $dateien Dateien, $laeufe Läufe (Median, Spanne min..max)"
  awk -v art="$1" -v saetze="$saetze" -v je="$je" -v laeufe="$laeufe" '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    function wert(f, w, spalte,   i, a, n) {
      n = 0
      for (i = 1; i <= zeilen; i++) if (fig[i] == f && wer[i] == w) { split(zeile[i], z, " "); a[++n] = z[spalte] }
      if (n == 0 || a[1] == "-") return "-"
      return median(a, n)
    }
    function spanne(f, w,   i, lo, hi, s) {
      lo = ""; hi = ""
      for (i = 1; i <= zeilen; i++) if (fig[i] == f && wer[i] == w) {
        split(zeile[i], z, " "); s = z[3] + 0
        if (lo == "" || s < lo) lo = s
        if (hi == "" || s > hi) hi = s
      }
      return sprintf("%.2f..%.2f", lo, hi)
    }
    function mb(x) { return x == "-" ? "-" : sprintf("%.1f", x / 1048576) }
    function je_satz(x, n) { return x == "-" ? "-" : sprintf("%.3f", x / n) }
    function anteil(a, b) { return (a == "-" || b == "-" || b == 0) ? "-" : sprintf(a / b < 1 ? "%.2f×" : "%.1f×", a / b) }
    { zeilen++; fig[zeilen] = $1; wer[zeilen] = $2; zeile[zeilen] = $0 }
    END {
      name["erst"] = "Erster Import"; name["alle"] = "Alle Revisionen gehoben"
      name["eine"] = "Eine Datei gehoben"; name["gang"] = "Gang durch die Klasse"
      roh["erst"] = art == "postgresql" ? "COPY" : "find-or-create"
      roh["alle"] = art == "postgresql" ? "Upsert" : "find-and-compare"
      roh["eine"] = roh["alle"]; roh["gang"] = art == "postgresql" ? "psql COPY" : "sqlite3"
      if (art == "postgresql")
        printf "%-24s %-16s %8s %-13s %9s %6s %8s %8s %8s %7s\n", "Figur", "Wer", "s", "Spanne", "  Sätze/s", "MB", "RT/Satz", "ins", "upd", "WAL MB"
      else
        printf "%-24s %-16s %8s %-13s %9s %6s %10s %12s\n", "Figur", "Wer", "s", "Spanne", "  Sätze/s", "MB", "geschr. MB", "Dateien MB"
      split("erst alle eine gang", folge, " ")
      for (i = 1; i <= 4; i++) {
        f = folge[i]; n = f == "eine" ? je : saetze
        for (k = 1; k <= 2; k++) {
          w = k == 1 ? "Stammlader" : "Referenz"
          s = wert(f, w, 3)
          printf "%-24s %-16s %8.2f %-13s %9.0f %6.0f", k == 1 ? name[f] : "", k == 1 ? w : roh[f], s, spanne(f, w), n / s, wert(f, w, 4) / 1024
          if (art == "postgresql")
            printf " %8s %8s %8s %7s\n", je_satz(wert(f, w, 5), n), wert(f, w, 6), wert(f, w, 7), mb(wert(f, w, 8))
          else
            printf " %10s %12s\n", mb(wert(f, w, 5)), mb(wert(f, w, 6))
        }
      }
      printf "\nVerhältnis Stammlader/Referenz (Mediane)\n"
      if (art == "postgresql") printf "%-24s %8s %8s %8s\n", "Figur", "Zeit", "Spitze", "WAL"
      else printf "%-24s %8s %8s %10s\n", "Figur", "Zeit", "Spitze", "geschr."
      for (i = 1; i <= 4; i++) {
        f = folge[i]
        printf "%-24s %8s %8s %8s\n", name[f], anteil(wert(f, "Stammlader", 3), wert(f, "Referenz", 3)),
          anteil(wert(f, "Stammlader", 4), wert(f, "Referenz", 4)),
          anteil(wert(f, "Stammlader", art == "postgresql" ? 8 : 5), wert(f, "Referenz", art == "postgresql" ? 8 : 5))
      }
    }' "$tmp/werte"
  echo "(MB: Spitze des Prozesses; Eine Datei gehoben: Sätze/s und je Satz über die $je Sätze der Datei)"
  echo
}

versuch() {  # versuch STORAGE: a folder of its own, gone at the end
  if [ "$1" = postgresql ]; then art=pg; else art=sqlite; fi
  tmp=$(mktemp -d)
  IO_DATEI=$tmp/io
  [ "$art" = sqlite ] || pg_basis=$(cat "$STAMMLADER_TEST_PG")
  cat >"$tmp/katalog.json" <<'JSON'
{"klassen": [{"name": "Ort", "bezeichnungen": ["Orte"], "identifikation": ["Kennung"], "eindeutig": true,
  "felder": [{"name": "Kennung"}, {"name": "Name"}, {"name": "PLZ"}]}]}
JSON
  lieferung=$tmp/lieferung
  mkdir -p "$lieferung/ImportDaten"
  cp "$batch" "$lieferung/stammlader-batch"
  printf 'ImportName:DXImport_20261201\r\n' >"$lieferung/DXImport.cfg"
  local ordnung nummer
  for ordnung in "${ordnungen[@]}"; do
    zeilen_schreiben "$ordnung"
    rm -f "$tmp/werte"
    for ((nummer = 1; nummer <= laeufe; nummer++)); do
      lauf "${ordnung}_$nummer"
    done
    tabelle "$1" "$ordnung"
  done
  rm -rf "$tmp"
}
je_speicher
