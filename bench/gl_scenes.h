// The two scenes of the GL benchmarks, in one process: the demo's window object
// created and set up as WinMain does it, and the SDL2 baseline beside it, not
// overlapping. Needs a display and the two textures in the working directory.
#pragma once

#include <SDL.h>

#include <string>

// False with a sentence in *error when a window, a context or a texture file is missing.
bool OpenBothScenes(std::string* error);

bool UseUmbracast(); // makes the demo's context current through the platform layer
bool UseBaseline();

// One pass of the demo's loop: PeekMessageA, then the message handled as WinMain
// handles it, or DrawFrame when the queue was empty. True when it drew a frame.
bool UmbracastPass();
// The same pass on SDL2 directly: SDL_PollEvent, or the baseline frame and its swap.
bool BaselinePass();

SDL_Window* BaselineSdlWindow();
// The SDL window behind the demo's window, taken from SDL while its context is current.
SDL_Window* UmbracastSdlWindow();

// Draws one frame of each at the same angle and compares the back buffers read
// before the swap: a baseline that drew less would make every ratio a lie. False
// with the count of differing pixels in *detail when they differ.
bool ScenesDrawTheSame(std::string* detail);

// Renderer, visual and buffer sizes of both contexts, for the report's context lines.
std::string DescribeScenes();
