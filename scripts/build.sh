#!/usr/bin/env bash
# Configures and builds everything into build/ (the program folder is build/Kestrovane4.3).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KV_BUILD_DIR:-$here/build}"
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
# A compiler cache, where the machine has one, makes rebuilds of other work trees quick. A user
# who cannot keep its cache (no home folder of its own) builds without it.
if command -v ccache >/dev/null 2>&1; then
  cache="$(ccache -k cache_dir 2>/dev/null || true)"
  if [ -n "$cache" ] && mkdir -p -- "$cache" 2>/dev/null && [ -w "$cache" ]; then
    gen+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  else
    export CCACHE_DISABLE=1
  fi
fi
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" >/dev/null
else
  cmake -S "$here" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j"$(nproc)"
