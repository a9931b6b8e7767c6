// The directory chooser: a popup owned by the directory page.
#pragma once

#include <windows.h>

#include "system/status.h"

// Called with the chosen directory when the user confirms it.
using ChooserCallbackFunction = Status (*)(const char *path);

// ---- Written by OpenDirectoryChooser and the chooser's handler; read by the
// ---- dispatcher.
extern HWND ChooserWindow;

// Opens the chooser on `start`; Ok, or the creation failure.
Status OpenDirectoryChooser(HWND owner, const char *start, ChooserCallbackFunction callback);

LRESULT ChooserHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
