#!/usr/bin/env bash
# Installs the Debian 12 packages of the named groups that are missing; does nothing when all are there.
#   scripts/install-deps.sh run                 building and running the program (scripts/run.sh)
#   scripts/install-deps.sh run package         also building the Debian package (scripts/package.sh)
#   scripts/install-deps.sh run package test    also the tests, the sanitizer build, fuzzing, the package checks
#   scripts/install-deps.sh run bench           also the benchmarks (bench/run.sh, bench/cli.sh)
set -euo pipefail

# Compiler, CMake, Qt with its development files, and Liberation Mono, which stands in for Courier New.
run=(build-essential cmake qt6-base-dev libgl-dev fonts-liberation)
# dpkg-shlibdeps, dpkg-gencontrol and dpkg-deb.
package=(dpkg-dev)
# Sanitizer and fuzzing compilers; the formatter the tests check the sources with; an X server for the window tests; a private CUPS scheduler and PDF reader for
# the printing tests; the package checker and the validators; a Wayland compositor and Qt's Wayland platform.
test=(
    clang libclang-rt-14-dev clang-format
    xvfb xauth
    cups poppler-utils
    lintian appstream desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl
    weston qt6-wayland
)
# Google Benchmark; GNU time and the encryption tools that bench/cli.sh compares kr5 with.
bench=(libbenchmark-dev time age gnupg openssl ccrypt)

[ $# -gt 0 ] || set -- run
packages=()
for group in "$@"; do
    case "$group" in
    run) packages+=("${run[@]}") ;;
    package) packages+=("${package[@]}") ;;
    test) packages+=("${test[@]}") ;;
    bench) packages+=("${bench[@]}") ;;
    *)
        echo "install-deps.sh: unknown group '$group' (run, package, test, bench)" >&2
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
