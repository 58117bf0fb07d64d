#!/usr/bin/env bash
# scripts/run.sh without a display: the interrupt that Ctrl+C sends to the run's process group
# ends it quietly. The run's own start step runs for real on an installed folder; once the
# program has its database open, the whole group gets SIGINT, as from the terminal. The run
# must end with status 130 (ended by the interrupt), print nothing more, and leave neither a
# process nor the virtual display's files behind. Each case runs as whoever runs the test and,
# as root, for a user made for the test; once as a terminal starts it, and once started with
# the interrupt ignored (as from a background job), where only the display server took it.
# Usage: interrupt.sh <build folder>
set -euo pipefail
set -m   # each run gets a process group of its own, as a terminal's foreground job does
src="$(cd "$(dirname "$0")/../.." && pwd)"
build="$1"
run_sh="$src/scripts/run.sh"
fail() { echo "FAILED: $*"; exit 1; }
# The processes of a process group, as "pid name" lines, read from /proc with the shell's own
# reads (procps may be missing, and a fork per process is slow on a busy machine).
group_members() {
  local stat line rest pgrp pid
  for stat in /proc/[0-9]*/stat; do
    { read -r line <"$stat"; } 2>/dev/null || continue
    rest="${line##*) }"     # state ppid pgrp ...
    rest="${rest#* }"; rest="${rest#* }"
    pgrp="${rest%% *}"
    [ "$pgrp" = "$1" ] || continue
    pid="${stat#/proc/}"
    line="${line#*(}"
    echo "${pid%/stat} ${line%) *}"
  done
}

tmp="$(mktemp -d)"
chmod 755 "$tmp"
users=("$(id -un)")
user=""
retry() { local i; for i in $(seq 20); do "$@" && return 0; sleep 0.5; done; return 1; }
cleanup() {
  set +e
  [ -n "$user" ] && getent passwd "$user" >/dev/null && retry userdel "$user"
  rm -rf "$tmp"
}
trap cleanup EXIT
if [ "$(id -u)" -eq 0 ]; then
  user="kvstop$$"
  getent passwd "$user" >/dev/null ||
    retry useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin -U "$user"
  users+=("$user")
else
  echo "Not root: the run for another user is not tried."
fi

for who in "${users[@]}"; do
  drive="$tmp/drive-$who"
  mkdir "$drive"
  env -u DISPLAY -u WAYLAND_DISPLAY KV_DRIVE_ROOT="$drive" KV_BUILD_DIR="$build" \
    bash -c 'source "$1"; install_program "$2"' _ "$run_sh" "$who" >"$tmp/install.out" 2>&1 ||
    { cat "$tmp/install.out"; fail "the install for $who failed"; }

  for start in terminal ignored; do
    case="$who, $start"
    out="$tmp/out-$who-$start"
    xtmp="$tmp/xtmp-$who-$start"   # where the virtual display keeps its files for this run
    mkdir -m 1777 "$xtmp"
    (
      [ "$start" = ignored ] && trap '' INT
      exec env -u DISPLAY -u WAYLAND_DISPLAY KV_DRIVE_ROOT="$drive" TMPDIR="$xtmp" \
        bash -c 'source "$1"; start_program "$2"' _ "$run_sh" "$who" >"$out" 2>&1
    ) &
    group=$!

    # Wait for the program to have its database open: it is on the display by then.
    prog=""
    for _ in $(seq 240); do
      prog="$(group_members "$group" | awk '$2 == "Kestrovane43" { print $1; exit }')"
      if [ -n "$prog" ] && ls -l "/proc/$prog/fd" 2>/dev/null | grep -q 'Kestrovane43\.abs$'; then break; fi
      prog=""
      sleep 0.25
    done
    [ -n "$prog" ] || { kill -KILL -- "-$group"; cat "$out"; fail "$case: the program did not start"; }
    # The run says that it has no display before it starts the program, which says what it
    # says at start-up (Qt's warnings) before it opens the database: all that is in the output
    # now, and whatever comes later came of the interrupt.
    for _ in $(seq 240); do grep -q '^No display: ' "$out" && break; sleep 0.25; done
    grep -q '^No display: ' "$out" || { kill -KILL -- "-$group"; cat "$out"; fail "$case: the run did not say that it has no display"; }
    said="$(wc -c <"$out")"

    kill -INT -- "-$group"
    (sleep 30; touch "$tmp/cut-off"; kill -KILL -- "-$group") 2>/dev/null &
    watch=$!
    rc=0
    wait "$group" || rc=$?
    kill "$watch" 2>/dev/null || true
    wait "$watch" 2>/dev/null || true
    [ ! -e "$tmp/cut-off" ] || fail "$case: the run went on after the interrupt"
    for _ in $(seq 40); do [ -n "$(group_members "$group")" ] || break; sleep 0.25; done

    after="$(tail -c +"$((said + 1))" "$out")"
    echo "$case: ended with $rc"
    [ -z "$(echo "$after" | tr -d '[:space:]')" ] || { cat "$out"; fail "$case: the run printed on the interrupt: $after"; }
    [ "$rc" = 130 ] || { cat "$out"; fail "$case: the run ended with $rc, not 130"; }
    left="$(group_members "$group")"
    [ -z "$left" ] || { kill -KILL -- "-$group"; fail "$case: a process of the run was left: $left"; }
    [ -z "$(find "$xtmp" -maxdepth 1 -name 'kv-display.*')" ] || fail "$case: the virtual display's files were left"
  done
done
echo "PASSED"
