#!/usr/bin/env bash
# The web benchmark: builds the page (build-web/) and the native frame benchmark
# (build-bench/), measures the native demo's frame rate under an Xvfb of its own,
# then the page in headless Chromium (bench/web/bench.js), and writes the table
# into bench/web/README.md. Not part of ./test.sh, CTest or CI.
# Environment: WEB_BENCH_LOADS (page loads for the start-up figure, default 7),
# WEB_BENCH_SECONDS (span of each frame rate, default 5).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
. scripts/deps.sh

# shellcheck disable=SC2086
ensure_packages $UMBRACAST_BUILD_PACKAGES $UMBRACAST_WEB_BUILD_PACKAGES chromium nodejs xvfb xauth libbenchmark-dev libstb-dev

emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j "$(nproc)" >/dev/null
cmake -S . -B build-bench -DUMBRACAST_BENCH=ON -DUMBRACAST_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j "$(nproc)" --target frame_bench >/dev/null

trap stop_xvfbs EXIT
start_xvfb 1280x1024
echo "== native demo frame rate (frame_bench, BM_FrameUmbracast)" >&2
native=$root/build-bench/bench-web-native.json
# The frame benchmark reads the textures from its working directory.
(cd build-bench/bin && DISPLAY=$XVFB_DISPLAY ./frame_bench --benchmark_filter='^BM_FrameUmbracast(/|$)' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json >"$native")
stop_xvfbs
native_fps=$(node -e '
const runs = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).benchmarks;
const median = (runs || []).find((r) => r.aggregate_name === "median");
if (!median) { console.error("frame_bench reported no median"); process.exit(1); }
console.log(median.fps);' "$native")

echo "== the page in headless Chromium" >&2
BENCH_COMMIT="commit $(git rev-parse --short HEAD)" node bench/web/bench.js --site build-web/bin \
    --loads "${WEB_BENCH_LOADS:-7}" --seconds "${WEB_BENCH_SECONDS:-5}" --native-fps "$native_fps" \
    --readme bench/web/README.md
sed -n '/results:begin/,/results:end/p' bench/web/README.md
