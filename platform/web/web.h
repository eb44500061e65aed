// Inside the web back end: the calls into its browser side (library_web.js)
// and the one window that owns the page's canvas. Only the back end's own
// files include it.
#pragma once

#include "layer.h"

extern "C" {
int umbracast_web_start(void);
int umbracast_web_take_close(void);
void umbracast_web_show_line(const char* text);
// The program's name as the page gave it, NUL-terminated within size bytes.
void umbracast_web_program_name(char* buffer, int size);
void umbracast_web_set_title(const char* title);
int umbracast_web_create_context(int width, int height, int alpha, int depth, int stencil);
void umbracast_web_buffer_bits(int* alphaBits, int* depthBits, int* stencilBits);
int umbracast_web_make_current(int current);
void umbracast_web_before_swap(int frame);
void umbracast_web_next_frame(int idle);
void umbracast_web_exit(int code);
unsigned umbracast_web_ticks(void);
void umbracast_web_screen_size(int* width, int* height);
}

namespace layer {

// The window record whose native window is the page's canvas, or -1.
extern int g_canvasSlot;

// Lets the browser run until its next animation frame; `idle`: the program
// drew nothing, so a frame's time will do too.
void WaitForFrame(bool idle);

} // namespace layer
