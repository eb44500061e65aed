# Sourced by run.sh, test.sh and .ci/run: installs from Debian's archive what
# the build needs and is not yet there (as root), or names the one command to run.
# usage: ensure_packages PACKAGE...

UMBRACAST_BUILD_PACKAGES="cmake make g++ pkg-config libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev"
UMBRACAST_TEST_PACKAGES="libgtest-dev xvfb xauth x11-utils valgrind libstb-dev"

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

# Starts an Xvfb with the given screen size (e.g. 1280x1024) on a free display
# number and sets XVFB_DISPLAY to ":N". stop_xvfbs ends every server started so.
UMBRACAST_XVFB_PIDS=""
start_xvfb() {
    local size=$1 n pid i
    for n in $(seq 90 160); do
        if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then continue; fi
        Xvfb ":$n" -screen 0 "${size}x24" -noreset -nolisten tcp </dev/null >/dev/null 2>&1 &
        pid=$!
        for i in $(seq 1 100); do
            if [ -e "/tmp/.X11-unix/X$n" ]; then
                UMBRACAST_XVFB_PIDS="$UMBRACAST_XVFB_PIDS $pid"
                XVFB_DISPLAY=":$n"
                return 0
            fi
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$pid" 2>/dev/null
    done
    echo "Could not start Xvfb" >&2
    return 1
}

stop_xvfbs() {
    local pid
    for pid in $UMBRACAST_XVFB_PIDS; do kill "$pid" 2>/dev/null; done
    UMBRACAST_XVFB_PIDS=""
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
