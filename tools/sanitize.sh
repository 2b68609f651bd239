#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# warnings as errors, then runs the whole test suite on that build (the
# reliability tests run the sanitized KELDRIN, and the seed corpora replay
# through the fuzz targets).
set -euo pipefail
cd "$(dirname "$0")/.."

# Installs the Debian packages the build needs when one is missing.
ensure_packages() {
  local missing=()
  command -v g++ >/dev/null || missing+=(g++)
  command -v cmake >/dev/null || missing+=(cmake)
  command -v make >/dev/null || missing+=(make)
  [[ -e /usr/include/gtest/gtest.h ]] || missing+=(libgtest-dev)
  if ((${#missing[@]} == 0)); then return; fi
  if [[ $(id -u) -ne 0 ]]; then
    echo "sanitize.sh: missing packages ${missing[*]}; run as root to install them" >&2
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

ensure_packages
jobs=$(nproc)
# Any report ends the program that made it, so that its test fails.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cmake -S . -B build-asan -DSCENERY_SANITIZE=ON -DSCENERY_WERROR=ON
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"
