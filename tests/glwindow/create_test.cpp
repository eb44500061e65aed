// Window creation on the real platform layer: the good path leaves a shown
// window with a ready context; each failing step reports its own text and
// leaves nothing behind; titles never overrun; a missing extension is survivable.
#include "window_fixture.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

namespace {

int g_swaps = 0;

void CountSwaps()
{
    g_swaps = 0;
    SeamSetBeforeSwap([](HDC) { ++g_swaps; });
}

} // namespace

TEST_F(WindowTest, CreateLeavesShownWindowWithCurrentContextViewportAndDefaults)
{
    GLContextWindow window;
    ASSERT_TRUE(OpenWindow(window, "Tovik's Umbracast", 640, 480)) << window.ErrorText();

    SeamLiveObjects live = SeamLive();
    EXPECT_EQ(1, live.windows);
    EXPECT_EQ(1, live.dcs);
    EXPECT_EQ(1, live.contexts);
    EXPECT_EQ(1, live.classes);
    PlatformWindow shown = ReadPlatformWindow(window.m_hWnd);
    ASSERT_TRUE(shown.exists);
    EXPECT_EQ(640, shown.width) << "client width";
    EXPECT_EQ(480, shown.height) << "client height";
    EXPECT_FALSE(shown.fullscreen);
    EXPECT_EQ("Tovik's Umbracast", shown.title);
#ifdef _WIN32
    EXPECT_TRUE(IsWindowVisible(window.m_hWnd));
#else
    EXPECT_TRUE(SDL_GetWindowFlags(SdlWindowOf(window.m_hWnd)) & SDL_WINDOW_SHOWN);
#endif
    EXPECT_EQ(640, window.m_width);
    EXPECT_EQ(480, window.m_height);
    EXPECT_STREQ("", window.ErrorText());
    EXPECT_FALSE(window.m_multitextureReady);
    EXPECT_EQ(nullptr, window.m_glMultiTexCoord2fARB);

    // Styles whose absence the user would only see on some systems: a private
    // DC that keeps its pixel format, and GL drawing clipped to the window.
    // Exactly these: one more bit starts the window minimised or sinks its edge.
    EXPECT_EQ(DWORD(CS_HREDRAW | CS_VREDRAW | CS_OWNDC), GetClassLongA(window.m_hWnd, GCL_STYLE));
    const DWORD wanted = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE;
    EXPECT_EQ(wanted, DWORD(GetWindowLongA(window.m_hWnd, GWL_STYLE))) << std::hex << "style";
    EXPECT_EQ(DWORD(WS_EX_APPWINDOW | WS_EX_WINDOWEDGE), DWORD(GetWindowLongA(window.m_hWnd, GWL_EXSTYLE)))
        << std::hex << "extended style";
    EXPECT_EQ(window.m_hDC, GetDC(window.m_hWnd)) << "a class DC of its own is the same every time";
    // Without a class cursor the pointer keeps whatever shape it had when it
    // entered the window (a resize arrow, the busy cursor of the start).
    EXPECT_EQ(LoadCursorA(NULL, IDC_ARROW), HCURSOR(GetClassLongPtrA(window.m_hWnd, GCLP_HCURSOR))) << "class cursor";

    GLint viewport[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(0, viewport[0]);
    EXPECT_EQ(0, viewport[1]);
    EXPECT_EQ(640, viewport[2]);
    EXPECT_EQ(480, viewport[3]);

    GLint value = 0;
    glGetIntegerv(GL_STENCIL_BITS, &value);
    EXPECT_GE(value, 8) << "stencil bits";
    glGetIntegerv(GL_DEPTH_BITS, &value);
    EXPECT_GE(value, 16) << "depth bits";
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_TRUE(doubleBuffered);

    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(GL_SMOOTH, value);
    GLfloat clear[4] = {-1, -1, -1, -1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(0.0f, clear[0]);
    EXPECT_FLOAT_EQ(0.0f, clear[1]);
    EXPECT_FLOAT_EQ(0.0f, clear[2]);
    EXPECT_NEAR(0.5f, clear[3], 1.0f / 255) << "clear alpha";
    GLfloat clearDepth = -1;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    EXPECT_FLOAT_EQ(1.0f, clearDepth);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(GL_LEQUAL, value);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
    EXPECT_EQ(GL_NICEST, value);

    CountSwaps();
    ExpectClearReadsBack(640, 480);
    window.Swap();
    EXPECT_EQ(1, g_swaps) << "Swap did not present the window's back buffer";
}

class CreateStepFailure : public ::testing::TestWithParam<StepFailure> {};

TEST_P(CreateStepFailure, NamesTheFailedStepAndLeavesNothingBehind)
{
    bool tearsDown = std::strcmp(GetParam().call, "RegisterClassA") != 0;
    ExpectFailedCreate(GetParam().call, GetParam().text, tearsDown);
}

INSTANTIATE_TEST_SUITE_P(Steps, CreateStepFailure, ::testing::ValuesIn(kCreateSteps),
                         [](const ::testing::TestParamInfo<StepFailure>& info) {
                             return std::string(info.param.call);
                         });

TEST_F(WindowTest, FailedCreateKeepsWhatItWasAsked)
{
    SeamFailCall("GetDC");
    GLContextWindow window;
    EXPECT_FALSE(window.Create("kept", 320, 200, 24, false, true, GetModuleHandleA(NULL), TestWndProc));
    EXPECT_STREQ("kept", window.m_title);
    EXPECT_EQ(24, window.m_bits);
    EXPECT_FALSE(window.m_fullscreen);
    EXPECT_EQ(GetModuleHandleA(NULL), window.m_hInstance);
    EXPECT_EQ(&TestWndProc, window.m_wndProc);
}

// A caller's own instance (a library's, say) is only kept and handed on: the
// class and the window belong to the running program's module. Seen through
// the registrations: "OpenGL" is taken for the module and still free for the
// given instance.
TEST_F(WindowTest, ClassAndWindowBelongToTheModuleNotToTheGivenInstance)
{
    const HINSTANCE module = GetModuleHandleA(NULL);
    const HINSTANCE given = reinterpret_cast<HINSTANCE>(uintptr_t(0x51500000));
    ASSERT_NE(module, given);
    GLContextWindow window;
    ASSERT_TRUE(window.Create("instance", 320, 200, 32, false, false, given, TestWndProc)) << window.ErrorText();
    EXPECT_EQ(given, window.m_hInstance);

    WNDCLASSA probe;
    std::memset(&probe, 0, sizeof probe);
    probe.lpfnWndProc = TestWndProc;
    probe.lpszClassName = "OpenGL";
    probe.hInstance = module;
    EXPECT_EQ(0, RegisterClassA(&probe)) << "the module has no class \"OpenGL\": it went to the given instance";
    probe.hInstance = given;
    EXPECT_NE(0, RegisterClassA(&probe)) << "the given instance already has a class \"OpenGL\"";
#ifdef _WIN32
    EXPECT_EQ(module, HINSTANCE(GetWindowLongPtrA(window.m_hWnd, GWLP_HINSTANCE))) << "the window's instance";
#endif
    ASSERT_TRUE(UnregisterClassA("OpenGL", given));

    // Torn down, the class goes with the window, so the next creation (a
    // switch of mode) can register it again; the given instance is kept.
    window.Kill();
    EXPECT_STREQ("", window.ErrorText());
    EXPECT_EQ(0, SeamLive().classes) << "Kill left the class registered";
    EXPECT_EQ(given, window.m_hInstance);
    EXPECT_TRUE(window.Create("instance", 320, 200, 32, false, false, given, TestWndProc)) << window.ErrorText();
}

struct TitleCase {
    const char* name;
    std::string title;
    std::string expected;
};

// A long title is cut, never written past m_title (m_errorText sits right
// behind it); the object's own title passed back in survives the copy.
TEST_F(WindowTest, TitleIsCutAt255AndNeverOverrunsItsBuffer)
{
    const std::string exact(255, 'a');
    const std::string longer = std::string(255, 'b') + std::string(45, 'c');
    const TitleCase cases[] = {
        {"255 characters", exact, exact},
        {"300 characters", longer, std::string(255, 'b')},
        {"empty", "", ""},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPlatform();
        GLContextWindow window;
        std::strcpy(window.m_errorText, "untouched");
        ASSERT_TRUE(OpenWindow(window, c.title.c_str(), 320, 200)) << window.ErrorText();
        EXPECT_EQ(c.expected, std::string(window.m_title));
        EXPECT_STREQ("untouched", window.m_errorText) << "the title ran into the error text";
        EXPECT_EQ(c.expected, ReadPlatformWindow(window.m_hWnd).title) << "caption";
    }
}

TEST_F(WindowTest, CreateAcceptsItsOwnTitleAsTheTitle)
{
    GLContextWindow window;
    ASSERT_TRUE(OpenWindow(window, "Tovik's Umbracast", 320, 200)) << window.ErrorText();
    window.Kill();
    ASSERT_TRUE(OpenWindow(window, window.m_title, 320, 200)) << window.ErrorText();
    EXPECT_STREQ("Tovik's Umbracast", window.m_title);
    EXPECT_EQ("Tovik's Umbracast", ReadPlatformWindow(window.m_hWnd).title);
}

TEST_F(WindowTest, MultitextureEntryIsFoundWhenTheExtensionIsThere)
{
    GLContextWindow window;
    ASSERT_TRUE(OpenWindow(window, "multitexture", 320, 200, false, true)) << window.ErrorText();
    EXPECT_TRUE(window.m_multitextureReady);
    EXPECT_NE(nullptr, window.m_glMultiTexCoord2fARB);
}

// Without the entry point the window and its context stay in place and usable,
// and the readiness flag keeps whatever an earlier creation left in it.
TEST_F(WindowTest, MissingMultitextureEntryLeavesWindowUsableAndFlagUnchanged)
{
    for (bool readyBefore : {false, true}) {
        SCOPED_TRACE(readyBefore ? "flag set by an earlier creation" : "fresh object");
        ResetPlatform();
        GLContextWindow window;
        window.m_multitextureReady = readyBefore;
        SeamFailCall("wglGetProcAddress");
        EXPECT_FALSE(OpenWindow(window, "multitexture", 320, 200, false, true));
        EXPECT_STREQ("Could not init extensinos", window.ErrorText());
        EXPECT_EQ(readyBefore, window.m_multitextureReady);
        EXPECT_EQ(nullptr, window.m_glMultiTexCoord2fARB);

        SeamLiveObjects live = SeamLive();
        EXPECT_EQ(1, live.windows);
        EXPECT_EQ(1, live.contexts);
        ASSERT_NE(nullptr, window.m_hRC);
        CountSwaps();
        ExpectClearReadsBack(320, 200);
        window.Swap();
        EXPECT_EQ(1, g_swaps) << "the window could not present after the failed look-up";
    }
}
