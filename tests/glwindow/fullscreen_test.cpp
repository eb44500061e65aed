// Full-screen requests on a screen whose only mode is larger than asked: the
// refusal boxes, windowed fallback, giving up, and switching modes by request;
// and at the screen's own size, where the depth asked for decides the mode.
// Runs on the suite's 1280 x 1024 display.
#include "window_fixture.h"

#include <cstring>
#include <string>

namespace {

const char kRefusedText[] =
    "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?";

void ExpectBox(const ShownBox& box, const char* text, const char* caption, UINT type)
{
    EXPECT_EQ(text, box.text);
    EXPECT_EQ(caption, box.caption);
    EXPECT_EQ(type, box.type) << "message box type";
}

} // namespace

TEST_F(WindowTest, RefusedFullscreenAnsweredYesGivesWindowedWindowOfAskedSize)
{
    m_answer = IDYES;
    int cursor = CursorCounter();
    GLContextWindow window;
    ASSERT_TRUE(OpenWindow(window, "fallback", 640, 480, true)) << window.ErrorText();

    ASSERT_EQ(1u, m_boxes.size());
    ExpectBox(m_boxes[0], kRefusedText, "Vorn GL", MB_YESNO | MB_ICONEXCLAMATION);
    EXPECT_FALSE(window.m_fullscreen);
    PlatformWindow shown = ReadPlatformWindow(window.m_hWnd);
    EXPECT_FALSE(shown.fullscreen);
    EXPECT_EQ(640, shown.width);
    EXPECT_EQ(480, shown.height);
    EXPECT_EQ(cursor, CursorCounter()) << "the windowed fallback hid the cursor";

    window.Kill();
    EXPECT_EQ(cursor, CursorCounter()) << "Kill of a windowed window showed the cursor";
    EXPECT_EQ(1u, m_boxes.size());
}

TEST_F(WindowTest, RefusedFullscreenAnsweredNoClosesWithBothBoxesAndTextUnchanged)
{
    m_answer = IDNO;
    GLContextWindow window;
    std::strcpy(window.m_errorText, "earlier");
    EXPECT_FALSE(OpenWindow(window, "declined", 640, 480, true));

    ASSERT_EQ(2u, m_boxes.size());
    ExpectBox(m_boxes[0], kRefusedText, "Vorn GL", MB_YESNO | MB_ICONEXCLAMATION);
    ExpectBox(m_boxes[1], "Program Will Now Close.", "ERROR", MB_OK | MB_ICONSTOP);
    EXPECT_STREQ("earlier", window.ErrorText());
    EXPECT_EQ(nullptr, window.m_hWnd);
    SeamLiveObjects live = SeamLive();
    EXPECT_EQ(0, live.windows);
    EXPECT_EQ(1, live.classes) << "giving up leaves the class registered";
}

TEST_F(WindowTest, SetFullscreenToTheModeInForceChangesNothing)
{
    GLContextWindow window;
    ASSERT_TRUE(OpenWindow(window, "same mode", 320, 200)) << window.ErrorText();
    HWND before = window.m_hWnd;
    EXPECT_FALSE(window.SetFullscreen(false));
    EXPECT_EQ(before, window.m_hWnd);
    EXPECT_EQ(1, SeamLive().windows);
    EXPECT_TRUE(m_boxes.empty());
}

// The refused switch answered Yes comes back windowed at the size last given to
// Resize, under the same title, not at the size first asked for.
TEST_F(WindowTest, SetFullscreenRecreatesAtTheLastResizedSizeAndTitle)
{
    m_answer = IDYES;
    GLContextWindow window;
    ASSERT_TRUE(OpenWindow(window, "Tovik's Umbracast", 640, 480)) << window.ErrorText();
    window.Resize(400, 300);
    EXPECT_TRUE(window.SetFullscreen(true)) << window.ErrorText();
    EXPECT_EQ(1u, m_boxes.size());
    EXPECT_FALSE(window.m_fullscreen);
    PlatformWindow shown = ReadPlatformWindow(window.m_hWnd);
    EXPECT_EQ(400, shown.width);
    EXPECT_EQ(300, shown.height);
    EXPECT_EQ("Tovik's Umbracast", shown.title);
    EXPECT_EQ(1, SeamLive().windows);
}

// The mode, the hidden cursor and the popup style last exactly as long as the
// window; a second Kill leaves the cursor counter alone, so the next full-screen
// window still hides it.
TEST_F(WindowTest, FullScreenHoldsModeAndCursorUntilKillAndASecondKillChangesNothing)
{
    const DEVMODEA desktop = CurrentDisplayMode();
    const int width = int(desktop.dmPelsWidth);
    const int height = int(desktop.dmPelsHeight);
    const int cursor = CursorCounter();
    GLContextWindow window;
    ASSERT_TRUE(OpenWindow(window, "full screen", width, height, true, false, 16)) << window.ErrorText();
    EXPECT_TRUE(m_boxes.empty()) << "the screen's own size at 16 bits was refused";
    EXPECT_TRUE(window.m_fullscreen);
    EXPECT_EQ(16u, CurrentDisplayMode().dmBitsPerPel) << "the mode in force";
    EXPECT_EQ(cursor - 1, CursorCounter()) << "full screen did not hide the cursor";
    const DWORD wanted = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE;
    EXPECT_EQ(wanted, DWORD(GetWindowLongA(window.m_hWnd, GWL_STYLE))) << std::hex << "style";
    EXPECT_EQ(DWORD(WS_EX_APPWINDOW), DWORD(GetWindowLongA(window.m_hWnd, GWL_EXSTYLE)))
        << std::hex << "extended style";

    window.Kill();
    EXPECT_EQ(desktop.dmBitsPerPel, CurrentDisplayMode().dmBitsPerPel) << "Kill left the full-screen mode in force";
    EXPECT_EQ(cursor, CursorCounter()) << "Kill did not show the cursor again";
    window.Kill();
    EXPECT_EQ(cursor, CursorCounter()) << "the second Kill showed the cursor once more";
    EXPECT_STREQ("", window.ErrorText());

    ASSERT_TRUE(OpenWindow(window, "full screen again", width, height, true, false, 16)) << window.ErrorText();
    EXPECT_EQ(cursor - 1, CursorCounter()) << "the next full-screen window left the cursor visible";
    window.Kill();
}

// SetFullscreen asks for the object's own depth and, once it had the extension,
// looks the extension up again (a look-up that fails then says so).
TEST_F(WindowTest, SetFullscreenAsksForTheObjectsDepthAndLooksTheExtensionUpAgain)
{
    const DEVMODEA desktop = CurrentDisplayMode();
    for (int bits : {16, 8}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        ResetPlatform();
        // The switch asks for the size last given to Resize: the screen's own,
        // which a windowed window itself cannot have (it would not fit).
        const int width = int(desktop.dmPelsWidth);
        const int height = int(desktop.dmPelsHeight);
        GLContextWindow window;
        ASSERT_TRUE(OpenWindow(window, "switch", 320, 200, false, true, bits)) << window.ErrorText();
        window.Resize(width, height);
        ASSERT_TRUE(window.SetFullscreen(true)) << window.ErrorText();
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_EQ(DWORD(bits), CurrentDisplayMode().dmBitsPerPel);
        ASSERT_TRUE(window.SetFullscreen(false)) << window.ErrorText();
        EXPECT_EQ(desktop.dmBitsPerPel, CurrentDisplayMode().dmBitsPerPel);

        SeamFailCall("wglGetProcAddress");
        window.Resize(width, height);
        EXPECT_FALSE(window.SetFullscreen(true));
        EXPECT_STREQ("Could not init extensinos", window.ErrorText()) << "the extension was not looked up again";
        window.Kill();
    }
}

// A full-screen creation failing at any step: the mode is asked for (and
// granted) before the window exists, the cursor hidden right after, so every
// later failure must give both back.
class FullscreenCreateStepFailure : public ::testing::TestWithParam<StepFailure> {};

TEST_P(FullscreenCreateStepFailure, GivesBackTheDisplayModeAndTheCursor)
{
    bool tearsDown = std::strcmp(GetParam().call, "RegisterClassA") != 0;
    ExpectFailedCreate(GetParam().call, GetParam().text, tearsDown, true);
}

INSTANTIATE_TEST_SUITE_P(Steps, FullscreenCreateStepFailure, ::testing::ValuesIn(kCreateSteps),
                         [](const ::testing::TestParamInfo<StepFailure>& info) {
                             return std::string(info.param.call);
                         });
