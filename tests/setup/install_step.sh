#!/usr/bin/env bash
# The install step, run twice into a temporary drive root: the second run keeps the shop's
# database, INI file, notes, logos, to-do list and backups byte for byte and replaces the
# program and its resource files.
# Usage: install_step.sh <build folder>
set -euo pipefail
build="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
folder="$root/Kestrovane 4.3"
fail() { echo "FAILED: $*"; exit 1; }

cmake --install "$build" --prefix "$folder" >/dev/null
for f in Kestrovane43 Brellum Kestrovane43.abs INVNOTES.txt INVNOTESDEF.txt TroubleCodes.txt skins/Ocean.skn; do
  [ -f "$folder/$f" ] || fail "the first install made no $f"
done
[ -x "$folder/Kestrovane43" ] || fail "the installed program cannot be run"
cmp -s "$build/Kestrovane4.3/Kestrovane43" "$folder/Kestrovane43" || fail "the first install's program differs from the build's"

# What the shop makes after the first install.
sqlite3 "$folder/Kestrovane43.abs" "CREATE TABLE Shop_Made_After(x); INSERT INTO Shop_Made_After VALUES (1);"
printf '[Restore]\nPasswordHash=made-by-the-shop\n' > "$folder/KestrovaneShop.ini"
mkdir -p "$folder/Backup"
cp "$folder/Kestrovane43.abs" "$folder/Backup/Kestrovane43-12112026.abs"
printf 'the shop'"'"'s own notes\n' > "$folder/INVNOTES.txt"
printf 'the shop'"'"'s default notes\n' > "$folder/INVNOTESDEF.txt"
printf 'BM-shop-logo' > "$folder/logoheader.bmp"
printf "" > "$folder/1.txt"

kept=(Kestrovane43.abs KestrovaneShop.ini Backup/Kestrovane43-12112026.abs INVNOTES.txt INVNOTESDEF.txt
      logoheader.bmp 1.txt)
sums="$(cd "$folder" && sha256sum "${kept[@]}")"

# An older program and a changed resource file, which the second install must replace.
printf 'an older program' > "$folder/Kestrovane43"
printf 'an older skin' > "$folder/skins/Ocean.skn"
rm -f "$folder/TroubleCodes.txt"

cmake --install "$build" --prefix "$folder" >/dev/null
(cd "$folder" && echo "$sums" | sha256sum --quiet -c -) || fail "the second install changed a file of the shop's"
cmp -s "$build/Kestrovane4.3/Kestrovane43" "$folder/Kestrovane43" || fail "the second install did not replace the program"
[ -x "$folder/Kestrovane43" ] || fail "the replaced program cannot be run"
cmp -s "$(dirname "$0")/../../dist/skins/Ocean.skn" "$folder/skins/Ocean.skn" || fail "the second install did not replace a skin"
[ -f "$folder/TroubleCodes.txt" ] || fail "the second install did not bring back the trouble-code list"
if find "$folder" -name '*.installing' | grep -q .; then fail "the install left a half-copied file"; fi
