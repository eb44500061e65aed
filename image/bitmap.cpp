// BMP files into heap pixel buffers: one read of the pixel block into one
// malloc'd buffer, blue-green-red turned into red-green-blue in place, with a
// byte shuffle where the processor has one. Relies on the C stream functions
// only; it accepts any file with the "BM" signature whose headers and block lie
// inside the file, and does not decode palettes or RLE.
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

// The byte shuffle (SSSE3) is compiled for x86 only, in functions of their own,
// so the rest of the build keeps the baseline instruction set; whether the
// processor has it is asked at run time.
#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <intrin.h>
#include <tmmintrin.h>
#define UMBRACAST_HAVE_SHUFFLE 1
#define UMBRACAST_SHUFFLE_TARGET
#elif (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#include <tmmintrin.h>
#define UMBRACAST_HAVE_SHUFFLE 1
#define UMBRACAST_SHUFFLE_TARGET __attribute__((target("ssse3")))
#else
#define UMBRACAST_HAVE_SHUFFLE 0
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

// From the descriptor, not by seeking to the end and back: the stream stays
// where the headers left it, which is where most blocks begin.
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

// The portable exchange: neither GCC nor clang turns a byte-wise stride-3 loop
// into fast vector code for baseline x86-64 (SSE2 has no byte shuffle), so the
// bulk goes eight pixels per three 64-bit words; the last few go byte-wise.
void ExchangeGroupsPortable(unsigned char* bytes, std::size_t groups)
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

#if UMBRACAST_HAVE_SHUFFLE
// Where output byte `place` of the 48-byte run takes its byte from: two places
// on for a pixel's byte 0, two back for its byte 2, itself for byte 1.
constexpr int ShuffleSource(int place)
{
    return place % 3 == 0 ? place + 2 : place % 3 == 2 ? place - 2 : place;
}

// The pshufb control that moves, into output vector `out`, the bytes that come
// from input vector `in`; -128 (0x80, the high bit) zeroes every other byte.
constexpr char ShuffleControl(int out, int in, int byte)
{
    return ShuffleSource(16 * out + byte) / 16 == in ? static_cast<char>(ShuffleSource(16 * out + byte) % 16)
                                                     : static_cast<char>(-128);
}

template <int out, int in>
UMBRACAST_SHUFFLE_TARGET __m128i ShuffleMask()
{
    return _mm_setr_epi8(ShuffleControl(out, in, 0), ShuffleControl(out, in, 1), ShuffleControl(out, in, 2),
                         ShuffleControl(out, in, 3), ShuffleControl(out, in, 4), ShuffleControl(out, in, 5),
                         ShuffleControl(out, in, 6), ShuffleControl(out, in, 7), ShuffleControl(out, in, 8),
                         ShuffleControl(out, in, 9), ShuffleControl(out, in, 10), ShuffleControl(out, in, 11),
                         ShuffleControl(out, in, 12), ShuffleControl(out, in, 13), ShuffleControl(out, in, 14),
                         ShuffleControl(out, in, 15));
}

// Sixteen pixels (three 16-byte vectors) per step, each output vector put
// together from the one or two inputs its bytes come from; the rest portable.
UMBRACAST_SHUFFLE_TARGET void ExchangeGroupsShuffle(unsigned char* bytes, std::size_t groups)
{
    const __m128i a0 = ShuffleMask<0, 0>(), b0 = ShuffleMask<0, 1>();
    const __m128i a1 = ShuffleMask<1, 0>(), b1 = ShuffleMask<1, 1>(), c1 = ShuffleMask<1, 2>();
    const __m128i b2 = ShuffleMask<2, 1>(), c2 = ShuffleMask<2, 2>();
    const std::size_t runs = groups / 16;
    for (std::size_t run = 0; run < runs; ++run) {
        __m128i* at = reinterpret_cast<__m128i*>(bytes + 48 * run);
        const __m128i a = _mm_loadu_si128(at), b = _mm_loadu_si128(at + 1), c = _mm_loadu_si128(at + 2);
        _mm_storeu_si128(at, _mm_or_si128(_mm_shuffle_epi8(a, a0), _mm_shuffle_epi8(b, b0)));
        _mm_storeu_si128(at + 1, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, a1), _mm_shuffle_epi8(b, b1)),
                                              _mm_shuffle_epi8(c, c1)));
        _mm_storeu_si128(at + 2, _mm_or_si128(_mm_shuffle_epi8(b, b2), _mm_shuffle_epi8(c, c2)));
    }
    ExchangeGroupsPortable(bytes + 48 * runs, groups - 16 * runs);
}

bool ProcessorHasShuffle()
{
#ifdef _MSC_VER
    int registers[4];
    __cpuid(registers, 1);
    return (registers[2] & (1 << 9)) != 0; // ECX bit 9: SSSE3
#else
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_SSSE3) != 0;
#endif
}
#else
bool ProcessorHasShuffle()
{
    return false;
}
#endif

// Asked once, at start-up; the tests may switch the shuffle off to compare the
// two ways. A reader called before this is set finds false: portable, still right.
bool g_useShuffle = ProcessorHasShuffle();

// Exchanges byte 0 and byte 2 of `groups` consecutive 3-byte groups.
void ExchangeGroups(unsigned char* bytes, std::size_t groups)
{
#if UMBRACAST_HAVE_SHUFFLE
    if (g_useShuffle) {
        ExchangeGroupsShuffle(bytes, groups);
        return;
    }
#endif
    ExchangeGroupsPortable(bytes, groups);
}

// Where the rows of a 24-bit uncompressed block lie: row r begins r x stride
// bytes in, stride being 3 x width filled up to a multiple of 4.
struct RowLayout {
    std::size_t m_width;
    std::size_t m_rows;
    std::size_t m_stride;
};

// True when `size` bytes hold every row of the record's image, the last one up
// to its last pixel (its fill bytes may be missing): exactly what GL reads of
// a bottom-up image, and what row-by-row conversion touches.
bool FindRows(const BITMAPINFOHEADER& header, std::size_t size, RowLayout* layout)
{
    if (header.biBitCount != 24 || header.biCompression != BI_RGB)
        return false;
    if (header.biWidth <= 0 || header.biHeight == 0)
        return false;
    // In 64 bits, and by division, so no product of sides taken from the file
    // can wrap.
    const std::uint64_t width = static_cast<std::uint64_t>(header.biWidth);
    const std::uint64_t stride = (3 * width + 3) / 4 * 4;
    const std::int64_t height = header.biHeight;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    if (3 * width > size || rows - 1 > (size - 3 * width) / stride)
        return false;
    layout->m_width = static_cast<std::size_t>(width);
    layout->m_rows = static_cast<std::size_t>(rows);
    layout->m_stride = static_cast<std::size_t>(stride);
    return true;
}

// Rows carry fill bytes only when the width is not a multiple of 4. Then a
// group-wise walk from the block start would run across the fill and put two
// rows in three out of step, so each row is worked on its own when the block
// holds them all. True when the rows were found and carry fill bytes.
bool FindFilledRows(const BITMAPINFOHEADER& header, std::size_t size, RowLayout* layout)
{
    return FindRows(header, size, layout) && layout->m_stride != 3 * layout->m_width;
}

void ConvertToRGB(unsigned char* block, std::size_t size, const BITMAPINFOHEADER& header)
{
    RowLayout layout;
    if (FindFilledRows(header, size, &layout)) {
        for (std::size_t row = 0; row < layout.m_rows; ++row)
            ExchangeGroups(block + row * layout.m_stride, layout.m_width);
    } else {
        ExchangeGroups(block, size / 3); // one or two trailing bytes stay as read
    }
}

// Each 3-byte group to four bytes, the group's own and the alpha byte.
void WidenGroups(const unsigned char* __restrict source, unsigned char* __restrict target, std::size_t groups)
{
    for (std::size_t i = 0; i < groups; ++i) {
        target[4 * i] = source[3 * i];
        target[4 * i + 1] = source[3 * i + 1];
        target[4 * i + 2] = source[3 * i + 2];
        // Pure black is the colour key: it alone becomes transparent.
        target[4 * i + 3] = (source[3 * i] | source[3 * i + 1] | source[3 * i + 2]) ? 255 : 0;
    }
}

// Widens the red-green-blue block into `target` (rgbSize x 4 / 3 bytes) and
// returns how many bytes carry pixels. Rows with fill bytes are packed at
// 4 x width and lose their fill; that never needs more than the group-wise
// size, because the rows take at least 3 x width x rows bytes of the block.
std::size_t WidenBlock(const unsigned char* rgb, std::size_t rgbSize, const BITMAPINFOHEADER& header,
                       unsigned char* target)
{
    RowLayout layout;
    if (!FindFilledRows(header, rgbSize, &layout)) {
        WidenGroups(rgb, target, rgbSize / 3);
        return rgbSize / 3 * 4;
    }
    for (std::size_t row = 0; row < layout.m_rows; ++row)
        WidenGroups(rgb + row * layout.m_stride, target + row * 4 * layout.m_width, layout.m_width);
    return layout.m_rows * 4 * layout.m_width;
}

const std::size_t kHeadersSize = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);

// Both headers in one read: the stream is unbuffered, so every read is a system
// call. The record is written only once the signature has passed; a file that
// ends inside the info header leaves the bytes it did supply and zeros for the
// rest, so the record never mixes the file with what the caller had in it.
bool ReadHeaders(std::FILE* file, BITMAPFILEHEADER* fileHeader, BITMAPINFOHEADER* record)
{
    unsigned char bytes[kHeadersSize] = {};
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
    if (got < sizeof *fileHeader)
        return false;
    std::memcpy(fileHeader, bytes, sizeof *fileHeader);
    if (fileHeader->bfType != kBitmapSignature)
        return false;
    std::memcpy(record, bytes + sizeof *fileHeader, sizeof *record);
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
    if (!ReadHeaders(file.get(), &fileHeader, bitmapInfoHeader))
        return nullptr;
    if (!BlockInsideFile(file.get(), fileHeader, *bitmapInfoHeader))
        return nullptr;
    // A block right after the headers is where the stream stands already.
    if (fileHeader.bfOffBits != kHeadersSize && !SeekTo(file.get(), fileHeader.bfOffBits, SEEK_SET))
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

    const std::size_t written = WidenBlock(rgb.get(), static_cast<std::size_t>(rgbSize), *bitmapInfoHeader, rgba.get());
    // Past the last pixel (the fill dropped, or one or two bytes of no whole
    // group) the buffer carries no colour; keep it defined.
    std::memset(rgba.get() + written, 0, static_cast<std::size_t>(rgbaSize) - written);
    return rgba.release();
}

bool TextureUploadFits(const BITMAPINFOHEADER& header, std::size_t bufferSize)
{
    // GL unpacks rows at its default alignment of 4, the BMP row rule, and reads
    // the last row only up to its last pixel: the rows the reader converts one
    // by one, so whatever is uploaded is in step. GL takes no negative height.
    RowLayout layout;
    return header.biHeight > 0 && FindRows(header, bufferSize, &layout);
}

bool UseByteShuffle(bool wanted)
{
    g_useShuffle = wanted && ProcessorHasShuffle();
    return g_useShuffle;
}
