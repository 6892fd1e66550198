#!/bin/sh
# Runs the Windows build's unit tests under Wine. Wine's background server inherits
# the caller's output pipe, so it is started and stopped here around the run.
set -e
TESTS=$1
if [ -z "${WINEPREFIX:-}" ]; then
  # A prefix of its own for this run, removed again when it ends.
  top=$(mktemp -d)
  trap 'rm -rf "$top"' EXIT
  WINEPREFIX=$top/wine
fi
export WINEPREFIX WINEDEBUG=-all WINEARCH=win32
wineboot -i >/dev/null 2>&1 </dev/null || true
wineserver -p >/dev/null 2>&1 </dev/null &
status=0
wine "$TESTS" --gtest_brief=1 "--gtest_filter=${KAVEL_WINE_FILTER:-*}" </dev/null || status=$?
wineserver -k >/dev/null 2>&1 || true
exit $status
