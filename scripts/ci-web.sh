#!/usr/bin/env bash
# CI: the web build in a real browser. Installs emscripten and chromium from
# Debian's archive when run as root, builds the page (build-web/) and, natively,
# snapshot (build-web-native/), which draws the native 60th frame under Xvfb and
# writes its colour and stencil, with both textures and with each left out.
# tests/web/frames_test.js feeds the browser tests' comparisons that frame with
# known differences. Then tests/web/run_tests.js runs the browser tests in
# headless Chromium with its software WebGL, driven over the
# DevTools protocol on a pipe: no port is opened, the driver answers the
# browser's requests itself. Output: build-web/browser-tests/ (the screenshot,
# and the browser's frames when a comparison failed).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/deps.sh

# libegl-mesa0: the EGL through which Chromium reaches Mesa for the second run;
# python3: the frame comparison (tests/ci/compare_frames.py).
UMBRACAST_WEB_PACKAGES="$UMBRACAST_WEB_BUILD_PACKAGES chromium nodejs libstb-dev xvfb xauth libegl-mesa0 python3"
# shellcheck disable=SC2086
ensure_packages $UMBRACAST_BUILD_PACKAGES $UMBRACAST_WEB_PACKAGES
started=$(date +%s)

jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
echo "-- web build (build-web) and the native snapshot tool (build-web-native)"
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j "$jobs" >/dev/null
cmake -S . -B build-web-native -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web-native -j "$jobs" --target snapshot textures >/dev/null

out=$root/build-web/browser-tests
rm -rf "$out"
mkdir -p "$out/native"
work=$(mktemp -d /tmp/umbracast-web.XXXXXX)
cleanup() {
    stop_xvfbs
    rm -rf "$work"
}
trap cleanup EXIT

echo "-- the native 60th frame: with both textures, and with each left out"
start_xvfb 1280x1024
native_bin=$root/build-web-native/bin
dump() { # dump NAME TEXTURE...: the frame drawn in a folder holding only the textures named
    local dir=$work/$1
    shift
    mkdir -p "$dir"
    local texture
    for texture in "$@"; do cp "$native_bin/$texture" "$dir/"; done
    (cd "$dir" && DISPLAY=$XVFB_DISPLAY "$native_bin/snapshot" "$dir.png" "$out/native/$(basename "$dir").raw")
}
dump frame marble.bmp cubetexture.bmp
dump no-marble.bmp cubetexture.bmp
dump no-cubetexture.bmp marble.bmp
stop_xvfbs

status=0
echo "-- the browser tests' frame comparisons, fed the native frame with known differences"
node tests/web/frames_test.js "$out/native/frame.raw" || status=$?
echo "-- browser tests (headless Chromium, its own software WebGL)"
node tests/web/run_tests.js --site build-web/bin --native "$out/native" --out "$out" || status=$?
# The frames once more on Mesa's llvmpipe, which draws the native frame: there
# they are held to the full aim, textured frame included.
echo "-- the frames again (headless Chromium, WebGL over Mesa's llvmpipe)"
node tests/web/run_tests.js --site build-web/bin --native "$out/native" --out "$out/llvmpipe" \
    --renderer llvmpipe --only frame,missing || status=$?
echo "ci-web.sh: $(($(date +%s) - started)) s"
exit "$status"
