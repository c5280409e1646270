#!/bin/sh
# With no display to reach, a window program ends at once with one line and
# exit 2, instead of waiting for keys in a window nobody can see (SDL would
# fall back to a driver that draws nowhere). Asked for by name, that driver
# still serves.
#   no_display_test.sh PROBE
probe=$1
work=$(mktemp -d)
. "$(dirname "$0")/window_env.sh"

env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "ASAN_OPTIONS=$no_leak_check" \
    SDL_AUDIODRIVER=dummy timeout 10 "$probe" mode:13 keys:1 >"$work/out.txt" 2>&1
code=$?
[ $code = 2 ] || fail "exit $code with no display, not 2"
grep -qx 'vpc: no window: no display to show it on (DISPLAY or WAYLAND_DISPLAY)' "$work/out.txt" ||
    fail "no reason given"

env -u DISPLAY -u WAYLAND_DISPLAY "ASAN_OPTIONS=$no_leak_check" SDL_VIDEODRIVER=offscreen \
    SDL_AUDIODRIVER=dummy VPC_SCRIPT="+100 Enter" timeout 10 "$probe" mode:13 keys:1 \
    >"$work/out.txt" 2>&1 || fail "the offscreen driver asked for by name does not run"
echo "no display: exit 2 with its reason; offscreen by name still runs"
