// libFuzzer target over the bitmap reader: each input is written to a file and
// read through LoadBitmapFile and LoadBitmapRGBA; every byte of a result is
// touched, and when TextureUploadFits agrees, exactly the bytes GL would read,
// each of which must match the widened buffer.
// Sanitizers turn any read past a buffer into a crash; no GL is involved.
#include "bitmap.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string g_inputPath;

void RemoveInput()
{
    std::remove(g_inputPath.c_str());
}

const char* InputPath()
{
    if (g_inputPath.empty()) {
        const char* dir = std::getenv("TMPDIR");
        g_inputPath = std::string(dir && *dir ? dir : "/tmp") + "/umbracast_fuzz_" + std::to_string(getpid()) + ".bmp";
        std::atexit(RemoveInput);
    }
    return g_inputPath.c_str();
}

bool WriteInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(InputPath(), "wb");
    if (!file)
        return false;
    const bool written = size == 0 || std::fwrite(data, size, 1, file) == 1;
    return std::fclose(file) == 0 && written;
}

volatile unsigned g_sink;

// Reads what glTexImage2D would, rows at the 4-byte stride and the last one
// only up to its last pixel, and finds each texel in the widened buffer at
// 4 x width per row: an upload is never out of step with the conversion.
void CheckUploadInStep(const unsigned char* rgb, const unsigned char* rgba, const BITMAPINFOHEADER& header)
{
    const std::uint64_t width = static_cast<std::uint64_t>(header.biWidth);
    const std::uint64_t stride = (3 * width + 3) / 4 * 4;
    for (std::uint64_t row = 0; row < static_cast<std::uint64_t>(header.biHeight); ++row) {
        for (std::uint64_t x = 0; x < width; ++x) {
            const unsigned char* texel = rgb + row * stride + 3 * x;
            const unsigned char* wide = rgba + 4 * (row * width + x);
            if (std::memcmp(texel, wide, 3) != 0)
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!WriteInput(data, size))
        std::abort();

    BITMAPINFOHEADER header;
    unsigned char* rgb = LoadBitmapFile(InputPath(), &header);
    BITMAPINFOHEADER wideHeader;
    unsigned char* rgba = LoadBitmapRGBA(InputPath(), &wideHeader);

    // Both go the same way on the same file, and a result never exceeds the file.
    if ((rgb == nullptr) != (rgba == nullptr))
        std::abort();
    if (rgb && (std::memcmp(&header, &wideHeader, sizeof header) != 0 || header.biSizeImage > size))
        std::abort();

    // Every other exchange the processor has gives the widest one's bytes.
    for (BitmapExchange exchange : {BitmapExchange::Portable, BitmapExchange::Ssse3, BitmapExchange::Avx2}) {
        if (!rgb || !UseBitmapExchange(exchange))
            continue;
        BITMAPINFOHEADER otherHeader;
        unsigned char* other = LoadBitmapFile(InputPath(), &otherHeader);
        UseBitmapExchange(BitmapExchange::Widest);
        if (!other || std::memcmp(other, rgb, header.biSizeImage) != 0)
            std::abort();
        std::free(other);
    }

    if (rgb) {
        const std::size_t rgbSize = header.biSizeImage;
        const std::size_t rgbaSize = static_cast<std::size_t>(std::uint64_t(rgbSize) * 4 / 3);
        // Whatever the layout, each widened pixel's alpha follows the colour
        // key, and the zeros past the last pixel read as a transparent black.
        for (std::size_t i = 0; i + 4 <= rgbaSize; i += 4) {
            const unsigned char* out = rgba + i;
            if (out[3] != ((out[0] | out[1] | out[2]) ? 255 : 0))
                std::abort();
        }
        unsigned sum = 0;
        for (std::size_t i = 0; i < rgbSize; ++i)
            sum += rgb[i];
        for (std::size_t i = 0; i < rgbaSize; ++i)
            sum += rgba[i];
        g_sink = sum;
        if (TextureUploadFits(header, rgbSize))
            CheckUploadInStep(rgb, rgba, header);
    }
    std::free(rgb);
    std::free(rgba);
    return 0;
}
