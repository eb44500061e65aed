// Inside the platform layer: the Win32 semantics every back end shares (the one
// state record, handle packing as slot index + generation, lazy start-up of the
// display, the translation of what the window system reports) and the hooks
// the test seam may set. Only the layer's own .cpp files (core, back ends and
// the seam) include it; what a back end provides is declared in native.h.
#pragma once

#include "native.h"
#include "seam_calls.h"
#include "win32_sdl.h"

#include <cstdint>

namespace layer {

constexpr int kMaxClasses = 32;
constexpr int kMaxWindows = 32;
constexpr int kMaxContexts = 32;
// Common device contexts handed out at once (windows of classes without CS_OWNDC).
constexpr int kMaxCommonDCs = 64;
// Windows refuses to post beyond 10000 messages per queue; so do we.
constexpr int kQueueCapacity = 10000;
constexpr int kMaxTitle = 512;
constexpr int kMaxClassName = 256;
// Characters one key can make (a dead key and the next key give two).
constexpr int kMaxKeyText = 8;

// The calls a test can make fail (Call, kCallCount), named in seam_calls.h.
using namespace seam;

// The kind of object a handle names; part of its value, so that a window
// handle cast to a DC does not pass for one.
enum HandleTag : unsigned { kTagWindow = 1, kTagDC, kTagContext, kTagModule, kTagIcon, kTagCursor, kTagCommonDC };

struct ClassRecord {
    bool used;
    uint16_t generation;
    char name[kMaxClassName];
    HINSTANCE instance;
    WNDPROC proc;
    UINT style;
    // Kept only to be reported back; the layer shows the window system's own cursor.
    HCURSOR cursor;
};

struct WindowRecord {
    bool used;
    bool destroying;
    bool visible;
    bool dcHandedOut;
    bool minimized;
    bool hasMenu;
    // The first show sends the window's first WM_SIZE and WM_MOVE.
    bool sizeSent;
    uint16_t generation;
    int classSlot;
    WNDPROC proc;
    DWORD style;
    DWORD exStyle;
    char title[kMaxTitle];
    RECT outer;
    int clientWidth;
    int clientHeight;
    // The client size of the last WM_SIZE sent, so repeated size reports stay quiet.
    int lastSizeWidth;
    int lastSizeHeight;
    // Whether the back end made its window for the record, and with GL.
    bool native;
    bool nativeGL;
    int pixelFormat;
};

// A common DC: GetDC hands out a new one for a window whose class has no DC of
// its own, and ReleaseDC takes it back (the handle is stale from then on).
struct CommonDCRecord {
    bool used;
    uint16_t generation;
    int windowSlot;
    uint16_t windowGeneration;
};

struct ContextRecord {
    bool used;
    uint16_t generation;
    // The back end's context.
    void* gl;
};

// A posted message as the queue holds it. Keyboard and mouse messages are
// input: Win32 hands out every other posted message before them. A key down
// carries the characters TranslateMessage will post for it.
struct QueuedMessage {
    MSG msg;
    bool input;
    char text[kMaxKeyText];
};

// The keyboard and mouse as the core knows them.
struct InputState {
    // Per virtual key: 0x80 down, 0x01 toggled. `keys` as of the last input
    // message taken from the queue (GetKeyState), `asyncKeys` as last reported.
    BYTE keys[256];
    BYTE asyncKeys[256];
    // Alt went down and no other key since: its release is then WM_SYSKEYUP.
    bool altAlone;
    HWND capture;
    // The pointer, in screen coordinates.
    POINT cursor;
    // The last WM_MOUSEMOVE posted: its window and client point.
    HWND moveWindow;
    POINT movePoint;
    // The last button down that may begin a double click.
    bool clickArmed;
    HWND clickWindow;
    int clickButton;
    DWORD clickTime;
    POINT clickPoint;
    // The last key down taken from the queue, and its characters, for TranslateMessage.
    MSG lastKey;
    char lastKeyText[kMaxKeyText];
};

struct State {
    bool videoReady;
    bool videoFailed;
    ClassRecord classes[kMaxClasses];
    WindowRecord windows[kMaxWindows];
    ContextRecord contexts[kMaxContexts];
    CommonDCRecord commonDCs[kMaxCommonDCs];
    QueuedMessage queue[kQueueCapacity];
    int queueHead;
    int queueCount;
    // Counts posts; WaitMessage waits for one that no peek has seen yet.
    uint32_t postSerial;
    uint32_t seenSerial;
    InputState input;
    bool quitPosted;
    int quitCode;
    HWND focus;
    HWND active;
    HDC currentDC;
    HGLRC currentRC;
    int cursorCount;
    // How many window procedure calls are under way (a back end that lets
    // the window system run only between calls needs to know).
    int procedureDepth;
    // A display mode granted with CDS_FULLSCREEN, in force until
    // ChangeDisplaySettingsA(NULL, 0): its size and the depth asked for.
    bool modeInForce;
    NativeMode mode;
    DWORD modeBits;
    // Bit k set: the (k+1)-th next call fails.
    uint64_t failures[kCallCount];
    // Set only by the test seam, a library of its own that programs never
    // link: the layer itself carries no test code.
    bool (*answerMessageBox)(const char* text, const char* caption, UINT type, int* answer);
    void (*beforeSwap)(HDC hDC);
    int (*noteRequest)(const char* call, const RequestArg* args, int count);
    void (*noteResult)(int line, RequestArg result);
    // Calls of the layer's own functions under way: only the outermost is a
    // request of the program. A window procedure the layer calls is the
    // program again.
    int requestDepth;
};

// Zero-initialised at start-up; SeamReset brings it back to that, the display
// connection apart.
extern State g_layer;

// The next call of `call` is to fail (consumes one step of its schedule).
inline bool ShouldFail(Call call)
{
    return TakeFailure(g_layer.failures[call]);
}

// Starts the back end's display on first use; false (and one line for the
// user, once) when there is no display to talk to.
bool EnsureVideo();

// Handles: tag << 32 | generation << 16 | (slot + 1) where pointers have 64
// bits; tag << 28 | generation << 12 | (slot + 1) where they have 32 (a page),
// the slots staying below 4095. Never dereferenced.
constexpr unsigned kTagShift = sizeof(void*) >= 8 ? 32 : 28;
constexpr unsigned kGenerationShift = sizeof(void*) >= 8 ? 16 : 12;
constexpr uintptr_t kSlotMask = (uintptr_t(1) << kGenerationShift) - 1;

inline void* PackHandle(HandleTag tag, int slot, uint16_t generation)
{
    return reinterpret_cast<void*>((uintptr_t(tag) << kTagShift) | (uintptr_t(generation) << kGenerationShift) |
                                   uintptr_t(slot + 1));
}

// The slot a handle names, or -1 when its tag, range or generation is wrong.
inline int UnpackHandle(const void* handle, HandleTag tag, int slots, uint16_t* generation)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if ((value >> kTagShift) != tag)
        return -1;
    int slot = int(value & kSlotMask) - 1;
    if (slot < 0 || slot >= slots)
        return -1;
    *generation = uint16_t((value >> kGenerationShift) & 0xFFFF);
    return slot;
}

inline uint16_t NextGeneration(uint16_t generation)
{
    return generation == 0xFFFF ? 1 : uint16_t(generation + 1);
}

// Live window slot of a window handle, or -1.
int WindowSlot(HWND hWnd);
// Live window slot behind a device context (its own or a common one), or -1.
int DCWindowSlot(HDC hDC);
// Takes back every common DC of a window that goes.
void ReleaseCommonDCs(int windowSlot);
// Live context slot, or -1.
int ContextSlot(HGLRC hRC);
HWND WindowHandle(int slot);
HDC DCHandle(int slot);
HGLRC ContextHandle(int slot);
HINSTANCE ModuleHandle();

// Sends a message to a window's procedure: 0 for a stale handle. Looks the
// procedure up afresh each time, since any call may destroy the window.
LRESULT CallProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The mode the display runs in now (a granted one, else the desktop's), as
// Win32 reports it: its depth is 32 bits unless a mode in force says otherwise.
bool CurrentMode(NativeMode* mode, DWORD* bits);

// Fixed frame metrics shared by AdjustWindowRectEx and CreateWindowExA.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu);

// Makes the back end's window behind a record (shown only if the record is
// visible), with the pixel format when one is given, in place of any it had.
bool CreateNativeWindow(int slot, const PIXELFORMATDESCRIPTOR* format);
// Minimises or restores a window as Win32 does (focus, WM_MOVE, WM_SIZE,
// activation), also asking the back end to when the request did not come from it.
void MinimizeWindow(HWND hWnd, bool askNative);
void RestoreWindow(HWND hWnd, bool askNative);
// Drops the record's native window. A context current on it stays current for
// WGL (the back end may release it for real), until the thread releases it.
void DestroyNativeWindow(int slot);
// Removes posted messages for a window that is gone.
void DropPostedMessages(HWND hWnd);
// Posts a message the window system caused (no failure of the test seam
// applies): input ones behind other posted messages, with a key down's
// characters; false when the queue is full or the window gone.
bool PostFromSystem(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, bool input, const char* text = "");
// What taking an input message from the queue does: GetKeyState's table
// follows it, and TranslateMessage will know a key down's characters.
void TakeInputMessage(const QueuedMessage& queued);
// Posts the character messages of a key down taken from the queue; false
// when it makes none.
bool PostCharacters(const MSG& msg);
// A window that goes loses the capture and any double click begun on it.
void ForgetWindowInput(HWND hWnd);
// Activation as Win32 does it when the window system moves the focus (to a
// window of the program, or away from the program); WA_CLICKACTIVE when a
// click on the window does it.
void ActivateWindow(HWND hWnd, WORD how = WA_ACTIVE);
void DeactivateWindow(HWND hWnd);
// The client area's top left corner in screen coordinates.
POINT ClientOrigin(int slot);
// Milliseconds on GetTickCount's clock, for the time of a message.
DWORD MessageTime();
// Frees every context, window and class without calling any procedure.
void DestroyEverything();

// What a back end reports from its window system, as Win32 delivers it: a new
// client size (WM_SIZE, unless it is the size last sent), a moved client origin
// (WM_MOVE), a minimise or restore, and a close request (WM_SYSCOMMAND
// SC_CLOSE, posted as Win32 posts it, so that it reaches the procedure from the
// loop's next PeekMessageA and default handling turns it into WM_CLOSE).
void NoteResized(int slot, int width, int height);
void NoteMoved(int slot, int clientX, int clientY);
void NoteMinimized(int slot);
void NoteRestored(int slot);
void NoteCloseRequest(int slot);

// What a back end reports of the keyboard and the mouse; the core turns it
// into the messages Win32 posts (to the focus window for keys and the wheel,
// to the window under the pointer or the capture window for the rest) and
// keeps the key states, capture, double clicks and the cursor position.
//
// A key went down or up. virtualKey is a VK_ code and never 0: a key the back
// end cannot map is not reported. The generic VK_SHIFT, VK_CONTROL and VK_MENU
// are reported, told apart by the scan code (0x2A left, 0x36 right Shift) and
// the extended flag (right Ctrl and Alt). repeat: the window system's own
// repeat of a held key. text: the characters the key makes with the current
// modifiers and layout, in the layer's code page (Windows-1252, see
// TextToCodePage), "" when none; control characters (Return, Tab, Backspace,
// Esc, Ctrl+letter) the core adds itself.
void NoteKey(UINT virtualKey, UINT scanCode, bool extended, bool down, bool repeat, const char* text);
// The lock keys as the window system has them now (at start and when a window
// gains the focus): their toggle bits follow.
void NoteLockKeys(bool capsLock, bool numLock, bool scrollLock);
// The pointer over window `slot` at client coordinates (outside the client
// area while the window system keeps the pointer's events for the window).
void NoteMouseMove(int slot, int clientX, int clientY);
// A button went down or up at client coordinates of `slot`: 0 left, 1 right,
// 2 middle, 3 X1, 4 X2.
void NoteMouseButton(int slot, int clientX, int clientY, int button, bool down);
// The wheel turned: delta in WHEEL_DELTA units per notch (positive away from
// the user, or to the right), at client coordinates of `slot` (-1: the
// pointer where it was last reported).
void NoteWheel(int slot, int clientX, int clientY, int delta, bool horizontal);
// The pointer left window `slot`.
void NoteMouseLeft(int slot);
// The window system gave window `slot` the keyboard focus, or took it away
// (from the program: another program's window has it now).
void NoteFocus(int slot, bool gained);

// UTF-8 text in the layer's ANSI code page, Windows-1252: a character the page
// lacks becomes '?', as Win32's conversion makes it. Always terminated.
void TextToCodePage(const char* utf8, char* out, int size);
// The other way: text in the layer's code page as UTF-8, for the window
// system (every Windows-1252 character has a Unicode one; at most 3 bytes each).
void CodePageToText(const char* ansi, char* out, int size);

// Notes a call of a Win32 function as the program asked for it, for the test
// seam's recording (a no-op unless a test records): only the outermost call
// is the program's; the layer's calls of its own functions are not.
class Request : public RequestScope {
public:
    Request(const char* call, std::initializer_list<RequestArg> args)
        : RequestScope(g_layer.requestDepth++ == 0 ? g_layer.noteRequest : nullptr, g_layer.noteResult, call, args)
    {
    }
    ~Request() { --g_layer.requestDepth; }
};

// Marks a call of a Win32 function that is not recorded but may call recorded
// ones itself (default handling, message delivery): those are the platform's
// own doing, as inside the system on Win32.
class InsidePlatform {
public:
    InsidePlatform() { ++g_layer.requestDepth; }
    ~InsidePlatform() { --g_layer.requestDepth; }
    InsidePlatform(const InsidePlatform&) = delete;
    InsidePlatform& operator=(const InsidePlatform&) = delete;
};

// The test seam's hooks: no-ops unless a test set them.
inline bool SeamAnswersMessageBox(const char* text, const char* caption, UINT type, int* answer)
{
    return g_layer.answerMessageBox && g_layer.answerMessageBox(text, caption, type, answer);
}

inline void SeamRunBeforeSwap(HDC hDC)
{
    if (g_layer.beforeSwap)
        g_layer.beforeSwap(hDC);
}

} // namespace layer
