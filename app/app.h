// The demo's top level: the one window object, the idle message loop, the
// window procedure and the shadowed frame.
#pragma once

#include "win32.h"

class GLContextWindow;

extern GLContextWindow* g_window;
extern bool g_done;
extern float g_angle;

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);
LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
void DrawFrame();

// The passes of DrawFrame, in the order it runs them, so that a tool can look
// at the buffers between them. Each hands on the state the next one expects;
// called in any other order they draw nonsense.
// Clears colour, depth and stencil, places the camera, advances g_angle.
void BeginFrame();
// Stencil 1 on the floor's pixels; colour and depth untouched.
void MarkFloor();
// The lit, textured floor where the stencil is 1.
void PaintFloor();
// The cube flattened onto the floor, half-black, where the stencil is 1,
// raising it to 2.
void DrawShadow();
// The lit, textured cube, stencil test off.
void DrawLitCube();

// The spin step as a pure function: 0.8 degrees added in single precision,
// 360 or more starts again at 0.
float NextAngle(float angle);
