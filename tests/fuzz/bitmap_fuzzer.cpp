// libFuzzer target over the bitmap reader: each input is written to a file and
// read through LoadBitmapFile and LoadBitmapRGBA; every byte of a result is
// touched, and when TextureUploadFits agrees, exactly the bytes GL would read.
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

// Reads what glTexImage2D would: rows at the 4-byte stride, the last one only
// up to its last pixel.
void ReadAsUpload(const unsigned char* pixels, const BITMAPINFOHEADER& header)
{
    const std::uint64_t width = static_cast<std::uint64_t>(header.biWidth);
    const std::uint64_t stride = (3 * width + 3) / 4 * 4;
    unsigned sum = 0;
    for (std::int32_t row = 0; row < header.biHeight; ++row)
        for (std::uint64_t byte = 0; byte < 3 * width; ++byte)
            sum += pixels[row * stride + byte];
    g_sink = sum;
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

    if (rgb) {
        const std::size_t rgbSize = header.biSizeImage;
        const std::size_t groups = rgbSize / 3;
        for (std::size_t i = 0; i < groups; ++i) {
            const unsigned char* in = rgb + 3 * i;
            const unsigned char* out = rgba + 4 * i;
            const unsigned char alpha = (in[0] | in[1] | in[2]) ? 255 : 0;
            if (out[0] != in[0] || out[1] != in[1] || out[2] != in[2] || out[3] != alpha)
                std::abort();
        }
        unsigned sum = 0;
        for (std::size_t i = 0; i < rgbSize; ++i)
            sum += rgb[i];
        for (std::size_t i = 0; i < std::size_t(std::uint64_t(rgbSize) * 4 / 3); ++i)
            sum += rgba[i];
        g_sink = sum;
        if (TextureUploadFits(header, rgbSize))
            ReadAsUpload(rgb, header);
    }
    std::free(rgb);
    std::free(rgba);
    return 0;
}
