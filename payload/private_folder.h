// The security of the folder that holds the uninstaller's temporary copy.
// The copy runs elevated: whoever could change it, or the folder it runs
// from, between its writing and its start would run their code elevated.
#pragma once

#include <windows.h>

// A new security descriptor that gives the system and the administrators
// full control of a folder and of everything made in it, and nobody else
// any access; nothing is inherited from the folder above. Null, with the
// system's code in GetLastError, when it cannot be built; free it with
// LocalFree.
PSECURITY_DESCRIPTOR MakePrivateFolderDescriptor();
