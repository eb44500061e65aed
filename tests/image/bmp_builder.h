// Crafted BMP files, byte by byte, for the reader's tests and the fuzz seeds:
// any header value can be set to anything, honest or not. Standalone (no
// platform types), so the seed writer can use it without the platform layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<std::uint8_t> Bytes;

struct BmpFile {
    std::uint16_t signature = 19778; // "BM"
    std::uint32_t fileSize = 0;      // written as given; the reader ignores it
    std::uint32_t offBits = 54;
    std::uint32_t infoSize = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t clrUsed = 0;
    Bytes gap;   // between the info header (byte 54) and the block
    Bytes block; // the pixel block as stored
};

// Fill bytes of crafted rows: not 0, so that a reader that touches them shows.
const std::uint8_t kFillByte = 0xE7;

// The colour of pixel x in stored row `row` (0 = first in the file); red and
// blue always differ, so a missing or misplaced exchange is visible.
struct Rgb {
    std::uint8_t r, g, b;
};
Rgb TestColour(int x, int row);

std::uint32_t RowStride24(std::int32_t width);

// An honest 24-bit uncompressed file: rows of TestColour pixels stored
// blue-green-red, filled to 4 bytes, biSizeImage = stride x |height|.
BmpFile Bmp24(std::int32_t width, std::int32_t height);

// What the reader must give for Bmp24(width, height): the same layout, every
// pixel red-green-blue, fill bytes as stored.
Bytes ExpectedRgb24(std::int32_t width, std::int32_t height);

// The file's bytes: 14-byte file header, 40-byte info header, gap, block.
Bytes Serialise(const BmpFile& file);

void PutLE32(Bytes* bytes, std::size_t at, std::uint32_t value);

bool WriteBytes(const std::string& path, const Bytes& bytes);
