#!/usr/bin/env bash
# The installer run headless on the written disc: every file of its list is
# copied byte for byte, pogglets.pgl names the medium, the uninstall file
# holds exactly its lines, the menu files pass desktop-file-validate, and both
# games started from the install folder find their data and play.
set -euo pipefail
build="$(cd "$1" && pwd)"
for prog in installer netgame sologame; do
  [ -x "$build/$prog" ] || { echo "$prog is not built"; exit 1; }
done
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
disc="$build/data/disc"
medium="$tmp/medium"
# The medium: the written disc's installer files, its data folders, and the
# built games in the folder the script installs from.
mkdir -p "$medium/INSTALL"
cp "$disc/setup.pgl" "$medium/"
cp -r "$disc/directx" "$medium/"
cp "$disc/INSTALL/README.TXT" "$medium/INSTALL/"
ln -s "$disc/PGLS" "$medium/PGLS"
ln -s "$disc/LVL" "$medium/LVL"
cp "$build/netgame" "$build/sologame" "$medium/INSTALL/"
winform() { printf 'Z:%s' "$1" | tr '/' '\\'; }
inst="$tmp/inst"
cat > "$tmp/script" <<END
installdir install $(winform "$inst")
directx continue
box ok
END
export XDG_DATA_HOME="$tmp/xdg" XDG_CONFIG_HOME="$tmp/config" POGGLETS_DRIVE_C="$tmp/c"
unset windir
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
(cd "$medium" && POGGLETS_HOST=headless POGGLETS_SCRIPT="$tmp/script" POGGLETS_LOG="$tmp/log" \
  timeout 120 "$build/installer") || { echo "installer failed"; cat "$tmp/log"; exit 1; }
grep -q 'box "Pogglets Setup" "Successfully Installed!"' "$tmp/log" || { echo "no success"; cat "$tmp/log"; exit 1; }
cmp "$medium/INSTALL/netgame" "$inst/netgame"
cmp "$medium/INSTALL/sologame" "$inst/sologame"
cmp "$medium/INSTALL/README.TXT" "$inst/DOCS/README.TXT"
[ -x "$inst/sologame" ] && [ -x "$inst/netgame" ] || { echo "the games lost their execute permission"; exit 1; }
[ "$(cat "$inst/pogglets.pgl")" = "$(winform "$medium")" ] || { echo "pogglets.pgl: $(cat "$inst/pogglets.pgl")"; exit 1; }
w="$(winform "$inst")"
printf '%s\n' "[POGGLETS.INI]" "Pogglets" "$w\\netgame" "$w\\sologame" "$w\\DOCS\\README.TXT" "." \
  "$w\\*.PGL" "$w\\*.CFG" "$w\\*.OUT" "." "$w\\DOCS" "$w\\" "." > "$tmp/expected.ini"
cmp "$tmp/expected.ini" "$tmp/xdg/pogglets/windows/POGGLETS.INI" || { diff "$tmp/expected.ini" "$tmp/xdg/pogglets/windows/POGGLETS.INI"; exit 1; }
ls "$tmp"/xdg/applications/*.desktop "$tmp"/xdg/desktop-directories/*.directory "$tmp"/config/menus/applications-merged/*.menu
[ "$(ls "$tmp"/xdg/applications/*.desktop | wc -l)" -eq 3 ]
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate --no-hints "$tmp"/xdg/applications/*.desktop "$tmp"/xdg/desktop-directories/*.directory
fi
grep -q "^Exec=\"$inst/sologame\"\$" "$tmp"/xdg/applications/*sologame.desktop
grep -q "^Path=$inst\$" "$tmp"/xdg/applications/*sologame.desktop
# Both games, started in the install folder, read pogglets.pgl there, find
# the data on the medium and reach their first level.
# (netgame's network set-up: a session of one, under the name that lets a
# host play alone; it plays level 1 without its level map.)
printf 'input 3000 close\nbox yes\n' > "$tmp/game_script"
printf 'dialog 129 press 1\ndialog 130 press 1005\ndialog 142 type Lone Rider\ndialog 142 press 1\n' >> "$tmp/game_script"
printf 'dialog 143 type Tester\ndialog 143 press 1\ndialog 140 press 1\n' >> "$tmp/game_script"
for prog in sologame netgame; do
  (cd "$inst" && POGGLETS_HOST=headless POGGLETS_NET_PORT=0 POGGLETS_LEVEL=1 POGGLETS_SCRIPT="$tmp/game_script" POGGLETS_LOG="$tmp/$prog.log" \
    timeout 120 "./$prog" > "$tmp/$prog.out" 2>&1) || { echo "$prog failed"; cat "$tmp/$prog.out"; exit 1; }
  for line in "data: main folder $(winform "$medium")\\PGLS\\" "front: level 1 chosen" "shutdown: level freed"; do
    grep -q -F -- "$line" "$tmp/$prog.log" || { echo "$prog: missing \"$line\""; cat "$tmp/$prog.log"; exit 1; }
  done
done
echo "installed, and both games play from the install folder"
