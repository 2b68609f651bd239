#!/usr/bin/env bash
# Builds everything with warnings as errors and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=tools/packages.sh
source tools/packages.sh

# groff checks the manual pages.
extra=()
command -v groff >/dev/null || extra+=(groff-base)
ensure_packages test.sh "${extra[@]}"
jobs=$(nproc)
cmake -S . -B build -DSCENERY_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
