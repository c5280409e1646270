#!/bin/sh
# Builds the Debian package from debian/ with Debian's own tools, in a copy of
# the source tree under OUT (dpkg-buildpackage writes beside the tree it
# builds), then checks it with lintian, which fails on any error or warning.
#   make-deb.sh OUT JOBS
set -eu
out=$1
jobs=$2
cd "$(dirname "$0")/.."
version=$(dpkg-parsechangelog -S Version)
tree="$out/kitty-maze-$version"
rm -rf "$tree" "$out"/kitty-maze_*
mkdir -p "$tree"
# The files of the checkout as they stand, tracked or new, without builds.
git ls-files --cached --others --exclude-standard | while read -r file; do
    if [ -e "$file" ]; then cp --parents -P "$file" "$tree"; fi
done
echo "Building the package in $tree"
(cd "$tree" && dpkg-buildpackage -b -us -uc -j"$jobs" >../build.log 2>&1) ||
    { tail -n 40 "$out/build.log"; echo "make-deb: the build failed ($out/build.log)"; exit 1; }
changes="$out/kitty-maze_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes"
lintian --fail-on error,warning --info "$changes"
echo "Package: $(ls "$out"/kitty-maze_"$version"_*.deb)"
