#!/bin/sh
# The window host under a window manager (openbox in Xvfb): Alt+Enter makes
# the picture fill the screen at 4:3 and brings the window back, and a key
# held while the window loses its focus stops repeating, and keys typed into
# another window never reach the program.
#   fullscreen_focus_test.sh PROBE SOURCE_DIR
probe=$1 source_dir=$2
skip=77
[ -x /usr/bin/import ] && [ -x /usr/bin/convert ] || { echo "no ImageMagick: skipped"; exit $skip; }

work=$(mktemp -d)
. "$(dirname "$0")/window_env.sh"
need_tools Xvfb xdotool openbox
start_display
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 50); do xdotool getactivewindow >/dev/null 2>&1 && break; sleep 0.1; done

# exec: the background job is then the probe itself, which the clean-up kills.
run() { ASAN_OPTIONS=$no_leak_check SDL_AUDIODRIVER=no-such-driver exec "$probe" "$@"; }
# The picture of the window test; then 5 s in which keys may come, and a
# count of them.
run mode:13 reg:1,63,0,0 reg:2,0,63,0 reg:3,0,0,63 reg:4,63,63,0 reg:5,63,0,63 fill:1 \
    pixel:0,0,2 pixel:319,0,3 pixel:0,199,4 pixel:319,199,5 wait:5000 waiting forever \
    >"$work/out.txt" 2>&1 &
probe_pid=$!
window=$(xdotool search --sync --name '^Kitty$' | head -1)
[ -n "$window" ] || fail "no window"
xdotool windowactivate --sync "$window"
sleep 0.5

xdotool key alt+Return
sleep 0.7
/usr/bin/import -window root "$work/fullscreen.png"
xdotool key alt+Return
sleep 0.7
/usr/bin/import -window "$window" "$work/windowed.png" # without the frame

# Another program's window takes the focus while Right is held in ours.
run mode:13 fill:2 forever >/dev/null 2>&1 &
other_pid=$!
for _ in $(seq 50); do
    other=$(xdotool search --name '^Kitty$' 2>/dev/null | grep -vx "$window" | head -1)
    [ -n "$other" ] && break
    sleep 0.1
done
[ -n "$other" ] || fail "no second window"
xdotool windowactivate --sync "$window"
sleep 0.3
xdotool keydown Right
sleep 0.75 # the press and two or three repeats
xdotool windowactivate --sync "$other"
sleep 1
xdotool keyup Right
xdotool key a key b
for _ in $(seq 60); do grep -q '^waiting' "$work/out.txt" && break; sleep 0.1; done
got=$(sed -n 's/^waiting //p' "$work/out.txt")
# Repeating on after the focus went would fill the buffer (15 keys).
[ -n "$got" ] && [ "$got" -ge 2 ] && [ "$got" -le 5 ] ||
    fail "with the focus gone the held key gave '$got' keys, not 2 to 5"

/usr/bin/python3 "$source_dir/check_picture.py" "$work/fullscreen.png" 1024 768 ||
    fail "the picture in fullscreen on the 1024x768 screen"
/usr/bin/python3 "$source_dir/check_picture.py" "$work/windowed.png" 640 480 ||
    fail "the picture back in its 640x480 window"
echo "window: fullscreen and back, keys stop with the focus"
