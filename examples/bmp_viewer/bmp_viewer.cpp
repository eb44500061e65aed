// bmp_viewer: shows the one 24-bit BMP file named on the command line as a
// textured quad, centred, at a whole-number zoom when it fits and shrunk when
// not. Relies on Umbracast's window object and BMP reader; it does not edit or save.
#include "bitmap.h"
#include "glwindow.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

const char kTitlePrefix[] = "Umbracast BMP viewer: ";
const int kWindowWidth = 640;
const int kWindowHeight = 480;

GLContextWindow* g_window = nullptr;
int g_clientWidth = kWindowWidth;
int g_clientHeight = kWindowHeight;
int g_imageWidth = 0;
int g_imageHeight = 0;
float g_texCoordS = 1.0f;
float g_texCoordT = 1.0f;
GLuint g_texture = 0;

// To stderr, and on Windows also in a box when there is no stderr to read (a
// program started from Explorer); a program started from a shell gets no box.
void Complain(const std::string& text)
{
    std::fprintf(stderr, "bmp_viewer: %s\n", text.c_str());
#ifdef _WIN32
    HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
    if (standardError == NULL || standardError == INVALID_HANDLE_VALUE)
        MessageBoxA(NULL, text.c_str(), "BMP viewer", MB_OK | MB_ICONERROR);
#endif
}

// The arguments of a Win32 command line: blanks separate them, double quotes
// group a name with blanks in it (and are dropped).
std::vector<std::string> SplitCommandLine(const char* commandLine)
{
    std::vector<std::string> arguments;
    const char* c = commandLine ? commandLine : "";
    while (*c) {
        while (*c == ' ' || *c == '\t')
            ++c;
        if (!*c)
            break;
        std::string argument;
        bool quoted = false;
        for (; *c && (quoted || (*c != ' ' && *c != '\t')); ++c) {
            if (*c == '"')
                quoted = !quoted;
            else
                argument += *c;
        }
        arguments.push_back(argument);
    }
    return arguments;
}

std::string BaseName(const std::string& path)
{
    std::string::size_type slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The names BMP gives its biCompression values.
const char* CompressionName(DWORD compression)
{
    switch (compression) {
    case 0:
        return "BI_RGB";
    case 1:
        return "BI_RLE8";
    case 2:
        return "BI_RLE4";
    case 3:
        return "BI_BITFIELDS";
    case 4:
        return "BI_JPEG";
    case 5:
        return "BI_PNG";
    case 6:
        return "BI_ALPHABITFIELDS";
    case 11:
        return "BI_CMYK";
    case 12:
        return "BI_CMYKRLE8";
    case 13:
        return "BI_CMYKRLE4";
    }
    return nullptr;
}

// What other kind of file a picture that is no BMP is, by its first bytes.
const char* OtherImageKind(const unsigned char* bytes, std::size_t count)
{
    struct Signature {
        const char* bytes;
        std::size_t length;
        const char* kind;
    };
    static const Signature kSignatures[] = {
        {"\x89PNG\r\n\x1a\n", 8, "a PNG image"},
        {"\xff\xd8\xff", 3, "a JPEG image"},
        {"GIF8", 4, "a GIF image"},
    };
    for (const Signature& signature : kSignatures) {
        if (count >= signature.length && std::memcmp(bytes, signature.bytes, signature.length) == 0)
            return signature.kind;
    }
    return nullptr;
}

std::uint32_t LittleEndian32(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

// Why the reader gave nothing for a file: the viewer looks at the file itself,
// since the reader only says yes or no. Every answer is one sentence.
std::string WhyUnreadable(const std::string& path)
{
    const std::string name = "\"" + path + "\"";
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return "cannot open " + name + ": " + std::strerror(errno);
    if ((status.st_mode & S_IFMT) == S_IFDIR)
        return name + " is a directory, not a file";
    if ((status.st_mode & S_IFMT) != S_IFREG)
        return name + " is not a regular file (a device, pipe or socket) and gave no BMP";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return "cannot open " + name + ": " + std::strerror(errno);
    const std::size_t kHeaders = 54; // the 14-byte file header and the 40-byte info header
    unsigned char headers[kHeaders];
    const std::size_t count = std::fread(headers, 1, kHeaders, file);
    const int readError = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (readError)
        return "cannot read " + name + ": " + std::strerror(readError);
    if (count == 0)
        return name + " is empty: a BMP file holds at least its two headers (54 bytes)";
    if (std::memcmp(headers, "BM", count < 2 ? count : 2) != 0) {
        const char* kind = OtherImageKind(headers, count);
        return name + " is not a BMP file: " + (kind ? std::string("it is ") + kind : "it does not begin with \"BM\"");
    }
    if (count < kHeaders)
        return name + " is cut short inside its headers: " + std::to_string(count) + " of their 54 bytes";
    const std::uint64_t offset = LittleEndian32(headers + 10);
    const std::uint64_t size = LittleEndian32(headers + 14 + 20);
    const std::uint64_t length = std::uint64_t(status.st_size);
    if (offset + size > length)
        return name + " is cut short: its pixels take " + std::to_string(size) + " bytes from byte " +
               std::to_string(offset) + ", the file ends at byte " + std::to_string(length);
    return name + " could not be read (the memory ran out, or the file changed while it was read)";
}

// Why a block the reader gave is no picture GL can take, one cause a sentence:
// the first of compression, depth, direction, size, block size that is wrong.
std::string WhyNotShown(const std::string& path, const BITMAPINFOHEADER& header)
{
    const std::string name = "\"" + path + "\"";
    if (header.biCompression != BI_RGB) {
        const char* compression = CompressionName(header.biCompression);
        return name + " is compressed (" +
               (compression ? std::string(compression)
                            : "compression " + std::to_string(header.biCompression) + ", which BMP does not define") +
               "): the viewer shows uncompressed (BI_RGB) files only";
    }
    if (header.biBitCount != 24)
        return name + " has " + std::to_string(header.biBitCount) +
               " bits per pixel: the viewer shows 24-bit files only";
    if (header.biHeight < 0)
        return name + " is stored top-down (height " + std::to_string(header.biHeight) +
               "): the viewer shows bottom-up files only";
    const std::string size = std::to_string(header.biWidth) + " x " + std::to_string(header.biHeight);
    if (header.biWidth <= 0 || header.biHeight == 0)
        return name + " has no pixels (" + size + ")";
    if (header.biSizeImage == 0)
        return name + " gives 0 as the size of its pixels (biSizeImage), which BMP allows for an uncompressed "
                      "file: the viewer needs the size stated";
    const std::uint64_t stride = (3 * std::uint64_t(header.biWidth) + 3) / 4 * 4;
    const std::uint64_t needed = (std::uint64_t(header.biHeight) - 1) * stride + 3 * std::uint64_t(header.biWidth);
    return name + " holds " + std::to_string(header.biSizeImage) + " bytes of pixels (biSizeImage): " + size +
           " at 24 bits need " + std::to_string(needed);
}

// Reads the file before any window opens; null, with the reason said, when the
// reader refuses it or GL could not take what it holds. The caller frees the pixels.
unsigned char* LoadImagePixels(const std::string& path, BITMAPINFOHEADER* header)
{
    unsigned char* pixels = LoadBitmapFile(path.c_str(), header);
    if (!pixels) {
        Complain(WhyUnreadable(path));
        return nullptr;
    }
    // The reader hands over any block; GL may only be given a whole 24-bit one.
    if (!TextureUploadFits(*header, header->biSizeImage)) {
        Complain(WhyNotShown(path, *header));
        std::free(pixels);
        return nullptr;
    }
    return pixels;
}

// Widest side the viewer takes on; GL's own limit is usually far below it.
const int kMaxSide = 1 << 16;

int PowerOfTwoAtLeast(int n)
{
    int power = 1;
    while (power < n)
        power *= 2;
    return power;
}

// The image in the corner of a power-of-two block, as OpenGL 1.1 wants it, its
// last column and row repeated into the rest so that filtering at the edges
// and smaller mipmap levels take no foreign colour. Rows padded to 4 bytes.
// Null when the memory is not there (a block of a huge image runs to gigabytes):
// allocated with malloc, so running short is an answer, not an exception.
unsigned char* PadToPowerOfTwo(const unsigned char* pixels, int width, int height, int blockWidth, int blockHeight)
{
    const std::size_t rowBytes = (3 * std::size_t(width) + 3) / 4 * 4;
    const std::size_t blockRowBytes = (3 * std::size_t(blockWidth) + 3) / 4 * 4;
    unsigned char* block = static_cast<unsigned char*>(std::malloc(blockRowBytes * std::size_t(blockHeight)));
    if (!block)
        return nullptr;
    for (int y = 0; y < blockHeight; ++y) {
        const unsigned char* from = pixels + rowBytes * std::size_t(y < height ? y : height - 1);
        unsigned char* to = block + blockRowBytes * std::size_t(y);
        std::memcpy(to, from, 3 * std::size_t(width));
        for (int x = width; x < blockWidth; ++x)
            std::memcpy(to + 3 * std::size_t(x), from + 3 * std::size_t(width - 1), 3);
    }
    return block;
}

// The pixels as a mipmapped texture of the current context; false, with the
// reason said, when GL cannot take them. g_texCoordS/T: where the image ends.
bool UploadTexture(const BITMAPINFOHEADER& header, const unsigned char* pixels)
{
    const int width = header.biWidth;
    const int height = header.biHeight;
    if (width > kMaxSide || height > kMaxSide) {
        Complain("the image is too large to show (" + std::to_string(width) + " x " + std::to_string(height) + ")");
        return false;
    }
    const int blockWidth = PowerOfTwoAtLeast(width);
    const int blockHeight = PowerOfTwoAtLeast(height);
    unsigned char* block = PadToPowerOfTwo(pixels, width, height, blockWidth, blockHeight);
    if (!block) {
        Complain("there is not enough memory to show the image (" + std::to_string(width) + " x " +
                 std::to_string(height) + ")");
        return false;
    }

    glGenTextures(1, &g_texture);
    glBindTexture(GL_TEXTURE_2D, g_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // Whole-number zoom shows crisp pixels; shrinking averages them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // A power-of-two block is taken as it is; only one beyond GL's largest
    // texture is scaled down by GLU, evenly, so the corner stays in proportion.
    GLint status = gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, blockWidth, blockHeight, GL_RGB, GL_UNSIGNED_BYTE, block);
    std::free(block);
    if (status != 0) {
        Complain(std::string("OpenGL cannot take the image: ") +
                 reinterpret_cast<const char*>(gluErrorString(static_cast<GLenum>(status))));
        return false;
    }
    g_imageWidth = width;
    g_imageHeight = height;
    g_texCoordS = float(width) / float(blockWidth);
    g_texCoordT = float(height) / float(blockHeight);
    return true;
}

// The image's scale in the client area: the largest whole number that fits,
// or, for an image larger than the window, the fraction that just fits.
double FitScale(int imageWidth, int imageHeight, int clientWidth, int clientHeight)
{
    double across = double(clientWidth) / imageWidth;
    double down = double(clientHeight) / imageHeight;
    double scale = across < down ? across : down;
    return scale >= 1.0 ? double(int(scale)) : scale;
}

void DrawImage()
{
    const int width = g_clientWidth > 0 ? g_clientWidth : 1;
    const int height = g_clientHeight > 0 ? g_clientHeight : 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // The window object's defaults turn depth testing on; a flat picture has no depth.
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.15f, 0.15f, 0.15f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // Whole-pixel corners, so that at zoom 1 every texel lands on one pixel.
    const double scale = FitScale(g_imageWidth, g_imageHeight, width, height);
    const int quadWidth = int(g_imageWidth * scale + 0.5);
    const int quadHeight = int(g_imageHeight * scale + 0.5);
    const int left = (width - quadWidth) / 2;
    const int bottom = (height - quadHeight) / 2;

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // The first row of a bottom-up BMP is its bottom row: t = 0 at the bottom.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2i(left, bottom);
    glTexCoord2f(g_texCoordS, 0.0f);
    glVertex2i(left + quadWidth, bottom);
    glTexCoord2f(g_texCoordS, g_texCoordT);
    glVertex2i(left + quadWidth, bottom + quadHeight);
    glTexCoord2f(0.0f, g_texCoordT);
    glVertex2i(left, bottom + quadHeight);
    glEnd();
    glDisable(GL_TEXTURE_2D);

    g_window->Swap();
}

LRESULT CALLBACK ViewerWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        g_clientWidth = static_cast<int>(LOWORD(lParam));
        g_clientHeight = static_cast<int>(HIWORD(lParam));
        return 0;
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// The message loop: messages first, a redraw whenever the queue is empty, and
// a short rest after it, since a still picture needs no more than that.
int RunLoop()
{
    MSG msg = {};
    for (;;) {
        if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return static_cast<int>(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else {
            DrawImage();
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int)
{
    std::vector<std::string> arguments = SplitCommandLine(lpCmdLine);
    if (arguments.size() != 1) {
        Complain("usage: bmp_viewer FILE.bmp (one 24-bit BMP file)");
        return 2;
    }
    const std::string& path = arguments[0];
    BITMAPINFOHEADER header = {};
    unsigned char* pixels = LoadImagePixels(path, &header);
    if (!pixels)
        return 1;

    GLContextWindow window;
    g_window = &window;
    std::string title = kTitlePrefix + BaseName(path);
    bool ready = window.Create(title.c_str(), kWindowWidth, kWindowHeight, 32, false, false, hInstance, ViewerWndProc);
    if (!ready)
        Complain(std::string("cannot open a window: ") + window.ErrorText());
    else
        ready = UploadTexture(header, pixels);
    std::free(pixels);
    if (!ready)
        return 1;

    int code = RunLoop();
    glDeleteTextures(1, &g_texture);
    return code;
}
