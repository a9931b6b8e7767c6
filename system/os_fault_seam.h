// A fault seam for the tests, compiled only into the test copy of the
// installer (INSTALLER_FAULT_SEAM), never into the shipped one. It lets a
// test make a wrapper's system call fail as if the system had refused it,
// where nothing outside the program can make the system refuse.
//
// The environment variable INSTALLER_FAULT holds "call|detail|code|file":
// the wrapper for `call` whose detail is `detail` fails with `code` (without
// making the call) for as long as `file` does not exist.
#pragma once

#include <windows.h>

// The variable INSTALLER_PAUSE holds "step|file": the wrappers that change
// something count their calls, and the call numbered `step` (from 1)
// creates `file` and waits for ever instead, so that a test can end the
// process at that point.
void PauseAtStep();

// The variable INSTALLER_FAULT_WAIT holds "point|file": at that point of
// the program, WaitAtPoint writes `detail` into `file` and waits until the
// test deletes it, so that a test can act while the program stands there
// and then let it go on.
void WaitAtPoint(const char *point, const char *detail);

// True, with the code to report in *code, when the call is to fail now.
bool InjectedFault(const char *callName, const char *detail, LONG *code);
