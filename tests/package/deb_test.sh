#!/bin/sh
# The built package in a scratch root, unpacked by dpkg-deb (nothing is
# installed on this machine): its files where Debian's games policy puts
# them, its menu entry and listing valid, its dependencies from the libraries
# it links, and a whole game played headless by the launcher there.
#   deb_test.sh DEB_BUILD
set -eu
here=$(dirname "$0")
fail() {
    echo "FAIL: $*"
    exit 1
}
set -- "$1"/kitty-maze_*.deb
[ $# = 1 ] && [ -f "$1" ] || fail "not one package in $(dirname "$1")"
deb=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

for file in usr/games/kitty-maze usr/games/picview usr/lib/games/kitty-maze/game \
    usr/lib/games/kitty-maze/vpc_window.so usr/share/games/kitty-maze/maze.txt \
    usr/share/games/kitty-maze/cattitle.pcx usr/share/applications/kitty-maze.desktop \
    usr/share/metainfo/org.kittymaze.KittyMaze.metainfo.xml \
    usr/share/icons/hicolor/256x256/apps/kitty-maze.png \
    usr/share/icons/hicolor/scalable/apps/kitty-maze.svg \
    usr/share/man/man6/kitty-maze.6.gz usr/share/man/man1/picview.1.gz \
    usr/share/doc/kitty-maze/copyright; do
    [ -e "$root/$file" ] || fail "the package has no /$file"
done
grep -qx 'Exec=/usr/games/kitty-maze' "$root/usr/share/applications/kitty-maze.desktop" ||
    fail "the menu entry does not start /usr/games/kitty-maze"
desktop-file-validate "$root/usr/share/applications/kitty-maze.desktop" || fail "desktop-file-validate refused the entry"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.kittymaze.KittyMaze.metainfo.xml" ||
    fail "appstreamcli refused the listing"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libadplug libpng; do
    echo "$depends" | grep -q "$lib" || fail "Depends names no $lib: $depends"
done

python3 "$here/../../tools/whole_game.py" "$root/usr/games/kitty-maze" "$root/usr/share/games/kitty-maze"
echo "package: $(basename "$deb") plays a whole game from a scratch root"
