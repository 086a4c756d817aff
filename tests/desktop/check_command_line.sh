#!/usr/bin/env bash
# The command line: --help and --version answer on stdout and end with status 0, with no
# window system at all (help2man runs them on machines without one); anything else is a
# usage error with status 2, a word on stderr and no window. Qt's own options are left to
# Qt, beside --help and --version as well as when the window opens. The usage errors are
# worded as kestrane-cli words them, in GNU's style: "kestrane: unknown option '--x'", then
# "Try 'kestrane --help' for more information."
# Usage: check_command_line.sh PROGRAM VERSION
set -euo pipefail
program=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb
unset DISPLAY WAYLAND_DISPLAY
failed=0

# ARGUMENTS|STATUS|PATTERN ON STDOUT (or, for status 2, on stderr)
cases=(
    "--help|0|^Usage: .*kestrane \[options\]$"
    "-h|0|^  -v, --version"
    "--version|0|^kestrane $version$"
    "-v|0|^kestrane $version$"
    "matrix.txt|2|^kestrane: extra operand 'matrix.txt'$"
    "--help matrix.txt|2|^kestrane: extra operand 'matrix.txt'$"
    "--frobnicate|2|^kestrane: unknown option '--frobnicate'$"
    "--help-all|2|^kestrane: unknown option '--help-all'$"
    "-x|2|^kestrane: unknown option '-x'$"
    "--version=2|2|^kestrane: unknown option '--version=2'$"
    "-- -v|2|^kestrane: extra operand '-v'$"
    "--help|0|^Qt options:$"
    "--help|0|https://doc.qt.io/qt-6/"
    "-style Fusion --help|0|^Usage: "
    "-platform offscreen -reverse --version|0|^kestrane $version$"
    "-stylesheet=a.qss -qwindowgeometry 100x100+0+0 -h|0|^  -v, --version"
    "--style Fusion --geometry 10x10 -v|0|^kestrane $version$"
    "-reverse --frobnicate|2|^kestrane: unknown option '--frobnicate'$"
    "-style Fusion matrix.txt|2|^kestrane: extra operand 'matrix.txt'$"
    "-reverse=1|2|^kestrane: unknown option '-reverse=1'$"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r arguments expected pattern <<<"$entry"
    status=0
    # shellcheck disable=SC2086 # the arguments are words
    timeout 20 "$program" $arguments >"$work/stdout" 2>"$work/stderr" || status=$?
    if [ "$expected" -eq 0 ]; then shown=$work/stdout silent=$work/stderr; else shown=$work/stderr silent=$work/stdout; fi
    usage_ends=1
    if [ "$expected" -eq 2 ] && [ "$(tail -n 1 "$work/stderr")" != "Try 'kestrane --help' for more information." ]; then
        usage_ends=0
    fi
    if [ "$status" -ne "$expected" ] || ! grep -q -- "$pattern" "$shown" || [ -s "$silent" ] || [ $usage_ends -eq 0 ]; then
        echo "kestrane $arguments: status $status ($expected expected), stdout:" >&2
        cat "$work/stdout" >&2
        echo "stderr:" >&2
        cat "$work/stderr" >&2
        failed=1
    fi
done
# --version exactly, in the shape GNU tools print.
expected_version="kestrane $version
Copyright (C) 2026 The Kestrane developers
License MIT: <https://opensource.org/license/mit>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law."
if [ "$("$program" --version)" != "$expected_version" ]; then
    echo "kestrane --version printed:" >&2
    "$program" --version >&2
    failed=1
fi

# With Qt's options and nothing else the window opens (and is still open when stopped).
status=0
QT_QPA_PLATFORM=offscreen timeout 3 "$program" -platform offscreen -style Fusion -reverse -qwindowgeometry 300x300+10+10 \
    -stylesheet "$work/none.qss" >"$work/stdout" 2>"$work/stderr" || status=$?
if [ $status -ne 124 ]; then
    echo "kestrane with Qt's options ended with status $status instead of opening its window:" >&2
    cat "$work/stderr" >&2
    failed=1
fi

[ $failed -eq 0 ] && echo "the command line answers ${#cases[@]} cases as expected"
exit $failed
