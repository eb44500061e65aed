// Keyboard, mouse, focus and the waiting calls in a page, with real input:
// the program asks its driver (input_driver.js) for keys, buttons, moves and
// wheel turns made through the browser's own input pipeline, and checks the
// messages its window procedure gets from them, with their wParam and
// lParam, in order; and that the waiting calls wait while the page keeps
// answering and drawing. Needs WebGL (the window is the page's canvas).
#include "web_check.h"

#include <windowsx.h>

#include <cstring>
#include <utility>
#include <string>
#include <vector>

extern "C" {
void web_input_ask(const char* json);
void web_input_watch_wheel(void);
int web_input_wheel_screen(int index, int* x, int* y);
int web_input_canvas_focused(void);
int web_input_page_key(const char* code, const char* key, int modifiers);
void web_input_set_timer(int milliseconds);
int web_input_timer_ran(void);
}

namespace {

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What the procedure got, and the key states as they were when each key
// message was taken (GetKeyState: the state as of that message).
struct Logged {
    Message got;
    SHORT shift;
    SHORT leftShift;
    SHORT rightShift;
    SHORT control;
    SHORT rightControl;
};

std::vector<Logged> g_log;
bool g_captureOnPress = false;

bool IsInput(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           message == WM_SETFOCUS || message == WM_KILLFOCUS || message == WM_CAPTURECHANGED;
}

LRESULT CALLBACK InputProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsInput(message))
        return DefWindowProcA(hWnd, message, wParam, lParam);
    g_log.push_back(Logged{{message, wParam, lParam}, GetKeyState(VK_SHIFT), GetKeyState(VK_LSHIFT),
                           GetKeyState(VK_RSHIFT), GetKeyState(VK_CONTROL), GetKeyState(VK_RCONTROL)});
    if (message == WM_LBUTTONDOWN && g_captureOnPress)
        SetCapture(hWnd);
    if (message == WM_LBUTTONUP && GetCapture() == hWnd)
        ReleaseCapture();
    // Keys are the program's: no menu for Alt or F10.
    return 0;
}

// Input for the driver, as JSON (see input_driver.js).
std::string Quoted(const char* text)
{
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\')
            out += '\\';
        out += *c;
    }
    return out + "\"";
}

std::string Key(const char* phase, const char* code, const char* text)
{
    return std::string("{\"key\":\"") + phase + "\",\"code\":" + Quoted(code) + ",\"text\":" + Quoted(text) + "}";
}

// A key pressed and released.
std::string Tap(const char* code, const char* text)
{
    return Key("down", code, text) + "," + Key("up", code, text);
}

std::string Mouse(const char* phase, int x, int y, const char* button = "left", int clicks = 1, bool page = false)
{
    char text[160];
    std::snprintf(text, sizeof text, "{\"mouse\":\"%s\",\"x\":%d,\"y\":%d,\"button\":\"%s\",\"clicks\":%d,\"page\":%s}",
                  phase, x, y, button, clicks, page ? "true" : "false");
    return text;
}

std::string Click(int x, int y, const char* button = "left", int clicks = 1)
{
    return Mouse("move", x, y) + "," + Mouse("press", x, y, button, clicks) + "," +
           Mouse("release", x, y, button, clicks);
}

std::string Wheel(int x, int y, int dx, int dy)
{
    char text[96];
    std::snprintf(text, sizeof text, "{\"wheel\":true,\"x\":%d,\"y\":%d,\"dx\":%d,\"dy\":%d}", x, y, dx, dy);
    return text;
}

void Ask(const char* name, const std::string& actions, bool probe = false, int pause = 0, bool close = true)
{
    char head[160];
    std::snprintf(head, sizeof head, "{\"name\":%s,\"probe\":%s,\"pause\":%d,\"close\":%s,\"actions\":[",
                  Quoted(name).c_str(), probe ? "true" : "false", pause, close ? "true" : "false");
    web_input_ask((head + actions + "]}").c_str());
}

// Takes and dispatches messages as a program's loop does (GetMessageA, so
// the program waits for the driver) until the close request that follows
// the driver's input, then what those messages posted in turn.
void TakeUntilClose(HWND hWnd)
{
    MSG msg = {};
    for (;;) {
        if (GetMessageA(&msg, NULL, 0, 0) <= 0)
            return;
        if (msg.message == WM_SYSCOMMAND && msg.hwnd == hWnd && (msg.wParam & 0xFFF0) == SC_CLOSE)
            break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Asks for the input and returns the messages it gave (without WM_MOUSEMOVE
// unless `moves`).
std::vector<Logged> Drive(HWND hWnd, const char* name, const std::string& actions, bool moves = false)
{
    g_log.clear();
    Ask(name, actions);
    TakeUntilClose(hWnd);
    std::vector<Logged> got;
    for (const Logged& entry : g_log) {
        if (moves || entry.got.message != WM_MOUSEMOVE)
            got.push_back(entry);
    }
    return got;
}

std::string Describe(const Message& m)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04x %lx %08lx", m.message, (unsigned long)m.wParam,
                  (unsigned long)(DWORD)m.lParam);
    return text;
}

// The first difference between the messages got and those expected.
bool Same(const std::vector<Logged>& got, const std::vector<Message>& expected, std::string* why)
{
    for (size_t i = 0; i < got.size() || i < expected.size(); ++i) {
        const Message* g = i < got.size() ? &got[i].got : nullptr;
        const Message* e = i < expected.size() ? &expected[i] : nullptr;
        if (g && e && g->message == e->message && g->wParam == e->wParam && DWORD(g->lParam) == DWORD(e->lParam))
            continue;
        *why = "message " + std::to_string(i) + " of " + std::to_string(got.size()) + ": expected " +
               (e ? "[" + Describe(*e) + "]" : std::string("none")) + ", got " +
               (g ? "[" + Describe(*g) + "]" : std::string("none"));
        if (i + 1 < got.size())
            *why += ", then [" + Describe(got[i + 1].got) + "]";
        return false;
    }
    return true;
}

void CheckMessages(const char* name, const std::vector<Logged>& got, const std::vector<Message>& expected)
{
    std::string why;
    bool same = Same(got, expected, &why);
    Check(name, same, "%s", why.c_str());
}

// A key message's lParam as Win32 packs it: one repeat, the scan code, the
// extended flag, Alt held, the previous state and the transition.
LPARAM KeyBits(UINT scan, bool extended, bool altHeld, bool wasDown, bool up)
{
    return LPARAM(DWORD(1 | (scan << 16) | (extended ? 1u << 24 : 0) | (altHeld ? 1u << 29 : 0) |
                        (wasDown ? 1u << 30 : 0) | (up ? 1u << 31 : 0)));
}

Message Down(UINT vk, UINT scan, bool extended = false)
{
    return {WM_KEYDOWN, vk, KeyBits(scan, extended, false, false, false)};
}

Message Up(UINT vk, UINT scan, bool extended = false)
{
    return {WM_KEYUP, vk, KeyBits(scan, extended, false, true, true)};
}

Message Char(UINT c, UINT scan, bool extended = false, bool repeat = false)
{
    return {WM_CHAR, c, KeyBits(scan, extended, false, repeat, false)};
}

LPARAM At(int x, int y)
{
    return MAKELPARAM(x, y);
}

// Keys by their place: the virtual key, scan code, extended flag and the
// character of each, a held key's repeat, Shift with a letter and a digit.
void Keys(HWND hWnd)
{
    std::vector<Logged> got =
        Drive(hWnd, "keys",
              Key("down", "KeyA", "a") + "," + Key("repeat", "KeyA", "a") + "," + Key("up", "KeyA", "a") + "," +
                  Key("down", "ShiftLeft", "Shift") + "," + Tap("KeyA", "A") + "," + Key("up", "ShiftLeft", "Shift") +
                  "," + Tap("Digit1", "1") + "," + Key("down", "ShiftRight", "Shift") + "," + Tap("Digit1", "!") +
                  "," + Key("up", "ShiftRight", "Shift") + "," + Tap("Escape", "Escape") + "," +
                  Tap("Enter", "Enter") + "," + Tap("ArrowLeft", "ArrowLeft") + "," +
                  Tap("ControlRight", "Control") + "," + Tap("NumpadEnter", "Enter"));
    CheckMessages("a key's down, its repeat and its up; Shift with a letter and a digit as WM_CHAR; Esc, Return, "
                  "extended keys",
                  got,
                  {Down('A', 0x1E), Char('a', 0x1E), {WM_KEYDOWN, 'A', KeyBits(0x1E, false, false, true, false)},
                   Char('a', 0x1E, false, true), Up('A', 0x1E),
                   Down(VK_SHIFT, 0x2A), Down('A', 0x1E), Char('A', 0x1E), Up('A', 0x1E), Up(VK_SHIFT, 0x2A),
                   Down('1', 0x02), Char('1', 0x02), Up('1', 0x02),
                   Down(VK_SHIFT, 0x36), Down('1', 0x02), Char('!', 0x02), Up('1', 0x02), Up(VK_SHIFT, 0x36),
                   Down(VK_ESCAPE, 0x01), Char(0x1B, 0x01), Up(VK_ESCAPE, 0x01),
                   Down(VK_RETURN, 0x1C), Char('\r', 0x1C), Up(VK_RETURN, 0x1C),
                   Down(VK_LEFT, 0x4B, true), Up(VK_LEFT, 0x4B, true),
                   Down(VK_CONTROL, 0x1D, true), Up(VK_CONTROL, 0x1D, true),
                   Down(VK_RETURN, 0x1C, true), Char('\r', 0x1C, true), Up(VK_RETURN, 0x1C, true)});
    // GetKeyState as of each message: left Shift down with the shifted A,
    // right Shift with the shifted 1, right Ctrl with its own key.
    bool states = got.size() == 31 && (got[6].shift & 0x8000) && (got[6].leftShift & 0x8000) &&
                  !(got[6].rightShift & 0x8000) && (got[14].shift & 0x8000) && (got[14].rightShift & 0x8000) &&
                  !(got[14].leftShift & 0x8000) && !(got[0].shift & 0x8000) && (got[26].control & 0x8000) &&
                  (got[26].rightControl & 0x8000) && !(got[27].control & 0x8000);
    Check("GetKeyState gives Shift and Ctrl, left and right, as of each message", states);
}

// Every mapped key of a table: virtual key, scan code, extended flag and the
// character in Windows-1252, letters by the layout's letter.
void KeyTable(HWND hWnd)
{
    struct Case {
        const char* code;
        const char* text;
        UINT vk;
        UINT scan;
        bool extended;
        UINT character; // 0: none
    };
    const Case cases[] = {
        {"F1", "F1", VK_F1, 0x3B, false, 0},
        {"F9", "F9", VK_F9, 0x43, false, 0},
        {"F13", "F13", VK_F13, 0x64, false, 0},
        {"F24", "F24", VK_F24, 0x76, false, 0},
        {"Numpad0", "0", VK_NUMPAD0, 0x52, false, '0'},
        {"Numpad7", "Home", VK_HOME, 0x47, false, 0},
        {"NumpadDecimal", ".", VK_DECIMAL, 0x53, false, '.'},
        {"NumpadDivide", "/", VK_DIVIDE, 0x35, true, '/'},
        {"NumpadMultiply", "*", VK_MULTIPLY, 0x37, false, '*'},
        {"Home", "Home", VK_HOME, 0x47, true, 0},
        {"Delete", "Delete", VK_DELETE, 0x53, true, 0},
        {"PageDown", "PageDown", VK_NEXT, 0x51, true, 0},
        {"ArrowUp", "ArrowUp", VK_UP, 0x48, true, 0},
        {"Insert", "Insert", VK_INSERT, 0x52, true, 0},
        {"Space", " ", VK_SPACE, 0x39, false, ' '},
        {"Tab", "Tab", VK_TAB, 0x0F, false, '\t'},
        {"Backspace", "Backspace", VK_BACK, 0x0E, false, '\b'},
        {"Minus", "-", VK_OEM_MINUS, 0x0C, false, '-'},
        {"Slash", "/", VK_OEM_2, 0x35, false, '/'},
        {"Backquote", "`", VK_OEM_3, 0x29, false, '`'},
        {"IntlBackslash", "<", VK_OEM_102, 0x56, false, '<'},
        {"ContextMenu", "ContextMenu", VK_APPS, 0x5D, true, 0},
        // Another layout: the letter the layout puts there, and its characters.
        {"KeyQ", "a", 'A', 0x10, false, 'a'},
        {"Digit2", "\xC3\xA9", '2', 0x03, false, 0xE9},
        {"KeyE", "\xE2\x82\xAC", 'E', 0x12, false, 0x80},
        {"KeyW", "\xCF\x89", 'W', 0x11, false, '?'},
    };
    std::string actions;
    std::vector<Message> expected;
    for (const Case& c : cases) {
        actions += (actions.empty() ? "" : ",") + Tap(c.code, c.text);
        expected.push_back(Down(c.vk, c.scan, c.extended));
        if (c.character)
            expected.push_back(Char(c.character, c.scan, c.extended));
        expected.push_back(Up(c.vk, c.scan, c.extended));
    }
    // Keys without a virtual key here are not sent at all.
    for (const char* unmapped : {"IntlRo", "Lang1", "MediaPlayPause", "AudioVolumeUp"})
        actions += "," + Tap(unmapped, "Unidentified");
    CheckMessages("each key of the table: its virtual key, scan code, extended flag and character; keys without "
                  "one not sent",
                  Drive(hWnd, "key table", actions), expected);
}

// Alt held, and F10, make system keys; Alt with a letter a WM_SYSCHAR.
void SystemKeys(HWND hWnd)
{
    CheckMessages("Alt and F10 as system keys, Alt+X as WM_SYSCHAR",
                  Drive(hWnd, "system keys",
                        Key("down", "AltLeft", "Alt") + "," + Tap("KeyX", "x") + "," + Key("up", "AltLeft", "Alt") +
                            "," + Tap("F10", "F10")),
                  {{WM_SYSKEYDOWN, VK_MENU, KeyBits(0x38, false, true, false, false)},
                   {WM_SYSKEYDOWN, 'X', KeyBits(0x2D, false, true, false, false)},
                   {WM_SYSCHAR, 'x', KeyBits(0x2D, false, true, false, false)},
                   {WM_SYSKEYUP, 'X', KeyBits(0x2D, false, true, true, true)},
                   {WM_KEYUP, VK_MENU, KeyBits(0x38, false, false, true, true)},
                   {WM_SYSKEYDOWN, VK_F10, KeyBits(0x44, false, false, false, false)},
                   {WM_SYSKEYUP, VK_F10, KeyBits(0x44, false, false, true, true)}});
}

// AltGr, as Windows reports it: a left Ctrl with the right Alt, whose keys
// make the layout's third characters as plain keys (German: AltGr+Q is '@').
void AltGr(HWND hWnd)
{
    CheckMessages("AltGr is Ctrl with the right Alt, and AltGr+Q a plain key making '@'",
                  Drive(hWnd, "AltGr",
                        Key("down", "AltRight", "AltGraph") + "," + Tap("KeyQ", "@") + "," +
                            Key("up", "AltRight", "AltGraph")),
                  {Down(VK_CONTROL, 0x1D), Down(VK_MENU, 0x38, true), Down('Q', 0x10), Char('@', 0x10),
                   Up('Q', 0x10), Up(VK_MENU, 0x38, true), Up(VK_CONTROL, 0x1D)});
}

// The keys the browser keeps are not the program's and stay the browser's;
// the others are taken from it (no scrolling, no find, no menu bar).
void BrowserKeys()
{
    enum { kAlt = 1, kCtrl = 2, kShift = 8 };
    struct Case {
        const char* code;
        const char* key;
        int modifiers;
        UINT vk; // 0: the browser's
    };
    const Case cases[] = {
        {"F5", "F5", 0, 0},           {"KeyR", "r", kCtrl, 0},     {"F11", "F11", 0, 0},
        {"F12", "F12", 0, 0},         {"KeyI", "I", kCtrl | kShift, 0}, {"KeyW", "w", kCtrl, 0},
        {"KeyT", "t", kCtrl, 0},      {"Tab", "Tab", kCtrl, 0},    {"KeyL", "l", kCtrl, 0},
        {"F6", "F6", 0, 0},           {"ArrowLeft", "ArrowLeft", kAlt, 0},
        {"Equal", "=", kCtrl, 0},
        {"Tab", "Tab", 0, VK_TAB},    {"Space", " ", 0, VK_SPACE}, {"ArrowDown", "ArrowDown", 0, VK_DOWN},
        {"Backspace", "Backspace", 0, VK_BACK}, {"F1", "F1", 0, VK_F1}, {"F3", "F3", 0, VK_F3},
        {"KeyS", "s", kCtrl, 'S'},    {"KeyF", "f", kCtrl, 'F'},   {"Slash", "/", 0, VK_OEM_2},
    };
    for (const Case& c : cases) {
        g_log.clear();
        int taken = web_input_page_key(c.code, c.key, c.modifiers);
        MSG msg = {};
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        bool delivered = false;
        for (const Logged& l : g_log)
            delivered |= (l.got.message == WM_KEYDOWN || l.got.message == WM_SYSKEYDOWN) && l.got.wParam == c.vk;
        char name[96];
        std::snprintf(name, sizeof name, "%s%s%s%s %s", c.modifiers & kCtrl ? "Ctrl+" : "",
                      c.modifiers & kAlt ? "Alt+" : "", c.modifiers & kShift ? "Shift+" : "", c.code,
                      c.vk ? "is the program's and taken from the browser" : "stays the browser's");
        bool right = c.vk ? (taken && delivered) : (!taken && g_log.empty());
        Check(name, right, "taken %d, %zu messages", taken, g_log.size());
    }
}

// Each button's down and up with its MK_ flags and client coordinates, and
// Ctrl held as MK_CONTROL; the back and forward buttons do not navigate.
void Buttons(HWND hWnd)
{
    CheckMessages("every button's down and up at client coordinates, with the MK_ flags",
                  Drive(hWnd, "buttons",
                        Click(200, 150) + "," + Click(210, 150, "right") + "," + Click(220, 150, "middle") + "," +
                            Click(230, 150, "back") + "," + Click(240, 150, "forward") + "," +
                            Key("down", "ControlLeft", "Control") + "," + Click(300, 160) + "," +
                            Key("up", "ControlLeft", "Control")),
                  {{WM_LBUTTONDOWN, MK_LBUTTON, At(200, 150)},
                   {WM_LBUTTONUP, 0, At(200, 150)},
                   {WM_RBUTTONDOWN, MK_RBUTTON, At(210, 150)},
                   {WM_RBUTTONUP, 0, At(210, 150)},
                   {WM_MBUTTONDOWN, MK_MBUTTON, At(220, 150)},
                   {WM_MBUTTONUP, 0, At(220, 150)},
                   {WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON1, XBUTTON1), At(230, 150)},
                   {WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), At(230, 150)},
                   {WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON2, XBUTTON2), At(240, 150)},
                   {WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), At(240, 150)},
                   Down(VK_CONTROL, 0x1D),
                   {WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(300, 160)},
                   {WM_LBUTTONUP, MK_CONTROL, At(300, 160)},
                   Up(VK_CONTROL, 0x1D)});
}

// Two clicks on one spot: a double click only for a class with CS_DBLCLKS.
void DoubleClick(HWND hWnd, bool classHasDoubleClicks)
{
    std::vector<Logged> got = Drive(hWnd, "a double click", Click(400, 300) + "," + Click(400, 300, "left", 2));
    std::vector<Message> expected = {{WM_LBUTTONDOWN, MK_LBUTTON, At(400, 300)},
                                     {WM_LBUTTONUP, 0, At(400, 300)},
                                     {classHasDoubleClicks ? UINT(WM_LBUTTONDBLCLK) : UINT(WM_LBUTTONDOWN), MK_LBUTTON,
                                      At(400, 300)},
                                     {WM_LBUTTONUP, 0, At(400, 300)}};
    CheckMessages(classHasDoubleClicks ? "two clicks on one spot make a double click (CS_DBLCLKS)"
                                       : "two clicks on one spot stay two clicks without CS_DBLCLKS",
                  got, expected);
}

// The wheel both ways on both axes, in notches of WHEEL_DELTA, at screen
// coordinates (where the browser says the pointer was).
void Wheel(HWND hWnd)
{
    web_input_watch_wheel();
    std::vector<Logged> got = Drive(hWnd, "the wheel",
                                    Mouse("move", 320, 240) + "," + Wheel(320, 240, 0, -100) + "," +
                                        Wheel(320, 240, 0, 200) + "," + Wheel(320, 240, 100, 0) + "," +
                                        Wheel(320, 240, -100, 0));
    int x = 0, y = 0;
    bool seen = web_input_wheel_screen(0, &x, &y) != 0;
    Check("the canvas is not at the screen's corner (client and screen coordinates differ)",
          seen && (x != 320 || y != 240), "seen %d at %d,%d", seen, x, y);
    LPARAM screen = At(x, y);
    CheckMessages("the wheel away and towards, right and left, in notches, at screen coordinates", got,
                  {{WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), screen},
                   {WM_MOUSEWHEEL, MAKEWPARAM(0, -2 * WHEEL_DELTA), screen},
                   {WM_MOUSEHWHEEL, MAKEWPARAM(0, WHEEL_DELTA), screen},
                   {WM_MOUSEHWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), screen}});
    POINT cursor = {};
    GetCursorPos(&cursor);
    POINT client = cursor;
    ScreenToClient(hWnd, &client);
    Check("GetCursorPos is where the wheel turned; ScreenToClient gives the client point",
          cursor.x == x && cursor.y == y && client.x == 320 && client.y == 240, "cursor %ld,%ld, client %ld,%ld",
          long(cursor.x), long(cursor.y), long(client.x), long(client.y));
}

// A captured drag keeps its moves and its button up outside the canvas, with
// coordinates outside the client area; without the capture they are not the
// window's.
void Drags(HWND hWnd)
{
    g_captureOnPress = true;
    std::vector<Logged> pressed = Drive(hWnd, "a press that captures", Mouse("move", 100, 100) + "," +
                                                                       Mouse("press", 100, 100));
    Check("the press captures the mouse", GetCapture() == hWnd && pressed.size() == 1 &&
                                              pressed[0].got.message == WM_LBUTTONDOWN,
          "capture %p, %zu messages", (void*)GetCapture(), pressed.size());
    CheckMessages("a captured drag leaving the canvas keeps its moves and its up, outside the client area",
                  Drive(hWnd, "a captured drag",
                        Mouse("move", -40, -30) + "," + Mouse("move", 700, 520) + "," + Mouse("release", 700, 520),
                        true),
                  {{WM_MOUSEMOVE, MK_LBUTTON, At(-40, -30)},
                   {WM_MOUSEMOVE, MK_LBUTTON, At(700, 520)},
                   {WM_LBUTTONUP, 0, At(700, 520)},
                   {WM_CAPTURECHANGED, 0, 0}});
    std::vector<Logged> dragged = Drive(hWnd, "a drag back after the capture", Mouse("move", -40, -30), true);
    Check("once released, the pointer outside is not the window's", dragged.empty(), "%zu messages", dragged.size());
    g_captureOnPress = false;
    CheckMessages("a drag without capture: nothing of it outside the canvas",
                  Drive(hWnd, "a drag without capture",
                        Mouse("move", 150, 150) + "," + Mouse("press", 150, 150) + "," + Mouse("move", -40, -30) +
                            "," + Mouse("release", -40, -30),
                        true),
                  {{WM_MOUSEMOVE, 0, At(150, 150)}, {WM_LBUTTONDOWN, MK_LBUTTON, At(150, 150)}});
}

// The keyboard is the canvas's while it has the focus: a click elsewhere
// takes it (a key held then goes up first), a click on the canvas gives it back.
void Focus(HWND hWnd)
{
    CheckMessages("a held key", Drive(hWnd, "a held key", Key("down", "ShiftLeft", "Shift")), {Down(VK_SHIFT, 0x2A)});
    std::vector<Logged> got =
        Drive(hWnd, "the focus",
              Mouse("move", 4, 4, "left", 1, true) + "," + Mouse("press", 4, 4, "left", 1, true) + "," +
                  Mouse("release", 4, 4, "left", 1, true) + "," + Key("up", "ShiftLeft", "Shift") + "," +
                  Tap("KeyB", "b") + "," + Wheel(100, 100, 0, 100) + "," + Click(500, 400) + "," + Tap("KeyB", "b"));
    // The held key's up and the focus's loss come from one event of the
    // browser's: the one is posted, the other sent, in either order.
    if (got.size() >= 2 && got[0].got.message == WM_KILLFOCUS)
        std::swap(got[0], got[1]);
    CheckMessages("a click beside the canvas takes the focus, the held key going up; keys and the wheel then are "
                  "not the program's; a click on the canvas gives the focus back",
                  got,
                  {Up(VK_SHIFT, 0x2A), {WM_KILLFOCUS, 0, 0}, {WM_SETFOCUS, 0, 0},
                   {WM_LBUTTONDOWN, MK_LBUTTON, At(500, 400)}, {WM_LBUTTONUP, 0, At(500, 400)},
                   Down('B', 0x30), Char('b', 0x30), Up('B', 0x30)});
    Check("the canvas has the keyboard focus again", web_input_canvas_focused() != 0);
}

// Takes messages until the key's up (which the driver makes right after its down).
void TakeUntilKeyUp(WPARAM key)
{
    MSG msg = {};
    while (GetMessageA(&msg, NULL, 0, 0) > 0 && !(msg.message == WM_KEYUP && msg.wParam == key)) {
    }
}

// The waiting calls wait while the page keeps answering and drawing, and end
// with the input that comes.
void Waiting(HWND hWnd)
{
    MSG msg = {};
    Ask("GetMessageA", Tap("KeyW", "w"), true, 300, false);
    DWORD start = GetTickCount();
    BOOL got = GetMessageA(&msg, NULL, 0, 0);
    DWORD waited = GetTickCount() - start;
    Check("GetMessageA waits for the driver's key and returns it",
          got > 0 && msg.message == WM_KEYDOWN && msg.wParam == 'W' && waited >= 250, "%d: %04x %lx after %lu ms",
          int(got), msg.message, (unsigned long)msg.wParam, (unsigned long)waited);
    TakeUntilKeyUp('W');

    Ask("WaitMessage", Key("down", "KeyV", "v"), true, 300, false);
    start = GetTickCount();
    WaitMessage();
    waited = GetTickCount() - start;
    bool waiting = PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE) && msg.message == WM_KEYDOWN && msg.wParam == 'V';
    Check("WaitMessage waits until the driver's key is there", waiting && waited >= 250, "%d, after %lu ms",
          int(waiting), (unsigned long)waited);
    Drive(hWnd, "the key's up", Key("up", "KeyV", "v"));

    // A loop that only peeks draws nothing: each empty peek must let the
    // browser run, or the driver's key never comes.
    Ask("an idle PeekMessageA loop", Tap("KeyI", "i"), true, 300, false);
    while (!PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
    }
    Check("a loop of empty peeks lets the page run until the driver's key comes",
          msg.message == WM_KEYDOWN && msg.wParam == 'I', "%04x %lx", msg.message, (unsigned long)msg.wParam);
    TakeUntilKeyUp('I');

    web_input_set_timer(10);
    start = GetTickCount();
    Sleep(100);
    waited = GetTickCount() - start;
    Check("Sleep lets its time pass with the page running", waited >= 100 && web_input_timer_ran(),
          "after %lu ms, the page's timer %s", (unsigned long)waited, web_input_timer_ran() ? "ran" : "did not run");
    web_input_set_timer(0);
    int sleeps = 0;
    while (!web_input_timer_ran() && sleeps < 1000) {
        Sleep(0);
        ++sleeps;
    }
    Check("Sleep(0) gives the page its turn", web_input_timer_ran() != 0, "%d sleeps", sleeps);
}

void Title(HWND hWnd)
{
    SetWindowTextA(hWnd, "Input test: d\xE9j\xE0 vu");
    char back[64] = {};
    GetWindowTextA(hWnd, back, sizeof back);
    Check("SetWindowTextA sets the page's title, from Windows-1252",
          web_test_title_is("Input test: d\xC3\xA9j\xC3\xA0 vu") && std::strcmp(back, "Input test: d\xE9j\xE0 vu") == 0,
          "read back \"%s\"", back);
}

// A window on the canvas with GL, of a class with or without CS_DBLCLKS.
HWND MakeWindow(HINSTANCE instance, const char* className, UINT style)
{
    WNDCLASSA windowClass = {};
    windowClass.style = style | CS_OWNDC;
    windowClass.lpfnWndProc = InputProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
    RECT rect = {0, 0, 640, 480};
    AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND hWnd = CreateWindowExA(0, className, "Input test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                rect.right - rect.left, rect.bottom - rect.top, NULL, NULL, instance, NULL);
    HDC hDC = GetDC(hWnd);
    PIXELFORMATDESCRIPTOR format = GLFormat();
    bool made = hWnd && hDC && SetPixelFormat(hDC, ChoosePixelFormat(hDC, &format), &format);
    HGLRC context = made ? wglCreateContext(hDC) : nullptr;
    made = context && wglMakeCurrent(hDC, context);
    Check(style & CS_DBLCLKS ? "a window with GL on the canvas (CS_DBLCLKS)" : "a window with GL on the canvas",
          made);
    // A frame shown, so the page has something to draw while the program waits.
    glClearColor(0.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SwapBuffers(hDC);
    // What the window's making brought (its focus among them) is not the tests'.
    MSG msg = {};
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    return hWnd;
}

void DropWindow(HWND hWnd, const char* className, HINSTANCE instance)
{
    HGLRC context = wglGetCurrentContext();
    wglMakeCurrent(NULL, NULL);
    wglDeleteContext(context);
    DestroyWindow(hWnd);
    UnregisterClassA(className, instance);
}

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    HWND hWnd = MakeWindow(hInstance, "input", CS_DBLCLKS);
    Check("the new window has the keyboard focus, and the canvas with it",
          GetFocus() == hWnd && web_input_canvas_focused(), "focus %p", (void*)GetFocus());
    Keys(hWnd);
    KeyTable(hWnd);
    SystemKeys(hWnd);
    AltGr(hWnd);
    BrowserKeys();
    Buttons(hWnd);
    DoubleClick(hWnd, true);
    Wheel(hWnd);
    Drags(hWnd);
    Focus(hWnd);
    Waiting(hWnd);
    Title(hWnd);
    DropWindow(hWnd, "input", hInstance);

    hWnd = MakeWindow(hInstance, "plain", 0);
    DoubleClick(hWnd, false);
    DropWindow(hWnd, "plain", hInstance);
    CheckNothingAlive("nothing is left alive");
    return Finish();
}
