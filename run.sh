#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it from the build tree.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESS_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target tessaron data_files
exec build/release/app/tessaron
