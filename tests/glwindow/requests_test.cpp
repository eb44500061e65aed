// What the window object asks of the platform, call by call, as the test seam
// records it: the fields of the class, of the display-mode request and of the
// pixel format, the styles and sizes of the window, the show command, the
// cursor requests, the boxes' owner, and the order of it all. On a machine
// with one display mode and one visual, a wrong request would often be
// granted all the same; here it shows. Its own process: the first creation in
// it fixes the pixel-format request at 32 bits.
#include "window_fixture.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

std::string Hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", unsigned(value));
    return text;
}

const char kFormat[] = "{nSize=40 nVersion=1 dwFlags=0x25 cColorBits=32 cDepthBits=16 cStencilBits=8}";
const HINSTANCE kGiven = reinterpret_cast<HINSTANCE>(uintptr_t(0x51500000));
// Asked before any recording starts.
const HINSTANCE kModule = GetModuleHandleA(NULL);

// The outer size the platform's own frame gives a client area, asked before recording.
RECT Outer(int width, int height, DWORD style, DWORD exStyle)
{
    RECT rect = {0, 0, width, height};
    EXPECT_TRUE(AdjustWindowRectEx(&rect, style, FALSE, exStyle));
    return rect;
}

// The result of the recorded line that starts with `call`, or "".
std::string ResultOf(const std::vector<std::string>& lines, const std::string& call)
{
    for (const std::string& line : lines) {
        std::size_t arrow = line.rfind(" -> ");
        if (line.compare(0, call.size(), call) == 0 && arrow != std::string::npos)
            return line.substr(arrow + 4);
    }
    return "";
}

// Lines one after the other.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> lines;
    for (const std::vector<std::string>& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// What every creation asks first: the module, the stock icon and cursor, the
// class of the object's window.
const std::vector<std::string> kClassRequests = {
    "GetModuleHandleA(NULL) -> module",
    "LoadIconA(NULL, 32517) -> icon1",
    "LoadCursorA(NULL, 32512) -> cursor1",
    "RegisterClassA({style=0x23 lpfnWndProc=TestWndProc cbClsExtra=0 cbWndExtra=0 hInstance=module "
    "hIcon=icon1 hCursor=cursor1 hbrBackground=NULL lpszMenuName=NULL lpszClassName=\"OpenGL\"}) -> atom",
};

// What a creation asks from the size adjustment to the client area it reads
// back: a window of that client size and those styles (the outer size by the
// platform's own frame), its DC and pixel format (the index ChoosePixelFormat
// gave), its context made current, and shown, raised and focused.
std::vector<std::string> WindowRequests(const char* title, int width, int height, DWORD style, DWORD exStyle,
                                        const std::string& format)
{
    const RECT outer = Outer(width, height, style, exStyle);
    return {
        "AdjustWindowRectEx({0,0," + std::to_string(width) + "," + std::to_string(height) + "}, " + Hex(style) +
            ", FALSE, " + Hex(exStyle) + ") -> TRUE",
        "CreateWindowExA(" + Hex(exStyle) + ", \"OpenGL\", \"" + title + "\", " +
            Hex(style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN) + ", 0, 0, " + std::to_string(outer.right - outer.left) +
            ", " + std::to_string(outer.bottom - outer.top) + ", NULL, NULL, module, NULL) -> m_hWnd",
        "GetDC(m_hWnd) -> m_hDC",
        std::string("ChoosePixelFormat(m_hDC, ") + kFormat + ") -> " + format,
        "SetPixelFormat(m_hDC, " + format + ", " + kFormat + ") -> TRUE",
        "wglCreateContext(m_hDC) -> m_hRC",
        "wglMakeCurrent(m_hDC, m_hRC) -> TRUE",
        "ShowWindow(m_hWnd, SW_SHOW) -> FALSE",
        "SetForegroundWindow(m_hWnd) -> TRUE",
        "SetFocus(m_hWnd) -> m_hWnd",
        "GetClientRect(m_hWnd, &out) -> TRUE",
    };
}

// The teardown after the mode's end and the cursor's return, if any.
const std::vector<std::string> kKillRequests = {
    "wglMakeCurrent(NULL, NULL) -> TRUE",
    "wglDeleteContext(m_hRC) -> TRUE",
    "ReleaseDC(m_hWnd, m_hDC) -> 1",
    "DestroyWindow(m_hWnd) -> TRUE",
    "UnregisterClassA(\"OpenGL\", module) -> TRUE",
};

void ExpectLines(const std::vector<std::string>& expected, const std::vector<std::string>& got)
{
    std::string all;
    for (const std::string& line : got)
        all += "\n  " + line;
    EXPECT_EQ(expected, got) << "recorded:" << all;
}

// The names the recorded lines use for what the test knows; taken while the
// window object still holds its handles.
std::vector<SeamName> Names(const GLContextWindow& window)
{
    return {{kModule, "module"},
            {kGiven, "given"},
            {reinterpret_cast<const void*>(&TestWndProc), "TestWndProc"},
            {window.m_hWnd, "m_hWnd"},
            {window.m_hDC, "m_hDC"},
            {window.m_hRC, "m_hRC"}};
}

class RequestTest : public WindowTest {};

} // namespace

TEST_F(RequestTest, WindowedCreateAsksForItsClassWindowFormatAndShowAndKillGivesBackEach)
{
    const DWORD style = WS_OVERLAPPEDWINDOW;
    const DWORD exStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
    GLContextWindow window;
    SeamStartRecording();
    ASSERT_TRUE(window.Create("requests", 320, 200, 32, false, true, kGiven, TestWndProc)) << window.ErrorText();
    window.Swap();
    const std::vector<SeamName> names = Names(window);
    const std::vector<std::string> lines = SeamStopRecording(names);
    const std::string format = ResultOf(lines, "ChoosePixelFormat(");
    EXPECT_NE("0", format) << "no pixel format was chosen";
    ExpectLines(Join({kClassRequests,
                      WindowRequests("requests", 320, 200, style, exStyle, format),
                      {
                          "wglGetProcAddress(\"glMultiTexCoord2fARB\") -> proc1",
                          "SwapBuffers(m_hDC) -> TRUE",
                      }}),
                lines);

    // The windowed teardown: no mode to end, no cursor to show.
    SeamStartRecording();
    window.Kill();
    ExpectLines(kKillRequests, SeamStopRecording(names));
}

TEST_F(RequestTest, FullScreenAsksForTheWholeModeHidesTheCursorAndKillEndsBoth)
{
    const DEVMODEA desktop = CurrentDisplayMode();
    const int width = int(desktop.dmPelsWidth);
    const int height = int(desktop.dmPelsHeight);
    const int cursor = CursorCounter();
    // A windowed creation first fixes the process's pixel-format request at 32
    // bits; the mode asks for the 16 of its own creation.
    GLContextWindow window;
    ASSERT_TRUE(window.Create("first", 320, 200, 32, false, false, kGiven, TestWndProc)) << window.ErrorText();
    window.Kill();
    SeamStartRecording();
    ASSERT_TRUE(window.Create("full", width, height, 16, true, false, kGiven, TestWndProc)) << window.ErrorText();
    const std::vector<SeamName> names = Names(window);
    const std::vector<std::string> lines = SeamStopRecording(names);
    ExpectLines(
        Join({kClassRequests,
              {
                  "ChangeDisplaySettingsA({dmSize=148 dmFields=0x1c0000 dmBitsPerPel=16 dmPelsWidth=" +
                      std::to_string(width) + " dmPelsHeight=" + std::to_string(height) + "}, 0x4) -> 0",
                  "ShowCursor(FALSE) -> " + std::to_string(cursor - 1),
              },
              WindowRequests("full", width, height, WS_POPUP, WS_EX_APPWINDOW, ResultOf(lines, "ChoosePixelFormat("))}),
        lines);

    SeamStartRecording();
    window.Kill();
    ExpectLines(Join({{"ChangeDisplaySettingsA(NULL, 0x0) -> 0", "ShowCursor(TRUE) -> " + std::to_string(cursor)},
                      kKillRequests}),
                SeamStopRecording(names));
}

// A refused mode: both boxes without an owner (there is no window yet), then
// nothing more is asked.
TEST_F(RequestTest, RefusedModeAsksTheUserWithOwnerlessBoxesAndNothingElse)
{
    m_answer = IDNO;
    const DEVMODEA desktop = CurrentDisplayMode();
    const int width = int(desktop.dmPelsWidth) / 2;
    const int height = int(desktop.dmPelsHeight) / 2;
    GLContextWindow window;
    SeamStartRecording();
    EXPECT_FALSE(window.Create("refused", width, height, 32, true, false, kGiven, TestWndProc));
    ExpectLines(Join({kClassRequests,
                      {
                          "ChangeDisplaySettingsA({dmSize=148 dmFields=0x1c0000 dmBitsPerPel=32 dmPelsWidth=" +
                              std::to_string(width) + " dmPelsHeight=" + std::to_string(height) + "}, 0x4) -> -2",
                          "MessageBoxA(NULL, \"The Requested Fullscreen Mode Is Not Supported By\\nYour Video "
                          "Card. Use Windowed Mode Instead?\", \"Vorn GL\", 0x34) -> 7",
                          "MessageBoxA(NULL, \"Program Will Now Close.\", \"ERROR\", 0x10) -> 1",
                      }}),
                SeamStopRecording(Names(window)));
}
