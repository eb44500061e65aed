// The message-trace probe: drives the window object through its life (creation
// windowed, full screen and refused, outside resize, minimise and restore, mode
// switches, a close request, Kill), or through a script of real input (keys,
// system keys, characters, buttons, double clicks, the wheel, a captured drag,
// the focus moving to a second window), and writes every message its window
// procedures hear, decoded, and every result, without handle values, so that a
// run on our layer and one on real Win32 can be compared line by line. Relies
// on the window object, Win32 calls and the tests' input injection (XTest on
// X11, SendInput on Windows) only; message boxes are answered without a box
// (the test seam here, a patched import of MessageBoxA on Windows). Draws nothing.
// usage: trace_probe desk|full|input OUTPUT   (desk and input: a screen larger
//        than 640 x 480, full: a screen whose one mode is 640 x 480). Before a
//        step that needs an outside action it writes "wait <what>" and waits up
//        to 10 s for it.
#include "glwindow.h"
#include "input_inject.h"
#include "input_message_names.h"
#ifndef _WIN32
#include "test_seam.h"
#endif

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>

namespace {

FILE* g_out = nullptr;
GLContextWindow g_probeWindow;
// The input script's second window, of a class with CS_DBLCLKS.
HWND g_secondWindow = NULL;
// While set, a left button down takes the capture and its up releases it.
bool g_dragging = false;
int g_boxAnswer = IDNO;
// What the outside step waits for: a WM_SIZE of this client size, or WM_CLOSE.
int g_waitWidth = -1;
int g_waitHeight = -1;
bool g_sizeSeen = false;
bool g_closeSeen = false;

void Line(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(g_out, format, arguments);
    va_end(arguments);
    std::fputc('\n', g_out);
    std::fflush(g_out);
}

// Handles are printed only as what they are to the probe, never as values.
const char* Who(HWND hWnd)
{
    if (!hWnd)
        return "null";
    if (hWnd == g_secondWindow)
        return "second";
    return hWnd == g_probeWindow.m_hWnd ? "self" : "other";
}

std::string Hex(unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

const char* SizeKind(WPARAM kind)
{
    switch (kind) {
    case SIZE_RESTORED:
        return "SIZE_RESTORED";
    case SIZE_MINIMIZED:
        return "SIZE_MINIMIZED";
    case SIZE_MAXIMIZED:
        return "SIZE_MAXIMIZED";
    default:
        return "SIZE_OTHER";
    }
}

const char* SystemCommand(WPARAM command)
{
    switch (command & 0xFFF0) {
    case SC_MINIMIZE:
        return "SC_MINIMIZE";
    case SC_MAXIMIZE:
        return "SC_MAXIMIZE";
    case SC_CLOSE:
        return "SC_CLOSE";
    case SC_RESTORE:
        return "SC_RESTORE";
    case SC_SCREENSAVE:
        return "SC_SCREENSAVE";
    case SC_MONITORPOWER:
        return "SC_MONITORPOWER";
    default:
        return "SC_OTHER";
    }
}

// A key message's lParam field by field, and what GetKeyState says of the
// modifiers while the message is handled (the state as of that message).
std::string KeyFields(LPARAM lParam)
{
    const unsigned long bits = static_cast<unsigned long>(lParam) & 0xFFFFFFFFul;
    char text[200];
    std::snprintf(text, sizeof text, "repeat=%lu scan=0x%02lx extended=%lu context=%lu previous=%lu up=%lu "
                                     "shift=%d control=%d alt=%d",
                  bits & 0xFFFF, (bits >> 16) & 0xFF, (bits >> 24) & 1, (bits >> 29) & 1, (bits >> 30) & 1,
                  (bits >> 31) & 1, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0,
                  (GetKeyState(VK_CONTROL) & 0x8000) ? 1 : 0, (GetKeyState(VK_MENU) & 0x8000) ? 1 : 0);
    return text;
}

// A mouse message: the MK_ flags and, for the X buttons, which one; client
// coordinates, and for the wheel its delta and its point (screen coordinates)
// less the client origin, so that frames of other sizes print alike.
std::string MouseFields(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    char text[200];
    const int x = int(short(LOWORD(lParam)));
    const int y = int(short(HIWORD(lParam)));
    if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
        POINT origin = {0, 0};
        ClientToScreen(hWnd, &origin);
        std::snprintf(text, sizeof text, "delta=%d keys=0x%x at screen=client+%d,%d",
                      int(short(HIWORD(wParam))), unsigned(LOWORD(wParam)), x - int(origin.x), y - int(origin.y));
        return text;
    }
    const bool xButton = message == WM_XBUTTONDOWN || message == WM_XBUTTONUP || message == WM_XBUTTONDBLCLK;
    if (xButton)
        std::snprintf(text, sizeof text, "button=%u keys=0x%x at %d,%d", unsigned(HIWORD(wParam)),
                      unsigned(LOWORD(wParam)), x, y);
    else
        std::snprintf(text, sizeof text, "keys=0x%x at %d,%d", unsigned(wParam & 0xFFFF), x, y);
    return text;
}

// The messages the window object's window sees on either platform, by name;
// others by number only (their parameters may hold pointers).
std::string DescribeMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    char text[512];
    if (const char* name = KeyMessageName(message)) {
        if (message == WM_CHAR || message == WM_SYSCHAR)
            std::snprintf(text, sizeof text, "%s char=0x%02x %s", name, unsigned(wParam), KeyFields(lParam).c_str());
        else
            std::snprintf(text, sizeof text, "%s vk=0x%02x %s", name, unsigned(wParam), KeyFields(lParam).c_str());
        return text;
    }
    if (const char* name = MouseMessageName(message)) {
        std::snprintf(text, sizeof text, "%s %s", name, MouseFields(hWnd, message, wParam, lParam).c_str());
        return text;
    }
    switch (message) {
    case WM_CAPTURECHANGED:
        std::snprintf(text, sizeof text, "WM_CAPTURECHANGED new=%s", Who(reinterpret_cast<HWND>(lParam)));
        return text;
    case WM_NCCREATE:
    case WM_CREATE: {
        const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        std::snprintf(text, sizeof text, "%s class=%s title=\"%s\" style=%s exstyle=%s at %d,%d size %dx%d",
                      message == WM_CREATE ? "WM_CREATE" : "WM_NCCREATE", create->lpszClass, create->lpszName,
                      Hex(DWORD(create->style)).c_str(), Hex(create->dwExStyle).c_str(), create->x, create->y,
                      create->cx, create->cy);
        return text;
    }
    case WM_SIZE:
        std::snprintf(text, sizeof text, "WM_SIZE %s %ux%u context=%s", SizeKind(wParam), unsigned(LOWORD(lParam)),
                      unsigned(HIWORD(lParam)), wglGetCurrentContext() ? "current" : "none");
        return text;
    case WM_MOVE:
        std::snprintf(text, sizeof text, "WM_MOVE %d,%d", int(short(LOWORD(lParam))), int(short(HIWORD(lParam))));
        return text;
    case WM_SHOWWINDOW:
        std::snprintf(text, sizeof text, "WM_SHOWWINDOW %s status=%ld", wParam ? "TRUE" : "FALSE", long(lParam));
        return text;
    case WM_ACTIVATEAPP:
        std::snprintf(text, sizeof text, "WM_ACTIVATEAPP %s", wParam ? "TRUE" : "FALSE");
        return text;
    case WM_ACTIVATE:
        std::snprintf(text, sizeof text, "WM_ACTIVATE %s%s other=%s",
                      LOWORD(wParam) == WA_INACTIVE ? "WA_INACTIVE"
                                                    : (LOWORD(wParam) == WA_ACTIVE ? "WA_ACTIVE" : "WA_CLICKACTIVE"),
                      HIWORD(wParam) ? " minimized" : "", Who(reinterpret_cast<HWND>(lParam)));
        return text;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        std::snprintf(text, sizeof text, "%s other=%s", message == WM_SETFOCUS ? "WM_SETFOCUS" : "WM_KILLFOCUS",
                      Who(reinterpret_cast<HWND>(wParam)));
        return text;
    case WM_SYSCOMMAND:
        std::snprintf(text, sizeof text, "WM_SYSCOMMAND %s", SystemCommand(wParam));
        return text;
    case WM_CLOSE:
        return "WM_CLOSE";
    case WM_DESTROY:
        return "WM_DESTROY";
    case WM_NCDESTROY:
        return "WM_NCDESTROY";
    default:
        (void)hWnd;
        std::snprintf(text, sizeof text, "message %s", Hex(message).c_str());
        return text;
    }
}

// Named messages to the input script's second window say so at their end
// (a message by number stays as it is: the comparison leaves those out).
std::string Describe(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::string description = DescribeMessage(hWnd, message, wParam, lParam);
    if (hWnd && hWnd == g_secondWindow && description.compare(0, 8, "message ") != 0)
        description += " to=second";
    return description;
}

int g_depth = 0;

// The demo's window procedure, with every message written down as it comes
// (indented by how deep it is sent inside another) and its result as it leaves.
LRESULT CALLBACK ProbeProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::string description = Describe(hWnd, message, wParam, lParam);
    std::string indent(size_t(2 + 2 * g_depth), ' ');
    Line("%smsg %s", indent.c_str(), description.c_str());
    ++g_depth;
    LRESULT result = 0;
    switch (message) {
    case WM_SIZE:
        g_probeWindow.Resize(int(LOWORD(lParam)), int(HIWORD(lParam)));
        if (int(LOWORD(lParam)) == g_waitWidth && int(HIWORD(lParam)) == g_waitHeight)
            g_sizeSeen = true;
        break;
    case WM_CLOSE:
        g_closeSeen = true;
        PostQuitMessage(0);
        break;
    case WM_SYSCOMMAND:
        if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER)
            break;
        result = DefWindowProcA(hWnd, message, wParam, lParam);
        break;
    case WM_LBUTTONDOWN:
        if (g_dragging)
            Line("%s= SetCapture %s", indent.c_str(), Who(SetCapture(hWnd)));
        break;
    case WM_LBUTTONUP:
        if (g_dragging)
            Line("%s= ReleaseCapture %d", indent.c_str(), int(ReleaseCapture() != FALSE));
        break;
    // Default handling of these enters Win32's menu mode (F10 and Alt alone
    // start the keyboard's menu loop), which waits for the user; the layer
    // has no menus.
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        break;
    default:
        result = DefWindowProcA(hWnd, message, wParam, lParam);
        break;
    }
    --g_depth;
    Line("%s-> %ld", indent.c_str(), long(result));
    return result;
}

int AnswerBox(const char* text, const char* caption, UINT type)
{
    std::string oneLine = text ? text : "";
    for (char& c : oneLine)
        c = c == '\n' ? '|' : c;
    int answer = (type & MB_TYPEMASK) == MB_YESNO ? g_boxAnswer : IDOK;
    Line("  box \"%s\" caption=\"%s\" type=%s -> %s", oneLine.c_str(), caption ? caption : "", Hex(type).c_str(),
         answer == IDYES ? "IDYES" : (answer == IDNO ? "IDNO" : "IDOK"));
    return answer;
}

#ifdef _WIN32
int WINAPI AnsweringMessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    return AnswerBox(text, caption, type);
}

// The window object is linked into this program, so its MessageBoxA goes
// through this program's import table: point that entry at the answerer.
bool AnswerMessageBoxes()
{
    BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleA(NULL));
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    const IMAGE_IMPORT_DESCRIPTOR* module =
        reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
    for (; module->Name; ++module) {
        if (_stricmp(reinterpret_cast<const char*>(base + module->Name), "user32.dll") != 0)
            continue;
        const IMAGE_THUNK_DATA* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
        IMAGE_THUNK_DATA* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const IMAGE_IMPORT_BY_NAME* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "MessageBoxA") != 0)
                continue;
            DWORD protection = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection))
                return false;
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(&AnsweringMessageBoxA);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            return true;
        }
    }
    return false;
}

void Nap()
{
    Sleep(10);
}
#else
bool AnswerMessageBoxes()
{
    SeamSetMessageBoxResponder(AnswerBox);
    return true;
}

void Nap()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
#endif

// Handles what the queue holds until it has stayed empty for 300 ms (or until
// `done` holds, or 10 s have passed); posted messages are dispatched, WM_QUIT is noted.
void Pump(const char* why, const bool* done = nullptr)
{
    Line("pump %s", why);
    auto start = std::chrono::steady_clock::now();
    auto lastMessage = start;
    MSG msg;
    for (;;) {
        auto now = std::chrono::steady_clock::now();
        if (done && *done && now - lastMessage > std::chrono::milliseconds(300))
            return;
        if (!done && now - lastMessage > std::chrono::milliseconds(300))
            return;
        if (now - start > std::chrono::seconds(10)) {
            Line("  timeout");
            return;
        }
        if (!PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            Nap();
            continue;
        }
        lastMessage = now;
        if (msg.message == WM_QUIT) {
            Line("  quit %lu", static_cast<unsigned long>(msg.wParam));
            continue;
        }
        Line("  posted %s", Describe(msg.hwnd, msg.message, msg.wParam, msg.lParam).c_str());
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void Result(const char* call, bool result)
{
    Line("= %s %s error=\"%s\"", call, result ? "true" : "false", g_probeWindow.ErrorText());
}

// What the system reports about the window, the display and the cursor.
void State(const char* when)
{
    HWND hWnd = g_probeWindow.m_hWnd;
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    BOOL haveMode = EnumDisplaySettingsA(NULL, ENUM_CURRENT_SETTINGS, &mode);
    int cursor = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    RECT client = {0, 0, 0, 0};
    BOOL haveClient = hWnd ? GetClientRect(hWnd, &client) : FALSE;
    Line("state %s: window=%s visible=%d focus=%s client=%ldx%ld style=%s exstyle=%s class=%s context=%s "
         "mode=%s%lux%lu@%lu cursor=%d fullscreen=%d size=%dx%d",
         when, hWnd && IsWindow(hWnd) ? "yes" : "no", hWnd ? int(IsWindowVisible(hWnd) != FALSE) : 0, Who(GetFocus()),
         haveClient ? long(client.right - client.left) : -1L, haveClient ? long(client.bottom - client.top) : -1L,
         Hex(hWnd ? DWORD(GetWindowLongA(hWnd, GWL_STYLE)) : 0).c_str(),
         Hex(hWnd ? DWORD(GetWindowLongA(hWnd, GWL_EXSTYLE)) : 0).c_str(),
         Hex(hWnd ? GetClassLongA(hWnd, GCL_STYLE) : 0).c_str(), wglGetCurrentContext() ? "current" : "none",
         haveMode ? "" : "unknown ", static_cast<unsigned long>(mode.dmPelsWidth),
         static_cast<unsigned long>(mode.dmPelsHeight), static_cast<unsigned long>(mode.dmBitsPerPel), cursor,
         int(g_probeWindow.m_fullscreen), g_probeWindow.m_width, g_probeWindow.m_height);
}

// The screen's listed depths at its own size, and what a request of each gets.
void DisplayModes()
{
    DEVMODEA current;
    std::memset(&current, 0, sizeof current);
    current.dmSize = sizeof current;
    if (!EnumDisplaySettingsA(NULL, ENUM_CURRENT_SETTINGS, &current)) {
        Line("modes: no current mode");
        return;
    }
    std::string listed;
    for (DWORD index = 0; index < 1000; ++index) {
        DEVMODEA mode;
        std::memset(&mode, 0, sizeof mode);
        mode.dmSize = sizeof mode;
        if (!EnumDisplaySettingsA(NULL, index, &mode))
            break;
        if (mode.dmPelsWidth == current.dmPelsWidth && mode.dmPelsHeight == current.dmPelsHeight &&
            listed.find(" " + std::to_string(mode.dmBitsPerPel) + " ") == std::string::npos)
            listed += " " + std::to_string(mode.dmBitsPerPel) + " ";
    }
    Line("modes at %lux%lu: depths%s", static_cast<unsigned long>(current.dmPelsWidth),
         static_cast<unsigned long>(current.dmPelsHeight), listed.c_str());
    const struct {
        DWORD bits;
        DWORD fields;
    } requests[] = {
        {32, DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT}, {24, DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT},
        {17, DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT}, {16, DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT},
        {8, DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT},  {17, DM_PELSWIDTH | DM_PELSHEIGHT}};
    for (const auto& request : requests) {
        DEVMODEA mode;
        std::memset(&mode, 0, sizeof mode);
        mode.dmSize = 148;
        mode.dmPelsWidth = current.dmPelsWidth;
        mode.dmPelsHeight = current.dmPelsHeight;
        mode.dmBitsPerPel = request.bits;
        mode.dmFields = request.fields;
        Line("mode test %lu bits%s -> %ld", static_cast<unsigned long>(request.bits),
             (request.fields & DM_BITSPERPEL) ? "" : " (not in dmFields)",
             long(ChangeDisplaySettingsA(&mode, CDS_TEST)));
    }
    // Half the width, but dmFields names only the height.
    DEVMODEA halfWidth;
    std::memset(&halfWidth, 0, sizeof halfWidth);
    halfWidth.dmSize = 148;
    halfWidth.dmPelsWidth = current.dmPelsWidth / 2;
    halfWidth.dmPelsHeight = current.dmPelsHeight;
    halfWidth.dmFields = DM_PELSHEIGHT;
    Line("mode test half width (not in dmFields) -> %ld", long(ChangeDisplaySettingsA(&halfWidth, CDS_TEST)));

    // Requests at the screen's own size with odd fields: zeros named in
    // dmFields, a rate the screen does not offer, other record sizes, other
    // flags alongside the test. Each is only tested, never made.
    const DWORD all = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    const struct {
        const char* name;
        WORD size;
        DWORD fields;
        DWORD bits;
        DWORD width;
        DWORD height;
        DWORD frequency;
        DWORD flags;
    } odd[] = {
        {"nothing in dmFields", 148, 0, 0, 0, 0, 0, CDS_TEST},
        {"0 bits in dmFields", 148, all, 0, current.dmPelsWidth, current.dmPelsHeight, 0, CDS_TEST},
        {"0 width in dmFields", 148, all, 32, 0, current.dmPelsHeight, 0, CDS_TEST},
        {"0 height in dmFields", 148, all, 32, current.dmPelsWidth, 0, 0, CDS_TEST},
        {"rate 1", 148, all | DM_DISPLAYFREQUENCY, 32, current.dmPelsWidth, current.dmPelsHeight, 1, CDS_TEST},
        {"rate 7", 148, all | DM_DISPLAYFREQUENCY, 32, current.dmPelsWidth, current.dmPelsHeight, 7, CDS_TEST},
        {"dmSize 0", 0, all, 32, current.dmPelsWidth, current.dmPelsHeight, 0, CDS_TEST},
        {"dmSize 124", 124, all, 32, current.dmPelsWidth, current.dmPelsHeight, 0, CDS_TEST},
        {"dmSize 156", 156, all, 32, current.dmPelsWidth, current.dmPelsHeight, 0, CDS_TEST},
        {"dmSize 220", 220, all, 32, current.dmPelsWidth, current.dmPelsHeight, 0, CDS_TEST},
        {"flags test and full screen", 148, all, 32, current.dmPelsWidth, current.dmPelsHeight, 0,
         CDS_TEST | CDS_FULLSCREEN},
        {"full screen dmSize 0", 0, all, 32, current.dmPelsWidth, current.dmPelsHeight, 0, CDS_FULLSCREEN},
        {"full screen dmSize 100", 100, all, 32, current.dmPelsWidth, current.dmPelsHeight, 0, CDS_FULLSCREEN},
        {"full screen dmSize 124", 124, all, 32, current.dmPelsWidth, current.dmPelsHeight, 0, CDS_FULLSCREEN},
        {"full screen dmSize 220", 220, all, 32, current.dmPelsWidth, current.dmPelsHeight, 0, CDS_FULLSCREEN},
        {"full screen 0 bits", 148, all, 0, current.dmPelsWidth, current.dmPelsHeight, 0, CDS_FULLSCREEN},
    };
    for (const auto& request : odd) {
        // Room for a record larger than ours, as the size claims.
        unsigned char record[512];
        std::memset(record, 0, sizeof record);
        DEVMODEA* mode = reinterpret_cast<DEVMODEA*>(record);
        mode->dmSize = request.size;
        mode->dmFields = request.fields;
        mode->dmBitsPerPel = request.bits;
        mode->dmPelsWidth = request.width;
        mode->dmPelsHeight = request.height;
        mode->dmDisplayFrequency = request.frequency;
        Line("mode test %s -> %ld", request.name, long(ChangeDisplaySettingsA(mode, request.flags)));
        // The screen's own size: a granted change is ended at once.
        if (!(request.flags & CDS_TEST))
            ChangeDisplaySettingsA(NULL, 0);
    }
}

// A mode at the screen's size and another depth: in force until it is ended.
void ModeInForce()
{
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(NULL, ENUM_CURRENT_SETTINGS, &mode))
        return;
    mode.dmSize = 148;
    mode.dmBitsPerPel = 16;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    Line("call ChangeDisplaySettingsA 16 bits CDS_FULLSCREEN");
    Line("= ChangeDisplaySettingsA %ld", long(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN)));
    State("with the 16-bit mode");
    Line("call ChangeDisplaySettingsA NULL 0");
    Line("= ChangeDisplaySettingsA %ld", long(ChangeDisplaySettingsA(NULL, 0)));
    State("with the mode ended");
}

bool Create(const char* what, int width, int height, bool fullscreen)
{
    Line("call Create %s %dx%d", what, width, height);
    bool result = g_probeWindow.Create("Umbracast trace", width, height, 32, fullscreen, false, GetModuleHandleA(NULL),
                                       ProbeProc);
    Result("Create", result);
    return result;
}

void Kill(const char* what)
{
    Line("call Kill %s", what);
    g_probeWindow.Kill();
    Line("= Kill error=\"%s\"", g_probeWindow.ErrorText());
}

void SetFullscreen(bool fullscreen)
{
    Line("call SetFullscreen %s", fullscreen ? "true" : "false");
    Result("SetFullscreen", g_probeWindow.SetFullscreen(fullscreen));
}

void SystemCommandStep(const char* what, WPARAM command)
{
    Line("call SendMessageA WM_SYSCOMMAND %s", what);
    LRESULT result = SendMessageA(g_probeWindow.m_hWnd, WM_SYSCOMMAND, command, 0);
    Line("= SendMessageA %ld", long(result));
}

void OnTheLargerScreen()
{
    DisplayModes();
    State("start");
    ModeInForce();
    Line("call wglMakeCurrent NULL NULL with nothing current");
    Line("= wglMakeCurrent %d", int(wglMakeCurrent(NULL, NULL) != FALSE));

    g_boxAnswer = IDNO;
    Create("full screen refused, answered No", 640, 480, true);
    State("after refused Create");
    Kill("after the refused Create");
    State("after Kill");

    g_boxAnswer = IDYES;
    Create("full screen refused, answered Yes", 640, 480, true);
    State("after Create");
    Pump("after Create");
    Kill("of the windowed fallback");

    Create("windowed", 640, 480, false);
    State("after Create");
    Pump("after Create");

    SystemCommandStep("SC_MINIMIZE", SC_MINIMIZE);
    Pump("after minimise");
    State("minimised");
    SystemCommandStep("SC_RESTORE", SC_RESTORE);
    Pump("after restore");
    State("restored");

    g_boxAnswer = IDYES;
    SetFullscreen(true);
    State("after SetFullscreen true, refused");
    Pump("after SetFullscreen");
    SetFullscreen(false);

    // Last but the close: Wine's own windows (no window manager) do not take a
    // resize from outside, and what follows would then differ only in sizes.
    g_waitWidth = 400;
    g_waitHeight = 300;
    Line("wait resize %d %d", g_waitWidth, g_waitHeight);
    Pump("for the outside resize", &g_sizeSeen);
    State("after the outside resize");

    Line("wait close");
    Pump("for the close request", &g_closeSeen);
    State("after the close request");

    Kill("first");
    State("after Kill");
    Kill("second");
    State("after the second Kill");
    Line("call wglMakeCurrent NULL NULL after Kill");
    Line("= wglMakeCurrent %d", int(wglMakeCurrent(NULL, NULL) != FALSE));
}

void OnThe640Screen()
{
    DisplayModes();
    State("start");
    g_boxAnswer = IDNO;
    Create("full screen", 640, 480, true);
    State("after Create");
    Pump("after Create");
    SetFullscreen(true);
    SetFullscreen(false);
    State("after SetFullscreen false");
    Pump("after SetFullscreen false");
    SetFullscreen(true);
    State("after SetFullscreen true");
    Pump("after SetFullscreen true");
    Kill("first");
    State("after Kill");
    Kill("second");
    State("after the second Kill");
}

// The input script. Its second window sits to the right of the window object's
// (their frames differ between the layer and Wine, their client areas do not).
const char kSecondClass[] = "Umbracast trace input";
const int kSecondX = 700;

LRESULT CALLBACK SecondProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ProbeProc(hWnd, message, wParam, lParam);
}

bool MakeSecondWindow()
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_DBLCLKS | CS_OWNDC;
    windowClass.lpfnWndProc = SecondProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.lpszClassName = kSecondClass;
    Line("call RegisterClassA CS_DBLCLKS");
    if (!RegisterClassA(&windowClass)) {
        Line("= RegisterClassA 0");
        return false;
    }
    RECT rect = {0, 0, 320, 240};
    AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_WINDOWEDGE);
    Line("call CreateWindowExA second");
    // The edge flag given, as the window object gives it: Win32 adds it to a
    // framed window itself, which the layer does not model.
    g_secondWindow = CreateWindowExA(WS_EX_WINDOWEDGE, kSecondClass, "Umbracast trace second", WS_OVERLAPPEDWINDOW, kSecondX, 0,
                                     rect.right - rect.left, rect.bottom - rect.top, NULL, NULL,
                                     GetModuleHandleA(NULL), NULL);
    Line("= CreateWindowExA %s", g_secondWindow ? "second" : "null");
    if (!g_secondWindow)
        return false;
    Line("call ShowWindow second SW_SHOW");
    Line("= ShowWindow %d", int(ShowWindow(g_secondWindow, SW_SHOW) != FALSE));
    return true;
}

// The pointer to a point of a window's client area.
bool MoveTo(HWND hWnd, int clientX, int clientY)
{
    POINT point = {clientX, clientY};
    ClientToScreen(hWnd, &point);
    return InjectMouseMove(int(point.x), int(point.y));
}

struct KeyStroke {
    UINT virtualKey;
    bool down;
};

// One step of the script: the input, then everything it made.
template <typename Inject>
void Step(const char* what, Inject inject)
{
    Line("input %s", what);
    const bool sent = inject();
    FlushInjected();
    if (!sent)
        Line("  not sent");
    Pump(what);
}

void Keys(const char* what, std::initializer_list<KeyStroke> strokes)
{
    Step(what, [strokes] {
        bool sent = true;
        for (const KeyStroke& stroke : strokes)
            sent = InjectKey(stroke.virtualKey, stroke.down) && sent;
        return sent;
    });
}

void Click(const char* what, int button, int times)
{
    Step(what, [button, times] {
        bool sent = true;
        for (int i = 0; i < times; ++i)
            sent = InjectButton(button, true) && InjectButton(button, false) && sent;
        return sent;
    });
}

void Move(const char* what, HWND hWnd, int clientX, int clientY)
{
    Step(what, [hWnd, clientX, clientY] { return MoveTo(hWnd, clientX, clientY); });
}

void Wheel(const char* what, int notches, bool horizontal)
{
    Step(what, [notches, horizontal] { return InjectWheel(notches, horizontal); });
}

void Button(const char* what, int button, bool down)
{
    Step(what, [button, down] { return InjectButton(button, down); });
}

void Foreground(const char* what, HWND hWnd)
{
    Line("call SetForegroundWindow %s", what);
    Line("= SetForegroundWindow %d", int(SetForegroundWindow(hWnd) != FALSE));
    Pump(what);
    Line("state focus=%s capture=%s", Who(GetFocus()), Who(GetCapture()));
}

void InputScript()
{
    if (!PrepareInputDesktop()) {
        Line("no input desktop");
        return;
    }
    // Away from where the windows come, so that none opens under the pointer.
    Line("input pointer to the empty desktop");
    Line("= InjectMouseMove %d", int(InjectMouseMove(1200, 1000)));
    FlushInjected();

    Create("windowed", 640, 480, false);
    Pump("after Create");
    HWND self = g_probeWindow.m_hWnd;
    if (!self || !MakeSecondWindow())
        return;
    Pump("after the second window");
    Foreground("self", self);

    Move("pointer into the window", self, 100, 100);
    Keys("A", {{'A', true}, {'A', false}});
    Keys("Shift+A", {{VK_SHIFT, true}, {'A', true}, {'A', false}, {VK_SHIFT, false}});
    // Apart: SDL takes a key's release and its next press within 2 ms for a repeat.
    Keys("1", {{'1', true}, {'1', false}});
    Keys("Shift+1", {{VK_SHIFT, true}, {'1', true}, {'1', false}, {VK_SHIFT, false}});
    Keys("Return, Escape, Space", {{VK_RETURN, true}, {VK_RETURN, false}, {VK_ESCAPE, true}, {VK_ESCAPE, false},
                                   {VK_SPACE, true}, {VK_SPACE, false}});
    Keys("left arrow and Delete (extended)", {{VK_LEFT, true}, {VK_LEFT, false}, {VK_DELETE, true}, {VK_DELETE, false}});
    Keys("right Control+C", {{VK_RCONTROL, true}, {'C', true}, {'C', false}, {VK_RCONTROL, false}});
    Keys("Alt+X", {{VK_MENU, true}, {'X', true}, {'X', false}, {VK_MENU, false}});
    Keys("F10", {{VK_F10, true}, {VK_F10, false}});
    Keys("F5", {{VK_F5, true}, {VK_F5, false}});

    Click("left click", 0, 1);
    Click("right click", 1, 1);
    Click("middle click", 2, 1);
    Click("X1 click", 3, 1);
    Click("X2 click", 4, 1);
    Keys("Shift held over a right click", {{VK_SHIFT, true}});
    Click("right click with Shift", 1, 1);
    Keys("Shift released", {{VK_SHIFT, false}});
    Click("double click without CS_DBLCLKS", 0, 2);

    Wheel("wheel away", 1, false);
    // A notch at a time: X has no event for two at once.
    Wheel("wheel toward", -1, false);
    Wheel("wheel toward again", -1, false);
    Wheel("wheel right", 1, true);
    Wheel("wheel left", -1, true);

    g_dragging = true;
    Button("left down for the drag", 0, true);
    Move("drag beyond the window", self, 700, 500);
    Button("left up outside the window", 0, false);
    g_dragging = false;
    Move("pointer back into the window", self, 120, 110);

    Move("pointer into the second window", g_secondWindow, 50, 60);
    Click("double click with CS_DBLCLKS", 0, 2);
    Foreground("second", g_secondWindow);
    Keys("A to the second window", {{'A', true}, {'A', false}});
    Wheel("wheel over the second window", 1, false);
    Foreground("self", self);
    Keys("A to the window object's window", {{'A', true}, {'A', false}});

    Move("pointer to the empty desktop", self, 1100, 900);
    Line("call DestroyWindow second");
    Line("= DestroyWindow %d", int(DestroyWindow(g_secondWindow) != FALSE));
    g_secondWindow = NULL;
    Pump("after DestroyWindow");
    Kill("at the end");
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    char scenario[16] = "";
    char output[512] = "";
    if (std::sscanf(commandLine, "%15s %511s", scenario, output) != 2) {
        std::fprintf(stderr, "usage: trace_probe desk|full|input OUTPUT\n");
        return 2;
    }
    // Binary, so that both platforms end lines alike.
    g_out = std::fopen(output, "wb");
    if (!g_out) {
        std::fprintf(stderr, "trace_probe: cannot write %s\n", output);
        return 2;
    }
    if (!AnswerMessageBoxes()) {
        Line("no way to answer message boxes");
        return 3;
    }
    Line("trace %s", scenario);
    if (std::strcmp(scenario, "desk") == 0)
        OnTheLargerScreen();
    else if (std::strcmp(scenario, "input") == 0)
        InputScript();
    else
        OnThe640Screen();
    Line("end");
    std::fclose(g_out);
    return 0;
}
