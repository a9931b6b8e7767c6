// The module instance of the running program.
#pragma once

#include <windows.h>

// ---- Written at start-up by WinMain; read by everything that creates a
// ---- window or loads a resource of the program.
extern HINSTANCE AppInstance;
