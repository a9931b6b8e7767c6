// The window class "Install", the main window and the dispatcher.
#pragma once

#include <windows.h>

#include "system/status.h"

// A window's message handler: the shape of a window procedure.
using Handler = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Written at start-up by the program entry and CreateMainWindow;
// ---- read by everything that creates a window.
extern HINSTANCE AppInstance;
extern HWND MainWindow;
// ---- Set by the install script once the install has committed; read by
// ---- the main window's close box, which then has nothing to stop.
extern bool InstallComplete;

// Also the main dialog's template name and the title of the program's
// message boxes: one text for all of them.
inline constexpr char InstallClassName[] = "Install";

// Registers the class "Install". 0 on success; 1 on failure, which the
// caller reports.
int RegisterInstallClass();

// Creates the hidden main window; MainWindow is set on success.
Status CreateMainWindow();

LRESULT CALLBACK InstallWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MainWindowHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Asks "Do you want to stop installation?"; Yes posts the quit message.
void ConfirmCancel(HWND owner);
