#!/usr/bin/env bash
# CI: the Windows build. Installs the cross compiler, GoogleTest's sources and
# Wine when missing (as root), builds the texture tool for this machine,
# cross-builds umbracast.exe and the test programs with warnings as errors,
# checks that the demo needs only system DLLs, runs the Wine smoke run,
# compares the 60th frame drawn under Wine with the native one (colour and
# stencil, byte for byte), then the whole cross-built suite under Wine.
# Arguments go to ctest (e.g. -R Bitmap).
# UMBRACAST_SKIP_WINE=1 stops after the DLL check.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

# libstb-dev: the snapshot tool (its header serves both builds).
UMBRACAST_WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix googletest libstb-dev"
UMBRACAST_WINE_PACKAGES="wine64 wine libgl1 libgl1-mesa-dri xvfb xauth imagemagick python3"
# shellcheck disable=SC2086
ensure_packages $UMBRACAST_BUILD_PACKAGES $UMBRACAST_WINDOWS_PACKAGES
if [ "${UMBRACAST_SKIP_WINE:-0}" != 1 ]; then
    # shellcheck disable=SC2086
    ensure_packages $UMBRACAST_WINE_PACKAGES
fi

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

echo "-- host texture tool and native snapshot tool (build-host-tools)"
cmake -S . -B build-host-tools -DCMAKE_BUILD_TYPE=Release -DUMBRACAST_TESTS=OFF >/dev/null
cmake --build build-host-tools --target make_textures snapshot -j "$jobs"
host_tool=$PWD/build-host-tools/tools/make_textures

echo "-- cross build (build-mingw)"
cmake -S . -B build-mingw -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DUMBRACAST_HOST_TEXTURE_TOOL="$host_tool" >/dev/null
cmake --build build-mingw -j "$jobs"
exe=build-mingw/bin/umbracast.exe
for file in "$exe" build-mingw/bin/marble.bmp build-mingw/bin/cubetexture.bmp build-mingw/bin/snapshot.exe \
    build-host-tools/bin/snapshot; do
    [ -f "$file" ] || { echo "ci-windows: $file was not built" >&2; exit 1; }
done

echo "-- imports of $exe"
# What every Windows installation has; the C and C++ runtimes are linked in.
system_dlls="kernel32.dll user32.dll gdi32.dll opengl32.dll glu32.dll msvcrt.dll"
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '[:upper:]' '[:lower:]' | sort -u)
echo "$imports" | sed 's/^/   /'
foreign=""
for dll in $imports; do
    case " $system_dlls " in
        *" $dll "*) ;;
        *) foreign="$foreign $dll" ;;
    esac
done
if [ -n "$foreign" ]; then
    echo "ci-windows: $exe needs DLLs that Windows does not ship:$foreign" >&2
    exit 1
fi
grep -q 'Subsystem.*Windows GUI' <<<"$headers" || {
    echo "ci-windows: $exe is not a GUI program (it would open a console)" >&2
    exit 1
}

if [ "${UMBRACAST_SKIP_WINE:-0}" = 1 ]; then
    echo "-- Wine smoke run skipped (UMBRACAST_SKIP_WINE=1)"
    exit 0
fi
# Our own X servers (deps.sh: on display numbers the servers pick themselves):
# one for everything, one whose only mode is 640 x 480 for the full-screen programs.
work=$(mktemp -d /tmp/umbracast-wine.XXXXXX)
keepers=()
cleanup() {
    local prefix pid
    for pid in "${keepers[@]}"; do kill "$pid" 2>/dev/null || true; done
    for prefix in "$work"/prefix*/; do
        [ -d "$prefix" ] && WINEPREFIX=$prefix timeout 20 wineserver -k 2>/dev/null || true
    done
    stop_xvfbs
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb 1280x1024
display=$XVFB_DISPLAY
start_xvfb 640x480
display640=$XVFB_DISPLAY

echo "-- Wine smoke run"
SMOKE_DISPLAY=$display timeout 300 scripts/windows-smoke.sh "$exe" build-mingw/windows-smoke.png

echo "-- the 60th frame under Wine against the native one"
# The same frame, drawn by the same Mesa through our layer and through Wine's
# Win32, read back before its swap: colour and stencil byte for byte
# (tests/ci/compare_frames.py holds the rules). Alpha is not compared: Wine's
# pixel format has 8 alpha bits, the layer's none, and nothing in the demo
# reads them. Both frames stay in build-mingw/frame60/.
frames=$PWD/build-mingw/frame60
DISPLAY=$display native_frame "$frames" || exit 1
# In a fresh prefix of its own (deps.sh), set up as the suite's is.
(
    export DISPLAY=$display
    wine_prefix "$work/prefix-frame" || exit 1
    cd build-mingw/bin && timeout 120 wine snapshot.exe "Z:$frames/windows.png" "Z:$frames/windows.buffers" </dev/null
) || { echo "ci-windows: the snapshot under Wine failed" >&2; exit 1; }
python3 tests/ci/compare_frames.py wine "$frames/native.buffers" "$frames/windows.buffers" || {
    echo "ci-windows: the 60th frame under Wine differs from the native one (see $frames)" >&2
    exit 1
}

echo "-- the test suite under Wine"
started=$(date +%s)
# A fresh prefix (deps.sh); the full-screen programs get a copy of it, so that
# each X server has its own wineserver and desktop.
(
    export DISPLAY=$display
    wine_prefix "$work/prefix" || exit 1
    timeout 60 wineserver -w
)
cp -a "$work/prefix" "$work/prefix640"
# Kept alive for the whole run, so each test program starts in a fraction of a
# second. A first program starts Wine's own background processes outside ctest:
# started by a test program, they would hold its output pipe open and ctest
# would wait for them until the time limit.
# The desktop keeper (tests/platform/desktop_keeper.cpp) then holds each
# desktop open for the whole run: Wine would close it between programs and
# the next program would start the desktop's process with its output pipe.
# Wine's own errors stay on: a program Wine cannot start says why.
export WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml="
keepers=()
for prefix in prefix:"$display" prefix640:"$display640"; do
    WINEPREFIX=$work/${prefix%%:*} wineserver -p
    WINEPREFIX=$work/${prefix%%:*} DISPLAY=${prefix#*:} timeout 60 setarch x86_64 -R wine cmd /c exit </dev/null >/dev/null 2>&1
    ready=$work/${prefix%%:*}.keeper
    WINEPREFIX=$work/${prefix%%:*} DISPLAY=${prefix#*:} setarch x86_64 -R wine build-mingw/bin/desktop_keeper.exe </dev/null >"$ready" 2>&1 &
    keepers+=($!)
    for _ in $(seq 1 300); do
        grep -q '^ready' "$ready" 2>/dev/null && break
        sleep 0.1
    done
    grep -q '^ready' "$ready" || { cat "$ready" >&2; echo "ci-windows: the desktop keeper did not start" >&2; exit 1; }
done

# Cases and programs that cannot run on real Win32, one a line with its reason.
# A name that no longer names anything would exclude nothing and hide that.
# An exclusion file with no names is allowed: grep finding none is no failure.
names=$(sed -e 's/#.*//' -e 's/[[:space:]].*//' tests/wine-excluded.txt | { grep -v '^$' || true; })
for name in $names; do
    if [[ $name == *.* ]]; then
        grep -rqF "${name#*.})" tests --include='*.cpp' && continue
    else
        grep -rqw --include=CMakeLists.txt -- "$name" tests && continue
    fi
    echo "ci-windows: tests/wine-excluded.txt names $name, which is no test program or case" >&2
    exit 1
done
excluded=$(sed 's/[.]/[.]/g' <<<"$names" | paste -sd '|')
exclude=()
[ -n "$excluded" ] && exclude=(-E "^($excluded)\$")

# Either run finding no tests is a failure, as in test.sh; unless arguments
# chose the tests, which one of the two screens may then lack.
none=()
[ $# -eq 0 ] && none=(--no-tests=error)
status=0
WINEPREFIX=$work/prefix DISPLAY=$display \
    ctest --test-dir build-mingw --output-on-failure "${none[@]}" -j "$jobs" --timeout 120 -LE screen640 \
    "${exclude[@]}" "$@" || status=1
WINEPREFIX=$work/prefix640 DISPLAY=$display640 UMBRACAST_DISPLAY_640=$display640 \
    ctest --test-dir build-mingw --output-on-failure "${none[@]}" -j "$jobs" --timeout 120 -L screen640 \
    "${exclude[@]}" "$@" || status=1
echo "-- the test suite under Wine took $(($(date +%s) - started)) s"
exit $status
