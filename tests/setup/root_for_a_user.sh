#!/usr/bin/env bash
# scripts/run.sh started by root for a user, its build and install steps run for real with a
# real unprivileged user made for the test (no home folder) and removed afterwards.
#   install: the user's program folder holds links to a folder of root's and files of the
#            shop with their own owners, groups and modes. Root writes nothing through the
#            links, and every file of the shop keeps its owner, group, mode and content; in a
#            folder of root's that the user may write in, the user installs too.
#   build:   the build runs as the owner of the checkout; a build folder that owner cannot
#            write (left by an earlier run as root) stops the run, which builds nothing.
# Usage: root_for_a_user.sh install|build <build folder>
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
group="kvshop$$"
# useradd and userdel wait for each other through the password file's lock.
retry() { local i; for i in $(seq 20); do "$@" && return 0; sleep 0.5; done; return 1; }
cleanup() {
  set +e
  getent passwd "$user" >/dev/null && retry userdel "$user"
  getent group "$group" >/dev/null && retry groupdel "$group"
  rm -rf "$tmp"
}
trap cleanup EXIT
getent group "$group" >/dev/null || retry groupadd "$group"
getent passwd "$user" >/dev/null ||
  retry useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin -U -G "$group" "$user"
as_the_user() { (cd / && runuser -u "$user" -- "$@"); }

# A step of the real script, as root started through sudo by the user.
step() {
  env -u DISPLAY -u WAYLAND_DISPLAY SUDO_USER="$user" KV_DRIVE_ROOT="$tmp/drive" KV_BUILD_DIR="$1" \
    bash -c 'source "$1"; "$2" "$3"' _ "$run_sh" "$2" "$user"
}
run_sh="$src/scripts/run.sh"

# What a folder of root's holds, to the byte and the mode.
listing() { (cd "$1" && find . -printf '%p %y %U:%G %m %s\n' | sort && find . -type f -exec sha256sum {} + | sort); }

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

# A folder of root's that the user's links point into.
mine="$tmp/roots"
mkdir -p "$mine/help" "$mine/skins"
printf "root's picture" > "$mine/help/settings.bmp"
printf "root's skin" > "$mine/skins/Ocean.skn"
printf "root's secret" > "$mine/secret"
chmod 600 "$mine/secret"
roots_before="$(listing "$mine")"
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
