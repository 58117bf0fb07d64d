#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the program needs.
# With --check it installs nothing and only tells, by its exit status, whether any is missing.
set -euo pipefail
pkgs=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools libgl-dev
  libsqlite3-dev sqlite3
  libsodium-dev
  googletest libgtest-dev libgmock-dev
  libx11-dev libxrandr-dev libxcb1-dev
  xvfb xauth x11-xserver-utils openbox
  fontconfig fonts-liberation fonts-dejavu-core
  poppler-utils
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${1:-}" = --check ]; then
  [ ${#missing[@]} -eq 0 ]
  exit
fi
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
