// A hidden GL window for tests that need a current context but not our
// window object: double-buffered RGBA with 24 depth and 8 stencil bits.
#pragma once

bool OpenTestGLContext(int width = 640, int height = 480);
void CloseTestGLContext();
// Presents the back buffer (tests read pixels before calling this).
void SwapTestGLContext();
