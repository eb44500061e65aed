// Byte-by-byte BMP writer for tests and fuzz seeds; little-endian by hand, so
// the files are the same on every host. Writes what it is told, valid or not.
#include "bmp_builder.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Builds BMP images in memory, turns them into file bytes and writes them out. Bmp24 fills a
// BmpFile whose sizes agree with its block, Serialise lays out headers, gap and block in file
// order, and WriteBytes stores the result; between those steps a caller may change the fields, or
// patch the finished bytes with PutLE32. The stored block and the expected pixels come from the
// same loop with red and blue exchanged, so both share stride and fill.
void Put16(Bytes* out, std::uint16_t value)
{
    out->push_back(static_cast<std::uint8_t>(value));
    out->push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Bytes* out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<std::uint8_t>(value >> shift));
}

} // namespace

Rgb TestColour(int x, int row)
{
    return Rgb{static_cast<std::uint8_t>(10 + 7 * x + row), static_cast<std::uint8_t>(100 + x + 3 * row),
               static_cast<std::uint8_t>(201 + 2 * x + 5 * row)};
}

std::uint32_t RowStride24(std::int32_t width)
{
    // Rounds the three bytes per pixel up to a multiple of 4: width 5 gives (15 + 3) / 4 * 4 = 16,
    // width 4 stays at 12.
    return (3u * static_cast<std::uint32_t>(width) + 3u) / 4u * 4u;
}

static Bytes Block24(std::int32_t width, std::int32_t height, bool redFirst)
{
    const int rows = height < 0 ? -height : height;
    Bytes block;
    for (int row = 0; row < rows; ++row) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = TestColour(x, row);
            block.push_back(redFirst ? c.r : c.b);
            block.push_back(c.g);
            block.push_back(redFirst ? c.b : c.r);
        }
        // Starts at the end of the pixel bytes, so width 5 gets one fill byte (15 to 16) and width
        // 4 none.
        for (std::uint32_t pad = 3u * static_cast<std::uint32_t>(width); pad < RowStride24(width); ++pad)
            block.push_back(kFillByte);
    }
    return block;
}

BmpFile Bmp24(std::int32_t width, std::int32_t height)
{
    BmpFile file;
    file.width = width;
    file.height = height;
    file.block = Block24(width, height, false);
    file.sizeImage = static_cast<std::uint32_t>(file.block.size());
    file.fileSize = 54 + file.sizeImage;
    return file;
}

Bytes ExpectedRgb24(std::int32_t width, std::int32_t height)
{
    return Block24(width, height, true);
}

Bytes Serialise(const BmpFile& file)
{
    Bytes out;
    Put16(&out, file.signature);
    Put32(&out, file.fileSize);
    Put16(&out, 0);
    Put16(&out, 0);
    Put32(&out, file.offBits);
    Put32(&out, file.infoSize);
    Put32(&out, static_cast<std::uint32_t>(file.width));
    Put32(&out, static_cast<std::uint32_t>(file.height));
    Put16(&out, file.planes);
    Put16(&out, file.bitCount);
    Put32(&out, file.compression);
    Put32(&out, file.sizeImage);
    Put32(&out, 2835); // 72 dpi
    Put32(&out, 2835);
    Put32(&out, file.clrUsed);
    Put32(&out, 0);
    out.insert(out.end(), file.gap.begin(), file.gap.end());
    out.insert(out.end(), file.block.begin(), file.block.end());
    return out;
}

void PutLE32(Bytes* bytes, std::size_t at, std::uint32_t value)
{
    // Overwrites four bytes in place and never grows the vector, so at + 3 must lie inside it.
    for (int i = 0; i < 4; ++i)
        (*bytes)[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // One item of the full size makes fwrite return 1 only for a complete write; an empty vector
    // would return 0, hence the separate test.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    // Closes first, so the handle is released after a failed write too, and an error while
    // flushing counts as failure.
    return std::fclose(file) == 0 && written;
}
