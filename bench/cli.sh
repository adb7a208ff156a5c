#!/usr/bin/env bash
# Whole-process benchmark of kr5 beside the floor of the machine and other encryption tools, on one generated
# text. Prints wall time, MB/s of plain text, processor time (user + system) and peak RSS (GNU time's "maximum
# resident set size") per command. On a shared machine the processor time is the steadier figure.
#
#   bench/cli.sh             a 256 MiB text
#   bench/cli.sh 2048        a 2 GiB text (long: about 8 GiB of files are written)
#   RUNS=5 bench/cli.sh      best of 5 runs per command (default 3)
#
# The tools to compare with (age, gpg, openssl, ccrypt) and GNU time come with the benchmark group of install-deps.sh.
# Files go to build-bench-cli/ (on disk, not in memory), and are removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-256}
runs=${RUNS:-3}

scripts/install-deps.sh run bench

cmake -S . -B build-bench-cli -DCMAKE_BUILD_TYPE=Release -DKRELVO_CORE_ONLY=ON -DKRELVO_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench-cli --target kr5 -j"${JOBS:-2}" >/dev/null
kr5=$PWD/build-bench-cli/src/cli/kr5

work=$PWD/build-bench-cli/files
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

# The text: lines of 76 printable characters ended by CR LF, as a Windows text file would be.
echo "generating a ${mib} MiB text..."
head -c $((mib * 1024 * 1024 * 3 / 4 * 76 / 78)) /dev/urandom | base64 -w 76 | sed 's/$/\r/' >text.txt
size=$(stat -c %s text.txt)
printf 'benchmark keyword\n' >key
"$kr5" encrypt --quiet --keyword-file key -o text.kr5 text.txt
if command -v age-keygen >/dev/null; then age-keygen -o age.key 2>/dev/null; fi
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)," \
    "$(free -g | awk '/^Mem:/ {print $2}') GiB RAM; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "text: $size bytes ($mib MiB), list file: $(stat -c %s text.kr5) bytes; best of $runs runs"
printf '\n| %-44s | %9s | %9s | %9s | %9s | %10s |\n' "command" "wall s" "MB/s" "CPU s" "MB/s CPU" "peak RSS"
printf '|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "-----------" "-----------" "-----------" \
    "-----------" "------------"

# run LABEL COMMAND...: the best wall time of $runs runs with the peak RSS of that run, and the least processor
# time of the runs.
run() {
    local label=$1
    shift
    local best="" rss="" cpu=""
    for ((r = 0; r < runs; r++)); do
        rm -f out
        sync
        local line wall user system kib
        line=$( { /usr/bin/time -f '%e %U %S %M' bash -c "$*" 2>&1 >/dev/null; } | tail -n 1)
        read -r wall user system kib <<<"$line"
        if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$wall
            rss=$kib
        fi
        local used
        used=$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')
        if [ -z "$cpu" ] || awk -v a="$used" -v b="$cpu" 'BEGIN { exit !(a < b) }'; then
            cpu=$used
        fi
    done
    awk -v l="$label" -v w="$best" -v c="$cpu" -v k="$rss" -v s="$size" 'BEGIN {
        printf "| %-44s | %9.2f | %9.0f | %9.2f | %9.0f | %6.1f MiB |\n", l, w, (w > 0 ? s / w / 1e6 : 0), c,
            (c > 0 ? s / c / 1e6 : 0), k / 1024 }'
}

run "floor: cat text | dd of=out" "cat text.txt | dd of=out bs=1M status=none"
run "floor: cat text | dd of=out conv=fdatasync" "cat text.txt | dd of=out bs=1M conv=fdatasync status=none"
run "floor: cat list | dd of=out conv=fdatasync" "cat text.kr5 | dd of=out bs=1M conv=fdatasync status=none"
# What decrypt -o cannot do without: read the whole list and make the text's bytes durable.
run "floor: cat list; dd text size, fdatasync" \
    "cat text.kr5 > /dev/null; dd if=/dev/zero of=out bs=1M iflag=count_bytes count=$size conv=fdatasync status=none"
run "kr5 encrypt > /dev/null" "'$kr5' encrypt --quiet --keyword-file key text.txt > /dev/null"
run "kr5 encrypt -o out" "'$kr5' encrypt --quiet --keyword-file key -o out text.txt"
run "kr5 encrypt --binary > /dev/null" "'$kr5' encrypt --binary --quiet --keyword-file key text.txt > /dev/null"
run "kr5 decrypt > /dev/null" "'$kr5' decrypt --quiet --keyword-file key text.kr5 > /dev/null"
run "kr5 decrypt -o out" "'$kr5' decrypt --quiet --keyword-file key -o out text.kr5"
run "kr5 check > /dev/null" "'$kr5' check text.kr5 > /dev/null"
if command -v age >/dev/null; then
    recipient=$(age-keygen -y age.key)
    age -r "$recipient" -o text.age text.txt
    run "age -r (encrypt) > /dev/null" "age -r $recipient text.txt > /dev/null"
    run "age -d > /dev/null" "age -d -i age.key text.age > /dev/null"
fi
if command -v gpg >/dev/null; then
    gpgc="gpg --batch --yes --quiet --pinentry-mode loopback --passphrase-file key --compress-algo none"
    $gpgc -c -o text.gpg text.txt
    run "gpg -c > /dev/null" "$gpgc -c -o - text.txt > /dev/null"
    run "gpg -d > /dev/null" "$gpgc -d -o - text.gpg > /dev/null"
fi
if command -v openssl >/dev/null; then
    openssl enc -aes-256-cbc -pbkdf2 -pass file:key -in text.txt -out text.ossl
    run "openssl enc -aes-256-cbc > /dev/null" "openssl enc -aes-256-cbc -pbkdf2 -pass file:key -in text.txt > /dev/null"
    run "openssl enc -d -aes-256-cbc > /dev/null" "openssl enc -d -aes-256-cbc -pbkdf2 -pass file:key -in text.ossl > /dev/null"
fi
if command -v ccrypt >/dev/null; then
    # Without file names ccrypt filters standard input to standard output.
    ccrypt -e -k key <text.txt >text.cpt
    run "ccrypt -e > /dev/null" "ccrypt -e -k key < text.txt > /dev/null"
    run "ccrypt -d > /dev/null" "ccrypt -d -k key < text.cpt > /dev/null"
fi
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
