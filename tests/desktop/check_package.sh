#!/usr/bin/env bash
# Builds the Debian package and inspects it; where CI is set, also installs it, checks
# the program and the launcher are in place, and removes it again.
# Usage: check_package.sh BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/launcher.sh"
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/kestrane_*.deb)

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/kestrane ./usr/share/applications/org.kestrane.Kestrane.desktop \
    ./usr/share/icons/hicolor/scalable/apps/org.kestrane.Kestrane.svg \
    ./usr/share/metainfo/org.kestrane.Kestrane.metainfo.xml; do
    grep -q " $path\$" <<<"$contents" || { echo "missing from the package: $path" >&2; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6widgets6 libqt6gui6 libqt6core6 fonts-liberation; do
    grep -q "\b$dep\b" <<<"$depends" || { echo "undeclared dependency: $dep (Depends: $depends)" >&2; exit 1; }
done
echo "package $(basename "$deb"): contents and Depends ($depends) are in order"

if [ -n "${CI:-}" ] && [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
    trap 'DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kestrane >/dev/null; rm -rf "$out"' EXIT
    [ "$(command -v kestrane)" = /usr/bin/kestrane ]
    expect_launcher_starts /usr/share/applications/org.kestrane.Kestrane.desktop
    echo "installed with apt-get, started, removed"
fi
