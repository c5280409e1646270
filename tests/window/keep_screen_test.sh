#!/bin/sh
# A viewer run alone in a window keeps its last screen up after it ends,
# until a key is pressed, and then ends with its own exit code.
#   keep_screen_test.sh PICVIEW
picview=$1
skip=77
command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 ||
    { echo "no Xvfb or xdotool: skipped"; exit $skip; }
work=$(mktemp -d)
. "$(dirname "$0")/window_env.sh"
start_display

# A file that is not there: the viewer says so on its screen and ends.
cd "$work" || exit 1
VPC_HOST=headless "$picview" no-such.pcx >/dev/null 2>&1
want=$?
ASAN_OPTIONS=$no_leak_check SDL_AUDIODRIVER=none "$picview" no-such.pcx >"$work/out.txt" 2>&1 &
viewer_pid=$!
window=$(xdotool search --sync --name '^picview - no-such\.pcx$' | head -1)
[ -n "$window" ] || fail "no window titled with the viewer and its file"
sleep 1.5
kill -0 "$viewer_pid" 2>/dev/null || fail "the window did not stay up after the viewer ended"
xdotool windowfocus --sync "$window"
xdotool key space
for _ in $(seq 30); do kill -0 "$viewer_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$viewer_pid" 2>/dev/null && fail "a key did not close the kept screen"
wait "$viewer_pid"
code=$?
viewer_pid=
[ "$code" = "$want" ] || fail "exit code $code, not the viewer's own $want"
echo "keep screen: stayed up, closed on a key, exit code $code"
