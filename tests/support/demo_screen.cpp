// Screenshots through XGetImage; the checks place their points with the
// demo's camera worked out in the test (demo_camera.h), not the program's matrices.
#include <gtest/gtest.h>

#include "demo_camera.h"
#include "demo_screen.h"

#include <X11/Xutil.h>

#include <thread>

namespace {

// Copies window pixels from the X server into plain RGB and judges them by mean brightness at
// points projected with the demo's camera. ShowsDemoFrame samples a shot through ToWindow and
// Mean, and WaitForDemoFrame repeats a caller's grab and that check until a shot passes or waiting
// is pointless. A failed Grab travels as a 0 x 0 shot, which the size check turns down.
const int kWidth = 640;
const int kHeight = 480;

// Where the demo's camera puts a world point, in window pixels from the top left.
void ToWindow(double x, double y, double z, int* wx, int* wy)
{
    // The camera counts y from the bottom and a screenshot from the top, hence the flip below.
    const DemoWindowPoint p = DemoCameraToWindow(x, y, z);
    *wx = static_cast<int>(p.x);
    *wy = static_cast<int>(kHeight - p.y);
}

} // namespace

// Averages the (2 * radius + 1) squared pixels around the point, 441 for radius 10. Pixels outside
// the shot are left out of both sum and count, and a square wholly outside gives 0, the same as
// black.
double Screenshot::Mean(int x, int y, int radius) const
{
    double sum = 0;
    int n = 0;
    for (int j = y - radius; j <= y + radius; ++j)
        for (int i = x - radius; i <= x + radius; ++i)
            if (i >= 0 && j >= 0 && i < width && j < height) {
                const unsigned char* p = At(i, j);
                sum += (p[0] + p[1] + p[2]) / 3.0;
                ++n;
            }
    return n ? sum / n : 0;
}

Screenshot Grab(Display* display, Window window, int x, int y, int width, int height)
{
    Screenshot shot;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return shot;
    // Either size missing takes both from the window but keeps x and y, so a nonzero offset then
    // fails the bounds check below.
    if (width <= 0 || height <= 0) {
        width = attributes.width;
        height = attributes.height;
    }
    // XGetImage raises a BadMatch error for a rectangle reaching outside the window, so such a
    // request is refused first.
    if (x < 0 || y < 0 || x + width > attributes.width || y + height > attributes.height)
        return shot;
    XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
    if (!image)
        return shot;
    shot.width = width;
    shot.height = height;
    shot.rgb.resize(shot.width * shot.height * 3);
    for (int j = 0; j < shot.height; ++j) {
        for (int i = 0; i < shot.width; ++i) {
            const unsigned long pixel = XGetPixel(image, i, j);
            unsigned char* p = &shot.rgb[(j * shot.width + i) * 3];
            // The fixed shifts rely on 8-bit channels laid out as 0xRRGGBB: 0x204060 gives 0x20,
            // 0x40, 0x60.
            p[0] = (pixel & image->red_mask) >> 16;
            p[1] = (pixel & image->green_mask) >> 8;
            p[2] = pixel & image->blue_mask;
        }
    }
    XDestroyImage(image);
    return shot;
}

testing::AssertionResult ShowsDemoFrame(const Screenshot& shot)
{
    if (shot.width != kWidth || shot.height != kHeight)
        return testing::AssertionFailure()
               << "a " << shot.width << " x " << shot.height << " shot, not " << kWidth << " x " << kHeight;
    testing::Message faults;
    bool shown = true;
    // Collects faults instead of returning at the first, so one failure message covers them all.
    const auto check = [&](bool holds, const testing::Message& what) {
        if (!holds) {
            faults << "\n  " << what;
            shown = false;
        }
    };

    int x, y;
    const double corner = shot.Mean(20, 20, 10);
    check(corner < 1.0, testing::Message() << "background above the floor: the clear colour, not " << corner);
    // Lands at (320, 27), so the square spans rows 24 to 30.
    ToWindow(0, 3.6, 0, &x, &y);
    const double aboveCube = shot.Mean(x, y, 3);
    check(aboveCube < 1.0, testing::Message()
                               << "background above the cube at (" << x << ", " << y << "): " << aboveCube);
    ToWindow(0, 2.7, 1, &x, &y);
    const double cube = shot.Mean(x, y, 4);
    check(cube > 20.0, testing::Message()
                           << "the lit cube's front, over the background, at (" << x << ", " << y << "): " << cube);
    ToWindow(3.5, 0, 4.5, &x, &y);
    const double openFloor = shot.Mean(x, y, 12);
    check(openFloor > 30.0, testing::Message() << "open floor at (" << x << ", " << y << "): " << openFloor);
    // The cube centre's shadow at (-3.64, 0, -3.64) against the unshadowed
    // floor mirrored across x; a shadow halves the floor.
    ToWindow(-3.6364, 0, -3.6364, &x, &y);
    // The two floor points land at (168, 196) and (471, 196), equally far from the eye. With lit
    // at 100 the shadow must lie between 30 and 70: halved once passes at 50, halved twice fails
    // at 25.
    const double shadow = shot.Mean(x, y, 6);
    ToWindow(3.6364, 0, -3.6364, &x, &y);
    const double lit = shot.Mean(x, y, 6);
    check(lit > 30.0, testing::Message() << "unshadowed floor at (" << x << ", " << y << "): " << lit);
    check(shadow < 0.7 * lit, testing::Message() << "shadowed floor " << shadow << " against unshadowed " << lit);
    check(shadow > 0.3 * lit, testing::Message() << "darkened more than once: " << shadow << " against " << lit);
    if (shown)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the shot does not show the demo's frame:" << faults;
}

testing::AssertionResult WaitForDemoFrame(const std::function<Screenshot()>& grab, const std::function<bool()>& running,
                                          std::chrono::steady_clock::time_point deadline, Screenshot* shot)
{
    // The shot is judged before running() and the clock are asked, so even a deadline already past
    // gets one check, and a good last frame counts although the program has ended.
    for (;;) {
        *shot = grab();
        testing::AssertionResult shown = ShowsDemoFrame(*shot);
        if (shown)
            return shown;
        if (!running())
            return shown << "\n(the program ended)";
        if (std::chrono::steady_clock::now() >= deadline)
            return shown << "\n(the last shot, when the time ran out)";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}
