#!/bin/sh
# Only a program that makes a window loads the window host and SDL: a
# headless run maps neither, nor does a program started by a program in a
# window (it draws into its parent's window).
#   loaded_libraries_test.sh PROBE
probe=$1
skip=77
command -v Xvfb >/dev/null 2>&1 || { echo "no Xvfb: skipped"; exit $skip; }
work=$(mktemp -d)
. "$(dirname "$0")/window_env.sh"

VPC_HOST=headless "$probe" mapped:libSDL2 mapped:vpc_window >"$work/out.txt" 2>&1 ||
    fail "the headless run failed"
[ "$(tr '\n' ' ' <"$work/out.txt")" = "mapped libSDL2 no mapped vpc_window no " ] ||
    fail "a headless run loaded the window's libraries"

start_display
ASAN_OPTIONS=$no_leak_check SDL_AUDIODRIVER=dummy "$probe" mode:13 mapped:libSDL2 \
    "run:$(basename "$probe") mapped:libSDL2 mapped:vpc_window" >"$work/out.txt" 2>&1 ||
    fail "the window run failed"
[ "$(tr '\n' ' ' <"$work/out.txt")" = "mapped libSDL2 yes mapped libSDL2 no mapped vpc_window no status 0 " ] ||
    fail "a program in the window, then the one it started: not SDL in the first alone"
echo "loaded libraries: SDL and the window host only in the program with the window"
