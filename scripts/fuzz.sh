#!/usr/bin/env bash
# Fuzzes the engine: builds the libFuzzer targets with clang (ASan + UBSan) in build-fuzz, then runs each
# target for the given number of seconds, starting from its seed corpus in fuzz/corpus/<target>.
#
#   scripts/fuzz.sh [seconds-per-target] [target...]   fuzz (default: 60 s, every target)
#   scripts/fuzz.sh --merge [target...]                findings that reach code the corpus does not, minimised,
#                                                      into fuzz/findings/merged/<target>
#
# New inputs are kept in fuzz/findings/<target> (git-ignored) and grow from run to run; crashes, leaks and
# timeouts go to fuzz/findings/crashes/<target>-*. Each finding worth keeping becomes a file in
# fuzz/corpus/<target>, which the test suite replays. FUZZ_PARALLEL=2 runs two targets at once. Every run
# prints, per target: executions, corpus size, crashes, coverage (libFuzzer's "cov:"). The exit status is 1
# when any target crashed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run package test

all_targets=(encrypted_file text_file reformat codepage cipher_round_trip cipher_decode chunked_engine)
build=build-fuzz
findings=fuzz/findings

merge=0
if [ "${1:-}" = "--merge" ]; then
    merge=1
    shift
    seconds=0
else
    seconds=${1:-60}
    [ $# -gt 0 ] && shift
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DKRELVO_BUILD_FUZZ=ON -DKRELVO_CORE_ONLY=ON -DKRELVO_BUILD_TESTS=OFF >/dev/null
nice -n 19 cmake --build "$build" -j2 --target $(printf 'fuzz_%s ' "${targets[@]}") >/dev/null

mkdir -p "$findings/crashes"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [ $merge -eq 1 ]; then
    # Starts from the committed corpus and keeps only the findings that reach code (edges, not hit counts) it
    # does not: those are the files worth adding to fuzz/corpus/<target>.
    for t in "${targets[@]}"; do
        out="$findings/merged/$t"
        rm -rf "$out"
        mkdir -p "$out" "$findings/$t"
        cp "fuzz/corpus/$t"/* "$out/"
        "$build/fuzz/fuzz_$t" -merge=1 -use_counters=0 "$out" "$findings/$t" >"$findings/$t.merge.log" 2>&1
        for f in "$out"/*; do
            [ -e "fuzz/corpus/$t/$(basename "$f")" ] && rm "$f"
        done
        echo "$t: $(ls "$out" | wc -l) new files in $out"
    done
    exit 0
fi

run_target() {
    local t=$1
    local dict=()
    [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
    mkdir -p "$findings/$t"
    : >"$findings/$t.log.start"
    nice -n 19 "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
        -rss_limit_mb=2048 -max_len=4096 -artifact_prefix="$findings/crashes/$t-" "${dict[@]}" \
        "$findings/$t" "fuzz/corpus/$t" >"$findings/$t.log" 2>&1 || true
}

running=0
for t in "${targets[@]}"; do
    run_target "$t" &
    running=$((running + 1))
    if [ "$running" -ge "${FUZZ_PARALLEL:-1}" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

status=0
printf '%-18s %12s %10s %8s %6s\n' target executions corpus crashes cov
for t in "${targets[@]}"; do
    log="$findings/$t.log"
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    last=$(grep -E '^#[0-9]+' "$log" | grep -E 'cov: ' | tail -1 || true)
    cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")
    corp=$(sed -n 's/.*corp: \([0-9]*\/[0-9a-zA-Z]*\).*/\1/p' <<<"$last")
    crashes=$(find "$findings/crashes" -name "$t-*" -newer "$log.start" 2>/dev/null | wc -l)
    if grep -qE '^==[0-9]+==ERROR|deadly signal|invariant broken|runtime error|ALARM: working on the last Unit' "$log"; then
        crashes=$((crashes > 0 ? crashes : 1))
    fi
    [ "$crashes" -gt 0 ] && status=1
    printf '%-18s %12s %10s %8s %6s\n' "$t" "${execs:-?}" "${corp:-?}" "$crashes" "${cov:-?}"
done
[ $status -eq 0 ] || echo "Crashes: see $findings/*.log and $findings/crashes/"
exit $status
