#!/usr/bin/env bash
# CI: the package as a user meets it. Builds the tree and installs it into a
# temporary prefix, builds examples/bmp_viewer against that prefix with
# find_package, shows images with it on an Xvfb of its own and compares its
# window with ImageMagick's reading of the same files, closes it the way a
# window manager does (exit code 0), drives it with keys and the mouse through
# the X server (xdotool) and checks each zoom and move it shows, builds the
# README's main.cpp and ends it with Esc, checks that refused files are refused
# with a message, and builds a consumer that takes the source tree by
# add_subdirectory. Then the same for Windows: the MinGW cross build installed,
# the viewer cross-built against it, shown and driven under Wine
# (UMBRACAST_PACKAGE_WINDOWS=0 skips that part). Needs nothing running; installs what is missing (as root).
# UMBRACAST_PACKAGE_SHOTS=DIR keeps the window screenshots there.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/deps.sh

windows=${UMBRACAST_PACKAGE_WINDOWS:-1}
# shellcheck disable=SC2086
ensure_packages $UMBRACAST_BUILD_PACKAGES xvfb imagemagick python3 xdotool
if [ "$windows" = 1 ]; then
    ensure_packages g++-mingw-w64-x86-64-posix wine64 wine
fi

jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
work=$(mktemp -d /tmp/umbracast-package.XXXXXX)
prefix=$work/prefix
viewer_pid=""
cleanup() {
    if [ -n "$viewer_pid" ]; then kill "$viewer_pid" 2>/dev/null || true; fi
    if [ -d "$work/wine" ]; then WINEPREFIX="$work/wine" timeout 20 wineserver -k 2>/dev/null || true; fi
    stop_xvfbs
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

# installed_headers PREFIX: the file names in PREFIX/include/umbracast, on one line.
installed_headers() {
    local file names=""
    for file in "$1"/include/umbracast/*; do names="$names ${file##*/}"; done
    echo "${names# }"
}

step "configure, build and install the tree into $prefix"
cmake -S . -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DUMBRACAST_TESTS=OFF >/dev/null
cmake --build "$work/build" -j "$jobs" >/dev/null
cmake --install "$work/build" --prefix "$prefix" >/dev/null

step "what the prefix holds"
# Exactly the headers that glwindow.h and bitmap.h reach, and no test seam.
headers=$(installed_headers "$prefix")
[ "$headers" = "bitmap.h glwindow.h win32.h win32_sdl.h windowsx.h" ] || fail "installed headers are: $headers"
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
python3 - "$work" <<'PY'
import struct, sys

# The header fields that a refused file gets wrong are given as they are
# stored: compression, a top-down (negative) height, a stated block size.
def Bmp(path, width, height, bits, compression=0, stored_height=None, stated_size=None):
    bytes_per_pixel = bits // 8
    stride = (width * bytes_per_pixel + 3) // 4 * 4
    rows = b""
    for y in range(height):  # bottom row first
        row = b""
        for x in range(width):
            blue, green, red = 40 * x + 20, 100 * y + 30, 200 - 30 * x
            row += bytes([blue, green, red] + ([255] if bits == 32 else []))
        rows += row + b"\0" * (stride - len(row))
    stored_height = height if stored_height is None else stored_height
    stated_size = len(rows) if stated_size is None else stated_size
    info = struct.pack("<IiiHHIIiiII", 40, width, stored_height, 1, bits, compression, stated_size, 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(rows), 0, 0, 14 + 40)
    open(path, "wb").write(header + info + rows)

folder = sys.argv[1]
Bmp(folder + "/small.bmp", 5, 3, 24)
Bmp(folder + "/small32.bmp", 5, 3, 32)
Bmp(folder + "/rle8.bmp", 5, 3, 8, compression=1)
Bmp(folder + "/rle4.bmp", 5, 3, 4, compression=2)
Bmp(folder + "/bitfields.bmp", 5, 3, 32, compression=3)
Bmp(folder + "/compression9.bmp", 5, 3, 24, compression=9)
Bmp(folder + "/topdown.bmp", 5, 3, 24, stored_height=-3)
Bmp(folder + "/nowidth.bmp", 0, 3, 24)
Bmp(folder + "/sizezero.bmp", 5, 3, 24, stated_size=0)
Bmp(folder + "/shortblock.bmp", 5, 3, 24, stated_size=40)

# 4097 x 4097, one grey: 48 MiB to read, but its power-of-two block takes 192 MiB.
width = height = 4097
stride = (3 * width + 3) // 4 * 4
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, stride * height, 2835, 2835, 0, 0)
header = struct.pack("<2sIHHI", b"BM", 14 + 40 + stride * height, 0, 0, 14 + 40)
open(sys.argv[1] + "/large.bmp", "wb").write(header + info + b"\x80" * (stride * height))
PY
head -c 1000 "$work/marble.bmp" >"$work/cut.bmp"
head -c 30 "$work/marble.bmp" >"$work/head30.bmp"
echo "not a picture" >"$work/notes.txt"
: >"$work/empty.bmp"
mkdir "$work/folder.bmp"
# A real PNG under a BMP's name.
convert "$work/small.bmp" "png:$work/photo.bmp"

step "start an Xvfb of our own"
start_xvfb 1280x1024 || fail "Xvfb did not start"
export DISPLAY=$XVFB_DISPLAY

# The window finder and closer of the tests, as a small program.
cat >"$work/xwindow.cpp" <<'CPP'
#include "x11_window.h"

#include <cstdio>
#include <cstring>

// Until killed: one line for every window mapped on the screen, its id and
// caption; "ready" first, once no map can be missed any more.
int Watch(Display* display)
{
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify)
            continue;
        char* name = nullptr;
        XFetchName(display, event.xmap.window, &name);
        std::printf("0x%lx %s\n", event.xmap.window, name ? name : "(no caption)");
        std::fflush(stdout);
        if (name)
            XFree(name);
    }
}

// xwindow find|close CAPTION: prints the window's id, or sends it WM_DELETE_WINDOW.
// xwindow watch: see Watch.
int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (display && argc == 2 && std::strcmp(argv[1], "watch") == 0) {
        IgnoreXErrors();
        return Watch(display);
    }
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
CPP
c++ -O1 -o "$work/xwindow" -I tests/support "$work/xwindow.cpp" tests/support/x11_window.cpp -lX11

# A machine short of memory, for one program: every request of 128 MiB or more fails.
cat >"$work/short_of_memory.cpp" <<'CPP'
#include <cerrno>
#include <cstddef>

extern "C" void* __libc_malloc(std::size_t size);

extern "C" void* malloc(std::size_t size)
{
    if (size >= (std::size_t(128) << 20)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}
CPP
c++ -O1 -shared -fPIC -o "$work/short_of_memory.so" "$work/short_of_memory.cpp"

# start_viewer FILE PROGRAM...: runs PROGRAM FILE in the folder of the test
# images (viewer_pid); await_window CAPTION FILE: sets window to the id of the
# window so titled once there is one, and fails if the viewer ends first.
start_viewer() {
    local file=$1
    shift
    (cd "$work" && exec "$@" "$file") >"$work/viewer.log" 2>&1 &
    viewer_pid=$!
}

await_window() {
    local caption=$1 file=$2
    window=""
    for _ in $(seq 1 300); do
        window=$("$work/xwindow" find "$caption") && return 0
        window=""
        kill -0 "$viewer_pid" 2>/dev/null || {
            cat "$work/viewer.log" >&2
            fail "$file: the viewer ended early"
        }
        sleep 0.1
    done
    fail "$file: no window titled \"$caption\""
}

# client_shows FILE EXPECTED.png CROP: waits until the CROP rectangle of the
# 640 x 480 client area of window equals EXPECTED.png. A window larger than its
# client area (Wine draws its own frame) has equal borders left, right and
# below. Sets width and height (the window's), client_x and client_y (where the
# client area starts in it).
client_shows() {
    local file=$1 expected=$2 crop=$3 differ="" border
    local crop_size=${crop%%+*} crop_x=${crop#*+}
    local crop_y=${crop_x#*+}
    crop_x=${crop_x%%+*}
    # The window can be found before it is mapped, and its first frames may
    # not be presented yet: look a few times before judging.
    local why="no screenshot of the window could be taken"
    width=0
    height=0
    for _ in $(seq 1 30); do
        rm -f "$work/shot.png"
        if import -window "$window" "PNG24:$work/shot.png" 2>/dev/null; then
            read -r width height <<<"$(identify -format '%w %h' "$work/shot.png" 2>/dev/null || echo 0 0)"
            if [ "$width" -ge 640 ] && [ "$height" -ge 480 ]; then
                border=$(((width - 640) / 2))
                client_x=$border
                client_y=$((height - 480 - border))
                convert "$work/shot.png" -crop "$crop_size+$((client_x + crop_x))+$((client_y + crop_y))" +repage \
                    "PNG24:$work/shown.png"
                differ=$(compare -metric AE "$expected" "$work/shown.png" null: 2>&1 || true)
                [ "$differ" = 0 ] && return 0
                why="$differ pixels of the client area's $crop differ from the file's own pixels"
            else
                why="the window is ${width}x$height"
            fi
        fi
        sleep 0.2
    done
    fail "$file: $why"
}

# viewer_ended FILE HOW: waits for the viewer's end and expects exit code 0.
viewer_ended() {
    local status=0
    wait "$viewer_pid" || status=$?
    viewer_pid=""
    if [ "$status" != 0 ]; then
        cat "$work/viewer.log" >&2
        fail "$1: exit code $status after $2"
    fi
}

# ended_on_esc WHAT: presses Esc over window and expects the viewer's end
# within 10 s with exit code 0.
ended_on_esc() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + 100)) $((Y + 100)) sleep 0.2 key Escape
    for _ in $(seq 1 100); do
        kill -0 "$viewer_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$viewer_pid" 2>/dev/null && fail "$1 did not end on Esc"
    viewer_ended "$1" "Esc"
}

# show FILE CROP SCALE ZOOM PROGRAM...: runs PROGRAM FILE, waits until the
# CROP rectangle of its client area equals ImageMagick's reading of FILE
# sampled to SCALE and its caption shows ZOOM (in per cent), closes the window
# as a window manager does and expects exit code 0.
show() {
    local file=$1 crop=$2 scale=$3 caption="Umbracast BMP viewer: $1 ($4%)" program=$5
    shift 4
    convert "$work/$file" -sample "$scale!" "PNG24:$work/expected.png"
    start_viewer "$file" "$@"
    await_window "$caption" "$file"
    client_shows "$file" "$work/expected.png" "$crop"
    if [ -n "${UMBRACAST_PACKAGE_SHOTS:-}" ] && [ -f "$work/shot.png" ]; then
        cp "$work/shot.png" "$UMBRACAST_PACKAGE_SHOTS/$(basename "$program")-${file%.bmp}.png"
    fi
    echo "   $file: window $window (${width}x$height), \"$caption\", $crop of its client area shows the file pixel for pixel"
    closed=0
    close_until_gone "$viewer_pid" "$work/xwindow" close "$caption" || closed=$?
    [ "$closed" != 2 ] || fail "$file: could not send the close request"
    [ "$closed" = 0 ] || fail "$file: the viewer did not end on WM_DELETE_WINDOW"
    viewer_ended "$file" "the close request"
    echo "   $file: closed by WM_DELETE_WINDOW, exit code 0"
}

# drive PROGRAM...: marble.bmp (256 x 256, shown at 100 % in the middle of the
# 640 x 480 client area) driven with real input through the X server (xdotool:
# XTest): + zooms to 200 % about the pointer, two notches of the wheel toward
# the user back to 100 % about the pointer, the arrow keys and a drag move the
# picture, and Esc ends the viewer with exit code 0. After each step the client
# area must show the file's pixels where the zoom and the moves put them.
drive() {
    local file=marble.bmp program=$1 title="Umbracast BMP viewer: marble.bmp" x y
    start_viewer "$file" "$@"
    await_window "$title (100%)" "$file"
    convert "$work/$file" "PNG24:$work/expected.png"
    client_shows "$file" "$work/expected.png" 256x256+192+112
    # The client area's origin on the screen.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    x=$((X + client_x))
    y=$((Y + client_y))
    # + with the pointer on the middle of the client area: the picture doubles
    # about it, so 512 x 512 with its top left at (64, -16).
    xdotool mousemove $((x + 320)) $((y + 240)) sleep 0.2 key plus
    await_window "$title (200%)" "$file"
    convert "$work/$file" -sample '512x512!' -crop 512x480+0+16 +repage "PNG24:$work/expected.png"
    client_shows "$file" "$work/expected.png" 512x480+64+0
    echo "   +: \"$title (200%)\", the picture doubled about the pointer"
    # The pointer on the picture's pixel (10, 20), now at (84, 24); two notches
    # halve the zoom and keep that pixel under the pointer: top left (74, 4).
    xdotool mousemove $((x + 84)) $((y + 24)) sleep 0.2 click 5 click 5
    await_window "$title (100%)" "$file"
    convert "$work/$file" "PNG24:$work/expected.png"
    client_shows "$file" "$work/expected.png" 256x256+74+4
    echo "   the wheel: \"$title (100%)\", the picture halved about the pointer"
    # Each arrow moves it by 32 pixels its way (twice Right and Down, once Left
    # and Up: (32, 32) in all), a drag by (-50, -20): (56, 16).
    xdotool key Right key Right key Left key Down key Down key Up mousemove $((x + 200)) $((y + 200)) sleep 0.2 mousedown 1 \
        mousemove $((x + 175)) $((y + 190)) mousemove $((x + 150)) $((y + 180)) mouseup 1
    client_shows "$file" "$work/expected.png" 256x256+56+16
    echo "   the arrow keys and a drag moved the picture"
    if [ -n "${UMBRACAST_PACKAGE_SHOTS:-}" ] && [ -f "$work/shot.png" ]; then
        cp "$work/shot.png" "$UMBRACAST_PACKAGE_SHOTS/$(basename "$program")-driven.png"
    fi
    ended_on_esc "$file: the viewer"
    echo "   Esc: the viewer ended, exit code 0"
}

# refuse PROGRAM... <TABLE: each line "arguments|exit code|what stderr must
# say"; the program must end so, print nothing on stdout and show no window
# (unless window_allowed=1).
refuse() {
    local argument code text status message watcher
    while IFS='|' read -r argument code text; do
        # Watched while it runs: a refused file's window would be gone by the end.
        "$work/xwindow" watch >"$work/mapped.log" &
        watcher=$!
        for _ in $(seq 1 100); do
            grep -q '^ready$' "$work/mapped.log" && break
            kill -0 "$watcher" 2>/dev/null || fail "the window watcher did not start"
            sleep 0.05
        done
        status=0
        # shellcheck disable=SC2086
        (cd "$work" && exec "$@" $argument) >"$work/out.log" 2>"$work/err.log" </dev/null || status=$?
        kill "$watcher" 2>/dev/null || true
        wait "$watcher" 2>/dev/null || true
        message=$(cat "$work/err.log")
        [ "$status" = "$code" ] || fail "'$argument': exit code $status, expected $code ($message)"
        grep -qF -- "$text" "$work/err.log" || fail "'$argument': stderr says '$message', expected '$text'"
        [ ! -s "$work/out.log" ] || fail "'$argument': wrote to stdout"
        if [ "${window_allowed:-0}" != 1 ] && grep -v '^ready$' "$work/mapped.log" | grep -q .; then
            fail "'$argument': a window was shown: $(grep -v '^ready$' "$work/mapped.log" | head -n 1)"
        fi
        echo "   '$argument' -> $status: $message"
    done
}

step "show our textures and a small odd-width image"
# 256 x 256 fits at zoom 1, centred; 5 x 3 is zoomed by 128 to 640 x 384.
show marble.bmp 256x256+192+112 256x256 100 "$viewer"
show cubetexture.bmp 256x256+192+112 256x256 100 "$viewer"
show small.bmp 640x384+0+48 640x384 12800 "$viewer"

step "drive the viewer with keys and the mouse"
drive "$viewer"

step "the README's main.cpp, built against the prefix, ends on Esc"
mkdir -p "$work/readme"
# Its first C++ block is the main.cpp; the CMake lines around it are the README's own.
awk '/^```cpp$/ && !done { inside = 1; next } /^```$/ && inside { inside = 0; done = 1 } inside' README.md \
    >"$work/readme/main.cpp"
grep -q 'VK_ESCAPE' "$work/readme/main.cpp" || fail "no main.cpp in README.md that ends on Esc"
cat >"$work/readme/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(myviewer LANGUAGES C CXX)
find_package(Umbracast 1.0 CONFIG REQUIRED)
add_executable(myviewer WIN32 main.cpp)
target_link_libraries(myviewer PRIVATE Umbracast::glwindow Umbracast::image Umbracast::entry)
CMAKE
cmake -S "$work/readme" -B "$work/readme/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/readme/build" -j "$jobs" >/dev/null
start_viewer "" "$work/readme/build/myviewer"
await_window "My viewer" "the README's main.cpp"
ended_on_esc "the README's main.cpp"
echo "   built as the README says, its window ended on Esc with exit code 0"

step "refused files"
refuse "$viewer" <<'TABLE'
|2|usage: bmp_viewer FILE.bmp
marble.bmp cubetexture.bmp|2|usage: bmp_viewer FILE.bmp
missing.bmp|1|cannot open "missing.bmp": No such file or directory
folder.bmp|1|"folder.bmp" is a directory, not a file
/dev/null|1|"/dev/null" is not a regular file (a device, pipe or socket) and gave no BMP
empty.bmp|1|"empty.bmp" is empty: a BMP file holds at least its two headers (54 bytes)
notes.txt|1|"notes.txt" is not a BMP file: it does not begin with "BM"
photo.bmp|1|"photo.bmp" is not a BMP file: it is a PNG image
head30.bmp|1|"head30.bmp" is cut short inside its headers: 30 of their 54 bytes
cut.bmp|1|"cut.bmp" is cut short: its pixels take 196608 bytes from byte 54, the file ends at byte 1000
small32.bmp|1|"small32.bmp" has 32 bits per pixel: the viewer shows 24-bit files only
rle8.bmp|1|"rle8.bmp" is compressed (BI_RLE8): the viewer shows uncompressed (BI_RGB) files only
rle4.bmp|1|"rle4.bmp" is compressed (BI_RLE4): the viewer shows uncompressed (BI_RGB) files only
bitfields.bmp|1|"bitfields.bmp" is compressed (BI_BITFIELDS): the viewer shows uncompressed (BI_RGB) files only
compression9.bmp|1|"compression9.bmp" is compressed (compression 9, which BMP does not define): the viewer
topdown.bmp|1|"topdown.bmp" is stored top-down (height -3): the viewer shows bottom-up files only
nowidth.bmp|1|"nowidth.bmp" has no pixels (0 x 3)
sizezero.bmp|1|"sizezero.bmp" gives 0 as the size of its pixels (biSizeImage), which BMP allows for an uncompressed file: the viewer needs the size stated
shortblock.bmp|1|"shortblock.bmp" holds 40 bytes of pixels (biSizeImage): 5 x 3 at 24 bits need 47
TABLE
# Read, but too large to pad for GL on a machine short of memory: said, not a
# crash. The window is open by then (the limit is GL's, asked of its context).
window_allowed=1 refuse env LD_PRELOAD="$work/short_of_memory.so" "$viewer" <<'TABLE'
large.bmp|1|there is not enough memory to show the image (4097 x 4097)
TABLE

step "a consumer that takes the source tree by add_subdirectory"
mkdir -p "$work/consumer"
cat >"$work/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(consumer LANGUAGES CXX)
add_subdirectory(${UMBRACAST_SOURCE} umbracast EXCLUDE_FROM_ALL)
if(TARGET test_support)
  message(FATAL_ERROR "the test suite came along with add_subdirectory")
endif()
add_executable(consumer WIN32 ${UMBRACAST_SOURCE}/examples/bmp_viewer/bmp_viewer.cpp)
target_link_libraries(consumer PRIVATE Umbracast::glwindow Umbracast::image Umbracast::entry)
CMAKE
cmake -S "$work/consumer" -B "$work/consumer/build" -DCMAKE_BUILD_TYPE=Release -DUMBRACAST_SOURCE="$root" >/dev/null
cmake --build "$work/consumer/build" -j "$jobs" >/dev/null
refuse "$work/consumer/build/consumer" <<'TABLE'
notes.txt|1|"notes.txt" is not a BMP file: it does not begin with "BM"
TABLE
echo "   Umbracast::glwindow, Umbracast::image and Umbracast::entry link the same program"

if [ "$windows" = 1 ]; then
    step "Windows: cross-build the tree and install it into $prefix-windows"
    cmake -S . -B "$work/build-windows" -DCMAKE_BUILD_TYPE=Release -DUMBRACAST_TESTS=OFF -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
        -DUMBRACAST_HOST_TEXTURE_TOOL="$work/build/tools/make_textures" >/dev/null
    cmake --build "$work/build-windows" -j "$jobs" >/dev/null
    cmake --install "$work/build-windows" --prefix "$prefix-windows" >/dev/null
    headers=$(installed_headers "$prefix-windows")
    [ "$headers" = "bitmap.h glwindow.h win32.h" ] || fail "installed Windows headers are: $headers"
    for file in bin/umbracast.exe lib/libumbracast_glwindow.a lib/libumbracast_image.a \
        lib/cmake/Umbracast/UmbracastConfig.cmake; do
        [ -f "$prefix-windows/$file" ] || fail "$file was not installed for Windows"
    done

    step "Windows: cross-build examples/bmp_viewer against it"
    # The toolchain file confines package searches to the MinGW sysroot, so the
    # package's folder is named outright.
    cmake -S examples/bmp_viewer -B "$work/viewer-windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
        -DUmbracast_DIR="$prefix-windows/lib/cmake/Umbracast" >/dev/null
    cmake --build "$work/viewer-windows" -j "$jobs" >/dev/null
    cp "$work/viewer-windows/bmp_viewer.exe" "$work/"

    step "Windows: the viewer under Wine, shown and driven"
    wine_prefix "$work/wine" || fail "could not prepare a Wine prefix"
    show marble.bmp 256x256+192+112 256x256 100 wine bmp_viewer.exe
    drive wine bmp_viewer.exe
    # Started from a shell it tells on stderr; a message box would hang here.
    refuse timeout 60 wine bmp_viewer.exe <<'TABLE'
notes.txt|1|"notes.txt" is not a BMP file: it does not begin with "BM"
folder.bmp|1|"folder.bmp" is a directory, not a file
cut.bmp|1|"cut.bmp" is cut short: its pixels take 196608 bytes from byte 54, the file ends at byte 1000
rle8.bmp|1|"rle8.bmp" is compressed (BI_RLE8): the viewer shows uncompressed (BI_RGB) files only
TABLE
fi

finish_step
total=$(($(now_ms) - total_start))
echo "-- timings"
printf '%s' "$timings"
printf '%5d.%01d s  in all\n' $((total / 1000)) $((total % 1000 / 100))
echo "ci-package: PASS"
