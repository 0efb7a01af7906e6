#!/usr/bin/env bash
# From a fresh clone to an installed program: builds a Release tree with
# Debian's build flags and the Debian packages "stammlader" and
# "dextrion-lokal" from it.
#
#   scripts/paket.sh                      build build-release, packages in build-release/pakete/
#   scripts/paket.sh --aus DIR            package an already built tree (./test.sh builds one)
#   scripts/paket.sh --installieren DIR   build, then install into the prefix DIR (e.g. ~/.local)
#   scripts/paket.sh --cmake-optionen     the configure options of that tree, one per line
#
# STAMMLADER_MAINTAINER ("Name <address>") fills the packages' maintainer
# field; without it DEBFULLNAME and DEBEMAIL are used, as Debian's tools do.
set -euo pipefail
cd "$(dirname "$0")/.."
quelle=$PWD

optionen() {
  # hardening=+all adds BIND_NOW to fortify, stack protector and RELRO
  local cppflags cflags cxxflags ldflags
  cppflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)
  cflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CFLAGS)
  cxxflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)
  ldflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)
  printf '%s\n' -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_C_FLAGS=$cppflags $cflags" "-DCMAKE_CXX_FLAGS=$cppflags $cxxflags" \
    "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" \
    -DCMAKE_INSTALL_PREFIX=/usr
}

bau=build-release
modus=bauen
prefix=
case "${1:-}" in
  --cmake-optionen) optionen; exit 0 ;;
  --aus) bau=${2:?Ordner fehlt}; modus=packen ;;
  --installieren) prefix=${2:?Ziel fehlt}; modus=installieren ;;
  "") ;;
  *) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
esac

# The maintainer is checked before the build, which takes minutes.
if [ "$modus" != installieren ]; then
  maintainer=${STAMMLADER_MAINTAINER:-}
  if [ -z "$maintainer" ] && [ -n "${DEBEMAIL:-}" ]; then
    maintainer="${DEBFULLNAME:-Stammlader} <$DEBEMAIL>"
  fi
  if [ -z "$maintainer" ] && git -C "$quelle" config user.email >/dev/null 2>&1; then
    maintainer="$(git -C "$quelle" config user.name) <$(git -C "$quelle" config user.email)>"
  fi
  if [ -z "$maintainer" ]; then
    echo "paket.sh: STAMMLADER_MAINTAINER=\"Name <Adresse>\" setzen (oder DEBFULLNAME und DEBEMAIL)" >&2
    exit 1
  fi
fi

if [ "$modus" != packen ]; then
  ./scripts/pakete.sh paket
  mapfile -t opt < <(optionen)
  cmake -S . -B "$bau" -G Ninja "${opt[@]}" -DSTAMMLADER_TESTS=OFF -DSTAMMLADER_BENCH=OFF >/dev/null
  cmake --build "$bau" -j "$(nproc)"
fi
if [ "$modus" = installieren ]; then
  cmake --install "$bau" --prefix "$prefix"
  echo "installiert nach $prefix"
  exit 0
fi

for werkzeug in dpkg-deb dpkg-shlibdeps; do
  command -v "$werkzeug" >/dev/null || { echo "paket.sh: $werkzeug fehlt (Paket dpkg-dev)" >&2; exit 1; }
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$bau/CMakeCache.txt")
arch=$(dpkg --print-architecture)
stufe=$bau/paketbau
ziel=$bau/pakete
rm -rf "$stufe" "$ziel"
mkdir -p "$ziel"

# paket NAME ABSCHNITT ZUSATZ_DEPENDS RECOMMENDS KURZ LANG
paket() {
  local name=$1 abschnitt=$2 zusatz=$3 empfohlen=$4 kurz=$5 lang=$6
  local wurzel=$stufe/$name
  DESTDIR=$PWD/$wurzel cmake --install "$bau" --prefix /usr --component "$name" >/dev/null

  # as dh_strip and dh_compress do
  local programme=()
  for p in "$wurzel"/usr/bin/*; do
    strip --remove-section=.comment --remove-section=.note "$p"
    programme+=("$p")
  done
  find "$wurzel/usr/share/man" -type f -name '*.1' -exec gzip -9n {} +
  sed -i "s|^ -- MAINTAINER | -- ${maintainer//&/\\&} |" "$wurzel/usr/share/doc/$name/changelog"
  gzip -9n "$wurzel/usr/share/doc/$name/changelog"
  find "$wurzel" -type d -exec chmod 0755 {} +
  find "$wurzel" -type f -exec chmod 0644 {} +
  chmod 0755 "${programme[@]}"

  # the libraries' packages as the linked programs need them
  local arbeit shlibs
  arbeit=$(mktemp -d)
  mkdir -p "$arbeit/debian"
  : >"$arbeit/debian/control"
  local absolut=()
  for p in "${programme[@]}"; do absolut+=("$PWD/$p"); done
  shlibs=$(cd "$arbeit" && dpkg-shlibdeps -O -e"${absolut[@]}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
  rm -rf "$arbeit"

  local depends=$shlibs
  [ -n "$zusatz" ] && depends="$depends, $zusatz"
  mkdir -p "$wurzel/DEBIAN"
  (cd "$wurzel" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$wurzel/DEBIAN/md5sums"
  chmod 0644 "$wurzel/DEBIAN/md5sums"
  {
    echo "Package: $name"
    echo "Version: $version"
    echo "Architecture: $arch"
    echo "Maintainer: $maintainer"
    echo "Installed-Size: $(du -sk --exclude=DEBIAN "$wurzel" | cut -f1)"
    echo "Depends: $depends"
    [ -n "$empfohlen" ] && echo "Recommends: $empfohlen"
    echo "Section: $abschnitt"
    echo "Priority: optional"
    echo "Description: $kurz"
    printf '%s\n' "$lang" | fold -s -w 72 | sed 's/ *$//; s/^/ /'
  } >"$wurzel/DEBIAN/control"
  local datei=$ziel/${name}_${version}_${arch}.deb
  dpkg-deb --root-owner-group -Zxz --build "$wurzel" "$datei" >/dev/null
  echo "$datei"
}

paket stammlader misc "qt6-qpa-plugins, qt6-translations-l10n, fonts-dejavu-core" "dextrion-lokal, xdg-utils" \
  "loads master-data deliveries into a Dextrion server" \
  "Stammlader checks a delivery of master data (the control file DXImport.cfg and the import scripts below ImportDaten), logs on to the object server of a Dextrion server and imports every script once per revision, keeping the server's import journal. The package holds the window program with its launcher and icon, and stammlader-batch, the same run with a console view for unattended use."
paket dextrion-lokal misc "" "" \
  "embedded Dextrion object server and client stand-in" \
  "dextrion-server creates and manages an embedded Dextrion object server in an SQLite database (class catalogue, version, user area, technical user, number ranges, standing orders, import journal); stammlader reaches it through the local login. dextrion-client stands in for a logged-on Dextrion client."
