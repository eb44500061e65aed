// Draws the demo's frames on the real window and writes the last one's colour
// and stencil, read from the back buffer just before its swap, as PREFIX.ppm
// (RGB) and PREFIX.pgm (stencil values), top row first: the native frame the
// browser's frame is compared against. Relies on the platform layer's
// before-swap hook (Linux only) and on the textures in the working directory (a
// missing one is drawn as the demo draws it); shows no message box.
#include "demo_frames.h"
#include "test_seam.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// GL's rows start at the bottom, the files' at the top.
bool WriteNetpbm(const std::string& path, const char* magic, int width, int height, int channels,
                 const std::vector<unsigned char>& bottomUp)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fprintf(file, "%s\n%d %d\n255\n", magic, width, height) > 0;
    const size_t row = static_cast<size_t>(width) * channels;
    for (int y = height - 1; y >= 0 && written; --y)
        written = std::fwrite(&bottomUp[static_cast<size_t>(y) * row], 1, row, file) == row;
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc == 3 ? std::atoi(argv[2]) : 60;
    if ((argc != 2 && argc != 3) || frames < 1) {
        std::fprintf(stderr, "usage: frame_dump PREFIX [FRAMES] (default 60; run from the folder with the textures)\n");
        return 2;
    }
    SeamSetMessageBoxResponder([](const char* text, const char*, UINT) {
        std::fprintf(stderr, "frame_dump: message box: %s\n", text);
        return IDNO;
    });
    int width = 0, height = 0;
    std::vector<unsigned char> colour, stencil;
    if (!DrawDemoFrames("frame_dump", frames, [&](int w, int h) {
            width = w;
            height = h;
            colour.resize(static_cast<size_t>(width) * height * 3);
            stencil.resize(static_cast<size_t>(width) * height);
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, colour.data());
            glReadPixels(0, 0, width, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
        }))
        return 1;

    const std::string prefix = argv[1];
    if (!WriteNetpbm(prefix + ".ppm", "P6", width, height, 3, colour) ||
        !WriteNetpbm(prefix + ".pgm", "P5", width, height, 1, stencil)) {
        std::fprintf(stderr, "frame_dump: cannot write %s.ppm and .pgm\n", argv[1]);
        return 1;
    }
    return 0;
}
