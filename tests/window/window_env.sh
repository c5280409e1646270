# Shared by the window test scripts, which source it (it is not run alone);
# they set the variables it reads ($work, $skip, $close_window) and read
# those it sets.
# shellcheck shell=sh disable=SC2034,SC2154

# The machine's own settings from outside would change what the programs do.
# shellcheck disable=SC2046 # one name a word
unset $(env | sed -n 's/^\(VPC_[A-Za-z0-9_]*\)=.*/\1/p')
# The window's libraries (X, the GL drivers that SDL loads and unloads) keep
# memory until the process ends; in a sanitizer build only our own code's
# leaks count, and those the headless tests find.
no_leak_check="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Skips the test (exit 77) when one of the named tools is missing.
need_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
    done
}

# Closes window $1 with $close_window and waits up to $2 tenths of a second
# for $probe_pid to end; sets $code to its exit status.
close_and_wait() {
    "$close_window" "$1"
    for _ in $(seq "$2"); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$probe_pid" 2>/dev/null && fail "closing the window did not end the program"
    wait "$probe_pid"
    code=$?
    probe_pid=
}

# A display of our own: Xvfb picks a free number and writes it to fd 3.
# Needs $work and $skip; sets $xvfb_pid (for the caller's clean-up) and DISPLAY.
start_display() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || { echo "Xvfb did not start: skipped"; exit "$skip"; }
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
}

# Clean-up on exit: ends the programs the script started (their process ids
# in $probe_pid, $other_pid, $viewer_pid, $wm_pid, the display's in
# $xvfb_pid), keeps the shots where WINDOW_TEST_KEEP names a folder, and
# removes $work.
probe_pid='' other_pid='' viewer_pid='' wm_pid='' xvfb_pid=''
finish() {
    for pid in $probe_pid $other_pid $viewer_pid $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null; done
    [ -n "$WINDOW_TEST_KEEP" ] && cp "$work"/*.png "$WINDOW_TEST_KEEP"/ 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
# out.txt in $work: what the program under test printed.
fail() { echo "FAIL: $*"; echo "--- program output"; cat "$work/out.txt"; exit 1; }
