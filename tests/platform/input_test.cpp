// Keyboard, mouse, time and waiting, driven by real input through the window
// system (input_inject.h): the messages a window procedure hears, their
// wParam and lParam, their order and the window they go to. Every case
// starts on a desktop of its own, with windows at known screen positions.
#include "platform_fixture.h"

#include "input_inject.h"

#include <windowsx.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Screen positions of the test windows' client areas, and their sizes.
constexpr int kLeftX = 100, kLeftY = 100, kLeftWidth = 320, kLeftHeight = 240;
constexpr int kRightX = 500, kRightY = 400, kRightWidth = 200, kRightHeight = 150;

// The patience of a wait for the window system (not a measurement: a case
// that passes never waits this long).
constexpr DWORD kPatienceMs = 5000;

constexpr LPARAM kUpBits = LPARAM(0xC0000000u);
constexpr LPARAM kAltBit = LPARAM(1) << 29;

LPARAM KeyBits(UINT scanCode, bool extended)
{
    return LPARAM(1 | (scanCode << 16) | (extended ? 1u << 24 : 0));
}

bool IsKeyboardMessage(UINT message)
{
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

bool IsMouseMessage(UINT message)
{
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

// One message as a line: name, wParam and lParam in hex.
std::string Line(UINT message, WPARAM wParam, LPARAM lParam)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s %#llx %#llx", MessageName(message).c_str(),
                  static_cast<unsigned long long>(wParam), static_cast<unsigned long long>(DWORD_PTR(lParam)));
    return text;
}

std::string MouseLine(UINT message, WPARAM wParam, int x, int y)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s %#llx %d,%d", MessageName(message).c_str(),
                  static_cast<unsigned long long>(wParam), x, y);
    return text;
}

// The messages of one kind that a window heard, as lines.
std::vector<std::string> Heard(HWND hWnd, bool (*kind)(UINT))
{
    std::vector<std::string> lines;
    for (const Received& r : g_received) {
        if (r.hWnd != hWnd || !kind(r.message))
            continue;
        if (IsMouseMessage(r.message) && r.message != WM_MOUSEWHEEL && r.message != WM_MOUSEHWHEEL)
            lines.push_back(MouseLine(r.message, r.wParam, GET_X_LPARAM(r.lParam), GET_Y_LPARAM(r.lParam)));
        else
            lines.push_back(Line(r.message, r.wParam, r.lParam));
    }
    return lines;
}

size_t CountHeard(HWND hWnd, UINT message, WPARAM wParam)
{
    size_t count = 0;
    for (const Received& r : g_received)
        count += r.hWnd == hWnd && r.message == message && r.wParam == wParam ? 1 : 0;
    return count;
}

// The program's loop: take, translate, dispatch.
void PumpOnce()
{
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& done, DWORD patience = kPatienceMs)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        PumpOnce();
        if (done())
            return true;
        if (GetTickCount64() - start > patience)
            return false;
        Sleep(2);
    }
}

// Lets the window system settle (windows mapped, focus given) with nothing
// to wait for in particular.
void Settle()
{
    PumpUntil([] { return false; }, 200);
}

bool Key(UINT virtualKey, bool down)
{
    return InjectKey(virtualKey, down);
}

// The virtual key a message carries for a key named by its left or right form.
WPARAM Generic(UINT virtualKey)
{
    switch (virtualKey) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return virtualKey;
    }
}

// Presses and releases a key with others held around it.
bool Stroke(const std::vector<UINT>& held, UINT virtualKey)
{
    bool ok = true;
    for (UINT key : held)
        ok = Key(key, true) && ok;
    ok = Key(virtualKey, true) && Key(virtualKey, false) && ok;
    for (auto key = held.rbegin(); key != held.rend(); ++key)
        ok = Key(*key, false) && ok;
    FlushInjected();
    return ok;
}

bool Click(int button)
{
    bool ok = InjectButton(button, true) && InjectButton(button, false);
    FlushInjected();
    return ok;
}

bool MoveTo(int x, int y)
{
    bool ok = InjectMouseMove(x, y);
    FlushInjected();
    return ok;
}

class InputTest : public PlatformTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PrepareInputDesktop());
        PlatformTest::SetUp();
        WNDCLASSA windowClass = {};
        windowClass.style = CS_DBLCLKS | CS_OWNDC;
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.hInstance = GetModuleHandleA(NULL);
        windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
        windowClass.lpszClassName = "DoubleClicks";
        ASSERT_NE(0, RegisterClassA(&windowClass));
        // Alt or F10 alone would put a Win32 window into menu mode, which
        // takes the keys that follow; these windows have no menu anyway.
        g_answer = [](HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU)
                return 0;
            return DefWindowProcA(hWnd, message, wParam, lParam);
        };
    }

    // A shown, active window with the focus, its client area at x, y on the screen.
    HWND ShowWindowAt(int x, int y, int width, int height, const char* className = "Test")
    {
        RECT rect = {x, y, x + width, y + height};
        AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
        HWND hWnd = CreateWindowExA(0, className, "input test", WS_OVERLAPPEDWINDOW, rect.left, rect.top,
                                    rect.right - rect.left, rect.bottom - rect.top, NULL, NULL,
                                    GetModuleHandleA(NULL), NULL);
        if (!hWnd)
            return NULL;
        ShowWindow(hWnd, SW_SHOW);
        SetForegroundWindow(hWnd);
        SetFocus(hWnd);
        Settle();
        return hWnd;
    }

    HWND LeftWindow(const char* className = "Test")
    {
        return ShowWindowAt(kLeftX, kLeftY, kLeftWidth, kLeftHeight, className);
    }

    // Waits until the window heard this message (with this wParam, unless ~0).
    bool AwaitMessage(HWND hWnd, UINT message, WPARAM wParam = ~WPARAM(0))
    {
        return PumpUntil([&] {
            for (const Received& r : g_received) {
                if (r.hWnd == hWnd && r.message == message && (wParam == ~WPARAM(0) || r.wParam == wParam))
                    return true;
            }
            return false;
        });
    }
};

// ---- Keyboard ------------------------------------------------------------

struct KeyCase {
    UINT injected;
    UINT virtualKey;
    UINT scanCode;
    bool extended;
};

// What each key's messages carry: the virtual key (the generic one for
// Shift, Ctrl and Alt), the scan code and the extended flag.
const KeyCase kKeys[] = {
    {'A', 'A', 0x1E, false},
    {'Z', 'Z', 0x2C, false},
    {'7', '7', 0x08, false},
    {'0', '0', 0x0B, false},
    {VK_F1, VK_F1, 0x3B, false},
    {VK_F11, VK_F11, 0x57, false},
    {VK_RETURN, VK_RETURN, 0x1C, false},
    {VK_ESCAPE, VK_ESCAPE, 0x01, false},
    {VK_SPACE, VK_SPACE, 0x39, false},
    {VK_TAB, VK_TAB, 0x0F, false},
    {VK_BACK, VK_BACK, 0x0E, false},
    {VK_LEFT, VK_LEFT, 0x4B, true},
    {VK_UP, VK_UP, 0x48, true},
    {VK_RIGHT, VK_RIGHT, 0x4D, true},
    {VK_DOWN, VK_DOWN, 0x50, true},
    {VK_HOME, VK_HOME, 0x47, true},
    {VK_END, VK_END, 0x4F, true},
    {VK_PRIOR, VK_PRIOR, 0x49, true},
    {VK_NEXT, VK_NEXT, 0x51, true},
    {VK_INSERT, VK_INSERT, 0x52, true},
    {VK_DELETE, VK_DELETE, 0x53, true},
    {VK_LSHIFT, VK_SHIFT, 0x2A, false},
    {VK_RSHIFT, VK_SHIFT, 0x36, false},
    {VK_LCONTROL, VK_CONTROL, 0x1D, false},
    {VK_RCONTROL, VK_CONTROL, 0x1D, true},
    {VK_OEM_1, VK_OEM_1, 0x27, false},
    {VK_OEM_MINUS, VK_OEM_MINUS, 0x0C, false},
    {VK_OEM_2, VK_OEM_2, 0x35, false},
    {VK_OEM_7, VK_OEM_7, 0x28, false},
    {VK_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {VK_SUBTRACT, VK_SUBTRACT, 0x4A, false},
    {VK_DIVIDE, VK_DIVIDE, 0x35, true},
};

TEST_F(InputTest, EachKeyGoesDownAndUpWithItsVirtualKeyScanCodeAndExtendedFlag)
{
    HWND hWnd = LeftWindow();
    ASSERT_TRUE(hWnd);
    for (const KeyCase& key : kKeys) {
        SCOPED_TRACE(Line(0, key.injected, 0));
        g_received.clear();
        ASSERT_TRUE(Stroke({}, key.injected));
        ASSERT_TRUE(AwaitMessage(hWnd, WM_KEYUP, key.virtualKey));
        std::vector<std::string> keys;
        for (const std::string& line : Heard(hWnd, IsKeyboardMessage)) {
            if (line.rfind("WM_CHAR", 0) != 0)
                keys.push_back(line);
        }
        const LPARAM bits = KeyBits(key.scanCode, key.extended);
        EXPECT_EQ(keys, (std::vector<std::string>{Line(WM_KEYDOWN, key.virtualKey, bits),
                                                  Line(WM_KEYUP, key.virtualKey, bits | kUpBits)}));
    }
}

TEST_F(InputTest, AHeldKeyRepeatsAsKeyDownsWithThePreviousStateSetAndOneKeyUp)
{
    HWND hWnd = LeftWindow();
    ASSERT_TRUE(hWnd);
    ASSERT_TRUE(Key('R', true));
    // Held: the window system repeats it (at least twice more).
    ASSERT_TRUE(Key('R', true));
    ASSERT_TRUE(Key('R', true));
    ASSERT_TRUE(Key('R', false));
    FlushInjected();
    ASSERT_TRUE(AwaitMessage(hWnd, WM_KEYUP, 'R'));
    const LPARAM bits = KeyBits(0x13, false);
    const std::vector<std::string> heard = Heard(hWnd, IsKeyboardMessage);
    ASSERT_GE(heard.size(), 7u) << testing::PrintToString(heard);
    // Down, its character, then repeats (each with its character), one up at the end.
    EXPECT_EQ(heard[0], Line(WM_KEYDOWN, 'R', bits));
    EXPECT_EQ(heard[1], Line(WM_CHAR, 'r', bits));
    const size_t last = heard.size() - 1;
    for (size_t i = 2; i + 1 < last; i += 2) {
        EXPECT_EQ(heard[i], Line(WM_KEYDOWN, 'R', bits | (LPARAM(1) << 30))) << i;
        EXPECT_EQ(heard[i + 1], Line(WM_CHAR, 'r', bits | (LPARAM(1) << 30))) << i;
    }
    EXPECT_EQ(heard[last], Line(WM_KEYUP, 'R', bits | kUpBits));
    EXPECT_EQ(1u, heard.size() % 2) << "every down has its character: " << testing::PrintToString(heard);
}

TEST_F(InputTest, AltHeldAndF10MakeSystemKeysAndAltAloneIsASystemKeyUp)
{
    HWND hWnd = LeftWindow();
    ASSERT_TRUE(hWnd);
    const LPARAM alt = KeyBits(0x38, false);
    const LPARAM x = KeyBits(0x2D, false);
    const LPARAM f10 = KeyBits(0x44, false);
    struct Case {
        std::vector<UINT> held;
        UINT key;
        UINT last;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // Alt+X: system keys with the context bit and a system character;
        // Alt let go after another key is a plain key up.
        {{VK_MENU},
         'X',
         WM_KEYUP,
         {Line(WM_SYSKEYDOWN, VK_MENU, alt | kAltBit), Line(WM_SYSKEYDOWN, 'X', x | kAltBit),
          Line(WM_SYSCHAR, 'x', x | kAltBit), Line(WM_SYSKEYUP, 'X', x | kAltBit | kUpBits),
          Line(WM_KEYUP, VK_MENU, alt | kUpBits)}},
        // Alt alone: its release is a system key up, without the context bit (Alt is up).
        {{},
         VK_MENU,
         WM_SYSKEYUP,
         {Line(WM_SYSKEYDOWN, VK_MENU, alt | kAltBit), Line(WM_SYSKEYUP, VK_MENU, alt | kUpBits)}},
        // F10 is a system key without Alt.
        {{}, VK_F10, WM_SYSKEYUP, {Line(WM_SYSKEYDOWN, VK_F10, f10), Line(WM_SYSKEYUP, VK_F10, f10 | kUpBits)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Line(0, c.key, 0));
        g_received.clear();
        ASSERT_TRUE(Stroke(c.held, c.key));
        ASSERT_TRUE(AwaitMessage(hWnd, c.last, c.held.empty() ? c.key : c.held.back()));
        EXPECT_EQ(Heard(hWnd, IsKeyboardMessage), c.expected);
    }
}

TEST_F(InputTest, AltF4ClosesTheWindowThroughTheCloseCommand)
{
    HWND hWnd = LeftWindow();
    ASSERT_TRUE(hWnd);
    ASSERT_TRUE(Stroke({VK_MENU}, VK_F4));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hWnd); }));
    EXPECT_EQ(1u, CountHeard(hWnd, WM_SYSCOMMAND, SC_CLOSE));
    EXPECT_EQ(1u, CountHeard(hWnd, WM_CLOSE, 0));
}

struct CharCase {
    std::vector<UINT> held;
    UINT key;
    std::string characters;
};

TEST_F(InputTest, KeysThatMakeTextPostTheirCharactersRightAfterTheirKeyDown)
{
    HWND hWnd = LeftWindow();
    ASSERT_TRUE(hWnd);
    const CharCase cases[] = {
        {{}, 'A', "a"},
        {{VK_SHIFT}, 'A', "A"},
        {{VK_RSHIFT}, 'Q', "Q"},
        {{}, '1', "1"},
        {{VK_SHIFT}, '1', "!"},
        {{VK_SHIFT}, VK_OEM_1, ":"},
        {{}, VK_OEM_PERIOD, "."},
        {{}, VK_SPACE, " "},
        {{}, VK_RETURN, "\r"},
        {{}, VK_BACK, "\b"},
        {{}, VK_TAB, "\t"},
        {{}, VK_ESCAPE, "\x1b"},
        {{VK_CONTROL}, 'C', "\x03"},
        {{VK_CONTROL}, '1', ""},
        {{}, VK_LEFT, ""},
        {{}, VK_F2, ""},
    };
    for (const CharCase& c : cases) {
        SCOPED_TRACE(Line(0, c.key, c.held.size()));
        g_received.clear();
        ASSERT_TRUE(Stroke(c.held, c.key));
        // Stroke lets the first key held go last.
        ASSERT_TRUE(AwaitMessage(hWnd, WM_KEYUP, Generic(c.held.empty() ? c.key : c.held.front())));
        // The characters come between the key's down and its up, with the down's lParam.
        std::string characters;
        LPARAM down = 0;
        bool between = false;
        for (const Received& r : g_received) {
            if (r.hWnd != hWnd)
                continue;
            if (r.message == WM_KEYDOWN && r.wParam == c.key) {
                down = r.lParam;
                between = true;
            } else if (r.message == WM_KEYUP && r.wParam == c.key) {
                between = false;
            } else if (r.message == WM_CHAR) {
                EXPECT_TRUE(between) << "a character outside its key's down and up";
                EXPECT_EQ(r.lParam, down);
                characters += char(r.wParam);
            }
        }
        EXPECT_EQ(characters, c.characters);
    }
}

TEST_F(InputTest, KeyStateIsAsOfTheMessageTakenAndAsyncStateIsNow)
{
    HWND hWnd = LeftWindow();
    ASSERT_TRUE(hWnd);
    // What the procedure sees while it handles the right Shift's down and the Q's down.
    SHORT shift = 0, rightShift = 0, leftShift = 0, q = 0, asyncQ = 0;
    g_answer = [&](HWND h, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_KEYDOWN && wParam == VK_SHIFT) {
            shift = GetKeyState(VK_SHIFT);
            rightShift = GetKeyState(VK_RSHIFT);
            leftShift = GetKeyState(VK_LSHIFT);
        }
        if (message == WM_KEYDOWN && wParam == 'Q') {
            q = GetKeyState('Q');
            asyncQ = GetAsyncKeyState('Q');
        }
        return DefWindowProcA(h, message, wParam, lParam);
    };
    ASSERT_TRUE(Key(VK_RSHIFT, true));
    FlushInjected();
    ASSERT_TRUE(AwaitMessage(hWnd, WM_KEYDOWN, VK_SHIFT));
    EXPECT_TRUE(shift & 0x8000);
    EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
    // Wine's SendInput takes the right Shift for the left one.
    if (!RunningOnWine()) {
        EXPECT_TRUE(rightShift & 0x8000);
        EXPECT_FALSE(leftShift & 0x8000);
        EXPECT_TRUE(GetAsyncKeyState(VK_RSHIFT) & 0x8000);
    }
    ASSERT_TRUE(Key(VK_RSHIFT, false));
    FlushInjected();
    ASSERT_TRUE(AwaitMessage(hWnd, WM_KEYUP, VK_SHIFT));
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
    EXPECT_FALSE(GetAsyncKeyState(VK_SHIFT) & 0x8000);

    // Q goes down and up before the program takes its down: while the down
    // is handled, Q reads down, though it is up already.
    ASSERT_TRUE(Stroke({}, 'Q'));
    Sleep(100);
    ASSERT_TRUE(AwaitMessage(hWnd, WM_KEYUP, 'Q'));
    EXPECT_TRUE(q & 0x8000);
    EXPECT_FALSE(asyncQ & 0x8000);
    EXPECT_FALSE(GetKeyState('Q') & 0x8000);
}

TEST_F(InputTest, CapsLockAndNumLockToggleTheirKeyStateAndTheCharacters)
{
    HWND hWnd = LeftWindow();
    ASSERT_TRUE(hWnd);
    ASSERT_TRUE(Stroke({}, VK_CAPITAL));
    ASSERT_TRUE(AwaitMessage(hWnd, WM_KEYUP, VK_CAPITAL));
    const SHORT caps = GetKeyState(VK_CAPITAL) & 1;
    g_received.clear();
    ASSERT_TRUE(Stroke({}, 'B'));
    ASSERT_TRUE(AwaitMessage(hWnd, WM_KEYUP, 'B'));
    EXPECT_EQ(1u, CountHeard(hWnd, WM_CHAR, caps ? 'B' : 'b'));
    ASSERT_TRUE(Stroke({}, VK_CAPITAL));
    g_received.clear();
    ASSERT_TRUE(Stroke({}, 'B'));
    ASSERT_TRUE(AwaitMessage(hWnd, WM_KEYUP, 'B'));
    EXPECT_EQ(caps ^ 1, GetKeyState(VK_CAPITAL) & 1);
    EXPECT_EQ(1u, CountHeard(hWnd, WM_CHAR, caps ? 'b' : 'B'));

    // Num Lock on: the keypad's 1 is VK_NUMPAD1 and makes '1'; its scan code
    // is that of End, not extended.
    // Num Lock's toggle flips with each press, whatever it was before.
    for (int press = 0; press < 2 && !(GetKeyState(VK_NUMLOCK) & 1); ++press) {
        const SHORT before = GetKeyState(VK_NUMLOCK) & 1;
        g_received.clear();
        ASSERT_TRUE(Stroke({}, VK_NUMLOCK));
        ASSERT_TRUE(AwaitMessage(hWnd, WM_KEYUP, VK_NUMLOCK));
        EXPECT_EQ(before ^ 1, GetKeyState(VK_NUMLOCK) & 1);
    }
    ASSERT_EQ(1, GetKeyState(VK_NUMLOCK) & 1);
    g_received.clear();
    ASSERT_TRUE(Stroke({}, VK_NUMPAD1));
    ASSERT_TRUE(AwaitMessage(hWnd, WM_KEYUP, VK_NUMPAD1));
    EXPECT_EQ(Heard(hWnd, IsKeyboardMessage),
              (std::vector<std::string>{Line(WM_KEYDOWN, VK_NUMPAD1, KeyBits(0x4F, false)),
                                        Line(WM_CHAR, '1', KeyBits(0x4F, false)),
                                        Line(WM_KEYUP, VK_NUMPAD1, KeyBits(0x4F, false) | kUpBits)}));
    ASSERT_TRUE(Stroke({}, VK_NUMLOCK));
    ASSERT_TRUE(AwaitMessage(hWnd, WM_KEYUP, VK_NUMLOCK));
    EXPECT_EQ(0, GetKeyState(VK_NUMLOCK) & 1);
}

// ---- Mouse ---------------------------------------------------------------

TEST_F(InputTest, EveryButtonGoesDownAndUpAtClientCoordinatesWithItsFlags)
{
    HWND hWnd = LeftWindow();
    ASSERT_TRUE(hWnd);
    ASSERT_TRUE(MoveTo(kLeftX + 40, kLeftY + 30));
    ASSERT_TRUE(AwaitMessage(hWnd, WM_MOUSEMOVE));
    struct Case {
        int button;
        UINT down;
        UINT up;
        WPARAM flags;
    };
    const Case cases[] = {
        {0, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
        {1, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON},
        {2, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
        {3, WM_XBUTTONDOWN, WM_XBUTTONUP, MAKEWPARAM(MK_XBUTTON1, XBUTTON1)},
        {4, WM_XBUTTONDOWN, WM_XBUTTONUP, MAKEWPARAM(MK_XBUTTON2, XBUTTON2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        g_received.clear();
        ASSERT_TRUE(Click(c.button));
        const WPARAM xButton = HIWORD(c.flags);
        ASSERT_TRUE(AwaitMessage(hWnd, c.up, MAKEWPARAM(0, xButton)));
        std::vector<std::string> buttons;
        for (const std::string& line : Heard(hWnd, IsMouseMessage)) {
            if (line.rfind("WM_MOUSEMOVE", 0) != 0)
                buttons.push_back(line);
        }
        EXPECT_EQ(buttons, (std::vector<std::string>{MouseLine(c.down, c.flags, 40, 30),
                                                     MouseLine(c.up, MAKEWPARAM(0, xButton), 40, 30)}));
    }
    // The keys held come with the buttons.
    g_received.clear();
    ASSERT_TRUE(Key(VK_SHIFT, true) && Key(VK_CONTROL, true));
    ASSERT_TRUE(InjectMouseMove(kLeftX + 41, kLeftY + 31));
    ASSERT_TRUE(Click(0));
    ASSERT_TRUE(Key(VK_CONTROL, false) && Key(VK_SHIFT, false));
    FlushInjected();
    ASSERT_TRUE(AwaitMessage(hWnd, WM_KEYUP, VK_SHIFT));
    EXPECT_EQ(1u, CountHeard(hWnd, WM_MOUSEMOVE, MK_SHIFT | MK_CONTROL));
    EXPECT_EQ(1u, CountHeard(hWnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT | MK_CONTROL));
    EXPECT_EQ(1u, CountHeard(hWnd, WM_LBUTTONUP, MK_SHIFT | MK_CONTROL));
}

TEST_F(InputTest, ASecondClickIsADoubleClickOnlyForCsDblClksInTimeAndInTheBox)
{
    struct Case {
        const char* className;
        int secondDx;
        DWORD pauseMs;
        bool doubleClick;
    };
    const Case cases[] = {
        {"DoubleClicks", 0, 0, true},
        {"DoubleClicks", 1, 0, true},
        {"Test", 0, 0, false},
        {"DoubleClicks", 3, 0, false},
        {"DoubleClicks", 0, GetDoubleClickTime() + 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.className << " dx " << c.secondDx << " pause " << c.pauseMs);
        g_received.clear();
        HWND hWnd = LeftWindow(c.className);
        ASSERT_TRUE(hWnd);
        ASSERT_TRUE(MoveTo(kLeftX + 50, kLeftY + 50));
        ASSERT_TRUE(Click(0));
        if (c.pauseMs) {
            ASSERT_TRUE(AwaitMessage(hWnd, WM_LBUTTONUP));
            Sleep(c.pauseMs);
        }
        ASSERT_TRUE(MoveTo(kLeftX + 50 + c.secondDx, kLeftY + 50));
        ASSERT_TRUE(Click(0));
        // A third click starts over.
        ASSERT_TRUE(Click(0));
        ASSERT_TRUE(PumpUntil([&] { return CountHeard(hWnd, WM_LBUTTONUP, 0) == 3; }));
        std::vector<std::string> clicks;
        for (const Received& r : g_received) {
            if (r.hWnd == hWnd && r.message >= WM_LBUTTONDOWN && r.message <= WM_LBUTTONDBLCLK)
                clicks.push_back(MessageName(r.message));
        }
        // After a double click the third click is a first one again; after
        // none, the third makes a double click with the second where the class asks.
        const bool dblClks = std::strcmp(c.className, "DoubleClicks") == 0;
        const char* second = c.doubleClick ? "WM_LBUTTONDBLCLK" : "WM_LBUTTONDOWN";
        const char* third = dblClks && !c.doubleClick ? "WM_LBUTTONDBLCLK" : "WM_LBUTTONDOWN";
        EXPECT_EQ(clicks, (std::vector<std::string>{"WM_LBUTTONDOWN", "WM_LBUTTONUP", second, "WM_LBUTTONUP", third,
                                                    "WM_LBUTTONUP"}));
        ASSERT_TRUE(DestroyWindow(hWnd));
    }
}

TEST_F(InputTest, TheWheelGoesToTheFocusWindowWithScreenCoordinatesBothWays)
{
    HWND right = ShowWindowAt(kRightX, kRightY, kRightWidth, kRightHeight);
    HWND left = LeftWindow();
    ASSERT_TRUE(left && right);
    ASSERT_EQ(left, GetFocus());
    // The pointer over the other window: the wheel still goes to the focus.
    // Wine sends it to the window under the pointer, so there the pointer
    // rests over the focus window (the other must still hear nothing).
    const bool overFocus = RunningOnWine();
    const int x = overFocus ? kLeftX + 20 : kRightX + 20, y = overFocus ? kLeftY + 10 : kRightY + 10;
    ASSERT_TRUE(MoveTo(x, y));
    ASSERT_TRUE(AwaitMessage(overFocus ? left : right, WM_MOUSEMOVE));
    g_received.clear();
    const struct {
        int notches;
        bool horizontal;
    } turns[] = {{1, false}, {-1, false}, {1, true}, {-1, true}};
    for (const auto& turn : turns) {
        ASSERT_TRUE(InjectWheel(turn.notches, turn.horizontal));
        FlushInjected();
        ASSERT_TRUE(PumpUntil([&] { return Heard(left, IsMouseMessage).size() >= 1; }));
        std::vector<std::string> heard = Heard(left, IsMouseMessage);
        // Wine puts client coordinates into WM_MOUSEHWHEEL, where Windows
        // documents screen ones: its point is not checked there.
        LPARAM point = MAKELPARAM(x, y);
        for (const Received& r : g_received) {
            if (RunningOnWine() && turn.horizontal && r.hWnd == left && r.message == WM_MOUSEHWHEEL)
                point = r.lParam;
        }
        EXPECT_EQ(heard, (std::vector<std::string>{
                             Line(turn.horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
                                  MAKEWPARAM(0, WORD(SHORT(turn.notches * WHEEL_DELTA))), point)}));
        for (const Received& r : g_received) {
            if (r.hWnd == left && IsMouseMessage(r.message)) {
                EXPECT_EQ(turn.notches * WHEEL_DELTA, GET_WHEEL_DELTA_WPARAM(r.wParam));
                EXPECT_EQ(0, GET_KEYSTATE_WPARAM(r.wParam));
            }
        }
        EXPECT_EQ(Heard(right, IsMouseMessage), std::vector<std::string>{});
        g_received.clear();
    }
}

TEST_F(InputTest, ACapturedDragKeepsItsMessagesOutsideTheWindowUntilReleased)
{
    HWND other = ShowWindowAt(kRightX, kRightY, kRightWidth, kRightHeight);
    HWND hWnd = LeftWindow();
    ASSERT_TRUE(hWnd && other);
    // The program captures the pointer when its button goes down, as a drag does.
    HWND previous = reinterpret_cast<HWND>(1);
    g_answer = [&](HWND h, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (h == hWnd && message == WM_LBUTTONDOWN)
            previous = SetCapture(h);
        return DefWindowProcA(h, message, wParam, lParam);
    };
    ASSERT_TRUE(MoveTo(kLeftX + 50, kLeftY + 50));
    ASSERT_TRUE(InjectButton(0, true));
    FlushInjected();
    ASSERT_TRUE(AwaitMessage(hWnd, WM_LBUTTONDOWN));
    EXPECT_EQ(NULL, previous);
    EXPECT_EQ(hWnd, GetCapture());
    g_received.clear();
    // Above and left of the window, then over the other window, where the button goes up.
    ASSERT_TRUE(MoveTo(kLeftX - 40, kLeftY - 30));
    ASSERT_TRUE(AwaitMessage(hWnd, WM_MOUSEMOVE));
    ASSERT_TRUE(MoveTo(kRightX + 60, kRightY + 50));
    ASSERT_TRUE(InjectButton(0, false));
    FlushInjected();
    ASSERT_TRUE(AwaitMessage(hWnd, WM_LBUTTONUP));
    EXPECT_EQ(Heard(hWnd, IsMouseMessage),
              (std::vector<std::string>{MouseLine(WM_MOUSEMOVE, MK_LBUTTON, -40, -30),
                                        MouseLine(WM_MOUSEMOVE, MK_LBUTTON, kRightX + 60 - kLeftX, kRightY + 50 - kLeftY),
                                        MouseLine(WM_LBUTTONUP, 0, kRightX + 60 - kLeftX, kRightY + 50 - kLeftY)}));
    EXPECT_EQ(Heard(other, IsMouseMessage), std::vector<std::string>{});
    // Still captured with no button held, until released.
    EXPECT_EQ(hWnd, GetCapture());
    g_received.clear();
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(NULL, GetCapture());
    EXPECT_EQ(std::vector<std::string>{Line(WM_CAPTURECHANGED, 0, 0)},
              Heard(hWnd, [](UINT m) { return m == WM_CAPTURECHANGED; }));
    // Released, the pointer's messages go where it is (the window system may
    // first tell the window under it where the pointer already was).
    ASSERT_TRUE(MoveTo(kRightX + 70, kRightY + 60));
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<std::string> heard = Heard(other, IsMouseMessage);
        return !heard.empty() && heard.back() == MouseLine(WM_MOUSEMOVE, 0, 70, 60);
    }));
    EXPECT_EQ(Heard(hWnd, IsMouseMessage), std::vector<std::string>{});
}

TEST_F(InputTest, CaptureMovesBetweenWindowsAndADestroyedWindowCannotTakeIt)
{
    HWND other = ShowWindowAt(kRightX, kRightY, kRightWidth, kRightHeight);
    HWND hWnd = LeftWindow();
    ASSERT_TRUE(hWnd && other);
    EXPECT_EQ(NULL, SetCapture(hWnd));
    g_received.clear();
    // Taking it away tells the window that had it, naming the new one.
    EXPECT_EQ(hWnd, SetCapture(other));
    EXPECT_EQ(other, GetCapture());
    EXPECT_EQ(std::vector<std::string>{Line(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(other))},
              Heard(hWnd, [](UINT m) { return m == WM_CAPTURECHANGED; }));
    // A handle that is no window any more changes nothing.
    ASSERT_TRUE(DestroyWindow(hWnd));
    EXPECT_EQ(NULL, SetCapture(hWnd));
    EXPECT_EQ(other, GetCapture());
    // The window that has the capture goes: nobody has it.
    ASSERT_TRUE(DestroyWindow(other));
    EXPECT_EQ(NULL, GetCapture());
}

TEST_F(InputTest, CursorPositionAndClientScreenConversionAgree)
{
    HWND hWnd = LeftWindow();
    ASSERT_TRUE(hWnd);
    ASSERT_TRUE(MoveTo(kLeftX + 7, kLeftY + 9));
    ASSERT_TRUE(AwaitMessage(hWnd, WM_MOUSEMOVE));
    POINT cursor = {0, 0};
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(kLeftX + 7, cursor.x);
    EXPECT_EQ(kLeftY + 9, cursor.y);
    POINT point = cursor;
    ASSERT_TRUE(ScreenToClient(hWnd, &point));
    EXPECT_EQ(7, point.x);
    EXPECT_EQ(9, point.y);
    ASSERT_TRUE(ClientToScreen(hWnd, &point));
    EXPECT_EQ(cursor.x, point.x);
    EXPECT_EQ(cursor.y, point.y);
    ASSERT_TRUE(DestroyWindow(hWnd));
    EXPECT_FALSE(ClientToScreen(hWnd, &point));
    EXPECT_FALSE(ScreenToClient(hWnd, &point));
}

TEST_F(InputTest, AMoveGoesOnlyWhereThePointerIsAndOnlyWhenItMoved)
{
    HWND right = ShowWindowAt(kRightX, kRightY, kRightWidth, kRightHeight);
    HWND left = LeftWindow();
    ASSERT_TRUE(left && right);
    ASSERT_TRUE(MoveTo(kLeftX + 30, kLeftY + 40));
    ASSERT_TRUE(AwaitMessage(left, WM_MOUSEMOVE));
    Settle();
    // Each step puts the pointer over a window or the empty desktop; after it,
    // the window the pointer is over has heard these, and the other nothing.
    // Leaving a window tells it nothing; a click on the inactive window moves
    // activation and focus, and the pointer, still, makes no move.
    const struct {
        const char* step;
        int x, y;
        bool click;
        HWND over;
        std::vector<std::string> heard;
    } steps[] = {
        {"over the other window", kRightX + 20, kRightY + 10, false, right, {MouseLine(WM_MOUSEMOVE, 0, 20, 10)}},
        {"onto the empty desktop", 1000, 50, false, NULL, {}},
        {"back over the other window", kRightX + 50, kRightY + 60, false, right,
         {MouseLine(WM_MOUSEMOVE, 0, 50, 60)}},
        {"a click there", kRightX + 50, kRightY + 60, true, right,
         {MouseLine(WM_LBUTTONDOWN, MK_LBUTTON, 50, 60), MouseLine(WM_LBUTTONUP, 0, 50, 60)}},
        {"over the first window", kLeftX + 5, kLeftY + 6, false, left, {MouseLine(WM_MOUSEMOVE, 0, 5, 6)}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        g_received.clear();
        if (step.click) {
            ASSERT_TRUE(Click(0));
            ASSERT_TRUE(AwaitMessage(step.over, WM_LBUTTONUP));
        } else {
            ASSERT_TRUE(MoveTo(step.x, step.y));
            if (step.over) {
                ASSERT_TRUE(AwaitMessage(step.over, WM_MOUSEMOVE));
            }
        }
        // Whatever the window system still has to tell arrives meanwhile.
        Settle();
        EXPECT_EQ(Heard(left, IsMouseMessage), step.over == left ? step.heard : std::vector<std::string>{});
        EXPECT_EQ(Heard(right, IsMouseMessage), step.over == right ? step.heard : std::vector<std::string>{});
    }
}

// ---- Focus ---------------------------------------------------------------

TEST_F(InputTest, FocusMovesBetweenTwoWindowsByClickAndByCallAndKeysFollowIt)
{
    HWND right = ShowWindowAt(kRightX, kRightY, kRightWidth, kRightHeight);
    HWND left = LeftWindow();
    ASSERT_TRUE(left && right);
    ASSERT_EQ(left, GetFocus());
    g_received.clear();
    // A click on the other window gives it the focus before its button message.
    ASSERT_TRUE(MoveTo(kRightX + 10, kRightY + 10));
    ASSERT_TRUE(Click(0));
    ASSERT_TRUE(AwaitMessage(right, WM_LBUTTONUP));
    std::vector<std::string> order;
    for (const Received& r : g_received) {
        std::string name = (r.hWnd == left ? "left " : r.hWnd == right ? "right " : "? ") + MessageName(r.message);
        if (r.message == WM_ACTIVATE)
            order.push_back(name + " " + std::to_string(LOWORD(r.wParam)));
        else if (r.message == WM_KILLFOCUS || r.message == WM_SETFOCUS || r.message == WM_LBUTTONDOWN)
            order.push_back(name);
    }
    // Activated by the click: WA_CLICKACTIVE (2), where a call says WA_ACTIVE.
    EXPECT_EQ(order, (std::vector<std::string>{"left WM_ACTIVATE 0", "right WM_ACTIVATE 2", "left WM_KILLFOCUS",
                                               "right WM_SETFOCUS", "right WM_LBUTTONDOWN"}));
    EXPECT_EQ(right, GetFocus());
    ASSERT_TRUE(Stroke({}, 'K'));
    ASSERT_TRUE(AwaitMessage(right, WM_KEYUP, 'K'));
    EXPECT_EQ(0u, CountHeard(left, WM_KEYDOWN, 'K'));

    // The program moves it back.
    g_received.clear();
    ASSERT_TRUE(SetForegroundWindow(left));
    EXPECT_EQ(left, GetFocus());
    ASSERT_TRUE(Stroke({}, 'L'));
    ASSERT_TRUE(AwaitMessage(left, WM_KEYUP, 'L'));
    EXPECT_EQ(0u, CountHeard(right, WM_KEYDOWN, 'L'));
    EXPECT_EQ(1u, CountHeard(right, WM_KILLFOCUS, reinterpret_cast<WPARAM>(left)));
    EXPECT_EQ(1u, CountHeard(left, WM_SETFOCUS, reinterpret_cast<WPARAM>(right)));
    EXPECT_EQ(1u, CountHeard(left, WM_ACTIVATE, WA_ACTIVE));
}

TEST_F(InputTest, InputForAWindowDestroyedBeforeItsMessagesAreTakenIsDropped)
{
    HWND keep = ShowWindowAt(kRightX, kRightY, kRightWidth, kRightHeight);
    HWND hWnd = LeftWindow();
    ASSERT_TRUE(hWnd && keep);
    ASSERT_TRUE(MoveTo(kLeftX + 20, kLeftY + 20));
    ASSERT_TRUE(AwaitMessage(hWnd, WM_MOUSEMOVE));
    ASSERT_TRUE(Stroke({}, 'D'));
    ASSERT_TRUE(Click(0));
    // Taken into the queue, not yet dispatched.
    MSG msg;
    const ULONGLONG start = GetTickCount64();
    while (!PeekMessageA(&msg, hWnd, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE)) {
        ASSERT_LT(GetTickCount64() - start, ULONGLONG(kPatienceMs));
        Sleep(2);
    }
    g_received.clear();
    ASSERT_TRUE(DestroyWindow(hWnd));
    PumpUntil([] { return false; }, 200);
    for (const Received& r : g_received) {
        EXPECT_FALSE(r.hWnd == hWnd && (IsKeyboardMessage(r.message) || IsMouseMessage(r.message)))
            << MessageName(r.message) << " reached a destroyed window";
    }
}

// ---- Waiting, time and the caption -----------------------------------------

TEST_F(InputTest, GetMessageWaitsForInputAndReturnsZeroForQuitAndMinusOneForANonWindow)
{
    HWND hWnd = LeftWindow();
    ASSERT_TRUE(hWnd);
    PumpOnce();
    // Nothing of the kind is waiting: GetMessageA waits for the window system.
    ASSERT_TRUE(Stroke({}, 'G'));
    MSG msg = {};
    ASSERT_EQ(TRUE, GetMessageA(&msg, hWnd, WM_KEYDOWN, WM_KEYDOWN));
    EXPECT_EQ(hWnd, msg.hwnd);
    EXPECT_EQ(UINT(WM_KEYDOWN), msg.message);
    EXPECT_EQ(WPARAM('G'), msg.wParam);
    ASSERT_EQ(TRUE, GetMessageA(&msg, hWnd, WM_KEYUP, WM_KEYUP));
    EXPECT_EQ(WPARAM('G'), msg.wParam);

    // -1 takes the thread's own messages, posted to no window.
    ASSERT_TRUE(PostMessageA(NULL, WM_USER + 1, 3, 4));
    ASSERT_EQ(TRUE, GetMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0));
    EXPECT_EQ(NULL, msg.hwnd);
    EXPECT_EQ(UINT(WM_USER + 1), msg.message);

    PostQuitMessage(7);
    // Whatever the window system still has comes first; the quit ends it.
    BOOL result = TRUE;
    for (int i = 0; i < 1000 && result == TRUE; ++i) {
        result = GetMessageA(&msg, NULL, 0, 0);
        if (result == TRUE)
            DispatchMessageA(&msg);
    }
    EXPECT_EQ(FALSE, result);
    EXPECT_EQ(UINT(WM_QUIT), msg.message);
    EXPECT_EQ(WPARAM(7), msg.wParam);

    ASSERT_TRUE(DestroyWindow(hWnd));
    EXPECT_EQ(-1, GetMessageA(&msg, hWnd, 0, 0));
}

TEST_F(InputTest, WaitMessageReturnsForANewMessage)
{
    HWND hWnd = LeftWindow();
    ASSERT_TRUE(hWnd);
    PumpOnce();
    // One posted since the last look returns at once.
    ASSERT_TRUE(PostMessageA(hWnd, WM_USER, 1, 2));
    EXPECT_TRUE(WaitMessage());
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, hWnd, WM_USER, WM_USER, PM_REMOVE));
    // Input that comes from the window system ends a wait as well.
    ASSERT_TRUE(Stroke({}, 'W'));
    bool found = false;
    for (int waits = 0; waits < 100 && !found; ++waits) {
        EXPECT_TRUE(WaitMessage());
        found = PeekMessageA(&msg, hWnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE) != 0;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(WPARAM('W'), msg.wParam);
}

TEST_F(InputTest, TheClocksRunForwardTogetherAcrossASleep)
{
    LARGE_INTEGER frequency = {}, frequencyAgain = {}, before = {}, after = {};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    ASSERT_GT(frequency.QuadPart, 0);
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    const ULONGLONG ticks64 = GetTickCount64();
    const DWORD ticks = GetTickCount();
    Sleep(60);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    const ULONGLONG slept64 = GetTickCount64() - ticks64;
    const DWORD slept = GetTickCount() - ticks;
    // Windows' tick moves in steps of up to 16 ms.
    EXPECT_GE(slept64, 60u - 16u);
    EXPECT_GE(slept, DWORD(60 - 16));
    // The two tick counts are one clock.
    EXPECT_LE(DWORD(ticks - DWORD(ticks64)), 16u);
    EXPECT_GE(after.QuadPart - before.QuadPart, frequency.QuadPart * 60 / 1000);
    ASSERT_TRUE(QueryPerformanceFrequency(&frequencyAgain));
    EXPECT_EQ(frequency.QuadPart, frequencyAgain.QuadPart);
    // A message's time is on GetTickCount's clock.
    HWND hWnd = LeftWindow();
    ASSERT_TRUE(hWnd);
    const DWORD posted = GetTickCount();
    ASSERT_TRUE(PostMessageA(hWnd, WM_USER, 0, 0));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, hWnd, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_LE(DWORD(msg.time - posted), 16u);
}

TEST_F(InputTest, SetWindowTextIsTheCaptionTheWindowSystemShows)
{
    HWND hWnd = LeftWindow();
    ASSERT_TRUE(hWnd);
    const struct {
        const char* caption;
    } captions[] = {{"Zoom 200%"}, {"Zoom 150% \xE9t\xE9 \x80"}};
    for (const auto& c : captions) {
        SCOPED_TRACE(c.caption);
        g_received.clear();
        ASSERT_TRUE(SetWindowTextA(hWnd, c.caption));
        // The text goes through the window procedure, as WM_SETTEXT.
        EXPECT_EQ(1u, CountHeard(hWnd, WM_SETTEXT, 0));
        char text[64] = "";
        EXPECT_EQ(int(std::strlen(c.caption)), GetWindowTextA(hWnd, text, int(sizeof text)));
        EXPECT_STREQ(c.caption, text);
        EXPECT_TRUE(PumpUntil([&] { return WindowSystemShowsCaption(c.caption); }));
    }
    ASSERT_TRUE(DestroyWindow(hWnd));
    EXPECT_FALSE(SetWindowTextA(hWnd, "gone"));
}

} // namespace
