#!/usr/bin/env bash
# CI: the Windows build. Installs the cross compiler and Wine when missing (as
# root), builds the texture tool for this machine, cross-builds umbracast.exe
# with warnings as errors, checks that it needs only system DLLs and runs the
# Wine smoke run. UMBRACAST_SKIP_WINE=1 stops after the DLL check.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

UMBRACAST_WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix"
UMBRACAST_WINE_PACKAGES="wine64 wine libgl1 libgl1-mesa-dri xvfb xauth imagemagick python3"
# shellcheck disable=SC2086
ensure_packages $UMBRACAST_BUILD_PACKAGES $UMBRACAST_WINDOWS_PACKAGES
if [ "${UMBRACAST_SKIP_WINE:-0}" != 1 ]; then
    # shellcheck disable=SC2086
    ensure_packages $UMBRACAST_WINE_PACKAGES
fi

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

echo "-- host texture tool (build-host-tools)"
cmake -S . -B build-host-tools -DCMAKE_BUILD_TYPE=Release -DUMBRACAST_TESTS=OFF >/dev/null
cmake --build build-host-tools --target make_textures -j "$jobs"
host_tool=$PWD/build-host-tools/tools/make_textures

echo "-- cross build (build-mingw)"
cmake -S . -B build-mingw -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DUMBRACAST_HOST_TEXTURE_TOOL="$host_tool" >/dev/null
cmake --build build-mingw -j "$jobs"
exe=build-mingw/bin/umbracast.exe
for file in "$exe" build-mingw/bin/marble.bmp build-mingw/bin/cubetexture.bmp; do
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
echo "-- Wine smoke run"
timeout 300 scripts/windows-smoke.sh "$exe" build-mingw/windows-smoke.png
