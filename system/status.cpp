#include "system/status.h"

#include <cstdio>
#include <cstring>

ErrorRecord TheErrorRecord;

void FormatTextV(char *buffer, size_t capacity, const char *format, va_list arguments)
{
    if (capacity == 0)
        return;
    // A C99 vsnprintf (MinGW's own when __USE_MINGW_ANSI_STDIO is on, as
    // it is for C++) always terminates; the last byte is set anyway so that
    // a runtime whose vsnprintf does not cannot leave the text open.
    vsnprintf(buffer, capacity, format, arguments);
    buffer[capacity - 1] = '\0';
}

void FormatText(char *buffer, size_t capacity, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatTextV(buffer, capacity, format, arguments);
    va_end(arguments);
}

Status RecordCodeErrorV(int32_t code, const char *callName, const char *detailFormat, va_list arguments)
{
    ErrorRecord &record = TheErrorRecord;
    ReadSystemText(code, record.text, sizeof record.text);
    record.code = code;

    size_t used = strlen(record.text);
    char *suffix = record.text + used;
    size_t room = sizeof record.text - used;
    if (detailFormat) {
        char detail[ErrorDetailSize];
        FormatTextV(detail, sizeof detail, detailFormat, arguments);
        FormatText(suffix, room, "(%s) (%d) (%s)", callName, static_cast<int>(code), detail);
    } else {
        FormatText(suffix, room, "(%s) (%d)", callName, static_cast<int>(code));
    }
    return &record;
}

Status RecordCodeError(int32_t code, const char *callName, const char *detailFormat, ...)
{
    va_list arguments;
    va_start(arguments, detailFormat);
    Status status = RecordCodeErrorV(code, callName, detailFormat, arguments);
    va_end(arguments);
    return status;
}

Status RecordLastError(const char *callName, const char *detailFormat, ...)
{
    int32_t code = ReadLastErrorCode();
    if (code == 0)
        return Ok;
    va_list arguments;
    va_start(arguments, detailFormat);
    Status status = RecordCodeErrorV(code, callName, detailFormat, arguments);
    va_end(arguments);
    return status;
}

Status RecordTextError(int32_t code, const char *format, ...)
{
    ErrorRecord &record = TheErrorRecord;
    record.code = code;
    va_list arguments;
    va_start(arguments, format);
    FormatTextV(record.text, sizeof record.text, format, arguments);
    va_end(arguments);
    return &record;
}
