# Sourced by run.sh, test.sh and the scripts in scripts/. ensure_packages
# installs from Debian's archive what the build needs and is not yet there (as
# root), or names the one command to run; the functions below it name a
# script's steps, start and stop Xvfbs, close a program's window until it has
# ended, and make Wine prefixes.
# usage: ensure_packages PACKAGE...

UMBRACAST_BUILD_PACKAGES="cmake make g++ pkg-config libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev"
# The web build: emscripten, and Python's Markdown library for its technique page.
UMBRACAST_WEB_BUILD_PACKAGES="emscripten python3-markdown"
UMBRACAST_TEST_PACKAGES="libgtest-dev xvfb xauth x11-utils xfonts-base valgrind libstb-dev libxtst-dev weston libdecor-0-plugin-1-cairo python3"

ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        return 1
    fi
    echo "Installing ${missing[*]} from Debian's archive ..." >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2 && apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# Names a step of a script with the seconds since deps.sh was sourced, so a
# log shows where the time went. usage: stage WHAT...
UMBRACAST_SCRIPT_STARTED=$(date +%s)
stage() {
    echo "-- $* (at $(($(date +%s) - UMBRACAST_SCRIPT_STARTED)) s)"
}

# Starts an Xvfb with the given screen size (e.g. 1280x1024) and sets
# XVFB_DISPLAY to ":N". The server picks a free display number itself and
# reports it once it accepts clients (-displayfd), so runs started together
# never share a number. stop_xvfbs ends every server started so.
UMBRACAST_XVFB_PIDS=""
start_xvfb() {
    local size=$1 report pid i number=""
    report=$(mktemp "${TMPDIR:-/tmp}/umbracast-xvfb.XXXXXX") || return 1
    Xvfb -displayfd 3 -screen 0 "${size}x24" -noreset -nolisten tcp 3>"$report" </dev/null >/dev/null 2>&1 &
    pid=$!
    # The number arrives as one line; wait for its newline, up to 30 s.
    for i in $(seq 1 300); do
        if [ "$(wc -l <"$report")" -ge 1 ]; then
            number=$(head -n 1 "$report")
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$report"
    if [ -z "$number" ]; then
        kill "$pid" 2>/dev/null || true
        echo "Could not start Xvfb (${size})" >&2
        return 1
    fi
    UMBRACAST_XVFB_PIDS="$UMBRACAST_XVFB_PIDS $pid"
    XVFB_DISPLAY=":$number"
}

# A server that has already gone is no failure of the run.
stop_xvfbs() {
    local pid
    for pid in $UMBRACAST_XVFB_PIDS; do kill "$pid" 2>/dev/null || true; done
    UMBRACAST_XVFB_PIDS=""
}

# Sends a close request (the command COMMAND...) until process PID has ended:
# up to three requests, each followed by up to 5 s of waiting, because Wine once
# left a first close request unanswered (cause not found). Returns 0 once PID is
# gone, with CLOSE_ATTEMPT set to the request that ended it; 1 if it outlived
# all three; 2 if the command itself failed. usage: close_until_gone PID COMMAND...
close_until_gone() {
    local pid=$1 attempt i
    shift
    for attempt in 1 2 3; do
        "$@" || return 2
        for i in $(seq 1 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if ! kill -0 "$pid" 2>/dev/null; then
            CLOSE_ATTEMPT=$attempt
            return 0
        fi
    done
    return 1
}

# Makes the folder DIR (an absolute path) afresh and draws the native build's
# 60th frame in it, the one other builds' frames are compared with:
# DIR/native.png and DIR/native.buffers (colour, then stencil; tools/snapshot
# of build-host-tools, on DISPLAY). Run from the source tree's root; on failure
# it says so and returns 1. usage: native_frame DIR
native_frame() {
    rm -rf "$1" && mkdir -p "$1" || return 1
    (cd build-host-tools/bin && timeout 120 ./snapshot "$1/native.png" "$1/native.buffers") || {
        echo "the native snapshot failed" >&2
        return 1
    }
}

# Makes a fresh Wine prefix in DIR and exports WINEPREFIX (and a quiet Wine) for
# it, set for windows on an X server without a window manager. On failure it
# prints why and returns 1. usage: wine_prefix DIR
wine_prefix() {
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if ! timeout 120 wineboot -i >"$1.wineboot.log" 2>&1; then
        cat "$1.wineboot.log" >&2
        echo "wineboot -i did not finish" >&2
        return 1
    fi
    # Without a window manager Wine would wait 2 s for one on every DestroyWindow.
    if ! timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1; then
        echo "could not set Wine's X11 driver to unmanaged windows" >&2
        return 1
    fi
}
