// Draws the demo's frames on the real window and writes the last one, read
// from the back buffer just before its swap, as a PNG: the README's picture.
// Relies on the platform layer's before-swap hook (Linux only) and on the two
// textures in the working directory; shows no message box and handles no input.
#include "app.h"
#include "glwindow.h"
#include "scene.h"
#include "test_seam.h"

#include <GL/gl.h>

#include <cstdio>
#include <vector>

#include <stb/stb_image_write.h>

namespace {

// 60 frames: the cube has turned 48 degrees, its shadow reaching past the floor.
const int kFrames = 60;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: snapshot OUTPUT.png (run from the folder with marble.bmp and cubetexture.bmp)\n");
        return 2;
    }
    if (!g_window->Create("Tovik's Umbracast", 640, 480, 32, false, false, GetModuleHandleA(nullptr), WndProc)) {
        std::fprintf(stderr, "snapshot: %s\n", g_window->ErrorText());
        return 1;
    }
    InitScene();

    const int width = g_window->m_width;
    const int height = g_window->m_height;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    bool grabbed = false;
    for (int frame = 1; frame <= kFrames; ++frame) {
        if (frame == kFrames) {
            SeamSetBeforeSwap([&](HDC) {
                glReadBuffer(GL_BACK);
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
                grabbed = true;
            });
        }
        DrawFrame();
    }
    SeamSetBeforeSwap(nullptr);
    if (!grabbed) {
        std::fprintf(stderr, "snapshot: the frame was never presented\n");
        return 1;
    }

    // GL's rows start at the bottom, a PNG's at the top.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(argv[1], width, height, 3, pixels.data(), width * 3)) {
        std::fprintf(stderr, "snapshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
