#!/bin/sh
# CPU use of DOSBox (Debian's dosbox, its default configuration) running a
# small DOS program that polls the BIOS keyboard status until a key, under
# the same desktop and sound server as window_cpu.sh, so the two can be set
# side by side. The DOSBox process (every thread) and the sound server apart,
# over a fixed stretch of real time; then a second of the null sink's
# monitor tells whether anything sounded. Prints
# "dosbox D server S level L" (% of one core; L the RMS of that second, 0 to
# 32767).
#   dosbox_cpu.sh [SECONDS] [fm|plain]
# fm: the program first starts three sustained FM notes on the AdLib ports.
# Settings: SINK=FILE keeps that second (44100 Hz mono s16le), SHOT=FILE.png
# a picture of the window at the end.
seconds=${1:-10} mode=${2:-fm}
. "$(dirname "$0")/window_session.sh"
# SDL 1.2 names its PulseAudio driver "pulse".
if [ -n "$pulse_started" ]; then export SDL_AUDIODRIVER=pulse; else export SDL_AUDIODRIVER=dummy; fi

mkdir "$work/dos"
define=""
[ "$mode" = fm ] && define=-DFM
nasm -f bin $define -o "$work/dos/poll.com" "$(dirname "$0")/dos/poll.asm" || exit 1
# A home of its own: DOSBox writes its default configuration there.
HOME="$work" dosbox "$work/dos/poll.com" >"$work/dosbox.txt" 2>&1 &
app_pid=$!
sleep 5
start=$(cpu "$app_pid") server_start=$(server_cpu)
sleep "$seconds"
end=$(cpu "$app_pid") server_end=$(server_cpu)
kill -0 "$app_pid" 2>/dev/null || { echo "dosbox ended early:"; cat "$work/dosbox.txt" "$work/xvfb.log"; echo "DISPLAY=$DISPLAY"; exit 1; }
[ -n "$SHOT" ] && import -window root "$SHOT"
level=0
if [ -n "$pulse_started" ]; then
    timeout 1 parec -d null.monitor --format=s16le --rate=44100 --channels=1 --raw >"$work/sink.raw"
    [ -n "$SINK" ] && cp "$work/sink.raw" "$SINK"
    level=$(python3 -c 'import sys, array, math
a = array.array("h", open(sys.argv[1], "rb").read())
print(round(math.sqrt(sum(x * x for x in a) / max(len(a), 1))))' "$work/sink.raw")
fi
printf "%s level %s\n" "$(report dosbox "$start" "$end" "$server_start" "$server_end" "$seconds")" "$level"
