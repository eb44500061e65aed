// The explorer: the demo's scene drawn by the demo's own passes, paused,
// stepped, turned and looked into between its passes, with the light moved.
// What the user can change is one plain value (ExplorerState) and pure
// functions from a state and a key or a drag to the next one; DrawView draws
// the view a state asks for with the demo's passes and the shared pass views.
#pragma once

#include "win32.h"

#include <string>

// The views over the frame: none, the stencil buffer in false colour, the
// faces of the flattened cube on each pixel in false colour.
enum ExplorerMap { kMapNone, kMapStencil, kMapFaces };

// The frames of one turn: the demo's angle is back at 0 after 450 steps of 0.8
// degrees, so frame 452 looks like frame 1.
const int kTurnFrames = 451;
// The frame docs/technique.md's pictures show.
const int kTechniqueFrame = 60;
// The light in hundredths of a unit, so that steps add up exactly and the
// start is the scene's own light (2, 3.1, 2).
const int kLightStart[3] = {200, 310, 200};
const int kLightSideStep = 25; // left/right and nearer/farther
const int kLightHeightStep = 10; // up/down
// Where the light may go: above the floor (a light on it or below it casts no
// shadow onto it, and its matrix has no inverse), and not so far out that
// the shadow leaves the picture.
const int kLightLowest = 10;
const int kLightHighest = 2000;
const int kLightFarthestSide = 1000;
// The cube, edge 2 around (0, 2, 0), turns about the vertical axis only, so
// its highest point stays at y = 3 through the whole turn. A light at that
// height or below has cube points level with it or above it, which the planar
// projection throws to the far side of the light or to infinity.
const int kCubeTop = 300;
// Horizontal drag distance, in pixels, of one step of the spin.
const int kDragPixelsPerStep = 2;

struct ExplorerState {
    int m_frame = 1;         // the frame shown, 1 .. kTurnFrames, as the demo counts them
    bool m_running = true;   // the frame advances once each drawn frame
    int m_lastPass = 3;      // 0 mark, 1 paint, 2 shadow, 3 cube: the colour buffer after it
    ExplorerMap m_map = kMapNone;
    bool m_shadowStencilTest = true;
    int m_light[3] = {kLightStart[0], kLightStart[1], kLightStart[2]};
    // Why the last move of the light was not made ("" when it was).
    std::string m_refused;
    bool m_quit = false;
};

// What a key press (a virtual key) does; keys without a meaning change nothing.
ExplorerState PressKey(const ExplorerState& state, UINT virtualKey);
// A drag of the given horizontal distance, in pixels, turns the cube: one step
// of the spin each kDragPixelsPerStep pixels, to the right forwards; it pauses.
ExplorerState Drag(const ExplorerState& state, int pixels);
// The next drawn frame: one step on when running.
ExplorerState Advance(const ExplorerState& state);

// The light as the scene uses it (a point: w = 1).
void LightPosition(const ExplorerState& state, float light[4]);
// True when the light is at or below the cube's highest point.
bool LightTooLow(const ExplorerState& state);
// g_angle as it stands before the state's frame is drawn.
float AngleBefore(const ExplorerState& state);
// The angle the state's frame is drawn at.
float FrameAngle(const ExplorerState& state);

// The window's caption: what is shown, the light and its warning or the
// refused move, then the keys.
std::string Caption(const ExplorerState& state);
// The keys and drags, one line.
extern const char kLegend[];
// Printed once at the start: the keys one a line.
extern const char kLegendLines[];

// Draws the state's view into the back buffer of the current window, the
// shadow matrix made from its light; the caller swaps. Needs InitScene done.
void DrawView(const ExplorerState& state, int width, int height);

// The explorer's window, its scene and its state as at the start; false when
// the window could not be made (g_window->ErrorText() says why).
bool StartExplorer(HINSTANCE hInstance);
// One turn of the loop: one message handled, or else the view drawn and
// presented when the spin runs or anything changed, or else (wait true) a wait
// for the next message. False once WM_QUIT is taken (msg holds it).
bool StepExplorer(bool wait, MSG* msg);
// The scene's textures and the window gone; g_window stays for another start.
void EndExplorer();
const ExplorerState& CurrentExplorerState();
