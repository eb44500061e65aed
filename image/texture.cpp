// GL texture objects from BMP files: name, binding, repeat wrapping, linear
// filtering and one level-0 image. Relies on a current GL context and on the
// reader; it never deletes a name and sets no pixel-store state.
#include "bitmap.h"

#include <cstdlib>

void CreateTexture(const char* fileName, GLuint* texture)
{
    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);

    BITMAPINFOHEADER header = {};
    unsigned char* pixels = LoadBitmapFile(fileName, &header);

    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);

    // A block shorter than what GL reads, or one that is not 24-bit uncompressed
    // (palette, RLE, 32-bit), is treated like a missing file: the texture keeps
    // no image rather than showing bytes from past the buffer or garbage colours.
    if (pixels && TextureUploadFits(header, header.biSizeImage))
        glTexImage2D(GL_TEXTURE_2D, 0, 3, header.biWidth, header.biHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);

    std::free(pixels);
}
