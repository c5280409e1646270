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
work=$(mktemp -d)
hz=$(getconf CLK_TCK)
# The server leaves its runtime folder only once it is gone.
stop_pulse() {
    pulseaudio --kill 2>/dev/null
    for i in $(seq 30); do pactl info >/dev/null 2>&1 || break; sleep 0.1; done
}
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$pulse_started" ] && stop_pulse
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for i in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

if [ "${SOUND:-pulse}" = pulse ]; then
    export XDG_RUNTIME_DIR="$work/run" PULSE_RUNTIME_PATH="$work/run/pulse"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit -n \
        --load="module-null-sink sink_name=null" --load=module-native-protocol-unix \
        --log-target=file:"$work/pulse.log" || { echo "pulseaudio did not start"; exit 1; }
    pulse_started=1
    for i in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    : "${SDL_AUDIODRIVER:=pulseaudio}"
else
    : "${SDL_AUDIODRIVER:=dummy}"
fi
export SDL_AUDIODRIVER

cd "$run_dir" || exit 1
./game >"$work/game.txt" 2>&1 &
game_pid=$!
sleep 3
for key in $keys; do xdotool key "$key"; sleep 1; done
sleep 2
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
server_pid=0
[ -n "$pulse_started" ] && server_pid=$(cat "$PULSE_RUNTIME_PATH/pid")
# Per thread, with THREADS=1: name and CPU ticks.
threads() { for t in /proc/$game_pid/task/*; do echo "$(cat "$t/comm") $(awk '{print $14 + $15}' "$t/stat")"; done; }
threads >"$work/threads0"
start=$(cpu "$game_pid") server_start=0
[ "$server_pid" != 0 ] && server_start=$(cpu "$server_pid")
sleep "$seconds"
end=$(cpu "$game_pid") server_end=0
[ "$server_pid" != 0 ] && server_end=$(cpu "$server_pid")
threads >"$work/threads1"
kill -0 "$game_pid" 2>/dev/null || { echo "the game ended early:"; cat "$work/game.txt"; exit 1; }
[ -n "$THREADS" ] && paste "$work/threads0" "$work/threads1" | awk '$4 > $2 { print $1, $4 - $2, "ticks" }'
awk -v t=$((end - start)) -v u=$((server_end - server_start)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "game %.2f server %.2f\n", 100 * t / hz / s, 100 * u / hz / s }'
