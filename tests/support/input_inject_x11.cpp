// Real input on X11: XTest events into an X server of the test's own. The
// server's keyboard map is Xvfb's default (a US layout); its autorepeat is
// made quick so that a held key repeats within a test's patience.
#include "input_inject.h"

#include "private_x_server.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <iconv.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

namespace {

// The server's autorepeat: the first repeat after this long, then one each interval.
constexpr unsigned kRepeatDelayMs = 150;
constexpr unsigned kRepeatIntervalMs = 30;

Display* g_display;
// Keys held down, by key code: whether the server has repeated them yet.
std::map<KeyCode, bool> g_held;

void SleepMs(unsigned milliseconds)
{
    timespec wait = {time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    nanosleep(&wait, nullptr);
}

KeySym KeySymOf(UINT virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return XK_0 + (virtualKey - '0');
    if (virtualKey >= VK_F1 && virtualKey <= VK_F24)
        return XK_F1 + (virtualKey - VK_F1);
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9)
        return XK_KP_0 + (virtualKey - VK_NUMPAD0);
    switch (virtualKey) {
    case VK_SHIFT:
    case VK_LSHIFT:
        return XK_Shift_L;
    case VK_RSHIFT:
        return XK_Shift_R;
    case VK_CONTROL:
    case VK_LCONTROL:
        return XK_Control_L;
    case VK_RCONTROL:
        return XK_Control_R;
    case VK_MENU:
    case VK_LMENU:
        return XK_Alt_L;
    case VK_RMENU:
        return XK_Alt_R;
    case VK_LWIN:
        return XK_Super_L;
    case VK_RWIN:
        return XK_Super_R;
    case VK_APPS:
        return XK_Menu;
    case VK_RETURN:
        return XK_Return;
    case VK_ESCAPE:
        return XK_Escape;
    case VK_SPACE:
        return XK_space;
    case VK_TAB:
        return XK_Tab;
    case VK_BACK:
        return XK_BackSpace;
    case VK_CAPITAL:
        return XK_Caps_Lock;
    case VK_NUMLOCK:
        return XK_Num_Lock;
    case VK_SCROLL:
        return XK_Scroll_Lock;
    case VK_PAUSE:
        return XK_Pause;
    case VK_SNAPSHOT:
        return XK_Print;
    case VK_INSERT:
        return XK_Insert;
    case VK_DELETE:
        return XK_Delete;
    case VK_HOME:
        return XK_Home;
    case VK_END:
        return XK_End;
    case VK_PRIOR:
        return XK_Prior;
    case VK_NEXT:
        return XK_Next;
    case VK_LEFT:
        return XK_Left;
    case VK_RIGHT:
        return XK_Right;
    case VK_UP:
        return XK_Up;
    case VK_DOWN:
        return XK_Down;
    case VK_MULTIPLY:
        return XK_KP_Multiply;
    case VK_ADD:
        return XK_KP_Add;
    case VK_SUBTRACT:
        return XK_KP_Subtract;
    case VK_DECIMAL:
        return XK_KP_Decimal;
    case VK_DIVIDE:
        return XK_KP_Divide;
    case VK_OEM_1:
        return XK_semicolon;
    case VK_OEM_PLUS:
        return XK_equal;
    case VK_OEM_COMMA:
        return XK_comma;
    case VK_OEM_MINUS:
        return XK_minus;
    case VK_OEM_PERIOD:
        return XK_period;
    case VK_OEM_2:
        return XK_slash;
    case VK_OEM_3:
        return XK_grave;
    case VK_OEM_4:
        return XK_bracketleft;
    case VK_OEM_5:
        return XK_backslash;
    case VK_OEM_6:
        return XK_bracketright;
    case VK_OEM_7:
        return XK_apostrophe;
    default:
        return NoSymbol;
    }
}

bool Button(unsigned button, bool down)
{
    return XTestFakeButtonEvent(g_display, button, down ? True : False, CurrentTime) != 0;
}

} // namespace

bool PrepareInputDesktop()
{
    static PrivateXServer server;
    if (g_display)
        return true;
    if (!server.Start())
        return false;
    g_display = server.Connect();
    int event = 0, error = 0, major = 0, minor = 0;
    if (!g_display || !XTestQueryExtension(g_display, &event, &error, &major, &minor))
        return false;
    XkbSetAutoRepeatRate(g_display, XkbUseCoreKbd, kRepeatDelayMs, kRepeatIntervalMs);
    // The pointer starts where no test puts a window.
    XTestFakeMotionEvent(g_display, 0, 1200, 1000, CurrentTime);
    XSync(g_display, False);
    // Everything the test makes from now on lives on this server.
    return setenv("DISPLAY", server.Name().c_str(), 1) == 0;
}

bool InjectKey(UINT virtualKey, bool down)
{
    KeySym symbol = KeySymOf(virtualKey);
    KeyCode code = g_display && symbol != NoSymbol ? XKeysymToKeycode(g_display, symbol) : 0;
    if (!code)
        return false;
    auto held = g_held.find(code);
    if (down && held != g_held.end()) {
        // X drops a second press of a held key: a repeat is the server's own.
        // Wait until it has made one more (at least; it keeps repeating).
        XSync(g_display, False);
        SleepMs((held->second ? kRepeatIntervalMs : kRepeatDelayMs) + kRepeatIntervalMs);
        held->second = true;
        return true;
    }
    if (down)
        g_held[code] = false;
    else
        g_held.erase(code);
    return XTestFakeKeyEvent(g_display, code, down ? True : False, CurrentTime) != 0;
}

bool InjectMouseMove(int screenX, int screenY)
{
    return g_display && XTestFakeMotionEvent(g_display, 0, screenX, screenY, CurrentTime) != 0;
}

bool InjectButton(int button, bool down)
{
    // X numbers them left 1, middle 2, right 3, then the wheel (4-7) and the side buttons 8, 9.
    static const unsigned kXButtons[] = {1, 3, 2, 8, 9};
    if (!g_display || button < 0 || button > 4)
        return false;
    return Button(kXButtons[button], down);
}

bool InjectWheel(int notches, bool horizontal)
{
    if (!g_display)
        return false;
    // A notch is a click of a wheel button: 4 up (away), 5 down, 6 left, 7 right.
    unsigned button = horizontal ? (notches > 0 ? 7 : 6) : (notches > 0 ? 4 : 5);
    for (int i = 0; i < std::abs(notches); ++i) {
        if (!Button(button, true) || !Button(button, false))
            return false;
    }
    return true;
}

void FlushInjected()
{
    if (g_display)
        XSync(g_display, False);
}

namespace {

// A window property as text, "" when the window has none.
std::string TextProperty(Window window, const char* name, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(g_display, window, XInternAtom(g_display, name, False), 0, 4096, False, type, &actualType,
                           &format, &count, &after, &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return text;
}

bool ShowsCaption(Window window, const std::string& utf8, bool ascii)
{
    if (TextProperty(window, "_NET_WM_NAME", XInternAtom(g_display, "UTF8_STRING", False)) == utf8 &&
        (!ascii || TextProperty(window, "WM_NAME", XA_STRING) == utf8))
        return true;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(g_display, window, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = ShowsCaption(children[i], utf8, ascii);
    if (children)
        XFree(children);
    return found;
}

} // namespace

bool WindowSystemShowsCaption(const char* caption)
{
    if (!g_display)
        return false;
    // The caption's code page as X wants it: UTF-8.
    iconv_t convert = iconv_open("UTF-8", "WINDOWS-1252");
    if (convert == iconv_t(-1))
        return false;
    std::string in(caption);
    std::string out(in.size() * 4 + 1, '\0');
    char* from = &in[0];
    char* to = &out[0];
    size_t left = in.size(), room = out.size();
    const bool converted = iconv(convert, &from, &left, &to, &room) != size_t(-1);
    iconv_close(convert);
    if (!converted)
        return false;
    out.resize(out.size() - room);
    bool ascii = true;
    for (unsigned char c : in)
        ascii = ascii && c < 0x80;
    XSync(g_display, False);
    return ShowsCaption(DefaultRootWindow(g_display), out, ascii);
}
