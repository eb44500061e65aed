#!/usr/bin/env bash
# CI: the web build in real browsers, three engines. Installs emscripten,
# chromium, firefox-esr and WebKitGTK from Debian's archive when run as root,
# builds the page (build-web/) and, natively, snapshot (build-web-native/),
# which draws the native 60th frame under Xvfb and writes its colour and
# stencil, with both textures and with each left out. Then
# tests/web/run_tests.js runs the same browser tests in each engine, one driver
# each (tests/web/browser.js):
# - headless Chromium over the DevTools protocol on a pipe (no port; the driver
#   answers the browser's requests itself), on its own software WebGL and once
#   more, for the frames, on Mesa's llvmpipe;
# - Firefox under Xvfb (headless it has no WebGL), over WebDriver BiDi on a
#   loopback port, with the pages served on that loopback: all of it inside a
#   private network namespace, where nothing else reaches them;
# - WebKitGTK under Xvfb, through a view of our own run by Debian's python3
#   (pipes, its own URI scheme: no port, no network).
# Each run checks the renderer behind the engine's WebGL and fails on another.
# Output: build-web/browser-tests/ENGINE/ (the screenshot, and the browser's
# frames when a comparison failed). Before any browser runs,
# tests/web/frames_test.js feeds the browser tests' comparisons the native
# frame with known differences.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/deps.sh

# libegl-mesa0: the EGL through which Chromium reaches Mesa for the second run;
# python3: the frame comparison (tests/ci/compare_frames.py). iproute2:
# loopback up in Firefox's namespace. The GObject bindings of WebKit and
# cairo's (for its screenshots) serve Debian's own python3.
UMBRACAST_WEB_PACKAGES="$UMBRACAST_WEB_BUILD_PACKAGES chromium nodejs libstb-dev xvfb xauth libegl-mesa0 python3
  firefox-esr iproute2 libwebkit2gtk-4.1-0 gir1.2-webkit2-4.1 python3-gi python3-gi-cairo"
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
browser_tests() { # browser_tests WHAT COMMAND...: one engine's run, timed
    local what=$1 from
    shift
    echo "-- browser tests: $what"
    from=$(date +%s)
    "$@" --site build-web/bin --native "$out/native" || status=$?
    echo "-- $what: $(($(date +%s) - from)) s"
}
run_tests=$root/tests/web/run_tests.js
browser_tests "headless Chromium, its own software WebGL" \
    node "$run_tests" --engine chromium --out "$out/chromium"
# The frames once more on Mesa's llvmpipe, which draws the native frame: there
# they are held to the full aim, textured frame included.
browser_tests "headless Chromium, WebGL over Mesa's llvmpipe (the frames)" \
    node "$run_tests" --engine chromium --renderer llvmpipe --only frame,missing --out "$out/chromium-llvmpipe"

start_xvfb 1280x1024
export DISPLAY=$XVFB_DISPLAY
# The namespace has only its own loopback; X is reached through its socket file.
# Without root, a user namespace of its own gives the right to make it.
namespace=(unshare -n)
[ "$(id -u)" -ne 0 ] && namespace=(unshare -r -n)
browser_tests "Firefox ESR under Xvfb, WebGL over Mesa" \
    "${namespace[@]}" sh -c 'ip link set lo up && exec node --experimental-websocket --no-warnings "$@"' firefox \
    "$run_tests" --engine firefox --out "$out/firefox"
browser_tests "WebKitGTK under Xvfb, WebGL over Mesa" \
    node "$run_tests" --engine webkit --out "$out/webkit"
stop_xvfbs
echo "ci-web.sh: $(($(date +%s) - started)) s"
exit "$status"
