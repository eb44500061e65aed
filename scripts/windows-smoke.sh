#!/usr/bin/env bash
# Smoke run of the Windows build under Wine: starts umbracast.exe in a fresh
# prefix on an Xvfb, takes a screenshot, checks coarsely that floor, cube and
# shadow show, closes the window as a window manager would and expects exit
# code 0. Needs wine, imagemagick, python3, a C compiler and the Xlib headers;
# it checks pixels only roughly (exact rendering is tested natively).
# usage: scripts/windows-smoke.sh path/to/umbracast.exe [screenshot.png]
#   The textures are taken from the folder of the .exe. SMOKE_DISPLAY=:N uses
#   that X server instead of starting an Xvfb of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"

if [ $# -lt 1 ] || [ ! -f "$1" ]; then
    echo "usage: $0 path/to/umbracast.exe [screenshot.png]" >&2
    exit 2
fi
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shot=${2:-$(dirname "$exe")/windows-smoke.png}
title="Tovik's Umbracast"

fail() {
    echo "windows-smoke: FAIL: $*" >&2
    exit 1
}

tools="wine wineboot wineserver import stream python3 cc"
[ -n "${SMOKE_DISPLAY:-}" ] || tools="$tools Xvfb"
for tool in $tools; do
    command -v "$tool" >/dev/null || fail "'$tool' is missing (see scripts/ci-windows.sh for the packages)"
done
for texture in marble.bmp cubetexture.bmp; do
    [ -f "$(dirname "$exe")/$texture" ] || fail "$texture is not beside $exe"
done

work=$(mktemp -d /tmp/umbracast-smoke.XXXXXX)
demo_pid=""
cleanup() {
    if [ -n "$demo_pid" ] && kill -0 "$demo_pid" 2>/dev/null; then kill "$demo_pid" 2>/dev/null || true; fi
    if [ -d "$work/prefix" ]; then WINEPREFIX="$work/prefix" timeout 20 wineserver -k 2>/dev/null || true; fi
    stop_xvfbs
    rm -rf "$work"
}
trap cleanup EXIT

if [ -n "${SMOKE_DISPLAY:-}" ]; then
    export DISPLAY=$SMOKE_DISPLAY
else
    start_xvfb 1280x1024
    export DISPLAY=$XVFB_DISPLAY
fi

# The closer a window manager would be: WM_DELETE_WINDOW to the top-level
# window of that title. "find" prints the window and the rectangle of its
# client area in screen coordinates (Wine draws its own frame around a child
# X window that holds the GL surface).
cat >"$work/xwin.c" <<'EOF'
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static Window FindNamed(Display* display, Window parent, const char* title)
{
    Window root, up, *children = NULL, found = 0;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; i++) {
        char* name = NULL;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name) {
            if (strcmp(name, title) == 0 && XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

static void PrintClientArea(Display* display, Window window)
{
    Window root, up, *children = NULL, best = window, ignored;
    unsigned count = 0;
    long bestArea = 0;
    XWindowAttributes attributes;
    if (XQueryTree(display, window, &root, &up, &children, &count)) {
        for (unsigned i = 0; i < count; i++) {
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                (long)attributes.width * attributes.height > bestArea) {
                best = children[i];
                bestArea = (long)attributes.width * attributes.height;
            }
        }
        if (children)
            XFree(children);
    }
    int x = 0, y = 0;
    XGetWindowAttributes(display, best, &attributes);
    XTranslateCoordinates(display, best, attributes.root, 0, 0, &x, &y, &ignored);
    printf("0x%lx %d %d %d %d\n", window, x, y, attributes.width, attributes.height);
}

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(NULL);
    if (!display || argc != 3)
        return 2;
    if (strcmp(argv[1], "find") == 0) {
        Window window = FindNamed(display, DefaultRootWindow(display), argv[2]);
        if (!window)
            return 1;
        PrintClientArea(display, window);
        return 0;
    }
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = strtoul(argv[2], NULL, 0);
    event.xclient.format = 32;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.data.l[0] = XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
EOF
cc -O2 -o "$work/xwin" "$work/xwin.c" -lX11 || fail "could not build the X helper (libx11-dev?)"

# A fresh prefix each run: nothing left over from an earlier run can help or hurt.
wine_prefix "$work/prefix" || fail "could not prepare a Wine prefix"

mkdir "$work/run"
cp "$exe" "$(dirname "$exe")/marble.bmp" "$(dirname "$exe")/cubetexture.bmp" "$work/run/"
(cd "$work/run" && exec wine umbracast.exe) >"$work/demo.log" 2>&1 &
demo_pid=$!

geometry=""
for _ in $(seq 1 300); do
    if geometry=$("$work/xwin" find "$title"); then break; fi
    geometry=""
    if ! kill -0 "$demo_pid" 2>/dev/null; then
        status=0
        wait "$demo_pid" || status=$?
        demo_pid=""
        cat "$work/demo.log" >&2
        fail "umbracast.exe ended with code $status before its window appeared"
    fi
    sleep 0.2
done
[ -n "$geometry" ] || fail "no window titled \"$title\" within 60 s"
read -r window client_x client_y client_w client_h <<<"$geometry"
echo "windows-smoke: window $window, client area ${client_w}x${client_h} at +$client_x+$client_y"

sleep 2
import -window root "PNG24:$shot" || fail "screenshot failed"
echo "windows-smoke: screenshot $shot"
stream -map rgb -storage-type char -extract "${client_w}x${client_h}+${client_x}+${client_y}" "$shot" "$work/client.rgb" ||
    fail "could not read the screenshot back"

# Where the frame's camera puts known points of the scene (eye (0, 3, 10)
# looking at the origin, 45 degrees vertical field of view). Floor lighting is
# the same everywhere (a directional light along the line of sight), and every
# floor quad shows the whole texture once, so the same texel in a shadowed and
# in a lit quad differs only by the shadow's halving. The world point (-2.5, 0,
# -2.5) lies in the cube's shadow at every angle of its spin, (2.5, 0, 3.5) in
# none; neither is hidden by the cube, and the ray through the cube's centre
# would meet nothing but background without the cube.
python3 - "$work/client.rgb" "$client_w" "$client_h" <<'EOF' || fail "the picture does not show floor, cube and shadow ($shot)"
import math, sys

path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
pixels = open(path, "rb").read()

def Project(point):
    eye = (0.0, 3.0, 10.0)
    forward = [-e for e in eye]
    length = math.sqrt(sum(f * f for f in forward))
    forward = [f / length for f in forward]
    side = (-forward[2], 0.0, forward[0])  # forward x up(0, 1, 0)
    length = math.sqrt(sum(s * s for s in side))
    side = [s / length for s in side]
    up = (side[1] * forward[2] - side[2] * forward[1], side[2] * forward[0] - side[0] * forward[2],
          side[0] * forward[1] - side[1] * forward[0])
    d = [p - e for p, e in zip(point, eye)]
    xe, ye, depth = (sum(a * b for a, b in zip(axis, d)) for axis in (side, up, forward))
    focal = 1.0 / math.tan(math.radians(22.5))
    x = (focal / (width / height) * xe / depth + 1.0) / 2.0 * width
    y = (1.0 - focal * ye / depth) / 2.0 * height
    return int(x), int(y)

def Brightness(x, y):
    i = (y * width + x) * 3
    return sum(pixels[i:i + 3]) / 3.0

def AroundTexel(cx, cz):
    steps = [k / 10.0 for k in range(-2, 3)]
    return [Brightness(*Project((cx + dx, 0.0, cz + dz))) for dx in steps for dz in steps]

def Mean(values):
    return sum(values) / len(values)

background = Mean([Brightness(x, y) for x in range(10, 70, 3) for y in range(10, 70, 3)])
cx, cy = Project((0.0, 2.0, 0.0))
cube = Mean([Brightness(x, y) for x in range(cx - 10, cx + 11) for y in range(cy - 10, cy + 11)])
lit = Mean(AroundTexel(2.5, 3.5))
shadow = Mean(AroundTexel(-2.5, -2.5))
ratio = shadow / lit if lit > 0 else 0.0
print("windows-smoke: brightness background %.1f, cube %.1f, lit floor %.1f, shadowed floor %.1f (ratio %.2f)"
      % (background, cube, lit, shadow, ratio))
checks = [
    (background < 4.0, "the background is not black"),
    (cube > 16.0, "no cube in the middle of the picture"),
    (lit > 16.0, "no lit floor in front"),
    (0.3 <= ratio <= 0.7, "the shadowed floor is not about half as bright as the lit floor"),
]
failed = [text for ok, text in checks if not ok]
for text in failed:
    print("windows-smoke: " + text, file=sys.stderr)
sys.exit(1 if failed else 0)
EOF

closed=0
close_until_gone "$demo_pid" "$work/xwin" close "$window" || closed=$?
[ "$closed" != 2 ] || fail "could not send the close request"
[ "$closed" = 0 ] || fail "umbracast.exe did not end after three close requests"
[ "$CLOSE_ATTEMPT" -eq 1 ] || echo "windows-smoke: the window closed on request $CLOSE_ATTEMPT"
status=0
wait "$demo_pid" || status=$?
demo_pid=""
[ "$status" -eq 0 ] || {
    cat "$work/demo.log" >&2
    fail "umbracast.exe ended with code $status, expected 0"
}
echo "windows-smoke: PASS (closed, exit code 0)"
