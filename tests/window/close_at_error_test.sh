#!/bin/sh
# The game in a window shows a fatal error and waits for a key: closing the
# window then ends it with the error's code 1, as the key does; closing it at
# the menu ends it with 0.
#   close_at_error_test.sh RUN_DIR CLOSE_WINDOW
run_dir=$1 close_window=$2
skip=77
work=$(mktemp -d)
. "$(dirname "$0")/window_env.sh"
need_tools Xvfb xdotool
start_display

# The game's files, but for the one named.
game_without() {
    rm -rf "$work/kitty" && mkdir "$work/kitty"
    for f in "$run_dir"/*; do [ "$(basename "$f")" = "$1" ] || ln -s "$f" "$work/kitty/"; done
}

# Runs the game until its output holds $1 (or $2 tenths of a second), then
# closes the window; sets $code.
close_when() {
    (cd "$work/kitty" && ASAN_OPTIONS=$no_leak_check SDL_AUDIODRIVER=dummy exec ./game) \
        >"$work/out.txt" 2>&1 &
    probe_pid=$!
    window=$(xdotool search --sync --name '^Kitty$' | head -1)
    [ -n "$window" ] || fail "no window"
    for _ in $(seq "$2"); do grep -q "$1" "$work/out.txt" && break; sleep 0.1; done
    sleep 0.3
    kill -0 "$probe_pid" 2>/dev/null || fail "the game did not wait"
    close_and_wait "$window" 30
}

game_without maze.txt
close_when "Error" 50
grep -q "Error: No such file or directory" "$work/out.txt" || fail "no error message"
[ "$code" = 1 ] || fail "closed at the error's key wait: exit code $code, not 1"
echo "closed at the error: exit code 1"

game_without nothing
close_when "no output at the title" 15
[ "$code" = 0 ] || fail "closed at the title: exit code $code, not 0"
echo "closed at the title: exit code 0"
