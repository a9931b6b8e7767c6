// The directory chooser: a popup owned by the directory page, which it
// disables while it is open. It has no loop of its own; the page loop
// serves it.
#pragma once

#include <windows.h>

#include "chooser/chooser_path.h"
#include "chooser/owner_drawn.h"
#include "system/status.h"

// Called with the chosen directory when the user confirms it.
using ChooserCallbackFunction = void (*)(const char *path);

// ---- Written by OpenDirectoryChooser and the chooser's handlers; the
// ---- window is read by the chooser's controls.
extern HWND ChooserWindow;
extern HWND ChooserOwner;
// The current directory, and the number of its components below the drive
// root: the list's item at that index is the current directory.
extern char ChooserPath[ChooserPathSize];
extern int ChooserDepth;
extern ChooserCallbackFunction ChooserCallback;

// The list's items are indented this many pixels per path level.
constexpr int ChooserIndentStep = 8;

// Opens the chooser on `start`; Ok, or the creation failure with the owner
// left enabled.
Status OpenDirectoryChooser(HWND owner, const char *start, ChooserCallbackFunction callback);

LRESULT ChooserHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// OK and Cancel: closes the chooser (OK hands ChooserPath to the callback)
// and claims the command; anything else is left unclaimed.
void CloseChooser(WPARAM wParam, LPARAM lParam, int *claimed);

// One item per drive, the start path's drive selected (else the first).
void FillDriveCombo(const char *start);
// Adds the items of `path` and, after them, its listable subdirectories to
// the empty list. Ok, or the listing's failure with only the path items.
Status FillDirectoryList(const char *path);

// The selection callbacks of the list and of the drive combo box.
Status OnDirectoryItem(int event, HWND window, int userValue, int index);
Status OnDriveChosen(int event, HWND window, int userValue, int index);
