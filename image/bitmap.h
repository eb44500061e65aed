// 24-bit BMP files into heap pixel buffers (malloc, the caller frees), and GL
// textures made from them. The reader is the program's only outside input: a
// malformed or hostile file gives null, never a crash or an oversized allocation.
#pragma once

#include "win32.h"

#include <GL/gl.h>

#include <cstddef>

unsigned char* LoadBitmapFile(const char* fileName, BITMAPINFOHEADER* bitmapInfoHeader);
unsigned char* LoadBitmapRGBA(const char* fileName, BITMAPINFOHEADER* bitmapInfoHeader);

// True when a buffer of bufferSize bytes holds everything GL reads for a
// 24-bit, uncompressed, bottom-up image of the record's width and height.
// The image's rows are exactly the ones the reader converts one by one, so an
// upload it allows is never out of step.
bool TextureUploadFits(const BITMAPINFOHEADER& header, std::size_t bufferSize);

// The reader exchanges red and blue with a byte shuffle (SSSE3) where the
// processor has one and with portable code elsewhere; both give the same bytes.
// For tests and benchmarks that compare the two: returns whether it is in use.
bool UseByteShuffle(bool wanted);

void CreateTexture(const char* fileName, GLuint* texture);
