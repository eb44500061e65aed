// The demo's frames drawn on its real window for the tools that read one back:
// the window made as WinMain makes it, the scene set up, then DrawFrame.
#pragma once

#include <functional>

// Draws `frames` frames; `grab(width, height)` runs inside the last one's
// SwapBuffers, before the buffers are presented, with its context current.
// False, said on stderr under the tool's name, when the window cannot be made
// or the last frame never reached its swap.
bool DrawDemoFrames(const char* tool, int frames, const std::function<void(int width, int height)>& grab);
