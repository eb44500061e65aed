// What the demo program shows, read back from an X server: a screenshot of a
// window (or a part of one) and the checks of floor, cube and shadow on it.
// Include after GoogleTest (its AssertionResult is used here): Xlib's macros
// would break its headers.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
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

// Whether a 640 x 480 shot of the demo's client area shows its frame: clear
// colour above the floor and the cube, the lit cube, the open floor, and the
// shadow at about half the unshadowed floor (darkened once, not twice). The
// failure names every check that did not hold.
testing::AssertionResult ShowsDemoFrame(const Screenshot& shot);

// Takes shots until one shows the demo's frame (a program not yet drawing
// shows black, a slow one an older frame), until running() turns false or the
// deadline passes; the last shot goes to *shot and its check is returned.
// The wait is for the frame itself: a machine many times slower only takes longer.
testing::AssertionResult WaitForDemoFrame(const std::function<Screenshot()>& grab, const std::function<bool()>& running,
                                          std::chrono::steady_clock::time_point deadline, Screenshot* shot);
