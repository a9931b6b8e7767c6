#include "system/run_log.h"

#include <windows.h>

#include "system/plain_file.h"

// Null while there is no log. Written to directly, not through the Os
// wrappers: a failed write must never replace the failure that the error
// report holds.
static HANDLE RunLogFile;

// The log at `path` opened as `disposition` has it, without following a
// link; null when it cannot be.
static HANDLE OpenLogFile(const char *path, DWORD disposition)
{
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

void OpenRunLog(const char *path)
{
    // An existing file, else a new one: OPEN_ALWAYS would make the missing
    // target of a link that Wine follows, where CREATE_NEW fails on any
    // name that exists.
    HANDLE file = OpenLogFile(path, OPEN_EXISTING);
    if (!file)
        file = OpenLogFile(path, CREATE_NEW);
    if (file && !IsPlainOpenFile(file, path)) {
        CloseHandle(file);
        file = nullptr;
    }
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
