// BMP files into heap pixel buffers: one read of the pixel block into one
// malloc'd buffer, blue-green-red turned into red-green-blue in place. Relies on
// the C stream functions only; it accepts any file with the "BM" signature whose
// headers and block lie inside the file, and does not decode palettes or RLE.
#include "bitmap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/types.h>
#endif

static_assert(sizeof(BITMAPFILEHEADER) == 14, "the file header is read as one 14-byte element");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the info header is read as one 40-byte element");
// Records and pixel words are taken from the file as they lie in memory.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the reader expects a little-endian machine"
#endif

namespace {

const WORD kBitmapSignature = 19778; // "BM" read little-endian

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct BufferFreer {
    void operator()(unsigned char* buffer) const { std::free(buffer); }
};
typedef std::unique_ptr<std::FILE, FileCloser> FileHandle;
typedef std::unique_ptr<unsigned char, BufferFreer> Buffer;

// 64-bit offsets on both platforms: long is 32 bits on Windows.
bool SeekTo(std::FILE* file, std::uint64_t offset, int origin)
{
#ifdef _WIN32
    return _fseeki64(file, static_cast<__int64>(offset), origin) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), origin) == 0;
#endif
}

// From the descriptor, not by seeking to the end: that would make the stream
// read the file's tail and, on the way back, its head a second time.
bool FileLength(std::FILE* file, std::uint64_t* length)
{
#ifdef _WIN32
    struct __stat64 status;
    if (_fstat64(_fileno(file), &status) != 0 || status.st_size < 0)
        return false;
#else
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || status.st_size < 0)
        return false;
#endif
    *length = static_cast<std::uint64_t>(status.st_size);
    return true;
}

// malloc(0) may legally give null; an empty block is a valid result, so ask for one byte.
unsigned char* AllocateBlock(std::size_t size)
{
    return static_cast<unsigned char*>(std::malloc(size ? size : 1));
}

// Masks over one 24-byte run of eight pixels read as three little-endian
// 64-bit words: which bytes of word `word` are a pixel's byte `place` (0-2).
constexpr std::uint64_t PlaceMask(int word, int place)
{
    std::uint64_t mask = 0;
    for (int byte = 0; byte < 8; ++byte)
        if ((8 * word + byte) % 3 == place)
            mask |= std::uint64_t(0xFF) << (8 * byte);
    return mask;
}

std::uint64_t LoadWord(const unsigned char* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

void StoreWord(unsigned char* bytes, std::uint64_t word)
{
    std::memcpy(bytes, &word, sizeof word);
}

// Eight pixels at once: each byte 0 takes the byte two places on, each byte 2
// the byte two places back, shifted across word edges; byte 1 stays.
void ExchangeEightGroups(unsigned char* bytes)
{
    const std::uint64_t w0 = LoadWord(bytes), w1 = LoadWord(bytes + 8), w2 = LoadWord(bytes + 16);
    StoreWord(bytes,
              (w0 & PlaceMask(0, 1)) | (((w0 >> 16) | (w1 << 48)) & PlaceMask(0, 0)) | ((w0 << 16) & PlaceMask(0, 2)));
    StoreWord(bytes + 8, (w1 & PlaceMask(1, 1)) | (((w1 >> 16) | (w2 << 48)) & PlaceMask(1, 0)) |
                             (((w1 << 16) | (w0 >> 48)) & PlaceMask(1, 2)));
    StoreWord(bytes + 16,
              (w2 & PlaceMask(2, 1)) | ((w2 >> 16) & PlaceMask(2, 0)) | (((w2 << 16) | (w1 >> 48)) & PlaceMask(2, 2)));
}

// Exchanges byte 0 and byte 2 of `groups` consecutive 3-byte groups. Neither
// GCC nor clang turns a byte-wise stride-3 loop into fast vector code for
// baseline x86-64 (SSE2 has no byte shuffle), so the bulk goes eight pixels per
// three 64-bit words, which keeps up with memory; the last few go byte-wise.
void ExchangeGroups(unsigned char* bytes, std::size_t groups)
{
    const std::size_t runs = groups / 8;
    for (std::size_t run = 0; run < runs; ++run)
        ExchangeEightGroups(bytes + 24 * run);
    for (std::size_t i = 8 * runs; i < groups; ++i) {
        const unsigned char first = bytes[3 * i];
        bytes[3 * i] = bytes[3 * i + 2];
        bytes[3 * i + 2] = first;
    }
}

// Rows carry fill bytes only when the width is not a multiple of 4; for those a
// group-wise exchange from the block start would run across the fill bytes and
// put two rows in three out of step, so each row is converted on its own. This
// needs a 24-bit uncompressed record and a block that holds all its rows.
bool ConvertRows(unsigned char* block, std::size_t size, const BITMAPINFOHEADER& header)
{
    if (header.biBitCount != 24 || header.biCompression != BI_RGB)
        return false;
    if (header.biWidth <= 0 || header.biWidth % 4 == 0 || header.biHeight == 0)
        return false;
    const std::uint64_t width = static_cast<std::uint64_t>(header.biWidth);
    const std::uint64_t stride = (3 * width + 3) / 4 * 4;
    const std::int64_t height = header.biHeight;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    if (rows > size / stride)
        return false;
    for (std::uint64_t row = 0; row < rows; ++row)
        ExchangeGroups(block + row * stride, static_cast<std::size_t>(width));
    return true;
}

void ConvertToRGB(unsigned char* block, std::size_t size, const BITMAPINFOHEADER& header)
{
    if (!ConvertRows(block, size, header))
        ExchangeGroups(block, size / 3); // one or two trailing bytes stay as read
}

// Reads the 40-byte info header and copies it into the caller's record. A file
// that ends inside it leaves the bytes it did supply and zeros for the rest, so
// the record never mixes the file with what the caller had in it before.
bool ReadInfoHeader(std::FILE* file, BITMAPINFOHEADER* record)
{
    unsigned char bytes[sizeof(BITMAPINFOHEADER)] = {};
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::memcpy(record, bytes, sizeof bytes);
    return got == sizeof bytes;
}

// Both sizes come from the file: the block has to lie inside it before a single
// byte is allocated, so a tiny file can never ask for gigabytes.
bool BlockInsideFile(std::FILE* file, const BITMAPFILEHEADER& fileHeader, const BITMAPINFOHEADER& header)
{
    std::uint64_t length = 0;
    if (!FileLength(file, &length))
        return false;
    const std::uint64_t offset = fileHeader.bfOffBits;
    const std::uint64_t size = header.biSizeImage;
    return offset <= length && size <= length - offset;
}

} // namespace

unsigned char* LoadBitmapFile(const char* fileName, BITMAPINFOHEADER* bitmapInfoHeader)
{
    FileHandle file(std::fopen(fileName, "rb"));
    if (!file)
        return nullptr;
    // Unbuffered: the block goes straight from the file into its buffer, and
    // nothing is read twice.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);

    BITMAPFILEHEADER fileHeader;
    if (std::fread(&fileHeader, sizeof fileHeader, 1, file.get()) != 1)
        return nullptr;
    if (fileHeader.bfType != kBitmapSignature)
        return nullptr;
    if (!ReadInfoHeader(file.get(), bitmapInfoHeader))
        return nullptr;

    if (!BlockInsideFile(file.get(), fileHeader, *bitmapInfoHeader))
        return nullptr;
    if (!SeekTo(file.get(), fileHeader.bfOffBits, SEEK_SET))
        return nullptr;

    const std::size_t size = bitmapInfoHeader->biSizeImage;
    Buffer block(AllocateBlock(size));
    if (!block)
        return nullptr;
    if (std::fread(block.get(), 1, size, file.get()) != size)
        return nullptr;

    ConvertToRGB(block.get(), size, *bitmapInfoHeader);
    return block.release();
}

unsigned char* LoadBitmapRGBA(const char* fileName, BITMAPINFOHEADER* bitmapInfoHeader)
{
    Buffer rgb(LoadBitmapFile(fileName, bitmapInfoHeader));
    if (!rgb)
        return nullptr;

    // A block of 2^30 bytes or more no longer fits in 32 bits once widened.
    const std::uint64_t rgbSize = bitmapInfoHeader->biSizeImage;
    const std::uint64_t rgbaSize = rgbSize * 4 / 3;
    if (rgbaSize != static_cast<std::size_t>(rgbaSize))
        return nullptr;
    Buffer rgba(AllocateBlock(static_cast<std::size_t>(rgbaSize)));
    if (!rgba)
        return nullptr;

    const unsigned char* __restrict source = rgb.get();
    unsigned char* __restrict target = rgba.get();
    const std::size_t groups = static_cast<std::size_t>(rgbSize / 3);
    for (std::size_t i = 0; i < groups; ++i) {
        target[4 * i] = source[3 * i];
        target[4 * i + 1] = source[3 * i + 1];
        target[4 * i + 2] = source[3 * i + 2];
        // Pure black is the colour key: it alone becomes transparent.
        target[4 * i + 3] = (source[3 * i] | source[3 * i + 1] | source[3 * i + 2]) ? 255 : 0;
    }
    // The one or two bytes past the last whole pixel carry no colour; keep them defined.
    std::memset(target + 4 * groups, 0, static_cast<std::size_t>(rgbaSize) - 4 * groups);
    return rgba.release();
}

bool TextureUploadFits(const BITMAPINFOHEADER& header, std::size_t bufferSize)
{
    if (header.biBitCount != 24 || header.biCompression != BI_RGB)
        return false;
    if (header.biWidth <= 0 || header.biHeight <= 0)
        return false;
    // GL unpacks rows at its default alignment of 4, the BMP row rule, and reads
    // the last row only up to its last pixel. Widths and heights below 2^31 keep
    // this product below 2^64.
    const std::uint64_t width = static_cast<std::uint64_t>(header.biWidth);
    const std::uint64_t height = static_cast<std::uint64_t>(header.biHeight);
    const std::uint64_t stride = (3 * width + 3) / 4 * 4;
    const std::uint64_t needed = (height - 1) * stride + 3 * width;
    return needed <= bufferSize;
}
