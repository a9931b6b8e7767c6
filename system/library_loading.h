// Where the program's code may come from.
#pragma once

// Restricts the DLL search of every later load, the system's own delayed
// loads included, to the system directory. Called first thing in WinMain.
// Systems without SetDefaultDllDirectories (before the 2012 update of
// Windows 7) keep their default search; the call is looked up at run time
// so that they still start.
void RestrictLibraryLoading();

// The shell library, which the programs load by its full path for the
// functions that not every system has.
inline constexpr char ShellLibraryFile[] = "Shell32.dll";

// The function `name` of the library `fileName` loaded by its full path in
// the system directory (a library already loaded is only counted once
// more); null when either cannot be found. The library stays loaded.
void *SystemLibraryFunction(const char *fileName, const char *name);
