#!/usr/bin/env bash
# Builds and runs every benchmark (frame cost, loop overhead, allocations, BMP
# loading, start-up, a key's way to the window procedure) under an Xvfb of its own, prints the results table and
# writes it into bench/README.md. Not part of ./test.sh or CTest.
# Environment: BENCH_BUILD_DIR (default build-bench), BENCH_REPETITIONS (default 9),
# BENCH_MIN_TIME (seconds per repetition, default 0.5), LP_NUM_THREADS (Mesa's).
# CMAKE_BUILD_PARALLEL_LEVEL (build jobs, default one a processor).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/deps.sh

# shellcheck disable=SC2086
ensure_packages $UMBRACAST_BUILD_PACKAGES xvfb xauth libbenchmark-dev libstb-dev libxtst-dev python3

build_dir=${BENCH_BUILD_DIR:-build-bench}
reps=${BENCH_REPETITIONS:-9}
min_time=${BENCH_MIN_TIME:-0.5}
cmake -S . -B "$build_dir" -DUMBRACAST_BENCH=ON -DUMBRACAST_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target benchmarks

trap stop_xvfbs EXIT
start_xvfb 1280x1024
export DISPLAY=$XVFB_DISPLAY
unset WAYLAND_DISPLAY SDL_VIDEODRIVER || true

results=$root/$build_dir/bench-results
rm -rf "$results"
mkdir -p "$results"
# The GL benchmarks and the demo read their textures from the working directory.
cd "$build_dir/bin"

run() {
    local name=$1 binary=$2
    shift 2
    echo "== $name" >&2
    "./$binary" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
        --benchmark_out_format=json --benchmark_out="$results/$name.json" "$@"
}

# Repetitions of all benchmarks of one binary run in random order, so a slow
# spell of this shared machine falls on ours and the baseline alike.
run frame frame_bench --benchmark_enable_random_interleaving=true --benchmark_min_time="$min_time"
# The same a/b with llvmpipe rasterising on the calling thread: no renderer
# threads to schedule, so the least noisy form of that ratio.
LP_NUM_THREADS=0 run frame_single_thread frame_bench --benchmark_filter=FramePaired
# Its stderr lists who made the allocations; shown below, or at once if it fails.
run alloc alloc_bench --benchmark_repetitions=3 2>"$results/alloc_callers.txt" ||
    { cat "$results/alloc_callers.txt" >&2; exit 1; }
run bmp bmp_bench --benchmark_enable_random_interleaving=true --benchmark_min_time="$min_time"
# The 48 MiB block again with malloc backing large blocks by huge pages: far
# fewer page faults for the floor and the reader alike.
GLIBC_TUNABLES=glibc.malloc.hugetlb=1 run bmp_hugepages bmp_bench --benchmark_enable_random_interleaving=true \
    --benchmark_min_time="$min_time" --benchmark_filter='^BM_(LoadBitmapFile|LoadBitmapFileAvx2|Floor|LoadPaired|LoadPairedAvx2)/4096/'
run startup startup_bench --benchmark_enable_random_interleaving=true
run explorer explorer_bench --benchmark_enable_random_interleaving=true --benchmark_min_time="$min_time"
run input input_bench --benchmark_enable_random_interleaving=true

cd "$root"
echo "== allocation callers (last repetition of each)" >&2
tail -n 40 "$results/alloc_callers.txt" >&2
echo >&2
python3 bench/report.py --results "$results" --repetitions "$reps" --readme bench/README.md
