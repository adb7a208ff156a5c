#!/usr/bin/env bash
# Runs window tests on Qt's Wayland platform against a headless weston of its own, which is stopped afterwards.
#   wayland_tests.sh TEST_PROGRAM...
# Exits with 77 (a skip) and the reason when weston or Qt's Wayland platform is missing, or when the compositor
# does not start.
set -euo pipefail

skip() {
    echo "SKIP: $*"
    exit 77
}

command -v weston >/dev/null || skip "weston is not installed (scripts/install-deps.sh run package test installs it)"

runtime=$(mktemp -d)
chmod 0700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
socket=krelvo-test-$$
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 >"$runtime/weston.log" 2>&1 &
weston_pid=$!
# weston's own helpers (keyboard, shell) end with it.
trap 'kill "$weston_pid" 2>/dev/null || true; wait "$weston_pid" 2>/dev/null || true; rm -rf "$runtime"' EXIT

for _ in $(seq 100); do
    [ -S "$runtime/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
    cat "$runtime/weston.log"
    skip "the headless Wayland compositor did not start"
fi

export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
unset DISPLAY
# The headless compositor has no keyboard, and Qt 6.4's Wayland text input follows a null keyboard when a
# focused window closes; without an input method there is no text input to follow.
export QT_IM_MODULE=none

if ! "$1" -functions >/dev/null 2>"$runtime/probe"; then
    cat "$runtime/probe"
    if grep -q 'Could not find the Qt platform plugin "wayland"\|Could not load the Qt platform plugin' \
        "$runtime/probe"; then
        skip "Qt's Wayland platform is missing (qt6-wayland)"
    fi
    exit 1
fi

failed=()
for program in "$@"; do
    echo "== $(basename "$program") on Wayland"
    "$program" || failed+=("$(basename "$program")")
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAIL on Wayland: ${failed[*]}" >&2
    exit 1
fi
echo "all ${#} window tests pass on Wayland"
