#!/bin/sh
# Fails when a source file includes a header from a folder above its own.
# The folders, lowest first: platform < shell < views < console < tools < app. A sub-folder
# (views/blocks/, shell/recovery/) is part of its folder's layer and is read with it.
cd "$(dirname "$0")/.." || exit 2
layers="platform shell views console tools app"
status=0
for dir in $layers; do
    above=$(echo "$layers" | sed "s/.*\b$dir\b//")
    for up in $above; do
        if grep -rn "^#include \"$up/" "$dir"; then
            echo "$dir/ must not include $up/ (it sits above)"
            status=1
        fi
    done
done
exit $status
