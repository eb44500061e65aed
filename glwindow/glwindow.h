// glwindow.h: one OpenGL window with its rendering context.
//
// GLContextWindow registers the window class "OpenGL", creates one top-level
// window (windowed, or full screen in a display mode of its own), gives its
// device context a double-buffered RGBA pixel format with depth and stencil
// buffers, and makes a rendering context current on the calling thread. Kill
// takes it all down again.
//
//     GLContextWindow window;
//     if (!window.Create("Title", 640, 480, 32, false, false, hInstance, WndProc))
//         fail(window.ErrorText());            // names the step that failed
//     while (running) { draw with GL; window.Swap(); }
//     window.Kill();
//
//     case WM_SIZE:                            // in WndProc: every time
//         window.Resize(LOWORD(lParam), HIWORD(lParam));
//
// The object never sees the window's messages: viewport, projection and
// m_width/m_height follow the window only as far as your procedure hands each
// WM_SIZE to Resize.
//
// Your procedure also gets the keyboard and the mouse as Win32 sends them
// (WM_KEYDOWN, TranslateMessage's WM_CHAR, WM_LBUTTONDOWN, WM_MOUSEWHEEL, ...),
// and the program can call the clock (GetTickCount, QueryPerformanceCounter),
// Sleep, GetMessageA and SetWindowTextA, on every platform the object builds
// for: on Windows through the real <windows.h>; on Linux (X11 and Wayland) and
// in the browser through Umbracast's own layer, which declares in win32_sdl.h
// all it offers. On Wayland screen coordinates are the layer's own idea (no
// program learns where its window is). In the browser the canvas takes the
// keys while it has the focus (the browser keeps some for itself), the mouse
// over it, and the caption is the page's title. The layer has no GDI drawing or WM_PAINT, menus,
// dialogs, child windows, timers, clipboard or IME; code that uses them builds
// on Windows only. The README's library section has the table.
//
// One window at a time per process: the class stays registered from Create to
// Kill, and a Create in between, on this object or another, fails with
// "Failed To Register The Window Class".
//
// Errors: calls that can fail return false and copy a text into ErrorText();
// each failure replaces it, success never clears it. No call shows a message
// box except Create on a refused full-screen mode. Nothing throws.
//
// Threads: call everything on the thread that called Create. The context is
// current there, and the window procedure runs there too.
//
// The destructor releases nothing: window, contexts, class and display mode
// outlive the object unless Kill ran.
#pragma once

#include "win32.h"

#include <GL/gl.h>

class GLContextWindow {
public:
    typedef void(APIENTRY* MultiTexCoord2fProc)(GLenum target, GLfloat s, GLfloat t);

    // Holds nothing yet: no window, no context, no class; ErrorText() is "".
    GLContextWindow();
    // Releases nothing (see above): call Kill first.
    ~GLContextWindow();

    // Creates the window and makes its context current.
    //
    // title:        the caption; the first 255 characters are kept. May be m_title.
    // width/height: the client area in pixels (in full screen also the mode).
    // bits:         colour bits asked for. The first Create in the process that
    //               gets as far as a window fixes the pixel-format request for
    //               every later one (bits colour, 16 depth, 8 stencil bits,
    //               double-buffered RGBA); later values of bits only choose the
    //               full-screen mode. The system grants its closest format: read
    //               GL_RED_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS for what you got
    //               (Mesa's software GL: 8 bits a channel, 24 depth, 8 stencil,
    //               whatever bits is).
    // fullscreen:   switch the display to width x height at bits per pixel and
    //               cover the screen with a pop-up window, cursor hidden.
    // multitexture: also look up glMultiTexCoord2fARB (see the extension below).
    // instance:     your module (WinMain's hInstance); stored in m_hInstance
    //               and handed on by SetFullscreen. The class and the window
    //               belong to the running program's module (GetModuleHandleA),
    //               which Kill unregisters the class for.
    // wndProc:      the window procedure of the class. It gets messages already
    //               inside Create (WM_CREATE, the first WM_SIZE, activation),
    //               before the context is current: GL calls there do nothing.
    //
    // On success the window is shown, in the foreground and has the keyboard
    // focus; the context is current; Resize with the client area the window
    // got (less than width x height when the screen plus the frame cannot hold
    // a windowed window of that size) and SetGLDefaults have run, so depth
    // testing is on (GL_LEQUAL) and GL_MODELVIEW is the current matrix.
    // Returns true.
    //
    // A refused full-screen mode asks the user in a modal box, and Create waits
    // for the answer: "The Requested Fullscreen Mode Is Not Supported By\nYour
    // Video Card. Use Windowed Mode Instead?" (caption "Vorn GL", Yes/No). Yes
    // goes on windowed (m_fullscreen becomes false). No shows "Program Will Now
    // Close." (caption "ERROR", OK) and returns false with ErrorText()
    // unchanged and the class still registered (Kill unregisters it).
    //
    // Returns false, with ErrorText():
    //   "Failed To Register The Window Class"   a window of this class is still
    //                                           alive, or registration failed;
    //                                           nothing else was done
    //   "Window Creation Error", "Can't Create A GL Device Context",
    //   "Can't Find A Suitable PixelFormat", "Can't Set The PixelFormat",
    //   "Can't Create A GL Rendering Context",
    //   "Can't Activate The GL Rendering Context", "Initialization Failed"
    //                                           that step failed; what was made
    //                                           so far is torn down as by Kill,
    //                                           and the text still names the
    //                                           creation step if a teardown
    //                                           step failed too
    //   "Could not init extensinos"             (sic) multitexture was asked for
    //                                           and the entry point is missing:
    //                                           the window and context are
    //                                           fully made and usable,
    //                                           m_glMultiTexCoord2fARB is null
    // A failed Create keeps title, mode, bits, instance and procedure stored.
    bool Create(const char* title, int width, int height, int bits, bool fullscreen, bool multitexture,
                HINSTANCE instance, WNDPROC wndProc);

    // Takes everything down, in this order: the display mode of full screen
    // back to the system's settings and the cursor shown; the context detached
    // and deleted; the device context released; the window destroyed (its
    // procedure gets WM_DESTROY); the class unregistered. Carries on past each
    // failure; ErrorText() then names the last one that failed:
    // "Release Of DC And RC Failed", "Release Rendering Context Failed",
    // "Release Device Context Failed", "Could Not Release hWnd",
    // "Could Not Unregister Class". Without failures the text stays as it was.
    // Gives back only what the object still holds: a second Kill, or one
    // without Create, does nothing. Keeps the title, size, bits, mode and
    // procedure, so that SetFullscreen can create the window again.
    void Kill();

    // Switches between windowed and full screen by Kill and Create: the new
    // window has the stored title and bits, the stored instance and procedure,
    // and looks the extension up again only if an earlier look-up found it.
    // Its size is the one last given to Resize after a Create returned (your
    // WM_SIZE on the user's resize, or your own call); without one since, the
    // size Create was asked for. A size the system imposed while Create made
    // the window (a windowed window shrunk to fit the screen) is not asked for
    // again, so full screen, windowed and full screen on a screen of exactly
    // that size keeps asking for the screen's own mode. Returns what that
    // Create returns (boxes of a refused mode included).
    // Asked for the mode already in force it does nothing and returns the
    // request itself: false for windowed, although nothing failed.
    bool SetFullscreen(bool fullscreen);

    // The text of the most recent failure ("" before the first one). Points
    // into the object, 255 characters at most.
    const char* ErrorText() const;

    // Presents the back buffer (SwapBuffers on m_hDC). Without a window it
    // presents nothing.
    void Swap();

    // Fits GL to a client area of width x height: a height of 0 counts as 1
    // (a width of 0 stays 0). Sets the viewport to (0, 0, width, height),
    // stores m_width and m_height (outside Create also as the size the next
    // SetFullscreen asks for), replaces the projection matrix with
    // gluPerspective(45, width / height, 0.1, 100) and leaves GL_MODELVIEW the
    // current matrix without resetting it. The GL calls need the context
    // current; the size is stored either way.
    void Resize(int width, int height);

    // Smooth shading, clear colour (0, 0, 0, 0.5), clear depth 1, depth test on
    // with GL_LEQUAL, perspective-correction hint GL_NICEST. Needs the context
    // current. Returns true.
    bool SetGLDefaults();

    // Public to read, not to write: the handles for your own platform calls,
    // the client size last given to Resize, the mode in force.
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
    // The extension: true and the entry point set once a look-up found it.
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
    // The size SetFullscreen asks for: Create's request, then every Resize
    // made while no Create runs. Resizes inside Create follow what the system
    // gave the new window and leave it alone.
    int m_askedWidth;
    int m_askedHeight;
    bool m_creating;

    void SetError(const char* text);
    void StoreTitle(const char* title);
    bool RegisterWindowClass(HINSTANCE module);
    bool EnterFullscreen(int width, int height, int bits);
    bool FailCreate(const char* text);
    bool CreateSteps(const char* title, int width, int height, int bits, bool fullscreen, bool multitexture,
                     HINSTANCE instance, WNDPROC wndProc);
};
