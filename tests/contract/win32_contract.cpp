// What the code assumes of Win32, as compile-time checks. Built natively
// against our layer and in the Windows build against the real <windows.h>,
// so the two cannot drift apart unnoticed. Checks layout, types and the
// calling shape only; behaviour is tested elsewhere.
#include "app.h"
#include "glwindow.h"
#include "win32.h"

#include <GL/gl.h>
#if __has_include(<GL/glext.h>) // Mesa and MinGW ship it; the Windows SDK does not
#include <GL/glext.h>
#endif

#include <cstddef>
#include <type_traits>

namespace {

template <typename T, std::size_t Bytes, bool Signed>
constexpr bool IsInteger = std::is_integral<T>::value && (sizeof(T) == Bytes) && std::is_signed<T>::value == Signed;

// Fixed-width scalars: `long` is 64-bit on Linux, so the layer must not use it for LONG.
static_assert(IsInteger<BYTE, 1, false>, "BYTE must be an unsigned 8-bit integer");
static_assert(IsInteger<WORD, 2, false>, "WORD must be an unsigned 16-bit integer");
static_assert(IsInteger<DWORD, 4, false>, "DWORD must be an unsigned 32-bit integer");
static_assert(IsInteger<UINT, 4, false>, "UINT must be an unsigned 32-bit integer");
static_assert(IsInteger<LONG, 4, true>, "LONG must be a signed 32-bit integer");
static_assert(IsInteger<BOOL, 4, true>, "BOOL must be a signed 32-bit integer");
static_assert(IsInteger<ATOM, 2, false>, "ATOM must be an unsigned 16-bit integer");

// Message parameters carry pointers and handles on 64-bit Windows.
static_assert(IsInteger<WPARAM, sizeof(void*), false>, "WPARAM must be unsigned and pointer-sized");
static_assert(IsInteger<LPARAM, sizeof(void*), true>, "LPARAM must be signed and pointer-sized");
static_assert(IsInteger<LRESULT, sizeof(void*), true>, "LRESULT must be signed and pointer-sized");

// Handles are distinct pointer types, so passing a DC where a window is due does not compile.
// (HCURSOR is HICON on Windows: nothing may tell the two apart.)
static_assert(std::is_pointer<HWND>::value && std::is_pointer<HDC>::value && std::is_pointer<HGLRC>::value &&
                  std::is_pointer<HINSTANCE>::value && std::is_pointer<HICON>::value && std::is_pointer<HCURSOR>::value,
              "handles must be pointer types");
static_assert(!std::is_same<HWND, HDC>::value && !std::is_same<HDC, HGLRC>::value &&
                  !std::is_same<HWND, HGLRC>::value && !std::is_same<HWND, HINSTANCE>::value,
              "handle types must be distinct");
static_assert(std::is_same<LPSTR, char*>::value && std::is_same<LPCSTR, const char*>::value, "ANSI strings are char");

// The two entry points the platform calls back.
static_assert(std::is_same<decltype(&WndProc), WNDPROC>::value, "WndProc must have the type WNDPROC");
static_assert(std::is_same<WNDPROC, LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM)>::value,
              "WNDPROC must be LRESULT CALLBACK (HWND, UINT, WPARAM, LPARAM)");
static_assert(std::is_same<decltype(&WinMain), int(WINAPI*)(HINSTANCE, HINSTANCE, LPSTR, int)>::value,
              "WinMain must be int WINAPI (HINSTANCE, HINSTANCE, LPSTR, int)");
static_assert(std::is_same<decltype(WNDCLASSA::lpfnWndProc), WNDPROC>::value, "WNDCLASSA holds a WNDPROC");

// The extension pointer the window object stores must be callable as GL declares it.
#ifdef GL_ARB_multitexture
static_assert(std::is_same<GLContextWindow::MultiTexCoord2fProc, PFNGLMULTITEXCOORD2FARBPROC>::value,
              "the multitexture pointer must match GL's own declaration, APIENTRY included");
#endif

// Every call on the code's road, with the shape the real headers give it.
#define UMBRACAST_SIGNATURE(function, ...)                                                              \
    static_assert(std::is_same<decltype(&function), __VA_ARGS__>::value, #function " must be declared " \
                                                                                   "as " #__VA_ARGS__)
UMBRACAST_SIGNATURE(GetModuleHandleA, HINSTANCE(WINAPI*)(LPCSTR));
UMBRACAST_SIGNATURE(RegisterClassA, ATOM(WINAPI*)(const WNDCLASSA*));
UMBRACAST_SIGNATURE(UnregisterClassA, BOOL(WINAPI*)(LPCSTR, HINSTANCE));
UMBRACAST_SIGNATURE(LoadIconA, HICON(WINAPI*)(HINSTANCE, LPCSTR));
UMBRACAST_SIGNATURE(LoadCursorA, HCURSOR(WINAPI*)(HINSTANCE, LPCSTR));
UMBRACAST_SIGNATURE(ChangeDisplaySettingsA, LONG(WINAPI*)(DEVMODEA*, DWORD));
UMBRACAST_SIGNATURE(MessageBoxA, int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT));
UMBRACAST_SIGNATURE(ShowCursor, int(WINAPI*)(BOOL));
UMBRACAST_SIGNATURE(AdjustWindowRectEx, BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD));
UMBRACAST_SIGNATURE(CreateWindowExA,
                    HWND(WINAPI*)(DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, LPVOID));
UMBRACAST_SIGNATURE(GetDC, HDC(WINAPI*)(HWND));
UMBRACAST_SIGNATURE(ReleaseDC, int(WINAPI*)(HWND, HDC));
UMBRACAST_SIGNATURE(ChoosePixelFormat, int(WINAPI*)(HDC, const PIXELFORMATDESCRIPTOR*));
UMBRACAST_SIGNATURE(SetPixelFormat, BOOL(WINAPI*)(HDC, int, const PIXELFORMATDESCRIPTOR*));
UMBRACAST_SIGNATURE(wglCreateContext, HGLRC(WINAPI*)(HDC));
UMBRACAST_SIGNATURE(wglMakeCurrent, BOOL(WINAPI*)(HDC, HGLRC));
UMBRACAST_SIGNATURE(wglDeleteContext, BOOL(WINAPI*)(HGLRC));
UMBRACAST_SIGNATURE(wglGetProcAddress, PROC(WINAPI*)(LPCSTR));
UMBRACAST_SIGNATURE(ShowWindow, BOOL(WINAPI*)(HWND, int));
UMBRACAST_SIGNATURE(SetForegroundWindow, BOOL(WINAPI*)(HWND));
UMBRACAST_SIGNATURE(SetFocus, HWND(WINAPI*)(HWND));
UMBRACAST_SIGNATURE(DestroyWindow, BOOL(WINAPI*)(HWND));
UMBRACAST_SIGNATURE(SwapBuffers, BOOL(WINAPI*)(HDC));
UMBRACAST_SIGNATURE(PeekMessageA, BOOL(WINAPI*)(MSG*, HWND, UINT, UINT, UINT));
UMBRACAST_SIGNATURE(TranslateMessage, BOOL(WINAPI*)(const MSG*));
UMBRACAST_SIGNATURE(DispatchMessageA, LRESULT(WINAPI*)(const MSG*));
UMBRACAST_SIGNATURE(PostQuitMessage, void(WINAPI*)(int));
UMBRACAST_SIGNATURE(DefWindowProcA, LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM));
// Tests read the display mode and the styles back through these.
UMBRACAST_SIGNATURE(EnumDisplaySettingsA, BOOL(WINAPI*)(LPCSTR, DWORD, DEVMODEA*));
UMBRACAST_SIGNATURE(GetWindowLongA, LONG(WINAPI*)(HWND, int));
UMBRACAST_SIGNATURE(GetClassLongA, DWORD(WINAPI*)(HWND, int));
UMBRACAST_SIGNATURE(GetClassLongPtrA, ULONG_PTR(WINAPI*)(HWND, int));
#undef UMBRACAST_SIGNATURE

// Records handed to the system whole.
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "PIXELFORMATDESCRIPTOR is 40 bytes (its nSize)");
static_assert(std::is_same<decltype(PIXELFORMATDESCRIPTOR::nSize), WORD>::value &&
                  std::is_same<decltype(PIXELFORMATDESCRIPTOR::cColorBits), BYTE>::value &&
                  std::is_same<decltype(PIXELFORMATDESCRIPTOR::dwFlags), DWORD>::value,
              "PIXELFORMATDESCRIPTOR field types");
static_assert(std::is_same<decltype(RECT::left), LONG>::value && sizeof(RECT) == 16, "RECT is four LONGs");
static_assert(std::is_same<decltype(MSG::message), UINT>::value && std::is_same<decltype(MSG::wParam), WPARAM>::value &&
                  std::is_same<decltype(MSG::lParam), LPARAM>::value,
              "MSG field types");

// BMP headers are read from the file straight into these records, so every offset counts.
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER is 14 bytes, packed");
static_assert(offsetof(BITMAPFILEHEADER, bfType) == 0 && offsetof(BITMAPFILEHEADER, bfSize) == 2 &&
                  offsetof(BITMAPFILEHEADER, bfReserved1) == 6 && offsetof(BITMAPFILEHEADER, bfReserved2) == 8 &&
                  offsetof(BITMAPFILEHEADER, bfOffBits) == 10,
              "BITMAPFILEHEADER field offsets");
static_assert(std::is_same<decltype(BITMAPFILEHEADER::bfType), WORD>::value &&
                  std::is_same<decltype(BITMAPFILEHEADER::bfSize), DWORD>::value &&
                  std::is_same<decltype(BITMAPFILEHEADER::bfOffBits), DWORD>::value,
              "BITMAPFILEHEADER field types");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");
static_assert(offsetof(BITMAPINFOHEADER, biSize) == 0 && offsetof(BITMAPINFOHEADER, biWidth) == 4 &&
                  offsetof(BITMAPINFOHEADER, biHeight) == 8 && offsetof(BITMAPINFOHEADER, biPlanes) == 12 &&
                  offsetof(BITMAPINFOHEADER, biBitCount) == 14 && offsetof(BITMAPINFOHEADER, biCompression) == 16 &&
                  offsetof(BITMAPINFOHEADER, biSizeImage) == 20 && offsetof(BITMAPINFOHEADER, biXPelsPerMeter) == 24 &&
                  offsetof(BITMAPINFOHEADER, biYPelsPerMeter) == 28 && offsetof(BITMAPINFOHEADER, biClrUsed) == 32 &&
                  offsetof(BITMAPINFOHEADER, biClrImportant) == 36,
              "BITMAPINFOHEADER field offsets");
// A negative height (top-down rows) must stay negative.
static_assert(std::is_same<decltype(BITMAPINFOHEADER::biWidth), LONG>::value &&
                  std::is_same<decltype(BITMAPINFOHEADER::biHeight), LONG>::value &&
                  std::is_same<decltype(BITMAPINFOHEADER::biBitCount), WORD>::value &&
                  std::is_same<decltype(BITMAPINFOHEADER::biSizeImage), DWORD>::value,
              "BITMAPINFOHEADER field types");
static_assert(BI_RGB == 0, "BI_RGB is 0 in the file");

// The display-mode request sets dmSize 148: the fields it fills must lie inside those bytes.
static_assert(sizeof(DEVMODEA) >= 148, "DEVMODEA holds at least the 148 bytes its dmSize claims");
static_assert(offsetof(DEVMODEA, dmSize) == 36 && offsetof(DEVMODEA, dmFields) == 40 &&
                  offsetof(DEVMODEA, dmBitsPerPel) == 104 && offsetof(DEVMODEA, dmPelsWidth) == 108 &&
                  offsetof(DEVMODEA, dmPelsHeight) == 112,
              "DEVMODEA field offsets");
static_assert(std::is_same<decltype(DEVMODEA::dmSize), WORD>::value &&
                  std::is_same<decltype(DEVMODEA::dmFields), DWORD>::value &&
                  std::is_same<decltype(DEVMODEA::dmPelsWidth), DWORD>::value,
              "DEVMODEA field types");

// WM_SIZE packs the client size into lParam; it unpacks without sign extension.
static_assert(LOWORD(MAKELPARAM(640, 480)) == 640 && HIWORD(MAKELPARAM(640, 480)) == 480, "MAKELPARAM round trip");
static_assert(LOWORD(MAKELPARAM(0xFFFF, 0xFFFF)) == 0xFFFF && HIWORD(MAKELPARAM(0xFFFF, 0xFFFF)) == 0xFFFF,
              "LOWORD and HIWORD are unsigned");

// Numbers that travel in messages and results, compared by the window procedure and the window object.
static_assert(WM_SIZE == 0x0005 && WM_CLOSE == 0x0010 && WM_QUIT == 0x0012 && WM_SYSCOMMAND == 0x0112,
              "message numbers");
static_assert(SC_CLOSE == 0xF060 && SC_SCREENSAVE == 0xF140 && SC_MONITORPOWER == 0xF170,
              "system command numbers (their low four bits are free for the system)");
static_assert(IDOK == 1 && IDYES == 6 && IDNO == 7, "message box answers");
static_assert(DISP_CHANGE_SUCCESSFUL == 0 && PM_REMOVE == 1 && SW_SHOW == 5, "call results and flags");
static_assert(ENUM_CURRENT_SETTINGS == DWORD(-1) && CDS_TEST == 2 && GWL_STYLE == -16 && GWL_EXSTYLE == -20 &&
                  GCL_STYLE == -26 && GCLP_HCURSOR == -12,
              "mode and style query indices");

} // namespace
