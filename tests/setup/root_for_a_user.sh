#!/usr/bin/env bash
# scripts/run.sh started by root for a user, its build and install steps run for real with a
# real unprivileged user made for the test (no home folder) and removed afterwards.
#   install: the user's program folder holds links to a folder of root's and files of the
#            shop with their own owners, groups and modes. Root writes nothing through the
#            links, and every file of the shop keeps its owner, group, mode and content; in a
#            folder of root's that the user may write in, the user installs too.
#   refuse:  a folder the install writes into that is a link, or that a user other than the
#            installer may write in (through a group, as anyone, by a sticky folder or above
#            the program folder), is refused by name, with nothing written into it nor through
#            the links planted there, for root running for itself and for a user.
#   stage:   a user other than the checkout's owner installs from a copy that the owner packs
#            with its own rights and the installer unpacks under a folder root makes in /tmp,
#            whatever TMPDIR says; a link in the checkout to a file of root's copies nothing.
#   build:   the build runs as the owner of the checkout; a build folder that owner cannot
#            write (left by an earlier run as root) stops the run, which builds nothing, and so
#            does a checkout of a uid that is no user.
# Usage: root_for_a_user.sh install|refuse|stage|build <build folder>
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
what="$1"
build="$2"
fail() { echo "FAILED: $*"; exit 1; }
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: the set-up script's steps for another user run only as root, and this runs as $(id -un)."
  exit 77
fi

tmp="$(mktemp -d)"
chmod 755 "$tmp"
user="kvsetup$$"
other="kvother$$"   # a second user of the shop, made only where a case needs one
group="kvshop$$"
crowd="kvcrowd$$"   # a group of both users
# useradd and userdel wait for each other through the password file's lock.
retry() { local i; for i in $(seq 20); do "$@" && return 0; sleep 0.5; done; return 1; }
cleanup() {
  set +e
  local u g
  for u in "$user" "$other"; do getent passwd "$u" >/dev/null && retry userdel "$u"; done
  for g in "$group" "$crowd"; do getent group "$g" >/dev/null && retry groupdel "$g"; done
  rm -rf "$tmp"
}
trap cleanup EXIT
add_user() {
  getent passwd "$1" >/dev/null ||
    retry useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin -U "${@:2}" "$1"
}
getent group "$group" >/dev/null || retry groupadd "$group"
add_user "$user" -G "$group"
if [ "$what" = refuse ] || [ "$what" = stage ]; then
  add_user "$other"
  getent group "$crowd" >/dev/null || retry groupadd -U "$user,$other" "$crowd"
fi
as_the_user() { (cd / && runuser -u "$user" -- "$@"); }
as_the_other() { (cd / && runuser -u "$other" -- "$@"); }

# A step of the real script, run by root for FOR (root itself: no sudo and no display), with
# the drive root DRIVE and the build BUILD, and the rest of the environment as given.
step_for() {
  local for="$1" drive="$2" b="$3" fn="$4"; shift 4
  local sudo=(-u SUDO_USER)
  [ "$for" = root ] || sudo=(SUDO_USER="$for")
  env -u DISPLAY -u WAYLAND_DISPLAY "${sudo[@]}" KV_DRIVE_ROOT="$drive" KV_BUILD_DIR="$b" "$@" \
    bash -c 'source "$1"; "$2" "$(program_user)"' _ "$run_sh" "$fn"
}
# A step of the real script, as root started through sudo by the user.
step() { step_for "$user" "$tmp/drive" "$1" "$2"; }
run_sh="$src/scripts/run.sh"

# What a folder holds, to the byte and the mode, links as links.
listing() { (cd "$1" && find . -printf '%p %y %U:%G %m %s %l\n' | sort && find . -type f -exec sha256sum {} + | sort); }

# A folder of root's, with a secret, that the users' links point into.
mine="$tmp/roots"
mkdir -p "$mine/help" "$mine/skins"
printf "root's picture" > "$mine/help/settings.bmp"
printf "root's skin" > "$mine/skins/Ocean.skn"
printf "root's secret" > "$mine/secret"
chmod 600 "$mine/secret"
roots_before="$(listing "$mine")"
roots_unchanged() {
  [ "$(listing "$mine")" = "$roots_before" ] ||
    { diff <(echo "$roots_before") <(listing "$mine") | head -20; fail "$1: root's folder changed"; }
}

if [ "$what" = build ]; then
  # A checkout of the user's whose build script only tells who ran it.
  co="$tmp/checkout"
  mkdir -p "$co/scripts"
  cp "$run_sh" "$co/scripts/run.sh"
  printf '#!/usr/bin/env bash\nset -e\nmkdir -p "$KV_BUILD_DIR"\nid -un > "$KV_BUILD_DIR/built-by"\n' > "$co/scripts/build.sh"
  chown -R "$user:" "$co"
  run_sh="$co/scripts/run.sh"
  step "$co/build" build_program >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the build step failed"; }
  [ "$(cat "$co/build/built-by")" = "$user" ] || fail "the build ran as $(cat "$co/build/built-by"), not as $user who owns the checkout"
  [ "$(stat -c %U "$co/build")" = "$user" ] || fail "the build folder belongs to $(stat -c %U "$co/build")"
  [ -z "$(find "$co" -user root)" ] || fail "the build left files of root's in the checkout: $(find "$co" -user root)"

  # A build folder left by root in the user's checkout.
  rm -rf "$co/build"
  mkdir "$co/build"
  if step "$co/build" build_program >"$tmp/out" 2>&1; then fail "the build went on in a build folder of root's"; fi
  grep -q "cannot write in $co/build" "$tmp/out" || { cat "$tmp/out"; fail "the refusal does not name the build folder"; }
  [ ! -e "$co/build/built-by" ] || fail "the build ran although it was refused"

  # A checkout of a uid that is no user of this computer, as unpacked from an archive.
  uid=$((60000 + $$ % 4000))
  while getent passwd "$uid" >/dev/null; do uid=$((uid + 1)); done
  rm -rf "$co/build"
  chown -R "$uid:$uid" "$co"
  if step "$co/build" build_program >"$tmp/out" 2>&1; then fail "root built a checkout of uid $uid, which is no user"; fi
  grep -qF "The checkout $co belongs to uid $uid, which is no user" "$tmp/out" ||
    { cat "$tmp/out"; fail "the refusal of a checkout of no user does not say so"; }
  [ ! -e "$co/build" ] || fail "the build of a checkout of no user ran although it was refused"
  echo "PASSED"
  exit 0
fi

if [ "$what" = refuse ]; then
  # Each case: its name, whom root installs for, and what the refusal names and says; @ is the
  # case's own folder, in which its drive root is @/drive. How each case is laid out is below.
  cases=(
    "root-folder-the-group-may-write | root  | may write in | @/drive/Kestrovane 4.3"
    "sticky-folder-anyone-may-write  | root  | may write in | @/drive/Kestrovane 4.3"
    "group-with-another-member       | $user | may write in | @/drive/Kestrovane 4.3"
    "skins-anyone-may-write          | $user | may write in | @/drive/Kestrovane 4.3/skins"
    "help-is-a-link                  | $user | is a link    | @/drive/Kestrovane 4.3/help"
    "program-folder-is-a-link        | $user | is a link    | @/drive/Kestrovane 4.3"
    "above-anyone-may-write          | $user | may write in | @"
  )
  trim() { local v="$1"; v="${v#"${v%%[! ]*}"}"; echo "${v%"${v##*[! ]}"}"; }
  lay_out() {
    local base="$1" f="$1/drive/Kestrovane 4.3"
    mkdir -p "$f"
    printf '[Restore]\nPasswordHash=made-by-the-shop\n' > "$f/KestrovaneShop.ini"
    chown -R "$user:" "$f"
    case "$2" in
      root-folder-the-group-may-write)   # the shop's group, of which the user is a member
        chown root:"$group" "$f"; chmod 2775 "$f"
        as_the_user ln -s "$mine/skins" "$f/skins" ;;
      sticky-folder-anyone-may-write)
        chown root:root "$f"; chmod 1777 "$f"
        as_the_user ln -s "$mine/skins" "$f/skins" ;;
      group-with-another-member)
        chown root:"$crowd" "$f"; chmod 2775 "$f"
        as_the_other ln -s "$mine/skins" "$f/skins" ;;
      skins-anyone-may-write)
        as_the_user mkdir -m 777 "$f/skins"; as_the_user chmod 777 "$f/skins"
        as_the_other ln -s "$mine/skins/Ocean.skn" "$f/skins/Ocean.skn" ;;
      help-is-a-link)
        as_the_user ln -s "$mine/help" "$f/help" ;;
      program-folder-is-a-link)          # even a link of root's own
        mv "$f" "$base/elsewhere"; ln -s "$base/elsewhere" "$f" ;;
      above-anyone-may-write)
        chmod 777 "$base" ;;
      *) fail "no layout for $2" ;;
    esac
  }
  for row in "${cases[@]}"; do
    IFS='|' read -r name for why named <<<"$row"
    name="$(trim "$name")"; for="$(trim "$for")"; why="$(trim "$why")"; named="$(trim "$named")"
    base="$tmp/$name"
    mkdir -m 755 "$base"
    lay_out "$base" "$name"
    named="${named//@/$base}"
    before="$(listing "$base")"
    if step_for "$for" "$base/drive" "$build" install_program >"$tmp/out" 2>&1; then
      cat "$tmp/out"; fail "$name: the install went on"
    fi
    echo "$name: $(cat "$tmp/out")"
    grep -qF "$named $why" "$tmp/out" || grep -qF "$why $named (" "$tmp/out" ||
      { cat "$tmp/out"; fail "$name: the refusal does not say that $named $why"; }
    grep -qF "nothing was installed" "$tmp/out" || fail "$name: the refusal does not say that nothing was installed"
    roots_unchanged "$name"
    [ "$(listing "$base")" = "$before" ] ||
      { diff <(echo "$before") <(listing "$base") | head -20; fail "$name: the refused install changed the folder"; }
  done
  echo "PASSED"
  exit 0
fi

if [ "$what" = stage ]; then
  # A checkout of the user's, whose tool that makes the database tells instead who ran it, from
  # where, and the owners and modes of that folder and the one above it.
  co="$tmp/checkout"
  mkdir -p "$co/scripts" "$co/cmake" "$co/build/Kestrovane4.3/help"
  cp "$run_sh" "$co/scripts/run.sh"
  cp "$src/cmake/InstallProgram.cmake" "$co/cmake/"
  cp -R "$src/dist" "$co/dist"
  printf 'the program' > "$co/build/Kestrovane4.3/Kestrovane43"
  printf 'the updater' > "$co/build/Kestrovane4.3/Brellum"
  printf 'BM-help' > "$co/build/Kestrovane4.3/help/settings.bmp"
  printf '#!/bin/sh\nfrom="$(dirname "$0")"\n{ id -un; echo "$from"; stat -c "%%U %%a" "$(dirname "$from")" "$from"; } > "$2"\n' \
    > "$co/build/kv_makedb"
  chmod 755 "$co/build/kv_makedb"
  chown -R "$user:" "$co"
  run_sh="$co/scripts/run.sh"
  # The user's own temporary folder, where TMPDIR leads (as sudo -E leaves it).
  usertmp="$tmp/usertmp"
  mkdir -m 755 "$usertmp"
  chown "$user:" "$usertmp"

  # A link in the checkout to a file only root may read: the owner cannot pack it, and the
  # install stops with nothing of it copied.
  as_the_user ln -s "$mine/secret" "$co/dist/secret.txt"
  if step_for root "$tmp/secret/drive" "$co/build" install_program TMPDIR="$usertmp" >"$tmp/out" 2>&1; then
    cat "$tmp/out"; fail "the install went on from a checkout whose owner could not read it"
  fi
  grep -qF "could not copy the build" "$tmp/out" || { cat "$tmp/out"; fail "the failed copy does not say so"; }
  if grep -rqF "root's secret" "$tmp/secret" "$usertmp"; then fail "root's secret was copied"; fi
  roots_unchanged "the link to root's secret"
  as_the_user rm "$co/dist/secret.txt"

  # Root installs for itself, and for the other user, from the user's checkout.
  for for in root "$other"; do
    drive="$tmp/for-$for/drive"
    step_for "$for" "$drive" "$co/build" install_program TMPDIR="$usertmp" >"$tmp/out" 2>&1 ||
      { cat "$tmp/out"; fail "the install for $for failed"; }
    f="$drive/Kestrovane 4.3"
    mapfile -t told < "$f/Kestrovane43.abs"
    [ "${told[0]}" = "$for" ] || fail "the install for $for ran as ${told[0]}"
    [[ "${told[1]}" =~ ^/tmp/kv-install\.[^/]+/files$ ]] || fail "the install for $for ran from ${told[1]}, not from a folder root made in /tmp"
    [ "${told[2]}" = "root 711" ] || fail "the staging folder of the install for $for is ${told[2]}, not root's alone"
    [ "${told[3]}" = "$for 700" ] || fail "the copy that $for installs from is ${told[3]}, not its own alone"
    [ ! -e "$(dirname "${told[1]}")" ] || fail "the install for $for left its staging folder"
    [ -z "$(ls -A "$usertmp")" ] || fail "the install for $for wrote under TMPDIR: $(ls -A "$usertmp")"
    [ "$(cat "$f/Kestrovane43")" = "the program" ] || fail "the install for $for brought no program"
    [ -z "$(find "$f" ! -user "$for")" ] || fail "the install for $for made files of others: $(find "$f" ! -user "$for")"
    cmp -s "$src/dist/skins/Ocean.skn" "$f/skins/Ocean.skn" || fail "the install for $for brought no skins"
  done
  echo "PASSED"
  exit 0
fi

[ "$what" = install ] || fail "unknown case $what"
folder="$tmp/drive/Kestrovane 4.3"

# The first install makes the folder and hands it to the user; the user installs into it.
step "$build" install_program >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the first install failed"; }
[ "$(stat -c '%U %a' "$folder")" = "$user 755" ] || fail "the new folder is $(stat -c '%U %a' "$folder"), not the user's"
[ -z "$(find "$folder" ! -user "$user")" ] || fail "the first install made files that are not the user's: $(find "$folder" ! -user "$user")"
cmp -s "$build/Kestrovane4.3/Kestrovane43" "$folder/Kestrovane43" || fail "the first install made no program"

# The shop's files, with owners, groups and modes of their own: path, owner:group, mode.
shop=(
  ".                                $user:$group  2775"
  "Kestrovane43.abs                 $user:$group  660"
  "Kestrovane43.abs.lck             $user:$group  664"
  "KestrovaneShop.ini               root:$group   640"
  "Backup                           $user:$group  2770"
  "Backup/Kestrovane43-12112026.abs $user:$group  440"
  "INVNOTES.txt                     $user:$group  664"
  "logoheader.bmp                   $user:$user   600"
)
mkdir -p "$folder/Backup"
cp "$folder/Kestrovane43.abs" "$folder/Backup/Kestrovane43-12112026.abs"
printf '[Restore]\nPasswordHash=made-by-the-shop\n' > "$folder/KestrovaneShop.ini"
printf 'BM-shop-logo' > "$folder/logoheader.bmp"
: > "$folder/Kestrovane43.abs.lck"
for row in "${shop[@]}"; do
  read -r path owner mode <<<"$row"
  chown "$owner" "$folder/$path"
  chmod "$mode" "$folder/$path"
done
shop_state() {
  local row path
  for row in "${shop[@]}"; do
    read -r path _ <<<"$row"
    (cd "$folder" && stat -c '%n %U:%G %a %s' "$path" && { [ -d "$path" ] || sha256sum "$path"; })
  done
}
before="$(shop_state)"

# The user plants links where the install writes and where it sets modes.
as_the_user rm -rf "$folder/help" "$folder/skins"
for link in "help $mine/help" "skins $mine/skins" "Kestrovane43 $mine/secret" \
            "Kestrovane43.installing $mine/secret" "Brellum.installing $mine/secret"; do
  read -r name to <<<"$link"
  as_the_user rm -f "$folder/$name"
  as_the_user ln -s "$to" "$folder/$name"
done

# Root installs again for the user.
rc=0
step "$build" install_program >"$tmp/out" 2>&1 || rc=$?
echo "The install with the links planted ended with $rc:"
sed 's/^/  /' "$tmp/out" | head -5
[ "$(listing "$mine")" = "$roots_before" ] || { diff <(echo "$roots_before") <(listing "$mine") | head -20; fail "root wrote through the user's links"; }
[ "$(shop_state)" = "$before" ] || { diff <(echo "$before") <(shop_state); fail "the install changed the owner, group, mode or content of a file of the shop's"; }

# Without the links, it installs, as the user, and still keeps the shop's files as they are.
as_the_user rm -f "$folder/help" "$folder/skins" "$folder/Kestrovane43" "$folder/Kestrovane43.installing" "$folder/Brellum.installing"
step "$build" install_program >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the install failed"; }
[ "$(listing "$mine")" = "$roots_before" ] || fail "root's folder changed"
[ "$(shop_state)" = "$before" ] || { diff <(echo "$before") <(shop_state); fail "the install changed the owner, group, mode or content of a file of the shop's"; }
cmp -s "$build/Kestrovane4.3/Kestrovane43" "$folder/Kestrovane43" || fail "the install did not replace the program"
[ "$(stat -c %a "$folder/Kestrovane43")" = 755 ] || fail "the program's mode is $(stat -c %a "$folder/Kestrovane43")"
cmp -s "$src/dist/skins/Ocean.skn" "$folder/skins/Ocean.skn" || fail "the install did not bring the skins"
[ -n "$(find "$folder/help" -name '*.bmp')" ] || fail "the install did not bring the help pictures"
for f in Kestrovane43 Brellum skins/Ocean.skn help TroubleCodes.txt; do
  [ "$(stat -c %U "$folder/$f")" = "$user" ] || fail "$f was installed by $(stat -c %U "$folder/$f"), not by the user"
done
if find "$folder" -name '*.installing' | grep -q .; then fail "the install left a half-copied file"; fi

# A folder of root's that the user may write in through the shop's group: the user installs
# there too, so root writes nothing through links the user plants.
chown root "$folder"
for link in "help $mine/help" "skins $mine/skins"; do
  read -r name to <<<"$link"
  as_the_user rm -rf "$folder/$name"
  as_the_user ln -s "$to" "$folder/$name"
done
step "$build" install_program >"$tmp/out" 2>&1 || true
[ "$(listing "$mine")" = "$roots_before" ] || { diff <(echo "$roots_before") <(listing "$mine") | head -20; fail "root wrote through the user's links in a folder of root's"; }
as_the_user rm -f "$folder/help" "$folder/skins"
step "$build" install_program >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the install into a folder of root's failed"; }
[ "$(stat -c %U "$folder/help")" = "$user" ] || fail "the help folder was made by $(stat -c %U "$folder/help"), not by the user"
echo "PASSED"
