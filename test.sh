#!/usr/bin/env bash
# Builds everything and runs the whole test suite. Installs what is missing
# from Debian's archive when run as root; starts its own Xvfb when no display
# is given. Environment: BUILD_DIR (default build), CMAKE_ARGS (extra flags),
# CMAKE_BUILD_PARALLEL_LEVEL (build jobs, default one a processor),
# CTEST_PARALLEL_LEVEL (test programs at once, default one a processor, at most 8).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh

# shellcheck disable=SC2086
ensure_packages $UMBRACAST_BUILD_PACKAGES $UMBRACAST_TEST_PACKAGES

build_dir=${BUILD_DIR:-build}
# UMBRACAST_TESTS on by name: ./run.sh shares build/ and switches the suite off there.
# shellcheck disable=SC2086
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} -DUMBRACAST_TESTS=ON ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

trap stop_xvfbs EXIT
if [ -z "${DISPLAY:-}" ]; then
    start_xvfb 1280x1024
    export DISPLAY=$XVFB_DISPLAY
fi
# Full-screen tests need a screen whose one mode is exactly 640 x 480.
if [ -z "${UMBRACAST_DISPLAY_640:-}" ]; then
    start_xvfb 640x480
    export UMBRACAST_DISPLAY_640=$XVFB_DISPLAY
fi

jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}
[ -z "${CTEST_PARALLEL_LEVEL:-}" ] && [ "$jobs" -gt 8 ] && jobs=8
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$jobs" --timeout 120 "$@"
