#!/bin/sh
# Builds every fuzz target (tests/fuzz/fuzz_<name>.cpp) with clang and runs each for a bounded
# time from a scratch copy of its corpus, tests/fuzz/corpus/<name>/.
# Usage: scripts/run_fuzz.sh [build-folder] [seconds-per-target] [target...]
# Exits non-zero when the build fails or a target finds a crash, a leak or a time-out.
set -e
cd "$(dirname "$0")/.."
BUILD=${1:-build-fuzz}
SECONDS_TO_RUN=${2:-20}
[ $# -gt 2 ] && shift 2 || set --
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DKAVEL_FUZZ=ON -DKAVEL_TESTS=OFF -DKAVEL_X11=OFF >/dev/null
ninja -C "$BUILD" kavel_fuzz_targets

if [ $# -eq 0 ]; then
  for source in tests/fuzz/fuzz_*.cpp; do
    name=${source##*/fuzz_}
    set -- "$@" "${name%.cpp}"
  done
fi

# The largest input each target tries: somewhat above its real file, so that runs stay fast.
max_len() {
  case $1 in
    program_icon) echo 70000 ;;
    icon_sheet) echo 24000 ;;
    charset) echo 18000 ;;
    help) echo 12000 ;;
    font) echo 9000 ;;
    *) echo 4096 ;;
  esac
}

# The targets write their input to a file for every run: a memory file system keeps that cheap.
if [ -z "$TMPDIR" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

FAILED=""
for name in "$@"; do
  # The fuzzer adds what it finds to a scratch copy of the corpus, never to the committed one.
  WORK="$BUILD/fuzz-work/$name"
  rm -rf "$WORK"
  mkdir -p "$WORK/corpus" "$WORK/artifacts"
  if [ -d "tests/fuzz/corpus/$name" ]; then cp -R "tests/fuzz/corpus/$name/." "$WORK/corpus/"; fi
  # Its running commentary goes to a log; a failure shows the log's end.
  LOG="$WORK/fuzz.log"
  if "$BUILD/tests/fuzz/fuzz_$name" "$WORK/corpus" \
    -max_total_time="$SECONDS_TO_RUN" -max_len="$(max_len "$name")" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$WORK/artifacts/" -print_final_stats=1 >"$LOG" 2>&1; then
    echo "fuzz_$name: $(grep '^stat::number_of_executed_units' "$LOG" | sed 's/.*: *//') inputs, no fault"
  else
    echo "fuzz_$name: FAULT (inputs kept in $WORK/artifacts/)"
    tail -n 60 "$LOG"
    FAILED="$FAILED fuzz_$name"
  fi
done
if [ -n "$FAILED" ]; then
  echo "Faults found by:$FAILED"
  exit 1
fi
