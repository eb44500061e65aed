// The reader over crafted files: honest ones of every row layout, other kinds
// of BMP declared honestly, and broken ones (truncated, lying sizes and
// offsets). Each gives null or exact bytes, and the record it must.
#include "bitmap.h"
#include "bmp_builder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const std::uint8_t kSentinel = 0xA5; // what the caller's record held before the call

std::string TempFile(const std::string& tag)
{
    return testing::TempDir() + "umbracast_bitmap_" + std::to_string(getpid()) + "_" + tag + ".bmp";
}

struct ReaderCase {
    std::string name;
    Bytes file;
    bool loads;
    Bytes expected;       // the buffer's bytes when it loads
    bool recordFromFile;  // else the record stays untouched
    bool missing = false; // no file at all
};

// Names, not bytes, in test listings and failure reports.
void PrintTo(const ReaderCase& c, std::ostream* os)
{
    *os << c.name;
}

ReaderCase Loads(const std::string& name, const BmpFile& file, const Bytes& expected)
{
    return ReaderCase{name, Serialise(file), true, expected, true};
}

ReaderCase Refused(const std::string& name, const Bytes& file, bool recordFromFile)
{
    return ReaderCase{name, file, false, Bytes(), recordFromFile};
}

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Truncated(const Bytes& file, std::size_t length)
{
    return Bytes(file.begin(), file.begin() + static_cast<long>(std::min(length, file.size())));
}

std::vector<ReaderCase> HonestFiles()
{
    std::vector<ReaderCase> cases;
    for (int width : {1, 2, 3, 4, 5, 13, 16, 256}) {
        const std::string w = std::to_string(width);
        cases.push_back(Loads("BottomUpWidth" + w, Bmp24(width, 3), ExpectedRgb24(width, 3)));
        cases.push_back(Loads("TopDownWidth" + w, Bmp24(width, -3), ExpectedRgb24(width, -3)));
    }

    BmpFile empty = Bmp24(4, 2);
    empty.sizeImage = 0;
    cases.push_back(Loads("SizeImageZeroGivesEmptyBuffer", empty, Bytes()));

    BmpFile atEnd = Bmp24(4, 2);
    atEnd.offBits = static_cast<std::uint32_t>(54 + atEnd.block.size());
    atEnd.sizeImage = 0;
    cases.push_back(Loads("EmptyBlockAtTheVeryEndOfTheFile", atEnd, Bytes()));

    BmpFile plusOne = Bmp24(4, 1);
    plusOne.block.push_back(0x55);
    plusOne.sizeImage = 13;
    cases.push_back(Loads("SizeThreeKPlusOneLeavesLastByte", plusOne, Concat(ExpectedRgb24(4, 1), {0x55})));

    BmpFile plusTwo = Bmp24(4, 1);
    plusTwo.block.insert(plusTwo.block.end(), {0x55, 0x66});
    plusTwo.sizeImage = 14;
    cases.push_back(Loads("SizeThreeKPlusTwoLeavesLastTwoBytes", plusTwo, Concat(ExpectedRgb24(4, 1), {0x55, 0x66})));

    BmpFile palette = Bmp24(4, 2);
    palette.gap.assign(1024, 0x3C);
    palette.offBits = 54 + 1024;
    cases.push_back(Loads("OffsetBeyondHeaderSkipsColourTable", palette, ExpectedRgb24(4, 2)));

    BmpFile longer = Bmp24(5, 2);
    longer.infoSize = 108; // the record still gets only the first 40 bytes
    longer.gap.assign(68, 0x11);
    longer.offBits = 54 + 68;
    cases.push_back(Loads("LongerInfoHeaderSkipped", longer, ExpectedRgb24(5, 2)));

    // The block declares fewer bytes than its rows need: no row layout, the
    // plain group-wise exchange from the block start.
    BmpFile shortBlock = Bmp24(1, 3);
    shortBlock.sizeImage = 8;
    const Rgb p0 = TestColour(0, 0), p1 = TestColour(0, 1);
    cases.push_back(Loads("BlockShorterThanRowsExchangedGroupwise", shortBlock,
                          {p0.r, p0.g, p0.b, p1.g, p1.b, kFillByte, p1.r, kFillByte}));
    return cases;
}

// Other kinds of BMP are read all the same: every whole 3-byte group exchanged.
std::vector<ReaderCase> OtherKinds()
{
    std::vector<ReaderCase> cases;
    BmpFile indexed;
    indexed.width = 4;
    indexed.height = 2;
    indexed.bitCount = 8;
    indexed.clrUsed = 256;
    indexed.gap.assign(1024, 0x80);
    indexed.offBits = 54 + 1024;
    indexed.block = {0, 1, 2, 3, 4, 5, 6, 7};
    indexed.sizeImage = 8;
    cases.push_back(Loads("PalettizedReadGroupwise", indexed, {2, 1, 0, 5, 4, 3, 6, 7}));

    BmpFile deep;
    deep.width = 2;
    deep.height = 1;
    deep.bitCount = 32;
    deep.block = {1, 2, 3, 4, 5, 6, 7, 8};
    deep.sizeImage = 8;
    cases.push_back(Loads("ThirtyTwoBitReadGroupwise", deep, {3, 2, 1, 6, 5, 4, 7, 8}));

    BmpFile rle;
    rle.width = 3;
    rle.height = 1;
    rle.bitCount = 8;
    rle.compression = 1; // RLE8: a run of two, end of line, end of picture
    rle.gap.assign(1024, 0x80);
    rle.offBits = 54 + 1024;
    rle.block = {2, 9, 0, 0, 0, 1};
    rle.sizeImage = 6;
    cases.push_back(Loads("RunLengthReadGroupwise", rle, {0, 9, 2, 1, 0, 0}));

    BmpFile odd = Bmp24(5, 3);
    odd.compression = 1; // not the row layout: group-wise across the fill bytes
    Bytes groupwise = odd.block;
    for (std::size_t i = 0; i + 3 <= groupwise.size(); i += 3)
        std::swap(groupwise[i], groupwise[i + 2]);
    cases.push_back(Loads("CompressedTwentyFourBitReadGroupwise", odd, groupwise));
    return cases;
}

std::vector<ReaderCase> BrokenFiles()
{
    std::vector<ReaderCase> cases;
    const Bytes whole = Serialise(Bmp24(4, 2)); // 54 + 24 bytes
    for (std::size_t length : {0, 1, 13})
        cases.push_back(Refused("FileHeaderEndsAt" + std::to_string(length), Truncated(whole, length), false));
    for (std::size_t length : {14, 30, 53})
        cases.push_back(Refused("InfoHeaderEndsAt" + std::to_string(length), Truncated(whole, length), true));
    // The headers claim a block inside what is there: the short info header
    // alone must refuse the file.
    BmpFile inside = Bmp24(4, 2);
    inside.offBits = 14;
    inside.sizeImage = 4;
    cases.push_back(Refused("InfoHeaderEndsAt40WithBlockInside", Truncated(Serialise(inside), 40), true));
    for (std::size_t length : {54, 66, 77})
        cases.push_back(Refused("BlockEndsAt" + std::to_string(length), Truncated(whole, length), true));

    BmpFile gapCut = Bmp24(4, 2);
    gapCut.gap.assign(1024, 0);
    gapCut.offBits = 54 + 1024;
    cases.push_back(Refused("OffsetPastEndOfFile", Truncated(Serialise(gapCut), 600), true));

    struct Lie {
        const char* name;
        std::uint32_t offBits, sizeImage;
    };
    const Lie lies[] = {
        {"SizeImageOneBytePastEnd", 54, 25},
        {"SizeImageFourGigabytesInTinyFile", 54, 0xFFFFFFFFu},
        {"SizeImageTwoGigabytesInTinyFile", 54, 0x80000000u},
        {"OffsetFourGigabytes", 0xFFFFFFF0u, 24},
        {"OffsetPlusSizeWrapsTo32Bits", 0x80000000u, 0x80000000u},
        {"OffsetPlusSizeWrapsToSmall", 0xFFFFFFFFu, 2},
    };
    for (const Lie& lie : lies) {
        BmpFile file = Bmp24(4, 2);
        file.offBits = lie.offBits;
        file.sizeImage = lie.sizeImage;
        cases.push_back(Refused(lie.name, Serialise(file), true));
    }

    BmpFile swapped = Bmp24(4, 2);
    swapped.signature = 0x424D; // bytes "MB"
    cases.push_back(Refused("SwappedSignatureMB", Serialise(swapped), false));

    ReaderCase missing = Refused("MissingFile", Bytes(), false);
    missing.missing = true;
    cases.push_back(missing);
    return cases;
}

std::vector<ReaderCase> AllCases()
{
    std::vector<ReaderCase> all = HonestFiles();
    for (const ReaderCase& c : OtherKinds())
        all.push_back(c);
    for (const ReaderCase& c : BrokenFiles())
        all.push_back(c);
    return all;
}

// The record as it must be after the call: the file's info header bytes, zeros
// where the file ended inside it; or the caller's bytes when it never got there.
Bytes ExpectedRecord(const ReaderCase& c)
{
    Bytes record(sizeof(BITMAPINFOHEADER), kSentinel);
    if (c.recordFromFile) {
        for (std::size_t i = 0; i < record.size(); ++i)
            record[i] = 14 + i < c.file.size() ? c.file[14 + i] : 0;
    }
    return record;
}

Bytes Widened(const Bytes& rgb)
{
    Bytes rgba;
    for (std::size_t i = 0; i + 3 <= rgb.size(); i += 3) {
        rgba.insert(rgba.end(), rgb.begin() + static_cast<long>(i), rgb.begin() + static_cast<long>(i + 3));
        rgba.push_back((rgb[i] | rgb[i + 1] | rgb[i + 2]) ? 255 : 0);
    }
    return rgba;
}

Bytes RecordBytes(const BITMAPINFOHEADER& record)
{
    const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(&record);
    return Bytes(p, p + sizeof record);
}

std::string Hex(const Bytes& bytes)
{
    std::string out;
    char cell[4];
    for (std::size_t i = 0; i < bytes.size() && i < 96; ++i) {
        std::snprintf(cell, sizeof cell, "%02x ", bytes[i]);
        out += cell;
    }
    return bytes.size() > 96 ? out + "..." : out;
}

class ReaderTable : public testing::TestWithParam<ReaderCase> {
protected:
    void SetUp() override
    {
        m_path = TempFile(GetParam().name);
        if (!GetParam().missing) {
            ASSERT_TRUE(WriteBytes(m_path, GetParam().file)) << "cannot write " << m_path;
        }
    }
    void TearDown() override { std::remove(m_path.c_str()); }

    std::string m_path;
};

TEST_P(ReaderTable, GivesNullOrExactBytesAndTheRecord)
{
    const ReaderCase& c = GetParam();
    BITMAPINFOHEADER record;
    std::memset(&record, kSentinel, sizeof record);
    unsigned char* pixels = LoadBitmapFile(m_path.c_str(), &record);

    EXPECT_EQ(Hex(ExpectedRecord(c)), Hex(RecordBytes(record))) << "record after LoadBitmapFile";
    ASSERT_EQ(c.loads, pixels != nullptr) << "expected " << (c.loads ? "a buffer" : "null");
    if (pixels) {
        EXPECT_EQ(c.expected.size(), record.biSizeImage);
        const Bytes got(pixels, pixels + record.biSizeImage);
        EXPECT_EQ(Hex(c.expected), Hex(got)) << "pixel bytes";
        EXPECT_EQ(c.expected, got);
    }
    std::free(pixels);
}

TEST_P(ReaderTable, RgbaWidensEveryWholeGroupWithBlackKey)
{
    const ReaderCase& c = GetParam();
    BITMAPINFOHEADER record;
    std::memset(&record, kSentinel, sizeof record);
    unsigned char* pixels = LoadBitmapRGBA(m_path.c_str(), &record);

    EXPECT_EQ(Hex(ExpectedRecord(c)), Hex(RecordBytes(record))) << "record after LoadBitmapRGBA";
    ASSERT_EQ(c.loads, pixels != nullptr) << "expected " << (c.loads ? "a buffer" : "null");
    if (pixels) {
        const Bytes expected = Widened(c.expected);
        const Bytes got(pixels, pixels + expected.size());
        EXPECT_EQ(Hex(expected), Hex(got));
        EXPECT_EQ(expected, got);
    }
    std::free(pixels);
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderTable, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST(BitmapRgba, OnlyPureBlackBecomesTransparent)
{
    BmpFile file;
    file.width = 4;
    file.height = 1;
    file.block = {0, 0, 0, 1, 0, 0, 0, 0, 1, 255, 255, 255}; // stored blue-green-red
    file.sizeImage = 12;
    const std::string path = TempFile("alpha");
    ASSERT_TRUE(WriteBytes(path, Serialise(file)));

    BITMAPINFOHEADER record;
    unsigned char* pixels = LoadBitmapRGBA(path.c_str(), &record);
    std::remove(path.c_str());
    ASSERT_NE(nullptr, pixels);
    const Bytes expected = {0, 0, 0, 0, 0, 0, 1, 255, 1, 0, 0, 255, 255, 255, 255, 255};
    EXPECT_EQ(Hex(expected), Hex(Bytes(pixels, pixels + 16)));
    std::free(pixels);
}

// From 2^30 bytes on, the widened size no longer fits in 32 bits: computed
// there it would wrap to a few bytes and the widening would write far past
// them. The file is sparse, so it costs no disk, only the reads.
TEST(BitmapRgba, GigabyteBlockSizeDoesNotWrap)
{
    const std::uint32_t size = 0x40000002u; // 3k, k = 357913942
    BmpFile file;
    file.width = 4;
    file.height = 1;
    file.sizeImage = size;
    const std::string path = TempFile("gigabyte");
    ASSERT_TRUE(WriteBytes(path, Serialise(file)));
    {
        std::FILE* out = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(nullptr, out);
        const unsigned char lastPixel[3] = {1, 2, 3}; // blue, green, red
        ASSERT_EQ(0, fseeko(out, 54 + static_cast<off_t>(size) - 3, SEEK_SET));
        ASSERT_EQ(1u, std::fwrite(lastPixel, 3, 1, out));
        ASSERT_EQ(0, std::fclose(out));
    }

    BITMAPINFOHEADER record;
    unsigned char* pixels = LoadBitmapRGBA(path.c_str(), &record);
    std::remove(path.c_str());
    ASSERT_NE(nullptr, pixels) << "a 1 GiB block fits a 64-bit address space";
    const std::size_t last = std::size_t(size) / 3 * 4 - 4;
    EXPECT_EQ(Hex(Bytes({0, 0, 0, 0})), Hex(Bytes(pixels, pixels + 4)));
    EXPECT_EQ(Hex(Bytes({3, 2, 1, 255})), Hex(Bytes(pixels + last, pixels + last + 4)));
    std::free(pixels);
}

} // namespace
