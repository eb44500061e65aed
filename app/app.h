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

// The spin step as a pure function: 0.8 degrees added in single precision,
// 360 or more starts again at 0.
float NextAngle(float angle);
