#!/bin/sh
# Builds the evaluator's fuzz target with clang and runs it for a bounded time.
# Usage: scripts/run_fuzz.sh [build-folder] [seconds]
# Exits non-zero when the build fails or the fuzzer finds a crash, a leak or a time-out.
set -e
cd "$(dirname "$0")/.."
BUILD=${1:-build-fuzz}
SECONDS_TO_RUN=${2:-60}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DKAVEL_FUZZ=ON -DKAVEL_TESTS=OFF -DKAVEL_X11=OFF
ninja -C "$BUILD" fuzz_evaluator
# The fuzzer adds what it finds to a scratch copy of the corpus, never to the committed one.
WORK="$BUILD/fuzz-corpus"
mkdir -p "$WORK" "$BUILD/fuzz-artifacts"
find tests/fuzz/corpus -maxdepth 1 -type f -exec cp {} "$WORK/" \;  # the seeds of other targets sit in folders
# Its running commentary goes to a log; a failure shows the log's end.
LOG="$BUILD/fuzz.log"
if ! "$BUILD/tests/fuzz/fuzz_evaluator" "$WORK" \
  -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$BUILD/fuzz-artifacts/" -print_final_stats=1 >"$LOG" 2>&1; then
  tail -n 60 "$LOG"
  exit 1
fi
grep '^stat::' "$LOG" || true
