#!/usr/bin/env bash
# Builds the Debian package and inspects it: its contents, its Depends and lintian, which
# must report no error and no warning. Where CI is set and this runs as root, it also
# installs the package with apt-get, starts the program from its launcher under Xvfb,
# reads its manual page, and removes it again, leaving none of its files behind.
# Usage: check_package.sh BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/launcher.sh"
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
deb=$(ls "$out"/kestrane_*.deb)

contents=$(dpkg-deb -c "$deb")
pages=(kestrane)
grep -q ' ./usr/bin/kestrane-cli$' <<<"$contents" && pages+=(kestrane-cli)
for path in ./usr/bin/kestrane ./usr/share/applications/org.kestrane.Kestrane.desktop \
    ./usr/share/icons/hicolor/scalable/apps/org.kestrane.Kestrane.svg \
    ./usr/share/metainfo/org.kestrane.Kestrane.metainfo.xml \
    ./usr/share/doc/kestrane/copyright ./usr/share/doc/kestrane/changelog.gz \
    "${pages[@]/#/./usr/share/man/man1/}"; do
    case "$path" in ./usr/share/man/*) path=$path.1.gz ;; esac
    grep -q " $path\$" <<<"$contents" || { echo "missing from the package: $path" >&2; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6widgets6 libqt6gui6 libqt6core6 fonts-liberation; do
    grep -q "\b$dep\b" <<<"$depends" || { echo "undeclared dependency: $dep (Depends: $depends)" >&2; exit 1; }
done
[ "$(dpkg-deb -f "$deb" Recommends)" = qt6-wayland ] || { echo "the package does not recommend qt6-wayland" >&2; exit 1; }
echo "package $(basename "$deb"): contents and Depends ($depends) are in order"

# No overrides: every tag is mended, none silenced.
! grep -q ' ./usr/share/lintian/' <<<"$contents" || { echo "the package carries lintian overrides" >&2; exit 1; }
if ! report=$(lintian --fail-on error,warning "$deb" 2>&1); then
    grep -v '^running with root privileges' <<<"$report" >&2
    echo "lintian reports errors or warnings" >&2
    exit 1
fi
echo "lintian: no error, no warning"

if [ -n "${CI:-}" ] && [ "$(id -u)" -eq 0 ]; then
    dpkg-query -W -f='${Status}' kestrane 2>/dev/null | grep -q 'install ok installed' &&
        { echo "kestrane is installed already; the check would remove it" >&2; exit 1; }
    remove() { DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq kestrane >/dev/null 2>&1 || true; }
    trap 'remove; rm -rf "$out"' EXIT
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
    [ "$(command -v kestrane)" = /usr/bin/kestrane ]
    expect_launcher_window /usr/share/applications/org.kestrane.Kestrane.desktop
    for page in "${pages[@]}"; do
        text=$(MANWIDTH=80 man -P cat "$page" 2>&1)
        grep -q "^NAME" <<<"$text" && grep -q "^SYNOPSIS" <<<"$text" ||
            { echo "man $page does not render:" >&2; echo "$text" >&2; exit 1; }
        ! grep -qi 'warning' <<<"$text" || { echo "man $page warns: $text" >&2; exit 1; }
    done
    man -P cat kestrane 2>/dev/null | grep -q 'Ctrl+Shift+V' || { echo "man kestrane lists no keys" >&2; exit 1; }
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq kestrane >/dev/null
    trap 'rm -rf "$out"' EXIT
    left=0
    while read -r path; do
        [ -e "$path" ] && { echo "left behind after removal: $path" >&2; left=1; }
    done < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
    [ $left -eq 0 ] || exit 1
    ! dpkg-query -W -f='${Status}' kestrane 2>/dev/null | grep -q 'installed' || { echo "still registered" >&2; exit 1; }
    echo "installed with apt-get, started from its launcher, man pages render, removed cleanly"
fi
