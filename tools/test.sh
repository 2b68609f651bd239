#!/usr/bin/env bash
# Builds everything with warnings as errors and runs the whole test suite;
# then builds everything once more with clang, whose checks also see a
# result dropped through a virtual call, without running it again; then
# the file-safety tests once more with the portable file calls only; the
# Windows build with its tests and programs under wine (tools/windows.sh);
# the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
# and a bounded run of every fuzz target.
#
#   tools/test.sh            everything (what CI runs)
#   tools/test.sh --quick    the test suite of the normal build only
#   FUZZ_SECONDS=N           seconds per fuzz target (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

quick=false
case ${1:-} in
  --quick) quick=true ;;
  "") ;;
  *)
    echo "usage: tools/test.sh [--quick]" >&2
    exit 2
    ;;
esac

# shellcheck source=tools/packages.sh
source tools/packages.sh

# groff checks the manual pages and man opens them once installed; CPack
# needs dpkg-shlibdeps (dpkg-dev) for the Debian package, lintian checks it;
# rsvg-convert renders SCNLIST's maps for the tests that look at pixels;
# python3 reads SCNLIST's JSON back; strace kills KELDRIN at each step of its
# commit.
extra=()
command -v groff >/dev/null || extra+=(groff-base)
command -v man >/dev/null || extra+=(man-db)
command -v dpkg-shlibdeps >/dev/null || extra+=(dpkg-dev)
command -v lintian >/dev/null || extra+=(lintian)
command -v rsvg-convert >/dev/null || extra+=(librsvg2-bin)
command -v python3 >/dev/null || extra+=(python3)
command -v strace >/dev/null || extra+=(strace)
command -v clang++ >/dev/null || extra+=(clang)
ensure_packages test.sh "${extra[@]}"
jobs=$(nproc)
cmake -S . -B build -DSCENERY_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
if $quick; then exit 0; fi

# Unoptimised: clang's warnings come from its front end, and the build
# takes half the time.
echo "== everything built with clang, warnings as errors"
CC=clang CXX=clang++ cmake -S . -B build-clang -DSCENERY_WERROR=ON -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF
cmake --build build-clang -j "$jobs"

echo "== the file-safety tests with the portable file calls only"
cmake -S . -B build-fallbacks -DSCENERY_WERROR=ON -DSCENERY_POSIX_FALLBACKS=ON
cmake --build build-fallbacks -j "$jobs" --target files_tests batch_tests
ctest --test-dir build-fallbacks --output-on-failure -j "$jobs" -R '^(files\.|batch\.Undo)'
echo "== the Windows build, tested under wine"
JOBS=$jobs tools/windows.sh
echo "== the test suite under the sanitizers"
tools/sanitize.sh
echo "== bounded fuzz runs"
tools/fuzz.sh "${FUZZ_SECONDS:-60}"
