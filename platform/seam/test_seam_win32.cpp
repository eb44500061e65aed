// The test seam (test_seam.h) on the real Win32 API, linked into test programs
// only. At start-up it rewrites this program's import address table, so that
// the calls the product makes to user32, gdi32, opengl32 and kernel32 (one
// call) go through the wrappers below: they fail on schedule, answer message
// boxes, run the hook before a swap and note what was made, then forward to
// the real function. The product's object files stay exactly as in the shipped
// .exe (no wrapped symbols, no defines); the cost is that every caller in the
// program goes through the wrappers, tests included, which is what they want.
// Calls made inside the system DLLs (DefWindowProcA destroying a window) are
// not seen; counts therefore ask the system (IsWindow) what is still alive.
#include "requests.h"
#include "seam_calls.h"
#include "test_seam.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace seam;

// Bit k set: the (k+1)-th next call fails.
uint64_t g_failures[kCallCount];
// Empty by default and again after every SeamReset; SeamMessageBoxA then picks an answer by itself
// instead of calling it.
SeamMessageBoxResponder g_responder;
SeamBeforeSwap g_beforeSwap;

// A device context is identified by the pair, since ReleaseDC needs the window too and the entry
// counts as alive only while that window exists.
struct MadeDC {
    HWND hWnd;
    HDC hDC;
};
// The name is copied, because the caller's WNDCLASSA and its string need not outlive the
// registration. The instance belongs to the key: two modules can register the same name.
struct MadeClass {
    std::string name;
    HINSTANCE instance;
};
// Handles are added on creation and stay after the window is destroyed; readers filter them with
// Alive. Only SeamReset empties the list.
std::vector<HWND> g_windows;
std::vector<MadeDC> g_dcs;
// Unlike windows, contexts are not checked against the system, so an entry has to leave the list
// on a successful delete: the size of the list is the live count.
std::vector<HGLRC> g_contexts;
std::vector<MadeClass> g_classes;

// To be asked once per wrapped call, since the schedule counts calls: a second question within the
// same call would shift every later failure.
bool ShouldFail(Call call)
{
    return TakeFailure(g_failures[call]);
}

// Fails the call the way Windows documents: the failure value, and the last
// error where the function sets one (0 where its documentation says none).
template <typename T>
T Failed(T value, DWORD error)
{
    SetLastError(error);
    return value;
}

// Drops the first noted object that matches.
template <typename T, typename Match>
void Forget(std::vector<T>& list, Match matches)
{
    // At most one entry goes, and no match leaves the list as it is, so objects that were never
    // noted may be passed.
    auto found = std::find_if(list.begin(), list.end(), matches);
    if (found != list.end())
        list.erase(found);
}

// Windows takes an atom or a resource number in place of a string when the bits above the low 16
// are zero: 0xC001 >> 16 is 0, while a real string lies above the first 64 KB. Null counts as an
// atom too, so a name that passes this test can be read as a string.
bool IsAtom(const char* name)
{
    return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}

// The wrappers note each call while a test records what the program asks for.
RequestScope Noted(const char* call, std::initializer_list<RequestArg> args)
{
    // Whether a recording runs is decided here, at the start of the call; without one the scope
    // gets no function for noting the request.
    return RequestScope(RecordingRequests() ? NoteRequest : nullptr, NoteResult, call, args);
}

// The real functions, as the system DLLs export them.
struct Real {
    // Each member takes its type from the system's own declaration, so that MakeHook can hold the
    // wrapper to the same signature.
    decltype(&::GetModuleHandleA) GetModuleHandleA;
    decltype(&::RegisterClassA) RegisterClassA;
    decltype(&::UnregisterClassA) UnregisterClassA;
    decltype(&::LoadIconA) LoadIconA;
    decltype(&::LoadCursorA) LoadCursorA;
    decltype(&::AdjustWindowRectEx) AdjustWindowRectEx;
    decltype(&::CreateWindowExA) CreateWindowExA;
    decltype(&::DestroyWindow) DestroyWindow;
    decltype(&::SetForegroundWindow) SetForegroundWindow;
    decltype(&::GetDC) GetDC;
    decltype(&::ReleaseDC) ReleaseDC;
    decltype(&::ChoosePixelFormat) ChoosePixelFormat;
    decltype(&::SetPixelFormat) SetPixelFormat;
    decltype(&::wglCreateContext) wglCreateContext;
    decltype(&::wglMakeCurrent) wglMakeCurrent;
    decltype(&::wglDeleteContext) wglDeleteContext;
    decltype(&::wglGetProcAddress) wglGetProcAddress;
    decltype(&::SwapBuffers) SwapBuffers;
    decltype(&::ChangeDisplaySettingsA) ChangeDisplaySettingsA;
    decltype(&::PostMessageA) PostMessageA;
    decltype(&::ShowCursor) ShowCursor;
    decltype(&::ShowWindow) ShowWindow;
    decltype(&::SetFocus) SetFocus;
    decltype(&::GetClientRect) GetClientRect;
    // Looked up, never called.
    decltype(&::MessageBoxA) MessageBoxA;
};
// All null until PatchImports fills it. SeamReset calls through it as well, so that cleaning up
// neither uses up scheduled failures nor goes through the bookkeeping.
Real g_real;

// The pattern of most wrappers: open the request scope with the arguments, ask for a scheduled
// failure before the real function so that a failed call changes nothing in the system, then
// forward. Both results leave through request.Return, which is how a recording learns them.
HMODULE WINAPI SeamGetModuleHandleA(LPCSTR name)
{
    RequestScope request = Noted("GetModuleHandleA", {Arg(RequestArg::kText, name)});
    if (ShouldFail(kGetModuleHandleA))
        return request.Return<HMODULE>(RequestArg::kModule, Failed<HMODULE>(nullptr, ERROR_MOD_NOT_FOUND));
    return request.Return<HMODULE>(RequestArg::kModule, g_real.GetModuleHandleA(name));
}

ATOM WINAPI SeamRegisterClassA(const WNDCLASSA* wc)
{
    RequestScope request = Noted("RegisterClassA", {Arg(RequestArg::kClass, wc)});
    if (ShouldFail(kRegisterClassA))
        return request.Return<ATOM>(RequestArg::kAtom, Failed<ATOM>(0, ERROR_NOT_ENOUGH_MEMORY));
    ATOM atom = g_real.RegisterClassA(wc);
    // Only a class that was really registered is noted. A name given as an atom is no address of a
    // string, and copying it into MadeClass would read invalid memory.
    if (atom && wc && !IsAtom(wc->lpszClassName))
        g_classes.push_back({wc->lpszClassName, wc->hInstance});
    return request.Return<ATOM>(RequestArg::kAtom, atom);
}

BOOL WINAPI SeamUnregisterClassA(LPCSTR name, HINSTANCE instance)
{
    RequestScope request =
        Noted("UnregisterClassA", {Arg(RequestArg::kResource, name), Arg(RequestArg::kModule, instance)});
    if (ShouldFail(kUnregisterClassA))
        return request.Return<BOOL>(RequestArg::kBool, Failed<BOOL>(FALSE, ERROR_CLASS_DOES_NOT_EXIST));
    BOOL done = g_real.UnregisterClassA(name, instance);
    // Classes passed as atoms are not noted, so a noted name is always a string.
    if (done && !IsAtom(name)) {
        // Windows compares class names without regard to case, so a class registered as "Main" and
        // unregistered as "MAIN" must still find its entry.
        Forget(g_classes, [&](const MadeClass& made) {
            return made.instance == instance && _stricmp(made.name.c_str(), name) == 0;
        });
    }
    return request.Return<BOOL>(RequestArg::kBool, done);
}

HICON WINAPI SeamLoadIconA(HINSTANCE instance, LPCSTR name)
{
    RequestScope request = Noted("LoadIconA", {Arg(RequestArg::kModule, instance), Arg(RequestArg::kResource, name)});
    if (ShouldFail(kLoadIconA))
        return request.Return<HICON>(RequestArg::kIcon, Failed<HICON>(nullptr, ERROR_RESOURCE_NAME_NOT_FOUND));
    return request.Return<HICON>(RequestArg::kIcon, g_real.LoadIconA(instance, name));
}

HCURSOR WINAPI SeamLoadCursorA(HINSTANCE instance, LPCSTR name)
{
    RequestScope request = Noted("LoadCursorA", {Arg(RequestArg::kModule, instance), Arg(RequestArg::kResource, name)});
    if (ShouldFail(kLoadCursorA))
        return request.Return<HCURSOR>(RequestArg::kCursor, Failed<HCURSOR>(nullptr, ERROR_RESOURCE_NAME_NOT_FOUND));
    return request.Return<HCURSOR>(RequestArg::kCursor, g_real.LoadCursorA(instance, name));
}

// On a scheduled failure the rectangle stays as the caller filled it, because the real function is
// not reached.
BOOL WINAPI SeamAdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    RequestScope request = Noted("AdjustWindowRectEx", {Arg(RequestArg::kRect, rect), Arg(RequestArg::kHex, style),
                                                        Arg(RequestArg::kBool, menu), Arg(RequestArg::kHex, exStyle)});
    if (ShouldFail(kAdjustWindowRectEx))
        return request.Return<BOOL>(RequestArg::kBool, Failed<BOOL>(FALSE, ERROR_INVALID_PARAMETER));
    return request.Return<BOOL>(RequestArg::kBool, g_real.AdjustWindowRectEx(rect, style, menu, exStyle));
}

HWND WINAPI SeamCreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                                int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    RequestScope request =
        Noted("CreateWindowExA",
              {Arg(RequestArg::kHex, exStyle), Arg(RequestArg::kResource, className), Arg(RequestArg::kText, title),
               Arg(RequestArg::kHex, style), Arg(RequestArg::kInt, x), Arg(RequestArg::kInt, y),
               Arg(RequestArg::kInt, width), Arg(RequestArg::kInt, height), Arg(RequestArg::kWindow, parent),
               Arg(RequestArg::kMenu, menu), Arg(RequestArg::kModule, instance), Arg(RequestArg::kPointer, param)});
    if (ShouldFail(kCreateWindowExA))
        return request.Return<HWND>(RequestArg::kWindow, Failed<HWND>(nullptr, ERROR_NOT_ENOUGH_MEMORY));
    // The window procedure already runs inside this call (WM_NCCREATE, WM_CREATE), so other
    // wrappers can be entered before it returns. A window created from there is therefore noted
    // ahead of this one.
    HWND hWnd =
        g_real.CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu, instance, param);
    if (hWnd)
        g_windows.push_back(hWnd);
    return request.Return<HWND>(RequestArg::kWindow, hWnd);
}

// Nothing is removed from g_windows here: destroying a window also takes its children and owned
// windows, so SeamLive and SeamReset ask IsWindow about each handle instead. After a scheduled
// failure the window is still alive.
BOOL WINAPI SeamDestroyWindow(HWND hWnd)
{
    RequestScope request = Noted("DestroyWindow", {Arg(RequestArg::kWindow, hWnd)});
    if (ShouldFail(kDestroyWindow))
        return request.Return<BOOL>(RequestArg::kBool, Failed<BOOL>(FALSE, ERROR_INVALID_WINDOW_HANDLE));
    return request.Return<BOOL>(RequestArg::kBool, g_real.DestroyWindow(hWnd));
}

BOOL WINAPI SeamSetForegroundWindow(HWND hWnd)
{
    RequestScope request = Noted("SetForegroundWindow", {Arg(RequestArg::kWindow, hWnd)});
    // Documented to set no last error.
    if (ShouldFail(kSetForegroundWindow))
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    return request.Return<BOOL>(RequestArg::kBool, g_real.SetForegroundWindow(hWnd));
}

HDC WINAPI SeamGetDC(HWND hWnd)
{
    RequestScope request = Noted("GetDC", {Arg(RequestArg::kWindow, hWnd)});
    if (ShouldFail(kGetDC))
        return request.Return<HDC>(RequestArg::kDC, nullptr);
    HDC hDC = g_real.GetDC(hWnd);
    // A null window asks for the DC of the whole screen. It has no window whose life could be
    // checked, so it is not noted and does not appear in the counts.
    if (hDC && hWnd) {
        // A window of a CS_OWNDC class gets the same DC from each call. Three GetDC calls on it
        // leave one entry, not three, and one successful release removes it.
        bool known = false;
        for (const MadeDC& made : g_dcs)
            known = known || (made.hWnd == hWnd && made.hDC == hDC);
        if (!known)
            g_dcs.push_back({hWnd, hDC});
    }
    return request.Return<HDC>(RequestArg::kDC, hDC);
}

int WINAPI SeamReleaseDC(HWND hWnd, HDC hDC)
{
    RequestScope request = Noted("ReleaseDC", {Arg(RequestArg::kWindow, hWnd), Arg(RequestArg::kDC, hDC)});
    if (ShouldFail(kReleaseDC))
        return request.Return<int>(RequestArg::kInt, 0);
    int released = g_real.ReleaseDC(hWnd, hDC);
    // A release that returned 0 released nothing, so its entry stays and still counts as alive.
    if (released)
        Forget(g_dcs, [&](const MadeDC& made) { return made.hWnd == hWnd && made.hDC == hDC; });
    return request.Return<int>(RequestArg::kInt, released);
}

int WINAPI SeamChoosePixelFormat(HDC hDC, const PIXELFORMATDESCRIPTOR* pfd)
{
    RequestScope request = Noted("ChoosePixelFormat", {Arg(RequestArg::kDC, hDC), Arg(RequestArg::kFormat, pfd)});
    // Pixel formats are numbered from 1, which leaves 0 free as the failure value.
    if (ShouldFail(kChoosePixelFormat))
        return request.Return<int>(RequestArg::kInt, Failed(0, ERROR_INVALID_PIXEL_FORMAT));
    return request.Return<int>(RequestArg::kInt, g_real.ChoosePixelFormat(hDC, pfd));
}

BOOL WINAPI SeamSetPixelFormat(HDC hDC, int format, const PIXELFORMATDESCRIPTOR* pfd)
{
    RequestScope request = Noted(
        "SetPixelFormat", {Arg(RequestArg::kDC, hDC), Arg(RequestArg::kInt, format), Arg(RequestArg::kFormat, pfd)});
    if (ShouldFail(kSetPixelFormat))
        return request.Return<BOOL>(RequestArg::kBool, Failed<BOOL>(FALSE, ERROR_INVALID_PIXEL_FORMAT));
    return request.Return<BOOL>(RequestArg::kBool, g_real.SetPixelFormat(hDC, format, pfd));
}

HGLRC WINAPI SeamWglCreateContext(HDC hDC)
{
    RequestScope request = Noted("wglCreateContext", {Arg(RequestArg::kDC, hDC)});
    if (ShouldFail(kWglCreateContext))
        return request.Return<HGLRC>(RequestArg::kContext, Failed<HGLRC>(nullptr, ERROR_INVALID_PIXEL_FORMAT));
    HGLRC hRC = g_real.wglCreateContext(hDC);
    if (hRC)
        g_contexts.push_back(hRC);
    return request.Return<HGLRC>(RequestArg::kContext, hRC);
}

// The current context is not tracked here; SeamReset asks the system for it with
// wglGetCurrentContext.
BOOL WINAPI SeamWglMakeCurrent(HDC hDC, HGLRC hRC)
{
    RequestScope request = Noted("wglMakeCurrent", {Arg(RequestArg::kDC, hDC), Arg(RequestArg::kContext, hRC)});
    if (ShouldFail(kWglMakeCurrent))
        return request.Return<BOOL>(RequestArg::kBool, Failed<BOOL>(FALSE, ERROR_INVALID_HANDLE));
    return request.Return<BOOL>(RequestArg::kBool, g_real.wglMakeCurrent(hDC, hRC));
}

BOOL WINAPI SeamWglDeleteContext(HGLRC hRC)
{
    RequestScope request = Noted("wglDeleteContext", {Arg(RequestArg::kContext, hRC)});
    if (ShouldFail(kWglDeleteContext))
        return request.Return<BOOL>(RequestArg::kBool, Failed<BOOL>(FALSE, ERROR_INVALID_HANDLE));
    BOOL deleted = g_real.wglDeleteContext(hRC);
    // Forgotten only once the system has deleted it: after a failure, scheduled or real, the
    // context still counts in SeamLive and is left for SeamReset to delete.
    if (deleted)
        Forget(g_contexts, [&](HGLRC made) { return made == hRC; });
    return request.Return<BOOL>(RequestArg::kBool, deleted);
}

// The address is handed out as the driver gives it, so calls made through it do not pass any
// wrapper.
PROC WINAPI SeamWglGetProcAddress(LPCSTR name)
{
    RequestScope request = Noted("wglGetProcAddress", {Arg(RequestArg::kText, name)});
    if (ShouldFail(kWglGetProcAddress))
        return request.Return<PROC>(RequestArg::kProc, Failed<PROC>(nullptr, ERROR_PROC_NOT_FOUND));
    return request.Return<PROC>(RequestArg::kProc, g_real.wglGetProcAddress(name));
}

// The hook must run before the real swap, because the contents of the back buffer are undefined
// once it has been presented. A swap that fails on schedule returns earlier and does not run the
// hook.
BOOL WINAPI SeamSwapBuffers(HDC hDC)
{
    RequestScope request = Noted("SwapBuffers", {Arg(RequestArg::kDC, hDC)});
    if (ShouldFail(kSwapBuffers))
        return request.Return<BOOL>(RequestArg::kBool, Failed<BOOL>(FALSE, ERROR_INVALID_HANDLE));
    // Only a swap of the window whose context is current shows a frame worth
    // reading; Win32 itself also presents with no context current.
    if (g_beforeSwap && hDC && wglGetCurrentDC() == hDC)
        g_beforeSwap(hDC);
    return request.Return<BOOL>(RequestArg::kBool, g_real.SwapBuffers(hDC));
}

LONG WINAPI SeamChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags)
{
    RequestScope request =
        Noted("ChangeDisplaySettingsA", {Arg(RequestArg::kMode, mode), Arg(RequestArg::kHex, flags)});
    // Reports through its return value only.
    if (ShouldFail(kChangeDisplaySettingsA))
        return request.Return<LONG>(RequestArg::kInt, DISP_CHANGE_BADMODE);
    return request.Return<LONG>(RequestArg::kInt, g_real.ChangeDisplaySettingsA(mode, flags));
}

// Noted but not failable: the result is the new display counter, which has no value that means
// failure.
int WINAPI SeamShowCursor(BOOL show)
{
    RequestScope request = Noted("ShowCursor", {Arg(RequestArg::kBool, show)});
    return request.Return<int>(RequestArg::kInt, g_real.ShowCursor(show));
}

// The result tells whether the window was visible before, not whether the call worked, so there is
// no failure to schedule.
BOOL WINAPI SeamShowWindow(HWND hWnd, int command)
{
    RequestScope request =
        Noted("ShowWindow", {Arg(RequestArg::kWindow, hWnd), Arg(RequestArg::kShowCommand, command)});
    return request.Return<BOOL>(RequestArg::kBool, g_real.ShowWindow(hWnd, command));
}

HWND WINAPI SeamSetFocus(HWND hWnd)
{
    RequestScope request = Noted("SetFocus", {Arg(RequestArg::kWindow, hWnd)});
    return request.Return<HWND>(RequestArg::kWindow, g_real.SetFocus(hWnd));
}

// The rectangle is output only and not filled yet when the request is noted, so it is noted as a
// pointer and not as a kRect.
BOOL WINAPI SeamGetClientRect(HWND hWnd, LPRECT rect)
{
    RequestScope request = Noted("GetClientRect", {Arg(RequestArg::kWindow, hWnd), Arg(RequestArg::kPointer, rect)});
    return request.Return<BOOL>(RequestArg::kBool, g_real.GetClientRect(hWnd, rect));
}

// Three outcomes in this order: a scheduled failure (0, no answer), the test's responder, then a
// fixed answer. The responder never sees null: a missing text becomes empty and a missing caption
// "Error", the title Windows itself uses.
int WINAPI SeamMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    RequestScope request = Noted("MessageBoxA", {Arg(RequestArg::kWindow, owner), Arg(RequestArg::kText, text),
                                                 Arg(RequestArg::kText, caption), Arg(RequestArg::kBoxType, type)});
    if (ShouldFail(kMessageBoxA))
        return request.Return<int>(RequestArg::kInt, Failed(0, ERROR_NOT_ENOUGH_MEMORY));
    // A real box would wait for a click that never comes: a test program
    // never shows one.
    if (g_responder)
        return request.Return<int>(RequestArg::kInt, g_responder(text ? text : "", caption ? caption : "Error", type));
    // Counted as left unanswered: the answer of its last button.
    const UINT buttons = type & MB_TYPEMASK;
    // The mask keeps the button set and drops icon and default-button flags: MB_YESNO |
    // MB_ICONERROR is 0x14, masked 0x4, so the answer is IDNO.
    return request.Return<int>(RequestArg::kInt, buttons == MB_YESNO ? IDNO : buttons == MB_OKCANCEL ? IDCANCEL : IDOK);
}

// The one wrapper without a request scope: posted messages can be made to fail but do not show up
// in a recording. The error is the one Windows sets when a message queue is full.
BOOL WINAPI SeamPostMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ShouldFail(kPostMessageA))
        return Failed<BOOL>(FALSE, ERROR_NOT_ENOUGH_QUOTA);
    return g_real.PostMessageA(hWnd, message, wParam, lParam);
}

// One function to redirect, with its types erased so that all of them fit one table. The real
// field points at the member of g_real that receives the true address.
struct Hook {
    const char* dll;
    const char* name;
    void** real;
    void* wrapper;
};

// F is deduced from both the g_real member and the wrapper, so a wrapper with other parameters or
// another calling convention does not compile. After the casts nothing would notice the
// difference.
template <typename F>
Hook MakeHook(const char* dll, const char* name, F* real, F wrapper)
{
    return {dll, name, reinterpret_cast<void**>(real), reinterpret_cast<void*>(wrapper)};
}

// Points every import slot of the program that names a hooked function at its
// wrapper. The real address comes from the DLL itself, so the wrappers never
// call themselves.
bool PatchImports()
{
    // A new wrapper needs a member in Real, the function itself and a row here. A row for a
    // function the program does not import matches no slot and changes nothing.
    const Hook hooks[] = {
        MakeHook("kernel32.dll", "GetModuleHandleA", &g_real.GetModuleHandleA, SeamGetModuleHandleA),
        MakeHook("user32.dll", "RegisterClassA", &g_real.RegisterClassA, SeamRegisterClassA),
        MakeHook("user32.dll", "UnregisterClassA", &g_real.UnregisterClassA, SeamUnregisterClassA),
        MakeHook("user32.dll", "LoadIconA", &g_real.LoadIconA, SeamLoadIconA),
        MakeHook("user32.dll", "LoadCursorA", &g_real.LoadCursorA, SeamLoadCursorA),
        MakeHook("user32.dll", "AdjustWindowRectEx", &g_real.AdjustWindowRectEx, SeamAdjustWindowRectEx),
        MakeHook("user32.dll", "CreateWindowExA", &g_real.CreateWindowExA, SeamCreateWindowExA),
        MakeHook("user32.dll", "DestroyWindow", &g_real.DestroyWindow, SeamDestroyWindow),
        MakeHook("user32.dll", "SetForegroundWindow", &g_real.SetForegroundWindow, SeamSetForegroundWindow),
        MakeHook("user32.dll", "GetDC", &g_real.GetDC, SeamGetDC),
        MakeHook("user32.dll", "ReleaseDC", &g_real.ReleaseDC, SeamReleaseDC),
        MakeHook("gdi32.dll", "ChoosePixelFormat", &g_real.ChoosePixelFormat, SeamChoosePixelFormat),
        MakeHook("gdi32.dll", "SetPixelFormat", &g_real.SetPixelFormat, SeamSetPixelFormat),
        MakeHook("opengl32.dll", "wglCreateContext", &g_real.wglCreateContext, SeamWglCreateContext),
        MakeHook("opengl32.dll", "wglMakeCurrent", &g_real.wglMakeCurrent, SeamWglMakeCurrent),
        MakeHook("opengl32.dll", "wglDeleteContext", &g_real.wglDeleteContext, SeamWglDeleteContext),
        MakeHook("opengl32.dll", "wglGetProcAddress", &g_real.wglGetProcAddress, SeamWglGetProcAddress),
        MakeHook("gdi32.dll", "SwapBuffers", &g_real.SwapBuffers, SeamSwapBuffers),
        MakeHook("user32.dll", "ChangeDisplaySettingsA", &g_real.ChangeDisplaySettingsA, SeamChangeDisplaySettingsA),
        MakeHook("user32.dll", "PostMessageA", &g_real.PostMessageA, SeamPostMessageA),
        MakeHook("user32.dll", "MessageBoxA", &g_real.MessageBoxA, SeamMessageBoxA),
        MakeHook("user32.dll", "ShowCursor", &g_real.ShowCursor, SeamShowCursor),
        MakeHook("user32.dll", "ShowWindow", &g_real.ShowWindow, SeamShowWindow),
        MakeHook("user32.dll", "SetFocus", &g_real.SetFocus, SeamSetFocus),
        MakeHook("user32.dll", "GetClientRect", &g_real.GetClientRect, SeamGetClientRect),
    };
    // All real addresses are found before the first slot is changed, so no wrapper can be entered
    // while its g_real member is still null.
    for (const Hook& hook : hooks) {
        // Loads the DLL if the program has not done so yet. The reference is never given back,
        // which keeps the addresses in g_real valid until the process ends.
        HMODULE dll = LoadLibraryA(hook.dll);
        *hook.real = dll ? reinterpret_cast<void*>(GetProcAddress(dll, hook.name)) : nullptr;
        if (!*hook.real) {
            std::fprintf(stderr, "test seam: %s has no %s\n", hook.dll, hook.name);
            return false;
        }
    }

    // A module handle is the address the image was loaded at, and the offsets read below from the
    // image headers and import tables are relative to it.
    auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleA(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* imports = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
    // The descriptors end with a zeroed one, recognised by its Name. A zero directory address
    // means there is no import table; the walk would otherwise read the image's own header as
    // descriptors.
    for (; directory.VirtualAddress && imports->Name; ++imports) {
        const char* dllName = reinterpret_cast<const char*>(base + imports->Name);
        // Two parallel arrays: the first still holds the imported names, while the loader has
        // overwritten the second with addresses. Entry k of one belongs to entry k of the other,
        // so both pointers must advance together.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imports->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imports->FirstThunk);
        // Without the name array the functions cannot be told apart any more, so such a descriptor
        // is passed over.
        for (; imports->OriginalFirstThunk && names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal carries a number where the others carry the offset of a name;
            // following it as an offset would read a wrong address.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const char* name = reinterpret_cast<const char*>(
                reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
            for (const Hook& hook : hooks) {
                // DLL names are compared without case, since an import table may spell them
                // "USER32.dll"; exported function names are case-sensitive.
                if (_stricmp(dllName, hook.dll) != 0 || std::strcmp(name, hook.name) != 0)
                    continue;
                DWORD protection = 0;
                // Import slots usually lie in read-only memory once the program is loaded, and
                // writing to them would fault. Access is opened for this one pointer and put back
                // right after the write.
                if (!VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &protection))
                    return false;
                slots->u1.Function = reinterpret_cast<ULONG_PTR>(hook.wrapper);
                // The last argument must not be null even though the old value is no longer
                // needed, so the same variable serves as input and output.
                VirtualProtect(&slots->u1.Function, sizeof(void*), protection, &protection);
            }
        }
    }
    return true;
}

// Before main: tests that set up globals already go through the wrappers.
const bool g_patched = [] {
    // Stops the program instead of going on: with calls reaching Windows directly, scheduled
    // failures would not happen and a message box would wait for a click.
    if (!PatchImports()) {
        std::fprintf(stderr, "test seam: could not hook the program's imports\n");
        std::abort();
    }
    return true;
}();

// Whether the display runs in the mode of the system's settings.
bool DisplayInItsOwnMode()
{
    DEVMODEA current, settings;
    std::memset(&current, 0, sizeof current);
    std::memset(&settings, 0, sizeof settings);
    // EnumDisplaySettingsA requires dmSize to be set by the caller.
    current.dmSize = settings.dmSize = sizeof(DEVMODEA);
    // If either query fails the modes count as different, so SeamReset asks for the system's
    // settings rather than trusting an unknown state.
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current) ||
        !EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &settings))
        return false;
    // Size and colour depth decide; a mode that differs in refresh rate alone counts as the same.
    return current.dmPelsWidth == settings.dmPelsWidth && current.dmPelsHeight == settings.dmPelsHeight &&
           current.dmBitsPerPel == settings.dmBitsPerPel;
}

bool Alive(HWND hWnd)
{
    return IsWindow(hWnd) != FALSE;
}

} // namespace

// n counts from 1 for the next call: with n = 3 two calls go through and the third fails, which is
// bit 2 of the function's entry in g_failures.
void SeamFailCall(const char* functionName, int n)
{
    ScheduleFailure(g_failures, functionName, n);
}

// Stays in place until it is replaced or SeamReset runs; an empty function brings back the fixed
// answers.
void SeamSetMessageBoxResponder(SeamMessageBoxResponder responder)
{
    g_responder = std::move(responder);
}

void SeamSetBeforeSwap(SeamBeforeSwap hook)
{
    g_beforeSwap = std::move(hook);
}

void SeamStartRecording()
{
    StartRecordingRequests();
}

std::vector<std::string> SeamStopRecording(const std::vector<SeamName>& names)
{
    return StopRecordingRequests(names);
}

// Takes everything down in order of dependence: contexts, DCs, windows, then classes. The seam's
// own settings go first, so that nothing a test installed is called during the cleanup.
void SeamReset()
{
    SeamStopRecording();
    std::memset(g_failures, 0, sizeof g_failures);
    g_responder = nullptr;
    g_beforeSwap = nullptr;

    // Done for whatever context is current, even one that is not in g_contexts, so the next test
    // starts with none.
    if (wglGetCurrentContext())
        g_real.wglMakeCurrent(nullptr, nullptr);
    for (HGLRC hRC : g_contexts)
        g_real.wglDeleteContext(hRC);
    g_contexts.clear();
    for (const MadeDC& made : g_dcs) {
        // ReleaseDC needs a living window, which is why the DCs are given back before the windows
        // are destroyed.
        if (Alive(made.hWnd))
            g_real.ReleaseDC(made.hWnd, made.hDC);
    }
    g_dcs.clear();
    // No test procedure may run during a reset: the windows get the default
    // procedure before any of them is destroyed (a destruction activates and
    // focuses the others).
    for (HWND hWnd : g_windows) {
        if (Alive(hWnd))
            SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcA));
    }
    for (HWND hWnd : g_windows) {
        // Asked again for each window, because an earlier turn of this loop may have destroyed it:
        // destroying a parent takes its children along, and they are in the list too.
        if (Alive(hWnd))
            g_real.DestroyWindow(hWnd);
    }
    g_windows.clear();
    // Only after the windows: Windows refuses to unregister a class while a window of it exists.
    for (const MadeClass& made : g_classes)
        g_real.UnregisterClassA(made.name.c_str(), made.instance);
    g_classes.clear();

    // A display mode or a hidden cursor left by a test ends with it. Only a
    // mode that differs is ended: every change is announced to every window
    // on the desktop (WM_DISPLAYCHANGE), and the announcement waits on the
    // windows of other programs that are busy elsewhere.
    if (!DisplayInItsOwnMode())
        g_real.ChangeDisplaySettingsA(nullptr, 0);
    // The counter can only be read by changing it, hence the first call. Hidden twice it stands at
    // -2: the calls return -1, then 0, and stop. Starting from 0 the first call returns 1 and one
    // ShowCursor(FALSE) brings it back to 0, where the cursor is visible.
    int cursor = ShowCursor(TRUE);
    while (cursor < 0)
        cursor = ShowCursor(TRUE);
    while (cursor > 0)
        cursor = ShowCursor(FALSE);

    // Drain the queue, WM_QUIT included (retrieving it clears the quit state).
    MSG msg;
    // A null window takes the messages of all windows of this thread and those posted to the
    // thread itself. They are removed and not dispatched, so no window procedure sees them.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

SeamLiveObjects SeamLive()
{
    SeamLiveObjects live = {0, 0, 0, 0};
    for (HWND hWnd : g_windows)
        live.windows += Alive(hWnd) ? 1 : 0;
    // A DC that was never released still counts as gone once its window is destroyed.
    for (const MadeDC& made : g_dcs)
        live.dcs += Alive(made.hWnd) ? 1 : 0;
    live.contexts = int(g_contexts.size());
    for (const MadeClass& made : g_classes) {
        WNDCLASSA wc;
        // Succeeds only while the class is registered. The structure has to be supplied, but what
        // is written into it is not used.
        live.classes += GetClassInfoA(made.instance, made.name.c_str(), &wc) ? 1 : 0;
    }
    return live;
}
