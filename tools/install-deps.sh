#!/bin/sh
# Installs the Debian packages named on the command line that are not yet
# installed, and says which; does nothing when all are there. Uses sudo when
# not run as root. With NO_APT=1 it only names what is missing, and the build
# goes on without it.
set -e
missing=""
for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $pkg"
    fi
done
[ -z "$missing" ] && exit 0
if [ "${NO_APT:-0}" = 1 ]; then
    echo "Missing Debian packages (not installed, NO_APT=1):$missing"
    exit 0
fi
echo "Installing Debian packages:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update
# shellcheck disable=SC2086 # one package a word
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
