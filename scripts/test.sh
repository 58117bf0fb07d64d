#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
build="${KV_BUILD_DIR:-$here/build}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# Each test's time limit is the one the build gives it (tests/CMakeLists.txt), which the display
# tests are built to fit; a limit given here would cut a slow machine's tests short of it.
ctest --output-on-failure -j"$(nproc)"
