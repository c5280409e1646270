#!/bin/sh
# A program in a window runs a child that prints for ever: closing the
# window still ends it at once (the time it took is printed), and what the
# child printed reached the terminal up to the end.
#   flooding_child_test.sh PROBE CLOSE_WINDOW
probe=$1 close_window=$2
skip=77
work=$(mktemp -d)
. "$(dirname "$0")/window_env.sh"
need_tools Xvfb xdotool
start_display

# The terminal is a pipe whose last bytes are kept: the flood is gigabytes.
mkfifo "$work/terminal"
tail -c 64 <"$work/terminal" >"$work/out.txt" &
other_pid=$!
ASAN_OPTIONS=$no_leak_check SDL_AUDIODRIVER=dummy "$probe" "run:yes flood" >"$work/terminal" 2>&1 &
probe_pid=$!
window=$(xdotool search --sync --name '^Kitty$' | head -1)
[ -n "$window" ] || fail "no window"
sleep 1
kill -0 "$probe_pid" 2>/dev/null || fail "the program ended by itself"
# Timed to the end itself (a program still there after 3 s is killed).
start=$(date +%s%N)
"$close_window" "$window"
(sleep 3 && kill -9 "$probe_pid" 2>/dev/null) &
guard_pid=$!
wait "$probe_pid"
code=$?
took=$((($(date +%s%N) - start) / 1000000))
probe_pid=
kill "$guard_pid" 2>/dev/null
[ "$code" = 0 ] || fail "closed while the child floods: exit code $code, not 0 (killed: 137)"
wait "$other_pid"
other_pid=
[ "$(grep -cx flood "$work/out.txt")" -ge 5 ] || fail "the child's lines are not the last"
echo "closed while a child floods the console: ended in $took ms"
