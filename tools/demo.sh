#!/usr/bin/env bash
# Builds the programs and runs them on the demo scenery: SCNLIST lists
# examples/DEMO.SC1, then KELDRIN moves the marked group in a copy of it
# from a script, and the listings before and after are compared.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=tools/packages.sh
source tools/packages.sh
ensure_packages demo.sh
cmake -S . -B build
cmake --build build -j "$(nproc)" --target SCNLIST KELDRIN

# The demo is listed from its folder, so that the listing names it DEMO.SC1.
lister=$PWD/build/lister/SCNLIST
editor=$PWD/build/editor/KELDRIN
(cd examples && "$lister" DEMO.SC1)

# A scripted Move on a copy: M for Move, Y to keep the markers, <ENTER> to
# accept every section and object type. The screen output goes to a log.
work=build/demo
rm -rf "$work" && mkdir -p "$work"
cp examples/DEMO.SC1 "$work/"
cd "$work"
printf 'MY\r' | "$editor" DEMO >screen.log
echo
echo "KELDRIN moved the group in $work/DEMO.SC1 (the old file is DEMO.BAK):"
"$lister" DEMO.BAK >before.txt
"$lister" DEMO.SC1 >after.txt
diff before.txt after.txt || true
