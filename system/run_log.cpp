#include "system/run_log.h"

#include <windows.h>

// Null while there is no log. Written to directly, not through the Os
// wrappers: a failed write must never replace the failure that the error
// record holds.
static HANDLE RunLogFile;

void OpenRunLog(const char *path)
{
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        RunLogFile = file;
}

void RunLog(const char *format, ...)
{
    if (!RunLogFile)
        return;
    // wvsprintf writes at most 1024 characters and its terminator.
    char line[24 + 1025 + 2];
    SYSTEMTIME now;
    GetLocalTime(&now);
    int length = wsprintfA(line, "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth, now.wDay, now.wHour,
                           now.wMinute, now.wSecond);
    va_list arguments;
    va_start(arguments, format);
    length += wvsprintfA(line + length, format, arguments);
    va_end(arguments);
    // One event, one line: a system message's own line breaks become spaces.
    for (char *at = line; at < line + length; ++at)
        if (*at == '\r' || *at == '\n')
            *at = ' ';
    line[length++] = '\r';
    line[length++] = '\n';
    DWORD written;
    WriteFile(RunLogFile, line, static_cast<DWORD>(length), &written, nullptr);
}

void EndRun(unsigned code)
{
    RunLog("exit code %u", code);
    ExitProcess(code);
}
