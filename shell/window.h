// The window class "Install", the main window and the dispatcher.
#pragma once

#include <windows.h>

#include "system/status.h"

// A window's message handler: the shape of a window procedure.
using Handler = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Written by CreateMainWindow; read by the windows and message boxes
// ---- it owns.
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

// Gives `window`, a dialog of the class "Install", the handler of its later
// messages. Each window's creator calls it as soon as the window exists; the
// handler is kept in the dialog's user slot, so the dispatcher needs to know
// no window by name. Messages before it (the creation's) get default
// dialog processing.
void SetWindowHandler(HWND window, Handler handler);

LRESULT CALLBACK InstallWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MainWindowHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Asks "Do you want to stop installation?"; Yes posts the quit message.
void ConfirmCancel(HWND owner);

void SetItemText(HWND dialog, int controlId, const char *text);
// The text is cut to fit `capacity` bytes.
void GetItemText(HWND dialog, int controlId, char *buffer, int capacity);
