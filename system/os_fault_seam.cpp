#include "system/os_fault_seam.h"

#include <cstdlib>
#include <cstring>

static constexpr char FaultVariable[] = "INSTALLER_FAULT";

// The next '|'-separated field of `text`, cut off with a NUL; null when
// there is none.
static char *NextField(char **text)
{
    char *field = *text;
    if (!field)
        return nullptr;
    char *bar = strchr(field, '|');
    if (bar)
        *bar++ = '\0';
    *text = bar;
    return field;
}

bool InjectedFault(const char *callName, const char *detail, LONG *code)
{
    // The seam must not disturb the last error code its wrapper reports.
    DWORD lastError = GetLastError();
    char setting[600];
    DWORD length = GetEnvironmentVariableA(FaultVariable, setting, sizeof setting);
    bool inject = false;
    if (length > 0 && length < sizeof setting) {
        char *rest = setting;
        char *call = NextField(&rest);
        char *name = NextField(&rest);
        char *number = NextField(&rest);
        char *file = rest;
        inject = call && name && number && file && strcmp(call, callName) == 0 &&
                 strcmp(name, detail ? detail : "") == 0 && GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES;
        if (inject)
            *code = strtol(number, nullptr, 10);
    }
    SetLastError(lastError);
    return inject;
}

void PauseAtStep()
{
    static long steps = 0;
    DWORD lastError = GetLastError();
    char setting[300];
    DWORD length = GetEnvironmentVariableA("INSTALLER_PAUSE", setting, sizeof setting);
    if (length > 0 && length < sizeof setting) {
        char *rest = setting;
        char *number = NextField(&rest);
        if (rest && strtol(number, nullptr, 10) == ++steps) {
            HANDLE marker = CreateFileA(rest, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (marker != INVALID_HANDLE_VALUE)
                CloseHandle(marker);
            Sleep(INFINITE);
        }
    }
    SetLastError(lastError);
}

void WaitAtPoint(const char *point, const char *detail)
{
    char setting[300];
    DWORD length = GetEnvironmentVariableA("INSTALLER_FAULT_WAIT", setting, sizeof setting);
    if (length == 0 || length >= sizeof setting)
        return;
    char *rest = setting;
    char *name = NextField(&rest);
    if (!rest || strcmp(name, point) != 0)
        return;
    HANDLE marker = CreateFileA(rest, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker == INVALID_HANDLE_VALUE)
        return;
    DWORD written;
    WriteFile(marker, detail, static_cast<DWORD>(strlen(detail)), &written, nullptr);
    CloseHandle(marker);
    while (GetFileAttributesA(rest) != INVALID_FILE_ATTRIBUTES)
        Sleep(20);
}
