#!/usr/bin/env bash
# Writes pictures of the program as a user sees it: the main window to OUTPUT.png, and
# the main window with the preview beside it to OUTPUT-preview.png.
# Usage: screenshot.sh PROGRAM OUTPUT.png
set -euo pipefail
program=$1
output=$2
display=:$((200 + RANDOM % 200))
runtime=$(mktemp -d)
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "${app:-}" "$xvfb" 2>/dev/null || true; rm -rf "$runtime"' EXIT
export DISPLAY=$display XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$runtime/config QT_QPA_PLATFORM=xcb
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

# A rotation and a translation, pasted in, then the preview opened with its shortcut.
printf '%s' 'matrix <0.866025403784,0,-0.5,0.171010071663,0.939692620786,0.296198132726,0.469846310393,-0.342020143326,0.813797681349,0.5,0.25,0>' |
    xclip -selection clipboard -i 2>/dev/null
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 44)) $((Y + 232)) click 1   # Paste
xdotool mousemove $((X + 120)) $((Y + 112)) click 1  # the window itself, for the keyboard
xdotool key ctrl+p
sleep 0.8
with_preview=${output%.png}-preview.png
import -window root -crop 630x370+0+0 "$with_preview"
echo "screenshot: $with_preview"

# The History window: the paste undone, a Rotate, a Translate and a Scale typed into their
# dialogs, then Undo, so that the list shows done levels, the current one and a redo level.
history_shot=${output%.png}-history.png
xdotool key ctrl+p   # the preview closed again
sleep 0.3
# BUTTON_X BUTTON_Y CAPTION VALUE: clicks a command's button, types VALUE into the first
# field of its dialog and presses OK.
dialog_step() {
    xdotool mousemove $((X + $1)) $((Y + $2)) click 1
    local dialog=
    for _ in $(seq 50); do
        dialog=$(xdotool search --onlyvisible --name "^$3\$" 2>/dev/null | head -n 1) && [ -n "$dialog" ] && break
        sleep 0.1
    done
    [ -n "$dialog" ] || { echo "screenshot: no dialog $3" >&2; exit 1; }
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool mousemove $((X + 60)) $((Y + 41)) click 1 key ctrl+a type "$4"
    sleep 0.2
    xdotool mousemove $((X + 152)) $((Y + 52)) click 1
    sleep 0.4
    eval "$(xdotool getwindowgeometry --shell "$window")"
}
xdotool mousemove $((X + 124)) $((Y + 232)) click 1   # Undo
dialog_step 204 136 'Rotate about origin' 30
dialog_step 44 136 'Translate' 2
dialog_step 124 136 'Scale' 2
xdotool mousemove $((X + 124)) $((Y + 232)) click 1   # Undo
xdotool mousemove $((X + 120)) $((Y + 112)) click 1   # the window itself, for the keyboard
xdotool key ctrl+h
sleep 0.8
import -window root -crop 610x340+0+0 "$history_shot"
echo "screenshot: $history_shot"
