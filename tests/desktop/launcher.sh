# Sourced by the desktop checks.

# Runs the command a launcher names under a private Xvfb, with a private runtime folder,
# and checks that its main window appears, titled exactly "Kestrane", with the X11
# WM_CLASS class the launcher's StartupWMClass names, so that docks and task switchers
# match the window to the launcher. Xvfb is started and stopped here.
expect_launcher_window() {
    local desktop=$1 exec_line wm_class work xvfb display pid window="" status=0 n
    exec_line=$(sed -n 's/^Exec=//p' "$desktop")
    wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
    [ -n "$wm_class" ] || { echo "$desktop has no StartupWMClass" >&2; return 1; }
    work=$(mktemp -d)
    chmod 700 "$work"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    for n in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    display=:$(head -n 1 "$work/display")
    env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb DISPLAY="$display" XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" $exec_line &
    pid=$!
    for n in $(seq 100); do
        window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Kestrane$' 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        echo "the program of $desktop ($exec_line) showed no window titled Kestrane" >&2
        status=1
    else
        local class name
        class=$(DISPLAY=$display xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
        name=$(DISPLAY=$display xprop -id "$window" WM_NAME)
        if [ "$class" != "$wm_class" ]; then
            echo "the window's WM_CLASS class is '$class', the launcher's StartupWMClass '$wm_class'" >&2
            status=1
        elif [ "$name" != 'WM_NAME(STRING) = "Kestrane"' ]; then
            echo "the window's title is not exactly Kestrane: $name" >&2
            status=1
        else
            echo "$desktop starts $exec_line: window class $class, title Kestrane"
        fi
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    rm -rf "$work"
    return $status
}

# Every version in the changelog has a release of the same date in the metainfo, and the
# metainfo no other.
expect_releases_match() {
    local changelog=$1 metainfo=$2 version line status=0
    local -a versions=()
    while IFS= read -r line; do
        case "$line" in
            kestrane\ \(*)
                version=${line#kestrane (}
                version=${version%%)*}
                ;;
            ' -- '*)
                local date
                date=$(date -u -d "${line##*  }" +%F)
                versions+=("$version")
                grep -q "<release version=\"$version\" date=\"$date\"" "$metainfo" ||
                    { echo "no release $version of $date in $metainfo" >&2; status=1; }
                ;;
        esac
    done <"$changelog"
    local listed
    listed=$(grep -c '<release ' "$metainfo")
    [ "$listed" -eq ${#versions[@]} ] ||
        { echo "$metainfo lists $listed releases, the changelog ${#versions[@]}" >&2; status=1; }
    return $status
}
