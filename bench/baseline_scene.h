// The yardstick for the demo's frame: the same window attributes, GL state and
// per-frame GL commands written straight on SDL2 and GL, sharing no code with
// the demo's own rooms. It keeps no error text and handles no window events.
#pragma once

#include <SDL.h>

struct BaselineWindow {
    SDL_Window* m_window;
    SDL_GLContext m_context;
};

// A shown 640 x 480 OpenGL window at (x, y) (the client area's corner) with a
// double-buffered context asking for 8-bit red, green and blue, no alpha, 16
// depth and 8 stencil bits, as our layer asks for the demo, made current. False (and nothing left open)
// when SDL or GL refuses; SDL_GetError says why.
bool OpenBaselineWindow(BaselineWindow* window, const char* title, int x, int y);
void CloseBaselineWindow(BaselineWindow* window);
bool MakeBaselineCurrent(const BaselineWindow& window);

// Viewport, projection, GL defaults and the scene's one-time state, textures
// read from the two files in the working directory. Needs the context current.
void BaselineInitScene();
void BaselineDeleteTextures();

// The spin angle the next frame advances from (0 at start).
void SetBaselineAngle(float degrees);

// One frame without its swap: clear, camera, spin, floor marked and painted
// through the stencil, the shadow, the lit cube.
void BaselineDrawFrame();
