#!/usr/bin/env bash
# Writes a picture of the main window, as a user sees it, to the given PNG.
# Usage: screenshot.sh PROGRAM OUTPUT.png
set -euo pipefail
program=$1
output=$2
display=:$((200 + RANDOM % 200))
runtime=$(mktemp -d)
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "${app:-}" "$xvfb" 2>/dev/null || true; rm -rf "$runtime"' EXIT
export DISPLAY=$display XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb
for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
"$program" &
app=$!
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Kestrane$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "${window:-}" ] || { echo "screenshot: no window" >&2; exit 1; }
sleep 0.5
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
echo "screenshot: $output"
