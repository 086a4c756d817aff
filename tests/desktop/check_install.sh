#!/usr/bin/env bash
# Installs the build into a temporary prefix, validates the launcher and the metainfo
# offline, and starts the program the launcher names.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

app=org.kestrane.Kestrane
desktop=$prefix/share/applications/$app.desktop
metainfo=$prefix/share/metainfo/$app.metainfo.xml
icon=$prefix/share/icons/hicolor/scalable/apps/$app.svg
for f in "$prefix/bin/kestrane" "$desktop" "$metainfo" "$icon"; do
    [ -e "$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
desktop-file-validate "$desktop"
appstreamcli validate --no-net --pedantic "$metainfo"
grep -q "^Icon=$app\$" "$desktop"

# The launcher's command, found on the prefix's PATH, starts and keeps running.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
export PATH=$prefix/bin:$PATH QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$prefix/run
mkdir -m 700 "$prefix/run"
$exec_line &
pid=$!
sleep 1
kill -0 "$pid" || { echo "the launcher's program did not start" >&2; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "installed launcher, icon and metainfo are valid; $exec_line starts"
