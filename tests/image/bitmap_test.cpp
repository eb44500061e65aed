// The reader over crafted files: honest ones of every row layout, other kinds
// of BMP declared honestly, and broken ones (truncated, lying sizes and
// offsets). Each gives null or exact bytes, the record it must, allocates no
// more than the file holds, and the upload decision agrees with both buffers.
#include "bitmap.h"
#include "bmp_builder.h"
#include "malloc_probe.h"
#ifndef _WIN32
#include "read_probe.h"
#endif

#include <gtest/gtest.h>

#include <unistd.h>
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

const std::uint8_t kSentinel = 0xA5; // what the caller's record held before the call

std::string TempFile(const std::string& tag)
{
    return testing::TempDir() + "umbracast_bitmap_" + std::to_string(getpid()) + "_" + tag + ".bmp";
}

struct ReaderCase {
    std::string name;
    Bytes file;
    bool loads = false;
    Bytes expected;              // LoadBitmapFile's bytes when it loads
    bool recordFromFile = false; // else the record stays untouched
    bool missing = false;        // no file at all
    Bytes expectedRgba;          // LoadBitmapRGBA's bytes, all (size x 4) / 3 of them
    bool uploads = false;        // what TextureUploadFits says of the loaded record
};

// Names, not bytes, in test listings and failure reports.
void PrintTo(const ReaderCase& c, std::ostream* os)
{
    *os << c.name;
}

// Every whole 3-byte group widened from the block start, zeros after the last.
Bytes Widened(const Bytes& rgb)
{
    Bytes rgba;
    for (std::size_t i = 0; i + 3 <= rgb.size(); i += 3) {
        rgba.insert(rgba.end(), rgb.begin() + static_cast<long>(i), rgb.begin() + static_cast<long>(i + 3));
        rgba.push_back((rgb[i] | rgb[i + 1] | rgb[i + 2]) ? 255 : 0);
    }
    rgba.resize(rgb.size() * 4 / 3, 0);
    return rgba;
}

// The widened buffer of a Bmp24 image: its pixels row after row at 4 x width,
// no fill, zeros to the end of the (sizeImage x 4) / 3 bytes.
Bytes PackedRgba(std::int32_t width, std::int32_t height, std::size_t sizeImage)
{
    Bytes rgba;
    for (int row = 0; row < std::abs(height); ++row) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = TestColour(x, row);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, static_cast<std::uint8_t>((c.r | c.g | c.b) ? 255 : 0)});
        }
    }
    rgba.resize(sizeImage * 4 / 3, 0);
    return rgba;
}

// The plain exchange of every whole group from the block start.
Bytes Groupwise(Bytes block)
{
    for (std::size_t i = 0; i + 3 <= block.size(); i += 3)
        std::swap(block[i], block[i + 2]);
    return block;
}

// A block read as a run of groups: no rows, nothing to upload.
ReaderCase Loads(const std::string& name, const BmpFile& file, const Bytes& expected)
{
    ReaderCase c;
    c.name = name;
    c.file = Serialise(file);
    c.loads = true;
    c.expected = expected;
    c.recordFromFile = true;
    c.expectedRgba = Widened(expected);
    return c;
}

// A Bmp24 image whose block holds all its rows (the last one perhaps without
// its fill): converted and widened row by row, uploaded when bottom-up.
ReaderCase Rows(const std::string& name, const BmpFile& file, const Bytes& expected)
{
    ReaderCase c = Loads(name, file, expected);
    c.expectedRgba = PackedRgba(file.width, file.height, file.sizeImage);
    c.uploads = file.height > 0;
    return c;
}

ReaderCase Refused(const std::string& name, const Bytes& file, bool recordFromFile)
{
    ReaderCase c;
    c.name = name;
    c.file = file;
    c.loads = false;
    c.recordFromFile = recordFromFile;
    return c;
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
    for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 13, 16, 256}) {
        const std::string w = std::to_string(width);
        cases.push_back(Rows("BottomUpWidth" + w, Bmp24(width, 3), ExpectedRgb24(width, 3)));
        cases.push_back(Rows("TopDownWidth" + w, Bmp24(width, -3), ExpectedRgb24(width, -3)));
    }

    // The last row without some or all of its fill bytes still has every
    // pixel: converted row by row like a whole block, and uploaded in step.
    struct Cut {
        std::int32_t width, height;
        std::size_t missing;
    };
    for (const Cut& cut : {Cut{1, 3, 1}, Cut{2, 3, 2}, Cut{3, 3, 1}, Cut{3, 3, 3}, Cut{5, 3, 1}, Cut{6, 3, 2},
                           Cut{7, 3, 3}, Cut{7, -3, 3}}) {
        BmpFile file = Bmp24(cut.width, cut.height);
        file.sizeImage -= static_cast<std::uint32_t>(cut.missing);
        file.block.resize(file.sizeImage);
        Bytes expected = ExpectedRgb24(cut.width, cut.height);
        expected.resize(file.sizeImage);
        cases.push_back(Rows(std::string(cut.height < 0 ? "TopDown" : "") + "Width" + std::to_string(cut.width) +
                                 "LastRowLacks" + std::to_string(cut.missing) + "FillBytes",
                             file, expected));
    }

    // One byte short of the last pixel: no whole rows, the plain exchange.
    BmpFile shortPixel = Bmp24(5, 3);
    shortPixel.sizeImage = 2 * 16 + 14;
    shortPixel.block.resize(shortPixel.sizeImage);
    cases.push_back(Loads("Width5LastRowShortOfItsLastPixel", shortPixel, Groupwise(shortPixel.block)));

    // Bytes after the last row belong to no pixel: left as read, not widened.
    BmpFile extra = Bmp24(5, 3);
    extra.block.insert(extra.block.end(), {0x55, 0x66, 0x77});
    extra.sizeImage += 3;
    cases.push_back(Rows("BytesAfterTheRowsLeftAsRead", extra, Concat(ExpectedRgb24(5, 3), {0x55, 0x66, 0x77})));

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
    cases.back().uploads = true;

    BmpFile plusTwo = Bmp24(4, 1);
    plusTwo.block.insert(plusTwo.block.end(), {0x55, 0x66});
    plusTwo.sizeImage = 14;
    cases.push_back(Loads("SizeThreeKPlusTwoLeavesLastTwoBytes", plusTwo, Concat(ExpectedRgb24(4, 1), {0x55, 0x66})));
    cases.back().uploads = true;

    BmpFile palette = Bmp24(4, 2);
    palette.gap.assign(1024, 0x3C);
    palette.offBits = 54 + 1024;
    cases.push_back(Rows("OffsetBeyondHeaderSkipsColourTable", palette, ExpectedRgb24(4, 2)));

    BmpFile longer = Bmp24(5, 2);
    longer.infoSize = 108; // the record still gets only the first 40 bytes
    longer.gap.assign(68, 0x11);
    longer.offBits = 54 + 68;
    cases.push_back(Rows("LongerInfoHeaderSkipped", longer, ExpectedRgb24(5, 2)));

    // A block that begins inside the headers takes their last bytes first.
    BmpFile overlap = Bmp24(4, 2);
    overlap.offBits = 50;
    overlap.sizeImage = 28;
    const Bytes overlapFile = Serialise(overlap);
    cases.push_back(Loads("BlockBeginningInsideTheHeaders", overlap,
                          Groupwise(Bytes(overlapFile.begin() + 50, overlapFile.end()))));
    cases.back().uploads = true; // 28 bytes hold both rows of 12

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
    cases.push_back(Loads("CompressedTwentyFourBitReadGroupwise", odd, Groupwise(odd.block)));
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

    // One row of 96 MiB claimed in a tiny file: a stream must not make room
    // for the row before its bytes come.
    BmpFile longRow = Bmp24(4, 2);
    longRow.width = 0x2000001; // rows with fill: converted by rows
    longRow.height = 1;
    longRow.sizeImage = RowStride24(longRow.width);
    cases.push_back(Refused("RowOfNinetySixMebibytesInTinyFile", Serialise(longRow), true));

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

void PutLittle(Bytes* bytes, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes->push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The record's fields written out as the file stores them, little-endian: the
// record holds numbers in the processor's own order, so this compares with
// the file's bytes on any processor.
Bytes RecordBytes(const BITMAPINFOHEADER& record)
{
    Bytes bytes;
    PutLittle(&bytes, record.biSize, 4);
    PutLittle(&bytes, static_cast<std::uint32_t>(record.biWidth), 4);
    PutLittle(&bytes, static_cast<std::uint32_t>(record.biHeight), 4);
    PutLittle(&bytes, record.biPlanes, 2);
    PutLittle(&bytes, record.biBitCount, 2);
    PutLittle(&bytes, record.biCompression, 4);
    PutLittle(&bytes, record.biSizeImage, 4);
    PutLittle(&bytes, static_cast<std::uint32_t>(record.biXPelsPerMeter), 4);
    PutLittle(&bytes, static_cast<std::uint32_t>(record.biYPelsPerMeter), 4);
    PutLittle(&bytes, record.biClrUsed, 4);
    PutLittle(&bytes, record.biClrImportant, 4);
    return bytes;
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
    StartRecordingAllocations();
    unsigned char* pixels = LoadBitmapFile(m_path.c_str(), &record);
    const std::size_t largest = StopRecordingAllocations();

    // Sizes come from the file, so they are checked against it before a byte
    // is asked for: a tiny file that claims gigabytes gets no gigabytes.
    EXPECT_LE(largest, std::max<std::size_t>(c.file.size(), 1)) << "allocation for a file of " << c.file.size();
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

TEST_P(ReaderTable, RgbaWidensEachPixelWithBlackKey)
{
    const ReaderCase& c = GetParam();
    BITMAPINFOHEADER record;
    std::memset(&record, kSentinel, sizeof record);
    StartRecordingAllocations();
    unsigned char* pixels = LoadBitmapRGBA(m_path.c_str(), &record);
    const std::size_t largest = StopRecordingAllocations();

    EXPECT_LE(largest, std::max<std::size_t>(c.file.size() * 4 / 3, 1)) << "allocation for a file of " << c.file.size();
    EXPECT_EQ(Hex(ExpectedRecord(c)), Hex(RecordBytes(record))) << "record after LoadBitmapRGBA";
    ASSERT_EQ(c.loads, pixels != nullptr) << "expected " << (c.loads ? "a buffer" : "null");
    if (pixels) {
        ASSERT_EQ(c.expected.size() * 4 / 3, c.expectedRgba.size());
        const Bytes got(pixels, pixels + c.expectedRgba.size());
        EXPECT_EQ(Hex(c.expectedRgba), Hex(got));
        EXPECT_EQ(c.expectedRgba, got);
    }
    std::free(pixels);
}

// Whatever the decision lets GL read, at the 4-byte row stride, is the image
// in step: each texel of the red-green-blue block equals the widened buffer's
// texel at 4 x width per row, whose alpha follows the colour key.
class LoadedFiles : public ReaderTable {};

TEST_P(LoadedFiles, UploadDecisionAgreesWithBothBuffers)
{
    const ReaderCase& c = GetParam();
    BITMAPINFOHEADER record, wideRecord;
    unsigned char* rgb = LoadBitmapFile(m_path.c_str(), &record);
    unsigned char* rgba = LoadBitmapRGBA(m_path.c_str(), &wideRecord);
    ASSERT_NE(nullptr, rgb);
    ASSERT_NE(nullptr, rgba);

    const bool uploads = TextureUploadFits(record, record.biSizeImage);
    EXPECT_EQ(c.uploads, uploads);
    if (uploads) {
        const std::size_t width = static_cast<std::size_t>(record.biWidth);
        const std::size_t stride = RowStride24(record.biWidth);
        int wrong = 0;
        std::string first;
        for (std::size_t row = 0; row < static_cast<std::size_t>(record.biHeight); ++row) {
            for (std::size_t x = 0; x < width; ++x) {
                const unsigned char* texel = rgb + row * stride + 3 * x;
                const unsigned char* wide = rgba + 4 * (row * width + x);
                const Bytes got(texel, texel + 3);
                Bytes widened(wide, wide + 4);
                if (Bytes(widened.begin(), widened.begin() + 3) == got &&
                    widened[3] == ((got[0] | got[1] | got[2]) ? 255 : 0))
                    continue;
                if (wrong++ == 0)
                    first = "row " + std::to_string(row) + " x " + std::to_string(x) + ": uploaded " + Hex(got) +
                            "widened " + Hex(widened);
            }
        }
        EXPECT_EQ(0, wrong) << "texels out of step; first " << first;
    }
    std::free(rgb);
    std::free(rgba);
}

#ifndef _WIN32
// A stream's writer on a thread of its own: a FIFO's (opened there, since the
// open waits for the reader) or an anonymous pipe's write end, fed in pieces
// of 7 bytes so that the reader's reads come short. Once all is written it
// closes the end at once, or, holding it open, only when Finish comes or 10 s
// have passed. Only system calls on that thread: nothing there allocates.
class StreamWriter {
public:
    // A path ("/dev/fd/N" for a pipe, as a shell's <(...) gives) and its writer.
    StreamWriter(const std::string& fifoPath, const Bytes& bytes, bool holdOpen)
        : m_bytes(bytes), m_holdOpen(holdOpen)
    {
        std::signal(SIGPIPE, SIG_IGN); // a reader that stops early is no crash of the writer
        if (pipe(m_done) != 0)
            m_done[0] = m_done[1] = -1;
        if (fifoPath.empty()) {
            int ends[2];
            if (pipe(ends) == 0) {
                m_readEnd = ends[0];
                m_writeEnd = ends[1];
                m_path = "/dev/fd/" + std::to_string(m_readEnd);
            }
        } else {
            m_path = fifoPath;
            m_fifo = mkfifo(fifoPath.c_str(), 0600) == 0;
        }
        m_thread = std::thread([this] { Write(); });
    }

    const std::string& Path() const { return m_path; }

    // After the reader's call: true when the writer still held its end open,
    // so the reader had not waited for the stream's end.
    bool Finish()
    {
        if (m_readEnd >= 0)
            close(m_readEnd); // a writer stuck on a full pipe gets EPIPE
        if (m_done[1] >= 0 && write(m_done[1], "x", 1) != 1)
            m_timedOut = true;
        m_thread.join();
        for (int end : m_done)
            if (end >= 0)
                close(end);
        if (m_fifo)
            std::remove(m_path.c_str());
        return !m_timedOut;
    }

private:
    void Write()
    {
        int end = m_writeEnd;
        if (m_fifo)
            end = open(m_path.c_str(), O_WRONLY);
        if (end < 0)
            return;
        for (std::size_t at = 0; at < m_bytes.size();) {
            const std::size_t piece = std::min<std::size_t>(7, m_bytes.size() - at);
            const ssize_t wrote = write(end, m_bytes.data() + at, piece);
            if (wrote <= 0)
                break;
            at += static_cast<std::size_t>(wrote);
        }
        if (m_holdOpen) {
            pollfd done = {m_done[0], POLLIN, 0};
            m_timedOut = poll(&done, 1, 10000) == 0;
        }
        close(end);
    }

    Bytes m_bytes;
    bool m_holdOpen;
    bool m_fifo = false;
    bool m_timedOut = false;
    int m_readEnd = -1, m_writeEnd = -1;
    int m_done[2] = {-1, -1};
    std::string m_path;
    std::thread m_thread;
};

// Room for what a stream delivers is made as it comes: a stage of 256 KiB,
// or twice what came, whatever the header claims.
std::size_t MostForStream(std::size_t delivered)
{
    return 2 * delivered + (std::size_t(256) << 10);
}

// Given as a FIFO or as a pipe (a shell's <(cat file)), which no call can
// tell the length of, every file gives what it gives from the disk: the same
// null or bytes, the same record, and an allocation bound by what came.
TEST_P(ReaderTable, FifoAndPipeGiveWhatTheFileGives)
{
    const ReaderCase& c = GetParam();
    if (c.missing)
        return;
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "pipe");
        StreamWriter writer(fifo ? m_path + ".fifo" : "", c.file, false);
        BITMAPINFOHEADER record;
        std::memset(&record, kSentinel, sizeof record);
        StartRecordingAllocations();
        unsigned char* pixels = LoadBitmapFile(writer.Path().c_str(), &record);
        const std::size_t largest = StopRecordingAllocations();
        writer.Finish();

        EXPECT_LE(largest, MostForStream(c.file.size()));
        EXPECT_EQ(Hex(ExpectedRecord(c)), Hex(RecordBytes(record)));
        ASSERT_EQ(c.loads, pixels != nullptr) << "expected " << (c.loads ? "a buffer" : "null");
        if (pixels) {
            const Bytes got(pixels, pixels + record.biSizeImage);
            EXPECT_EQ(Hex(c.expected), Hex(got));
            EXPECT_EQ(c.expected, got);
        }
        std::free(pixels);
    }
}
#endif

std::string CaseName(const testing::TestParamInfo<ReaderCase>& info)
{
    return info.param.name;
}

std::vector<ReaderCase> LoadedCases()
{
    std::vector<ReaderCase> loaded;
    for (const ReaderCase& c : AllCases())
        if (c.loads)
            loaded.push_back(c);
    return loaded;
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderTable, testing::ValuesIn(AllCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Files, LoadedFiles, testing::ValuesIn(LoadedCases()), CaseName);

// Black is the key only in all three channels: each channel alone, at its
// least and at its most, keeps the pixel opaque.
TEST(BitmapRgba, OnlyPureBlackBecomesTransparent)
{
    struct Pixel {
        std::uint8_t b, g, r; // as stored
        std::uint8_t alpha;
    };
    const Pixel pixels[] = {{0, 0, 0, 0},     {1, 0, 0, 255},   {0, 1, 0, 255},   {0, 0, 1, 255},
                            {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    BmpFile file;
    file.width = 4;
    file.height = 2;
    Bytes expected;
    for (const Pixel& p : pixels) {
        file.block.insert(file.block.end(), {p.b, p.g, p.r});
        expected.insert(expected.end(), {p.r, p.g, p.b, p.alpha});
    }
    file.sizeImage = static_cast<std::uint32_t>(file.block.size());
    const std::string path = TempFile("alpha");
    ASSERT_TRUE(WriteBytes(path, Serialise(file)));

    BITMAPINFOHEADER record;
    unsigned char* rgba = LoadBitmapRGBA(path.c_str(), &record);
    std::remove(path.c_str());
    ASSERT_NE(nullptr, rgba);
    EXPECT_EQ(Hex(expected), Hex(Bytes(rgba, rgba + expected.size())));
    std::free(rgba);
}

// A heap that runs out: at the pixel buffer of either reader, or at the
// widened buffer after the red-green-blue one was read. Each gives null with
// the file's info header in the record and holds on to no block.
TEST(BitmapAllocation, RefusedBufferGivesNullAndKeepsNothing)
{
    struct Refusal {
        const char* what;
        unsigned char* (*load)(const char*, BITMAPINFOHEADER*);
        std::size_t request; // the allocation of the call from which on all fail
    };
    const Refusal refusals[] = {
        {"LoadBitmapFile, pixel buffer", LoadBitmapFile, 1},
        {"LoadBitmapRGBA, red-green-blue buffer", LoadBitmapRGBA, 1},
        {"LoadBitmapRGBA, widened buffer", LoadBitmapRGBA, 2},
    };
    ReaderCase c = Rows("refused", Bmp24(5, 3), ExpectedRgb24(5, 3));
    const std::string path = TempFile("refused");
    ASSERT_TRUE(WriteBytes(path, c.file));
    for (const Refusal& refusal : refusals) {
        BITMAPINFOHEADER record;
        std::memset(&record, kSentinel, sizeof record);
        StartRecordingAllocations();
        RefuseAllocation(refusal.request);
        unsigned char* pixels = refusal.load(path.c_str(), &record);
        StopRecordingAllocations();
        EXPECT_EQ(nullptr, pixels) << refusal.what;
        EXPECT_EQ(Hex(ExpectedRecord(c)), Hex(RecordBytes(record))) << refusal.what;
        EXPECT_EQ(0u, RecordedBlocksStillLive()) << refusal.what << ": a block was kept";
        std::free(pixels);
    }
    std::remove(path.c_str());
}

// Every exchange the processor has gives the same bytes: rows of every length
// around the runs of each (16, 32 and 64 pixels, and the portable code's 8),
// row starts anywhere inside a vector, whole blocks with one or two bytes over,
// and blocks read in several stages, with rows that carry fill bytes (the last
// one perhaps without them), rows longer than a stage, and no rows at all.
TEST(BitmapExchange, EveryExchangeGivesTheSameBytes)
{
    struct Shape {
        std::int32_t width, height;
        int extra; // bytes after the rows, left as read; negative: fill bytes missing from the last row
    };
    std::vector<Shape> shapes;
    for (std::int32_t width = 1; width <= 200; ++width)
        shapes.push_back({width, 3, 0});
    for (std::int32_t width : {255, 256, 257, 1024})
        shapes.push_back({width, 2, 0});
    for (int extra : {1, 2})
        shapes.push_back({64, 3, extra});
    const Shape staged[] = {{1001, 100, 0}, {1001, 100, -1}, {333, 300, 0},  {1000, 120, 0},
                            {2000, 60, 1},  {2000, 60, 2},   {100003, 2, 0}, {100003, 2, -3}};
    shapes.insert(shapes.end(), std::begin(staged), std::end(staged));

    const BitmapExchange exchanges[] = {BitmapExchange::Portable, BitmapExchange::Ssse3, BitmapExchange::Avx2,
                                        BitmapExchange::Avx512Vbmi};
    // Back to the run-time choice however the test ends, for the tests after it.
    struct WidestAfterwards {
        ~WidestAfterwards() { UseBitmapExchange(BitmapExchange::Widest); }
    } widestAfterwards;
    const std::string path = TempFile("exchange");
    for (const Shape& shape : shapes) {
        BmpFile file = Bmp24(shape.width, shape.height);
        Bytes expected = ExpectedRgb24(shape.width, shape.height);
        const std::size_t size = static_cast<std::size_t>(static_cast<long long>(file.block.size()) + shape.extra);
        file.block.resize(size, 0x42);
        expected.resize(size, 0x42);
        file.sizeImage = static_cast<std::uint32_t>(size);
        ASSERT_TRUE(WriteBytes(path, Serialise(file)));

        for (BitmapExchange exchange : exchanges) {
            if (!UseBitmapExchange(exchange))
                continue;
            BITMAPINFOHEADER record;
            unsigned char* pixels = LoadBitmapFile(path.c_str(), &record);
            ASSERT_NE(nullptr, pixels);
            const Bytes got(pixels, pixels + record.biSizeImage);
            std::free(pixels);
            ASSERT_EQ(expected, got) << "exchange " << static_cast<int>(exchange) << ", " << shape.width << " x "
                                     << shape.height << " + " << shape.extra;
        }
    }
    std::remove(path.c_str());
    EXPECT_TRUE(UseBitmapExchange(BitmapExchange::Widest));
    // The older switch: off is the portable code, on the run-time choice.
    EXPECT_FALSE(UseByteShuffle(false));
    EXPECT_EQ(UseBitmapExchange(BitmapExchange::Ssse3), UseByteShuffle(true));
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

// The record holds the file's little-endian numbers in the processor's own
// order, each field from its own bytes, signed ones with their sign.
TEST(BitmapRecord, FieldsHoldTheFilesNumbers)
{
    BmpFile file = Bmp24(4, 2);
    file.infoSize = 0x0302017C;
    file.width = -0x12345678;
    file.height = 0x7A6B5C4D;
    file.planes = 0xA1B2;
    file.bitCount = 0x0118;
    file.compression = 0xC3D4E5F6;
    file.sizeImage = 0x89ABCDEF;
    file.clrUsed = 0x00FF1020;
    Bytes bytes = Serialise(file);
    PutLE32(&bytes, 38, 0x8899AABBu); // biXPelsPerMeter
    PutLE32(&bytes, 50, 0x0A0B0C0Du); // biClrImportant
    const std::string path = TempFile("numbers");
    ASSERT_TRUE(WriteBytes(path, bytes));

    BITMAPINFOHEADER record;
    std::memset(&record, kSentinel, sizeof record);
    EXPECT_EQ(nullptr, LoadBitmapFile(path.c_str(), &record)) << "the block claimed lies far past the file";
    std::remove(path.c_str());
    EXPECT_EQ(0x0302017Cu, record.biSize);
    EXPECT_EQ(-0x12345678, record.biWidth);
    EXPECT_EQ(0x7A6B5C4D, record.biHeight);
    EXPECT_EQ(0xA1B2u, record.biPlanes);
    EXPECT_EQ(0x0118u, record.biBitCount);
    EXPECT_EQ(0xC3D4E5F6u, record.biCompression);
    EXPECT_EQ(0x89ABCDEFu, record.biSizeImage);
    EXPECT_EQ(static_cast<LONG>(0x8899AABBu), record.biXPelsPerMeter);
    EXPECT_EQ(2835, record.biYPelsPerMeter);
    EXPECT_EQ(0x00FF1020u, record.biClrUsed);
    EXPECT_EQ(0x0A0B0C0Du, record.biClrImportant);
}

#ifndef _WIN32
// A read may give fewer bytes than asked (a signal, network storage, a file
// shrinking while read). With every readv cut short, files whose block is the
// rest of the file, has bytes after it, or lies past a colour table still load
// whole, their pixels where they belong.
TEST(BitmapShortReads, EachReadCutShortStillLoadsTheWholeFile)
{
    BmpFile plain = Bmp24(5, 3);
    BmpFile trailing = Bmp24(5, 3);
    trailing.block.insert(trailing.block.end(), {1, 2, 3, 4, 5, 6, 7});
    BmpFile palette = Bmp24(5, 3);
    palette.gap.assign(1024, 0x3C);
    palette.offBits = 54 + 1024;
    struct Shape {
        const char* name;
        BmpFile file;
    };
    const Shape shapes[] = {{"block is the rest", plain}, {"bytes after the block", trailing},
                            {"colour table before the block", palette}};
    const std::string path = TempFile("short");
    const Bytes expected = ExpectedRgb24(5, 3);
    for (const Shape& shape : shapes) {
        const Bytes bytes = Serialise(shape.file);
        ASSERT_TRUE(WriteBytes(path, bytes));
        for (std::size_t most : {std::size_t(1), std::size_t(20), std::size_t(53), std::size_t(54),
                                 std::size_t(60), bytes.size() - 1}) {
            BITMAPINFOHEADER record;
            LimitReadv(most);
            unsigned char* pixels = LoadBitmapFile(path.c_str(), &record);
            const std::size_t calls = ReadvCalls();
            LimitReadv(0);
            EXPECT_GE(calls, 1u) << shape.name << ": the file was not read with readv, so no read came short";
            EXPECT_NE(nullptr, pixels) << shape.name << ", reads of " << most;
            if (!pixels)
                continue;
            EXPECT_EQ(Hex(expected), Hex(Bytes(pixels, pixels + record.biSizeImage)))
                << shape.name << ", reads of " << most;
            std::free(pixels);
        }
    }
    std::remove(path.c_str());
}

// A stream is read no further than the block: with the writer's end held open,
// the call returns without waiting for the stream to end. Blocks of several
// stages come whole too, rows longer than a stage among them.
TEST(BitmapStreams, ReadNoFurtherThanTheBlock)
{
    struct Shape {
        std::int32_t width, height;
    };
    const std::string fifo = TempFile("held") + ".fifo";
    for (const Shape& shape : {Shape{5, 3}, Shape{1001, 300}, Shape{100003, -2}}) {
        for (bool isFifo : {true, false}) {
            BmpFile file = Bmp24(shape.width, shape.height);
            file.gap.assign(100, 0x3C);
            file.offBits = 54 + 100;
            StreamWriter writer(isFifo ? fifo : "", Serialise(file), true);
            BITMAPINFOHEADER record;
            unsigned char* pixels = LoadBitmapFile(writer.Path().c_str(), &record);
            EXPECT_TRUE(writer.Finish()) << shape.width << " x " << shape.height
                                         << ": the call waited for the stream's end";
            ASSERT_NE(nullptr, pixels) << shape.width << " x " << shape.height << (isFifo ? ", FIFO" : ", pipe");
            EXPECT_TRUE(ExpectedRgb24(shape.width, shape.height) == Bytes(pixels, pixels + record.biSizeImage))
                << shape.width << " x " << shape.height << (isFifo ? ", FIFO" : ", pipe");
            std::free(pixels);
        }
    }
}
#endif

} // namespace
