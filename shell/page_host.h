// Wizard pages as modeless children of the main window, and the program's
// one message loop.
#pragma once

#include <windows.h>

#include "shell/window.h"
#include "system/status.h"

// ---- Written by BeginPage and EndPage (RunFlag also by the error page and
// ---- the final shutdown); read by the pages and RunPageLoop.
extern HWND CurrentPage;
extern int RunFlag;
// Written by the page's handler as the page ends: Ok or Back.
extern Status PageResult;

// Creates the page from its template as a child of the main window, with
// `handler` for its messages and the ids of its forward and back buttons
// for PageButtonHandler (0: no back button). Ok with CurrentPage and
// RunFlag set; otherwise the creation failure, with RunFlag untouched.
Status BeginPage(const char *templateName, Handler handler, int forwardId, int backId);

// Destroys the current page and clears the page state.
void EndPage();

// RunFlag of a page whose caller must act before the process ends: the
// quit message ends the loop and comes back to the caller.
constexpr int RunFlagQuitReturns = 2;

// Runs the message loop until the page ends. Ends the process with the quit
// message's exit code when it arrives while RunFlag is 1, and returns with
// RunFlag still RunFlagQuitReturns when it arrives in that state.
void RunPageLoop();

// Focuses the control `focusId` of the current page, runs the page and
// returns how it ended (PageResult).
Status RunPage(int focusId);

// The handler of a page whose commands are its buttons: the forward one
// ends the page with Ok, the back one with Back, Cancel asks whether to
// stop. A disabled button does nothing: Wine, and a program sending
// BM_CLICK, click one.
LRESULT PageButtonHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The status of giving the control the focus.
Status FocusItem(HWND dialog, int controlId);

// The first rule of every page handler: only commands from a control count.
inline bool IsControlCommand(UINT message, LPARAM lParam)
{
    return message == WM_COMMAND && lParam != 0;
}
