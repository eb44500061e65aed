// libFuzzer target over the bitmap reader: each input is written to a file and
// read through LoadBitmapFile and LoadBitmapRGBA; every byte of a result is
// touched, and when TextureUploadFits agrees, exactly the bytes GL would read,
// each of which must match the widened buffer. Given through a pipe, which has
// no length to ask for, the input must give what the file gives.
// Sanitizers turn any read past a buffer into a crash; no GL is involved.
#include "bitmap.h"

#include <fcntl.h>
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

// The input through a pipe, as a shell's <(cat file) gives it: all of it is
// in the pipe before the read (inputs stay within a pipe's room), the write
// end closed. Same null, record and bytes as from the file, or abort.
void CheckPipeGivesTheSame(const std::uint8_t* data, std::size_t size, const unsigned char* rgb,
                           const BITMAPINFOHEADER& header)
{
    int ends[2];
    if (pipe(ends) != 0)
        std::abort();
    if (fcntl(ends[1], F_SETPIPE_SZ, 1 << 20) < static_cast<int>(size))
        std::abort();
    for (std::size_t at = 0; at < size;) {
        const ssize_t wrote = write(ends[1], data + at, size - at);
        if (wrote <= 0)
            std::abort();
        at += static_cast<std::size_t>(wrote);
    }
    close(ends[1]);
    BITMAPINFOHEADER pipeHeader;
    std::memcpy(&pipeHeader, &header, sizeof header); // so a record left untouched compares equal
    unsigned char* piped = LoadBitmapFile(("/dev/fd/" + std::to_string(ends[0])).c_str(), &pipeHeader);
    close(ends[0]);
    if ((piped == nullptr) != (rgb == nullptr) || std::memcmp(&pipeHeader, &header, sizeof header) != 0)
        std::abort();
    if (piped && std::memcmp(piped, rgb, header.biSizeImage) != 0)
        std::abort();
    std::free(piped);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!WriteInput(data, size))
        std::abort();

    BITMAPINFOHEADER header;
    std::memset(&header, 0xA5, sizeof header);
    unsigned char* rgb = LoadBitmapFile(InputPath(), &header);
    CheckPipeGivesTheSame(data, size, rgb, header);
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
