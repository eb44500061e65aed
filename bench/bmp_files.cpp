// Test bitmaps and the floor loader of the benchmarks. Relies on the C stream
// functions only; the floor trusts the file (it is only ever given files that
// WriteBitmapFile or the texture tool made).
#include "bmp_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const std::size_t kFileHeaderSize = 14;
const std::size_t kInfoHeaderSize = 40;

void Put16(unsigned char* at, std::uint32_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void Put32(unsigned char* at, std::uint32_t value)
{
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

std::uint32_t Get32(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

} // namespace

bool WriteBitmapFile(const char* path, int width, int height)
{
    if (width <= 0 || height <= 0 || width % 4 != 0)
        return false;
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    const std::size_t block = row * static_cast<std::size_t>(height);
    unsigned char headers[kFileHeaderSize + kInfoHeaderSize] = {};
    headers[0] = 'B';
    headers[1] = 'M';
    Put32(headers + 2, static_cast<std::uint32_t>(sizeof headers + block));
    Put32(headers + 10, static_cast<std::uint32_t>(sizeof headers));
    unsigned char* info = headers + kFileHeaderSize;
    Put32(info, kInfoHeaderSize);
    Put32(info + 4, static_cast<std::uint32_t>(width));
    Put32(info + 8, static_cast<std::uint32_t>(height));
    Put16(info + 12, 1);
    Put16(info + 14, 24);
    Put32(info + 20, static_cast<std::uint32_t>(block));

    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(headers, sizeof headers, 1, file) == 1;
    std::vector<unsigned char> line(row);
    for (int y = 0; ok && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            line[3 * x] = static_cast<unsigned char>(x ^ y);
            line[3 * x + 1] = static_cast<unsigned char>(x + y);
            line[3 * x + 2] = static_cast<unsigned char>(y * 3);
        }
        ok = std::fwrite(line.data(), row, 1, file) == 1;
    }
    return std::fclose(file) == 0 && ok;
}

FloorBitmap FloorLoadBitmap(const char* path)
{
    FloorBitmap result = {nullptr, 0, 0, 0};
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return result;
    // Unbuffered: the headers are one read, the seek one lseek, the block one read
    // straight into its buffer, and nothing is read twice.
    std::setvbuf(file, nullptr, _IONBF, 0);
    unsigned char headers[kFileHeaderSize + kInfoHeaderSize];
    if (std::fread(headers, sizeof headers, 1, file) == 1 && headers[0] == 'B' && headers[1] == 'M' &&
        std::fseek(file, static_cast<long>(Get32(headers + 10)), SEEK_SET) == 0) {
        const unsigned char* info = headers + kFileHeaderSize;
        const std::size_t size = Get32(info + 20);
        unsigned char* pixels = static_cast<unsigned char*>(std::malloc(size ? size : 1));
        if (pixels && std::fread(pixels, 1, size, file) == size) {
            result.m_pixels = pixels;
            result.m_width = static_cast<int>(Get32(info + 4));
            result.m_height = static_cast<int>(Get32(info + 8));
            result.m_size = size;
        } else {
            std::free(pixels);
        }
    }
    std::fclose(file);
    return result;
}

void SwapRedBlue(unsigned char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i + 3 <= size; i += 3) {
        const unsigned char blue = bytes[i];
        bytes[i] = bytes[i + 2];
        bytes[i + 2] = blue;
    }
}

void InvertBytes(unsigned char* bytes, std::size_t size)
{
    // A plain loop: the Release build vectorises it to full-width loads and stores.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(~bytes[i]);
}
