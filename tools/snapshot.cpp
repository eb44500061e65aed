// Draws the demo's frames on the real window and writes the last one, read
// from the back buffer just before its swap, as a PNG: the README's picture.
// Relies on the platform layer's before-swap hook (Linux only) and on the two
// textures in the working directory; shows no message box and handles no input.
#include "demo_frames.h"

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
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    if (!DrawDemoFrames("snapshot", kFrames, [&](int w, int h) {
            width = w;
            height = h;
            pixels.resize(static_cast<size_t>(width) * height * 3);
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        }))
        return 1;

    // GL's rows start at the bottom, a PNG's at the top.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(argv[1], width, height, 3, pixels.data(), width * 3)) {
        std::fprintf(stderr, "snapshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
