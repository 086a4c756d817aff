#!/usr/bin/env bash
# The program on Wayland.
#   check_wayland.sh PROGRAM no-compositor: with no compositor to connect to, it ends with
#     a message and status 1, not with an abort.
#   check_wayland.sh PROGRAM weston: on a headless weston of its own it starts, keeps
#     running for a second and writes nothing to stderr; skipped (77) without weston.
set -euo pipefail
program=$1
case=$2
work=$(mktemp -d)
chmod 700 "$work"
weston_pid=""
cleanup() {
    [ -n "$weston_pid" ] && { kill "$weston_pid" 2>/dev/null || true; wait "$weston_pid" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=wayland
unset DISPLAY

case "$case" in
    no-compositor)
        status=0
        WAYLAND_DISPLAY=kestrane-no-compositor timeout 20 "$program" 2>"$work/stderr" || status=$?
        if [ "$status" -ne 1 ] || ! grep -q '^kestrane: cannot open a window' "$work/stderr"; then
            echo "without a compositor: status $status (1 expected) and stderr:" >&2
            cat "$work/stderr" >&2
            exit 1
        fi
        echo "without a compositor: status 1 and: $(grep '^kestrane:' "$work/stderr")"
        ;;
    weston)
        command -v weston >/dev/null || { echo "skipped: weston is not installed"; exit 77; }
        weston --backend=headless-backend.so --socket=kestrane-test --idle-time=0 >"$work/weston.log" 2>&1 &
        weston_pid=$!
        for n in $(seq 100); do [ -S "$work/kestrane-test" ] && break; sleep 0.1; done
        [ -S "$work/kestrane-test" ] || { echo "weston did not start:" >&2; cat "$work/weston.log" >&2; exit 1; }
        WAYLAND_DISPLAY=kestrane-test "$program" 2>"$work/stderr" &
        pid=$!
        sleep 1
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" || true
            echo "the program did not keep running on weston; stderr:" >&2
            cat "$work/stderr" >&2
            exit 1
        fi
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        if [ -s "$work/stderr" ]; then
            echo "the program wrote to stderr on weston:" >&2
            cat "$work/stderr" >&2
            exit 1
        fi
        echo "ran on a headless weston for a second without a word on stderr"
        ;;
    *)
        echo "usage: check_wayland.sh PROGRAM no-compositor|weston" >&2
        exit 2
        ;;
esac
