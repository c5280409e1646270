#!/bin/sh
# End-to-end sound latency of the window host through a PulseAudio server
# of its own: a probe starts speaker tones at known moments of the monotonic
# clock, parec records the null sink's monitor with each read's arrival
# time, and the tones' first samples are set against their starts.
#   window_latency.sh PROBE SOURCE_DIR
probe=$1 source_dir=$2
work=$(mktemp -d)
# The server leaves its runtime folder only once it is gone.
stop_pulse() {
    pulseaudio --kill 2>/dev/null
    for _ in $(seq 30); do pactl info >/dev/null 2>&1 || break; sleep 0.1; done
}
cleanup() {
    [ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null
    stop_pulse
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$work/run" PULSE_RUNTIME_PATH="$work/run/pulse"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
    --load="module-null-sink sink_name=null" --load=module-native-protocol-unix \
    --log-target=file:"$work/pulse.log" || { echo "pulseaudio did not start"; exit 1; }
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done

mkfifo "$work/samples"
/usr/bin/python3 "$source_dir/record_stdin.py" "$work/rec.npz" <"$work/samples" &
save_pid=$!
parec --device=null.monitor --raw --format=s16le --rate=48000 --channels=1 --latency-msec=1 \
    >"$work/samples" &
rec_pid=$!
sleep 1
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=pulseaudio "$probe" "$work/times.txt" || exit 1
sleep 0.5
kill "$rec_pid"
wait "$rec_pid" "$save_pid"
rec_pid=
/usr/bin/python3 "$source_dir/latency_report.py" "$work/rec.npz" "$work/times.txt"
