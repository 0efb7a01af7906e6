#!/usr/bin/env bash
# The first import of a large delivery into a fresh embedded server against
# raw find-or-create of the same rows, both as whole processes. The rows are
# generated once per key order as a TSV file (number, key, name, figure),
# which the delivery (SAETZE records in DATEIEN files) and the raw reference
# (bench/import/SqliteRoh.cpp, "anlegen") both come from. Per run: seconds, the
# import's rate as a share of the raw one, bytes each process caused to be
# written (the kernel's write_bytes of the process, as /usr/bin/time's file
# system outputs) against its database plus protocol, peak memory, and the
# re-run after one file's revision was raised. Medians of LAEUFE runs.
#   [SAETZE=N] [DATEIEN=N] [ORDNUNG=gestreut|steigend|beide] [LAEUFE=N]
#   scripts/benchmarks/fuenf-millionen.sh
# STAMMLADER_BAU names the build tree (default build-bench); the files go
# below TMPDIR (it must be a disk, not tmpfs, for the written bytes to count).
set -euo pipefail
cd "$(dirname "$0")/../.."
saetze=${SAETZE:-5000000}
dateien=${DATEIEN:-250}
ordnung=${ORDNUNG:-beide}
laeufe=${LAEUFE:-3}
case $ordnung in
  gestreut | steigend) ordnungen=$ordnung ;;
  beide) ordnungen="steigend gestreut" ;;
  *) echo "ORDNUNG: gestreut, steigend oder beide" >&2; exit 2 ;;
esac
./scripts/pakete.sh
. scripts/benchmarks/bau.sh
bau_bereiten build-bench stammlader-batch dextrion-server sqlite_roh
roh=$bau/bench/import/sqlite_roh

tmp=$(mktemp -d "${TMPDIR:-/tmp}/fuenf-millionen.XXXXXX")
[ -n "${BEHALTEN:-}" ] || trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/katalog.json" <<'JSON'
{"klassen": [{"name": "Ort", "bezeichnungen": ["Orte"], "identifikation": ["Kennung"],
  "felder": [{"name": "Kennung"}, {"name": "Name"}, {"name": "Zahl", "typ": "Long"}]}]}
JSON

zeilen_erzeugen() {  # zeilen_erzeugen ORDNUNG FILE
  awk -v n="$saetze" -v gestreut="$([ "$1" = gestreut ] && echo 1 || echo 0)" 'BEGIN {
    for (i = 0; i < n; i++) {
      k = gestreut ? (i * 7919) % 10000019 : i   # prime: no key repeats
      printf "%d\tO%08d\tOrt %d\t%d\n", i + 1, k, i, i % 100000
    }
  }' >"$2"
}

lieferung_erzeugen() {  # lieferung_erzeugen ROWS FOLDER
  mkdir -p "$2/ImportDaten/Orte" "$2/Logs"
  cp "$batch" "$2/stammlader-batch"
  printf 'ImportName:DXImport_20261201\r\n' >"$2/DXImport.cfg"
  printf '( $REV: 1 $ )\r\n(#INCLUDE Orte\\*.kon)\r\n' >"$2/ImportDaten/ImportStammDaten.kon"
  awk -F '\t' -v je=$(((saetze + dateien - 1) / dateien)) -v ordner="$2/ImportDaten/Orte" '
    (NR - 1) % je == 0 {
      if (f) close(f)
      f = sprintf("%s/o%04d.kon", ordner, int((NR - 1) / je) + 1)
      printf "( $REV: 1 $ )\r\n" > f
    }
    { printf "[Orte]\r\nKennung=%s\r\nName=%s\r\nZahl=%s\r\n", $2, $3, $4 > f }' "$1"
}

revision_setzen() {  # revision_setzen FOLDER N: the first file and the main script
  sed -i "1s/REV: [0-9]*/REV: $2/" "$1/ImportDaten/Orte/o0001.kon"
  printf '( $REV: %s $ )\r\n(#INCLUDE Orte\\*.kon)\r\n' "$2" >"$1/ImportDaten/ImportStammDaten.kon"
}

# gemessen NAME CMD...: runs CMD; sets sek, spitze (MB) and geschrieben (MB)
gemessen() {
  local name=$1 code=0 kb bloecke
  shift
  /usr/bin/time -f '%e %M %O' -o "$tmp/zeit" "$@" >"$tmp/aus" 2>&1 || code=$?
  if [ "$code" -ne 0 ]; then
    echo "$name: Exitcode $code" >&2
    tail -5 "$tmp/aus" >&2
    exit 1
  fi
  read -r sek kb bloecke <"$tmp/zeit"
  spitze=$((kb / 1024))
  geschrieben=$((bloecke / 2048))
}

groesse_mb() { { du -cb "$@" 2>/dev/null || true; } | tail -1 | awk '{ printf "%d", $1 / 1048576 }'; }
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{ w[NR] = $1 } END { print w[int((NR + 1) / 2)] }'; }
teilen() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }

umgebung=(env XDG_CONFIG_HOME="$tmp/konfig" XDG_DATA_HOME="$tmp/daten" XDG_STATE_HOME="$tmp/zustand")
for ord in $ordnungen; do
  zeilen=$tmp/$ord.tsv
  lieferung=$tmp/$ord
  zeilen_erzeugen "$ord" "$zeilen"
  lieferung_erzeugen "$zeilen" "$lieferung"
  echo "== $saetze Sätze, $ord, $dateien Dateien, $laeufe Läufe"
  printf '%-5s %8s %8s %7s | %9s %9s %6s %7s | %9s %9s %6s %7s | %10s\n' Lauf "Roh s" "Import s" Anteil \
    "Roh geschr" "Roh DB" Faktor Spitze "Imp geschr" "DB+Prot" Faktor Spitze "Nachlauf s"
  r_sek="" i_sek="" r_fak="" i_fak="" r_sp="" i_sp="" n_sek=""
  for lauf in $(seq "$laeufe"); do
    rm -f "$tmp/roh.db"*
    gemessen Roh "$roh" anlegen "$tmp/roh.db" "$zeilen"
    grep -qx "angelegt $saetze" "$tmp/aus" || { echo "Roh: $(head -1 "$tmp/aus") statt $saetze" >&2; exit 1; }
    rs=$sek rsp=$spitze rg=$geschrieben rdb=$(groesse_mb "$tmp/roh.db")
    rm -f "$tmp/roh.db"*

    db=$tmp/server.db
    rm -rf "$db"* "$lieferung/Logs" "$tmp/konfig" "$tmp/daten" "$tmp/zustand"
    mkdir -p "$lieferung/Logs"
    revision_setzen "$lieferung" 1
    "$admin" anlegen "$db" "$tmp/katalog.json" >/dev/null
    "$admin" setzen "$db" version 3.24.0.1 >/dev/null
    gemessen Import "${umgebung[@]}" DEXTRION_SERVER_DB="$db" \
      "$lieferung/stammlader-batch" "S:localhost P:NCACN_IP_TCP L:$lieferung/Logs"
    gespeichert=$(sqlite3 "$db" 'SELECT count(*) FROM k_Ort')
    [ "$gespeichert" = "$saetze" ] || { echo "Import: $gespeichert Objekte statt $saetze" >&2; exit 1; }
    is=$sek isp=$spitze ig=$geschrieben idb=$(groesse_mb "$db" "$db-wal" "$lieferung/Logs")

    revision_setzen "$lieferung" 2
    gemessen Nachlauf "${umgebung[@]}" DEXTRION_SERVER_DB="$db" \
      "$lieferung/stammlader-batch" "S:localhost P:NCACN_IP_TCP L:$lieferung/Logs"
    ns=$sek

    printf '%-5s %8s %8s %7s | %6s MB %6s MB %6s %4s MB | %6s MB %6s MB %6s %4s MB | %10s\n' "$lauf" "$rs" "$is" \
      "$(teilen "$rs" "$is")" "$rg" "$rdb" "$(teilen "$rg" "$rdb")" "$rsp" "$ig" "$idb" "$(teilen "$ig" "$idb")" \
      "$isp" "$ns"
    r_sek+=" $rs" i_sek+=" $is" r_fak+=" $(teilen "$rg" "$rdb")" i_fak+=" $(teilen "$ig" "$idb")"
    r_sp+=" $rsp" i_sp+=" $isp" n_sek+=" $ns"
  done
  mr=$(echo "$r_sek" | median) mi=$(echo "$i_sek" | median) mn=$(echo "$n_sek" | median)
  echo "Median ($ord): Roh $mr s, Import $mi s, Anteil $(teilen "$mr" "$mi") (Ziel >= 0.70);" \
    "Faktor Roh $(echo "$r_fak" | median), Import $(echo "$i_fak" | median) (Ziel <= 3);" \
    "Spitze Roh $(echo "$r_sp" | median) MB, Import $(echo "$i_sp" | median) MB (Ziel < 200);" \
    "Nachlauf nach einer Datei $mn s (ein $dateien. des Erstimports: $(teilen "$mi" "$dateien") s)"
done
