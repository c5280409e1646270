#!/bin/sh
# A window program whose display goes away ends within two seconds with a
# non-zero code and one line that says why: when the X server breaks its
# connection, and when the X server itself is gone.
#   lost_display_test.sh PROBE CLOSE_WINDOW
probe=$1 close_window=$2
skip=77
work=$(mktemp -d)
. "$(dirname "$0")/window_env.sh"
need_tools Xvfb xdotool

# Starts the probe in a window, waiting for keys; sets $window.
start_probe() {
    ASAN_OPTIONS=$no_leak_check SDL_AUDIODRIVER=dummy "$probe" mode:13 fill:4 forever \
        >"$work/out.txt" 2>&1 &
    probe_pid=$!
    window=$(xdotool search --sync --name '^Kitty$' | head -1)
    [ -n "$window" ] || fail "no window"
    sleep 0.5 # frames on their way: the presenting thread busy too
}

# Waits up to 2 s for the probe to end; checks its code and its one line.
check_ended() {
    for _ in $(seq 20); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$probe_pid" 2>/dev/null && fail "$1: still running 2 s later"
    wait "$probe_pid"
    code=$?
    probe_pid=
    [ "$code" != 0 ] || fail "$1: exit code 0"
    [ "$(cat "$work/out.txt")" = "vpc: the connection to the display was lost" ] ||
        fail "$1: not the one line"
    echo "$1: ended with code $code and its reason"
}

start_display
start_probe
"$close_window" --kill "$window"
check_ended "connection killed"

start_probe
kill "$xvfb_pid"
xvfb_pid=
check_ended "X server gone"
