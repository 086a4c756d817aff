#!/usr/bin/env bash
# kestrane-cli loads no Qt library, never sets the locale, and is installed into bin/.
# Usage: cli_binary_check.sh KESTRANE_CLI BUILD_DIR
set -euo pipefail
cli=$1
build=$2

libraries=$(ldd "$cli")
if grep -i 'qt' <<<"$libraries"; then
    echo "kestrane-cli loads Qt" >&2
    exit 1
fi
# Without setlocale the C locale's "." holds whatever LC_ALL says.
if nm -D --undefined-only "$cli" | grep -E '\b(setlocale|newlocale|uselocale)\b'; then
    echo "kestrane-cli sets a locale" >&2
    exit 1
fi

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/kestrane-cli" ] || { echo "not installed: bin/kestrane-cli" >&2; exit 1; }
"$prefix/bin/kestrane-cli" --version
