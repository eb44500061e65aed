// WinMain in this process: the quit message's code becomes the result, messages
// waiting are handled one a pass with no frame between them, a close through the
// real event translation ends it with 0 and leaves the window in place, the end
// releases both textures and the window object, and a failed creation draws
// nothing, still sets up the scene and does not report success.
// WinMain deletes g_window, so each test here may run it once (one test, one process).
#include "app.h"
#include "glwindow.h"
#include "scene.h"
#include "test_seam.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#ifdef _WIN32
#include <cstdio>
#include <cstdlib>
#else
#include <SDL.h>

#include <csignal>
#include <unistd.h>
#endif

// The program's own deletes pass through here on their way to the real ones
// (the link wraps operator delete, --wrap), so a test can see the window object
// that WinMain must delete at its end being freed. Allocation is untouched.
namespace {
const void* g_watchedBlock = nullptr;
bool g_watchedBlockFreed = false;

void Watch(const void* block)
{
    if (block && block == g_watchedBlock)
        g_watchedBlockFreed = true;
}
} // namespace

extern "C" void __real__ZdlPv(void* block) noexcept;
#ifdef _WIN32
// size_t is unsigned long long on 64-bit Windows: the sized delete is _ZdlPvy.
extern "C" void __real__ZdlPvy(void* block, std::size_t size) noexcept;
#else
extern "C" void __real__ZdlPvm(void* block, std::size_t size) noexcept;
#endif

extern "C" void __wrap__ZdlPv(void* block) noexcept
{
    Watch(block);
    __real__ZdlPv(block);
}

#ifdef _WIN32
extern "C" void __wrap__ZdlPvy(void* block, std::size_t size) noexcept
{
    Watch(block);
    __real__ZdlPvy(block, size);
}
#else
extern "C" void __wrap__ZdlPvm(void* block, std::size_t size) noexcept
{
    Watch(block);
    __real__ZdlPvm(block, size);
}
#endif

namespace {

int g_frames = 0;
const HINSTANCE kGivenInstance = reinterpret_cast<HINSTANCE>(uintptr_t(0x51500000));

class WinMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeamReset();
        SeamSetMessageBoxResponder([](const char*, const char*, UINT) { return IDNO; });
        g_frames = 0;
    }
    void TearDown() override { SeamReset(); }

    // Runs the demo with an instance handle of its own, not the module's, so
    // that what WinMain hands on can be told apart from what it could look up;
    // onFrame runs inside each frame's swap with the frame's number. A loop
    // that never ends ends the process after a while, so a fault fails fast.
    // Watches g_window's block for its deletion.
    int RunWinMain(std::function<void(int, HWND)> onFrame)
    {
        static std::function<void(int, HWND)> s_onFrame;
        s_onFrame = onFrame;
        SeamSetBeforeSwap([](HDC) { s_onFrame(++g_frames, g_window->m_hWnd); });
        g_watchedBlock = g_window;
        g_watchedBlockFreed = false;
#ifdef _WIN32
        HANDLE timer = NULL;
        CreateTimerQueueTimer(
            &timer, NULL,
            [](PVOID, BOOLEAN) {
                std::fputs("WinMain did not return within 20 s\n", stderr);
                std::_Exit(3);
            },
            NULL, 20000, 0, WT_EXECUTEONLYONCE);
        char commandLine[] = "";
        int result = WinMain(kGivenInstance, NULL, commandLine, SW_SHOW);
        if (timer)
            DeleteTimerQueueTimer(NULL, timer, INVALID_HANDLE_VALUE);
        return result;
#else
        std::signal(SIGALRM, [](int) {
            const char text[] = "WinMain did not return within 20 s\n";
            ssize_t written = write(2, text, sizeof text - 1);
            (void)written;
            _exit(3);
        });
        alarm(20);
        char commandLine[] = "";
        int result = WinMain(kGivenInstance, NULL, commandLine, SW_SHOW);
        alarm(0);
        return result;
#endif
    }
};

} // namespace

// Messages waiting ahead of the quit are all handled (the quit comes only once
// the queue is empty), one a pass and with no frame after any of them: otherwise
// every mouse move would turn the cube another step.
TEST_F(WinMainTest, QuitPostedFromAFrameEndsTheLoopWithItsCode)
{
    const float angle = g_angle;
    int result = RunWinMain([](int frame, HWND hWnd) {
        if (frame != 1)
            return;
        for (UINT i = 0; i < 5; ++i)
            ASSERT_TRUE(PostMessageA(hWnd, WM_USER + i, 0, 0));
        PostQuitMessage(7);
    });
    EXPECT_EQ(7, result);
    EXPECT_EQ(1, g_frames) << "frames drawn; none may follow a message or the quit";
    EXPECT_EQ(NextAngle(angle), g_angle) << "the spin advanced more than one step";
    EXPECT_EQ(1, SeamLive().windows) << "the demo ends without tearing its window down";
}

// What WinMain asked Create for, read off the window object in the first frame:
// the colour depth also decides the pixel format and any later full-screen mode,
// the instance is the one that unregisters the class.
TEST_F(WinMainTest, AsksForTheDemosWindowedWindowAt32Bits)
{
    static struct {
        std::string title;
        int width, height, bits;
        bool fullscreen, multitexture;
        HINSTANCE instance;
        WNDPROC procedure;
    } s_asked;
    RunWinMain([](int frame, HWND) {
        if (frame != 1)
            return;
        s_asked = {g_window->m_title,     g_window->m_width,      g_window->m_height,
                   g_window->m_bits,      g_window->m_fullscreen, g_window->m_multitextureReady,
                   g_window->m_hInstance, g_window->m_wndProc};
        PostQuitMessage(0);
    });
    EXPECT_EQ("Tovik's Umbracast", s_asked.title);
    EXPECT_EQ(640, s_asked.width);
    EXPECT_EQ(480, s_asked.height);
    EXPECT_EQ(32, s_asked.bits) << "colour bits";
    EXPECT_FALSE(s_asked.fullscreen);
    EXPECT_FALSE(s_asked.multitexture) << "the extension was asked for";
    ASSERT_NE(GetModuleHandleA(NULL), kGivenInstance);
    EXPECT_EQ(kGivenInstance, s_asked.instance) << "not the instance WinMain was given";
    EXPECT_EQ(&WndProc, s_asked.procedure);
}

TEST_F(WinMainTest, WindowCloseEndsTheLoopWithZeroAndKeepsTheWindow)
{
    int result = RunWinMain([](int frame, HWND hWnd) {
        if (frame != 1)
            return;
#ifdef _WIN32
        // The close box's command, as the window manager's request arrives.
        PostMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
#else
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = SeamSdlWindowId(hWnd);
        SDL_PushEvent(&event);
#endif
    });
    EXPECT_EQ(0, result);
    EXPECT_GE(g_frames, 1);
    EXPECT_EQ(1, SeamLive().windows) << "closing destroyed the window before the process ended";
}

// The context stays current after WinMain (the window is never torn down), so
// the texture names can be asked about afterwards.
TEST_F(WinMainTest, EndDeletesBothTexturesAndTheWindowObject)
{
    static GLuint s_names[2];
    static bool s_livedInFrame;
    RunWinMain([](int frame, HWND) {
        if (frame != 1)
            return;
        s_names[0] = g_floorTexture;
        s_names[1] = g_cubeTexture;
        s_livedInFrame = glIsTexture(s_names[0]) && glIsTexture(s_names[1]);
        PostQuitMessage(0);
    });
    ASSERT_TRUE(s_livedInFrame) << "the frame had no floor and cube textures to draw with";
    EXPECT_NE(s_names[0], s_names[1]);
    // With no live context every name reads as no texture: make sure GL still
    // answers, or the two checks below could not fail.
    GLuint probe = 0;
    glGenTextures(1, &probe);
    glBindTexture(GL_TEXTURE_2D, probe);
    ASSERT_TRUE(glIsTexture(probe)) << "no live context after WinMain: the textures cannot be asked about";
    glDeleteTextures(1, &probe);
    EXPECT_FALSE(glIsTexture(s_names[0])) << "floor texture " << s_names[0] << " outlived WinMain";
    EXPECT_FALSE(glIsTexture(s_names[1])) << "cube texture " << s_names[1] << " outlived WinMain";
    EXPECT_TRUE(g_watchedBlockFreed) << "g_window was not deleted";
}

// The scene is still set up without a context: its one effect that needs none
// is the shadow matrix (plane y = 0, light (2, 3.1, 2)).
TEST_F(WinMainTest, FailedCreateDrawsNoFrameAndReturnsNonZero)
{
    SeamFailCall("GetDC");
    float angle = g_angle;
    int result = RunWinMain([](int, HWND) {});
    EXPECT_NE(0, result) << "a failed start exited as success";
    EXPECT_EQ(0, g_frames);
    EXPECT_EQ(angle, g_angle) << "a frame was drawn after the failed creation";
    SeamLiveObjects live = SeamLive();
    EXPECT_EQ(0, live.windows + live.dcs + live.contexts + live.classes) << "the failed creation left something";
    const GLfloat shadow[16] = {3.1f, 0, 0, 0, -2, 0, -2, -1, 0, 0, 3.1f, 0, 0, 0, 0, 3.1f};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(shadow[i], g_shadowMatrix[i]) << "g_shadowMatrix[" << i << "]: the scene was not set up";
    EXPECT_TRUE(g_watchedBlockFreed) << "g_window was not deleted";
}
