// The names of the keyboard and mouse messages, for the tests and probes that
// print or compare what a window procedure hears; null for any other message.
// Header-only: probes that are no GoogleTest programs include it too.
#pragma once

#include "win32.h"

inline const char* KeyMessageName(UINT message)
{
    switch (message) {
    case WM_KEYDOWN:
        return "WM_KEYDOWN";
    case WM_KEYUP:
        return "WM_KEYUP";
    case WM_CHAR:
        return "WM_CHAR";
    case WM_SYSKEYDOWN:
        return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP:
        return "WM_SYSKEYUP";
    case WM_SYSCHAR:
        return "WM_SYSCHAR";
    default:
        return nullptr;
    }
}

inline const char* MouseMessageName(UINT message)
{
    switch (message) {
    case WM_MOUSEMOVE:
        return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN:
        return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
        return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK:
        return "WM_LBUTTONDBLCLK";
    case WM_RBUTTONDOWN:
        return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP:
        return "WM_RBUTTONUP";
    case WM_RBUTTONDBLCLK:
        return "WM_RBUTTONDBLCLK";
    case WM_MBUTTONDOWN:
        return "WM_MBUTTONDOWN";
    case WM_MBUTTONUP:
        return "WM_MBUTTONUP";
    case WM_MBUTTONDBLCLK:
        return "WM_MBUTTONDBLCLK";
    case WM_XBUTTONDOWN:
        return "WM_XBUTTONDOWN";
    case WM_XBUTTONUP:
        return "WM_XBUTTONUP";
    case WM_XBUTTONDBLCLK:
        return "WM_XBUTTONDBLCLK";
    case WM_MOUSEWHEEL:
        return "WM_MOUSEWHEEL";
    case WM_MOUSEHWHEEL:
        return "WM_MOUSEHWHEEL";
    default:
        return nullptr;
    }
}
