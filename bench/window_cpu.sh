#!/bin/sh
# CPU use of the game in its window while it waits for a key, as a whole
# process (every thread, the sound library's included), and of the sound
# server beside it, read from /proc/PID/stat over a fixed stretch of real
# time. Runs under its own Xvfb and, unless SOUND=none, its own PulseAudio
# server with a null sink. Prints "game G server S" (% of one core; S is 0
# without a server).
#   window_cpu.sh RUN_DIR [SECONDS] [KEYS]
# KEYS: what is typed before measuring ("" stays at the title picture,
# "Return" goes on to the menu).
# Settings: SOUND=pulse|none, SDL_AUDIODRIVER, VPC_FM, THREADS=1 (CPU per thread).
run_dir=$1 seconds=${2:-10} keys=${3-}
. "$(dirname "$0")/window_session.sh"
if [ -n "$pulse_started" ]; then : "${SDL_AUDIODRIVER:=pulseaudio}"; else : "${SDL_AUDIODRIVER:=dummy}"; fi
export SDL_AUDIODRIVER

cd "$run_dir" || exit 1
./game >"$work/game.txt" 2>&1 &
app_pid=$!
sleep 3
for key in $keys; do xdotool key "$key"; sleep 1; done
sleep 2
# Per thread, with THREADS=1: name and CPU ticks.
threads() { for t in "/proc/$app_pid/task"/*; do echo "$(cat "$t/comm") $(awk '{print $14 + $15}' "$t/stat")"; done; }
threads >"$work/threads0"
start=$(cpu "$app_pid") server_start=$(server_cpu)
sleep "$seconds"
end=$(cpu "$app_pid") server_end=$(server_cpu)
threads >"$work/threads1"
kill -0 "$app_pid" 2>/dev/null || { echo "the game ended early:"; cat "$work/game.txt"; exit 1; }
[ -n "$THREADS" ] && paste "$work/threads0" "$work/threads1" | awk '$4 > $2 { print $1, $4 - $2, "ticks" }'
report game "$start" "$end" "$server_start" "$server_end" "$seconds"
