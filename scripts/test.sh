#!/usr/bin/env bash
# Installs what is missing, checks the formatting of every C++ file, builds and runs every test: once with the
# ordinary build, once more under AddressSanitizer and UndefinedBehaviorSanitizer. Any failure fails the run, and so
# does a test that did not run (a missing tool makes the package and Wayland suites skip).
#   scripts/test.sh                   everything
#   scripts/test.sh --release-only    only the Release build and its tests (the other releases' CI stage)
set -euo pipefail
cd "$(dirname "$0")/.."
release_only=false
case "${1:-}" in
"") ;;
--release-only) release_only=true ;;
*)
    echo "test.sh: unknown option '$1' (--release-only)" >&2
    exit 2
    ;;
esac
scripts/install-deps.sh run package test
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 0700 "$XDG_RUNTIME_DIR"

# A test that ctest reports as not run fails the run too.
run_ctest() {
    local log status=0
    log=$(mktemp)
    ctest "$@" 2>&1 | tee "$log" || status=$?
    if grep -q 'The following tests did not run' "$log"; then
        echo "test.sh: some tests did not run (see above)" >&2
        status=1
    fi
    rm -f "$log"
    return "$status"
}

if ! $release_only; then
    echo "== Format (.clang-format)"
    find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror
fi

echo "== Release build and tests"
# Among them: the Debian package built by scripts/package.sh and checked (tests/package), and the window suites
# once more on Wayland against a headless compositor (tests/wayland). Deprecated Qt calls are errors: they are the
# ones that stop building with the next Qt.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-Werror=deprecated-declarations >/dev/null
cmake --build build -j"$jobs"
run_ctest --test-dir build --output-on-failure -j"$jobs"
$release_only && exit 0

echo "== Engine with its portable paths (no SSE2) and its tests"
# Every machine here has SSE2, so the cipher's plain C++ paths are only ever built and tested here.
cmake -S . -B build-portable -DCMAKE_BUILD_TYPE=Release -DKRELVO_CORE_ONLY=ON -DKRELVO_PORTABLE_CIPHER=ON >/dev/null
cmake --build build-portable -j"$jobs"
run_ctest --test-dir build-portable --output-on-failure -j"$jobs"

echo "== Sanitizer build (ASan + UBSan) and tests"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKRELVO_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
# Every report ends the test process with an error, so ctest, and with it this script, fails: ASan aborts,
# UBSan is built without recovery and halts, LeakSanitizer reports leaks at exit. Leak detection stays on: the
# whole suite, windows and printing included, runs clean; only the process-lifetime caches of system
# libraries are suppressed (scripts/lsan.supp).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp" \
    run_ctest --test-dir build-asan --output-on-failure -j"$jobs"
