#!/usr/bin/env bash
# Installs what is missing, checks the formatting of every C++ file, builds and runs every test: once with the
# ordinary build, once more under AddressSanitizer and UndefinedBehaviorSanitizer. Any failure fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run package test
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 0700 "$XDG_RUNTIME_DIR"

echo "== Format (.clang-format)"
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror

echo "== Release build and tests"
# Among them: the Debian package built by scripts/package.sh and checked (tests/package), and the window suites
# once more on Wayland against a headless compositor (tests/wayland).
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== Engine with its portable paths (no SSE2) and its tests"
# Every machine here has SSE2, so the cipher's plain C++ paths are only ever built and tested here.
cmake -S . -B build-portable -DCMAKE_BUILD_TYPE=Release -DKRELVO_CORE_ONLY=ON -DKRELVO_PORTABLE_CIPHER=ON >/dev/null
cmake --build build-portable -j"$jobs"
ctest --test-dir build-portable --output-on-failure -j"$jobs"

echo "== Sanitizer build (ASan + UBSan) and tests"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKRELVO_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
# Every report ends the test process with an error, so ctest, and with it this script, fails: ASan aborts,
# UBSan is built without recovery and halts, LeakSanitizer reports leaks at exit. Leak detection stays on: the
# whole suite, windows and printing included, runs clean; only the process-lifetime caches of system
# libraries are suppressed (scripts/lsan.supp).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp" \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
