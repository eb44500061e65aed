// Where the demo's fixed camera puts a world point, worked out here in double
// precision from the camera's constants alone (eye, centre, up, field of view,
// window size); it never asks GL or the program's own matrices.
#pragma once

// Window coordinates as GL counts them: x from the left, y from the bottom, in
// pixels of the 640 x 480 client area; a pixel's centre is at (i + 0.5, j + 0.5).
struct DemoWindowPoint {
    double x, y;
    bool inFront; // in front of the eye, where the projection keeps lines straight
};

// Eye (0, 3, 10) looking at the origin with +y up, 45 degrees vertically,
// aspect 640 / 480; viewport the whole client area. The clip distances (0.1
// and 100) do not move a point on the screen: a point outside them lands where
// it would, though GL would clip it.
DemoWindowPoint DemoCameraToWindow(double x, double y, double z);
