#!/bin/sh
# The window shows what the program has finished drawing: a program that
# draws a picture in 20 ms and then waits 20 ms, again and again, is never
# caught with a picture half drawn; one that draws for 3 s without waiting
# is shown as it goes.
#   finished_pictures_test.sh PROBE SOURCE_DIR
probe=$1 source_dir=$2
skip=77
command -v Xvfb >/dev/null 2>&1 || { echo "no Xvfb: skipped"; exit $skip; }
[ -x /usr/bin/import ] && [ -x /usr/bin/convert ] || { echo "no ImageMagick: skipped"; exit $skip; }
[ -x /usr/bin/python3 ] || { echo "no python3: skipped"; exit $skip; }
work=$(mktemp -d)
. "$(dirname "$0")/window_env.sh"
start_display

rows() { /usr/bin/import -window root "$work/$1.png" && /usr/bin/python3 "$source_dir/picture_rows.py" "$work/$1.png"; }
# The count of the colour named $2 in the "red R green G blue B" line $1.
count() { echo "$1" | sed "s/.*$2 \([0-9]*\).*/\1/"; }

ASAN_OPTIONS=$no_leak_check SDL_AUDIODRIVER=dummy "$probe" mode:13 reg:1,63,0,0 reg:2,0,63,0 \
    reg:3,0,0,63 print:flip wait:1 flip:240,20 print:long wait:1 draw:3,3000 print:drawn forever \
    >"$work/out.txt" 2>&1 &
probe_pid=$!
for _ in $(seq 50); do grep -q '^flip' "$work/out.txt" && break; sleep 0.1; done
sleep 0.3

# 9.6 s of pictures drawn in 20 ms and held for 20 ms: shots at any moment
# (long enough for eight shots on a loaded machine).
half=0 red=0 green=0 shots=0
while ! grep -q '^long' "$work/out.txt" && [ $shots -lt 20 ]; do
    line=$(rows "flip$shots") || fail "no shot"
    r=$(count "$line" red) g=$(count "$line" green)
    [ "$r" -gt 20 ] && [ "$g" -gt 20 ] && half=$((half + 1)) && cp "$work/flip$shots.png" "$work/half.png"
    [ "$r" -gt 20 ] && red=$((red + 1))
    [ "$g" -gt 20 ] && green=$((green + 1))
    shots=$((shots + 1))
done
[ $shots -ge 8 ] || fail "only $shots shots while the pictures changed"
[ $red -gt 0 ] && [ $green -gt 0 ] || fail "the pictures did not change in $shots shots"
[ $half = 0 ] || fail "$half of $shots shots showed a picture half drawn"

# The long drawing: shown while it goes on, more of it later.
for _ in $(seq 200); do grep -q '^long' "$work/out.txt" && break; sleep 0.05; done
sleep 0.4
early=$(rows long1) || fail "no shot"
sleep 0.5
later=$(rows long2) || fail "no shot"
b1=$(count "$early" blue) b2=$(count "$later" blue)
grep -q '^drawn' "$work/out.txt" && fail "the long drawing was over before its shots"
[ "$b1" -gt 20 ] && [ "$b2" -gt "$((b1 + 20))" ] ||
    fail "a long drawing was not shown as it went on ($early, then $later)"
echo "finished pictures: none half drawn in $shots shots ($red red, $green green); a long drawing shown as it goes ($b1, then $b2 blue)"
