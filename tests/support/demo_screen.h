// What the demo program shows, read back from an X server: a screenshot of a
// window (or a part of one) and the checks of floor, cube and shadow on it.
// Include after GoogleTest: Xlib's macros would break its headers.
#pragma once

#include <X11/Xlib.h>

#include <vector>

struct Screenshot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb; // top row first

    const unsigned char* At(int x, int y) const { return &rgb[(y * width + x) * 3]; }
    // Mean brightness (0..255) of a square around (x, y).
    double Mean(int x, int y, int radius) const;
};

// The window's pixels, or the given rectangle of them (width 0: all of it).
// Empty on failure.
Screenshot Grab(Display* display, Window window, int x = 0, int y = 0, int width = 0, int height = 0);

// Checks a 640 x 480 shot of the demo's client area: clear colour above the
// floor and the cube, the lit cube, the open floor, and the shadow at about
// half the unshadowed floor (darkened once, not twice).
void ExpectDemoFrame(const Screenshot& shot);
