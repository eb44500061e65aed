#!/usr/bin/env bash
# CI: the package as a user meets it. Builds the tree and installs it into a
# temporary prefix, builds examples/bmp_viewer against that prefix with
# find_package, shows images with it on an Xvfb of its own and compares its
# window with ImageMagick's reading of the same files, closes it the way a
# window manager does (exit code 0), checks that refused files are refused with
# a message, and builds a consumer that takes the source tree by add_subdirectory.
# Needs nothing running; installs what is missing (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/deps.sh

# shellcheck disable=SC2086
ensure_packages $UMBRACAST_BUILD_PACKAGES xvfb xauth x11-utils imagemagick python3

jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
work=$(mktemp -d /tmp/umbracast-package.XXXXXX)
prefix=$work/prefix
viewer_pid=""
xvfb_pid=""
cleanup() {
    if [ -n "$viewer_pid" ]; then kill "$viewer_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "ci-package: FAIL: $*" >&2
    exit 1
}

# Each step's wall time, printed at the end.
timings=""
step_name=""
step_start=0
now_ms() {
    local t=$EPOCHREALTIME
    echo $((${t/[.,]/} / 1000))
}
finish_step() {
    [ -n "$step_name" ] || return 0
    local ms=$(($(now_ms) - step_start))
    timings="$timings$(printf '%5d.%01d s  %s' $((ms / 1000)) $((ms % 1000 / 100)) "$step_name")"$'\n'
    step_name=""
}
step() {
    finish_step
    echo "-- $1"
    step_name=$1
    step_start=$(now_ms)
}
total_start=$(now_ms)

step "configure, build and install the tree into $prefix"
cmake -S . -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DUMBRACAST_TESTS=OFF >/dev/null
cmake --build "$work/build" -j "$jobs" >/dev/null
cmake --install "$work/build" --prefix "$prefix" >/dev/null

step "what the prefix holds"
# Exactly the headers that glwindow.h and bitmap.h reach, and no test seam.
headers=$(cd "$prefix/include/umbracast" && ls | tr '\n' ' ')
[ "$headers" = "bitmap.h glwindow.h win32.h win32_sdl.h " ] || fail "installed headers are: $headers"
for file in bin/umbracast bin/marble.bmp bin/cubetexture.bmp lib/libumbracast_glwindow.a lib/libumbracast_image.a \
    lib/libumbracast_platform.a lib/cmake/Umbracast/UmbracastConfig.cmake \
    lib/cmake/Umbracast/UmbracastConfigVersion.cmake; do
    [ -f "$prefix/$file" ] || fail "$file was not installed"
done
if nm -C "$prefix/lib/libumbracast_platform.a" | grep -q ' T Seam'; then
    fail "the installed platform library carries the test seam"
fi

step "build examples/bmp_viewer against the prefix (find_package)"
cmake -S examples/bmp_viewer -B "$work/viewer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/viewer" -j "$jobs" >/dev/null
viewer=$work/viewer/bmp_viewer

step "test images"
cp "$prefix/bin/marble.bmp" "$prefix/bin/cubetexture.bmp" "$work/"
# Small files of known content: 5 x 3 (rows padded to 16 bytes), and the same
# pixels at 32 bits per pixel, which the viewer must refuse.
python3 - "$work" <<'EOF'
import struct, sys

def Bmp(path, width, height, bits):
    bytes_per_pixel = bits // 8
    stride = (width * bytes_per_pixel + 3) // 4 * 4
    rows = b""
    for y in range(height):  # bottom row first
        row = b""
        for x in range(width):
            blue, green, red = 40 * x + 20, 100 * y + 30, 200 - 30 * x
            row += bytes([blue, green, red] + ([255] if bits == 32 else []))
        rows += row + b"\0" * (stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(rows), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(rows), 0, 0, 14 + 40)
    open(path, "wb").write(header + info + rows)

Bmp(sys.argv[1] + "/small.bmp", 5, 3, 24)
Bmp(sys.argv[1] + "/small32.bmp", 5, 3, 32)
EOF
head -c 1000 "$work/marble.bmp" >"$work/cut.bmp"
echo "not a picture" >"$work/notes.txt"

step "start an Xvfb of our own"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$work/display" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
    grep -q '[0-9]' "$work/display" 2>/dev/null && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.1
done
export DISPLAY=:$(tr -dc '0-9' <"$work/display")
[ "$DISPLAY" != ":" ] || fail "Xvfb named no display"

# The window finder and closer of the tests, as a small program.
cat >"$work/xwindow.cpp" <<'EOF'
#include "x11_window.h"

#include <cstdio>
#include <cstring>

// xwindow find|close CAPTION: prints the window's id, or sends it WM_DELETE_WINDOW.
int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display || argc != 3)
        return 2;
    IgnoreXErrors();
    Window window = FindWindowByCaption(display, DefaultRootWindow(display), argv[2]);
    if (!window)
        return 1;
    if (std::strcmp(argv[1], "close") == 0)
        SendDeleteWindow(display, window);
    else
        std::printf("0x%lx\n", window);
    XCloseDisplay(display);
    return 0;
}
EOF
c++ -O1 -o "$work/xwindow" -I tests/support "$work/xwindow.cpp" tests/support/x11_window.cpp -lX11

# show FILE CROP SCALE: runs the viewer on FILE, waits until the CROP rectangle
# of its 640 x 480 window equals ImageMagick's reading of FILE sampled to
# SCALE, closes the window and expects exit code 0.
show() {
    local file=$1 crop=$2 scale=$3 caption="Umbracast BMP viewer: $1" window="" status="" differ=""
    convert "$work/$file" -sample "$scale!" "PNG24:$work/expected.png"
    (cd "$work" && exec "$viewer" "$file") >"$work/viewer.log" 2>&1 &
    viewer_pid=$!
    for _ in $(seq 1 100); do
        window=$("$work/xwindow" find "$caption") && break
        window=""
        kill -0 "$viewer_pid" 2>/dev/null || { cat "$work/viewer.log" >&2; fail "$file: the viewer ended early"; }
        sleep 0.1
    done
    [ -n "$window" ] || fail "$file: no window titled \"$caption\""
    # The first frames may not be presented yet: look a few times.
    for _ in $(seq 1 30); do
        import -window "$window" "PNG24:$work/shot.png" 2>/dev/null || true
        size=$(identify -format '%wx%h' "$work/shot.png" 2>/dev/null || echo none)
        [ "$size" = 640x480 ] || fail "$file: the window is $size, not 640x480"
        convert "$work/shot.png" -crop "$crop" +repage "PNG24:$work/shown.png"
        differ=$(compare -metric AE "$work/expected.png" "$work/shown.png" null: 2>&1 || true)
        [ "$differ" = 0 ] && break
        sleep 0.2
    done
    cp "$work/shot.png" "${UMBRACAST_PACKAGE_SHOTS:-$work}/viewer-${file%.bmp}.png" 2>/dev/null || true
    [ "$differ" = 0 ] || fail "$file: $differ pixels of the window's $crop differ from the file's own pixels"
    echo "   $file: window $window, $crop shows the file pixel for pixel"
    "$work/xwindow" close "$caption" || fail "$file: could not send the close request"
    for _ in $(seq 1 100); do
        kill -0 "$viewer_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$viewer_pid" 2>/dev/null && fail "$file: the viewer did not end on WM_DELETE_WINDOW"
    status=0
    wait "$viewer_pid" || status=$?
    viewer_pid=""
    [ "$status" = 0 ] || { cat "$work/viewer.log" >&2; fail "$file: exit code $status after the close request"; }
    echo "   $file: closed by WM_DELETE_WINDOW, exit code 0"
}

step "show our textures and a small odd-width image"
# 256 x 256 fits at zoom 1, centred; 5 x 3 is zoomed by 128 to 640 x 384.
show marble.bmp 256x256+192+112 256x256
show cubetexture.bmp 256x256+192+112 256x256
show small.bmp 640x384+0+48 640x384

step "refused files"
# argument | exit code | what stderr must say
while IFS='|' read -r argument code text; do
    status=0
    # shellcheck disable=SC2086
    (cd "$work" && exec "$viewer" $argument) >"$work/out.log" 2>"$work/err.log" || status=$?
    message=$(cat "$work/err.log")
    [ "$status" = "$code" ] || fail "'$argument': exit code $status, expected $code ($message)"
    grep -qF -- "$text" "$work/err.log" || fail "'$argument': stderr says '$message', expected '$text'"
    [ ! -s "$work/out.log" ] || fail "'$argument': wrote to stdout"
    "$work/xwindow" find "Umbracast BMP viewer: $argument" >/dev/null && fail "'$argument': a window was opened"
    echo "   '$argument' -> $status: $message"
done <<'EOF'
|2|usage: bmp_viewer FILE.bmp
marble.bmp cubetexture.bmp|2|usage: bmp_viewer FILE.bmp
missing.bmp|1|cannot open "missing.bmp"
notes.txt|1|"notes.txt" is not a BMP file that can be read
cut.bmp|1|"cut.bmp" is not a BMP file that can be read
small32.bmp|1|"small32.bmp" is not a 24-bit, uncompressed, bottom-up BMP with all its pixels (5 x 3, 32 bits per pixel
EOF

step "a consumer that takes the source tree by add_subdirectory"
mkdir -p "$work/consumer"
cat >"$work/consumer/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(consumer LANGUAGES CXX)
add_subdirectory(${UMBRACAST_SOURCE} umbracast EXCLUDE_FROM_ALL)
if(TARGET test_support)
  message(FATAL_ERROR "the test suite came along with add_subdirectory")
endif()
add_executable(consumer WIN32 ${UMBRACAST_SOURCE}/examples/bmp_viewer/bmp_viewer.cpp)
target_link_libraries(consumer PRIVATE Umbracast::glwindow Umbracast::image Umbracast::entry)
EOF
cmake -S "$work/consumer" -B "$work/consumer/build" -DCMAKE_BUILD_TYPE=Release -DUMBRACAST_SOURCE="$root" >/dev/null
cmake --build "$work/consumer/build" -j "$jobs" >/dev/null
status=0
"$work/consumer/build/consumer" "$work/notes.txt" 2>"$work/err.log" || status=$?
[ "$status" = 1 ] && grep -q 'is not a BMP file' "$work/err.log" || fail "the add_subdirectory build does not work"
echo "   Umbracast::glwindow, Umbracast::image and Umbracast::entry link the same program"

finish_step
total=$(($(now_ms) - total_start))
echo "-- timings"
printf '%s' "$timings"
printf '%5d.%01d s  in all\n' $((total / 1000)) $((total % 1000 / 100))
echo "ci-package: PASS"
