// Writes the bitmap fuzzer's seed corpus into the directory given: honest
// files of each row layout, other kinds declared honestly, and a few broken
// ones, all made by the tests' own BMP builder.
#include "bmp_builder.h"

#include <cstdio>
#include <string>

namespace {

// Builds a BMP of any bit count and compression around a ready pixel block. The palette is filler
// of one repeated byte, and the declared image size is taken from the block, so the two agree.
BmpFile Other(std::int32_t width, std::int32_t height, std::uint16_t bitCount, std::uint32_t compression,
              const Bytes& block, std::size_t paletteBytes)
{
    BmpFile file;
    file.width = width;
    file.height = height;
    file.bitCount = bitCount;
    file.compression = compression;
    file.gap.assign(paletteBytes, 0x40);
    // Pixel data starts after the 14-byte file header, the 40-byte info header and the palette: 54
    // + 1024 = 1078 for 256 four-byte entries.
    file.offBits = static_cast<std::uint32_t>(54 + paletteBytes);
    file.block = block;
    file.sizeImage = static_cast<std::uint32_t>(block.size());
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bitmap_fuzz_seeds <corpus directory>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    struct Seed {
        const char* name;
        Bytes bytes;
    };
    BmpFile sizeZero = Bmp24(4, 2);
    sizeZero.sizeImage = 0;
    // Four 3-byte pixels fill a 12-byte row without padding; the extra byte makes block and
    // declared size both 13.
    BmpFile plusOne = Bmp24(4, 1);
    plusOne.block.push_back(0x55);
    plusOne.sizeImage = 13;
    BmpFile longer = Bmp24(5, 2);
    // 108 is the usual 40 plus the 68 gap bytes, so the pixel offset must move by 68 too.
    longer.infoSize = 108;
    longer.gap.assign(68, 0);
    longer.offBits = 54 + 68;
    BmpFile lastRowCut = Bmp24(5, 3); // the last row without its fill byte
    // A row of 5 pixels takes 15 bytes, padded to 16, so exactly one byte can go without losing a
    // pixel.
    lastRowCut.sizeImage -= 1;
    lastRowCut.block.pop_back();
    BmpFile hugeSize = Bmp24(4, 2);
    // Only the declared size changes; the block stays small.
    hugeSize.sizeImage = 0xFFFFFFFFu;
    // Named because the truncated seed needs both iterators from one object. Its 30 bytes end 16
    // bytes into the info header, just after the bit count.
    const Bytes honest = Serialise(Bmp24(3, 2));

    const Seed seeds[] = {
        {"w1_bottom_up", Serialise(Bmp24(1, 3))},
        {"w3_bottom_up", honest},
        {"w4_bottom_up", Serialise(Bmp24(4, 4))},
        {"w5_top_down", Serialise(Bmp24(5, -3))},
        {"w13_bottom_up", Serialise(Bmp24(13, 2))},
        {"w7_bottom_up", Serialise(Bmp24(7, 3))},
        {"w37_bottom_up", Serialise(Bmp24(37, 3))},
        {"last_row_without_fill", Serialise(lastRowCut)},
        {"size_zero", Serialise(sizeZero)},
        {"size_3k_plus_1", Serialise(plusOne)},
        {"longer_header", Serialise(longer)},
        {"palettized", Serialise(Other(4, 2, 8, 0, Bytes{0, 1, 2, 3, 4, 5, 6, 7}, 1024))},
        {"rle8", Serialise(Other(3, 1, 8, 1, Bytes{2, 9, 0, 0, 0, 1}, 1024))},
        {"bits32", Serialise(Other(2, 1, 32, 0, Bytes{1, 2, 3, 4, 5, 6, 7, 8}, 0))},
        {"huge_size_tiny_file", Serialise(hugeSize)},
        {"truncated_info_header", Bytes(honest.begin(), honest.begin() + 30)},
    };
    for (const Seed& seed : seeds) {
        const std::string path = dir + seed.name + ".bmp";
        // The first failed write ends the run with 1, leaving earlier seeds in place; wrong usage
        // returns 2.
        if (!WriteBytes(path, seed.bytes)) {
            std::fprintf(stderr, "bitmap_fuzz_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
