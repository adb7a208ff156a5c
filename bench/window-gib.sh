#!/usr/bin/env bash
# The window's two file commands on a large text, each in a fresh process under GNU time, right after its floor:
#   bench/window-gib.sh             a 1 GiB text of CR LF lines
#   bench/window-gib.sh 256         a 256 MiB text
#   bench/window-gib.sh 4096 1024   a 4 GiB text, each command limited to 1 GiB of address space (ulimit -v):
#                                   it must not need memory in proportion to the text
# Floor of encrypting: cat the text to /dev/null, then dd a synced file the size of the .kr5; floor of decrypting:
# cat the .kr5, then dd a synced file the size of the text. Prints wall time, peak RSS and their ratios to the
# floor and to N. Files go to build-bench-app/gib/ (on disk) and are removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-1024}
limit_mib=${2:-}
scripts/install-deps.sh run bench
cmake -S . -B build-bench-app -DCMAKE_BUILD_TYPE=Release -DKRELVO_BUILD_BENCH=ON >/dev/null
cmake --build build-bench-app --target bench_app_commands -j"${JOBS:-2}" >/dev/null
bench=$PWD/build-bench-app/bench/bench_app_commands
work=$PWD/build-bench-app/gib
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "generating a ${mib} MiB text..."
head -c $((mib * 1024 * 1024 * 3 / 4 * 76 / 78)) /dev/urandom | base64 -w 76 | sed 's/$/\r/' >text.txt
n=$(stat -c %s text.txt)
echo "machine: $(nproc) cores, $(free -g | awk '/^Mem:/ {print $2}') GiB RAM; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "N = $n bytes; memory target 256 MiB = 262144 KB, whatever N; time target 1.5 x floor"
[ -n "$limit_mib" ] && echo "each command under ulimit -v $((limit_mib * 1024)) KB"

# timed LABEL COMMAND...: prints "seconds KB" of the command.
timed() {
    sync
    if [ -n "$limit_mib" ]; then
        /usr/bin/time -f '%e %M' bash -c 'ulimit -v "$0" && exec "$@"' "$((limit_mib * 1024))" "$@" 2>&1 >/dev/null | tail -n 1
    else
        /usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -n 1
    fi
}
report() {
    local label=$1 floor=$2 line=$3 wall kib
    read -r wall kib <<<"$line"
    awk -v l="$label" -v w="$wall" -v f="$floor" -v k="$kib" -v n="$n" 'BEGIN {
        printf "| %-8s | %7.1f s | %7.1f s | %5.2f x | %9d KB = %5.3f N |\n", l, w, f, w / f, k, k * 1024 / n }'
}

printf '| %-8s | %9s | %9s | %7s | %22s |\n' command command floor ratio "peak RSS"
QT_QPA_PLATFORM=offscreen timed "$bench" --once encrypt text.txt text.kr5 >/dev/null # the list to decrypt
list=$(stat -c %s text.kr5)
rm -f out
floor=$( { /usr/bin/time -f '%e' bash -c "cat text.txt >/dev/null; dd if=/dev/zero of=out bs=1M iflag=count_bytes count=$list conv=fdatasync status=none" 2>&1; } | tail -n 1)
rm -f out.kr5
report encrypt "$floor" "$(QT_QPA_PLATFORM=offscreen timed "$bench" --once encrypt text.txt out.kr5)"
cmp -s out.kr5 text.kr5 || echo "encrypt: the two .kr5 files differ" >&2
rm -f out out.kr5
floor=$( { /usr/bin/time -f '%e' bash -c "cat text.kr5 >/dev/null; dd if=/dev/zero of=out bs=1M iflag=count_bytes count=$n conv=fdatasync status=none" 2>&1; } | tail -n 1)
report decrypt "$floor" "$(QT_QPA_PLATFORM=offscreen timed "$bench" --once decrypt text.kr5 out.txt)"
{ cat text.txt; printf '\r\n'; } | cmp -s - out.txt || echo "decrypt: the text differs from the original" >&2
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
