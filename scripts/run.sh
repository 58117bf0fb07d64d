#!/usr/bin/env bash
# Installs what is missing, builds, installs the program folder where the updater installs it
# (KV_DRIVE_ROOT + "Kestrovane 4.3", the drive root being / unless KV_DRIVE_ROOT says otherwise)
# and starts the program from there. Installing keeps the shop's database, INI file, notes,
# logos, to-do list and backups; it replaces the program and its resource files.
#
# Root does only what needs root: it installs the packages and makes the program folder the
# first time, handing it to the user. The build runs as the owner of this checkout, the install
# as the owner of the program folder, and the program as the user: the one behind sudo, or the
# owner of the desktop's display when root started this from a desktop session. No file that
# is already in the program folder changes owner, group or mode.
#
# The tests source this file to run one step for real; it then only defines the steps.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KV_BUILD_DIR:-$here/build}"
root="${KV_DRIVE_ROOT:-/}"
folder="${root%/}/Kestrovane 4.3"
me="$(id -un)"

# Runs a command as USER: directly when that is who runs this, otherwise (only root gets here)
# through runuser, with that user's own rights and groups, from / so that a folder this user
# may not read is never the working folder.
as_user() {
  local user="$1"; shift
  if [ "$user" = "$me" ]; then
    "$@"
  else
    (cd / && runuser -u "$user" -- "$@")
  fi
}

# The user the program runs as: the one behind sudo, or the owner of the desktop's X display
# when root started this from a desktop session; otherwise whoever runs this.
program_user() {
  if [ "$(id -u)" -eq 0 ]; then
    if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
      echo "$SUDO_USER"; return
    elif [ -n "${DISPLAY:-}" ]; then
      local num owner
      num="${DISPLAY#*:}"; num="${num%%.*}"
      owner="$(stat -c %U "/tmp/.X11-unix/X$num" 2>/dev/null || true)"
      if [ -n "$owner" ] && [ "$owner" != root ] && [ "$owner" != UNKNOWN ]; then
        echo "$owner"; return
      fi
    fi
  fi
  echo "$me"
}

install_packages() {
  if [ "$(id -u)" -eq 0 ]; then
    bash "$here/scripts/install-deps.sh"
  elif ! bash "$here/scripts/install-deps.sh" --check; then
    echo "Some packages are missing; installing them needs root: sudo bash scripts/run.sh" >&2
    exit 1
  fi
}

# The build belongs to the owner of the checkout, so that a later run without root builds
# into the same folder.
build_program() {
  local owner="$me"
  if [ "$(id -u)" -eq 0 ]; then
    owner="$(stat -c %U -- "$here")"
    [ "$owner" = UNKNOWN ] && owner="$me"
  fi
  if [ -e "$build" ] && ! as_user "$owner" test -w "$build"; then
    echo "The build runs as $owner, who cannot write in $build (did an earlier run as root make it?)." \
         "Remove it, then run this again: sudo rm -rf \"$build\"" >&2
    exit 1
  fi
  as_user "$owner" bash "$here/scripts/build.sh"
}

# The install step (cmake/InstallProgram.cmake, which `cmake --install` runs), as USER, from a
# build folder and a source folder laid out as the checkout's.
install_step() {
  as_user "$1" cmake -DCMAKE_INSTALL_PREFIX="$folder" -DKV_FROM="$2/Kestrovane4.3" \
    -DKV_MAKEDB="$2/kv_makedb" -DKV_DIST="$3/dist" -P "$3/cmake/InstallProgram.cmake" >/dev/null
}

# Installs the build into the program folder for USER, the user the program runs as.
install_program() {
  local user="$1" owner link
  if [ "$(id -u)" -ne 0 ]; then
    if [ ! -w "$folder" ] && { [ -e "$folder" ] || [ ! -w "$root" ]; }; then
      echo "Installing into $folder needs root the first time: sudo bash scripts/run.sh" \
           "(or set KV_DRIVE_ROOT to a folder of your own)." >&2
      exit 1
    fi
    install_step "$me" "$build" "$here"
    return
  fi

  if [ ! -e "$folder" ] && [ ! -L "$folder" ]; then
    mkdir -p -- "$root"
    mkdir -m 0755 -- "$folder"
    chown -h -- "$user:" "$folder"
  fi
  owner="$(stat -L -c %U -- "$folder")"
  if [ -L "$folder" ]; then
    # A link made by someone else than root or the folder's owner is not followed.
    link="$(stat -c %U -- "$folder")"
    if [ "$link" != root ] && [ "$link" != "$owner" ]; then
      echo "$folder is a link of $link to a folder of $owner; nothing was installed." >&2
      exit 1
    fi
  fi
  if [ "$owner" = UNKNOWN ]; then
    echo "$folder belongs to no user of this computer; nothing was installed." >&2
    exit 1
  fi
  if ! as_user "$user" test -w "$folder"; then
    echo "The program runs as $user, who cannot write in $folder (it belongs to $owner);" \
         "nothing was installed. Let $user write there, then run this again." >&2
    exit 1
  fi

  # The folder's owner installs; in a folder of root's that the program's user may write in,
  # that user does, so that root never writes where another user can plant links.
  local installer="$owner"
  if [ "$owner" = root ] && [ "$user" != root ]; then
    installer="$user"
  fi
  if [ "$installer" = "$me" ]; then
    install_step "$me" "$build" "$here"
    return
  fi
  # The installer works from a copy that root makes and the installer can read, whoever owns
  # the checkout and wherever it is.
  (
    stage="$(mktemp -d)"
    trap 'rm -rf -- "$stage"' EXIT
    mkdir "$stage/cmake"
    cp -R -- "$build/Kestrovane4.3" "$build/kv_makedb" "$here/dist" "$stage/"
    cp -- "$here/cmake/InstallProgram.cmake" "$stage/cmake/"
    chmod -R a+rX,go-w -- "$stage"
    if ! install_step "$installer" "$stage" "$stage"; then
      echo "Installing into $folder as $installer failed." >&2
      exit 1
    fi
  )
}

# Runs a command on a virtual display of its own, which nobody sees, and ends with the
# command's status. The display server runs in a session of its own, so Ctrl+C on the terminal
# reaches only the command, which ends by it even where this was started with the interrupt
# ignored; the server is then stopped and its files removed. Displays are tried from :99 up,
# out of the way of a desktop, as xvfb-run does; the server says on fd 3 when it is ready.
on_virtual_display() {
  trap '' INT
  trap : HUP TERM   # the command ends by them, and this then still stops the server
  local dir rc=0 num ready="" xpid="" cookie
  dir="$(mktemp -d -t kv-display.XXXXXX)"
  cookie="$(mcookie)"
  for num in $(seq 99 199); do
    [ -e "/tmp/.X$num-lock" ] && continue
    rm -f "$dir/Xauthority"
    touch "$dir/Xauthority"
    xauth -q -f "$dir/Xauthority" add ":$num" . "$cookie"
    : >"$dir/ready"
    setsid Xvfb ":$num" -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -auth "$dir/Xauthority" \
      3>"$dir/ready" >"$dir/log" 2>&1 &
    xpid=$!
    # Until it is ready, or has ended (another display server took the number first), for
    # half a minute at most.
    for _ in $(seq 300); do
      [ ! -s "$dir/ready" ] && [ -r "/proc/$xpid/status" ] &&
        ! grep -q '^State:.*Z' "/proc/$xpid/status" || break
      sleep 0.1
    done
    if [ -s "$dir/ready" ]; then ready=1; break; fi
    kill "$xpid" 2>/dev/null || true
    wait "$xpid" 2>/dev/null || true
    xpid=""
  done
  if [ -z "$ready" ]; then
    echo "The virtual display did not start:" >&2
    cat "$dir/log" >&2
    rc=1
  else
    DISPLAY=":$num" XAUTHORITY="$dir/Xauthority" env --default-signal=INT "$@" || rc=$?
  fi
  if [ -n "$xpid" ]; then
    kill "$xpid" 2>/dev/null || true
    wait "$xpid" 2>/dev/null || true
  fi
  rm -rf -- "$dir"
  return "$rc"
}

# Starts the program as USER from the program folder; without a display, on a virtual one.
start_program() {
  local user="$1"
  local run=("$folder/Kestrovane43") envs=("KV_DRIVE_ROOT=$root")
  cd "$folder"
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: the program runs on a virtual display that nobody sees; press Ctrl+C to stop it."
    trap '' INT
    if [ "$user" != "$me" ]; then
      exec runuser -u "$user" -- env "${envs[@]}" \
        bash -c "$(declare -f on_virtual_display)"'; on_virtual_display "$@"' bash "${run[@]}"
    fi
    export KV_DRIVE_ROOT="$root"
    local rc=0
    on_virtual_display "${run[@]}" || rc=$?
    exit "$rc"
  fi
  if [ "$user" != "$me" ]; then
    [ -n "${DISPLAY:-}" ] && envs+=("DISPLAY=$DISPLAY")
    [ -n "${XAUTHORITY:-}" ] && envs+=("XAUTHORITY=$XAUTHORITY")
    exec runuser -u "$user" -- env "${envs[@]}" "${run[@]}"
  fi
  export KV_DRIVE_ROOT="$root"
  exec "${run[@]}"
}

main() {
  local user
  user="$(program_user)"
  install_packages
  build_program
  install_program "$user"
  start_program "$user"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  main "$@"
fi
