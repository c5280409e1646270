#!/bin/sh
# The window's sound end to end: a program's speaker tones, played through
# SDL's disk driver in real time, against the same program's sound from the
# headless host. Real time moves the events by a few microseconds, so the
# tones are compared by length, pitch and level. (The disk driver's clock runs
# slower than real time, so the pauses between them shrink in its file.)
#   sound_test.sh PROBE SOURCE_DIR
probe=$1 source_dir=$2
# In memory where there is a memory file system: a disk that is busy must not
# stall the disk driver's thread.
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
. "$(dirname "$0")/window_env.sh"
# The pause of 1.3 s is long enough for a sound device to be stopped: the
# disk driver must keep running through it, or its file would start afresh.
steps="wait:300 tone:1000,20 wait:100 tone:440,20 wait:1300 tone:2000,15 wait:200"

# Speaker tones alone: without the FM card the renderer is light enough for
# real time in a sanitizer build too.
export VPC_FM=none
# shellcheck disable=SC2086 # one step a word
ASAN_OPTIONS=$no_leak_check SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$work/window.raw" \
    "$probe" $steps >"$work/window.txt" 2>&1 || { cat "$work/window.txt"; exit 1; }
# shellcheck disable=SC2086
VPC_HOST=headless VPC_WAV="$work/headless.wav" "$probe" $steps >"$work/headless.txt" 2>&1 ||
    { cat "$work/headless.txt"; exit 1; }
/usr/bin/python3 "$source_dir/compare_sound.py" "$work/window.raw" "$work/headless.wav" || exit 1

# The FM card is found in real time too (its timer is read through the
# ports), and VPC_FM=none takes it out.
for fm in card none; do
    want="fm 1"
    [ $fm = none ] && want="fm 0"
    got=$(ASAN_OPTIONS=$no_leak_check VPC_FM=$fm SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        "$probe" fmdetect)
    [ "$got" = "$want" ] || { echo "VPC_FM=$fm: '$got', not '$want'"; exit 1; }
done
