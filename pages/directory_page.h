// The directory page, and the default install directory under the system's
// program-files folder.
#pragma once

#include <windows.h>

#include <cstdint>

#include "system/status.h"

// ---- Set once at start-up from ReadShellVersion; read by
// ---- GetProgramFilesFolder. Major * 65536 + minor; 0 when unknown.
extern uint32_t ShellVersion;

// ---- Remembered by ShowDirectoryPage for its handler.
extern char *DirectoryBuffer;
extern int DirectoryBufferSize;

// Ok (Continue) or Back, with the edit box's text in `buffer`; the creation
// failure otherwise, with the buffer untouched.
Status ShowDirectoryPage(const char *text, char *buffer, int capacity);
LRESULT DirectoryPageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The chooser's callback: puts `path` into the page's edit box.
void OnDirectoryChosen(const char *path);

// The program-files folder followed by `suffix`. On a failure the buffer
// holds the folder alone (or "C:\Program Files").
Status GetDefaultDirectory(char *buffer, int capacity, const char *suffix);

// The program-files folder into a 260-byte buffer; "C:\Program Files" when
// the shell is too old or gives nothing. The status of the last shell call.
Status GetProgramFilesFolder(HWND owner, char *buffer);

// The version of the shell library `fileName` from the system directory,
// packed as major * 65536 + minor; 0 when it cannot be read.
uint32_t ReadShellVersion(const char *fileName);
