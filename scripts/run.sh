#!/usr/bin/env bash
# Installs what is missing, builds, lays out the program folder and starts the program on
# the empty database of its own program folder (under a virtual display when none is set).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
build="${KV_BUILD_DIR:-$here/build}"
prog="$build/Kestrovane4.3/Kestrovane43"
cd "$build/Kestrovane4.3"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$prog"
fi
exec "$prog"
