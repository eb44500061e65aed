#!/usr/bin/env bash
# CI: the bitmap reader on a big-endian processor. Installs (as root) Debian's
# cross compiler for s390x, qemu-user and GoogleTest's sources; builds the
# reader alone (tests/reader) for this machine and cross-built for s390x with
# warnings as errors; runs the reader's tests under qemu, whose library prefix
# (-L) is the cross compiler's own folder, so no s390x root file system is
# needed; then reads the fuzz seeds (and the corpus scripts/ci-fuzz.sh left in
# build-fuzz, if any) with both builds and requires the same record, pixels and
# widened pixels for every file, byte for byte. Arguments go to ctest (e.g. -R Streams).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

stage "packages"
ensure_packages cmake make g++ libgl-dev googletest g++-s390x-linux-gnu qemu-user-static

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
# The library prefix is given on each call; one from the environment would
# send this machine's programs there too.
unset QEMU_LD_PREFIX
qemu=(qemu-s390x-static -L /usr/s390x-linux-gnu)
out=build-s390x

stage "the reader for this machine ($out/native)"
cmake -S tests/reader -B "$out/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out/native" -j "$jobs" >/dev/null
stage "the reader cross-built for s390x ($out/cross)"
cmake -S tests/reader -B "$out/cross" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/s390x-linux-gnu.cmake" >/dev/null
cmake --build "$out/cross" -j "$jobs" >/dev/null
readelf -h "$out/cross/bin/bitmap_dump" | grep -q 'Machine:.*S/390' ||
    { echo "ci-s390x: $out/cross/bin/bitmap_dump is no s390x program" >&2; exit 1; }
# A big-endian program indeed: this is what the reader must not depend on.
readelf -h "$out/cross/bin/bitmap_dump" | grep -q "big endian" ||
    { echo "ci-s390x: $out/cross/bin/bitmap_dump is not big-endian" >&2; exit 1; }

none=()
[ $# -eq 0 ] && none=(--no-tests=error)
stage "the reader's tests under qemu"
ctest --test-dir "$out/cross" --output-on-failure "${none[@]}" -j "$jobs" --timeout 300 "$@"

stage "the fuzz corpus through both builds"
seeds=$out/seeds
rm -rf "$seeds"
mkdir -p "$seeds"
"$out/native/bin/bitmap_fuzz_seeds" "$seeds"
inputs=("$seeds")
[ -d build-fuzz/fuzz/corpus ] && inputs+=(build-fuzz/fuzz/corpus)
"$out/native/bin/bitmap_dump" "${inputs[@]}" >"$out/native.txt"
"${qemu[@]}" "$out/cross/bin/bitmap_dump" "${inputs[@]}" >"$out/s390x.txt"
files=$(wc -l <"$out/native.txt")
loaded=$(grep -vc ' rgb null' "$out/native.txt" || true)
if ! cmp -s "$out/native.txt" "$out/s390x.txt"; then
    diff "$out/native.txt" "$out/s390x.txt" | head -n 20 >&2
    echo "ci-s390x: the s390x reader gives other results than this machine's (see $out/native.txt, $out/s390x.txt)" >&2
    exit 1
fi
echo "   ${inputs[*]}: $files files, $loaded of them loaded; record, pixels and widened pixels the same on both" \
    "(list $(sha256sum <"$out/native.txt" | cut -c1-16))"
stage "done"
