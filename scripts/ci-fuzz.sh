#!/usr/bin/env bash
# CI: builds the bitmap fuzz target with clang (libFuzzer, ASan, UBSan), writes
# its seed corpus with the tests' own BMP builder and fuzzes for about 60 s.
# A crash, sanitizer report, leak, hang or single allocation over 64 MB fails.
# Environment: FUZZ_SECONDS (default 60), BUILD_DIR (default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

# shellcheck disable=SC2086
ensure_packages $UMBRACAST_BUILD_PACKAGES clang-14 libclang-rt-14-dev

build_dir=${BUILD_DIR:-build-fuzz}
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DUMBRACAST_FUZZ=ON -DUMBRACAST_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target bitmap_fuzzer bitmap_fuzz_seeds

seeds="$build_dir/fuzz/seeds"
corpus="$build_dir/fuzz/corpus"
artifacts="$build_dir/fuzz/artifacts"
rm -rf "$seeds" "$corpus"
mkdir -p "$seeds" "$corpus" "$artifacts"
"$build_dir/bin/bitmap_fuzz_seeds" "$seeds"

# Inputs stay small (64 KiB), so an allocation of 64 MB can only come from a
# size taken from a header without checking it against the file.
"$build_dir/bin/bitmap_fuzzer" "$corpus" "$seeds" \
    -max_total_time="${FUZZ_SECONDS:-60}" -max_len=65536 -timeout=10 \
    -malloc_limit_mb=64 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" -print_final_stats=1
echo "bitmap fuzzer: no crash in ${FUZZ_SECONDS:-60} s"
