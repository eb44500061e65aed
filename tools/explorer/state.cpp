// The explorer's state and what keys and drags do to it: no GL, no window.
#include "explorer.h"

#include "app.h"

#include <cstdio>
#include <cstdlib>

// Caption appends this to the window title. Both legends spell out the keys and step sizes by
// hand, so a change in PressKey or to the step constants has to be repeated here.
const char kLegend[] = "Space pause, N/B or drag: step, 1-4 pass, S stencil, F faces, T stencil test, "
                       "arrows/PgUp/PgDn light, Home frame 60, R reset, Esc quit";
const char kLegendLines[] = "Space          pause or resume the spin\n"
                            "N, B           one step (0.8 degrees) on, one back; pauses\n"
                            "drag (left)    turn the cube, a step each 2 pixels; pauses\n"
                            "1 2 3 4        the colour buffer after mark, paint, shadow, cube\n"
                            "S              the stencil buffer in false colour (0, 1, 2) over the frame\n"
                            "F              the faces of the flattened cube on each pixel\n"
                            "T              the stencil test of the shadow pass off or on\n"
                            "Left, Right    the light along x; Up, Down: along z (away, nearer)\n"
                            "PgUp, PgDn     the light up or down\n"
                            "Home           frame 60 (the technique page's), paused\n"
                            "R              everything as at the start\n"
                            "Esc            quit\n";

namespace {

// Brings a frame number back into 1 .. kTurnFrames. Adding a whole turn before the remainder keeps
// a step back from going negative: 0 becomes 450 % 451 + 1 = 451, and 452 becomes 902 % 451 + 1 =
// 1.
int Wrap(int frame)
{
    return (frame - 1 + kTurnFrames) % kTurnFrames + 1;
}

// Moves one coordinate of the light by delta, or says why it does not.
ExplorerState MoveLight(ExplorerState state, int axis, int delta)
{
    // Axis 1 is the height, 0 and 2 the sides. The limits themselves are allowed, and a move past
    // one is dropped whole rather than clamped: from 310, thirty steps down reach 10, and the
    // next, to 0, is refused with the light left at 10.
    const int moved = state.m_light[axis] + delta;
    if (axis == 1 && moved < kLightLowest)
        state.m_refused = "the light stays above the floor: not moved";
    else if (axis == 1 && moved > kLightHighest)
        state.m_refused = "the light goes no higher: not moved";
    else if (axis != 1 && std::abs(moved) > kLightFarthestSide)
        state.m_refused = "the light goes no farther out: not moved";
    else
        state.m_light[axis] = moved;
    return state;
}

} // namespace

ExplorerState PressKey(const ExplorerState& current, UINT virtualKey)
{
    ExplorerState state = current;
    // A refusal lasts only until the next key that has a meaning; MoveLight, working on this
    // cleared copy, may set a new one.
    state.m_refused.clear();
    switch (virtualKey) {
    case VK_SPACE:
        state.m_running = !state.m_running;
        break;
    case 'N':
    case 'B':
        state.m_running = false;
        state.m_frame = Wrap(state.m_frame + (virtualKey == 'N' ? 1 : -1));
        break;
    case '1':
    case '2':
    case '3':
    case '4':
        // Digit keys have their character codes as virtual keys, so '1' .. '4' become passes 0 ..
        // 3, the range Caption and DrawView rely on.
        state.m_lastPass = static_cast<int>(virtualKey - '1');
        break;
    case 'S':
        // One field holds the map, so S while the faces are shown switches straight to the stencil
        // map, and a second S returns to the plain frame.
        state.m_map = state.m_map == kMapStencil ? kMapNone : kMapStencil;
        break;
    case 'F':
        state.m_map = state.m_map == kMapFaces ? kMapNone : kMapFaces;
        break;
    case 'T':
        state.m_shadowStencilTest = !state.m_shadowStencilTest;
        break;
    case VK_LEFT:
    case VK_RIGHT:
        return MoveLight(state, 0, virtualKey == VK_LEFT ? -kLightSideStep : kLightSideStep);
    case VK_UP:
    case VK_DOWN:
        return MoveLight(state, 2, virtualKey == VK_UP ? -kLightSideStep : kLightSideStep);
    case VK_PRIOR:
    case VK_NEXT:
        return MoveLight(state, 1, virtualKey == VK_PRIOR ? kLightHeightStep : -kLightHeightStep);
    case VK_HOME:
        state.m_frame = kTechniqueFrame;
        state.m_running = false;
        break;
    case 'R':
        state = ExplorerState();
        break;
    case VK_ESCAPE:
        state.m_quit = true;
        break;
    default:
        // Puts back the message cleared above, so that a key without a meaning leaves the whole
        // state as it was.
        state.m_refused = current.m_refused;
        break;
    }
    return state;
}

// Pauses even when the distance is too short for a step. The window procedure passes whole
// multiples of kDragPixelsPerStep and keeps the remainder itself, so the division here loses
// nothing.
ExplorerState Drag(const ExplorerState& current, int pixels)
{
    ExplorerState state = current;
    state.m_running = false;
    // Steps rounded towards zero; a shorter drag waits for the next.
    state.m_frame = Wrap(state.m_frame + pixels / kDragPixelsPerStep);
    return state;
}

// A paused state comes back unchanged, which lets the loop call this after each draw without
// checking.
ExplorerState Advance(const ExplorerState& current)
{
    ExplorerState state = current;
    if (state.m_running)
        state.m_frame = Wrap(state.m_frame + 1);
    return state;
}

void LightPosition(const ExplorerState& state, float light[4])
{
    for (int axis = 0; axis < 3; ++axis)
        light[axis] = static_cast<float>(state.m_light[axis]) / 100.0f;
    light[3] = 1.0f;
}

bool LightTooLow(const ExplorerState& state)
{
    // Level with the top already counts as too low: the starting height of 310 passes, and one
    // PgDn to 300 brings the warning. This only feeds the caption; MoveLight still lets the light
    // go down to kLightLowest.
    return state.m_light[1] <= kCubeTop;
}

// Repeats the additions from 0 instead of multiplying, so the float carries the same accumulated
// rounding as an angle stepped frame by frame. Frame 1 takes no steps and frame 60 takes 59; the
// cost is at most 450 calls.
float AngleBefore(const ExplorerState& state)
{
    float angle = 0.0f;
    for (int frame = 1; frame < state.m_frame; ++frame)
        angle = NextAngle(angle);
    return angle;
}

float FrameAngle(const ExplorerState& state)
{
    // One step beyond AngleBefore, since the angle moves on before the cube is drawn: frame 60 is
    // shown at 60 steps of 0.8, or 48 degrees.
    return NextAngle(AngleBefore(state));
}

std::string Caption(const ExplorerState& state)
{
    // Indexed directly by m_lastPass and m_map, so the order has to follow the pass numbers and
    // the ExplorerMap values.
    static const char* const kPassNames[4] = {"after mark", "after paint", "after shadow", "whole frame"};
    static const char* const kMapNames[3] = {"", ", stencil map", ", faces per pixel"};
    float light[4];
    LightPosition(state, light);
    // While the spin runs the caption stays as it is from frame to frame.
    char shown[64] = "running";
    if (!state.m_running)
        std::snprintf(shown, sizeof shown, "frame %d (%.1f deg), paused", state.m_frame,
                      static_cast<double>(FrameAngle(state)));
    char text[512];
    std::snprintf(text, sizeof text, "Umbracast explorer: %s, %s%s%s, light (%.2f, %.2f, %.2f)", shown,
                  kPassNames[state.m_lastPass], kMapNames[state.m_map],
                  state.m_shadowStencilTest ? "" : ", shadow without stencil test", static_cast<double>(light[0]),
                  static_cast<double>(light[1]), static_cast<double>(light[2]));
    // From here on a std::string, so the warning, the refusal and the legend are not bound by the
    // fixed buffer.
    std::string caption = text;
    if (LightTooLow(state))
        caption += " - light at or below the cube's top (y 3): this planar shadow is wrong";
    if (!state.m_refused.empty())
        caption += " - " + state.m_refused;
    return caption + " | " + kLegend;
}
