#!/usr/bin/env bash
# CI: the arm64 build under emulation. Installs (as root) the cross compiler,
# qemu-user and the arm64 builds of the libraries beside their amd64 twins
# (multiarch), lets the kernel run arm64 programs through qemu (binfmt_misc)
# where it can, builds the texture tool for this machine, cross-builds the
# demo and the suite with warnings as errors, compares the 60th frame of the
# arm64 build with the native one (colour and stencil), then runs the suite
# and its sanitizer build under qemu on private Xvfbs. Tests that cannot run
# there are named in tests/arm64-excluded.txt. Arguments go to both ctest runs
# (e.g. -R Bitmap). UMBRACAST_ARM64_SANITIZER=0 leaves out the sanitizer build;
# UMBRACAST_ARM64_BINFMT=0 registers nothing with binfmt_misc.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

# Installing the arm64 libraries brings their amd64 twins to the very same
# version (multiarch needs that), so apt may upgrade a few amd64 libraries too.
UMBRACAST_ARM64_PACKAGES="crossbuild-essential-arm64 qemu-user-static"
for pkg in libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libgtest-dev libx11-dev libxtst-dev libstb-dev \
    libdecor-0-plugin-1-cairo libasan8 libubsan1; do
    UMBRACAST_ARM64_PACKAGES="$UMBRACAST_ARM64_PACKAGES $pkg:arm64"
done
stage "packages"
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "ci-arm64: dpkg knows no arm64 packages. Add the architecture with:" >&2
        echo "  sudo dpkg --add-architecture arm64" >&2
        exit 1
    fi
    # ensure_packages updates the package lists, since arm64 ones are missing now.
    dpkg --add-architecture arm64
fi
# shellcheck disable=SC2086
ensure_packages $UMBRACAST_BUILD_PACKAGES $UMBRACAST_TEST_PACKAGES python3 $UMBRACAST_ARM64_PACKAGES

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
# With qemu's own library prefix every SDL and GL program hung: the arm64
# programs use the host's multiarch loader and library folders instead.
unset QEMU_LD_PREFIX
qemu=$(command -v qemu-aarch64-static)

stage "binfmt_misc"
# A program of no use but to be run: can this kernel start an arm64 program itself?
mkdir -p build-arm64
probe=$PWD/build-arm64/binfmt-probe
echo 'int main(void) { return 0; }' | aarch64-linux-gnu-gcc -x c - -o "$probe"
# Registers qemu for arm64 programs as qemu-user-static's own entry says (on a
# machine with systemd, systemd-binfmt registers the same at boot). It stays
# registered. Fills binfmt_why when it cannot.
binfmt=/proc/sys/fs/binfmt_misc
binfmt_why=""
register_binfmt() {
    if [ "${UMBRACAST_ARM64_BINFMT:-1}" = 0 ]; then
        binfmt_why="UMBRACAST_ARM64_BINFMT=0 leaves binfmt_misc alone"
        return 1
    fi
    if [ "$(id -u)" -ne 0 ]; then
        binfmt_why="not root"
        return 1
    fi
    if [ ! -e "$binfmt/register" ] && ! mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null; then
        binfmt_why="binfmt_misc cannot be mounted (a container without the privilege?)"
        return 1
    fi
    if [ -e "$binfmt/qemu-aarch64" ]; then
        if ! echo 1 >"$binfmt/qemu-aarch64" 2>/dev/null; then
            binfmt_why="its qemu-aarch64 entry cannot be enabled"
            return 1
        fi
    elif ! cat /usr/lib/binfmt.d/qemu-aarch64.conf >"$binfmt/register" 2>/dev/null; then
        binfmt_why="qemu-aarch64 cannot be registered in $binfmt"
        return 1
    fi
    "$probe" 2>/dev/null || {
        binfmt_why="qemu-aarch64 is registered, yet an arm64 program does not start"
        return 1
    }
}
with_binfmt=1
if "$probe" 2>/dev/null; then
    echo "   the kernel runs arm64 programs through qemu already"
elif register_binfmt; then
    echo "   registered qemu-aarch64 with binfmt_misc: the kernel runs arm64 programs through qemu"
else
    with_binfmt=0
    echo "ci-arm64: NOTE: the kernel cannot run arm64 programs ($binfmt_why). The test programs run" \
        "through $qemu explicitly; those that start arm64 programs of their own are left out" \
        "(tests/arm64-excluded.txt, without-binfmt)." >&2
fi
# What starts an arm64 program that ctest does not start.
run_arm64=()
[ "$with_binfmt" = 1 ] || run_arm64=("$qemu")

stage "host tools (build-host-tools)"
cmake -S . -B build-host-tools -DCMAKE_BUILD_TYPE=Release -DUMBRACAST_TESTS=OFF >/dev/null
cmake --build build-host-tools --target make_textures snapshot -j "$jobs" >/dev/null
host_tool=$PWD/build-host-tools/tools/make_textures

# The plain build in Release as test.sh's, the sanitizer build in RelWithDebInfo as .ci/run's.
cross=(-DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DUMBRACAST_HOST_TEXTURE_TOOL="$host_tool")
stage "cross build (build-arm64)"
cmake -S . -B build-arm64 -DCMAKE_BUILD_TYPE=Release "${cross[@]}" >/dev/null
cmake --build build-arm64 -j "$jobs" >/dev/null
for file in build-arm64/bin/umbracast build-arm64/bin/snapshot build-arm64/bin/marble.bmp \
    build-arm64/bin/cubetexture.bmp; do
    [ -f "$file" ] || { echo "ci-arm64: $file was not built" >&2; exit 1; }
done
readelf -h build-arm64/bin/umbracast | grep -q 'Machine:.*AArch64' ||
    { echo "ci-arm64: build-arm64/bin/umbracast is no arm64 program" >&2; exit 1; }
sanitizer=${UMBRACAST_ARM64_SANITIZER:-1}
if [ "$sanitizer" = 1 ]; then
    stage "sanitizer cross build (build-arm64-asan)"
    cmake -S . -B build-arm64-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cross[@]}" \
        -DUMBRACAST_SANITIZE=address,undefined >/dev/null
    cmake --build build-arm64-asan -j "$jobs" >/dev/null
fi

work=$(mktemp -d /tmp/umbracast-arm64.XXXXXX)
cleanup() {
    stop_xvfbs
    rm -rf "$work"
}
trap cleanup EXIT
# One screen for everything, one whose only mode is 640 x 480 for the full-screen tests.
start_xvfb 1280x1024
display=$XVFB_DISPLAY
start_xvfb 640x480
display640=$XVFB_DISPLAY

stage "the 60th frame of the arm64 build against the native one"
# The same frame read back before its swap (tools/snapshot), drawn by the
# arm64 Mesa under qemu and by the native one. The stencil must be the same
# byte for byte; colours may differ by rounding (llvmpipe's code is generated
# for each processor), by at most 2 % of full scale (tests/ci/compare_frames.py
# holds the rules). Both stay in build-arm64/frame60/.
frames=$PWD/build-arm64/frame60
DISPLAY=$display native_frame "$frames" || exit 1
(cd build-arm64/bin && DISPLAY=$display timeout 300 "${run_arm64[@]}" ./snapshot "$frames/arm64.png" \
    "$frames/arm64.buffers") || { echo "ci-arm64: the arm64 snapshot failed" >&2; exit 1; }
python3 tests/ci/compare_frames.py arm64 "$frames/native.buffers" "$frames/arm64.buffers" || {
    echo "ci-arm64: the 60th frame of the arm64 build differs from the native one (see build-arm64/frame60)" >&2
    exit 1
}

# The exclusion file's names as one ctest pattern: a case by its name, a
# program by all the cases it runs; without-binfmt lines only where the kernel
# cannot run arm64 programs. A name that names nothing would exclude nothing
# and hide that: it is an error.
ctest --test-dir build-arm64 --show-only=json-v1 >"$work/tests.json"
exclude_pattern=$(python3 - tests/arm64-excluded.txt "$work/tests.json" "$with_binfmt" <<'EOF'
import json, os, re, sys

listing, tests, with_binfmt = sys.argv[1], json.load(open(sys.argv[2]))["tests"], sys.argv[3] == "1"
programs = {}
for test in tests:
    program = os.path.basename(test["command"][1] if test["command"][0].endswith("qemu-aarch64-static") else test["command"][0])
    programs.setdefault(program, []).append(test["name"])
names = {test["name"] for test in tests}
cmake_lists = "".join(open(os.path.join(d, f)).read() for d, _, fs in os.walk("tests") for f in fs if f == "CMakeLists.txt")
excluded = []
for line in open(listing):
    words = line.split("#")[0].split()
    if not words:
        continue
    conditional = words[0] == "without-binfmt"
    name = words[1] if conditional and len(words) > 1 else words[0]
    if "." in name:
        if name not in names:
            sys.exit(f"ci-arm64: tests/arm64-excluded.txt names {name}, which is no case of the arm64 suite")
        cases = [name]
    elif name in programs:
        cases = programs[name]
    elif re.search(r"\b" + re.escape(name) + r"\b", cmake_lists):
        cases = []  # a test program that the cross build does not build
    else:
        sys.exit(f"ci-arm64: tests/arm64-excluded.txt names {name}, which is no test program or case")
    if not conditional or not with_binfmt:
        excluded += cases
print("|".join(re.sub(r"([^A-Za-z0-9_])", r"\\\1", case) for case in sorted(set(excluded))))
EOF
)
exclude=()
[ -n "$exclude_pattern" ] && exclude=(-E "^($exclude_pattern)\$")

none=()
[ $# -eq 0 ] && none=(--no-tests=error)
status=0
stage "the suite under qemu (build-arm64)"
DISPLAY=$display UMBRACAST_DISPLAY_640=$display640 \
    ctest --test-dir build-arm64 --output-on-failure "${none[@]}" -j "$jobs" --timeout 120 "${exclude[@]}" "$@" ||
    status=1
if [ "$sanitizer" = 1 ]; then
    stage "the sanitizer build's suite under qemu (build-arm64-asan)"
    # Without a reserved guest address space ASan's shadow memory collides
    # with the memory llvmpipe's generated code takes.
    DISPLAY=$display UMBRACAST_DISPLAY_640=$display640 QEMU_RESERVED_VA=0x8000000000 \
        ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build-arm64-asan --output-on-failure "${none[@]}" -j "$jobs" --timeout 120 \
        "${exclude[@]}" "$@" || status=1
fi
stage "done"
exit $status
