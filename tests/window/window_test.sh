#!/bin/sh
# The window host in a real X server: a known picture is shown at 4:3 in its
# colours (also letterboxed in a window of another shape), typed keys reach
# the program as the PC's key words (Alt+Enter, the fullscreen switch, as
# none), a held key repeats at the PC's rate, and closing the window ends the
# program with code 0. A program it starts draws into its window and gets the
# keys typed there, and ends too when the window is closed.
#   window_test.sh PROBE CLOSE_WINDOW SOURCE_DIR
probe=$1 close_window=$2 source_dir=$3
skip=77
[ -x /usr/bin/import ] && [ -x /usr/bin/convert ] || { echo "no ImageMagick: skipped"; exit $skip; }
[ -x /usr/bin/python3 ] || { echo "no python3: skipped"; exit $skip; }

work=$(mktemp -d)
. "$(dirname "$0")/window_env.sh"
need_tools Xvfb xdotool
start_display

# Colour registers 1..5 red, green, blue, yellow, magenta; the screen red
# with a pixel of another colour in each corner.
ASAN_OPTIONS=$no_leak_check SDL_AUDIODRIVER=no-such-driver "$probe" mode:13 reg:1,63,0,0 reg:2,0,63,0 reg:3,0,0,63 \
    reg:4,63,63,0 reg:5,63,0,63 fill:1 pixel:0,0,2 pixel:319,0,3 pixel:0,199,4 pixel:319,199,5 \
    keys:3 wait:2500 waiting forever >"$work/out.txt" 2>&1 &
probe_pid=$!

window=$(xdotool search --sync --name '^Kitty$' | head -1)
[ -n "$window" ] || fail "no window"
xdotool windowfocus --sync "$window"
sleep 0.5 # a frame or two
/usr/bin/import -window root "$work/start.png"
# Before anything is printed over the picture: another shape of window.
xdotool windowsize "$window" 800 400
sleep 0.5
/usr/bin/import -window root "$work/wide.png"

# Alt+Enter switches fullscreen on and off and is no key for the program.
xdotool key alt+Return
sleep 0.3
xdotool key alt+Return
xdotool key Up key shift+q key Return
sleep 0.2
xdotool keydown Right
sleep 1.25 # the delay and about 7 repeats
xdotool keyup Right
for _ in $(seq 50); do grep -q '^waiting' "$work/out.txt" && break; sleep 0.1; done

close_and_wait "$window" 50

[ "$code" = 0 ] || fail "exit code $code after the window was closed"
grep -qx 'vpc: no sound device (.*), running silently' "$work/out.txt" ||
    fail "no one-line notice of the missing sound device"
[ "$(grep -c 'ALSA\|pulse' "$work/out.txt")" = 0 ] || fail "sound library noise on the console"
[ "$(grep '^key' "$work/out.txt" | tr '\n' ' ')" = "key 4800 key 1051 key 1C0D " ] ||
    fail "typed keys did not arrive as Up, Q, Enter (and Alt+Enter as none)"
repeats=$(sed -n 's/^waiting //p' "$work/out.txt")
# Held 1.25 s: the press and a repeat every 100 ms after 500 ms (8 in all,
# give or take the timing of the typist).
[ -n "$repeats" ] && [ "$repeats" -ge 7 ] && [ "$repeats" -le 10 ] ||
    fail "held key gave '$repeats' keys, not about 8"

# A program started by the one in the window joins its machine: what it draws
# shows in the parent's window while it runs, and keys typed there reach it.
ASAN_OPTIONS=$no_leak_check SDL_AUDIODRIVER=no-such-driver "$probe" mode:13 reg:2,0,63,0 \
    "run:$(basename "$probe") fill:2 keys:1" keys:1 >"$work/joined.txt" 2>&1 &
probe_pid=$!
window=$(xdotool search --sync --name '^Kitty$' | head -1)
xdotool windowfocus --sync "$window"
sleep 1
/usr/bin/import -window root "$work/joined.png"
xdotool key a
sleep 0.3
xdotool key b
for _ in $(seq 50); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
wait "$probe_pid"
code=$?
probe_pid=
[ "$code" = 0 ] || fail "the program that ran another ended with $code"
[ "$(grep '^key\|^status' "$work/joined.txt" | tr '\n' ' ')" = "key 1E61 status 0 key 3062 " ] ||
    fail "keys did not reach the started program, then its parent: $(cat "$work/joined.txt")"
middle=$(/usr/bin/convert "$work/joined.png" -crop 1x1+512+384 -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')
[ "$middle" = "#00FF00" ] || fail "the started program's green screen is not in the window ($middle)"

# Closing the window while a started program waits for keys ends both.
marker="joined-$$"
ASAN_OPTIONS=$no_leak_check SDL_AUDIODRIVER=no-such-driver "$probe" mode:13 \
    "run:$(basename "$probe") print:$marker forever" >"$work/closed.txt" 2>&1 &
probe_pid=$!
window=$(xdotool search --sync --name '^Kitty$' | head -1)
sleep 0.5
"$close_window" "$window"
for _ in $(seq 30); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
wait "$probe_pid"
code=$?
probe_pid=
[ "$code" = 0 ] || fail "closing the window during a started program: exit code $code"
for _ in $(seq 10); do pgrep -f "print:$marker forever" >/dev/null || break; sleep 0.1; done
pgrep -f "print:$marker forever" >/dev/null && fail "the started program outlived the window"

/usr/bin/python3 "$source_dir/check_picture.py" "$work/start.png" 640 480 ||
    fail "the picture in the 640x480 window"
/usr/bin/python3 "$source_dir/check_picture.py" "$work/wide.png" 533 400 ||
    fail "the picture letterboxed in an 800x400 window"
echo "window: picture, keys, repeat, close and a started program all right"
