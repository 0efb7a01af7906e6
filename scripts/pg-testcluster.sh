#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the test suite.
#   pg-testcluster.sh start STAND   initdb into a new temporary folder, start the
#                                   server on a Unix socket there and a free
#                                   port on 127.0.0.1 and 127.0.0.2; STAND/verbindung
#                                   gets the URI of the database "dextrion"
# The server speaks TLS with a certificate for the address 127.0.0.2 from a
# test CA made here: STAND/ca.crt is that CA, STAND/fremde-ca.crt another one.
#   pg-testcluster.sh stop STAND    stops the server and removes the folder
# The server never runs as root: as root it runs as "nobody".
set -euo pipefail
befehl=${1:?start oder stop}
stand=${2:?Ordner für den Stand des Clusters}

bin=$(dirname "$(readlink -f "$(command -v initdb 2>/dev/null || ls -d /usr/lib/postgresql/*/bin/initdb | sort -V | tail -n 1)")")
als_dienst() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; else "$@"; fi
}

stoppen() {
  [ -f "$stand/ordner" ] || return 0
  local ordner; ordner=$(cat "$stand/ordner")
  if [ -d "$ordner/daten" ]; then
    als_dienst "$bin/pg_ctl" -D "$ordner/daten" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$ordner"
  rm -f "$stand/ordner" "$stand/verbindung" "$stand/ca.crt" "$stand/fremde-ca.crt"
}

case $befehl in
stop)
  stoppen
  ;;
start)
  mkdir -p "$stand"
  stoppen   # a cluster left behind by an interrupted run
  ordner=$(mktemp -d /tmp/stammlader-pg.XXXXXX)
  echo "$ordner" >"$stand/ordner"
  chmod 755 "$ordner"
  [ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$ordner"
  als_dienst "$bin/initdb" -D "$ordner/daten" -U stammlader --auth=trust -E UTF8 --no-locale --no-sync \
    >"$ordner/initdb.log" 2>&1 || { cat "$ordner/initdb.log" >&2; exit 1; }
  # Members of "dextrion_passwort" must give a password over the loopback
  # port: the tests that prove no password is written anywhere need one.
  # a CA, a server certificate it signs for 127.0.0.2, and a CA that signed nothing here
  tls="$ordner/daten"
  ca() { openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "/CN=$1" \
           -keyout "$2.key" -out "$2.crt" 2>/dev/null; }
  ca "Stammlader Test-CA" "$ordner/ca"
  ca "Fremde Test-CA" "$ordner/fremde-ca"
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=127.0.0.2" \
    -keyout "$tls/server.key" -out "$ordner/server.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.2\n' >"$ordner/san.ext"
  openssl x509 -req -in "$ordner/server.csr" -CA "$ordner/ca.crt" -CAkey "$ordner/ca.key" -CAcreateserial \
    -days 2 -extfile "$ordner/san.ext" -out "$tls/server.crt" 2>/dev/null
  chmod 600 "$tls/server.key"
  [ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$tls/server.key" "$tls/server.crt"
  # in the file, not on the command line, so a test may turn it off for a while (ALTER SYSTEM)
  echo "ssl = on" >>"$tls/postgresql.conf"
  cp "$ordner/ca.crt" "$stand/ca.crt"
  cp "$ordner/fremde-ca.crt" "$stand/fremde-ca.crt"
  hba="$ordner/daten/pg_hba.conf"
  { echo "host all +dextrion_passwort 127.0.0.1/32 scram-sha-256"; echo "host all all 127.0.0.2/32 trust"
    cat "$hba"; } >"$hba.neu"
  cat "$hba.neu" >"$hba" && rm -f "$hba.neu"
  for versuch in 1 2 3 4 5 6 7 8; do
    port=$((20000 + (RANDOM * 7 + $$ + versuch * 131) % 40000))
    if als_dienst "$bin/pg_ctl" -D "$ordner/daten" -l "$ordner/server.log" -w -t 60 \
         -o "-c listen_addresses=127.0.0.1,127.0.0.2 -c port=$port -c unix_socket_directories=$ordner -c fsync=off \
             -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" start >/dev/null; then
      "$bin/createdb" -h "$ordner" -p "$port" -U stammlader dextrion
      "$bin/psql" -q -h "$ordner" -p "$port" -U stammlader -d dextrion -c "CREATE ROLE dextrion_passwort NOLOGIN" >/dev/null
      echo "postgresql:///dextrion?host=$ordner&port=$port&user=stammlader" >"$stand/verbindung"
      exit 0
    fi
  done
  cat "$ordner/server.log" >&2 || true
  exit 1
  ;;
*)
  echo "unbekannter Befehl: $befehl" >&2
  exit 2
  ;;
esac
