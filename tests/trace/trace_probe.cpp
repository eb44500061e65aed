// The message-trace probe: drives the window object through its life (creation
// windowed, full screen and refused, outside resize, minimise and restore, mode
// switches, a close request, Kill) and writes every message its window procedure
// hears, decoded, and every result, without handle values, so that a run on our
// layer and one on real Win32 can be compared line by line. Relies on the window
// object and Win32 calls only; message boxes are answered without a box (the
// test seam here, a patched import of MessageBoxA on Windows). Draws nothing.
// usage: trace_probe desk|full OUTPUT   (desk: a screen larger than 640 x 480,
//        full: a screen whose one mode is 640 x 480). Before a step that needs
//        an outside action it writes "wait <what>" and waits up to 10 s for it.
#include "glwindow.h"
#ifndef _WIN32
#include "test_seam.h"
#endif

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

FILE* g_out = nullptr;
GLContextWindow g_probeWindow;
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

// The messages the window object's window sees on either platform, by name;
// others by number only (their parameters may hold pointers).
std::string Describe(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    char text[512];
    switch (message) {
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

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    char scenario[16] = "";
    char output[512] = "";
    if (std::sscanf(commandLine, "%15s %511s", scenario, output) != 2) {
        std::fprintf(stderr, "usage: trace_probe desk|full OUTPUT\n");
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
    else
        OnThe640Screen();
    Line("end");
    std::fclose(g_out);
    return 0;
}
