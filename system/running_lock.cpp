#include "system/running_lock.h"

#include <windows.h>

// A constant: as a local, GCC would copy it from a template at each call
// (22 bytes more code).
static const SECURITY_ATTRIBUTES Inherited = {sizeof Inherited, nullptr, TRUE};

bool TakeRunningLock(const char *name)
{
    SetLastError(ERROR_SUCCESS);
    // The system only reads the attributes.
    CreateMutexA(const_cast<SECURITY_ATTRIBUTES *>(&Inherited), FALSE, name);
    DWORD code = GetLastError();
    // Any other failure (no memory, no rights to the global namespace)
    // lets the run go on: it could not be told apart from no other run.
    return code != ERROR_ALREADY_EXISTS && code != ERROR_ACCESS_DENIED;
}
