#!/usr/bin/env bash
# Builds the demo (Release) and runs it from the folder that holds its textures.
# Environment: CMAKE_BUILD_PARALLEL_LEVEL (build jobs, default one a processor).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
    echo "umbracast: no display. Set DISPLAY or WAYLAND_DISPLAY, or run it as: xvfb-run -s '-screen 0 1280x1024x24' ./run.sh" >&2
    exit 1
fi

# shellcheck disable=SC2086
ensure_packages $UMBRACAST_BUILD_PACKAGES
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DUMBRACAST_TESTS=OFF >/dev/null
cmake --build build -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target umbracast textures
cd build/bin
exec ./umbracast
