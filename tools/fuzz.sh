#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and the sanitizers, and runs each
# for a bounded time on a copy of its seed corpus:
#
#   tools/fuzz.sh [SECONDS]     (default 60 seconds per target)
#
# FUZZ_WORKERS=N runs N processes per target side by side (libFuzzer's
# -workers and -jobs), for a long campaign; each one's log is kept under
# build-fuzz/jobs/<target>/.
#
# The copies live under build-fuzz/corpus, so new inputs never touch the
# committed corpus. A crash, a sanitizer report, a hang or a failed check
# of a target ends the script with a non-zero status; the input that caused
# it is kept under build-fuzz/crashes/<target>/ and can be replayed with
# build-fuzz/fuzz/<target> <file>. Keep it under fuzz/regressions/<target>/
# once the fault is understood: the test suite replays that folder.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: tools/fuzz.sh [SECONDS]" >&2
  exit 2
fi

# shellcheck source=tools/packages.sh
source tools/packages.sh

# clang, and the fuzzer and sanitizer runtimes for it.
extra=()
command -v clang++ >/dev/null || extra+=(clang)
[[ -n $(find /usr/lib -path '*clang*' -name 'libclang_rt.fuzzer*.a' -print -quit 2>/dev/null) ]] ||
  extra+=(libclang-rt-dev)
ensure_packages fuzz.sh "${extra[@]}"
jobs=$(nproc)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DSCENERY_FUZZ=ON -DSCENERY_SANITIZE=ON \
  -DSCENERY_WERROR=ON -DSCENERY_TEST=OFF
cmake --build build-fuzz -j "$jobs" --target fuzz_lister fuzz_editor

# The editor writes and syncs several files per run: a memory file system,
# where there is one, keeps the runs quick.
if [[ -z ${TMPDIR:-} && -d /dev/shm && -w /dev/shm ]]; then
  export TMPDIR=/dev/shm
fi

# A scenery file is at most 65535 bytes; the editor's input adds a CUT file
# and a few control bytes.
declare -A max_len=([fuzz_lister]=70000 [fuzz_editor]=140000)
workers=${FUZZ_WORKERS:-1}
if ! [[ $workers =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz.sh: FUZZ_WORKERS must be a positive number" >&2
  exit 2
fi
status=0
for target in fuzz_lister fuzz_editor; do
  # Absolute paths: the editor target works in a directory of its own.
  corpus=$PWD/build-fuzz/corpus/$target
  crashes=$PWD/build-fuzz/crashes/$target
  mkdir -p "$corpus" "$crashes"
  cp -n fuzz/corpus/$target/* "$corpus"/
  echo "== $target: $seconds s, $workers worker(s)"
  # With workers, each job writes its log (fuzz-N.log) in the working
  # directory, and a failed job shows as an input kept in $crashes.
  jobs_dir=$PWD/build-fuzz/jobs/$target
  rm -rf "$jobs_dir"
  mkdir -p "$jobs_dir"
  parallel=()
  ((workers > 1)) && parallel=(-workers="$workers" -jobs="$workers")
  found_before=$(find "$crashes" -type f | wc -l)
  if ! (cd "$jobs_dir" && "$OLDPWD/build-fuzz/fuzz/$target" "$corpus" \
    -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 -rss_limit_mb=2048 \
    "${parallel[@]}" -artifact_prefix="$crashes/" -print_final_stats=1) \
    2>"build-fuzz/$target.log" || (($(find "$crashes" -type f | wc -l) > found_before)); then
    status=1
    echo "fuzz.sh: $target failed; inputs kept in $crashes:" >&2
    ls -l "$crashes" >&2
    tail -n 40 "build-fuzz/$target.log" >&2
  else
    # A single process leaves no job logs.
    { cat "build-fuzz/$target.log"; cat "$jobs_dir"/*.log 2>/dev/null || true; } |
      grep -E '^stat::number_of_executed_units|^stat::new_units_added' | sed "s/^/$target /"
  fi
done
exit "$status"
