#!/usr/bin/env bash
# Builds and tests the project on another Debian release, in a fresh system made in a folder with mmdebstrap and
# entered with chroot: the groups of scripts/install-deps.sh, then scripts/test.sh --release-only (a Release build
# and every test, the package and Wayland suites included). Needs root.
#   scripts/test-in-debian.sh 13              all of it in a temporary folder, deleted afterwards
#   scripts/test-in-debian.sh 13 make DIR     only make the system in DIR (missing or empty) and install the groups
#   scripts/test-in-debian.sh 13 test DIR     copy the working tree into the system in DIR, build and test there
#   scripts/test-in-debian.sh 13 remove DIR   delete DIR, once nothing is mounted in it any more
# The archive is the one this machine's apt sources name (KRELVO_DEBIAN_MIRROR overrides it). Whatever the script
# mounts it unmounts on every way out; it deletes a folder only when nothing is mounted inside it.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD

usage() {
    echo "usage: scripts/test-in-debian.sh 12|13 [make DIR | test DIR | remove DIR]" >&2
    exit 2
}
case "${1:-}" in
12) suite=bookworm ;;
13) suite=trixie ;;
*) usage ;;
esac
step=${2:-all}
case "$step" in
all) [ $# -eq 1 ] || usage ;;
make | test | remove) [ $# -eq 3 ] || usage ;;
*) usage ;;
esac
if [ "$(id -u)" -ne 0 ]; then
    echo "test-in-debian.sh: making and entering a system needs root" >&2
    exit 1
fi

# The first Debian archive in the machine's own apt sources (deb822 files first, then one-line lists).
mirror() {
    if [ -n "${KRELVO_DEBIAN_MIRROR:-}" ]; then
        echo "$KRELVO_DEBIAN_MIRROR"
        return
    fi
    local uri
    uri=$({
        awk '/^URIs:/ { for (i = 2; i <= NF; i++) print $i }' /etc/apt/sources.list.d/*.sources 2>/dev/null
        sed -n 's/\[[^]]*\]//; s/^deb[ \t]\+\([^ \t]\+\).*/\1/p' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
            2>/dev/null
    } | grep -v -e security -e ubuntu | head -n 1) || true
    if [ -z "$uri" ]; then
        echo "test-in-debian.sh: no Debian archive in /etc/apt/sources.list*; set KRELVO_DEBIAN_MIRROR" >&2
        return 1
    fi
    echo "$uri"
}

# Mount points under ROOT, as /proc/mounts lists them.
mounts_in() {
    awk -v r="$1" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/mounts
}

root=
mounted=()

# Ends what is still running inside the system (a compositor or print scheduler a failed test left), then
# unmounts in reverse order. `/dev` is this machine's own, bind-mounted: nothing may be deleted through it.
leave() {
    [ -n "$root" ] || return 0
    local pid left
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -TERM "$pid" 2>/dev/null || true
    done
    sleep 0.5
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null || true
    done
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -R "${mounted[i]}" 2>/dev/null || umount -R -l "${mounted[i]}" || true
    done
    mounted=()
    left=$(mounts_in "$root")
    if [ -n "$left" ]; then
        echo "test-in-debian.sh: still mounted in $root:" >&2
        echo "$left" >&2
        return 1
    fi
    root=
}

remove() {
    local dir=$1 left
    [ -d "$dir" ] || return 0
    left=$(mounts_in "$(realpath "$dir")")
    if [ -n "$left" ]; then
        echo "test-in-debian.sh: not deleting $dir, these are still mounted in it:" >&2
        echo "$left" >&2
        return 1
    fi
    rm -rf --one-file-system "$dir"
}

enter() {
    root=$(realpath "$1")
    mount -t proc proc "$root/proc"
    mounted+=("$root/proc")
    mount --rbind /dev "$root/dev"
    mounted+=("$root/dev")
    # Unmounting the copy must never reach the machine's own /dev.
    mount --make-rslave "$root/dev"
    mount -t sysfs sysfs "$root/sys"
    mounted+=("$root/sys")
    mount -t tmpfs tmpfs "$root/tmp"
    mounted+=("$root/tmp")
}

# Runs a command as root inside the system, with a clean environment and no input.
inside() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
        SOURCE_DATE_EPOCH="$source_date_epoch" bash -c "$1" </dev/null
}

# The working tree, without build folders and ignored files. A build folder left by an earlier run in the same
# system stays, so that a developer's second run only builds what changed.
copy_tree() {
    local dest=$root/src/krelvo5 kept=$root/src/build-kept
    [ ! -d "$dest/build" ] || mv "$dest/build" "$kept"
    remove "$dest"
    mkdir -p "$dest"
    (cd "$src" && git ls-files -z --cached --others --exclude-standard |
        tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -xf - -C "$dest"
    [ ! -d "$kept" ] || mv "$kept" "$dest/build"
}

make_system() {
    local dir=$1
    scripts/install-deps.sh chroot
    mkdir -p "$dir"
    if [ -n "$(ls -A "$dir")" ]; then
        echo "test-in-debian.sh: $dir is not empty" >&2
        exit 1
    fi
    local archive
    archive=$(mirror)
    echo "== Debian $release ($suite) from $archive in $dir"
    mmdebstrap --quiet --variant=apt --include=ca-certificates "$suite" "$dir" "$archive"
    enter "$dir"
    copy_tree
    echo "== Packages (scripts/install-deps.sh run package test)"
    # apt's long output goes to a log inside the system, shown when the installation fails.
    if ! inside 'cd /src/krelvo5 && scripts/install-deps.sh run package test' >"$root/var/log/krelvo-deps.log" 2>&1; then
        tail -n 60 "$root/var/log/krelvo-deps.log"
        echo "test-in-debian.sh: installing the packages failed" >&2
        exit 1
    fi
    grep '^Installing:' "$root/var/log/krelvo-deps.log" || true
    leave
}

test_system() {
    enter "$1"
    copy_tree
    echo "== Release build and tests on Debian $release"
    inside 'cd /src/krelvo5 && scripts/test.sh --release-only'
    leave
}

release=$1
temporary=
trap 'status=$?; leave || status=1; if [ -n "$temporary" ]; then remove "$temporary" || status=1; fi; exit $status' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# The package's times come from the last commit, as on the machine itself.
source_date_epoch=$(git -C "$src" log -1 --format=%ct 2>/dev/null || date +%s)
case "$step" in
make) make_system "$3" ;;
test) test_system "$3" ;;
remove) remove "$3" ;;
all)
    temporary=$(mktemp -d "${TMPDIR:-/var/tmp}/krelvo-debian$release.XXXXXX")
    make_system "$temporary"
    test_system "$temporary"
    ;;
esac
