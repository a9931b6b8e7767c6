// The error page: a popup over the main window that shows the error report
// and offers Cancel, Continue (retry) and Back.
#pragma once

#include <windows.h>

#include "system/status.h"

// ---- Written by ShowErrorPage and ErrorPageHandler; read by ShowErrorPage.
extern HWND ErrorWindow;
extern Status ErrorPageResult;

// Ok for Ok, without showing anything. For a failure: Retry or Back as the
// user chose, Cancelled when the user stopped the installer (Cancel or the
// close box, answered Yes), or the given status when the page cannot be
// created; the caller then ends the flow.
Status ShowErrorPage(Status status);

LRESULT ErrorPageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
