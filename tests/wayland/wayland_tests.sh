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
started=0
weston_pid=
# weston's own helpers (keyboard, shell) end with it.
stop_compositor() {
    [ -n "$weston_pid" ] || return 0
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
    weston_pid=
}
trap 'stop_compositor; rm -rf "$runtime"' EXIT

# Starts a compositor on a socket of its own and points the tests at it; false when it does not come up.
start_compositor() {
    started=$((started + 1))
    socket=krelvo-test-$$-$started
    weston --backend=headless-backend.so --socket="$socket" --idle-time=0 >"$runtime/weston-$started.log" 2>&1 &
    weston_pid=$!
    for _ in $(seq 100); do
        [ -S "$runtime/$socket" ] && break
        kill -0 "$weston_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -S "$runtime/$socket" ]; then
        cat "$runtime/weston-$started.log"
        return 1
    fi
    export WAYLAND_DISPLAY=$socket
}

start_compositor || skip "the headless Wayland compositor did not start"

export QT_QPA_PLATFORM=wayland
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

# A program fails when it fails with the compositor alive. The headless compositor itself crashes now and then
# under a test's synthetic input; the program then runs once more, on a new compositor.
run_on_wayland() {
    local program=$1
    "$program" && return 0
    kill -0 "$weston_pid" 2>/dev/null && return 1
    echo "the compositor ended while $(basename "$program") ran (its log follows); once more on a new one"
    cat "$runtime/weston-$started.log"
    stop_compositor
    start_compositor || return 1
    "$program"
}

failed=()
for program in "$@"; do
    echo "== $(basename "$program") on Wayland"
    run_on_wayland "$program" || failed+=("$(basename "$program")")
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAIL on Wayland: ${failed[*]}" >&2
    exit 1
fi
echo "all ${#} window tests pass on Wayland"
