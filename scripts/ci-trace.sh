#!/usr/bin/env bash
# CI: the message-trace comparison. Builds the trace probe natively (on our
# layer) and for Windows (MinGW), runs it on both, each on its own Xvfbs (a
# 1280 x 1024 screen and a 640 x 480 one), the Windows build under Wine in a
# fresh prefix, and compares the traces: the window object's life on both
# screens, and a script of real input (the probe injects it: XTest on our
# layer, on an X server the probe starts for itself as the input tests do;
# SendInput under Wine). A difference fails unless
# platform/README.md lists it, with its reason, as a departure from Win32.
# Installs what it needs when run as root. Output: build-trace/traces/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/deps.sh

UMBRACAST_TRACE_PACKAGES="g++-mingw-w64-x86-64-posix wine64 wine libgl1 libgl1-mesa-dri xvfb xauth python3 libx11-dev
    libxtst-dev"
# shellcheck disable=SC2086
ensure_packages $UMBRACAST_BUILD_PACKAGES $UMBRACAST_TEST_PACKAGES $UMBRACAST_TRACE_PACKAGES
started=$(date +%s)

jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
echo "-- trace probe, native (build-trace) and for Windows (build-trace-mingw)"
cmake -S . -B build-trace -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-trace -j "$jobs" --target trace_probe trace_xwindow >/dev/null
cmake -S . -B build-trace-mingw -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build build-trace-mingw -j "$jobs" --target trace_probe >/dev/null
probe=$root/build-trace/bin/trace_probe
probe_exe=$root/build-trace-mingw/bin/trace_probe.exe
xwindow=$root/build-trace/bin/trace_xwindow
caption="Umbracast trace"

out=$root/build-trace/traces
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d /tmp/umbracast-trace.XXXXXX)
cleanup() {
    if [ -d "$work/prefix" ]; then WINEPREFIX="$work/prefix" timeout 20 wineserver -k 2>/dev/null || true; fi
    stop_xvfbs
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 1280x1024
desk_display=$XVFB_DISPLAY
start_xvfb 640x480
full_display=$XVFB_DISPLAY
echo "-- displays: $desk_display (1280 x 1024), $full_display (640 x 480)"

# Waits until the trace has a line starting with $2 (or the probe ended).
await_line() {
    local trace=$1 prefix=$2 pid=$3
    for _ in $(seq 1 300); do
        grep -q "^$prefix" "$trace" 2>/dev/null && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# run_probe NAME SCENARIO DISPLAY COMMAND...: runs the probe and plays the
# outside world's part (the resize and the close request) when it asks.
run_probe() {
    local name=$1 scenario=$2 display=$3
    shift 3
    local trace=$work/$name.txt
    (cd "$work" && DISPLAY=$display exec timeout 120 "$@" "$scenario" "$name.txt") >"$out/$name.log" 2>&1 &
    local pid=$!
    # An outside action that could not be made would leave both probes waiting
    # alike, and their traces would agree: that is a failure of the run.
    if [ "$scenario" = desk ]; then
        if await_line "$trace" "wait resize" "$pid" &&
            ! DISPLAY=$display "$xwindow" resize "$caption" 400 300; then
            echo "ci-trace: could not resize the window of the probe ($name)" >&2
            exit 1
        fi
        if await_line "$trace" "wait close" "$pid" && ! DISPLAY=$display "$xwindow" close "$caption"; then
            echo "ci-trace: could not send the close request to the probe ($name)" >&2
            exit 1
        fi
    fi
    local status=0
    wait "$pid" || status=$?
    # The wine command may come back a moment before the program's last write.
    for _ in $(seq 1 50); do
        grep -q '^end$' "$trace" 2>/dev/null && break
        sleep 0.1
    done
    cp "$trace" "$out/$name.txt" 2>/dev/null || true
    if [ "$status" -ne 0 ] || ! grep -q '^end$' "$out/$name.txt" 2>/dev/null; then
        echo "ci-trace: the probe ($name) ended with code $status before its trace was complete" >&2
        cat "$out/$name.log" >&2
        exit 1
    fi
}

echo "-- on our layer"
run_probe ours-desk desk "$desk_display" "$probe"
run_probe ours-full full "$full_display" "$probe"
run_probe ours-input input "$desk_display" "$probe"

echo "-- under Wine (fresh prefix)"
cp "$probe_exe" "$work/"
DISPLAY=$desk_display wine_prefix "$work/prefix" || exit 1
run_probe win32-desk desk "$desk_display" wine trace_probe.exe
# The prefix's server and desktop process keep the display they started on: end
# them (this run's own wineserver, by its prefix) so the next run starts afresh.
end_wine() {
    timeout 20 wineserver -k 2>/dev/null || true
    timeout 20 wineserver -w 2>/dev/null || true
}
end_wine
run_probe win32-input input "$desk_display" wine trace_probe.exe
end_wine
run_probe win32-full full "$full_display" wine trace_probe.exe

echo "-- comparison (accepted differences: platform/README.md)"
status=0
for scenario in desk full input; do
    python3 tests/trace/compare_traces.py platform/README.md "$scenario" "$out/ours-$scenario.txt" \
        "$out/win32-$scenario.txt" | tee "$out/compare-$scenario.txt" || status=1
done
echo "-- ci-trace: $(($(date +%s) - started)) s; traces in $out"
exit $status
