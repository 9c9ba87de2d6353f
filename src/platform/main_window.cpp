/*
 * Holds one process-wide window handle, null until it is set.
 */
#include "platform/main_window.h"

namespace {
HWND g_hMainWindow = nullptr;
}

void VlmSetMainWindow(HWND hWnd)
{
    g_hMainWindow = hWnd;
}

HWND VlmGetMainWindow()
{
    return g_hMainWindow;
}
