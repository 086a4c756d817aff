#!/usr/bin/env bash
# Installs the build into a temporary prefix, validates the launcher and the metainfo
# offline, checks the metainfo's releases against the changelog, and starts the program
# the launcher names under Xvfb.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/launcher.sh"
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

app=org.kestrane.Kestrane
desktop=$prefix/share/applications/$app.desktop
metainfo=$prefix/share/metainfo/$app.metainfo.xml
icon=$prefix/share/icons/hicolor/scalable/apps/$app.svg
for f in "$prefix/bin/kestrane" "$desktop" "$metainfo" "$icon" "$prefix/share/man/man1/kestrane.1.gz" \
    "$prefix/share/doc/kestrane/copyright" "$prefix/share/doc/kestrane/changelog.gz"; do
    [ -e "$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
desktop-file-validate "$desktop"
appstreamcli validate --no-net --pedantic "$metainfo"
grep -q "^Icon=$app\$" "$desktop"
expect_releases_match "$(dirname "$0")/../../packaging/changelog" "$metainfo"

# The launcher's command, found on the prefix's PATH, starts.
PATH=$prefix/bin:$PATH expect_launcher_window "$desktop"
echo "installed launcher, icon and metainfo are valid"
