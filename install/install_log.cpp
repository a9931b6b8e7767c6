#include "install/install_log.h"

#include <cstdlib>
#include <cstring>

#include "install/install_record.h"
#include "install/journal.h"
#include "install/transaction.h"
#include "package/extract.h"
#include "system/code_page.h"
#include "system/files.h"
#include "system/folder_security.h"
#include "system/os.h"
#include "system/registry.h"
#include "system/run_log.h"

LogLine *InstallLog = nullptr;

// `length` characters of `text` into `to`, terminated there.
static __attribute__((noinline)) void CopyText(char *to, const char *text, size_t length)
{
    memcpy(to, text, length);
    to[length] = '\0';
}

// A heap line of `length` characters of `text`, linked in at the head of
// *list; nothing when there is no memory.
static void LinkLine(LogLine **list, const char *text, size_t length)
{
    LogLine *line = static_cast<LogLine *>(malloc(sizeof(LogLine) + length + 1));
    if (!line)
        return;
    line->text = reinterpret_cast<char *>(line + 1);
    CopyText(line->text, text, length);
    line->next = *list;
    *list = line;
}

Status AppendLogLine(const char *format, ...)
{
    // Formatting into two bytes less keeps room for CR and LF after the
    // longest line, whose tail is cut.
    char text[LogLineSize];
    va_list arguments;
    va_start(arguments, format);
    int formatted = FormatTextV(text, sizeof text - 2, format, arguments);
    va_end(arguments);
    if (formatted < 0)
        return Ok;
    size_t length = BytesOfUnits(text, strlen(text), LogLineCharacters - 3);
    text[length] = '\0';
    if (length == 0)
        return Ok;
    // Each action's success is in the run log as its record line.
    RunLog("done: %s", text);
    memcpy(text + length, "\r\n", 2);
    LinkLine(&InstallLog, text, length + 2);
    return Ok;
}

Status InstallDirectory(char *directory)
{
    // The levels of the directory chain that are missing now: only those of
    // a local drive path are tracked.
    char path[RecordPathSize];
    size_t ends[MaxDirectoryLevels];
    int levels = 0;
    if (NormalizePath(directory, strlen(directory), path) && path[1] == ':' && path[2] == '\\')
        levels = DirectoryLevels(path, ends);
    Status status = Ok;
    for (int i = 0; i < levels && status == Ok; ++i) {
        char level[RecordPathSize];
        CopyText(level, path, ends[i]);
        FileKind kind;
        GetFileKind(level, &kind);
        if (kind == Missing)
            status = RecordChange(JournalDirectory, level, 0, nullptr, 0);
    }
    SECURITY_ATTRIBUTES *security = nullptr;
    if (status == Ok)
        status = ProductFolderSecurity(&security);
    if (status == Ok)
        status = MakeDirectoryChain(directory, 1, security);
    // Again once it exists: someone else may have made it since it was found
    // missing.
    if (status == Ok)
        status = CheckFolderIsProtected(directory);
    if (status == Ok)
        AppendLogLine("dir:%s", directory);
    return status;
}

// A failure of a product file's steps names the file the user knows, never
// the side file it was written as: the two names have the same length, so
// the side file's name is replaced where the report holds it.
static Status NameRealFile(Status status, const char *temporary, const char *path)
{
    char *named = status != Ok ? strstr(TheErrorRecord.text, temporary) : nullptr;
    if (named)
        memcpy(named, path, strlen(path));
    return status;
}

Status InstallFile(const char *name, const char *directory)
{
    char path[RecordPathSize];
    char temporary[RecordPathSize];
    const uint8_t *entry;
    Status status = LocateEntry(name, directory, &entry, path);
    if (status == Ok) {
        SideFileName(path, TemporaryExtension, temporary);
        status = NameRealFile(PutFileInPlace(WriteEntryFile(entry, temporary), temporary, path), temporary, path);
    }
    if (status == Ok)
        AppendLogLine("file:%s\\%s", directory, name);
    return status;
}

Status InstallRegistryData(const char *path, DWORD type, const void *data, DWORD size)
{
    Status status = RecordNewKeys(path);
    if (status == Ok && data)
        status = RecordEarlierValue(path);
    if (status == Ok)
        status = WriteRegistryValue(path, type, data, size);
    if (status == Ok)
        AppendLogLine("key:%s", path);
    return status;
}

Status InstallRegistryValue(const char *path, const char *format, ...)
{
    if (!format)
        return InstallRegistryData(path, REG_SZ, nullptr, 0);
    char value[RegistryValueSize];
    va_list arguments;
    va_start(arguments, format);
    int length = FormatTextV(value, sizeof value, format, arguments);
    va_end(arguments);
    // A cut value would be stored as if it were whole (an uninstall
    // command naming a wrong path), so it is refused instead.
    if (length < 0)
        return RecordOwnError("The registry value could not be formatted: %s", path);
    size_t characters = TextUnits(value, strlen(value));
    if (static_cast<size_t>(length) >= sizeof value || characters >= RegistryValueCharacters)
        return RecordOwnError("The registry value is too long (%d characters, at most %u): %s",
                              static_cast<int>(static_cast<size_t>(length) >= sizeof value ? length : characters),
                              static_cast<unsigned>(RegistryValueCharacters - 1), path);
    return InstallRegistryData(path, REG_SZ, value, static_cast<DWORD>(length + 1));
}

Status InstallRegistryNumber(const char *path, uint32_t number)
{
    return InstallRegistryData(path, REG_DWORD, &number, sizeof number);
}

Status FormatUninstallString(const char *directory, char *buffer, size_t capacity)
{
    int length = FormatText(buffer, capacity, "\"%s\\Uninstall.exe\" \"%s\\install.log\"", directory, directory);
    if (length >= 0 && static_cast<size_t>(length) < capacity)
        return Ok;
    if (capacity > 0)
        buffer[0] = '\0';
    return RecordOwnError("The uninstall command line is too long (%d characters, at most %u) for the directory %s",
                          length, static_cast<unsigned>(capacity > 0 ? capacity - 1 : 0), directory);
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
    char path[RecordPathSize + sizeof RecordFileName];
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
    char prefix[RecordPathSize];
    CopyText(prefix, path, length);
    return FindChange(JournalDirectory, prefix) != nullptr;
}

void AddLastRun(RecordText *record)
{
    // The lines of the last run, which succeeded, are the newest ones back
    // to its first line, dir:; they are written oldest first.
    const char *dirPrefix = RecordPrefixes[RecordDirLine];
    const LogLine *first = InstallLog;
    while (first && strncmp(first->text, dirPrefix, strlen(dirPrefix)) != 0)
        first = first->next;
    if (!first)
        return;
    const LogLine *done = first->next;
    while (done != InstallLog) {
        const LogLine *line = InstallLog;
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
    char temporary[RecordPathSize];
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
        return RecordOwnError("The install record %s cannot be written: a folder of that name is in the way.", path);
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
            return RecordOwnError("%s was not written by this installer, so it is left as it is. Move or rename "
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
        return RecordOwnError("The install record %s would be larger than %u bytes.", path,
                              static_cast<unsigned>(RecordSizeLimit));
    return WriteRecordFile(path, record);
}

} // namespace

Status WriteInstallRecord(const char *directory)
{
    char normal[RecordPathSize];
    char path[RecordPathSize];
    size_t length = 0;
    if (NormalizePath(directory, strlen(directory), normal)) {
        length = strlen(normal);
        if (length > 0 && normal[length - 1] == '\\')
            --length; // a drive root keeps its separator
    }
    if (length == 0 || length + 1 + sizeof RecordFileName > sizeof path)
        return RecordOwnError("The install record cannot be written: the path %s\\%s is too long.", directory,
                              RecordFileName);
    memcpy(path, normal, length);
    path[length] = '\\';
    memcpy(path + length + 1, RecordFileName, sizeof RecordFileName);

    char *buffer = static_cast<char *>(malloc(RecordSizeLimit + 1));
    if (!buffer)
        return RecordOwnError("There is not enough memory to write the install record %s.", path);
    Status status = ComposeAndWrite(normal, path, buffer);
    free(buffer);
    return status;
}
