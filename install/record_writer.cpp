#include "install/record_writer.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "install/journal.h"
#include "install/transaction.h"
#include "system/code_page.h"
#include "system/files.h"
#include "system/os.h"
#include "system/run_log.h"
#include "system/utf8_text.h"

RecordLine *RecordLines = nullptr;

// `length` characters of `text` into `to`, terminated there.
// Out of line: GCC would expand it at both of its calls (32 bytes more).
static __attribute__((noinline)) void CopyText(char *to, const char *text, size_t length)
{
    memcpy(to, text, length);
    to[length] = '\0';
}

// A heap line of `length` characters of `text`, linked in at the head of
// *list; nothing when there is no memory.
static void LinkLine(RecordLine **list, const char *text, size_t length)
{
    RecordLine *line = static_cast<RecordLine *>(malloc(sizeof(RecordLine) + length + 1));
    if (!line)
        return;
    line->text = reinterpret_cast<char *>(line + 1);
    CopyText(line->text, text, length);
    line->next = *list;
    *list = line;
}

void AppendRecordLine(const char *format, ...)
{
    // Formatting into two bytes less keeps room for CR and LF after the
    // longest line, whose tail is cut.
    char text[RecordLineSize];
    va_list arguments;
    va_start(arguments, format);
    int formatted = FormatTextV(text, sizeof text - 2, format, arguments);
    va_end(arguments);
    if (formatted < 0)
        return;
    size_t length = BytesOfUnits(text, strlen(text), RecordLineCharacters - 3);
    text[length] = '\0';
    if (length == 0)
        return;
    // Each action's success is in the run log as its record line.
    RunLog("done: %s", text);
    memcpy(text + length, "\r\n", 2);
    LinkLine(&RecordLines, text, length + 2);
}

namespace {

// The record being written, into a buffer of RecordSizeLimit + 1 bytes.
struct RecordText {
    char *bytes;
    size_t length;
    bool tooLarge;
};

// Appends the formatted text; one that would take the record past
// RecordSizeLimit bytes is left out and marks the record too large.
PRINTF_LIKE(2, 3) void AddText(RecordText *record, const char *format, ...)
{
    size_t room = RecordSizeLimit + 1 - record->length;
    va_list arguments;
    va_start(arguments, format);
    int added = FormatTextV(record->bytes + record->length, room, format, arguments);
    va_end(arguments);
    if (added < 0 || static_cast<size_t>(added) >= room)
        record->tooLarge = true;
    else
        record->length += static_cast<size_t>(added);
}

} // namespace

// The file at `path`, at most RecordSizeLimit + 1 bytes of it, into
// `buffer`; *size says how many.
static Status ReadRecordFile(const char *path, char *buffer, DWORD *size)
{
    HANDLE file;
    Status status = OpenFile(path, 'r', &file);
    *size = 0;
    while (status == Ok && *size <= RecordSizeLimit) {
        DWORD count = 0;
        status = OsReadFile(file, buffer + *size, static_cast<DWORD>(RecordSizeLimit + 1 - *size), &count, nullptr);
        if (count == 0)
            break;
        *size += count;
    }
    if (file)
        status = CloseFile(file, status);
    return status;
}

// The record of an earlier install that is already there: *ours false when
// the file is not a record of the installer; *record what it names, when it
// is valid. `buffer` holds RecordSizeLimit + 1 bytes.
static Status ReadEarlierRecord(const char *path, const char *directory, char *buffer, bool *ours,
                                InstallRecord *record, RecordProblem *problem)
{
    DWORD read;
    Status status = ReadRecordFile(path, buffer, &read);
    size_t size = read;
    *ours = status == Ok && IsRecordOfOurs(buffer, size);
    if (!*ours)
        *problem = RecordNotOurs;
    else if (!TextToOwnCodePage(IsUtf8Record(buffer, size), buffer, &size, RecordSizeLimit + 1))
        *problem = RecordBadText;
    else
        *problem = ParseInstallRecord(directory, buffer, size, record);
    return status;
}

RecordProblem ReadRecordIn(const char *directory, bool *ours, InstallRecord *record)
{
    char path[PathTextSize + sizeof RecordFileName];
    FormatText(path, sizeof path, "%s\\%s", directory, RecordFileName);
    char *buffer = static_cast<char *>(malloc(RecordSizeLimit + 1));
    RecordProblem problem = RecordNotOurs;
    *ours = false;
    if (buffer)
        ReadEarlierRecord(path, directory, buffer, ours, record, &problem);
    free(buffer);
    return problem;
}

namespace {

bool WasCreated(const char *path, size_t length)
{
    char prefix[PathTextSize];
    CopyText(prefix, path, length);
    return FindChange(JournalDirectory, prefix) != nullptr;
}

void AddLastRun(RecordText *record)
{
    // The lines of the last run, which succeeded, are the newest ones back
    // to its first line, dir:; they are written oldest first.
    const char *dirPrefix = RecordPrefixes[RecordDirLine];
    const RecordLine *first = RecordLines;
    while (first && strncmp(first->text, dirPrefix, strlen(dirPrefix)) != 0)
        first = first->next;
    if (!first)
        return;
    const RecordLine *done = first->next;
    while (done != RecordLines) {
        const RecordLine *line = RecordLines;
        while (line->next != done)
            line = line->next;
        AddText(record, "%s", line->text);
        done = line;
    }
}

// Written whole and flushed beside the real name, then put in place as a
// product file is.
Status WriteRecordFile(const char *path, const RecordText &record)
{
    char temporary[PathTextSize];
    SideFileName(path, TemporaryExtension, temporary);
    HANDLE file;
    Status status = OpenFile(temporary, 'w', &file);
    if (status == Ok) {
        status = WriteAll(file, record.bytes, static_cast<uint32_t>(record.length));
        if (status == Ok)
            status = OsFlushFileBuffers(file);
        status = CloseFile(file, status);
    }
    return NameRealFile(PutFileInPlace(status, temporary, path), temporary, path);
}

Status ComposeAndWrite(const char *directory, const char *path, char *buffer)
{
    bool made[MaxDirectoryLevels] = {};
    FileKind kind;
    GetFileKind(path, &kind);
    if (kind == Directory)
        return ReportOwnError("The install record %s cannot be written: a folder of that name is in the way.", path);
    if (kind == File) {
        bool ours = false;
        InstallRecord earlier;
        RecordProblem problem;
        Status status = ReadEarlierRecord(path, directory, buffer, &ours, &earlier, &problem);
        if (status != Ok)
            return status;
        for (int i = 0; problem == RecordValid && i < earlier.levels; ++i)
            made[i] = earlier.made[i];
        if (!ours)
            return ReportOwnError("%s was not written by this installer, so it is left as it is. Move or rename "
                                  "it, then retry.",
                                  path);
    }

    RecordText record = {buffer, 0, false};
    AddText(&record, "%s\r\n", OwnRecordHeader());
    size_t ends[MaxDirectoryLevels];
    int levels = DirectoryLevels(directory, ends);
    for (int i = 0; i < levels; ++i)
        if (made[i] || WasCreated(directory, ends[i]))
            AddText(&record, "%s%.*s\r\n", RecordPrefixes[RecordMadeLine], static_cast<int>(ends[i]), directory);
    AddLastRun(&record);
    AddText(&record, "%s\r\n", RecordEnd);
    if (record.tooLarge)
        return ReportOwnError("The install record %s would be larger than %u bytes.", path,
                              static_cast<unsigned>(RecordSizeLimit));
    return WriteRecordFile(path, record);
}

} // namespace

Status WriteInstallRecord(const char *directory)
{
    char normal[PathTextSize];
    char path[PathTextSize];
    size_t length = 0;
    if (NormalizePath(directory, strlen(directory), normal)) {
        length = strlen(normal);
        if (length > 0 && normal[length - 1] == '\\')
            --length; // NormalizePath leaves a drive root its separator; the join adds one
    }
    if (length == 0 || length + 1 + sizeof RecordFileName > sizeof path)
        return ReportOwnError("The install record cannot be written: the path %s\\%s is too long.", directory,
                              RecordFileName);
    memcpy(path, normal, length);
    path[length] = '\\';
    memcpy(path + length + 1, RecordFileName, sizeof RecordFileName);

    char *buffer = static_cast<char *>(malloc(RecordSizeLimit + 1));
    if (!buffer)
        return ReportOwnError("There is not enough memory to write the install record %s.", path);
    Status status = ComposeAndWrite(normal, path, buffer);
    free(buffer);
    return status;
}
