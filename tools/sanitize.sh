#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# warnings as errors, then runs the whole test suite on that build (the
# reliability tests run the sanitized KELDRIN, and the seed corpora replay
# through the fuzz targets).
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=tools/packages.sh
source tools/packages.sh

ensure_packages sanitize.sh
jobs=$(nproc)
# Any report ends the program that made it, so that its test fails.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cmake -S . -B build-asan -DSCENERY_SANITIZE=ON -DSCENERY_WERROR=ON
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"
