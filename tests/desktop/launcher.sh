# Sourced by the desktop checks.

# Runs the command a launcher names, offscreen with a private runtime folder, and
# checks that it starts and keeps running for a second.
expect_launcher_starts() {
    local desktop=$1 exec_line runtime pid
    exec_line=$(sed -n 's/^Exec=//p' "$desktop")
    runtime=$(mktemp -d)
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$runtime $exec_line &
    pid=$!
    sleep 1
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the program of $desktop ($exec_line) did not start" >&2
        rm -rf "$runtime"
        return 1
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    rm -rf "$runtime"
    echo "$desktop starts $exec_line"
}
