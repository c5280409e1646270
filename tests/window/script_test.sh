#!/bin/sh
# VPC_SCRIPT drives the window host in real time: its keys arrive at their
# times (the run lasts as long as the timeline) and its shot is written.
#   script_test.sh PROBE
probe=$1
work=$(mktemp -d)
. "$(dirname "$0")/window_env.sh"

start=$(date +%s%N)
ASAN_OPTIONS=$no_leak_check SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=none \
    VPC_SCRIPT="+300 Up +100 Q +200 shot:$work/shot.png Enter" \
    "$probe" mode:13 fill:4 keys:3 >"$work/out.txt" 2>&1 || { cat "$work/out.txt"; exit 1; }
elapsed_ms=$((($(date +%s%N) - start) / 1000000))

[ "$(grep '^key' "$work/out.txt" | tr '\n' ' ')" = "key 4800 key 1051 key 1C0D " ] ||
    { echo "FAIL: script keys"; cat "$work/out.txt"; exit 1; }
[ "$elapsed_ms" -ge 600 ] || { echo "FAIL: a 600 ms timeline ran in $elapsed_ms ms"; exit 1; }
# Colour 4 of the default palette is dark red.
colour=$(/usr/bin/convert "$work/shot.png" -crop 1x1+160+100 -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')
[ "$colour" = "#AA0000" ] || { echo "FAIL: the shot shows $colour, not the screen"; exit 1; }
echo "script: keys at their times, $elapsed_ms ms for a 600 ms timeline, shot written"
