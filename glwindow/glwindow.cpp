// GLContextWindow: registers the class, optionally switches to a full-screen
// mode, creates the window, its pixel format and current GL context, and tears
// it all down again. Relies on Win32 USER, GDI and WGL only; draws nothing.
#include "glwindow.h"

#include <cstring>

namespace {

const char kClassName[] = "OpenGL";

// One request serves every creation in the process: filled by the first
// creation that gets a window, so later ones keep its colour depth.
PIXELFORMATDESCRIPTOR g_pixelFormat;
bool g_pixelFormatFilled = false;

void FillPixelFormat(int bits)
{
    std::memset(&g_pixelFormat, 0, sizeof g_pixelFormat);
    g_pixelFormat.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    g_pixelFormat.nVersion = 1;
    g_pixelFormat.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    g_pixelFormat.iPixelType = PFD_TYPE_RGBA;
    g_pixelFormat.cColorBits = static_cast<BYTE>(bits & 0xFF);
    g_pixelFormat.cDepthBits = 16;
    g_pixelFormat.cStencilBits = 8;
    g_pixelFormat.iLayerType = PFD_MAIN_PLANE;
}

} // namespace

GLContextWindow::GLContextWindow()
    : m_hWnd(NULL), m_fullscreen(false), m_width(0), m_height(0), m_bits(0), m_hDC(NULL), m_hRC(NULL),
      m_hInstance(NULL), m_wndProc(NULL), m_multitextureReady(false), m_glMultiTexCoord2fARB(NULL), m_holdsClass(false),
      m_classModule(NULL), m_holdsDisplayMode(false), m_holdsCursor(false), m_askedWidth(0), m_askedHeight(0),
      m_creating(false)
{
    m_title[0] = '\0';
    m_errorText[0] = '\0';
}

// Releases nothing: whatever is still alive outlives the object unless Kill ran.
GLContextWindow::~GLContextWindow() {}

void GLContextWindow::SetError(const char* text)
{
    std::size_t length = std::strlen(text);
    if (length > sizeof m_errorText - 1)
        length = sizeof m_errorText - 1;
    std::memcpy(m_errorText, text, length);
    m_errorText[length] = '\0';
}

// Keeps at most 255 characters. The source may be m_title itself (SetFullscreen
// passes it), hence memmove.
void GLContextWindow::StoreTitle(const char* title)
{
    std::size_t length = 0;
    while (length < sizeof m_title - 1 && title[length] != '\0')
        ++length;
    std::memmove(m_title, title, length);
    m_title[length] = '\0';
}

bool GLContextWindow::RegisterWindowClass(HINSTANCE module)
{
    WNDCLASSA windowClass;
    std::memset(&windowClass, 0, sizeof windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = m_wndProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = module;
    windowClass.hIcon = LoadIconA(NULL, IDI_WINLOGO);
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.hbrBackground = NULL;
    windowClass.lpszMenuName = NULL;
    windowClass.lpszClassName = kClassName;
    return RegisterClassA(&windowClass) != 0;
}

// False only when the mode is refused and the user declines windowed mode.
bool GLContextWindow::EnterFullscreen(int width, int height, int bits)
{
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = 148;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmBitsPerPel = static_cast<DWORD>(bits);
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) {
        m_holdsDisplayMode = true;
        return true;
    }

    if (MessageBoxA(NULL,
                    "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?",
                    "Vorn GL", MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
        m_fullscreen = false;
        return true;
    }
    MessageBoxA(NULL, "Program Will Now Close.", "ERROR", MB_OK | MB_ICONSTOP);
    return false;
}

// The creation steps after the window exists fail through here: teardown first,
// so the text names the creation step and not a teardown step.
bool GLContextWindow::FailCreate(const char* text)
{
    Kill();
    SetError(text);
    return false;
}

bool GLContextWindow::Create(const char* title, int width, int height, int bits, bool fullscreen, bool multitexture,
                             HINSTANCE instance, WNDPROC wndProc)
{
    m_askedWidth = width;
    m_askedHeight = height;
    m_creating = true;
    bool created = CreateSteps(title, width, height, bits, fullscreen, multitexture, instance, wndProc);
    m_creating = false;
    return created;
}

bool GLContextWindow::CreateSteps(const char* title, int width, int height, int bits, bool fullscreen,
                                  bool multitexture, HINSTANCE instance, WNDPROC wndProc)
{
    m_fullscreen = fullscreen;
    m_bits = bits;
    StoreTitle(title);
    m_wndProc = wndProc;
    m_hInstance = instance;

    HINSTANCE module = GetModuleHandleA(NULL);
    if (!RegisterWindowClass(module)) {
        SetError("Failed To Register The Window Class");
        return false;
    }
    m_holdsClass = true;
    m_classModule = module;
    if (m_fullscreen && !EnterFullscreen(width, height, bits))
        return false;

    DWORD exStyle;
    DWORD adjustStyle;
    if (m_fullscreen) {
        exStyle = WS_EX_APPWINDOW;
        adjustStyle = WS_POPUP;
        ShowCursor(FALSE);
        m_holdsCursor = true;
    } else {
        exStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
        adjustStyle = WS_OVERLAPPEDWINDOW;
    }

    RECT rect;
    rect.left = 0;
    rect.top = 0;
    rect.right = width;
    rect.bottom = height;
    AdjustWindowRectEx(&rect, adjustStyle, FALSE, exStyle);

    m_hWnd = CreateWindowExA(exStyle, kClassName, m_title, adjustStyle | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                             rect.right - rect.left, rect.bottom - rect.top, NULL, NULL, module, NULL);
    if (!m_hWnd)
        return FailCreate("Window Creation Error");

    if (!g_pixelFormatFilled) {
        FillPixelFormat(bits);
        g_pixelFormatFilled = true;
    }

    m_hDC = GetDC(m_hWnd);
    if (!m_hDC)
        return FailCreate("Can't Create A GL Device Context");
    int format = ChoosePixelFormat(m_hDC, &g_pixelFormat);
    if (format == 0)
        return FailCreate("Can't Find A Suitable PixelFormat");
    if (!SetPixelFormat(m_hDC, format, &g_pixelFormat))
        return FailCreate("Can't Set The PixelFormat");
    m_hRC = wglCreateContext(m_hDC);
    if (!m_hRC)
        return FailCreate("Can't Create A GL Rendering Context");
    if (!wglMakeCurrent(m_hDC, m_hRC))
        return FailCreate("Can't Activate The GL Rendering Context");

    ShowWindow(m_hWnd, SW_SHOW);
    SetForegroundWindow(m_hWnd);
    SetFocus(m_hWnd);
    // The window may have less client area than asked for: Win32 shrinks a new
    // overlapped window that would not fit the screen plus its frame. Viewport
    // and projection follow the area it has.
    RECT client;
    if (GetClientRect(m_hWnd, &client))
        Resize(client.right - client.left, client.bottom - client.top);
    else
        Resize(width, height);
    if (!SetGLDefaults())
        return FailCreate("Initialization Failed");

    if (!multitexture)
        return true;
    // PROC goes through void(*)(), the one function type every other converts to quietly.
    PROC entry = wglGetProcAddress("glMultiTexCoord2fARB");
    m_glMultiTexCoord2fARB = reinterpret_cast<MultiTexCoord2fProc>(reinterpret_cast<void (*)()>(entry));
    if (!m_glMultiTexCoord2fARB) {
        SetError("Could not init extensinos");
        return false;
    }
    m_multitextureReady = true;
    return true;
}

// Carries on past every failure. Each step gives back only what this object
// still holds and forgets it at once, so a second Kill changes nothing and
// reports nothing: no released handle goes to the platform again, the cursor
// counter is not raised twice, the class is not unregistered twice.
void GLContextWindow::Kill()
{
    if (m_holdsDisplayMode) {
        ChangeDisplaySettingsA(NULL, 0);
        m_holdsDisplayMode = false;
    }
    if (m_holdsCursor) {
        ShowCursor(TRUE);
        m_holdsCursor = false;
    }
    if (m_hRC) {
        if (!wglMakeCurrent(NULL, NULL))
            SetError("Release Of DC And RC Failed");
        if (!wglDeleteContext(m_hRC))
            SetError("Release Rendering Context Failed");
        m_hRC = NULL;
    }
    if (m_hDC) {
        if (!ReleaseDC(m_hWnd, m_hDC))
            SetError("Release Device Context Failed");
        m_hDC = NULL;
    }
    if (m_hWnd) {
        if (!DestroyWindow(m_hWnd))
            SetError("Could Not Release hWnd");
        m_hWnd = NULL;
    }
    // The class is unregistered for the module it was registered for: with a
    // caller's own instance the unregistration could never succeed, and the
    // next Create could not register the class again. A successful one keeps
    // m_hInstance: SetFullscreen hands it on. A failed one is not tried again:
    // the registration is no longer ours to end.
    if (m_holdsClass) {
        m_holdsClass = false;
        if (!UnregisterClassA(kClassName, m_classModule)) {
            SetError("Could Not Unregister Class");
            m_hInstance = NULL;
        }
    }
}

bool GLContextWindow::SetFullscreen(bool fullscreen)
{
    if (fullscreen == m_fullscreen)
        return fullscreen;
    Kill();
    return Create(m_title, m_askedWidth, m_askedHeight, m_bits, fullscreen, m_multitextureReady, m_hInstance,
                  m_wndProc);
}

const char* GLContextWindow::ErrorText() const
{
    return m_errorText;
}

void GLContextWindow::Swap()
{
    SwapBuffers(m_hDC);
}
