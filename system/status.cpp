#include "system/status.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/utf8_text.h"

ErrorReport TheErrorReport;

#ifdef _WIN32
namespace {

// The scratch buffers' first and largest sizes: a longer text is not
// measured (FormatTextV then says -1); ours hold a few paths at most.
constexpr size_t FirstMeasure = 256;
constexpr size_t MeasuredTextLimit = 65536;

// The length of a text that did not fit, -1 when it is longer than
// MeasuredTextLimit or memory runs out. msvcrt says only -1 when it cuts a
// text, and its _vscprintf comes through MinGW's import library as an
// emulation of about 1 KB; formatting again into a scratch buffer of twice
// the size until the text fits is rare (only a text too long for its
// buffer is measured) and costs a few bytes.
int MeasureText(size_t tried, const char *format, va_list arguments)
{
    int length = -1;
    for (size_t size = 2 * tried > FirstMeasure ? 2 * tried : FirstMeasure; length < 0 && size <= MeasuredTextLimit;
         size *= 2) {
        char *scratch = static_cast<char *>(malloc(size));
        if (!scratch)
            break;
        va_list again;
        va_copy(again, arguments);
        length = _vsnprintf(scratch, size - 1, format, again);
        va_end(again);
        free(scratch);
    }
    return length;
}

} // namespace
#endif

// C99 vsnprintf's contract: the text cut to `capacity` bytes with the NUL
// kept, and the length of the whole text (negative when the format is bad).
// The Windows build formats through msvcrt: MinGW's own C99 printf would
// bring about 27 KB of code into each program for the few conversions our
// texts use (%s, %.*s, %d, %u, %lu, %c, %x), which msvcrt formats alike.
// msvcrt's _vsnprintf leaves the text open when it fills the buffer and says
// -1 when it had to cut, so the last byte is set here and a cut text
// measured apart.
int FormatTextV(char *buffer, size_t capacity, const char *format, va_list arguments)
{
#ifdef _WIN32
    int length = -1;
    if (capacity > 0) {
        va_list again;
        va_copy(again, arguments);
        length = _vsnprintf(buffer, capacity - 1, format, again);
        va_end(again);
        buffer[capacity - 1] = '\0';
        // A cut text ends with a whole character.
        if (length < 0)
            buffer[WholeCharactersIn(buffer, capacity - 1)] = '\0';
    }
    if (length < 0)
        length = MeasureText(capacity, format, arguments);
    return length;
#else
    return vsnprintf(buffer, capacity, format, arguments);
#endif
}

int FormatText(char *buffer, size_t capacity, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int length = FormatTextV(buffer, capacity, format, arguments);
    va_end(arguments);
    return length;
}

Status ReportCodeErrorV(int32_t code, const char *callName, const char *detailFormat, va_list arguments)
{
    ErrorReport &report = TheErrorReport;
    ReadSystemText(code, report.text, sizeof report.text);
    report.code = code;

    size_t used = strlen(report.text);
    char *suffix = report.text + used;
    size_t room = sizeof report.text - used;
    // Without a detail the shorter format leaves `detail` unread.
    char detail[ErrorDetailSize];
    if (detailFormat)
        FormatTextV(detail, sizeof detail, detailFormat, arguments);
    FormatText(suffix, room, detailFormat ? "(%s) (%d) (%s)" : "(%s) (%d)", callName, static_cast<int>(code), detail);
    return &report;
}

Status ReportCodeError(int32_t code, const char *callName, const char *detailFormat, ...)
{
    va_list arguments;
    va_start(arguments, detailFormat);
    Status status = ReportCodeErrorV(code, callName, detailFormat, arguments);
    va_end(arguments);
    return status;
}

Status ReportLastError(const char *callName, const char *detailFormat, ...)
{
    int32_t code = ReadLastErrorCode();
    if (code == 0)
        return Ok;
    va_list arguments;
    va_start(arguments, detailFormat);
    Status status = ReportCodeErrorV(code, callName, detailFormat, arguments);
    va_end(arguments);
    return status;
}

const char *ResultText(Status status)
{
    return status == Ok ? "done" : TheErrorReport.text;
}

const char PackageTextPrefix[] = "The installer's package ";

// The report's text: `prefix`, then the formatted text in the room left.
static Status ReportTextAfter(int32_t code, const char *prefix, const char *format, va_list arguments)
{
    ErrorReport &report = TheErrorReport;
    report.code = code;
    size_t used = strlen(strcpy(report.text, prefix));
    FormatTextV(report.text + used, sizeof report.text - used, format, arguments);
    return &report;
}

Status ReportTextError(int32_t code, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Status status = ReportTextAfter(code, "", format, arguments);
    va_end(arguments);
    return status;
}

Status ReportOwnError(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Status status = ReportTextAfter(0, "", format, arguments);
    va_end(arguments);
    return status;
}

Status ReportPackageError(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Status status = ReportTextAfter(0, PackageTextPrefix, format, arguments);
    va_end(arguments);
    return status;
}
