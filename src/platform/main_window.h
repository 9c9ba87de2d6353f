#pragma once
// The application's main window as an opaque handle, for the parts of the core
// that hand it to modules outside the program (the scanner manager parents
// its dialogs to it). The program sets it while its main window exists.
using HWND = void*;

void VlmSetMainWindow(HWND hWnd);
HWND VlmGetMainWindow();
