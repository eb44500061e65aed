// bmp_viewer: shows the one 24-bit BMP file named on the command line as a
// textured quad, centred, at a whole-number zoom when it fits and shrunk when
// not. + and - and the wheel zoom about the pointer, a drag with the left
// button and the arrow keys move the picture, the caption shows the zoom, Esc
// closes. Relies on Umbracast's window object and BMP reader and the Win32
// calls it offers on every platform; it does not edit or save.
#include "bitmap.h"
#include "glwindow.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <windowsx.h>

#include <cerrno>
#include <chrono>
#include <cmath>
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

// What the user made of the view. Until the first zoom or move the picture
// fits the window (and follows its size); then g_zoom is its scale, and
// g_panX/g_panY move its centre from the client area's centre (pixels, y down).
bool g_fitted = true;
double g_zoom = 1.0;
double g_panX = 0.0;
double g_panY = 0.0;
// The left button's drag: where the pointer was last (client coordinates).
bool g_dragging = false;
int g_dragX = 0;
int g_dragY = 0;
std::string g_title;
std::string g_caption;

const double kMinZoom = 1.0 / 64;
const double kMaxZoom = 256.0;
// An arrow key moves the picture by this many pixels.
const int kArrowStep = 32;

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

int ClientWidth()
{
    return g_clientWidth > 0 ? g_clientWidth : 1;
}

int ClientHeight()
{
    return g_clientHeight > 0 ? g_clientHeight : 1;
}

double Scale()
{
    return g_fitted ? FitScale(g_imageWidth, g_imageHeight, ClientWidth(), ClientHeight()) : g_zoom;
}

// The picture's rectangle in the client area, whole pixels, y up as GL has it.
struct Placement {
    int left;
    int bottom;
    int width;
    int height;
};

Placement Place()
{
    const double scale = Scale();
    Placement place;
    place.width = int(g_imageWidth * scale + 0.5);
    place.height = int(g_imageHeight * scale + 0.5);
    // Whole-pixel corners, so that at zoom 1 every texel lands on one pixel.
    place.left = (ClientWidth() - place.width) / 2 + int(std::lround(g_panX));
    place.bottom = (ClientHeight() - place.height) / 2 - int(std::lround(g_panY));
    return place;
}

// From here on the view is the user's: the scale in force stays when the window's size changes.
void TakeView()
{
    if (g_fitted) {
        g_zoom = Scale();
        g_fitted = false;
    }
}

void Pan(double dx, double dy)
{
    TakeView();
    g_panX += dx;
    g_panY += dy;
}

// A new scale, the picture's point under (x, y) (client coordinates) kept there.
void ZoomAbout(double factor, int x, int y)
{
    const Placement before = Place();
    TakeView();
    double zoom = g_zoom * factor;
    zoom = zoom < kMinZoom ? kMinZoom : (zoom > kMaxZoom ? kMaxZoom : zoom);
    // Where (x, y) falls on the picture, in the picture's pixels from its top left.
    const double u = (x - before.left) / g_zoom;
    const double v = (y - (ClientHeight() - before.bottom - before.height)) / g_zoom;
    g_zoom = zoom;
    const int width = int(g_imageWidth * zoom + 0.5);
    const int height = int(g_imageHeight * zoom + 0.5);
    g_panX = x - u * zoom - (ClientWidth() - width) / 2;
    g_panY = y - v * zoom - (ClientHeight() - (ClientHeight() - height) / 2 - height);
}

// Zoom about the pointer when it is over the client area, else about its centre.
void ZoomAboutPointer(HWND hWnd, double factor)
{
    POINT pointer = {0, 0};
    if (!GetCursorPos(&pointer) || !ScreenToClient(hWnd, &pointer) || pointer.x < 0 || pointer.y < 0 ||
        pointer.x >= ClientWidth() || pointer.y >= ClientHeight()) {
        pointer.x = ClientWidth() / 2;
        pointer.y = ClientHeight() / 2;
    }
    ZoomAbout(factor, int(pointer.x), int(pointer.y));
}

// "Umbracast BMP viewer: NAME (ZOOM%)", set only when it changes.
void ShowZoomInCaption()
{
    char zoom[32];
    std::snprintf(zoom, sizeof zoom, " (%.0f%%)", Scale() * 100.0);
    std::string caption = g_title + zoom;
    if (caption != g_caption && SetWindowTextA(g_window->m_hWnd, caption.c_str()))
        g_caption = caption;
}

void DrawImage()
{
    const int width = ClientWidth();
    const int height = ClientHeight();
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

    const Placement place = Place();
    const int quadWidth = place.width;
    const int quadHeight = place.height;
    const int left = place.left;
    const int bottom = place.bottom;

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
    ShowZoomInCaption();
}

// Keys: Esc closes, the arrows move the picture the way they point.
bool OnKeyDown(HWND hWnd, WPARAM key)
{
    switch (key) {
    case VK_ESCAPE:
        SendMessageA(hWnd, WM_CLOSE, 0, 0);
        return true;
    case VK_LEFT:
        Pan(-kArrowStep, 0);
        return true;
    case VK_RIGHT:
        Pan(kArrowStep, 0);
        return true;
    case VK_UP:
        Pan(0, -kArrowStep);
        return true;
    case VK_DOWN:
        Pan(0, kArrowStep);
        return true;
    default:
        return false;
    }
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
    case WM_KEYDOWN:
        if (OnKeyDown(hWnd, wParam))
            return 0;
        break;
    case WM_CHAR:
        // By the character, so that + is found wherever the layout puts it
        // (the keypad's too); = is + without Shift on many keyboards.
        if (wParam == '+' || wParam == '=') {
            ZoomAboutPointer(hWnd, 2.0);
            return 0;
        }
        if (wParam == '-') {
            ZoomAboutPointer(hWnd, 0.5);
            return 0;
        }
        break;
    case WM_MOUSEWHEEL: {
        // Twice the size for two notches away from the user; a finer wheel's
        // smaller steps zoom by as much less. The point is in screen coordinates.
        POINT pointer = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hWnd, &pointer);
        ZoomAbout(std::pow(2.0, GET_WHEEL_DELTA_WPARAM(wParam) / (2.0 * WHEEL_DELTA)), int(pointer.x), int(pointer.y));
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetCapture(hWnd);
        g_dragging = true;
        g_dragX = GET_X_LPARAM(lParam);
        g_dragY = GET_Y_LPARAM(lParam);
        return 0;
    case WM_MOUSEMOVE:
        if (g_dragging && (wParam & MK_LBUTTON)) {
            Pan(GET_X_LPARAM(lParam) - g_dragX, GET_Y_LPARAM(lParam) - g_dragY);
            g_dragX = GET_X_LPARAM(lParam);
            g_dragY = GET_Y_LPARAM(lParam);
        }
        return 0;
    case WM_LBUTTONUP:
        if (g_dragging) {
            g_dragging = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        g_dragging = false;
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
    g_title = kTitlePrefix + BaseName(path);
    bool ready = window.Create(g_title.c_str(), kWindowWidth, kWindowHeight, 32, false, false, hInstance, ViewerWndProc);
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
