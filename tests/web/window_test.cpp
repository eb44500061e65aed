// The window object in a page: Create, Resize, Swap and Kill over the canvas,
// the close request from the page, message boxes shown as lines, and the
// failures the web can produce with their error texts (a second window while
// the canvas is taken, a refused full-screen mode). Needs WebGL.
#include "web_check.h"

#include <cstring>

namespace {

const char* const kTitle = "Umbracast window test";

UINT g_closes = 0;
// A message of the program's own that makes the procedure swap.
const UINT kSwapFromProcedure = 0x8001; // WM_APP + 1
HDC g_swapDC = nullptr;
BOOL g_swappedInProcedure = FALSE;

LRESULT CALLBACK CloseCountingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kSwapFromProcedure) {
        g_swappedInProcedure = SwapBuffers(g_swapDC);
        return 1;
    }
    if (message == WM_CLOSE) {
        // As the demo does: the close only asks the loop to end.
        ++g_closes;
        PostQuitMessage(7);
        return 0;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

bool TitleIs(const char* title)
{
    return web_test_title_is(title) != 0;
}

void CreateGivesTheCanvas(GLContextWindow& window, HINSTANCE instance)
{
    bool created = window.Create(kTitle, 640, 480, 32, false, false, instance, CloseCountingProc);
    Check("Create succeeds", created, "%s", window.ErrorText());
    Check("Create leaves no error text", window.ErrorText()[0] == '\0', "\"%s\"", window.ErrorText());
    int width = 0, height = 0;
    web_test_canvas_size(&width, &height);
    Check("the canvas is the 640 x 480 client area", width == 640 && height == 480, "%d x %d", width, height);
    Check("the caption is the page's title", TitleIs(kTitle));
    GLint stencil = 0, depth = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    Check("the context has 8 stencil and at least 16 depth bits", stencil == 8 && depth >= 16, "%d stencil, %d depth",
          stencil, depth);
    Check("the context is current", wglGetCurrentContext() != nullptr);
}

void ResizeSetsTheViewport(GLContextWindow& window)
{
    struct Case {
        const char* name;
        int width;
        int height;
        GLint viewport[4];
    };
    const Case cases[] = {
        {"Resize 320 x 240 sets the viewport", 320, 240, {0, 0, 320, 240}},
        {"Resize to no height keeps a viewport 1 high", 100, 0, {0, 0, 100, 1}},
        {"Resize back to 640 x 480", 640, 480, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        window.Resize(c.width, c.height);
        GLint viewport[4] = {-1, -1, -1, -1};
        glGetIntegerv(GL_VIEWPORT, viewport);
        Check(c.name, std::memcmp(viewport, c.viewport, sizeof viewport) == 0, "viewport %d,%d %d x %d", viewport[0],
              viewport[1], viewport[2], viewport[3]);
    }
}

// Each Swap runs the seam's hook, then the page's with the next frame number
// and the frame readable, then lets the browser draw before it returns.
void SwapPresentsEachFrame(GLContextWindow& window)
{
    web_test_watch_swaps();
    int seamCalls = 0;
    SeamSetBeforeSwap([&seamCalls](HDC) { ++seamCalls; });
    // WinMain's loop: a peek that finds nothing, then a frame.
    MSG msg = {};
    for (int i = 0; i < 3; ++i) {
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        window.Swap();
    }
    SeamSetBeforeSwap(nullptr);
    int swaps = web_test_swap_count();
    int ascending = web_test_swaps_ascend();
    int oneFrameApart = web_test_swaps_one_frame_apart();
    int green = web_test_swaps_green();
    Check("each Swap runs the seam's hook once", seamCalls == 3, "%d calls", seamCalls);
    Check("each Swap runs the page's hook once", swaps == 3, "%d calls", swaps);
    Check("frames count up, with a wait for an animation frame between", ascending != 0);
    Check("the loop of peeks and frames waits once a frame", oneFrameApart != 0);
    Check("the page's hook reads the frame about to be presented", green != 0);
    Check("the first frame's time is recorded", web_test_first_frame_recorded() != 0);
    web_test_throwing_swap_hook();
    window.Swap();
    Check("a page hook that throws leaves the program running", glGetError() == GL_NO_ERROR);
    web_test_unwatch_swaps();
}

// A procedure may swap too (called through a pointer, it cannot be
// suspended): the frame is presented and the browser gets its turn at the
// loop's next wait; the program carries on.
void SwapInsideProcedure(HWND hWnd)
{
    g_swapDC = GetDC(hWnd);
    web_test_watch_swaps();
    LRESULT result = SendMessageA(hWnd, kSwapFromProcedure, 0, 0);
    web_test_unwatch_swaps();
    Check("a swap inside a window procedure returns to it and to the program",
          result == 1 && g_swappedInProcedure && web_test_swap_count() == 1, "result %ld, swapped %d, %d swaps",
          long(result), g_swappedInProcedure, web_test_swap_count());
    ReleaseDC(hWnd, g_swapDC);
}

// The page's close request reaches the procedure as WM_SYSCOMMAND SC_CLOSE
// from the loop's PeekMessageA, and default handling makes it WM_CLOSE.
void CloseRequestArrives(HWND hWnd)
{
    web_test_request_close();
    MSG msg = {};
    bool syscommand = false;
    bool quit = false;
    // The request is due at the next peek; each empty peek after it gives the
    // browser a frame.
    for (int peek = 0; peek < 10 && !quit; ++peek) {
        if (!PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            continue;
        if (msg.message == WM_QUIT) {
            quit = true;
            break;
        }
        if (msg.message == WM_SYSCOMMAND && msg.hwnd == hWnd && (msg.wParam & 0xFFF0) == SC_CLOSE)
            syscommand = true;
        DispatchMessageA(&msg);
    }
    Check("the close request is posted as WM_SYSCOMMAND SC_CLOSE", syscommand);
    Check("default handling turns it into one WM_CLOSE", g_closes == 1, "%u WM_CLOSE", g_closes);
    Check("the loop ends with the code the procedure posted", quit && msg.wParam == 7, "quit %d code %d", quit,
          int(msg.wParam));
}

void MessageBoxesAreLines()
{
    web_test_record_lines();
    int yesNo = MessageBoxA(NULL, "Go on?", "Question", MB_YESNO | MB_ICONEXCLAMATION);
    int ok = MessageBoxA(NULL, "Done.", "Note", MB_OK);
    int okCancel = MessageBoxA(NULL, "Save?", "Ask", MB_OKCANCEL);
    Check("a Yes/No box returns IDNO, as one closed unanswered", yesNo == IDNO, "%d", yesNo);
    Check("an OK box returns IDOK", ok == IDOK, "%d", ok);
    Check("an OK/Cancel box returns IDCANCEL, as one closed unanswered", okCancel == IDCANCEL, "%d", okCancel);
    Check("each box shows its caption and text as a line",
          web_test_line_count() == 3 && web_test_line_is(0, "Question: Go on?") && web_test_line_is(1, "Note: Done.") &&
              web_test_line_is(2, "Ask: Save?"),
          "%d lines", web_test_line_count());
}

// The page has one canvas: a second window cannot have it while the first
// lives (the window object's own class is taken then, so plain calls here).
void SecondWindowIsRefused(HINSTANCE instance)
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = TestWndProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "second";
    RegisterClassA(&windowClass);
    HWND hWnd = CreateWindowExA(0, "second", "second", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, NULL, NULL, instance, NULL);
    HDC hDC = GetDC(hWnd);
    PIXELFORMATDESCRIPTOR format = GLFormat();
    BOOL set = SetPixelFormat(hDC, ChoosePixelFormat(hDC, &format), &format);
    Check("a second window's SetPixelFormat fails while the canvas is taken", hWnd && hDC && !set);
    Check("the caption stays the first window's", TitleIs(kTitle));
    ReleaseDC(hWnd, hDC);
    DestroyWindow(hWnd);
    UnregisterClassA("second", instance);
}

// The browser's one mode is its screen: any other full-screen size is
// refused; the question is shown and answered No, and Create gives up.
void RefusedFullscreen(HINSTANCE instance)
{
    web_test_record_lines();
    GLContextWindow fullscreen;
    bool created = fullscreen.Create("full", 123, 45, 32, true, false, instance, TestWndProc);
    Check("a full-screen size the screen lacks makes Create fail", !created);
    Check("the refusal's two boxes are shown",
          web_test_line_count() == 2 &&
              web_test_line_is(
                  0, "Vorn GL: The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed "
                     "Mode Instead?") &&
              web_test_line_is(1, "ERROR: Program Will Now Close."),
          "%d lines", web_test_line_count());
    fullscreen.Kill();
}

void KillAndCreateAgain(GLContextWindow& window, HINSTANCE instance)
{
    window.Kill();
    Check("Kill releases the context", wglGetCurrentContext() == nullptr);
    CheckNothingAlive("Kill leaves nothing alive");
    Check("Kill leaves no error text", window.ErrorText()[0] == '\0', "\"%s\"", window.ErrorText());
    // No context: GL calls do nothing, and nothing is thrown.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    GLuint name = 12345;
    glGenTextures(1, &name);
    Check("without a context glGenTextures leaves its output untouched", name == 12345, "%u", name);
    window.Kill();
    Check("a second Kill changes nothing", window.ErrorText()[0] == '\0', "\"%s\"", window.ErrorText());

    // A window of another size: the canvas, made with the first window's
    // context, takes the new client area.
    bool created = window.Create(kTitle, 320, 200, 32, false, false, instance, TestWndProc);
    int width = 0, height = 0;
    web_test_canvas_size(&width, &height);
    Check("a window of another size after Kill gets a canvas of its size", width == 320 && height == 200,
          "%d x %d", width, height);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Rgb corner = ReadPixel(319, 199);
    Check("Create after Kill gets the canvas again and draws to its far corner",
          created && Near(corner, Rgb{255, 0, 0}, 0), "%d; %d,%d,%d", created, corner.r, corner.g, corner.b);
    window.Kill();
}

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    GLContextWindow window;
    CreateGivesTheCanvas(window, hInstance);
    ResizeSetsTheViewport(window);
    SwapPresentsEachFrame(window);
    MessageBoxesAreLines();
    SecondWindowIsRefused(hInstance);
    SwapInsideProcedure(GetFocus());
    CloseRequestArrives(GetFocus());
    KillAndCreateAgain(window, hInstance);
    RefusedFullscreen(hInstance);
    return Finish();
}
