// GLContextWindow: one top-level window with a double-buffered RGBA pixel
// format (depth and stencil), its GL rendering context made current, and the
// teardown that undoes it all. Relies on the Win32 API (real or our stand-in);
// keeps no state outside the object except the shared pixel-format request.
#pragma once

#include "win32.h"

#include <GL/gl.h>

class GLContextWindow {
public:
    typedef void(APIENTRY* MultiTexCoord2fProc)(GLenum target, GLfloat s, GLfloat t);

    GLContextWindow();
    ~GLContextWindow();

    bool Create(const char* title, int width, int height, int bits, bool fullscreen, bool multitexture,
                HINSTANCE instance, WNDPROC wndProc);
    void Kill();
    bool SetFullscreen(bool fullscreen);
    const char* ErrorText() const;
    void Swap();

    void Resize(int width, int height);
    bool SetGLDefaults();

    // Fields stay public: the window procedure, the frame and the tests read them.
    HWND m_hWnd;
    bool m_fullscreen;
    int m_width;
    int m_height;
    int m_bits;
    HDC m_hDC;
    HGLRC m_hRC;
    HINSTANCE m_hInstance;
    WNDPROC m_wndProc;
    char m_title[256];
    char m_errorText[256];
    bool m_multitextureReady;
    MultiTexCoord2fProc m_glMultiTexCoord2fARB;

private:
    // What this object still holds of the system's state besides its handles,
    // so that Kill gives back each thing once and a second Kill does nothing.
    bool m_holdsClass;
    // The module the class was registered for: the running program's, which
    // differs from m_hInstance when a caller hands in an instance of its own.
    HINSTANCE m_classModule;
    bool m_holdsDisplayMode;
    bool m_holdsCursor;

    void SetError(const char* text);
    void StoreTitle(const char* title);
    bool RegisterWindowClass(HINSTANCE module);
    bool EnterFullscreen(int width, int height, int bits);
    bool FailCreate(const char* text);
};
