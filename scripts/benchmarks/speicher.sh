# Sourced by the trials that run on either storage. speicher_wahl checks
# SPEICHER (sqlite, the default; postgresql; beide). je_speicher runs the
# caller's "versuch STORAGE" for each storage it names, PostgreSQL on a
# throwaway cluster started here and stopped at the end, and exits 1 when
# one of them failed.
speicher_wahl() {
  speicher=${SPEICHER:-sqlite}
  case $speicher in
  sqlite | postgresql | beide) ;;
  *) echo "SPEICHER ist sqlite, postgresql oder beide" >&2; exit 2 ;;
  esac
}

je_speicher() {
  local status=0
  [ "$speicher" = postgresql ] || versuch sqlite || status=1
  if [ "$speicher" != sqlite ]; then
    stand=$(mktemp -d)
    trap 'scripts/pg-testcluster.sh stop "$stand"; rm -rf "$stand"' EXIT
    scripts/pg-testcluster.sh start "$stand"
    # the notices of dropping each trial's schema say nothing here
    STAMMLADER_TEST_PG=$stand/verbindung PGOPTIONS='-c client_min_messages=warning' versuch postgresql || status=1
  fi
  exit $status
}
