#!/bin/sh
# Builds the three programs from one source and runs every test.
# Usage: scripts/test.sh [build-folder-prefix]
set -e
cd "$(dirname "$0")/.."
B=${1:-build}
JOBS=$(nproc)

echo "== Linux x86-64"
# The tests are switched on here: the README's run command configures this folder without them.
cmake -S . -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVEL_TESTS=ON
ninja -C "$B"

echo "== Linux i386"
cmake -S . -B "$B-i386" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i386.cmake
ninja -C "$B-i386" kavel kavel_tests

echo "== Windows (32-bit)"
cmake -S . -B "$B-win32" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
ninja -C "$B-win32" kavel kavel_tests

echo "== Tests: x86-64 (unit, screens, real program under Xvfb)"
KAVEL_I386_BINARY="$PWD/$B-i386/kavel/kavel" KAVEL_WIN32_BINARY="$PWD/$B-win32/kavel/kavel.exe" ctest --test-dir "$B" --output-on-failure -j "$JOBS" --timeout 300

echo "== Tests: i386"
"$B-i386/tests/kavel_tests" --gtest_brief=1

echo "== Tests: Windows build under Wine"
scripts/wine-unit-tests.sh "$B-win32/tests/kavel_tests.exe"

echo "== Tests: x86-64 under AddressSanitizer and UndefinedBehaviorSanitizer (unit and screens)"
cmake -S . -B "$B-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVEL_SANITIZE=ON -DKAVEL_X11=OFF
ninja -C "$B-asan" kavel_tests
ctest --test-dir "$B-asan" --output-on-failure -j "$JOBS" --timeout 300

echo "== Fuzzing every file reader, the evaluator and the statement interpreter"
scripts/run_fuzz.sh "$B-fuzz" 20
