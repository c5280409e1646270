#!/bin/sh
# The installed game runs in a window: installed into a folder of its own,
# the launcher's game and the viewer on the PATH each load the window host
# installed beside the game, not the one in the build.
#   installed_test.sh BUILD_DIR
build=$1
work=$(mktemp -d)
. "$(dirname "$0")/window_env.sh"
printf '' >"$work/out.txt"
cmake --install "$build" --prefix "$work/inst" >"$work/out.txt" 2>&1 || fail "install failed"
module="$work/inst/libexec/kitty/vpc_window.so"
[ -f "$module" ] || fail "no window host installed"

# LD_DEBUG's lines name each library as it is loaded.
ASAN_OPTIONS=$no_leak_check LD_DEBUG=files SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    VPC_SCRIPT="+500 Space +800 q" "$work/inst/bin/kitty-maze" >"$work/out.txt" 2>&1 ||
    fail "the installed game did not end well"
grep -q "file=$module .*dynamically loaded" "$work/out.txt" ||
    fail "the installed game did not load the installed window host"

# Run alone, the viewer keeps its screen up until a key that never comes here.
ASAN_OPTIONS=$no_leak_check LD_DEBUG=files SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    timeout 3 "$work/inst/bin/picview" >"$work/out.txt" 2>&1
grep -q "file=$work/inst/bin/\.\./libexec/kitty/vpc_window.so .*dynamically loaded" "$work/out.txt" ||
    fail "the installed viewer did not load the installed window host"
echo "installed: the game and the viewer load the window host installed beside the game"
