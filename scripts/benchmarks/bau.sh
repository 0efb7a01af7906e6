# Sourced by the benchmarks. bau_bereiten TREE TARGET...: the build tree
# (STAMMLADER_BAU, else TREE), configured as RelWithDebInfo when it is new,
# with the named targets built; batch and admin name its programs, not
# copies that tests installed below it.
bau_bereiten() {
  bau=${STAMMLADER_BAU:-$1}
  shift
  [ -f "$bau/CMakeCache.txt" ] || cmake -S . -B "$bau" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$bau" -j "$(nproc)" --target "$@" >/dev/null
  batch=$bau/src/cli/stammlader-batch
  admin=$bau/objektserver/dextrion-server
}
