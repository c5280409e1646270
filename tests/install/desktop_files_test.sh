#!/bin/sh
# Installs the build under a prefix of its own and checks what a desktop reads
# from it: the menu entry and the listing pass their validators, the entry
# starts the installed launcher by its absolute path (which plays), the
# listing names that entry, each icon has its size, and the manual pages
# carry one date and the window's keys.
#   desktop_files_test.sh BUILD_DIR
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
prefix="$work/a prefix/of its own"
cmake --install "$build" --prefix "$prefix" >"$work/install.txt" 2>&1 ||
    { cat "$work/install.txt"; fail "install failed"; }
share="$prefix/share"
entry="$share/applications/kitty-maze.desktop"
listing="$share/metainfo/org.kittymaze.KittyMaze.metainfo.xml"

desktop-file-validate "$entry" || fail "desktop-file-validate refused the menu entry"
appstreamcli validate --no-net --pedantic "$listing" >"$work/as.txt" 2>&1 ||
    { cat "$work/as.txt"; fail "appstreamcli refused the listing"; }
grep -q "^E:\|^W:" "$work/as.txt" && { cat "$work/as.txt"; fail "the listing has errors or warnings"; }

# The prefix has blanks, so the entry quotes the path.
exec_key=$(sed -n 's/^Exec=//p' "$entry")
launcher="$prefix/bin/kitty-maze"
[ "$exec_key" = "\"$launcher\"" ] || fail "the entry starts $exec_key, not the installed launcher"
[ -x "$launcher" ] || fail "$launcher is not an installed program"
grep -q '<launchable type="desktop-id">kitty-maze.desktop</launchable>' "$listing" ||
    fail "the listing does not name the menu entry"
# Started from elsewhere, the launcher plays: the title, the menu, a quit.
(cd / && env -u VPC_SCRIPT VPC_HOST=headless VPC_FM=none VPC_SCRIPT="+500 Space +500 q" \
    VPC_LIMIT_MS=5000 "$launcher") >"$work/run.txt" 2>&1 || { cat "$work/run.txt"; fail "the launcher did not play"; }

# Each PNG icon's width and height, from its header (bytes 17-24).
for size in 32 48 64 128 256; do
    icon="$share/icons/hicolor/${size}x$size/apps/kitty-maze.png"
    [ -f "$icon" ] || fail "no $size px icon"
    got=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
    [ "$got" = "${size}x$size" ] || fail "the $size px icon is $got"
done
grep -q "<svg" "$share/icons/hicolor/scalable/apps/kitty-maze.svg" || fail "no scalable icon"

dates=$(sed -n 's/^\.TH [^ ]* [0-9] "\([^"]*\)".*/\1/p' "$share/man/man6/kitty-maze.6" "$share/man/man1/picview.1" | sort -u)
[ "$(echo "$dates" | wc -l)" = 1 ] || fail "the manual pages carry different dates: $dates"
for page in "$share/man/man6/kitty-maze.6" "$share/man/man1/picview.1"; do
    grep -q 'Alt+Enter' "$page" || fail "$page does not give Alt+Enter"
done
grep -q "$prefix/share/kitty-maze/" "$share/man/man6/kitty-maze.6" || fail "the game's page names other folders"
echo "installed: menu entry, listing, icons and manual pages as a desktop reads them"
