#!/usr/bin/env bash
# Installs what building, running and testing Krelvo 5 needs on Debian 12. Does nothing when all is there.
set -euo pipefail

packages=(
    build-essential cmake clang libclang-rt-14-dev
    qt6-base-dev libgl-dev libbenchmark-dev
    fonts-liberation xvfb xauth
    cups poppler-utils
)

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
