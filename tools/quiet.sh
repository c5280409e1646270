#!/bin/sh
# Runs a build command and passes on what a person needs to see: CMake's
# "Built target" line for each part and everything that is not routine
# progress (a warning, an error, the data compiler's messages). Exits with
# the command's status.
status=$(mktemp)
trap 'rm -f "$status"' EXIT
{
    "$@" 2>&1
    echo $? >"$status"
} | grep --line-buffered -Ev '^\[ *[0-9]+%\] (Building|Linking|Scanning)|^Consolidate compiler|^g?make\[[0-9]+\]: (Entering|Leaving) directory|^-- (Configuring|Generating) done|^-- Build files have been written'
exit "$(cat "$status")"
