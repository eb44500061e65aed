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
bool TextureUploadFits(const BITMAPINFOHEADER& header, std::size_t bufferSize);

void CreateTexture(const char* fileName, GLuint* texture);
