# shellcheck shell=sh
# Sourced by the window CPU scripts: a desktop of their own (Xvfb) and,
# unless SOUND=none, a PulseAudio server of their own with a null sink, both
# stopped on exit with the program in $app_pid; cpu PID gives a process's CPU
# ticks so far (every thread), server_pid the sound server's (0 without one),
# and report NAME START END SERVER_START SERVER_END SECONDS prints
# "NAME A server S" in % of one core.
work=$(mktemp -d)
hz=$(getconf CLK_TCK)
# The server leaves its runtime folder only once it is gone.
stop_pulse() {
    pulseaudio --kill 2>/dev/null
    for _ in $(seq 30); do pactl info >/dev/null 2>&1 || break; sleep 0.1; done
}
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$pulse_started" ] && stop_pulse
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=:$(cat "$work/display")
export DISPLAY

server_pid=0
if [ "${SOUND:-pulse}" = pulse ]; then
    export XDG_RUNTIME_DIR="$work/run" PULSE_RUNTIME_PATH="$work/run/pulse"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit -n \
        --load="module-null-sink sink_name=null" --load=module-native-protocol-unix \
        --log-target=file:"$work/pulse.log" || { echo "pulseaudio did not start"; exit 1; }
    pulse_started=1
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    server_pid=$(cat "$PULSE_RUNTIME_PATH/pid")
fi

cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
server_cpu() { if [ "$server_pid" != 0 ]; then cpu "$server_pid"; else echo 0; fi; }
report() {
    awk -v name="$1" -v t=$(($3 - $2)) -v u=$(($5 - $4)) -v hz="$hz" -v s="$6" \
        'BEGIN { printf "%s %.2f server %.2f\n", name, 100 * t / hz / s, 100 * u / hz / s }'
}
