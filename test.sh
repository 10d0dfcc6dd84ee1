#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers and runs the
# whole test suite (fuzzers included), ending with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --test
jobs=$(nproc)
# In CI a test whose service or tool is missing fails instead of skipping.
if [[ "${CI:-}" == true ]]; then
  export TESS_REQUIRE_SERVICES=1
fi

# The fuzz targets need clang's libFuzzer; the suite runs them for a short while.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESS_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs"

# Code that runs on several threads is built once more with ThreadSanitizer; its
# tests carry the label "threads".
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESS_TSAN=ON -DTESS_WERROR=ON >/dev/null
cmake --build build/tsan -j "$jobs"

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESS_SANITIZE=ON -DTESS_WERROR=ON \
  -DTESS_BUILD_BENCH=ON -DTESS_FUZZ_DIR="$PWD/build/fuzz/fuzz" >/dev/null
cmake --build build/test -j "$jobs"

# A private CUPS scheduler for the printing tests (scripts/services.sh); the
# machine's own is never touched. Armed first, so that what it started is stopped
# and removed however the script ends.
source scripts/services.sh
trap stop_services EXIT
start_services
(cd build/tsan && ctest -L threads --output-on-failure -j "$jobs")
cd build/test
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$jobs"
