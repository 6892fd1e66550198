#!/bin/sh
# Builds the benchmarks into build-bench/, makes a file of random bytes in a temporary folder
# and runs every benchmark on it. Each prints its rows, each beside a reference measured in the
# same run. Usage: scripts/bench.sh [MiB]   (the file's size; 1024 when not given)
set -e
cd "$(dirname "$0")/.."
mib=${1:-1024}
build=build-bench
cmake -S . -B "$build" -G Ninja -DKAVEL_BENCH=ON -DKAVEL_TESTS=OFF >/dev/null
ninja -C "$build" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
head -c "$((mib * 1024 * 1024))" /dev/urandom >"$work/data.bin"
echo "file of $mib MiB of random bytes; figures are the best of 3 runs, time ratios ours / reference"
bench=$build/bench
# A benchmark that fails says so on its own; the ones after it still run.
set +e

# One line per benchmark program.
"$bench/bench_composition" "$work/data.bin"
"$bench/bench_search" "$work/data.bin"
"$bench/bench_block_search" "$work/data.bin"
"$bench/bench_idle" "$build/kavel" "$work/data.bin" 20
"$bench/bench_blocks" "$work/blocks" "$mib"
"$bench/bench_copies" "$work/copies" "$mib"
"$bench/bench_hex_page" "$build/kavel"
"$bench/bench_latency" "$build/kavel" "$work/data.bin"
