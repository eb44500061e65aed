// Full-screen requests on a screen whose only mode is larger than asked: the
// refusal boxes, windowed fallback, giving up, and switching modes by request.
// Runs on the suite's 1280 x 1024 display.
#include "window_fixture.h"

#include <cstring>

namespace {

const char kRefusedText[] =
    "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?";

// The display counter of the cursor, left as it was.
int CursorCounter()
{
    int counter = ShowCursor(TRUE);
    ShowCursor(FALSE);
    return counter - 1;
}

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
