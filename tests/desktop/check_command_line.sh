#!/usr/bin/env bash
# The command line: --help and --version answer on stdout and end with status 0, with no
# window system at all (help2man runs them on machines without one); anything else is a
# usage error with status 2, a word on stderr and no window.
# Usage: check_command_line.sh PROGRAM VERSION
set -euo pipefail
program=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb
unset DISPLAY WAYLAND_DISPLAY
failed=0

# ARGUMENTS|STATUS|PATTERN ON STDOUT (or, for status 2, on stderr)
cases=(
    "--help|0|^Usage: .*kestrane \[options\]$"
    "-h|0|^  -v, --version"
    "--version|0|^kestrane $version$"
    "-v|0|^kestrane $version$"
    "matrix.txt|2|unexpected argument 'matrix.txt'"
    "--help matrix.txt|2|unexpected argument 'matrix.txt'"
    "--frobnicate|2|Unknown option 'frobnicate'"
    "--help-all|2|Unknown option 'help-all'"
    "-platform offscreen|2|Unknown option 'platform'"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r arguments expected pattern <<<"$entry"
    status=0
    # shellcheck disable=SC2086 # the arguments are words
    timeout 20 "$program" $arguments >"$work/stdout" 2>"$work/stderr" || status=$?
    if [ "$expected" -eq 0 ]; then shown=$work/stdout silent=$work/stderr; else shown=$work/stderr silent=$work/stdout; fi
    if [ "$status" -ne "$expected" ] || ! grep -q -- "$pattern" "$shown" || [ -s "$silent" ]; then
        echo "kestrane $arguments: status $status ($expected expected), stdout:" >&2
        cat "$work/stdout" >&2
        echo "stderr:" >&2
        cat "$work/stderr" >&2
        failed=1
    fi
done
[ $failed -eq 0 ] && echo "the command line answers ${#cases[@]} cases as expected"
exit $failed
