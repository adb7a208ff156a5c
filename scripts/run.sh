#!/usr/bin/env bash
# Installs what is missing, builds Krelvo 5 and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target krelvo5 -j"$(nproc)"
exec build/krelvo5 "$@"
