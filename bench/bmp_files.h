// Bitmap helpers of the benchmarks, independent of the demo's reader: writing a
// 24-bit test file, the least work any loader must do to read one (the floor),
// the least pass over its block, and the byte exchange the baseline scene
// needs. No validation beyond that.
#pragma once

#include <cstddef>

// A bottom-up 24-bit uncompressed BMP of width x height (width a multiple of 4,
// so rows carry no fill bytes) with a deterministic colour pattern.
bool WriteBitmapFile(const char* path, int width, int height);

struct FloorBitmap {
    unsigned char* m_pixels; // malloc'd, the caller frees; null on failure
    int m_width;
    int m_height;
    std::size_t m_size;
};

// Headers, a seek to the pixel block and one read of it; bytes stay as stored.
FloorBitmap FloorLoadBitmap(const char* path);

// Blue-green-red into red-green-blue, group by group.
void SwapRedBlue(unsigned char* bytes, std::size_t size);

// Inverts every byte in place: the least work any in-place conversion of a
// block does (each byte read and written once), for a lower bound beside the floor.
void InvertBytes(unsigned char* bytes, std::size_t size);
