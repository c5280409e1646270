#!/bin/sh
# The sound server goes away while the game's menu music plays, and comes
# back: the game plays on silently meanwhile without rendering sound for
# nobody (its CPU use then is printed), says so once each way, and the
# music is heard in the server's sink again after its return.
#   sound_server_restart_test.sh RUN_DIR
run_dir=$1
for tool in Xvfb pulseaudio pactl parec sox; do
    command -v "$tool" >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
# Xvfb and a PulseAudio server with a null sink, both of their own.
. "$(dirname "$0")/../../bench/window_session.sh"
[ "$server_pid" != 0 ] || { echo "no sound server: skipped"; exit 77; }
fail() { echo "FAIL: $*"; echo "--- program output"; cat "$work/out.txt"; exit 1; }
start_pulse() {
    pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit -n \
        --load="module-null-sink sink_name=null" --load=module-native-protocol-unix \
        --log-target=file:"$work/pulse.log" || fail "pulseaudio did not start again"
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
}
# The sink's RMS level over $1 seconds.
level() {
    parec -d null.monitor --raw --format=s16le --channels=1 --rate=48000 >"$work/sink.raw" &
    rec_pid=$!
    sleep "$1"
    kill "$rec_pid"
    wait "$rec_pid" 2>/dev/null
    sox -t raw -r 48000 -e signed -b 16 -c 1 "$work/sink.raw" -n stat 2>&1 |
        awk '/RMS +amplitude/ { print $3 }'
}
heard() { awk -v l="$1" 'BEGIN { exit !(l > 0.003) }'; }

# The menu, where the music loops.
(cd "$run_dir" && VPC_SCRIPT="+1500 Space" ASAN_OPTIONS=detect_leaks=0 exec ./game) \
    >"$work/out.txt" 2>&1 &
app_pid=$!
sleep 3
before=$(level 1.5)
heard "$before" || fail "no music in the sink before (RMS $before)"
# The game's CPU over $1 seconds, in % of one core.
game_cpu() {
    start_cpu=$(cpu "$app_pid")
    sleep "$1"
    awk -v t=$(($(cpu "$app_pid") - start_cpu)) -v hz="$hz" -v s="$1" \
        'BEGIN { printf "%.1f", 100 * t / hz / s }'
}
playing_cpu=$(game_cpu 2)

stop_pulse
for _ in $(seq 30); do grep -q 'sound device lost' "$work/out.txt" && break; sleep 0.1; done
grep -q 'vpc: sound device lost' "$work/out.txt" || fail "the lost device was not noticed"
sleep 1
lost_cpu=$(game_cpu 2)

start_pulse
for _ in $(seq 100); do grep -q 'sound device back' "$work/out.txt" && break; sleep 0.1; done
grep -qx 'vpc: sound device back' "$work/out.txt" || fail "the device was not opened again"
sleep 0.5
after=$(level 1.5)
heard "$after" || fail "no music in the sink after the server came back (RMS $after)"
kill -0 "$app_pid" 2>/dev/null || fail "the game ended"
[ "$(grep -c 'sound device' "$work/out.txt")" = 2 ] || fail "not one line each way"
echo "music RMS $before before, $after after the server came back;" \
    "game CPU $playing_cpu % playing, $lost_cpu % while the server was gone"
