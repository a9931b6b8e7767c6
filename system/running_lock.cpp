#include "system/running_lock.h"

#include <windows.h>

bool TakeRunningLock(const char *name)
{
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    SetLastError(ERROR_SUCCESS);
    CreateMutexA(&inherited, FALSE, name);
    DWORD code = GetLastError();
    // Any other failure (no memory, no rights to the global namespace)
    // lets the run go on: it could not be told apart from no other run.
    return code != ERROR_ALREADY_EXISTS && code != ERROR_ACCESS_DENIED;
}
