#!/usr/bin/env bash
# Cross-builds for 64-bit Windows with MinGW-w64 (cmake/mingw-w64.cmake, in
# build-windows) and runs under wine, in a wine prefix of its own: the
# tests of tests/windows.cmake through ctest; the ZIP made by CPack, its
# list of files checked; the programs unpacked from it on the demo scenery
# through pipes, each run's files compared byte for byte with the Linux
# build's: SCNLIST's listing, --check, --json, --svg and --diff, and
# KELDRIN's edits, every operation by keys and by options; KELDRIN.exe on
# a pseudo-terminal, the menu, a Move by keys, <ESC> and Ctrl-C, against
# the Linux KELDRIN (tests/tty/keldrin_exe_on_terminal_test.cc); and
# make_demo's scenery against the committed one. tools/test.sh runs it.
#
#   tools/windows.sh        JOBS=N for the build's parallel jobs (default nproc)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# Nothing here reads the terminal: under CI standard input may be closed,
# and wine must never wait on it.
exec </dev/null

# shellcheck source=tools/packages.sh
source tools/packages.sh
extra=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || extra+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null || extra+=(wine)
[[ -x /usr/lib/wine/wine64 ]] || extra+=(wine64)
# groff renders the manual pages as text for the ZIP.
command -v groff >/dev/null || extra+=(groff-base)
# googletest's sources, built for Windows with the tests.
gtest_source=/usr/src/googletest
[[ -e $gtest_source/googletest/CMakeLists.txt ]] || extra+=(googletest)
ensure_packages windows.sh "${extra[@]}"
jobs=${JOBS:-$(nproc)}

echo "== the Linux programs, whose outputs the Windows ones must match"
cmake -S . -B build -DSCENERY_WERROR=ON >/dev/null
# The terminal tests run the Linux KELDRIN and KELDRIN.exe side by side.
cmake --build build -j "$jobs" --target SCNLIST KELDRIN tty_tests

# A wine prefix of this run's own, its server started and the prefix made
# before the first program (the build runs the test programs to list their
# tests): otherwise each run makes it again (seconds) or waits on the
# services it starts.
# No display, and no offer to install wine's Mono or Gecko into the
# prefix: a fresh machine makes it without asking anything. Every run of
# a program under wine has a time limit, so that a wine that waits on
# something ends the script instead of hanging it.
scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir "$WINEPREFIX"
trap 'timeout 30 wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
echo "== starting wine"
wineserver -p >/dev/null 2>&1
timeout 120 wine wineboot >/dev/null 2>&1

echo "== the Windows build"
cmake -S . -B build-windows --no-warn-unused-cli -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DSCENERY_WERROR=ON \
  -DSCENERY_GTEST_SOURCE="$gtest_source"
# The build lists each test program's tests by running it under wine.
cmake --build build-windows -j "$jobs"
echo "== the Windows tests under wine"
ctest --test-dir build-windows --output-on-failure -j "$jobs" --timeout 300

echo "== the ZIP"
# scenery-tools-VERSION-win64, VERSION the project's.
package=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' build-windows/CPackConfig.cmake)
rm -f "build-windows/$package.zip"
(cd build-windows && cpack -G ZIP >/dev/null)
expected=(DEMO.SC1 KELDRIN.txt LICENSE.txt README.txt SCNLIST.exe SCNLIST.txt)
[[ -e build-windows/editor/KELDRIN.exe ]] && expected+=(KELDRIN.exe)
# Every file in the package's one folder, and nothing else.
listed=$(cmake -E tar tf "build-windows/$package.zip" | sort)
wanted=$(printf "$package/%s\n" "${expected[@]}" | sort)
if [[ $listed != "$wanted" ]]; then
  echo "windows.sh: $package.zip holds other files than expected:" >&2
  diff <(echo "$wanted") <(echo "$listed") >&2 || true
  exit 1
fi
echo "$package.zip: ${expected[*]}"
# What follows runs the programs unpacked from the ZIP, as users get them.
(cd "$scratch" && cmake -E tar xf "$root/build-windows/$package.zip")
unpacked=$scratch/$package

linux_lister=$PWD/build/lister/SCNLIST
windows_lister=$unpacked/SCNLIST.exe
make_demo=$PWD/build-windows/examples/make_demo.exe

# Static programs: only the system's own DLLs, none of MinGW's runtime.
for program in "$unpacked"/*.exe "$make_demo" build-windows/tests/*_tests.exe; do
  if x86_64-w64-mingw32-objdump -p "$program" | grep -i 'DLL Name: lib'; then
    echo "windows.sh: ${program##*/} needs a MinGW runtime DLL" >&2
    exit 1
  fi
done

failures=0
# Runs the Linux and the Windows lister with the same arguments (and the
# same standard input, a file or nothing) in examples/, and compares their
# standard output, standard error and exit status.
compare() {
  local input=$1
  shift
  local linux_status=0 windows_status=0
  (cd examples && "$linux_lister" "$@" <"$input" >"$scratch/linux.out" 2>"$scratch/linux.err") ||
    linux_status=$?
  (cd examples && timeout 60 wine "$windows_lister" "$@" <"$input" >"$scratch/windows.out" \
    2>"$scratch/windows.err") || windows_status=$?
  local verdict=same
  if ! cmp -s "$scratch/linux.out" "$scratch/windows.out"; then
    verdict="different standard output"
  elif ! cmp -s "$scratch/linux.err" "$scratch/windows.err"; then
    verdict="different standard error"
  elif ((linux_status != windows_status)); then
    verdict="status $linux_status on Linux, $windows_status on Windows"
  fi
  printf '%-44s %s\n' "SCNLIST $* <${input##*/}" "$verdict"
  if [[ $verdict != same ]]; then
    failures=$((failures + 1))
    diff <(od -c "$scratch/linux.out") <(od -c "$scratch/windows.out") | head -5 || true
  fi
}

echo "== SCNLIST under wine against the Linux build"
for options in "" --check --json --svg; do
  # shellcheck disable=SC2086
  compare /dev/null $options DEMO.SC1
  # shellcheck disable=SC2086
  compare DEMO.SC1 $options -
done
compare /dev/null --diff DEMO.SC1 DEMO.SC1
compare /dev/null --json DEMO.SC1 MISSING.SC1
compare /dev/null --frobnicate

echo "== names beyond ASCII, given and shown as on Linux"
# Both programs read their arguments as the system's UTF-16 and keep them
# as UTF-8: the same files found and made, and the same bytes told.
name=DÉMO_Ω
for system in linux windows; do
  mkdir "$scratch/$system"
  cp examples/DEMO.SC1 "$scratch/$system/$name.SC1"
done
for system in linux windows; do
  if [[ $system == linux ]]; then
    run=() lister=$linux_lister editor=$PWD/build/editor/KELDRIN
  else
    run=(timeout 60 wine) lister=$windows_lister editor=$unpacked/KELDRIN.exe
  fi
  (
    cd "$scratch/$system"
    status=0
    "${run[@]}" "$lister" --json "$name" >listing.out 2>&1 || status=$?
    echo "$status" >>statuses
    # M for Move, Y to keep the markers, <ENTER> to take every category.
    status=0
    printf 'my\r' | "${run[@]}" "$editor" "$name" >edit.out 2>&1 || status=$?
    echo "$status" >>statuses
  )
done
if diff -r "$scratch/linux" "$scratch/windows" >/dev/null; then
  echo "SCNLIST --json, KELDRIN <keys on $name     same"
else
  diff -r "$scratch/linux" "$scratch/windows" | head -5 || true
  failures=$((failures + 1))
fi

echo "== KELDRIN under wine against the Linux build: every operation"
# Each edit runs on a fresh copy of the demo as TOWN.SC1, beside PASTE.CUT
# (the demo's group, cut by the Linux build), once by the Linux KELDRIN and
# once by KELDRIN.exe; their folders must end the same to the byte: the
# scenery, its backup, the CUT and MAP files, standard output (the screen,
# for keys) and standard error, and the exit status.
paste_cut=$scratch/PASTE.CUT
(
  mkdir "$scratch/cut" && cd "$scratch/cut" && cp "$root/examples/DEMO.SC1" TOWN.SC1 &&
    "$root/build/editor/KELDRIN" --operation=cut --cut-file=PASTE TOWN >/dev/null &&
    mv PASTE.CUT "$paste_cut"
)
edits=0
# edit KEYS ARGUMENT...: KEYS (printf's escapes) on standard input, or
# nothing when KEYS is "".
edit() {
  local keys=$1
  shift
  local folder=$scratch/edits/$((edits += 1)) system
  for system in linux windows; do
    local run=() editor=$root/build/editor/KELDRIN
    [[ $system == windows ]] && run=(timeout 60 wine) editor=$unpacked/KELDRIN.exe
    mkdir -p "$folder/$system"
    cp examples/DEMO.SC1 "$folder/$system/TOWN.SC1"
    cp "$paste_cut" "$folder/$system/"
    (
      cd "$folder/$system"
      status=0
      # shellcheck disable=SC2059
      printf "$keys" | "${run[@]}" "$editor" "$@" >standard.out 2>standard.err || status=$?
      echo "$status" >status
    )
  done
  local shown=${keys//\\r/<CR>}
  shown=${shown//\\n/<LF>}
  local verdict=same
  # An edit that fails on both would prove nothing.
  if [[ $(<"$folder/linux/status") != 0 ]]; then
    verdict="failed on Linux: $(<"$folder/linux/standard.err")"
  elif ! diff -r "$folder/linux" "$folder/windows" >/dev/null; then
    verdict=different
  fi
  printf '%-44s %s\n' "KELDRIN ${shown:+<$shown }$*" "$verdict"
  if [[ $verdict != same ]]; then
    diff -r "$folder/linux" "$folder/windows" | head -5 || true
    failures=$((failures + 1))
  fi
}
# By keys: M Move, A Move All, D Delete, C Copy, T Cut, P Paste, R
# Reorder; Y keeps the markers, <ENTER> takes every category, a CUT
# file's name ends its line, the last Y asks for the MAP file (for Move
# All: moves the centre).
edit 'MY\r' TOWN
edit 'AY\rY' TOWN
edit 'DY\rY' TOWN
edit 'CGROUP\nY\r' TOWN
edit 'TGROUP\nY\rY' TOWN
edit 'PPASTE\nY\rY' TOWN
edit 'RY\rY' TOWN
# The same edits answered by options.
edit '' --operation=move --keep-markers TOWN
edit '' --operation=move-all --keep-markers --move-centre TOWN
edit '' --operation=delete --keep-markers --map TOWN
edit '' --operation=copy --cut-file=GROUP --keep-markers TOWN
edit '' --operation=cut --cut-file=GROUP --keep-markers --map TOWN
edit '' --operation=paste --cut-file=PASTE --keep-markers --map TOWN
edit '' --operation=reorder --keep-markers --map TOWN

echo "== KELDRIN.exe under wine on a terminal against the Linux build"
if SCENERY_KELDRIN_EXE=$unpacked/KELDRIN.exe SCENERY_WINE=$(command -v wine) \
  timeout 300 build/tests/tty_tests --gtest_filter='KeldrinExeOnTerminal.*' \
  >"$scratch/terminal.log" 2>&1; then
  echo "KELDRIN.exe TOWN on a terminal                same"
else
  cat "$scratch/terminal.log"
  failures=$((failures + 1))
fi

echo "== make_demo under wine against the committed demo scenery"
(cd "$scratch" && timeout 60 wine "$make_demo" DEMO.SC1)
if cmp examples/DEMO.SC1 "$scratch/DEMO.SC1"; then
  echo "make_demo DEMO.SC1                           same"
else
  failures=$((failures + 1))
fi

if ((failures > 0)); then
  echo "windows.sh: $failures run(s) differ from the Linux build" >&2
  exit 1
fi
echo "windows.sh: every run matches the Linux build (${SECONDS} s)"
