// The upload-size decision alone: GL reads (height - 1) x stride + 3 x width
// bytes of a 24-bit uncompressed bottom-up image, and not one byte more.
#include "bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct FitCase {
    const char* name;
    std::int32_t width, height;
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::size_t bufferSize;
    bool fits;
};

const std::size_t kHuge = std::numeric_limits<std::size_t>::max();

const FitCase kCases[] = {
    {"Exact256", 256, 256, 24, 0, 256 * 256 * 3, true},
    {"OneByteShort256", 256, 256, 24, 0, 256 * 256 * 3 - 1, false},
    // 5 wide: stride 16, the last row read only to its 15th byte.
    {"LastRowNeedsNoFill", 5, 3, 24, 0, 2 * 16 + 15, true},
    {"LastRowOneShort", 5, 3, 24, 0, 2 * 16 + 14, false},
    {"OnePixel", 1, 1, 24, 0, 3, true},
    {"EmptyBuffer", 4, 4, 24, 0, 0, false},
    {"PalettizedEvenIfBigEnough", 4, 4, 8, 0, kHuge, false},
    {"ThirtyTwoBitEvenIfBigEnough", 4, 4, 32, 0, kHuge, false},
    {"RunLengthEvenIfBigEnough", 4, 4, 24, 1, kHuge, false},
    {"TopDownHeight", 4, -4, 24, 0, kHuge, false},
    {"ZeroWidth", 0, 4, 24, 0, kHuge, false},
    {"ZeroHeight", 4, 0, 24, 0, kHuge, false},
    {"NegativeWidth", -4, 4, 24, 0, kHuge, false},
    // Computed in 32 bits these wrap to a small number and would pass.
    {"HugeSidesDoNotWrap", 0x7FFFFFFF, 0x7FFFFFFF, 24, 0, std::size_t(1) << 32, false},
    {"ProductOfTwoTo32DoesNotWrap", 0x40000000, 4, 24, 0, 64, false},
    {"HugeSidesFitAHugeBuffer", 0x7FFFFFFF, 0x7FFFFFFF, 24, 0, kHuge, true},
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

class UploadFits : public testing::TestWithParam<FitCase> {};

TEST_P(UploadFits, DecidesFromSizeAndKind)
{
    const FitCase& c = GetParam();
    BITMAPINFOHEADER header = {};
    header.biSize = 40;
    header.biWidth = c.width;
    header.biHeight = c.height;
    header.biPlanes = 1;
    header.biBitCount = c.bitCount;
    header.biCompression = c.compression;
    EXPECT_EQ(c.fits, TextureUploadFits(header, c.bufferSize))
        << c.width << " x " << c.height << ", " << c.bitCount << " bits, compression " << c.compression << ", buffer "
        << c.bufferSize;
}

INSTANTIATE_TEST_SUITE_P(Cases, UploadFits, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

} // namespace
