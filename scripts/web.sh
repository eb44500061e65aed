#!/usr/bin/env bash
# Builds the demo's page into build-web/ with Debian's emscripten and serves it
# on 127.0.0.1 until interrupted (Ctrl+C), printing the address to open.
# Installs what is missing from Debian's archive when run as root; otherwise it
# names the one apt-get command. Environment: PORT (default 8080),
# CMAKE_BUILD_PARALLEL_LEVEL (build jobs, default one a processor).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

# The web build makes the texture tool with the machine's own compiler.
# shellcheck disable=SC2086
ensure_packages $UMBRACAST_WEB_BUILD_PACKAGES cmake make g++ python3

port=${PORT:-8080}
case $port in
*[!0-9]* | '') echo "web.sh: PORT must be a number, got '$port'" >&2; exit 2 ;;
esac

emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

echo
echo "The demo is served at http://127.0.0.1:$port/ and how it draws its frame at"
echo "http://127.0.0.1:$port/docs/technique.html (Ctrl+C ends it)."
cd build-web/bin
# WebAssembly under its own type (streamed compile), text files as UTF-8.
exec python3 -c '
import http.server, sys
handler = http.server.SimpleHTTPRequestHandler
handler.extensions_map.update({".txt": "text/plain; charset=utf-8", ".wasm": "application/wasm"})
http.server.test(HandlerClass=handler, port=int(sys.argv[1]), bind="127.0.0.1")
' "$port"
