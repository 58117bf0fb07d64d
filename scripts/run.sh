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
# is already in the program folder changes owner, group or mode. The install refuses a folder it
# writes into that is a link, or that a user other than the installer may write in or move.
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

# The owner of the checkout, who builds it and packs the copies of it that others install from.
# A checkout of a uid with no user (unpacked from an archive or a container) is built by nobody.
checkout_owner() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "$me"; return
  fi
  local owner
  owner="$(stat -c %U -- "$here")"
  if [ "$owner" = UNKNOWN ]; then
    echo "The checkout $here belongs to uid $(stat -c %u -- "$here"), which is no user of this" \
         "computer, and root builds nothing of a user's; nothing was built. Give it to the user who" \
         "builds it (chown -R <user>: \"$here\"), then run this again." >&2
    return 1
  fi
  echo "$owner"
}

# The build belongs to the owner of the checkout, so that a later run without root builds
# into the same folder.
build_program() {
  local owner
  owner="$(checkout_owner)"
  if [ -e "$build" ] && ! as_user "$owner" test -w "$build"; then
    echo "The build runs as $owner, who cannot write in $build (did an earlier run as root make it?)." \
         "Remove it, then run this again: sudo rm -rf \"$build\"" >&2
    exit 1
  fi
  as_user "$owner" bash "$here/scripts/build.sh"
}

# The install step (cmake/InstallProgram.cmake, which `cmake --install` runs), as USER, into the
# program folder DEST, from a build folder and a source folder laid out as the checkout's.
install_step() {
  as_user "$1" cmake -DCMAKE_INSTALL_PREFIX="$4" -DKV_FROM="$2/Kestrovane4.3" \
    -DKV_MAKEDB="$2/kv_makedb" -DKV_DIST="$3/dist" -P "$3/cmake/InstallProgram.cmake" >/dev/null
}

# The members of the group GID, by name, one a line: those it names and those whose own group
# it is.
group_members() {
  local entry
  entry="$(getent group "$1" || true)"
  { [ -z "$entry" ] || tr ',' '\n' <<<"${entry##*:}"
    getent passwd | awk -F: -v gid="$1" '$4 == gid { print $1 }'; } | sed '/^$/d' | sort -u
}

# A '+' for a folder that has an access list: only ls shows it.
# shellcheck disable=SC2012
access_list_mark() { ls -ld -- "$1" | cut -c11; }

# Who other than INSTALLER may write in the folder DIR, or let others write there, in words;
# nothing when nobody may. Root may anyway and is not counted; a sticky bit changes nothing
# here, as others may still make new names in the folder.
other_writers() {
  local dir="$1" installer="$2" owner gid mode others
  read -r owner gid mode < <(stat -c '%U %g %a' -- "$dir")
  if [ "$owner" = UNKNOWN ]; then
    echo "its owner, uid $(stat -c %u -- "$dir")"
  elif [ "$owner" != root ] && [ "$owner" != "$installer" ]; then
    echo "its owner $owner"
  elif (( 8#$mode & 8#002 )); then
    echo "every user"
  elif (( 8#$mode & 8#020 )) && others="$(group_members "$gid" | { grep -vxF -e root -e "$installer" || true; } |
                                           paste -sd ' ')" && [ -n "$others" ]; then
    echo "the members of its group $(getent group "$gid" | cut -d: -f1): $others"
  elif [ "$(access_list_mark "$dir")" = + ]; then
    echo "the users its access list lets write"
  fi
}

# Stops the install: the words before the last say why, the last what to do.
refuse_folder() {
  echo "${*:1:$#-1}; nothing was installed. ${*: -1}, then run this again." >&2
  exit 1
}

# Refuses the place of the program folder DEST where a user other than INSTALLER could move it
# or plant a link in its stead: every folder above it must let only root and the installer
# write there, unless it has the sticky bit and the name below it is root's or the installer's
# (or not there yet), which then nobody else may move.
check_place() {
  local installer="$1" name="$2" up who owner
  while [ "$name" != / ]; do
    up="$(dirname -- "$name")"
    who="$(other_writers "$up" "$installer")"
    if [ -n "$who" ]; then
      owner="$(stat -c %U -- "$up")"
      if [ ! -k "$up" ] || { [ "$owner" != root ] && [ "$owner" != "$installer" ]; } ||
         { [ -e "$name" ] && owner="$(stat -c %U -- "$name")" &&
           [ "$owner" != root ] && [ "$owner" != "$installer" ]; }; then
        refuse_folder "Users other than $installer, who installs, may write in $up ($who) and so put" \
          "a link in the place of $name" "Let only $installer write in $up"
      fi
    fi
    name="$up"
  done
}

# Refuses a folder that the install writes into, DEST and its folders as in the shipped files
# DIST (and help), where it is a link, or where a user other than INSTALLER may write and so
# plant links for the install to follow. DIST is read as its owner OWNER.
check_folders() {
  local installer="$1" dest="$2" owner="$3" dist="$4" sub dir who
  while IFS= read -r sub; do
    dir="$dest${sub:+/$sub}"
    if [ -L "$dir" ]; then
      refuse_folder "$dir is a link, and the install writes into no folder that is a link" \
        "Put a folder of its own there"
    fi
    [ -d "$dir" ] || continue
    who="$(other_writers "$dir" "$installer")"
    if [ -n "$who" ]; then
      refuse_folder "Users other than $installer, who installs, may write in $dir ($who) and so" \
        "plant links there" "Let only $installer write in $dir while this installs"
    fi
  done < <(echo; echo help; as_user "$owner" find -L "$dist" -mindepth 1 -type d -printf '%P\n' | sort)
}

# Installs the build into the program folder for USER, the user the program runs as. The
# folder's owner installs; in a folder of root's that USER may write in, USER does. Either way
# no other user may write in the folders the install writes into, nor move them.
install_program() {
  local user="$1" owner drive dest installer builder
  if [ "$(id -u)" -ne 0 ]; then
    if [ ! -w "$folder" ] && { [ -e "$folder" ] || [ ! -w "$root" ]; }; then
      echo "Installing into $folder needs root the first time: sudo bash scripts/run.sh" \
           "(or set KV_DRIVE_ROOT to a folder of your own)." >&2
      exit 1
    fi
    user="$me"
  fi
  mkdir -p -- "$root"
  drive="$(realpath -e -- "$root")"
  dest="${drive%/}/Kestrovane 4.3"
  if [ -L "$dest" ]; then
    refuse_folder "$dest is a link, and the install writes into no folder that is a link" \
      "Put the folder itself there, or set KV_DRIVE_ROOT to where the link leads"
  fi
  if [ ! -e "$dest" ]; then
    # A new folder is USER's, who installs into it.
    check_place "$user" "$dest"
    mkdir -m 0755 -- "$dest"
    [ "$user" = "$me" ] || chown -h -- "$user:" "$dest"
  fi
  owner="$(stat -c %U -- "$dest")"
  if [ "$owner" = UNKNOWN ]; then
    refuse_folder "$dest belongs to no user of this computer" "Give it to the user the program runs as"
  fi
  if ! as_user "$user" test -w "$dest"; then
    echo "The program runs as $user, who cannot write in $dest (it belongs to $owner);" \
         "nothing was installed. Let $user write there, then run this again." >&2
    exit 1
  fi
  installer="$owner"
  if [ "$owner" = root ] || [ "$(id -u)" -ne 0 ]; then
    installer="$user"
  fi
  check_place "$installer" "$dest"

  builder="$(checkout_owner)"
  check_folders "$installer" "$dest" "$builder" "$here/dist"
  if [ "$installer" = "$builder" ]; then
    install_step "$installer" "$build" "$here" "$dest"
    return
  fi
  # Another user installs. The checkout's owner packs the build and the shipped files with its
  # own rights, following its links as itself; the installer unpacks them into a folder that
  # root makes in /tmp (never under TMPDIR, which may lead into a user's folder) and only the
  # installer may write in.
  (
    stage="$(mktemp -d /tmp/kv-install.XXXXXX)"
    trap 'rm -rf -- "$stage"' EXIT
    chmod 0711 -- "$stage"
    mkdir -m 0700 -- "$stage/files"
    chown -- "$installer:" "$stage/files"
    # shellcheck disable=SC2016   # the inner shell expands $1
    if ! as_user "$builder" tar -c --dereference -C "$build" Kestrovane4.3 kv_makedb \
           -C "$here" dist cmake/InstallProgram.cmake |
         as_user "$installer" bash -c 'umask 022 && tar -x --no-same-owner --no-same-permissions -C "$1"' \
           _ "$stage/files"; then
      echo "$builder, who owns the checkout, could not copy the build for $installer to install;" \
           "nothing was installed." >&2
      exit 1
    fi
    # Again for what the copy holds, which its owner may have changed meanwhile.
    check_folders "$installer" "$dest" "$installer" "$stage/files/dist"
    if ! install_step "$installer" "$stage/files" "$stage/files" "$dest"; then
      echo "Installing into $dest as $installer failed." >&2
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
