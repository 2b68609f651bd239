#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and the sanitizers, and runs each
# for a bounded time on a copy of its seed corpus:
#
#   tools/fuzz.sh [SECONDS]     (default 60 seconds per target)
#
# FUZZ_WORKERS=N runs N processes per target side by side, for a long
# campaign; each one's log is kept under build-fuzz/jobs/<target>/. The
# first mutates inputs up to the largest file the target takes; the others
# inputs up to FUZZ_SMALL_LEN bytes (default 4096; larger inputs of the
# corpus reach them cut to that length), which run many times faster, so
# that most executions are not spent on a few 64 KB files. They share the
# corpus folder and pick up each other's finds.
#
# FUZZ_TARGETS names the targets to run (default "fuzz_lister
# fuzz_editor"), so that two campaigns can run side by side.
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
small_len=${FUZZ_SMALL_LEN:-4096}
if ! [[ $workers =~ ^[1-9][0-9]*$ && $small_len =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz.sh: FUZZ_WORKERS and FUZZ_SMALL_LEN must be positive numbers" >&2
  exit 2
fi
targets=${FUZZ_TARGETS:-fuzz_lister fuzz_editor}
for target in $targets; do
  if [[ -z ${max_len[$target]:-} ]]; then
    echo "fuzz.sh: no fuzz target $target" >&2
    exit 2
  fi
done

# One process of the target: its corpus, its longest input, its log.
fuzzers=$PWD/build-fuzz/fuzz
run_worker() {
  local target=$1 corpus=$2 crashes=$3 length=$4 log=$5
  "$fuzzers/$target" "$corpus" -max_total_time="$seconds" -max_len="$length" \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$crashes/" -print_final_stats=1 2>"$log"
}

status=0
for target in $targets; do
  # Absolute paths: the editor target works in a directory of its own.
  corpus=$PWD/build-fuzz/corpus/$target
  crashes=$PWD/build-fuzz/crashes/$target
  mkdir -p "$corpus" "$crashes"
  cp -n fuzz/corpus/$target/* "$corpus"/
  echo "== $target: $seconds s, $workers worker(s)"
  jobs_dir=$PWD/build-fuzz/jobs/$target
  rm -rf "$jobs_dir"
  mkdir -p "$jobs_dir"
  found_before=$(find "$crashes" -type f | wc -l)
  # The editor target works in a folder of its own; the logs and any
  # leftovers of a killed run stay in the jobs folder.
  pids=()
  for ((worker = 1; worker <= workers; worker++)); do
    length=${max_len[$target]}
    ((worker > 1 && small_len < length)) && length=$small_len
    (cd "$jobs_dir" && run_worker "$target" "$corpus" "$crashes" "$length" \
      "$jobs_dir/worker-$worker.log") &
    pids+=($!)
  done
  failed=0
  for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
  done
  (($(find "$crashes" -type f | wc -l) > found_before)) && failed=1
  if ((failed)); then
    status=1
    echo "fuzz.sh: $target failed; inputs kept in $crashes:" >&2
    ls -l "$crashes" >&2
    for log in "$jobs_dir"/worker-*.log; do
      grep -q -E '^==[0-9]+==|^fuzz_|SUMMARY|Test unit written' "$log" || continue
      echo "-- $log" >&2
      tail -n 40 "$log" >&2
    done
  else
    cat "$jobs_dir"/worker-*.log |
      grep -E '^stat::number_of_executed_units|^stat::new_units_added' | sed "s/^/$target /"
  fi
done
exit "$status"
