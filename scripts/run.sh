#!/usr/bin/env bash
# Installs what is missing, builds, installs the program folder where the updater installs it
# (KV_DRIVE_ROOT + "Kestrovane 4.3", the drive root being / unless KV_DRIVE_ROOT says otherwise)
# and starts the program from there. Installing keeps the shop's database, INI file, notes,
# logos, to-do list and backups; it replaces the program and its resource files.
#
# Only the package install and a program folder the user may not create need root. Started
# through sudo, or as root by a user with a desktop session, the program runs as that user.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KV_BUILD_DIR:-$here/build}"
root="${KV_DRIVE_ROOT:-/}"
folder="${root%/}/Kestrovane 4.3"

if [ "$(id -u)" -eq 0 ]; then
  bash "$here/scripts/install-deps.sh"
elif ! bash "$here/scripts/install-deps.sh" --check; then
  echo "Some packages are missing; installing them needs root: sudo bash scripts/run.sh" >&2
  exit 1
fi
bash "$here/scripts/build.sh"

# The user the program runs as: the one behind sudo, or the owner of the desktop's X display
# when root started this from a desktop session; otherwise whoever runs this.
user=""
if [ "$(id -u)" -eq 0 ]; then
  if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    user="$SUDO_USER"
  elif [ -n "${DISPLAY:-}" ]; then
    num="${DISPLAY#*:}"; num="${num%%.*}"
    owner="$(stat -c %U "/tmp/.X11-unix/X$num" 2>/dev/null || true)"
    [ -n "$owner" ] && [ "$owner" != root ] && [ "$owner" != UNKNOWN ] && user="$owner"
  fi
fi

if [ "$(id -u)" -ne 0 ] && [ ! -w "$folder" ] && { [ -e "$folder" ] || [ ! -w "${root}" ]; }; then
  echo "Installing into $folder needs root the first time: sudo bash scripts/run.sh" \
       "(or set KV_DRIVE_ROOT to a folder of your own)." >&2
  exit 1
fi
cmake --install "$build" --prefix "$folder" >/dev/null
if [ -n "$user" ]; then
  # The shop's folder belongs to the user who works in it; the program needs no root.
  chown -R "$user:" "$folder"
fi

run=("$folder/Kestrovane43")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the program runs on a virtual display that nobody sees; press Ctrl+C to stop it."
  run=(xvfb-run -a -s "-screen 0 1280x800x24" "${run[@]}")
fi
cd "$folder"
if [ -n "$user" ]; then
  envs=("KV_DRIVE_ROOT=$root")
  [ -n "${DISPLAY:-}" ] && envs+=("DISPLAY=$DISPLAY")
  [ -n "${XAUTHORITY:-}" ] && envs+=("XAUTHORITY=$XAUTHORITY")
  exec runuser -u "$user" -- env "${envs[@]}" "${run[@]}"
fi
export KV_DRIVE_ROOT="$root"
exec "${run[@]}"
