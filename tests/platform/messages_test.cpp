// The message queue: posted order with WM_QUIT last, PM_NOREMOVE, dispatch,
// and SDL window events (pushed into SDL's own queue, so they go through the
// real translation) turning into WM_SYSCOMMAND/WM_CLOSE and WM_SIZE.
#include "platform_fixture.h"

#ifndef _WIN32
#include <SDL.h>
#endif

namespace {

#ifdef _WIN32
// On Win32 the same changes are made through the API itself: a close request
// posted as WM_SYSCOMMAND(SC_CLOSE), which is what the window system's close
// request (WM_DELETE_WINDOW under Wine's X11 driver) turns into, a resize by
// SetWindowPos, minimise and restore by ShowWindow. The names stand for the
// SDL events of the Linux run.
typedef unsigned char Uint8;
enum : Uint8 {
    SDL_WINDOWEVENT_CLOSE = 1,
    SDL_WINDOWEVENT_SIZE_CHANGED,
    SDL_WINDOWEVENT_MINIMIZED,
    SDL_WINDOWEVENT_RESTORED
};

void PushWindowEvent(HWND hWnd, Uint8 kind, int data1 = 0, int data2 = 0)
{
    RECT outer = {0, 0, data1, data2};
    switch (kind) {
    case SDL_WINDOWEVENT_CLOSE:
        ASSERT_TRUE(PostMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        ASSERT_TRUE(AdjustWindowRectEx(&outer, DWORD(GetWindowLongA(hWnd, GWL_STYLE)), FALSE,
                                       DWORD(GetWindowLongA(hWnd, GWL_EXSTYLE))));
        ASSERT_TRUE(SetWindowPos(hWnd, NULL, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        ShowWindow(hWnd, SW_MINIMIZE);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        ShowWindow(hWnd, SW_RESTORE);
        break;
    }
}
#else
void PushWindowEvent(HWND hWnd, Uint8 kind, int data1 = 0, int data2 = 0)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.windowID = SeamSdlWindowId(hWnd);
    event.window.data1 = data1;
    event.window.data2 = data2;
    ASSERT_EQ(1, SDL_PushEvent(&event)) << SDL_GetError();
}
#endif

// Takes every waiting message; the posted ones are returned, in order. Win32
// makes up WM_PAINT for as long as a shown window is unpainted: that is no
// posted message, and dispatching it lets default handling validate the window.
std::vector<MSG> Drain()
{
    std::vector<MSG> taken;
    MSG msg = {};
    for (int peeks = 0; peeks < 100 && PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE); ++peeks) {
        if (msg.message == WM_PAINT)
            DispatchMessageA(&msg);
        else
            taken.push_back(msg);
    }
    return taken;
}

} // namespace

TEST_F(PlatformTest, PostedMessagesComeOutInOrderAndTheQuitLast)
{
    HWND hWnd = MakeWindow();
    ASSERT_NE(nullptr, hWnd);
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessageA(hWnd, WM_USER + 1, 11, 12));
    ASSERT_TRUE(PostMessageA(NULL, WM_USER + 2, 21, 22));
    ASSERT_TRUE(PostMessageA(hWnd, WM_USER + 3, 31, 32));

    MSG peeked = {};
    ASSERT_TRUE(PeekMessageA(&peeked, NULL, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(UINT(WM_USER + 1), peeked.message) << "PM_NOREMOVE did not show the oldest message";

    std::vector<MSG> taken = Drain();
    struct Expected {
        HWND hWnd;
        UINT message;
        WPARAM wParam;
    };
    const Expected expected[] = {
        {hWnd, WM_USER + 1, 11}, {nullptr, WM_USER + 2, 21}, {hWnd, WM_USER + 3, 31}, {nullptr, WM_QUIT, 3}};
    ASSERT_EQ(4u, taken.size());
    for (size_t i = 0; i < taken.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i));
        EXPECT_EQ(expected[i].hWnd, taken[i].hwnd);
        EXPECT_EQ(expected[i].message, taken[i].message)
            << "expected " << MessageName(expected[i].message) << ", got " << MessageName(taken[i].message);
        EXPECT_EQ(expected[i].wParam, taken[i].wParam);
    }

    g_received.clear();
    MSG posted = {hWnd, WM_USER + 9, 1, 2, 0, {0, 0}};
    DispatchMessageA(&posted);
    ASSERT_EQ(1u, g_received.size()) << "DispatchMessageA did not call the window's procedure";
    EXPECT_EQ(UINT(WM_USER + 9), g_received[0].message);
}

// The filters of PeekMessageA: a window, -1 for the thread's own messages
// (posted to no window), a range of message numbers, and WM_QUIT, which no
// range keeps back. Nothing is removed, so each case looks at the same queue.
TEST_F(PlatformTest, PeekMessageFiltersByWindowAndRange)
{
    HWND hWnd = MakeWindow();
    ASSERT_NE(nullptr, hWnd);
    Drain();
    ASSERT_TRUE(PostMessageA(NULL, WM_USER + 1, 1, 0));
    ASSERT_TRUE(PostMessageA(hWnd, WM_USER + 2, 2, 0));
    ASSERT_TRUE(PostMessageA(hWnd, WM_USER + 3, 3, 0));
    const HWND threadOnly = reinterpret_cast<HWND>(-1);
    struct Case {
        const char* name;
        HWND hWnd;
        UINT first;
        UINT last;
        UINT expected; // 0: none
    };
    const Case cases[] = {
        {"no filter", NULL, 0, 0, WM_USER + 1},
        {"the window", hWnd, 0, 0, WM_USER + 2},
        {"the thread's own messages (-1)", threadOnly, 0, 0, WM_USER + 1},
        {"a range", NULL, WM_USER + 3, WM_USER + 3, WM_USER + 3},
        {"a range that holds nothing", NULL, WM_USER + 4, WM_USER + 9, 0},
        {"the window and a range", hWnd, WM_USER + 1, WM_USER + 2, WM_USER + 2},
        {"-1 and a range of the window's messages", threadOnly, WM_USER + 2, WM_USER + 3, 0},
        {"first above last", NULL, WM_USER + 3, WM_USER + 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MSG msg = {};
        BOOL found = PeekMessageA(&msg, c.hWnd, c.first, c.last, PM_NOREMOVE);
        EXPECT_EQ(c.expected != 0, found != FALSE);
        if (found) {
            EXPECT_EQ(c.expected, msg.message) << "got " << MessageName(msg.message);
        }
    }
    PostQuitMessage(5);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, NULL, WM_USER + 4, WM_USER + 9, PM_REMOVE)) << "WM_QUIT was kept back by a range";
    EXPECT_EQ(UINT(WM_QUIT), msg.message);
    EXPECT_EQ(WPARAM(5), msg.wParam);
    EXPECT_EQ(3u, Drain().size()) << "the posted messages";
}

// A close request from the window system is posted as WM_SYSCOMMAND(SC_CLOSE),
// as Win32 posts it; the quit its handling posts comes with the next peek.
TEST_F(PlatformTest, ACloseRequestIsPostedAndTheQuitItLeadsToComesNext)
{
    HWND hWnd = MakeWindow();
    ASSERT_NE(nullptr, hWnd);
    ASSERT_FALSE(ShowWindow(hWnd, SW_SHOW));
    // The demo's own answer to WM_CLOSE: ask the loop to end, keep the window.
    g_answer = [](HWND h, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_CLOSE) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcA(h, message, wParam, lParam);
    };
    Drain();
    g_received.clear();

    PushWindowEvent(hWnd, SDL_WINDOWEVENT_CLOSE);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) << "the close request was not posted";
    EXPECT_EQ(UINT(WM_SYSCOMMAND), msg.message) << "got " << MessageName(msg.message);
    EXPECT_EQ(hWnd, msg.hwnd);
    EXPECT_TRUE(g_received.empty()) << "the close request was sent before it was dispatched";
    DispatchMessageA(&msg);
    ASSERT_TRUE(PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) << "the close did not end in a quit";
    EXPECT_EQ(UINT(WM_QUIT), msg.message) << "got " << MessageName(msg.message);
    EXPECT_EQ(0u, msg.wParam);
    std::vector<std::string> expected = {"WM_SYSCOMMAND", "WM_CLOSE"};
    EXPECT_EQ(expected, ReceivedNames({WM_SYSCOMMAND, WM_CLOSE}));
    ASSERT_FALSE(g_received.empty());
    EXPECT_EQ(WPARAM(SC_CLOSE), g_received[0].wParam & 0xFFF0);
    EXPECT_TRUE(IsWindow(hWnd)) << "the window went although the procedure kept it";
    EXPECT_FALSE(PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) << "the quit came twice";
}

TEST_F(PlatformTest, ACloseLeftToDefaultHandlingDestroysTheWindowWithoutAQuit)
{
    HWND hWnd = MakeWindow();
    ASSERT_NE(nullptr, hWnd);
    ASSERT_FALSE(ShowWindow(hWnd, SW_SHOW));
    Drain();
    g_received.clear();

    PushWindowEvent(hWnd, SDL_WINDOWEVENT_CLOSE);
    std::vector<MSG> taken = Drain();
    ASSERT_EQ(1u, taken.size()) << "one close request posted";
    DispatchMessageA(&taken[0]);
    std::vector<std::string> expected = {"WM_SYSCOMMAND", "WM_CLOSE", "WM_DESTROY", "WM_NCDESTROY"};
    EXPECT_EQ(expected, ReceivedNames({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(hWnd));
    taken = Drain();
    EXPECT_TRUE(taken.empty()) << "the destruction posted " << MessageName(taken.empty() ? 0 : taken[0].message);
}

TEST_F(PlatformTest, SdlSizeEventsBecomeOneSizeMessagePerChange)
{
    HWND hWnd = MakeWindow(320, 240);
    ASSERT_NE(nullptr, hWnd);
    ASSERT_FALSE(ShowWindow(hWnd, SW_SHOW));
    Drain();

    struct Step {
        const char* name;
        Uint8 event;
        int width;
        int height;
        bool sizeMessage;
        WPARAM kind;
        int clientWidth;
        int clientHeight;
    };
    const Step steps[] = {
        {"same size as created", SDL_WINDOWEVENT_SIZE_CHANGED, 320, 240, false, 0, 0, 0},
        {"new size", SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300, true, SIZE_RESTORED, 400, 300},
        {"repeated size", SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300, false, 0, 0, 0},
        {"minimised", SDL_WINDOWEVENT_MINIMIZED, 0, 0, true, SIZE_MINIMIZED, 0, 0},
        {"restored", SDL_WINDOWEVENT_RESTORED, 0, 0, true, SIZE_RESTORED, 400, 300},
        {"size after restore", SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300, false, 0, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        g_received.clear();
        PushWindowEvent(hWnd, step.event, step.width, step.height);
        Drain();
        std::vector<Received> sizes;
        for (const Received& r : g_received) {
            if (r.message == WM_SIZE)
                sizes.push_back(r);
        }
        ASSERT_EQ(step.sizeMessage ? 1u : 0u, sizes.size()) << "WM_SIZE messages";
        if (!step.sizeMessage)
            continue;
        EXPECT_EQ(step.kind, sizes[0].wParam) << "kind of size change";
        EXPECT_EQ(step.clientWidth, LOWORD(sizes[0].lParam));
        EXPECT_EQ(step.clientHeight, HIWORD(sizes[0].lParam));
    }
    RECT client = {};
    ASSERT_TRUE(GetClientRect(hWnd, &client));
    EXPECT_EQ(400, client.right);
    EXPECT_EQ(300, client.bottom);
}

#ifndef _WIN32
TEST_F(PlatformTest, EventsOfOtherWindowsAndUnknownKindsAreIgnored)
{
    HWND hWnd = MakeWindow();
    ASSERT_NE(nullptr, hWnd);
    ASSERT_FALSE(ShowWindow(hWnd, SW_SHOW));
    Drain();
    g_received.clear();
    SDL_Event foreign = {};
    foreign.type = SDL_WINDOWEVENT;
    foreign.window.event = SDL_WINDOWEVENT_CLOSE;
    foreign.window.windowID = SeamSdlWindowId(hWnd) + 1000;
    SDL_PushEvent(&foreign);
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    SDL_PushEvent(&key);
    EXPECT_TRUE(Drain().empty());
    EXPECT_TRUE(g_received.empty()) << "got " << (g_received.empty() ? "" : MessageName(g_received[0].message));
    EXPECT_TRUE(IsWindow(hWnd));
}

// The window system may resize a window while it is minimised (another
// client, a window manager's rule). A minimised window's size stays 0 x 0 for
// its procedure; the new size is its restored one, and the restore tells it.
TEST_F(PlatformTest, AResizeWhileMinimisedIsToldAtTheRestore)
{
    HWND hWnd = MakeWindow(320, 240);
    ASSERT_NE(nullptr, hWnd);
    ASSERT_FALSE(ShowWindow(hWnd, SW_SHOW));
    Drain();
    PushWindowEvent(hWnd, SDL_WINDOWEVENT_MINIMIZED);
    Drain();
    g_received.clear();
    PushWindowEvent(hWnd, SDL_WINDOWEVENT_SIZE_CHANGED, 500, 350);
    PushWindowEvent(hWnd, SDL_WINDOWEVENT_SIZE_CHANGED, 500, 350);
    Drain();
    EXPECT_TRUE(ReceivedNames({WM_SIZE}).empty()) << "a size told while minimised";

    g_received.clear();
    PushWindowEvent(hWnd, SDL_WINDOWEVENT_RESTORED);
    Drain();
    std::vector<Received> sizes;
    for (const Received& r : g_received) {
        if (r.message == WM_SIZE)
            sizes.push_back(r);
    }
    ASSERT_EQ(1u, sizes.size()) << "WM_SIZE messages";
    EXPECT_EQ(WPARAM(SIZE_RESTORED), sizes[0].wParam);
    EXPECT_EQ(500, LOWORD(sizes[0].lParam));
    EXPECT_EQ(350, HIWORD(sizes[0].lParam));
    RECT client = {};
    ASSERT_TRUE(GetClientRect(hWnd, &client));
    EXPECT_EQ(500, client.right);
    EXPECT_EQ(350, client.bottom);
}

TEST_F(PlatformTest, AResizeMadeOnTheDisplayArrivesAsASizeMessage)
{
    HWND hWnd = MakeWindow(320, 240);
    ASSERT_NE(nullptr, hWnd);
    ASSERT_FALSE(ShowWindow(hWnd, SW_SHOW));
    Drain();
    g_received.clear();
    SDL_SetWindowSize(SDL_GetWindowFromID(SeamSdlWindowId(hWnd)), 500, 350);

    // The X server answers in its own time; peeks idle in between, as the loop does.
    Uint32 start = SDL_GetTicks();
    while (ReceivedNames({WM_SIZE}).empty() && SDL_GetTicks() - start < 5000) {
        Drain();
        SDL_Delay(1);
    }
    std::vector<Received> sizes;
    for (const Received& r : g_received) {
        if (r.message == WM_SIZE)
            sizes.push_back(r);
    }
    ASSERT_EQ(1u, sizes.size()) << "WM_SIZE messages for one resize";
    EXPECT_EQ(500, LOWORD(sizes[0].lParam));
    EXPECT_EQ(350, HIWORD(sizes[0].lParam));
}
#endif
