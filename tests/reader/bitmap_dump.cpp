// bitmap_dump FILE|DIRECTORY...: one line per file (a directory's files in
// name order) with what the reader gives for it: the record's fields as
// numbers, then of LoadBitmapFile's and LoadBitmapRGBA's buffers the size and
// a 64-bit FNV-1a hash of every byte (or "null"), and the upload decision.
// The same files give the same lines on every processor, byte order and
// exchange: two builds are compared by comparing their lists.
#include "bitmap.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

std::uint64_t Fnv1a(const unsigned char* bytes, std::size_t size)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

void PrintRecord(const BITMAPINFOHEADER& r)
{
    std::printf(" record %" PRIu32 " %" PRId32 " %" PRId32 " %u %u %" PRIu32 " %" PRIu32 " %" PRId32 " %" PRId32
                " %" PRIu32 " %" PRIu32,
                r.biSize, r.biWidth, r.biHeight, unsigned(r.biPlanes), unsigned(r.biBitCount), r.biCompression,
                r.biSizeImage, r.biXPelsPerMeter, r.biYPelsPerMeter, r.biClrUsed, r.biClrImportant);
}

void PrintBuffer(const char* what, const unsigned char* buffer, std::size_t size)
{
    if (!buffer)
        std::printf(" %s null", what);
    else
        std::printf(" %s %zu %016" PRIx64, what, size, Fnv1a(buffer, size));
}

void Dump(const std::string& path)
{
    BITMAPINFOHEADER record;
    std::memset(&record, 0xA5, sizeof record); // what "untouched" shows as
    unsigned char* rgb = LoadBitmapFile(path.c_str(), &record);
    std::printf("%s:", path.c_str());
    PrintRecord(record);
    PrintBuffer("rgb", rgb, rgb ? record.biSizeImage : 0);
    BITMAPINFOHEADER wideRecord;
    std::memset(&wideRecord, 0xA5, sizeof wideRecord);
    unsigned char* rgba = LoadBitmapRGBA(path.c_str(), &wideRecord);
    PrintBuffer("rgba", rgba, rgba ? static_cast<std::size_t>(std::uint64_t(wideRecord.biSizeImage) * 4 / 3) : 0);
    std::printf(" upload %s\n", rgb && TextureUploadFits(record, record.biSizeImage) ? "yes" : "no");
    std::free(rgb);
    std::free(rgba);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bitmap_dump FILE|DIRECTORY...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        if (!std::filesystem::is_directory(argv[i], error)) {
            Dump(argv[i]);
            continue;
        }
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i], error))
            files.push_back(entry.path().string());
        if (error) {
            std::fprintf(stderr, "bitmap_dump: cannot list %s\n", argv[i]);
            return 1;
        }
        std::sort(files.begin(), files.end());
        for (const std::string& file : files)
            Dump(file);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
