// Draws the demo's frames on the real window and writes the last one, read
// from the back buffer just before its swap, as a PNG: the README's picture.
// Given a second file, it also writes that frame's colour and stencil buffers
// raw, so that two builds of the demo (native, and Windows under Wine) can be
// compared byte for byte. Relies on the test seam's before-swap hook and on
// the two textures in the working directory; shows no message box and handles
// no input.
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

// The raw buffers: width x height RGB bytes, then width x height stencil
// bytes, both bottom row first as GL reads them. Alpha is left out: a pixel
// format may have alpha bits or none, and nothing of the demo reads them.
bool WriteBuffers(const char* path, const std::vector<unsigned char>& rgb, const std::vector<unsigned char>& stencil)
{
    FILE* file = std::fopen(path, "wb");
    bool written = file && std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size() &&
                   std::fwrite(stencil.data(), 1, stencil.size(), file) == stencil.size();
    written = file && std::fclose(file) == 0 && written;
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: snapshot OUTPUT.png [BUFFERS] (run from the folder with marble.bmp and "
                             "cubetexture.bmp; BUFFERS gets the frame's RGB, then its stencil, raw)\n");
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
    std::vector<unsigned char> stencil(static_cast<size_t>(width) * height);
    bool grabbed = false;
    for (int frame = 1; frame <= kFrames; ++frame) {
        if (frame == kFrames) {
            SeamSetBeforeSwap([&](HDC) {
                glReadBuffer(GL_BACK);
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
                glReadPixels(0, 0, width, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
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
    // Another size is another frame: neither the README's nor comparable.
    if (width != 640 || height != 480) {
        std::fprintf(stderr, "snapshot: the client area is %d x %d, not 640 x 480\n", width, height);
        return 1;
    }

    // GL's rows start at the bottom, a PNG's at the top.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(argv[1], width, height, 3, pixels.data(), width * 3)) {
        std::fprintf(stderr, "snapshot: cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 3 && !WriteBuffers(argv[2], pixels, stencil)) {
        std::fprintf(stderr, "snapshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
