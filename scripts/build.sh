#!/usr/bin/env bash
# Configures and builds everything into build/ (the program folder is build/Kestrovane4.3).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KV_BUILD_DIR:-$here/build}"
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
# A compiler cache, where the machine has one, makes rebuilds of other work trees quick.
command -v ccache >/dev/null 2>&1 && gen+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" >/dev/null
else
  cmake -S "$here" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j"$(nproc)"
