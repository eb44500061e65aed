// BMP files into heap pixel buffers: the pixel block read into one malloc'd
// buffer (in stages when large), blue-green-red turned into red-green-blue in
// place with the widest byte exchange the processor has. Relies on the C stream
// functions (and, on POSIX systems, readv on the stream's descriptor); it
// accepts any file with the "BM" signature whose headers and block lie inside
// the file, and does not decode palettes or RLE. The file's integers are
// little-endian and read byte by byte, so every processor gives the same.
#include "bitmap.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/types.h>
#include <sys/uio.h>
#endif

// The wide exchanges are compiled for x86 only, each in functions of its own
// that name the instructions it needs, so the rest of the build keeps the
// baseline instruction set; which of them the processor has is asked at run time.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define UMBRACAST_WIDE_EXCHANGES 1
#define UMBRACAST_SSSE3 __attribute__((target("ssse3")))
#define UMBRACAST_AVX2 __attribute__((target("avx2")))
#define UMBRACAST_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#else
#define UMBRACAST_WIDE_EXCHANGES 0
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

// What a pipe, a FIFO or a device gives as its length: no call tells, only
// its reads say where it ends.
const std::uint64_t kUnknownLength = UINT64_MAX;

// A regular file's length, from the descriptor, not by seeking to the end and
// back: the stream stays where the headers left it, which is where most blocks
// begin. Anything else has kUnknownLength.
bool FileLength(std::FILE* file, std::uint64_t* length)
{
#ifdef _WIN32
    struct __stat64 status;
    if (_fstat64(_fileno(file), &status) != 0)
        return false;
    const bool regular = (status.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat status;
    if (fstat(fileno(file), &status) != 0)
        return false;
    const bool regular = S_ISREG(status.st_mode);
#endif
    if (!regular) {
        *length = kUnknownLength;
        return true;
    }
    if (status.st_size < 0)
        return false;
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

// Eight bytes as a little-endian word, whatever the processor's order: byte k
// is bits 8k..8k+7, as the masks and shifts over a run take it. One plain
// load or store, and where the processor is big-endian one byte reversal.
std::uint64_t LittleEndianWord(std::uint64_t word)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap64(word);
#else
    return word;
#endif
}

std::uint64_t LoadWord(const unsigned char* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return LittleEndianWord(word);
}

void StoreWord(unsigned char* bytes, std::uint64_t word)
{
    word = LittleEndianWord(word);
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

#if UMBRACAST_WIDE_EXCHANGES
// Where output byte `place` of a run takes its byte from: two places on for a
// pixel's byte 0, two back for its byte 2, itself for byte 1.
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
UMBRACAST_SSSE3 __m128i ShuffleMask()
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
UMBRACAST_SSSE3 void ExchangeGroupsSsse3(unsigned char* bytes, std::size_t groups)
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

// The 32-byte exchange works on runs of 96 bytes (32 pixels, three vectors).
// Its byte shuffle stays inside each 16-byte half, so every output vector is
// put together from two loads, one two bytes before it and one two bytes after
// it, where each byte finds its source inside the same half of one of them.
// Byte 0 and 1 of the earlier load and byte 30 and 31 of the later one of the
// run's last vector are never taken: the loads may reach two bytes past the
// run's ends, which the first run and the last byte of the block rule out.
struct Avx2Controls {
    signed char m_early[3][32]; // from the load two bytes before
    signed char m_late[3][32];  // from the load two bytes after
};

constexpr Avx2Controls MakeAvx2Controls()
{
    Avx2Controls controls = {};
    for (int vector = 0; vector < 3; ++vector) {
        for (int byte = 0; byte < 32; ++byte) {
            const int shift = ShuffleSource(32 * vector + byte) - 32 * vector - byte; // -2, 0 or 2
            const int early = byte + shift + 2, late = byte + shift - 2;
            const bool fromEarly = early / 16 == byte / 16;
            controls.m_early[vector][byte] = static_cast<signed char>(fromEarly ? early % 16 : -128);
            controls.m_late[vector][byte] = static_cast<signed char>(fromEarly ? -128 : late % 16);
        }
    }
    return controls;
}

alignas(32) constexpr Avx2Controls kAvx2Controls = MakeAvx2Controls();

UMBRACAST_AVX2 __m256i Avx2Control(const signed char* control)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(control));
}

UMBRACAST_AVX2 void ExchangeGroupsAvx2(unsigned char* bytes, std::size_t groups)
{
    const __m256i early0 = Avx2Control(kAvx2Controls.m_early[0]), late0 = Avx2Control(kAvx2Controls.m_late[0]);
    const __m256i early1 = Avx2Control(kAvx2Controls.m_early[1]), late1 = Avx2Control(kAvx2Controls.m_late[1]);
    const __m256i early2 = Avx2Control(kAvx2Controls.m_early[2]), late2 = Avx2Control(kAvx2Controls.m_late[2]);
    // Two bytes past the last run stay inside the groups.
    const std::size_t runs = groups >= 33 ? (3 * groups - 2) / 96 : 0;
    if (runs == 0) {
        ExchangeGroupsPortable(bytes, groups);
        return;
    }
    // Nothing lies before the first run: its two unused bytes are zeros.
    unsigned char first[32] = {};
    std::memcpy(first + 2, bytes, 30);
    __m256i before0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first));
    for (std::size_t run = 0; run < runs; ++run) {
        unsigned char* at = bytes + 96 * run;
        const __m256i after0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2));
        const __m256i before1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 30));
        const __m256i after1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 34));
        const __m256i before2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 62));
        const __m256i after2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 66));
        const __m256i out0 = _mm256_or_si256(_mm256_shuffle_epi8(before0, early0), _mm256_shuffle_epi8(after0, late0));
        // The next run's earlier load, taken before this run's stores: loaded
        // after them it would overlap the last one and wait for it.
        if (run + 1 < runs)
            before0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 94));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), out0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + 32),
                            _mm256_or_si256(_mm256_shuffle_epi8(before1, early1), _mm256_shuffle_epi8(after1, late1)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + 64),
                            _mm256_or_si256(_mm256_shuffle_epi8(before2, early2), _mm256_shuffle_epi8(after2, late2)));
    }
    // GCC leaves the upper halves dirty before a call into code of this file;
    // narrower code after that may pay for it.
    _mm256_zeroupper();
    ExchangeGroupsPortable(bytes + 96 * runs, groups - 32 * runs);
}

// The 64-byte exchange works on runs of 192 bytes (64 pixels, three vectors)
// with a byte permute across two vectors: output vector 0 takes its bytes from
// input vectors 0 and 1, vector 2 from 1 and 2, and vector 1 from the two
// vectors that begin 32 and 96 bytes into the run, which hold all of its sources.
struct PermuteIndices {
    unsigned char m_bytes[3][64];
};

constexpr PermuteIndices MakePermuteIndices()
{
    PermuteIndices indices = {};
    const int firstSource[3] = {0, 32, 64};
    for (int vector = 0; vector < 3; ++vector)
        for (int byte = 0; byte < 64; ++byte)
            indices.m_bytes[vector][byte] =
                static_cast<unsigned char>(ShuffleSource(64 * vector + byte) - firstSource[vector]);
    return indices;
}

alignas(64) constexpr PermuteIndices kPermuteIndices = MakePermuteIndices();

UMBRACAST_VBMI void ExchangeGroupsVbmi(unsigned char* bytes, std::size_t groups)
{
    // A 64-byte access that straddles two cache lines costs nearly as much as
    // two: the runs begin on a 64-byte boundary, and the up to 63 groups before
    // it (3 and 64 having no common factor, a whole number of groups always
    // reaches one within 192 bytes) go the portable way.
    std::size_t head = (64 - reinterpret_cast<std::uintptr_t>(bytes) % 64) % 64;
    while (head % 3 != 0)
        head += 64;
    const std::size_t headGroups = head / 3 < groups ? head / 3 : groups;
    ExchangeGroupsPortable(bytes, headGroups);
    bytes += 3 * headGroups;
    groups -= headGroups;

    const __m512i index0 = _mm512_load_si512(kPermuteIndices.m_bytes[0]);
    const __m512i index1 = _mm512_load_si512(kPermuteIndices.m_bytes[1]);
    const __m512i index2 = _mm512_load_si512(kPermuteIndices.m_bytes[2]);
    const std::size_t runs = groups / 64;
    for (std::size_t run = 0; run < runs; ++run) {
        unsigned char* at = bytes + 192 * run;
        const __m512i a = _mm512_loadu_si512(at), b = _mm512_loadu_si512(at + 64), c = _mm512_loadu_si512(at + 128);
        // Masked with every lane set: the unmasked form trips GCC 12's
        // uninitialised-value warning inside its own header.
        const __m512i middleEarly = _mm512_maskz_alignr_epi32(0xFFFF, b, a, 8);
        const __m512i middleLate = _mm512_maskz_alignr_epi32(0xFFFF, c, b, 8);
        _mm512_storeu_si512(at, _mm512_permutex2var_epi8(a, index0, b));
        _mm512_storeu_si512(at + 64, _mm512_permutex2var_epi8(middleEarly, index1, middleLate));
        _mm512_storeu_si512(at + 128, _mm512_permutex2var_epi8(b, index2, c));
    }
    _mm256_zeroupper(); // as after the 32-byte exchange
    ExchangeGroupsPortable(bytes + 192 * runs, groups - 64 * runs);
}

// Whether the processor (and the system, for the wider registers) has an
// exchange's instructions.
bool ProcessorHas(BitmapExchange exchange)
{
    __builtin_cpu_init(); // may run before the runtime's own start-up has asked
    switch (exchange) {
    case BitmapExchange::Avx512Vbmi:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi");
    case BitmapExchange::Avx2:
        return __builtin_cpu_supports("avx2");
    case BitmapExchange::Ssse3:
        return __builtin_cpu_supports("ssse3");
    case BitmapExchange::Portable:
    case BitmapExchange::Widest:
        return true;
    }
    return false;
}
#else
bool ProcessorHas(BitmapExchange exchange)
{
    return exchange == BitmapExchange::Portable || exchange == BitmapExchange::Widest;
}
#endif

// The widest exchange the processor has.
BitmapExchange WidestExchange()
{
    for (BitmapExchange exchange : {BitmapExchange::Avx512Vbmi, BitmapExchange::Avx2, BitmapExchange::Ssse3})
        if (ProcessorHas(exchange))
            return exchange;
    return BitmapExchange::Portable;
}

// Asked once, at start-up; the tests may switch to each narrower one to
// compare them. A reader called before this is set finds the portable code:
// slower, still right.
BitmapExchange g_exchange = WidestExchange();

// Exchanges byte 0 and byte 2 of `groups` consecutive 3-byte groups.
void ExchangeGroups(unsigned char* bytes, std::size_t groups)
{
    switch (g_exchange) {
#if UMBRACAST_WIDE_EXCHANGES
    case BitmapExchange::Avx512Vbmi:
        ExchangeGroupsVbmi(bytes, groups);
        return;
    case BitmapExchange::Avx2:
        ExchangeGroupsAvx2(bytes, groups);
        return;
    case BitmapExchange::Ssse3:
        ExchangeGroupsSsse3(bytes, groups);
        return;
#endif
    default:
        ExchangeGroupsPortable(bytes, groups);
    }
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
// a bottom-up image, and what row-by-row conversion touches. *layout is
// written only then.
constexpr bool FindRows(const BITMAPINFOHEADER& header, std::size_t size, RowLayout* layout)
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
constexpr bool FindFilledRows(const BITMAPINFOHEADER& header, std::size_t size, RowLayout* layout)
{
    return FindRows(header, size, layout) && layout->m_stride != 3 * layout->m_width;
}

// Large blocks are read in stages of about this size, each exchanged right
// after its read while it is still in the second-level cache; one read of the
// whole block and then one pass would fetch every byte from memory twice once
// the block outgrows the caches. A block of at most one stage is one read.
const std::size_t kStageBytes = 256 * 1024;

// How a block is exchanged: row by row when its rows carry fill bytes, else as
// one run of groups from the block start; stages end on a row or group edge.
struct Conversion {
    RowLayout m_layout; // looked at only when m_byRows
    bool m_byRows;
    std::size_t m_stage;
};

// Constant expressions: a constexpr function leaves nothing uninitialised, and
// the compiler works out the cases below, refusing any read of what was never
// written (a layout FindRows did not find is never written).
constexpr Conversion PlanConversion(const BITMAPINFOHEADER& header, std::size_t size)
{
    Conversion conversion{};
    conversion.m_byRows = FindFilledRows(header, size, &conversion.m_layout);
    conversion.m_stage = kStageBytes / 3 * 3;
    if (conversion.m_byRows) {
        const std::size_t stride = conversion.m_layout.m_stride;
        conversion.m_stage = kStageBytes > stride ? kStageBytes / stride * stride : stride;
    }
    return conversion;
}

constexpr BITMAPINFOHEADER PlannedHeader(LONG width, LONG height, WORD bitCount)
{
    BITMAPINFOHEADER header{};
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = bitCount;
    return header;
}

// Rows with fill go by rows, in stages of whole rows, a row longer than a
// stage being a stage of its own; rows without fill, a block too short for its
// rows and other depths go by groups, in stages of whole groups.
static_assert(PlanConversion(PlannedHeader(5, 3, 24), 48).m_byRows &&
                  PlanConversion(PlannedHeader(5, 3, 24), 48).m_stage == kStageBytes,
              "fill bytes: whole rows of 16 bytes");
static_assert(PlanConversion(PlannedHeader(100003, -2, 24), 600024).m_stage == 300012,
              "a row longer than a stage");
static_assert(!PlanConversion(PlannedHeader(4, 3, 24), 36).m_byRows &&
                  PlanConversion(PlannedHeader(4, 3, 24), 36).m_stage == kStageBytes / 3 * 3,
              "no fill bytes");
static_assert(!PlanConversion(PlannedHeader(5, 3, 24), 46).m_byRows, "a block short of its last pixel");
static_assert(!PlanConversion(PlannedHeader(4, 2, 8), 8).m_byRows &&
                  PlanConversion(PlannedHeader(4, 2, 8), 8).m_layout.m_stride == 0,
              "another depth");

// Exchanges the bytes from `begin` up to `end`, both edges of stages.
void ConvertStage(unsigned char* block, std::size_t begin, std::size_t end, const Conversion& conversion)
{
    if (!conversion.m_byRows) {
        ExchangeGroups(block + begin, (end - begin) / 3); // one or two trailing bytes stay as read
        return;
    }
    const RowLayout& layout = conversion.m_layout;
    for (std::size_t row = begin / layout.m_stride; row < layout.m_rows && row * layout.m_stride < end; ++row)
        ExchangeGroups(block + row * layout.m_stride, layout.m_width);
}

// Doubles the room for a block of `size` bytes, up to its size, once the
// first `filled` bytes are read: so the room is never more than twice what
// came, and the copies add up to less than the block.
bool Grow(Buffer* block, std::size_t* capacity, std::size_t size, std::size_t filled)
{
    const std::size_t room = *capacity > size / 2 ? size : 2 * *capacity;
    Buffer larger(AllocateBlock(room));
    if (!larger)
        return false;
    std::memcpy(larger.get(), block->get(), filled);
    *block = std::move(larger);
    *capacity = room;
    return true;
}

// Reads the block's bytes from `from` up to `end` into *block, which has room
// for `capacity` of its `size` bytes, growing the room as they arrive. False
// when the stream gives fewer, or the room cannot be had.
bool ReadInto(std::FILE* file, Buffer* block, std::size_t* capacity, std::size_t from, std::size_t end,
              std::size_t size)
{
    while (from < end) {
        if (from == *capacity && !Grow(block, capacity, size, from))
            return false;
        const std::size_t upTo = end < *capacity ? end : *capacity;
        if (std::fread(block->get() + from, 1, upTo - from, file) != upTo - from)
            return false;
        from = upTo;
    }
    return true;
}

// Reads the `size` bytes of block from where the stream stands, after the
// first `present` ones that *block holds already, and turns them into
// red-green-blue. *block has room for `capacity` bytes; where that is less
// than the block, it grows only as the stream delivers. False when the stream
// gives fewer bytes, or the room cannot be had.
bool ReadConverted(std::FILE* file, Buffer* block, std::size_t capacity, std::size_t present, std::size_t size,
                   const BITMAPINFOHEADER& header)
{
    const Conversion conversion = PlanConversion(header, size);
    for (std::size_t begin = 0; begin < size; begin += conversion.m_stage) {
        const std::size_t end = size - begin > conversion.m_stage ? begin + conversion.m_stage : size;
        const std::size_t from = begin < present ? (present < end ? present : end) : begin;
        if (!ReadInto(file, block, &capacity, from, end, size))
            return false;
        ConvertStage(block->get(), begin, end, conversion);
    }
    return true;
}

// Reads and drops `count` bytes: how a stream that cannot seek reaches a block
// further on.
bool SkipBytes(std::FILE* file, std::uint64_t count)
{
    unsigned char scratch[4096];
    while (count > 0) {
        const std::size_t chunk = count < sizeof scratch ? static_cast<std::size_t>(count) : sizeof scratch;
        if (std::fread(scratch, 1, chunk, file) != chunk)
            return false;
        count -= chunk;
    }
    return true;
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

// The two headers as the file stores them: 14 and 40 bytes, packed.
const std::size_t kFileHeaderSize = 14;
const std::size_t kInfoHeaderSize = 40;
const std::size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;

// What the first read of a file gave: the bytes of its two headers (zeros
// after the last the file supplied), where it left the stream, and, for a file
// no longer than its headers and one stage, the rest of the file in a buffer
// of its own (the block, in a well-formed file).
struct FirstRead {
    unsigned char m_headers[kHeadersSize];
    std::size_t m_headerBytes;
    std::uint64_t m_position;
    Buffer m_rest;
};

#ifndef _WIN32
// readv until every part is full or the file ends: a read may give fewer bytes
// than asked (a signal, storage over a network, a file shrinking while read),
// and the rest come with the next. Returns the bytes read.
std::uint64_t ReadWhole(int descriptor, iovec* parts, int count)
{
    std::uint64_t total = 0;
    while (count > 0) {
        const ssize_t got = readv(descriptor, parts, count);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += static_cast<std::uint64_t>(got);
        std::size_t left = static_cast<std::size_t>(got);
        while (count > 0 && left >= parts->iov_len) {
            left -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<unsigned char*>(parts->iov_base) + left;
            parts->iov_len -= left;
        }
    }
    return total;
}
#endif

// Both headers in one read: the stream is unbuffered, so every read is a system
// call. On POSIX systems a file of at most the headers and one stage comes
// whole in that same call (readv), so a well-formed small file costs one read.
// Where the buffer for the rest cannot be had, the headers still come alone.
void ReadFirst(std::FILE* file, std::uint64_t length, FirstRead* first)
{
#ifndef _WIN32
    if (length > kHeadersSize && length - kHeadersSize <= kStageBytes) {
        const std::size_t restSize = static_cast<std::size_t>(length - kHeadersSize);
        first->m_rest.reset(AllocateBlock(restSize));
        if (first->m_rest) {
            iovec parts[2] = {{first->m_headers, kHeadersSize}, {first->m_rest.get(), restSize}};
            const std::uint64_t bytes = ReadWhole(fileno(file), parts, 2);
            first->m_headerBytes = static_cast<std::size_t>(bytes < kHeadersSize ? bytes : kHeadersSize);
            first->m_position = bytes;
            if (bytes != length)
                first->m_rest.reset(); // the file changed under us: not the rest
            return;
        }
    }
#else
    (void)length;
#endif
    first->m_headerBytes = std::fread(first->m_headers, 1, kHeadersSize, file);
    first->m_position = first->m_headerBytes;
}

// The file's integers, little-endian whatever the processor's order.
std::uint16_t Little16(const unsigned char* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t Little32(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

// The record is written only once the signature has passed; a file that ends
// inside the info header leaves the bytes it did supply and zeros for the
// rest, so the record never mixes the file with what the caller had in it.
// Each field is decoded from its bytes, so the caller finds the file's values
// in the processor's own order.
bool TakeHeaders(const FirstRead& first, BITMAPFILEHEADER* fileHeader, BITMAPINFOHEADER* record)
{
    if (first.m_headerBytes < kFileHeaderSize)
        return false;
    const unsigned char* file = first.m_headers;
    fileHeader->bfType = Little16(file);
    fileHeader->bfSize = Little32(file + 2);
    fileHeader->bfReserved1 = Little16(file + 6);
    fileHeader->bfReserved2 = Little16(file + 8);
    fileHeader->bfOffBits = Little32(file + 10);
    if (fileHeader->bfType != kBitmapSignature)
        return false;
    const unsigned char* info = file + kFileHeaderSize;
    record->biSize = Little32(info);
    record->biWidth = static_cast<LONG>(Little32(info + 4));
    record->biHeight = static_cast<LONG>(Little32(info + 8));
    record->biPlanes = Little16(info + 12);
    record->biBitCount = Little16(info + 14);
    record->biCompression = Little32(info + 16);
    record->biSizeImage = Little32(info + 20);
    record->biXPelsPerMeter = static_cast<LONG>(Little32(info + 24));
    record->biYPelsPerMeter = static_cast<LONG>(Little32(info + 28));
    record->biClrUsed = Little32(info + 32);
    record->biClrImportant = Little32(info + 36);
    return first.m_headerBytes == kHeadersSize;
}

// Both sizes come from the file: the block has to lie inside it before a single
// byte is allocated for it, so a tiny file can never ask for gigabytes. Of a
// stream of unknown length only its reads can tell.
bool BlockInsideFile(std::uint64_t length, const BITMAPFILEHEADER& fileHeader, const BITMAPINFOHEADER& header)
{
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
    // From the descriptor, before the first read: it sizes what that read may take.
    std::uint64_t length = 0;
    if (!FileLength(file.get(), &length))
        return nullptr;

    FirstRead first{};
    ReadFirst(file.get(), length, &first);
    BITMAPFILEHEADER fileHeader;
    if (!TakeHeaders(first, &fileHeader, bitmapInfoHeader))
        return nullptr;
    if (!BlockInsideFile(length, fileHeader, *bitmapInfoHeader))
        return nullptr;
    const std::size_t size = bitmapInfoHeader->biSizeImage;
    const std::uint64_t offset = fileHeader.bfOffBits;
    // The rest of the file read with the headers is the block when the block
    // is all of it; then nothing more is read.
    if (first.m_rest && offset == kHeadersSize && size == length - kHeadersSize) {
        ConvertStage(first.m_rest.get(), 0, size, PlanConversion(*bitmapInfoHeader, size));
        return first.m_rest.release();
    }
    first.m_rest.reset();

    // A stream of unknown length gets room for the block as its bytes arrive,
    // so a header that claims gigabytes costs no more than a stage or twice
    // what came; it reaches a block further on by reading, and one that
    // begins inside the headers takes its first bytes from them.
    const bool stream = length == kUnknownLength;
    std::size_t capacity = size, present = 0;
    if (stream && size > kStageBytes)
        capacity = kStageBytes;
    Buffer block(AllocateBlock(capacity));
    if (!block)
        return nullptr;
    if (first.m_position != offset) {
        if (!stream) {
            if (!SeekTo(file.get(), offset, SEEK_SET))
                return nullptr;
        } else if (first.m_position < offset) {
            if (!SkipBytes(file.get(), offset - first.m_position))
                return nullptr;
        } else {
            const std::uint64_t inHeaders = first.m_position - offset;
            present = static_cast<std::size_t>(inHeaders < size ? inHeaders : size);
            std::memcpy(block.get(), first.m_headers + offset, present);
        }
    }
    if (!ReadConverted(file.get(), &block, capacity, present, size, *bitmapInfoHeader))
        return nullptr;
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

bool UseBitmapExchange(BitmapExchange exchange)
{
    if (exchange == BitmapExchange::Widest)
        exchange = WidestExchange();
    if (!ProcessorHas(exchange))
        return false;
    g_exchange = exchange;
    return true;
}

bool UseByteShuffle(bool wanted)
{
    UseBitmapExchange(wanted ? BitmapExchange::Widest : BitmapExchange::Portable);
    return g_exchange != BitmapExchange::Portable;
}
