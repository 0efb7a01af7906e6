#!/usr/bin/env bash
# Imports the demo delivery into an embedded demo server, the way the server's
# updater starts Stammlader, and shows the protocol and the import journal.
# Run it again and the second run is declined as already imported;
# "./run.sh --neu" starts over with a fresh server.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/pakete.sh

bau=build-demo
cmake -S . -B "$bau" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTAMMLADER_TESTS=OFF \
  -DSTAMMLADER_BENCH=OFF -DSTAMMLADER_GUI=OFF >/dev/null
cmake --build "$bau" -j "$(nproc)" --target stammlader-batch dextrion-server
programm() { find "$bau" -name "$1" -type f -perm -u+x -print -quit; }
batch=$(programm stammlader-batch)
admin=$(programm dextrion-server)

lauf=$PWD/$bau/demo
server=$lauf/server.db
lieferung=$lauf/Lieferung
[ "${1:-}" = --neu ] && rm -rf "$lauf"
if [ ! -f "$server" ]; then
  mkdir -p "$lauf/Protokolle"
  "$admin" anlegen "$server" demo/katalog.json
  "$admin" setzen "$server" version "3.24.0.1 (Demo)"
  "$admin" setzen "$server" nutzerbereich KH
  "$admin" dauerauftrag "$server" "STATUS_PRÜFEN"
  cp -r demo/lieferung "$lieferung"
  echo "Demo-Server angelegt: $server"
fi
# The program works in its own folder, beside the delivery.
cp "$batch" "$lieferung/stammlader-batch"

echo
echo "== Stammlader (Protokoll)"
rc=0
DEXTRION_SERVER_DB=$server "$lieferung/stammlader-batch" "S:localhost P:NCACN_IP_TCP L:$lauf/Protokolle" || rc=$?
echo
echo "== Importjournal"
"$admin" journal "$server" --felder Datei,Revision,Status,Eingelesen,Angelegt,Geaendert,ZeitpunktEnde
echo
echo "Rückgabewert: $rc (0 importiert oder bereits importiert, 1 mit fehlerhaften Sätzen, 2 nicht ausgeführt)"
echo "Protokolldateien: $lauf/Protokolle"
exit "$rc"
