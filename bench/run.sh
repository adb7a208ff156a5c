#!/usr/bin/env bash
# Builds the benchmarks (Release, in a folder of their own) and runs them, printing the figures.
#   bench/run.sh                          the engine benchmark on a 256 MiB text
#   KRELVO_BENCH_MIB=64 bench/run.sh      a smaller text
#   KRELVO_BENCH_APP=1 bench/run.sh       also the command-level benchmarks (bench/bench_app_*.cpp)
# Extra arguments go to the engine benchmark (Google Benchmark options, e.g. --benchmark_filter=Decode).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run bench
jobs=${JOBS:-2}
export KRELVO_BENCH_TMP=${KRELVO_BENCH_TMP:-$PWD/build-bench/benchtmp}
mkdir -p "$KRELVO_BENCH_TMP"

echo "== Engine benchmark"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKRELVO_CORE_ONLY=ON -DKRELVO_BUILD_TESTS=OFF \
    -DKRELVO_BUILD_BENCH=ON >/dev/null
cmake --build build-bench --target bench_engine -j"$jobs" >/dev/null
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)," \
    "$(free -g | awk '/^Mem:/ {print $2}') GiB RAM, load average $(cut -d' ' -f1-3 /proc/loadavg)"
build-bench/bench/bench_engine "$@"

# The command-level benchmarks need the windows and the test doubles, so they build in a full tree.
if [[ "${KRELVO_BENCH_APP:-0}" == 1 ]]; then
    shopt -s nullglob
    apps=(bench/bench_app_*.cpp)
    if ((${#apps[@]} > 0)); then
        echo "== Command-level benchmarks"
        cmake -S . -B build-bench-app -DCMAKE_BUILD_TYPE=Release -DKRELVO_BUILD_BENCH=ON >/dev/null
        for src in "${apps[@]}"; do
            name=$(basename "$src" .cpp)
            cmake --build build-bench-app --target "$name" -j"$jobs" >/dev/null
            QT_QPA_PLATFORM=offscreen "build-bench-app/bench/$name"
        done
    fi
fi
