// bitmap.h: BMP files into pixel buffers, and GL textures made from them.
//
//     BITMAPINFOHEADER info;
//     unsigned char* rgb = LoadBitmapFile("marble.bmp", &info);
//     if (rgb && TextureUploadFits(info, info.biSizeImage))
//         ... info.biWidth x info.biHeight pixels, laid out as below ...
//     free(rgb);
//
// Buffers come from malloc and belong to the caller, who releases them with
// free. Failure is a null result and nothing else: no message, no error code.
// The reader is made for the program's only outside input: a malformed or
// hostile file gives null, never a crash, a read past a buffer or an
// allocation larger than the file.
#pragma once

#include "win32.h"

#include <GL/gl.h>

#include <cstddef>

// Reads a BMP file's pixel block into a new buffer.
//
// fileName: the file's path (a relative one from the working directory). A
//     FIFO or a pipe (a shell's <(cat file)) is read as it delivers, no further
//     than the block, and gives what the same file gives from the disk.
// bitmapInfoHeader: receives the file's 40-byte info header (BITMAPINFOHEADER:
//     biWidth, biHeight, biBitCount, biCompression, biSizeImage, ..., each the
//     number the file stores little-endian, held in the processor's own order)
//     as soon as the file proves to be a BMP, so also when the call fails
//     after that; a file that ends inside the header leaves the bytes it lacks
//     0. Left untouched when the file cannot be opened or does not begin with "BM".
//
// Returns biSizeImage bytes: the block that starts bfOffBits bytes into the
// file (whatever lies between the headers and it is skipped), with the first
// and third byte of each pixel exchanged, so that a 24-bit file's blue, green,
// red come out red, green, blue. For a 24-bit uncompressed file (biBitCount 24,
// biCompression BI_RGB) the layout is the file's:
//   - rows bottom row first (top row first when biHeight is negative);
//   - each row 3 x biWidth bytes of R, G, B, then 0 to 3 fill bytes (as read)
//     up to stride = (3 x biWidth + 3) / 4 x 4 bytes; row r starts at r x stride.
// A biSizeImage of 0 gives a valid buffer of no bytes (free it too).
//
// Reads more than 24-bit files: any file with the "BM" signature whose block
// lies inside it is returned, palettes, bit fields and run-length codes
// undecoded, every whole 3-byte group from the block's start exchanged. What
// you got is a 24-bit, bottom-up image with all its rows exactly when
// TextureUploadFits(*bitmapInfoHeader, bitmapInfoHeader->biSizeImage) is true.
//
// Returns null when the file cannot be opened or read, is shorter than its
// two headers, does not begin with "BM", or its block (bfOffBits and
// biSizeImage bytes) does not lie inside the file; or when memory runs out.
// No buffer is larger than the file (for a FIFO or a pipe: than 256 KiB or
// twice what it delivered), whatever its headers claim.
unsigned char* LoadBitmapFile(const char* fileName, BITMAPINFOHEADER* bitmapInfoHeader);

// LoadBitmapFile, then each 3-byte pixel widened to 4 bytes: R, G, B and an
// alpha byte that makes pure black the colour key (0 for (0, 0, 0), 255 for
// every other colour).
//
// Returns (biSizeImage x 4) / 3 bytes, rounded down. For a 24-bit uncompressed
// file whose block holds all its rows, the rows come packed without fill: row
// r starts at r x 4 x biWidth, in the file's row order. Otherwise every whole
// 3-byte group from the block's start is widened. The bytes after the last
// widened one are 0.
//
// Returns null as LoadBitmapFile does (the record filled as it fills it), and
// when the widened size does not fit in memory.
unsigned char* LoadBitmapRGBA(const char* fileName, BITMAPINFOHEADER* bitmapInfoHeader);

// True when a buffer of bufferSize bytes holds a whole 24-bit, uncompressed,
// bottom-up image of the record's size: biBitCount 24, biCompression BI_RGB,
// biWidth > 0, biHeight > 0, and bufferSize at least (biHeight - 1) x stride
// + 3 x biWidth, which is all GL reads of it (the last row's fill may be
// missing). Looks at nothing but its arguments. For LoadBitmapFile's buffer,
// an upload it allows has every pixel in red, green, blue order.
bool TextureUploadFits(const BITMAPINFOHEADER& header, std::size_t bufferSize);

// The reader exchanges red and blue with the widest byte permute the processor
// has, chosen at run time: 64 bytes at once (AVX-512 VBMI), 32 (AVX2), 16
// (SSSE3), or portable code; all give the same bytes. For tests and benchmarks
// that compare them: switches to `exchange` and returns true when the processor
// has it, else changes nothing and returns false. Widest is the run-time choice.
enum class BitmapExchange { Portable, Ssse3, Avx2, Avx512Vbmi, Widest };
bool UseBitmapExchange(BitmapExchange exchange);
// The form of 1.0.0: true for the widest exchange, false for the portable
// code; returns whether an exchange other than the portable one is in use.
bool UseByteShuffle(bool wanted);

// Makes a GL texture object from a BMP file. Needs a current GL context.
//
// Always generates a new name into *texture and leaves it bound to
// GL_TEXTURE_2D; sets GL_TEXTURE_WRAP_S and _T to GL_REPEAT and the minifying
// and magnifying filters to GL_LINEAR (no mipmaps). Then, when LoadBitmapFile
// gives a buffer that TextureUploadFits, uploads it as the one image, level 0:
// internal format 3 (RGB), biWidth x biHeight texels, GL_RGB and
// GL_UNSIGNED_BYTE, the file's first stored row (the picture's bottom) at
// t = 0. The rows are unpacked at GL's current pixel-store state, which must
// be GL's initial one (GL_UNPACK_ALIGNMENT 4, as BMP rows are laid out).
// The pixel buffer is freed before it returns.
//
// Nothing tells you whether an image was given: a missing or refused file, or
// an image GL will not take (a side larger than GL_MAX_TEXTURE_SIZE, or not a
// power of two on a GL 1.1 implementation), leaves the named texture without
// one, and what is drawn with it shows its untextured colour. Check the file
// first with LoadBitmapFile and TextureUploadFits, or ask GL afterwards
// (GL_TEXTURE_WIDTH of level 0 is 0 without an image).
//
// Never deletes a name, not even one *texture held before: release it with
// glDeleteTextures yourself, as every name this gives.
void CreateTexture(const char* fileName, GLuint* texture);
