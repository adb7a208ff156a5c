#!/usr/bin/env bash
# Installs the packages of the named groups that are missing, with the names of the release it runs on (Debian 12,
# Debian 13, Ubuntu 24.04); does nothing when all are there.
#   scripts/install-deps.sh run                 building and running the program (scripts/run.sh)
#   scripts/install-deps.sh run package         also building the Debian package (scripts/package.sh)
#   scripts/install-deps.sh run package test    also the tests, the sanitizer build, fuzzing, the package checks
#   scripts/install-deps.sh run bench           also the benchmarks (bench/run.sh, bench/cli.sh)
#   scripts/install-deps.sh chroot              making a Debian system in a folder (scripts/test-in-debian.sh)
# KRELVO_OS_RELEASE names another os-release file (to see which names a release would get).
set -euo pipefail

os_release=${KRELVO_OS_RELEASE:-/etc/os-release}
id=$(. "$os_release" && echo "${ID:-}")
version_id=$(. "$os_release" && echo "${VERSION_ID:-}")
case "$id $version_id" in
"debian 12") release=debian12 ;;
"debian 13" | "ubuntu 24.04") release=debian13 ;;
*)
    # A testing or unstable Debian has no VERSION_ID; a newer release most likely kept the newest names.
    echo "install-deps.sh: ${id:-an unknown system} ${version_id:-without a version} is not a known release;" \
        "trying the package names of Debian 13" >&2
    release=debian13
    ;;
esac

# The window asks for Liberation Sans Narrow and uses Liberation Mono as Courier New. Debian 12's fonts-liberation
# holds both; from Liberation 2 on (Debian 13, Ubuntu 24.04) Narrow is a package of its own.
case "$release" in
debian12) fonts=(fonts-liberation) ;;
debian13) fonts=(fonts-liberation fonts-liberation-sans-narrow) ;;
esac

# Compiler, CMake, Qt with its development files, and the fonts.
run=(build-essential cmake qt6-base-dev libgl-dev "${fonts[@]}")
# dpkg-shlibdeps, dpkg-gencontrol and dpkg-deb.
package=(dpkg-dev)
# Sanitizer and fuzzing compilers; the formatter the tests check the sources with; mount, for the tests' full disks
# (a minimal system lacks it); setfacl and setfattr, for the tests of what a replaced file keeps; an X server for
# the window tests; a private CUPS scheduler and PDF reader for the printing tests; the package checker and the
# validators; a Wayland compositor and Qt's Wayland platform.
test=(
    clang libclang-rt-dev clang-format mount acl attr
    xvfb xauth
    cups poppler-utils
    lintian appstream desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl
    weston qt6-wayland
)
# Google Benchmark; GNU time and the encryption tools that bench/cli.sh compares kr5 with.
bench=(libbenchmark-dev time age gnupg openssl ccrypt)
# A Debian system made in a folder and entered with chroot.
chroot=(mmdebstrap debian-archive-keyring)

[ $# -gt 0 ] || set -- run
packages=()
for group in "$@"; do
    case "$group" in
    run) packages+=("${run[@]}") ;;
    package) packages+=("${package[@]}") ;;
    test) packages+=("${test[@]}") ;;
    bench) packages+=("${bench[@]}") ;;
    chroot) packages+=("${chroot[@]}") ;;
    *)
        echo "install-deps.sh: unknown group '$group' (run, package, test, bench, chroot)" >&2
        exit 2
        ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
