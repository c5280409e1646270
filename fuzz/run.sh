#!/bin/sh
# Runs every fuzz target of BUILD for SECONDS each, all at once, and fails
# when any of them finds a fault. Each target starts from its seeds (the
# game's data and the test cases in fuzz/seeds) and the corpus it grew in
# earlier runs (BUILD/fuzz/corpus); what it finds lands in BUILD/fuzz/findings.
# usage: run.sh BUILD SECONDS
set -u
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
out=$build/fuzz
data=$build/kitty # the compiled game data

# Each target's seeds: the test cases in fuzz/seeds, and the game's own data
# (its source mazes and scores, the pictures the data step compiled).
for target in pcx maze score; do
    rm -rf "$out/seeds/$target"
    mkdir -p "$out/seeds/$target" "$out/corpus/$target"
    cp "$here/seeds/$target"/* "$out/seeds/$target/"
done
cp "$data"/*.pcx "$out/seeds/pcx/"
cp "$here/../data/maze.txt" "$out/seeds/maze/"
cp "$here/../data/music"/*.txt "$out/seeds/score/"
rm -rf "$out/findings" && mkdir -p "$out/findings"

pids=""
for target in pcx maze score; do
    # shellcheck disable=SC2046 # no word, or the one -dict= word
    "$out/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        $([ -f "$here/$target.dict" ] && echo "-dict=$here/$target.dict") \
        -artifact_prefix="$out/findings/$target-" "$out/corpus/$target" "$out/seeds/$target" \
        >"$out/$target.log" 2>&1 &
    pids="$pids $!"
done

status=0
# shellcheck disable=SC2086 # one process id a word
set -- $pids
for target in pcx maze score; do
    pid=$1
    shift
    if wait "$pid"; then
        result=clean
    else
        result=FOUND
        status=1
    fi
    # The last status line ("#RUNS ... cov: EDGES ...") holds both figures.
    runs=$(grep -o '^#[0-9][0-9]*' "$out/$target.log" | tail -n 1 | tr -d '#')
    cov=$(grep -o 'cov: [0-9]*' "$out/$target.log" | tail -n 1)
    echo "fuzz_$target: $result, ${runs:-?} runs, ${cov:-cov: ?} edges ($out/$target.log)"
    if [ "$result" = FOUND ]; then
        grep -A 30 '^==[0-9]*==ERROR\|runtime error\|^==[0-9]*== ERROR' "$out/$target.log" | head -n 40
        for finding in "$out/findings"/*; do [ -e "$finding" ] && echo "  finding: $finding"; done
    fi
done
exit $status
